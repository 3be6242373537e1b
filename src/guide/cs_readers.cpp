#include "guide/cs_readers.h"

#include "base/sjis_text.h"
#include "net/page_scanning.h"

namespace {

constexpr std::string_view kTimeCell = "<td align=\"left\"><span class";
constexpr std::string_view kTitleCell = "<div align=\"left\"><span class=";
constexpr std::string_view kSheetStart = "<!--program sheet table starts here -->";
constexpr std::string_view kSheetEnd = "<!--program sheet table ends here -->";

SjisString DateText(const TDateTimeCtrl& day) {
    return std::to_string(day.Mon) + "-" + std::to_string(day.Day) + "-" + std::to_string(day.Yer);
}

// A decimal hour (0-23) or minute (0-59); -1 when the text is not one.
int TimeValue(std::string_view text, int limit) {
    int value = 0;
    if (!ParseInt(text, value) || value < 0 || value > limit) return -1;
    return value;
}

SjisString ReplaceAll(SjisString text, std::string_view from, std::string_view to) {
    for (size_t p = text.find(from); p != SjisString::npos; p = text.find(from, p + to.size()))
        text.replace(p, from.size(), to);
    return text;
}

// Without leading and trailing blanks and control characters (Shift-JIS trail bytes
// are never in that range, so bytes will do).
SjisString TrimControls(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
    return SjisString(text);
}

const SjisString& OffAir() {
    static const SjisString text = J("休止");
    return text;
}

}  // namespace

SjisString CsAnalogQuery(int channelNo, const TDateTimeCtrl& day) {
    return "list=" + std::to_string(channelNo) + "&list=201&FROM=" + DateText(day) + "&x=87&y=14";
}

SjisString CsDigitalForm(int channelNo, const TDateTimeCtrl& day) {
    static const SjisString submit = J(" 表 示 ");
    return "&list=" + std::to_string(channelNo) + "&FROM=" + DateText(day) + "&submit=" + submit;
}

TGetTvCs::TGetTvCs(const TGetTvLinks& links, SjisString siteName, int kind, Keys keys,
                   bool convertEuc)
    : TGetTvStanderd(links, 1, std::move(siteName)),
      http_(std::make_unique<THttpGetPutV>(links.Dispatcher)),
      kind_(kind),
      keys_(keys) {
    http_->SetConvertEuc(convertEuc);
    http_->OnReceive = [this](THttpGetPutV&, const SjisString& text) { PageReceived(text); };
    http_->OnError = [this](THttpGetPutV&) { PageFailed(); };
}

TGetTvCs::~TGetTvCs() = default;

void TGetTvCs::Step() {
    if (waiting_) return;
    if (cancelRequested_) {
        cancelRequested_ = false;
        return;
    }
    RequestPage();
}

void TGetTvCs::RequestPage() {
    if (position_.Compare(EndBound) >= 0 || channels_.Count() == 0) return;
    // A stored index may be beyond a channel list that has shrunk since.
    if (listIndex_ < 0 || listIndex_ >= channels_.Count()) listIndex_ = 0;
    waiting_ = true;
    StartPage(channels_.Item(listIndex_).ChannelEx, position_);
}

bool TGetTvCs::NextPage() {
    ++listIndex_;
    if (listIndex_ < channels_.Count()) return false;
    listIndex_ = 0;
    position_.IncDays(1);
    return true;
}

void TGetTvCs::StartFromToday() {
    listIndex_ = 0;
    position_.SetToGuideDayStart(links_.Now);
}

void TGetTvCs::Cancel() { cancelRequested_ = true; }

bool TGetTvCs::UsesChannel(const TConfigChannelItem& channel) const {
    return kind_ == kKindCsAnalog ? channel.UseCsAnalog != 0 : channel.UseCsDigital != 0;
}

void TGetTvCs::BuildChannelList() {
    channels_.Clear();
    for (int i = 0; i < links_.Channels.Count(); ++i) {
        const TConfigChannelItem& channel = links_.Channels.Item(i);
        if (UsesChannel(channel) && channel.Visible) channels_.Add().Assign(channel);
    }
}

bool TGetTvCs::LoadState(const TStringListEx& state) {
    if (state.IndexOfKey(keys_.Position) >= 0) {
        try {
            TDataTvDateTime stored;
            stored.SetDateTime(state.ReadDateTime(keys_.Position, DateTime{}));
            stored.Hou = GuideSlotHours.front();  // a day is read from its 04:00
            stored.Min = 0;
            position_.Assign(stored);
        } catch (const ConvertError&) {
            // unreadable: keep the position
        }
    }
    listIndex_ = state.ReadInteger(keys_.Index, 0);
    return true;
}

bool TGetTvCs::SaveState(TStringListEx& state) const {
    try {
        state.WriteDateTime(keys_.Position, position_.ToDateTime());
    } catch (const ConvertError&) {
        return false;
    }
    state.WriteInteger(keys_.Index, listIndex_);
    return true;
}

void TGetTvCs::PreparePage(int channelNo, const TDataTvDateTime& day) {
    retryCount_ = 0;
    Items.Clear();
    pageDate_.Assign(day);
    sheetChannelNo_ = channelNo;
    previousStartHour_ = -1;
    // Prefer a channel of this guide: another kind may use the same number.
    int first = -1;
    int own = -1;
    for (int i = 0; i < links_.Channels.Count() && own < 0; ++i) {
        const TConfigChannelItem& channel = links_.Channels.Item(i);
        if (channel.ChannelEx != channelNo) continue;
        if (first < 0) first = i;
        if (UsesChannel(channel)) own = i;
    }
    pageChannelIndex_ = own >= 0 ? own : first >= 0 ? first : 0;
}

void TGetTvCs::StartPage(int channelNo, const TDataTvDateTime& day) {
    PreparePage(channelNo, day);
    Send();
}

void TGetTvCs::PageFailed() {
    DoMessage(SiteName() + J("のデータ受信に失敗"));
    if (retryCount_ >= kTries - 1) {
        waiting_ = false;
        DoError();
        return;
    }
    ++retryCount_;
    Send();
}

void TGetTvCs::PageReceived(const SjisString& text) {
    DoMessage(SiteName() + J("のデータを受信"));
    bool parsed = ParsePage(text);
    if (parsed && !cancelRequested_) {
        DoPageDone();
        NextPage();
    }
    waiting_ = false;
}

std::unique_ptr<TDataTvItem> TGetTvCs::NewProgramme() const {
    auto p = std::make_unique<TDataTvItem>();
    p->DateTimeStart.SetFields(pageDate_.Yer, pageDate_.Mon, pageDate_.Day, 0, 0);
    p->DateTimeStop.Assign(p->DateTimeStart);
    p->Channel = pageChannelIndex_;
    return p;
}

void TGetTvCs::AddProgramme(TDataTvItem& p, int startHour, int startMinute, int stopHour,
                            int stopMinute) {
    p.DateTimeStart.Hou = startHour;
    p.DateTimeStart.Min = startMinute;
    p.DateTimeStop.Hou = stopHour;
    p.DateTimeStop.Min = stopMinute;
    if (stopHour < startHour) p.DateTimeStop.IncDays(1);
    if (previousStartHour_ != -1 && startHour < previousStartHour_) {
        // The sheet went past midnight.
        p.DateTimeStart.IncDays(1);
        p.DateTimeStop.IncDays(1);
        pageDate_.IncDays(1);
    }
    previousStartHour_ = startHour;

    TDataTvItems episodes;
    AnalyseEpisodes(p, episodes);
    Items.MergeUnique(episodes, links_.Now, links_.Channels);
}

TGetTvCsAnalog::TGetTvCsAnalog(const TGetTvLinks& links)
    : TGetTvCs(links, J("スカパー"), kKindCsAnalog, {"GetDateTimeCsAnalog", "ChannelIndexCsAnalog"},
               true) {}

void TGetTvCsAnalog::Send() {
    DoMessage(SiteName() + J("から") + FormatPagePosition(PageDate()) +
              std::to_string(SheetChannelNo()) + J("を呼び出し"));
    http_->Get(0, SiteBase(links_.Sites.CsAnalog), CsAnalogQuery(SheetChannelNo(), PageDate()), "",
               "", SjisString(kCsAnalogSheetPath));
}

bool TGetTvCsAnalog::ParsePage(const SjisString& text) {
    static const SjisString accepted = J("ホームページ内");
    static const SjisString free = J("無料≫");
    if (text.find(accepted) == SjisString::npos) return false;

    SjisString genre;
    for (int i = 0; i < links_.Channels.Count(); ++i) {
        const TConfigChannelItem& c = links_.Channels.Item(i);
        if (c.ChannelEx == SheetChannelNo() && c.Mode == kKindCsAnalog) {
            genre = c.GenreName;
            break;
        }
    }

    std::string_view rest = text;
    // Each programme begins with its time cell; without one the sheet is done (and the
    // loop always consumes text, so it ends).
    while (CutAfter(kTimeCell, rest) != 0) {
        int startHour = TimeValue(PeekBetween(">", ":", rest), 23);
        int startMinute = TimeValue(PeekBetween(":", "-", rest), 59);
        if (startHour < 0 || startMinute < 0) break;
        int stopHour = TimeValue(PeekBetween("-", ":", rest), 23);
        CutAfter("-", rest);
        int stopMinute = TimeValue(PeekBetween(":", "<", rest), 59);

        std::unique_ptr<TDataTvItem> p = NewProgramme();
        p->GenruStr = genre;
        CutAfter(kTitleCell, rest);
        p->Title = PeekBetween(">", "</span>", rest);
        CutAfter(kTimeCell, rest);
        p->Comment = TrimControls(ReplaceAll(PeekBetween(">", "</span>", rest), "<br>", "\r\n"));

        // A stop that is not a time would make a programme without an end.
        if (stopHour < 0 || stopMinute < 0) continue;
        if (p->Title == OffAir()) continue;
        size_t mark = FindChars(p->Title, free);
        if (mark != std::string_view::npos) {
            p->Title.erase(0, mark + free.size());
            p->Status.SetValue(MarkTalkNoMoney, true);
        }
        AddProgramme(*p, startHour, startMinute, stopHour, stopMinute);
    }
    return true;
}

TGetTvCsDigital::TGetTvCsDigital(const TGetTvLinks& links)
    : TGetTvCs(links, J("スカパー! 110"), kKindCsDigital,
               {"GetDateTimeCsDigital", "ChannelIndexCsDigital"}, false) {}

void TGetTvCsDigital::Send() {
    DoMessage(SiteName() + J("から") + FormatPagePosition(PageDate()) +
              std::to_string(SheetChannelNo()) + J("を呼び出し"));
    http_->Put(0, SiteBase(links_.Sites.CsDigital), CsDigitalForm(SheetChannelNo(), PageDate()), "",
               "", SjisString(kCsDigitalSheetPath));
}

bool TGetTvCsDigital::ParsePage(const SjisString& text) {
    SjisString block = PeekBetween(kSheetStart, kSheetEnd, text);
    // A sheet cut short on the way lacks its end: rather than keep half a day, ask again.
    if (block.empty() || text.find(kSheetEnd, text.find(kSheetStart)) == SjisString::npos)
        return false;
    std::string_view rest = block;
    TakeBetween("<td ", "</td>", rest);  // the heading cell
    for (;;) {
        SjisString timeCell = TakeBetween("<td ", "</td>", rest);
        if (timeCell.empty()) break;
        SjisString titleCell = TakeBetween("<td ", "</td>", rest);
        SjisString commentCell = TakeBetween("<td ", "</td>", rest);

        SjisString time = PeekBetween("<span class=\"hours\">", "</span>", timeCell);
        if (time.empty()) continue;
        std::string_view t = time;
        int startHour = TimeValue(SplitAt(":", t), 23);
        int startMinute = TimeValue(SplitAt("-", t), 59);
        if (startHour < 0 || startMinute < 0) continue;
        int stopHour = TimeValue(SplitAt(":", t), 23);
        int stopMinute = TimeValue(t, 59);
        if (stopHour < 0 || stopMinute < 0) continue;

        std::unique_ptr<TDataTvItem> p = NewProgramme();
        p->Title = TrimBlanks(PeekBetween("<span class=\"basetxt\">", "</span>", titleCell));
        SjisString comment = PeekBetween("<span class=\"basetxt\">", "</span>", commentCell);
        p->Comment = TrimBlanks(ReplaceAll(ReplaceAll(comment, "<br>", "\r\n"), "<BR>", "\r\n"));
        if (p->Title == OffAir()) continue;
        AddProgramme(*p, startHour, startMinute, stopHour, stopMinute);
    }
    return true;
}
