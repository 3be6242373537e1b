#include "guide/area_discovery.h"

#include <cstdio>

#include "base/sjis_text.h"
#include "net/page_scanning.h"
#include "base/field_date_time.h"

namespace {

SjisString Digits(int value, int width) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
    return buffer;
}

}  // namespace

TGetAddressItem& TGetAddressItems::Add() {
    items_.push_back(std::make_unique<TGetAddressItem>());
    return *items_.back();
}

const TGetAddressItem* TGetAddressItems::Find(std::string_view adrNo) const {
    for (const auto& item : items_)
        if (item->AdrNo == adrNo) return item.get();
    return nullptr;
}

SjisString AreaSelectQuery(const TDateTimeCtrl& now) {
    return "s_hiduke=" + Digits(now.Yer, 4) + Digits(now.Mon, 2) + Digits(now.Day, 2) +
           "&s_jikan=" + Digits(now.Hou, 2) + Digits(now.Min, 2) + "&tv=1&force=1";
}

void ParseAreaPage(std::string_view page, TGetAddressItems& areas) {
    std::string_view rest = page;
    CutAfter("<!-- ad banner ends -->", rest);
    for (;;) {
        // <A href="javascript:sendUrl(0,'013')">東京</A>: the quoted number, then the name.
        SjisString link = TakeBetween("<A href=\"javascript:sendUrl(0,", "</A>", rest);
        if (link.empty()) return;
        SjisString adrNo = "0" + CharCopy(link, 2, 3);
        if (areas.Find(adrNo)) continue;
        TGetAddressItem& area = areas.Add();
        area.AdrNo = std::move(adrNo);
        area.Name = CharCopy(link, 9, CharLength(link));
    }
}

TGetAddress::TGetAddress(const TGetChannelLinks& links)
    : links_(links), http_(std::make_unique<THttpGetPutV>(links.Dispatcher)) {
    // The page is EUC-JP, but converted here rather than by the client.
    http_->SetConvertEuc(false);
    http_->OnReceive = [this](THttpGetPutV&, const SjisString& text) {
        busy_ = false;
        ParseAreaPage(EucToSjis(text), Areas);
        if (OnDone) OnDone(*this);
    };
    http_->OnError = [this](THttpGetPutV&) {
        busy_ = false;
        if (OnError) OnError(*this);
    };
}

TGetAddress::~TGetAddress() = default;

void TGetAddress::Start() {
    Areas.Clear();
    busy_ = true;
    http_->Get(0, SiteBase(links_.Sites.TvGuide), AreaSelectQuery(links_.Now), "", "",
               SjisString(kAreaSelectPath));
}
