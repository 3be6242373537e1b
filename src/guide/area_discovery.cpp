#include "guide/area_discovery.h"

#include <cstdio>

#include "base/sjis_text.h"
#include "net/page_scanning.h"
#include "base/field_date_time.h"

namespace {

SjisString digits(int value, int width) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
    return buffer;
}

}  // namespace

TGetAddressItem& TGetAddressItems::add() {
    items_.push_back(std::make_unique<TGetAddressItem>());
    return *items_.back();
}

const TGetAddressItem* TGetAddressItems::find(std::string_view adrNo) const {
    for (const auto& item : items_)
        if (item->adrNo == adrNo) return item.get();
    return nullptr;
}

SjisString areaSelectQuery(const TDateTimeCtrl& now) {
    return "s_hiduke=" + digits(now.yer, 4) + digits(now.mon, 2) + digits(now.day, 2) +
           "&s_jikan=" + digits(now.hou, 2) + digits(now.min, 2) + "&tv=1&force=1";
}

void parseAreaPage(std::string_view page, TGetAddressItems& areas) {
    std::string_view rest = page;
    cutAfter("<!-- ad banner ends -->", rest);
    for (;;) {
        // <A href="javascript:sendUrl(0,'013')">東京</A>: the quoted number, then the name.
        SjisString link = takeBetween("<A href=\"javascript:sendUrl(0,", "</A>", rest);
        if (link.empty()) return;
        SjisString adrNo = "0" + charCopy(link, 2, 3);
        if (areas.find(adrNo)) continue;
        TGetAddressItem& area = areas.add();
        area.adrNo = std::move(adrNo);
        area.name = charCopy(link, 9, charLength(link));
    }
}

TGetAddress::TGetAddress(const TGetChannelLinks& links)
    : links_(links), http_(std::make_unique<THttpGetPutV>(links.dispatcher)) {
    // The page is EUC-JP, but converted here rather than by the client.
    http_->setConvertEuc(false);
    http_->onReceive = [this](THttpGetPutV&, const SjisString& text) {
        busy_ = false;
        parseAreaPage(eucToSjis(text), areas);
        if (onDone) onDone(*this);
    };
    http_->onError = [this](THttpGetPutV&) {
        busy_ = false;
        if (onError) onError(*this);
    };
}

TGetAddress::~TGetAddress() = default;

void TGetAddress::start() {
    areas.clear();
    busy_ = true;
    http_->get(0, siteBase(links_.sites.tvGuide), areaSelectQuery(links_.now), "", "",
               SjisString(kAreaSelectPath));
}
