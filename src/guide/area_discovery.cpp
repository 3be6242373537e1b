/*
 * Fetches the terrestrial guide's area selection page and turns its links into Area entries.
 * AreaDiscovery::start clears the list, marks the object busy and requests the page with the
 * current date and time in the query. When the client receives the page, the EUC-JP text is
 * converted to Shift-JIS and parsed, busy is cleared and onDone fires. An error clears busy and
 * fires onError, with no retry.
 */
#include "guide/area_discovery.h"

#include <cstdio>
#include <unordered_set>

#include "base/field_date_time.h"
#include "base/sjis_text.h"
#include "net/page_scanning.h"

namespace {

// Zero-padded to `width`: digits(6, 2) gives "06" and digits(2006, 4) gives "2006".
SjisString digits(int value, int width) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
    return buffer;
}

}  // namespace

Area& Areas::add() {
    items_.push_back(std::make_unique<Area>());
    return *items_.back();
}

const Area* Areas::find(std::string_view addressNumber) const {
    for (const auto& item : items_)
        if (item->addressNumber == addressNumber) return item.get();
    return nullptr;
}

SjisString areaSelectQuery(const FieldDateTime& now) {
    return "s_hiduke=" + digits(now.year, 4) + digits(now.month, 2) + digits(now.day, 2) +
           "&s_jikan=" + digits(now.hour, 2) + digits(now.minute, 2) + "&tv=1&force=1";
}

void parseAreaPage(std::string_view page, Areas& areas) {
    // The codes taken so far, so that a page of many areas is not searched area by area.
    std::unordered_set<SjisString> known;
    // Codes already in `areas` are preloaded, so a second parse appends only new areas.
    for (int i = 0; i < areas.count(); ++i) known.insert(areas.item(i).addressNumber);
    std::string_view rest = page;
    cutAfter("<!-- ad banner ends -->", rest);
    for (;;) {
        // <A href="javascript:sendUrl(0,'013')">東京</A>: the quoted number, then the name.
        SjisString link = takeBetween("<A href=\"javascript:sendUrl(0,", "</A>", rest);
        if (link.empty()) return;
        // For the link text "'013')\">東京", characters 2 to 4 are "013", giving the code "0013";
        // the name starts at character 9, after the eight characters "'013')\">".
        SjisString addressNumber = "0" + charCopy(link, 2, 3);
        // A repeated code is skipped, so the first link wins.
        if (!known.insert(addressNumber).second) continue;
        Area& area = areas.add();
        area.addressNumber = std::move(addressNumber);
        area.name = discoveredName(charCopy(link, 9, charLength(link)));
    }
}

AreaDiscovery::AreaDiscovery(const ChannelDiscoveryLinks& links)
    : links_(links), http_(std::make_unique<HttpClient>(links.dispatcher)) {
    // The page is EUC-JP, but converted here rather than by the client.
    http_->setConvertEuc(false);
    http_->onReceive = [this](HttpClient&, const SjisString& text) {
        busy_ = false;
        // busy_ is cleared before onDone, so a handler sees the discovery idle and may call start
        // again.
        parseAreaPage(eucToSjis(text), areas);
        if (onDone) onDone(*this);
    };
    http_->onError = [this](HttpClient&) {
        busy_ = false;
        if (onError) onError(*this);
    };
}

AreaDiscovery::~AreaDiscovery() = default;

void AreaDiscovery::start() {
    areas.clear();
    busy_ = true;
    http_->get(0, siteBase(links_.sites.tvGuide), areaSelectQuery(links_.now), "", "",
               SjisString(kAreaSelectPath));
}
