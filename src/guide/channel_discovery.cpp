#include "guide/channel_discovery.h"

#include <cstdio>
#include <unordered_set>

#include "base/field_date_time.h"
#include "base/keyed_record.h"
#include "base/sjis_text.h"
#include "net/page_scanning.h"

namespace {

SjisString digits(int value, int width) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
    return buffer;
}

// A decimal number with blanks around it, or `def`.
int numberOr(std::string_view text, int def) {
    int value = 0;
    return parseInt(trimBlanks(text), value) ? value : def;
}

const SjisString& gridStart() {
    static const SjisString marker =
        J("<!--####################番組表/ここから####################-->");
    return marker;
}
const SjisString& csGenreMarker() {
    static const SjisString marker = J("<!--チャンネル");
    return marker;
}

// The numbers of the channels a page has given so far: a page of thousands of channels
// must not ask the whole table about each one.
class KnownNumbers {
public:
    KnownNumbers(const ChannelTable& channels, int Channel::*field) {
        for (int i = 0; i < channels.count(); ++i) numbers_.insert(channels.item(i).*field);
    }
    // False when the number is known already; true, and it is known from now on, when not.
    bool take(int number) { return numbers_.insert(number).second; }

private:
    std::unordered_set<int> numbers_;
};

// One "title=" segment of a grid cell: a station link with its code, name and number.
bool examineSegment(std::string_view segment, const DiscoveredChannel& item, int pageNo,
                    ChannelTable& channels, KnownNumbers& codes) {
    static const SjisString genre = J("地上波・BS・CS");
    SjisString codeText = peekBetween("ch=", "\"", segment);
    if (codeText.empty()) return false;
    int code = numberOr(codeText, 0);
    if (!codes.take(code)) return false;  // the first occurrence wins
    Channel& c = channels.add();
    c.name = discoveredName(peekBetween("<b>", "</b>", segment));
    c.guideCode = code;
    c.sourceNumber = numberOr(peekBetween("#FFFFFF;\">", "ch</span>", segment), -1);
    c.pageNo = pageNo;
    c.mode = item.mode;
    c.addressNumber = item.addressNumber;
    c.genreName = genre;
    return true;
}

// `marker` occurs in `text`, and before `other` when that occurs too. Only the text up to
// `other` is searched: the callers move on to `other` next, so the walk stays linear.
bool occursBefore(std::string_view marker, std::string_view other, std::string_view text) {
    const size_t o = text.find(other);
    if (o == std::string_view::npos) return text.find(marker) != std::string_view::npos;
    return text.substr(0, o + marker.size() - 1).find(marker) != std::string_view::npos;
}

void takeCsGenre(std::string_view& rest, SjisString& genre) {
    cutAfter(csGenreMarker(), rest);
    cutAfter("<span", rest);
    genre = discoveredName(takeBetween(">", "<", rest));
}

// The next cell of the CS digital list: lower-case tags when there is such a cell,
// otherwise upper-case ones. Once no lower-case cell can end in what is left, none will
// further on: `noLowerCell` saves looking through the rest of the page for each cell.
SjisString nextCsDigitalCell(std::string_view& rest, bool& noLowerCell) {
    if (!noLowerCell) {
        std::string_view lower = rest;
        cutAfter("<td ", lower);
        const size_t end = lower.find("</td>");
        if (end == std::string_view::npos) {
            noLowerCell = true;
        } else if (end > 0) {
            SjisString cell(lower.substr(0, end));
            rest = lower.substr(end + 5);
            return cell;
        }
    }
    std::string_view upper = rest;
    SjisString cell = takeBetween("<TD ", "</TD>", upper);
    rest = upper;
    return cell;
}

}  // namespace

SjisString discoveredName(std::string_view text) {
    SjisString name;
    name.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') continue;
        // A "<br>" tag is a line break too.
        if (c == '<' && i + 3 < text.size() && (text[i + 1] == 'b' || text[i + 1] == 'B') &&
            (text[i + 2] == 'r' || text[i + 2] == 'R')) {
            size_t close = text.find('>', i);
            if (close != std::string_view::npos) {
                i = close;
                continue;
            }
        }
        name += c;
    }
    return trimBlanks(name);
}

DiscoveredChannel& DiscoveredChannels::add(SjisString addressNumber, int mode) {
    auto item = std::make_unique<DiscoveredChannel>();
    item->addressNumber = std::move(addressNumber);
    item->mode = mode;
    items_.push_back(std::move(item));
    return *items_.back();
}

ChannelDiscovery::ChannelDiscovery(const ChannelDiscoveryLinks& links, SjisString siteName,
                                   int mode, bool convertEuc)
    : links_(links),
      http_(std::make_unique<HttpClient>(links.dispatcher)),
      siteName_(std::move(siteName)),
      mode_(mode) {
    http_->setConvertEuc(convertEuc);
    http_->onReceive = [this](HttpClient&, const SjisString& text) {
        busy_ = false;
        pageReceived(text);
    };
    http_->onError = [this](HttpClient&) {
        busy_ = false;
        failed();
    };
}

ChannelDiscovery::~ChannelDiscovery() = default;

void ChannelDiscovery::restart() {
    retryCount_ = 0;
    channels.clear();
}

void ChannelDiscovery::request(const SjisString& base, const SjisString& query,
                               std::string_view path) {
    busy_ = true;
    http_->get(0, siteBase(base), query, "", "", SjisString(path));
}

void ChannelDiscovery::failed() {
    if (retryCount_ >= kRetries) {
        if (onError) onError(*this);
        return;
    }
    ++retryCount_;
    send();
}

void ChannelDiscovery::done() {
    if (onDone) onDone(*this);
}

SjisString channelGridQuery(std::string_view addressNumber, int pageNo, const FieldDateTime& now) {
    return joinQuery({"frame=off", "tikicd=" + SjisString(addressNumber), "way=v",
                      "page=" + std::to_string(pageNo + 1), "genre=all", "hour_select=6",
                      "s_hiduke=" + digits(now.year, 4) + digits(now.month, 2) + digits(now.day, 2),
                      "s_jikan=" + digits(now.hour, 2) + digits(now.minute, 2)});
}

int parseChannelGridPage(std::string_view page, const DiscoveredChannel& item, int pageNo,
                         ChannelTable& channels) {
    int added = 0;
    KnownNumbers codes(channels, &Channel::guideCode);
    std::string_view rest = page;
    cutAfter(gridStart(), rest);
    for (;;) {
        SjisString cell = takeBetween("<TD", "</TD>", rest);
        if (cell.empty()) break;
        // Every "title=" segment of the cell names a station of its own. A segment runs
        // to the cell's end, so each finds the first "ch=" at or after its start: segments
        // before the one found last find the same, already known, station, and after a
        // segment without one none has one.
        std::string_view segment = cell;
        size_t knownCode = 0;  // offset in the cell after which the last "ch=" was found
        for (;;) {
            const auto at = static_cast<size_t>(segment.data() - cell.data());
            if (at >= knownCode) {
                size_t code = segment.find("ch=");
                if (code == std::string_view::npos) break;
                knownCode = at + code + 1;
                if (examineSegment(segment, item, pageNo, channels, codes)) ++added;
            }
            if (!fromSecondMatch("title=", segment, segment)) break;
        }
    }
    return added;
}

void parseCsAnalogChannelPage(std::string_view page, SjisString& genre, ChannelTable& channels) {
    KnownNumbers numbers(channels, &Channel::sourceNumber);
    std::string_view rest = page;
    for (;;) {
        if (occursBefore(csGenreMarker(), "channel/", rest)) takeCsGenre(rest, genre);
        cutAfter("channel/", rest);
        cutAfter("\">", rest);
        if (occursBefore(csGenreMarker(), "Ch.", rest)) takeCsGenre(rest, genre);
        SjisString numberText = takeBetween("Ch.", "</a></span>", rest);
        if (numberText.empty()) return;
        int number = numberOr(numberText, -1);
        if (number == -1) continue;
        cutAfter("channel/", rest);
        SjisString name = discoveredName(takeBetween("\">", "</a></span>", rest));
        if (!numbers.take(number)) continue;  // listed under two genres: the first wins
        Channel& c = channels.add();
        c.name = std::move(name);
        c.sourceNumber = number;
        c.mode = kKindCsAnalog;
        c.genreName = genre;
    }
}

void parseCsDigitalChannelPage(std::string_view page, SjisString& genre, ChannelTable& channels) {
    KnownNumbers numbers(channels, &Channel::sourceNumber);
    std::string_view rest = page;
    bool noLowerCell = false;
    for (;;) {
        SjisString cell = nextCsDigitalCell(rest, noLowerCell);
        if (cell.empty()) return;
        SjisString alt = peekBetween("alt=\"", "\"", cell);
        if (!alt.empty()) {
            genre = discoveredName(alt);
            continue;
        }
        SjisString numberText = peekBetween("html\">", "<", cell);
        if (numberText.empty()) continue;
        SjisString name =
            discoveredName(peekBetween("html\">", "<", nextCsDigitalCell(rest, noLowerCell)));
        if (name.empty()) continue;
        int number = numberOr(numberText, -1);
        if (number == -1 || !numbers.take(number)) continue;
        Channel& c = channels.add();
        c.name = std::move(name);
        c.sourceNumber = number;
        c.mode = kKindCsDigital;
        c.genreName = genre;
    }
}

TerrestrialChannelDiscovery::TerrestrialChannelDiscovery(const ChannelDiscoveryLinks& links)
    : ChannelDiscovery(links, "ON TV JAPAN", kSourceTvGuide, true) {}

void TerrestrialChannelDiscovery::start() {
    readItemIndex_ = 0;
    pageNo_ = 0;
    restart();
    if (readItems.count() == 0) {
        done();
        return;
    }
    send();
}

void TerrestrialChannelDiscovery::send() {
    const DiscoveredChannel& item = readItems.item(readItemIndex_);
    request(links_.sites.tvGuide, channelGridQuery(item.addressNumber, pageNo_, links_.now),
            kChannelGridPath);
}

void TerrestrialChannelDiscovery::pageReceived(const SjisString& text) {
    // A page cut short on the way may lack stations: fetch it again.
    if (text.find("</HTML") == SjisString::npos) {
        failed();
        return;
    }
    const DiscoveredChannel& item = readItems.item(readItemIndex_);
    if (parseChannelGridPage(text, item, pageNo_, channels) > 0 && pageNo_ + 1 < kMaxPagesPerArea) {
        ++pageNo_;
        send();
        return;
    }
    nextReadItem();
}

void TerrestrialChannelDiscovery::nextReadItem() {
    pageNo_ = 0;
    ++readItemIndex_;
    if (readItemIndex_ >= readItems.count()) {
        done();
        return;
    }
    send();
}

CsAnalogChannelDiscovery::CsAnalogChannelDiscovery(const ChannelDiscoveryLinks& links)
    : ChannelDiscovery(links, J("SKY PerfecTV！"), kSourceCsAnalog, true) {}

void CsAnalogChannelDiscovery::start() {
    restart();
    send();
}

void CsAnalogChannelDiscovery::send() { request(links_.sites.csAnalog, "", kCsAnalogChannelPath); }

void CsAnalogChannelDiscovery::pageReceived(const SjisString& text) {
    parseCsAnalogChannelPage(text, genreName_, channels);
    done();
}

CsDigitalChannelDiscovery::CsDigitalChannelDiscovery(const ChannelDiscoveryLinks& links)
    : ChannelDiscovery(links, J("SKY PerfecTV！110"), kSourceCsDigital, false) {}

void CsDigitalChannelDiscovery::start() {
    restart();
    send();
}

void CsDigitalChannelDiscovery::send() {
    request(links_.sites.csDigital, "", kCsDigitalChannelPath);
}

void CsDigitalChannelDiscovery::pageReceived(const SjisString& text) {
    parseCsDigitalChannelPage(
        peekBetween("<!--movie table starts here -->", "<!--promotion table ends here -->", text),
        genreName_, channels);
    done();
}
