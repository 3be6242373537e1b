#include "guide/terrestrial_reader.h"

#include <climits>
#include <cstdio>

#include "base/sjis_text.h"
#include "net/page_scanning.h"
#include "records/recorder_models.h"

namespace {

const SjisString& GridStart() {
    static const SjisString marker =
        J("<!--####################番組表/ここから####################-->");
    return marker;
}
const SjisString& GridEnd() {
    static const SjisString marker = J("#########番組表/ここまで##########");
    return marker;
}
constexpr std::string_view kTitleOpen = "title=\"";
constexpr std::string_view kHrefOpen = "href=\"";
constexpr std::string_view kCommentOpen = "style_corner\">";

// A two-digit hour (0-23) or minute (0-59) of the title attribute; -1 when it is not.
int TimeField(std::string_view title, int first, int limit) {
    int value = 0;
    if (!ParseInt(CharCopy(title, first, 2), value) || value < 0 || value > limit) return -1;
    return value;
}

SjisString Digits(int value, int width) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
    return buffer;
}

}  // namespace

SjisString TvGuideQuery(std::string_view adrNo, int pageNo, const TDateTimeCtrl& slot) {
    return JoinQuery({"frame=off", "tikicd=" + SjisString(adrNo), "way=v", "genre=all",
                      "hour_select=6",
                      "s_hiduke=" + Digits(slot.Yer, 4) + Digits(slot.Mon, 2) + Digits(slot.Day, 2),
                      "s_jikan=" + Digits(slot.Hou, 2) + Digits(slot.Min, 2),
                      "page=" + std::to_string(pageNo + 1)});
}

bool ParseTvGuideCell(std::string_view cell, const TDateTimeCtrl& pagePosition, TTvGuideCell& out) {
    static const SjisString untitled = J("無題");
    SjisString anchor = PeekBetween(kTitleOpen, "<", cell);
    if (anchor.empty()) anchor = untitled;
    SjisString title = PeekBetween(kTitleOpen, "\"", cell);

    // "hh:mm-hh:mm" and one character, then "genre/sub-genre".
    out.GenruStr = TextBefore("/", CharCopy(title, 13, INT_MAX));
    const std::vector<SjisString>& genres = TvGenruNames();
    out.Genre = 10;
    for (size_t i = 0; i < genres.size(); ++i) {
        if (genres[i] == out.GenruStr) {
            out.Genre = static_cast<int>(i);
            break;
        }
    }

    int startHour = TimeField(title, 1, 23);
    int startMinute = TimeField(title, 4, 59);
    int stopHour = TimeField(title, 7, 23);
    int stopMinute = TimeField(title, 10, 59);
    if (startHour < 0 || startMinute < 0 || stopHour < 0 || stopMinute < 0) return false;

    // The page covers six hours from its slot: an hour before the slot's lies after
    // midnight, unless the programme began before the slot and ends after it.
    const int slotHour = pagePosition.Hou;
    out.DateTimeStop.SetFields(pagePosition.Yer, pagePosition.Mon, pagePosition.Day, stopHour,
                               stopMinute);
    bool rolled = stopHour < slotHour;
    if (rolled) out.DateTimeStop.IncDays(1);
    out.DateTimeStart.SetFields(pagePosition.Yer, pagePosition.Mon, pagePosition.Day, startHour,
                                startMinute);
    if (rolled && startHour < slotHour) out.DateTimeStart.IncDays(1);

    out.Title = PeekBetween(">", "", anchor);

    SjisString link = PeekBetween(kHrefOpen, "\"", cell);
    if (link.empty()) return false;
    out.StationCode = CharCopy(link, CharLength(link) - 6, 4);

    out.Comment.clear();
    for (char c : PeekBetween(kCommentOpen, "</span>", cell))
        if (c != '\r' && c != '\n') out.Comment += c;
    return true;
}

TGetTv::TGetTv(const TGetTvLinks& links)
    : TGetTvStanderd(links, 0, "ON TV JAPAN"),
      http_(std::make_unique<THttpGetPutV>(links.Dispatcher)) {
    http_->SetConvertEuc(true);
    http_->OnReceive = [this](THttpGetPutV&, const SjisString& text) { PageReceived(text); };
    http_->OnError = [this](THttpGetPutV&) { PageFailed(); };
}

TGetTv::~TGetTv() = default;

void TGetTv::Step() {
    if (!waiting_) {
        if (cancelRequested_) {
            cancelRequested_ = false;
        } else if (pauseTicks_ > 0) {
            --pauseTicks_;
        } else {
            RequestPage();
        }
    }
    for (int i = 0; i < kParseStepsPerTick; ++i) ParseStep();
}

void TGetTv::ResetPosition() { groupIndex_ = 0; }

void TGetTv::RequestPage() {
    if (position_.Compare(EndBound) >= 0 || groups_.Count() == 0) return;
    // The channel table may have shrunk since the position was taken.
    if (groupIndex_ < 0 || groupIndex_ >= groups_.Count()) groupIndex_ = 0;
    const TConfigChannelItem& group = groups_.Item(groupIndex_);
    PreparePage(position_);
    DoMessage(SiteName() + J("から") + FormatPagePosition(pagePosition_) + group.AdrNo + "-" +
              std::to_string(group.PageNo) + J("を呼び出し"));
    waiting_ = true;
    http_->Get(0, SiteBase(links_.Sites.TvGuide),
               TvGuideQuery(group.AdrNo, group.PageNo, position_), "", "",
               SjisString(kTvGuideGridPath));
}

bool TGetTv::NextPage() {
    ++groupIndex_;
    if (groupIndex_ >= groups_.Count()) {
        groupIndex_ = 0;
        if (position_.NextGuideSlot()) links_.Channels.ResetRuntime();
    }
    return false;
}

void TGetTv::StartFromToday() {
    groupIndex_ = 0;
    position_.SetToGuideDayStart(links_.Now);
    // Reading starts over, and so does the day's extension state.
    links_.Channels.ResetRuntime();
}

void TGetTv::Cancel() { cancelRequested_ = true; }

void TGetTv::BuildChannelList() {
    groups_.Clear();
    for (int i = 0; i < links_.Channels.Count(); ++i) {
        const TConfigChannelItem& channel = links_.Channels.Item(i);
        if (!channel.UseTvGuide || !channel.Visible) continue;
        bool known = false;
        for (int g = 0; g < groups_.Count() && !known; ++g)
            known =
                groups_.Item(g).PageNo == channel.PageNo && groups_.Item(g).AdrNo == channel.AdrNo;
        if (!known) groups_.Add().Assign(channel);
    }
}

bool TGetTv::LoadState(const TStringListEx& state) {
    if (state.IndexOfKey("GetDateTimeTvGuide") < 0) return true;
    TDataTvDateTime stored;
    try {
        stored.SetDateTime(state.ReadDateTime("GetDateTimeTvGuide", DateTime{}));
    } catch (const ConvertError&) {
        return true;  // an unreadable position: read from today's start
    }
    // Positions are slot starts; a hand-edited time goes back to the slot it lies in.
    if (stored.Hou < GuideSlotHours.front()) {
        stored.DecDays(1);
        stored.Hou = GuideSlotHours.back();
    } else {
        int hour = GuideSlotHours.front();
        for (int h : GuideSlotHours)
            if (h <= stored.Hou) hour = h;
        stored.Hou = hour;
    }
    stored.Min = 0;
    if (stored.Compare(position_) > 0) position_.Assign(stored);
    return true;
}

bool TGetTv::SaveState(TStringListEx& state) const {
    try {
        state.WriteDateTime("GetDateTimeTvGuide", position_.ToDateTime());
    } catch (const ConvertError&) {
        return false;
    }
    return true;
}

void TGetTv::PreparePage(const TDataTvDateTime& slot) {
    Items.Clear();
    pagePosition_.Assign(slot);
}

void TGetTv::PageReceived(const SjisString& text) {
    if (cancelRequested_) {
        waiting_ = false;
        return;
    }
    DoMessage(SiteName() + J("のデータを受信"));
    if (text.find(GridEnd()) == SjisString::npos) {
        // Cut short on the way: ask for it again a little later.
        waiting_ = false;
        pauseTicks_ = kIncompletePauseTicks;
        return;
    }
    pageText_ = text;
    rest_ = pageText_;
    parseState_ = 1;
}

void TGetTv::PageFailed() {
    DoMessage(SiteName() + J("のデータ受信に失敗"));
    waiting_ = false;
    DoError();
}

void TGetTv::ParseStep() {
    switch (parseState_) {
        case 1:
            CutAfter(GridStart(), rest_);
            parseState_ = 2;
            break;
        case 2:
            cell_ = TakeBetween("<TD", "</TD>", rest_);
            if (cell_.empty()) {
                parseState_ = 0;
                PageFinished();
            } else if (cell_.find("hsid=") != SjisString::npos) {
                parseState_ = 3;
            }
            break;
        case 3:
            ParseCell();
            parseState_ = 2;
            break;
        default:
            break;
    }
}

void TGetTv::ParseCell() {
    TTvGuideCell cell;
    if (!ParseTvGuideCell(cell_, pagePosition_, cell)) return;
    // A station this guide lists but the table does not know is not filed anywhere.
    int code = 0;
    if (!ParseInt(cell.StationCode, code)) return;
    int index = -1;
    for (int i = 0; i < links_.Channels.Count() && index < 0; ++i) {
        const TConfigChannelItem& c = links_.Channels.Item(i);
        if (c.UseTvGuide && c.ChannelTv == code) index = i;
    }
    if (index < 0) return;
    TConfigChannelItem& channel = links_.Channels.Item(index);

    auto item = std::make_unique<TDataTvItem>();
    item->Title = std::move(cell.Title);
    item->Genre = cell.Genre;
    item->GenruStr = std::move(cell.GenruStr);
    item->DateTimeStart.Assign(cell.DateTimeStart);
    item->DateTimeStop.Assign(cell.DateTimeStop);
    item->Channel = index;
    item->Comment = std::move(cell.Comment);
    item->ExtensionIndex = channel.ReaderMark;
    if (item->Title.empty() || !channel.Visible) return;

    // Once a programme mentions an extension, the channel's later programmes of the
    // guide day may all be moved.
    static const SjisString extension = J("延長");
    if (item->Comment.find(extension) != SjisString::npos || item->ExtensionIndex != -1)
        channel.Seen = 1;
    item->Status.SetValue(MarkExtended, channel.Seen != 0);
    item->Status.SetFromIcons(cell_);
    Items.Add(std::move(item));
}

void TGetTv::PageFinished() {
    if (!cancelRequested_) {
        DoPageDone();
        NextPage();
    }
    waiting_ = false;
    pageText_.clear();
    rest_ = {};
}
