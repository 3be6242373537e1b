#include "guide/channel_discovery.h"

#include <cstdio>

#include "base/sjis_text.h"
#include "net/page_scanning.h"
#include "base/field_date_time.h"
#include "base/keyed_record.h"

namespace {

SjisString Digits(int value, int width) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
    return buffer;
}

// A decimal number with blanks around it, or `def`.
int NumberOr(std::string_view text, int def) {
    int value = 0;
    return ParseInt(TrimBlanks(text), value) ? value : def;
}

const SjisString& GridStart() {
    static const SjisString marker =
        J("<!--####################番組表/ここから####################-->");
    return marker;
}
const SjisString& CsGenreMarker() {
    static const SjisString marker = J("<!--チャンネル");
    return marker;
}

bool HasNumber(const TConfigChannelItems& channels, int number) {
    for (int i = 0; i < channels.Count(); ++i)
        if (channels.Item(i).ChannelEx == number) return true;
    return false;
}

// One "title=" segment of a grid cell: a station link with its code, name and number.
bool ExamineSegment(std::string_view segment, const TGetChannelReadItem& item, int pageNo,
                    TConfigChannelItems& channels) {
    static const SjisString genre = J("地上波・BS・CS");
    SjisString codeText = PeekBetween("ch=", "\"", segment);
    if (codeText.empty()) return false;
    int code = NumberOr(codeText, 0);
    for (int i = 0; i < channels.Count(); ++i)
        if (channels.Item(i).ChannelTv == code) return false;  // the first occurrence wins
    TConfigChannelItem& c = channels.Add();
    c.Name = PeekBetween("<b>", "</b>", segment);
    c.ChannelTv = code;
    c.ChannelEx = NumberOr(PeekBetween("#FFFFFF;\">", "ch</span>", segment), -1);
    c.PageNo = pageNo;
    c.Mode = item.Mode;
    c.AdrNo = item.AdrNo;
    c.GenreName = genre;
    return true;
}

// `marker` occurs in `text`, and before `other` when that occurs too.
bool OccursBefore(std::string_view marker, std::string_view other, std::string_view text) {
    size_t m = text.find(marker);
    if (m == std::string_view::npos) return false;
    size_t o = text.find(other);
    return o == std::string_view::npos || m < o;
}

void TakeCsGenre(std::string_view& rest, SjisString& genre) {
    CutAfter(CsGenreMarker(), rest);
    CutAfter("<span", rest);
    genre = TrimBlanks(TakeBetween(">", "<", rest));
}

// The next cell of the CS digital list: lower-case tags when there is such a cell,
// otherwise upper-case ones.
SjisString NextCsDigitalCell(std::string_view& rest) {
    std::string_view lower = rest;
    std::string_view upper = rest;
    SjisString cell = TakeBetween("<td ", "</td>", lower);
    if (!cell.empty()) {
        rest = lower;
        return cell;
    }
    cell = TakeBetween("<TD ", "</TD>", upper);
    rest = upper;
    return cell;
}

}  // namespace

TGetChannelReadItem& TGetChannelReadItems::Add(SjisString adrNo, int mode) {
    auto item = std::make_unique<TGetChannelReadItem>();
    item->AdrNo = std::move(adrNo);
    item->Mode = mode;
    items_.push_back(std::move(item));
    return *items_.back();
}

TGetChannelStanderd::TGetChannelStanderd(const TGetChannelLinks& links, SjisString siteName,
                                         int mode, bool convertEuc)
    : links_(links),
      http_(std::make_unique<THttpGetPutV>(links.Dispatcher)),
      siteName_(std::move(siteName)),
      mode_(mode) {
    http_->SetConvertEuc(convertEuc);
    http_->OnReceive = [this](THttpGetPutV&, const SjisString& text) {
        busy_ = false;
        PageReceived(text);
    };
    http_->OnError = [this](THttpGetPutV&) {
        busy_ = false;
        Failed();
    };
}

TGetChannelStanderd::~TGetChannelStanderd() = default;

void TGetChannelStanderd::Restart() {
    retryCount_ = 0;
    Channels.Clear();
}

void TGetChannelStanderd::Request(const SjisString& base, const SjisString& query,
                                  std::string_view path) {
    busy_ = true;
    http_->Get(0, SiteBase(base), query, "", "", SjisString(path));
}

void TGetChannelStanderd::Failed() {
    if (retryCount_ >= kRetries) {
        if (OnError) OnError(*this);
        return;
    }
    ++retryCount_;
    Send();
}

void TGetChannelStanderd::Done() {
    if (OnDone) OnDone(*this);
}

SjisString ChannelGridQuery(std::string_view adrNo, int pageNo, const TDateTimeCtrl& now) {
    return JoinQuery({"frame=off", "tikicd=" + SjisString(adrNo), "way=v",
                      "page=" + std::to_string(pageNo + 1), "genre=all", "hour_select=6",
                      "s_hiduke=" + Digits(now.Yer, 4) + Digits(now.Mon, 2) + Digits(now.Day, 2),
                      "s_jikan=" + Digits(now.Hou, 2) + Digits(now.Min, 2)});
}

int ParseChannelGridPage(std::string_view page, const TGetChannelReadItem& item, int pageNo,
                         TConfigChannelItems& channels) {
    int added = 0;
    std::string_view rest = page;
    CutAfter(GridStart(), rest);
    for (;;) {
        SjisString cell = TakeBetween("<TD", "</TD>", rest);
        if (cell.empty()) break;
        // Every "title=" segment of the cell names a station of its own.
        SjisString segment = cell;
        if (ExamineSegment(segment, item, pageNo, channels)) ++added;
        SjisString next;
        while (FromSecondMatch("title=", segment, next)) {
            segment = std::move(next);
            if (ExamineSegment(segment, item, pageNo, channels)) ++added;
        }
    }
    return added;
}

void ParseCsAnalogChannelPage(std::string_view page, SjisString& genre,
                              TConfigChannelItems& channels) {
    std::string_view rest = page;
    for (;;) {
        if (OccursBefore(CsGenreMarker(), "channel/", rest)) TakeCsGenre(rest, genre);
        CutAfter("channel/", rest);
        CutAfter("\">", rest);
        if (OccursBefore(CsGenreMarker(), "Ch.", rest)) TakeCsGenre(rest, genre);
        SjisString numberText = TakeBetween("Ch.", "</a></span>", rest);
        if (numberText.empty()) return;
        int number = NumberOr(numberText, -1);
        if (number == -1) continue;
        CutAfter("channel/", rest);
        SjisString name = TakeBetween("\">", "</a></span>", rest);
        if (HasNumber(channels, number)) continue;  // listed under two genres: the first wins
        TConfigChannelItem& c = channels.Add();
        c.Name = std::move(name);
        c.ChannelEx = number;
        c.Mode = kKindCsAnalog;
        c.GenreName = genre;
    }
}

void ParseCsDigitalChannelPage(std::string_view page, SjisString& genre,
                               TConfigChannelItems& channels) {
    std::string_view rest = page;
    for (;;) {
        SjisString cell = NextCsDigitalCell(rest);
        if (cell.empty()) return;
        SjisString alt = PeekBetween("alt=\"", "\"", cell);
        if (!alt.empty()) {
            genre = TrimBlanks(alt);
            continue;
        }
        SjisString numberText = PeekBetween("html\">", "<", cell);
        if (numberText.empty()) continue;
        SjisString name = PeekBetween("html\">", "<", NextCsDigitalCell(rest));
        if (name.empty()) continue;
        int number = NumberOr(numberText, -1);
        if (number == -1 || HasNumber(channels, number)) continue;
        TConfigChannelItem& c = channels.Add();
        c.Name = std::move(name);
        c.ChannelEx = number;
        c.Mode = kKindCsDigital;
        c.GenreName = genre;
    }
}

TGetChannel::TGetChannel(const TGetChannelLinks& links)
    : TGetChannelStanderd(links, "ON TV JAPAN", kSourceTvGuide, true) {}

void TGetChannel::Start() {
    readItemIndex_ = 0;
    pageNo_ = 0;
    Restart();
    if (ReadItems.Count() == 0) {
        Done();
        return;
    }
    Send();
}

void TGetChannel::Send() {
    const TGetChannelReadItem& item = ReadItems.Item(readItemIndex_);
    Request(links_.Sites.TvGuide, ChannelGridQuery(item.AdrNo, pageNo_, links_.Now),
            kChannelGridPath);
}

void TGetChannel::PageReceived(const SjisString& text) {
    // A page cut short on the way may lack stations: fetch it again.
    if (text.find("</HTML") == SjisString::npos) {
        Failed();
        return;
    }
    const TGetChannelReadItem& item = ReadItems.Item(readItemIndex_);
    if (ParseChannelGridPage(text, item, pageNo_, Channels) > 0 && pageNo_ + 1 < kMaxPagesPerArea) {
        ++pageNo_;
        Send();
        return;
    }
    NextReadItem();
}

void TGetChannel::NextReadItem() {
    pageNo_ = 0;
    ++readItemIndex_;
    if (readItemIndex_ >= ReadItems.Count()) {
        Done();
        return;
    }
    Send();
}

TGetChannelCsAnalog::TGetChannelCsAnalog(const TGetChannelLinks& links)
    : TGetChannelStanderd(links, J("SKY PerfecTV！"), kSourceCsAnalog, true) {}

void TGetChannelCsAnalog::Start() {
    Restart();
    Send();
}

void TGetChannelCsAnalog::Send() { Request(links_.Sites.CsAnalog, "", kCsAnalogChannelPath); }

void TGetChannelCsAnalog::PageReceived(const SjisString& text) {
    ParseCsAnalogChannelPage(text, genreName_, Channels);
    Done();
}

TGetChannelCsDigital::TGetChannelCsDigital(const TGetChannelLinks& links)
    : TGetChannelStanderd(links, J("SKY PerfecTV！110"), kSourceCsDigital, false) {}

void TGetChannelCsDigital::Start() {
    Restart();
    Send();
}

void TGetChannelCsDigital::Send() { Request(links_.Sites.CsDigital, "", kCsDigitalChannelPath); }

void TGetChannelCsDigital::PageReceived(const SjisString& text) {
    ParseCsDigitalChannelPage(
        PeekBetween("<!--movie table starts here -->", "<!--promotion table ends here -->", text),
        genreName_, Channels);
    Done();
}
