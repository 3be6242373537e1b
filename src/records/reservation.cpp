#include "records/reservation.h"

#include <algorithm>
#include <cstdio>

#include "base/files.h"
#include "records/recorder_models.h"

namespace {

bool IsLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Characters `first`..`first + count - 1` (1-based) of the text, as far as it goes.
std::string_view Chars(std::string_view text, size_t first, size_t count) {
    if (first - 1 >= text.size()) return {};
    return text.substr(first - 1, count);
}

int IntOrZero(std::string_view text) {
    int v = 0;
    return ParseInt(text, v) ? v : 0;
}

// Entry `i` of an option table; entry 0 for a position outside it, so a corrupt
// value never reads past the table.
const SjisString& Entry(const std::vector<SjisString>& table, int i) {
    return table.at(i >= 0 && static_cast<size_t>(i) < table.size() ? static_cast<size_t>(i) : 0);
}

// A decimal position that must lie inside a table of `size` entries; 0 otherwise.
std::uint8_t Position(int value, size_t size) {
    return static_cast<std::uint8_t>(value >= 0 && static_cast<size_t>(value) < size ? value : 0);
}

// The record line layer escapes only CR LF; a lone CR or LF would end the file line
// and cut the record in two. Stored texts therefore carry CR LF breaks only.
SjisString NormaliseBreaks(std::string_view text) {
    if (text.find_first_of("\r\n") == std::string_view::npos) return SjisString(text);
    SjisString out;
    out.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r') {
            out += "\r\n";
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

unsigned char Flag(bool b) { return b ? 1 : 0; }

// Texts of modes 1..11 on the recorder's list page.
const std::vector<SjisString>& ListPageModeTexts() {
    static const std::vector<SjisString> t = [] {
        std::vector<SjisString> v;
        for (const char* s : {"毎日曜日", "毎月曜日", "毎火曜日", "毎水曜日", "毎木曜日",
                              "毎金曜日", "毎土曜日", "毎日", "毎月～木", "毎月～金", "毎月～土"})
            v.push_back(J(s));
        return v;
    }();
    return t;
}

const SjisString& DefaultName() {
    static const SjisString s = J("初期設定");
    return s;
}

const SjisString& RootFolder() {
    static const SjisString s = J("ルート");
    return s;
}

// Weekday `w` (1..7) moved by `k` days, counted modulo 7.
int ShiftWeekday(int w, int k) { return ((w - 1 + k) % 7 + 7) % 7 + 1; }

// Whether the days of A and B agree when A's day is B's day plus k.
bool DaysAgree(const TRdSchedulelDateTime& a, const TRdSchedulelDateTime& b, int k) {
    const bool aOnce = a.Mode == 0, bOnce = b.Mode == 0;
    // Two one-time reservations compare weekdays only: the overlap warning errs on the
    // side of caution for reservations a whole number of weeks apart.
    if (aOnce && bOnce) return a.DayOfWeek() == ShiftWeekday(b.DayOfWeek(), k);
    if (!aOnce && bOnce) return a.RecursOn(ShiftWeekday(b.DayOfWeek(), k));
    if (aOnce) return b.RecursOn(ShiftWeekday(a.DayOfWeek(), -k));
    for (int w = 1; w <= 7; ++w)
        if (a.RecursOn(w) && b.RecursOn(ShiftWeekday(w, -k))) return true;
    return false;
}

SjisString Padded(int value, int width) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%0*d", width, value);
    return buf;
}

}  // namespace

const SjisString& JapaneseWeekdayName(int weekday) {
    static const std::vector<SjisString> names = [] {
        std::vector<SjisString> v;
        for (const char* s : {"日", "月", "火", "水", "木", "金", "土"}) v.push_back(J(s));
        return v;
    }();
    return names.at(static_cast<size_t>(ShiftWeekday(weekday, 0) - 1));
}

SjisString FormatRdDateTime(std::string_view format, const TDateTimeCtrl& value) {
    SjisString out;
    bool afterHour = false;  // "m" right after an hour means minutes
    size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        const unsigned char uc = static_cast<unsigned char>(c);
        if (IsLead(uc) && i + 1 < format.size()) {
            out.append(format.substr(i, 2));
            i += 2;
            continue;
        }
        if (c == '"' || c == '\'') {
            size_t end = format.find(c, i + 1);
            if (end == std::string_view::npos) end = format.size();
            out.append(format.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
        size_t run = 1;
        while (i + run < format.size()) {
            char n = format[i + run];
            if (n >= 'A' && n <= 'Z') n = static_cast<char>(n + 32);
            if (n != lower) break;
            ++run;
        }
        const int weekday = value.DayOfWeek();
        switch (lower) {
            case 'y':
                out += run >= 3 ? Padded(value.Yer, 4) : Padded(((value.Yer % 100) + 100) % 100, 2);
                afterHour = false;
                break;
            case 'm':
                if (afterHour)
                    out += run >= 2 ? Padded(value.Min, 2) : std::to_string(value.Min);
                else
                    out += run >= 2 ? Padded(value.Mon, 2) : std::to_string(value.Mon);
                afterHour = false;
                break;
            case 'd':
                if (run >= 4)
                    out += JapaneseWeekdayName(weekday) + J("曜日");
                else if (run == 3)
                    out += JapaneseWeekdayName(weekday);
                else
                    out += run == 2 ? Padded(value.Day, 2) : std::to_string(value.Day);
                afterHour = false;
                break;
            case 'a':
                if (run >= 4) {
                    out += JapaneseWeekdayName(weekday) + J("曜日");
                } else if (run == 3) {
                    out += JapaneseWeekdayName(weekday);
                } else {
                    out.append(format.substr(i, run));
                }
                afterHour = false;
                break;
            case 'h':
                out += run >= 2 ? Padded(value.Hou, 2) : std::to_string(value.Hou);
                afterHour = true;
                break;
            case 'n':
                out += run >= 2 ? Padded(value.Min, 2) : std::to_string(value.Min);
                afterHour = false;
                break;
            case 's':
                out += run >= 2 ? "00" : "0";  // minute resolution
                afterHour = false;
                break;
            default:
                out.append(format.substr(i, run));
                break;
        }
        i += run;
    }
    return out;
}

// --- TRdSchedulelDateTime ---------------------------------------------------

bool TRdSchedulelDateTime::Days(int weekday) const {
    return Mode != 0 && weekday >= 1 && weekday <= 7 && RecursOn(weekday);
}

void TRdSchedulelDateTime::SetMode(int mode) {
    Mode = static_cast<std::uint8_t>(mode >= 0 && mode < RdModeCount ? mode : 0);
}

void TRdSchedulelDateTime::Assign(const TRdSchedulelDateTime& other) {
    SetMode(other.Mode);
    TDateTimeCtrl::Assign(other);
}

void TRdSchedulelDateTime::SetDateText(std::string_view text) {
    Yer = IntOrZero(Chars(text, 1, 4));
    Mon = IntOrZero(Chars(text, 6, 2));
    Day = IntOrZero(Chars(text, 9, 2));
}

void TRdSchedulelDateTime::SetTimeText(std::string_view text) {
    Hou = IntOrZero(Chars(text, 1, 2));
    Min = IntOrZero(Chars(text, 4, 2));
}

bool TRdSchedulelDateTime::RecursOn(int weekday) const {
    switch (Mode) {
        case 0:
            return weekday == DayOfWeek();
        case 8:
            return weekday >= 1 && weekday <= 7;
        case 9:
            return weekday >= 2 && weekday <= 5;
        case 10:
            return weekday >= 2 && weekday <= 6;
        case 11:
            return weekday >= 2 && weekday <= 7;
        default:
            return weekday == Mode;
    }
}

bool TRdSchedulelDateTime::OccursOn(const TDateTimeCtrl& date) const {
    if (Mode == 0) return Yer == date.Yer && Mon == date.Mon && Day == date.Day;
    return RecursOn(date.DayOfWeek());
}

SjisString TRdSchedulelDateTime::FormDateText() const {
    if (Mode == 0) return FormatRdDateTime("yyyy/mm/dd(aaa)", *this);
    return Entry(RepeatCodes(), Mode);
}

SjisString TRdSchedulelDateTime::DisplayText(std::string_view format) const {
    SjisString text = Mode == 0 ? FormatRdDateTime(format, *this) : Entry(RepeatNames(), Mode);
    if (text.size() < 12) text.insert(0, 12 - text.size(), ' ');
    return text;
}

int TRdSchedulelDateTime::RepeatKind() const {
    if (Mode == 0) return 1;
    return Mode <= 7 ? 2 : 0;
}

void TRdSchedulelDateTime::ToggleRepeat(const DateTime& today) {
    if (Mode == 0) {
        SetMode(DayOfWeek());
        return;
    }
    if (Mode > 7) return;
    DateTime d = today.DatePart();
    for (int step = 0; step <= 9; ++step, d = d.AddDays(1)) {
        if (d.DayOfWeek() != Mode) continue;
        SetMode(0);
        SetDate(d);
        return;
    }
}

void TRdSchedulelDateTime::ReadFrom(const TStringListEx& r) {
    SetMode(r.ReadInteger("Mode", 0));
    ReadFields(r);
}

void TRdSchedulelDateTime::WriteTo(TStringListEx& r) const {
    r.WriteInteger("Mode", Mode);
    WriteFields(r);
}

// --- TRdSchedulelItem -------------------------------------------------------

TRdSchedulelItem::TRdSchedulelItem() : Name(DefaultName()), Folder(RootFolder()) {}

void TRdSchedulelItem::Assign(const TRdSchedulelItem& o) {
    HasDetail = o.HasDetail;
    Execution = o.Execution;
    Name = o.Name;
    Title = o.Title;
    ChannelText = o.ChannelText;
    ChannelNo = o.ChannelNo;
    ChannelStr = o.ChannelStr;
    DateTimeStart.Assign(o.DateTimeStart);
    DateTimeStop.Assign(o.DateTimeStop);
    RecMedhia = o.RecMedhia;
    RecRate = o.RecRate;
    RecAudio = o.RecAudio;
    RecDvdr = o.RecDvdr;
    Genre = o.Genre;
    Comment = o.Comment;
    HighRateSaved = o.HighRateSaved;
    SilentCut = o.SilentCut;
    Aspect = o.Aspect;
    AudioAutoChapter = o.AudioAutoChapter;
    Folder = o.Folder;
    AudioLine = o.AudioLine;
    DvdChChapter = o.DvdChChapter;
    EncodeNo = o.EncodeNo;
    ChannelItem = o.ChannelItem;
    LinkEnabled = o.LinkEnabled;
    LinkMode = o.LinkMode;
    LinkGenru = o.LinkGenru;
    LinkStatus.Assign(o.LinkStatus);
    RecPriority = o.RecPriority;
    AutoDel = o.AutoDel;
    TitleLink = o.TitleLink;
    SportExt = o.SportExt;
}

void TRdSchedulelItem::MergeDetail(const TRdSchedulelItem& o) {
    HasDetail = o.HasDetail;
    Aspect = o.Aspect;
    AudioAutoChapter = o.AudioAutoChapter;
    Folder = o.Folder;
    AudioLine = o.AudioLine;
    DvdChChapter = o.DvdChChapter;
    RecPriority = o.RecPriority;
    AutoDel = o.AutoDel;
    TitleLink = o.TitleLink;
    SportExt = o.SportExt;
}

void TRdSchedulelItem::ApplyPreset(const TRdSchedulelItem& p) {
    RecMedhia = p.RecMedhia;
    RecRate = p.RecRate;
    RecAudio = p.RecAudio;
    RecDvdr = p.RecDvdr;
    HighRateSaved = p.HighRateSaved;
    SilentCut = p.SilentCut;
    Aspect = p.Aspect;
    AudioAutoChapter = p.AudioAutoChapter;
    AudioLine = p.AudioLine;
    LinkEnabled = p.LinkEnabled;
    LinkGenru = p.LinkGenru;
    LinkMode = p.LinkMode;
}

bool TRdSchedulelItem::SameSettings(const TRdSchedulelItem& o) const {
    return Name == o.Name && RecMedhia == o.RecMedhia && RecRate == o.RecRate &&
           RecAudio == o.RecAudio && RecDvdr == o.RecDvdr && HighRateSaved == o.HighRateSaved &&
           SilentCut == o.SilentCut && Aspect == o.Aspect &&
           AudioAutoChapter == o.AudioAutoChapter && EncodeNo == o.EncodeNo &&
           LinkEnabled == o.LinkEnabled && LinkGenru == o.LinkGenru && LinkMode == o.LinkMode &&
           LinkStatus.Equals(o.LinkStatus) && RecPriority == o.RecPriority &&
           AutoDel == o.AutoDel && SportExt == o.SportExt;
}

void TRdSchedulelItem::SetDateFromList(std::string_view text) {
    const auto& texts = ListPageModeTexts();
    auto hit = std::find(texts.begin(), texts.end(), text);
    if (hit != texts.end()) {
        DateTimeStart.SetMode(static_cast<int>(hit - texts.begin()) + 1);
    } else {
        DateTimeStart.SetMode(0);
        DateTimeStart.SetDateText(text);
    }
    DateTimeStop.Assign(DateTimeStart);
}

void TRdSchedulelItem::SetTimesFromList(std::string_view text) {
    DateTimeStart.SetTimeText(Chars(text, 1, 5));
    DateTimeStop.SetTimeText(Chars(text, 7, 5));
}

void TRdSchedulelItem::SetMediumName(std::string_view text) {
    RecMedhia = static_cast<std::uint8_t>(MediumPosition(text));
}

void TRdSchedulelItem::SetRateName(std::string_view text) {
    RecRate = static_cast<std::uint8_t>(RatePosition(text));
}

void TRdSchedulelItem::SetAudioName(std::string_view text) {
    RecAudio = static_cast<std::uint8_t>(AudioPosition(text));
}

void TRdSchedulelItem::ReadFrom(const TStringListEx& r) {
    Execution = r.ReadFlag("Execution", Flag(Execution)) != 0;
    Title = r.ReadString("Title", Title);
    ChannelStr = r.ReadString("ChannelStr", ChannelStr);
    TStringListEx nested;
    nested.SplitFields(r.ReadString("DateTimeStart", ""));
    DateTimeStart.ReadFrom(nested);
    nested.SplitFields(r.ReadString("DateTimeStop", ""));
    DateTimeStop.ReadFrom(nested);
    SetMediumName(r.ReadString("RecMedhia", ""));
    RecRate = static_cast<std::uint8_t>(r.ReadIndex("RecRate", RateCodes(), 0));
    RecAudio = static_cast<std::uint8_t>(r.ReadIndex("RecAudio", AudioCodes(), 0));
    RecDvdr = static_cast<std::uint8_t>(r.ReadIndex("RecDvdr", DvdrCodes(), 0));
    Genre = r.ReadInteger("Genre", Genre);
    Comment = r.ReadString("Comment", Comment);
    HighRateSaved = r.ReadFlag("HighRateSaved", Flag(HighRateSaved)) != 0;
    SilentCut = r.ReadFlag("SilentCut", Flag(SilentCut)) != 0;
    Aspect = static_cast<std::uint8_t>(r.ReadIndex("Aspect", AspectCodes(), 0));
    AudioAutoChapter =
        static_cast<std::uint8_t>(r.ReadIndex("AudioAutoChapter", AudioChapterCodes(), 0));
    Folder = r.ReadString("Folder", RootFolder());
    AudioLine = static_cast<std::uint8_t>(r.ReadIndex("AudioLine", LineAudioCodes(), 0));
    DvdChChapter = static_cast<std::uint8_t>(r.ReadIndex("DvdChChapter", DvdChapterCodes(), 0));
    EncodeNo = r.ReadInteger("EncodeNo", EncodeNo);
    // The priority indexes the recorder's three priority values.
    RecPriority = Position(r.ReadInteger("RecPriority", 0), PriorityNames().size());
    AutoDel = r.ReadFlag("AutoDel", Flag(AutoDel)) != 0;
    TitleLink = r.ReadFlag("TitleLink", Flag(TitleLink)) != 0;
    SportExt = static_cast<std::uint8_t>(r.ReadIndex("SportExt", SportExtCodes(), 0));
}

void TRdSchedulelItem::WriteTo(TStringListEx& r) const {
    r.WriteFlag("Execution", Flag(Execution));
    r.WriteString("Title", NormaliseBreaks(Title));
    r.WriteString("ChannelStr", NormaliseBreaks(ChannelStr));
    TStringListEx nested;
    DateTimeStart.WriteTo(nested);
    r.WriteString("DateTimeStart", nested.JoinFields());
    nested.Clear();
    DateTimeStop.WriteTo(nested);
    r.WriteString("DateTimeStop", nested.JoinFields());
    r.WriteString("RecMedhia", Entry(MediumNames(), RecMedhia));
    r.WriteString("RecRate", Entry(RateCodes(), RecRate));
    r.WriteString("RecAudio", Entry(AudioCodes(), RecAudio));
    r.WriteString("RecDvdr", Entry(DvdrCodes(), RecDvdr));
    r.WriteInteger("Genre", Genre);
    r.WriteString("Comment", NormaliseBreaks(Comment));
    r.WriteFlag("HighRateSaved", Flag(HighRateSaved));
    r.WriteFlag("SilentCut", Flag(SilentCut));
    r.WriteString("Aspect", Entry(AspectCodes(), Aspect));
    r.WriteString("AudioAutoChapter", Entry(AudioChapterCodes(), AudioAutoChapter));
    r.WriteString("Folder", NormaliseBreaks(Folder));
    r.WriteString("AudioLine", Entry(LineAudioCodes(), AudioLine));
    r.WriteString("DvdChChapter", Entry(DvdChapterCodes(), DvdChChapter));
    r.WriteInteger("EncodeNo", EncodeNo);
    r.WriteInteger("RecPriority", RecPriority);
    r.WriteFlag("AutoDel", Flag(AutoDel));
    r.WriteFlag("TitleLink", Flag(TitleLink));
    r.WriteInteger("SportExt", SportExt);
}

void TRdSchedulelItem::ReadPreset(const TStringListEx& r) {
    Name = r.ReadString("Name", Name);
    SetMediumName(r.ReadString("RecMedhia", ""));
    SetRateName(r.ReadString("RecRate", ""));
    SetAudioName(r.ReadString("RecAudio", ""));
    RecDvdr = Position(r.ReadInteger("RecDvdr", 0), DvdrNames().size());
    HighRateSaved = r.ReadFlag("HighRateSaved", 0) != 0;
    SilentCut = r.ReadFlag("SilentCut", 0) != 0;
    Aspect = Position(r.ReadInteger("Aspect", 0), AspectNames().size());
    LinkEnabled = r.ReadFlag("LinkEnabled", Flag(LinkEnabled)) != 0;
    LinkGenru = r.ReadInteger("LinkGenru", LinkGenru);
    LinkMode = r.ReadInteger("LinkMode", LinkMode);
    LinkStatus.FromRecordLine(r.ReadString("LinkStatus", ""));
}

void TRdSchedulelItem::WritePreset(TStringListEx& r) const {
    r.WriteString("Name", NormaliseBreaks(Name));
    r.WriteString("RecMedhia", Entry(MediumNames(), RecMedhia));
    r.WriteString("RecRate", Entry(RateNames(), RecRate));
    r.WriteString("RecAudio", Entry(AudioNames(0), RecAudio));
    r.WriteInteger("RecDvdr", RecDvdr);
    r.WriteFlag("HighRateSaved", Flag(HighRateSaved));
    r.WriteFlag("SilentCut", Flag(SilentCut));
    r.WriteInteger("Aspect", Aspect);
    r.WriteFlag("LinkEnabled", Flag(LinkEnabled));
    r.WriteInteger("LinkGenru", LinkGenru);
    r.WriteInteger("LinkMode", LinkMode);
    r.WriteString("LinkStatus", LinkStatus.ToRecordLine());
}

// --- TRdScheduleItems -------------------------------------------------------

TRdSchedulelItem& TRdScheduleItems::Add() {
    items_.push_back(std::make_unique<TRdSchedulelItem>());
    return *items_.back();
}

void TRdScheduleItems::Remove(int i) {
    if (i < 0 || i >= Count()) return;
    items_.erase(items_.begin() + i);
}

void TRdScheduleItems::AssignFrom(const TRdScheduleItems& other) {
    if (&other == this) return;
    FolderValues = other.FolderValues;
    FolderTexts = other.FolderTexts;
    GenreValues = other.GenreValues;
    GenreTexts = other.GenreTexts;
    ChannelValues = other.ChannelValues;
    ChannelTexts = other.ChannelTexts;
    ChannelTags = other.ChannelTags;
    Clear();
    for (const auto& item : other.items_) Add().Assign(*item);
}

void TRdScheduleItems::MergeDetails(const TRdScheduleItems& other) {
    // The lists can differ in length when a list read came in between.
    const int n = std::min(Count(), other.Count());
    for (int i = 0; i < n; ++i) Items(i).MergeDetail(other.Items(i));
}

const SjisString& TRdScheduleItems::PriorityValue(int i) const {
    static const SjisString none;
    return i >= 0 && i < 3 ? PriorityValues[static_cast<size_t>(i)] : none;
}

void TRdScheduleItems::SetPriorityValue(int i, const SjisString& text) {
    if (i >= 0 && i < 3) PriorityValues[static_cast<size_t>(i)] = text;
}

bool TRdScheduleItems::LoadReservationLines(const std::vector<SjisString>& lines) {
    Clear();
    int version = -1;
    if (lines.empty() || !ParseInt(lines.front(), version) || version != 1) return false;
    TStringListEx record;
    for (size_t i = 1; i < lines.size(); ++i) {
        // A blank line is no reservation; taking it would post an empty one.
        if (lines[i].empty()) continue;
        record.SplitFields(lines[i]);
        Add().ReadFrom(record);
    }
    return true;
}

void TRdScheduleItems::SaveReservationLines(std::vector<SjisString>& lines) const {
    lines.clear();
    lines.emplace_back("1");
    for (const auto& item : items_) {
        TStringListEx record;
        item->WriteTo(record);
        lines.push_back(record.JoinFields());
    }
}

bool TRdScheduleItems::LoadFromFile(const std::filesystem::path& path) {
    Clear();
    std::vector<SjisString> lines;
    try {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) return false;
        lines = ReadFileLines(path);
    } catch (const FileError&) {
        return false;
    }
    return LoadReservationLines(lines);
}

bool TRdScheduleItems::SaveToFile(const std::filesystem::path& path) const {
    std::vector<SjisString> lines;
    SaveReservationLines(lines);
    try {
        WriteFileLines(path, lines);
    } catch (const FileError&) {
        return false;
    } catch (const std::filesystem::filesystem_error&) {
        return false;
    }
    return true;
}

bool ReservationsConflict(const TRdSchedulelItem& a, const TRdSchedulelItem& b) {
    if (a.EncodeNo != b.EncodeNo) return false;
    const int a1 = a.DateTimeStart.MinuteOfDay(), a2 = a.DateTimeStop.MinuteOfDay();
    const int b1 = b.DateTimeStart.MinuteOfDay(), b2 = b.DateTimeStop.MinuteOfDay();
    const bool aWithin = a1 < a2, bWithin = b1 < b2;
    // Day offsets k (A's day = B's day + k) at which the windows meet; ends count.
    bool k0 = false, kPlus = false, kMinus = false;
    if (aWithin && bWithin) {
        k0 = (a1 <= b1 && b1 <= a2) || (a1 <= b2 && b2 <= a2) || (b1 <= a1 && a1 <= b2);
    } else if (aWithin) {
        k0 = b1 <= a2;
        kPlus = a1 <= b2;
    } else if (bWithin) {
        k0 = a1 <= b2;
        kMinus = b1 <= a2;
    } else {
        // Both run past midnight: they share midnight on the same day, and one's
        // evening can also meet the other's morning part.
        k0 = true;
        kPlus = a1 <= b2;
        kMinus = b1 <= a2;
    }
    const auto& as = a.DateTimeStart;
    const auto& bs = b.DateTimeStart;
    return (k0 && DaysAgree(as, bs, 0)) || (kPlus && DaysAgree(as, bs, 1)) ||
           (kMinus && DaysAgree(as, bs, -1));
}

int TRdScheduleItems::FindConflict(const TRdSchedulelItem& candidate, int skipIndex) const {
    for (int i = 0; i < Count(); ++i)
        if (i != skipIndex && ReservationsConflict(candidate, Items(i))) return i;
    return -1;
}

// --- TRdRecConfigItems ------------------------------------------------------

TRdRecConfigItems::TRdRecConfigItems() { Add(); }

namespace {

void ReadPresetLines(TRdRecConfigItems& presets, const std::vector<SjisString>& lines,
                     size_t first) {
    presets.Clear();
    TStringListEx record;
    for (size_t i = first; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        record.SplitFields(lines[i]);
        presets.Add().ReadPreset(record);
    }
}

}  // namespace

int TRdRecConfigItems::LoadFromLines(const std::vector<SjisString>& lines) {
    // A missing or empty section keeps the presets (the one default at least).
    if (lines.empty()) return OldFormat;
    size_t first = 0;
    if (SameTextNoCase(TStringListEx::KeyOf(lines.front()), "Version")) {
        int version = -1;
        if (!ParseInt(TStringListEx::ValueOf(lines.front()), version) || version != 1)
            return OldFormat;
        first = 1;
    }
    ReadPresetLines(*this, lines, first);
    return Loaded;
}

void TRdRecConfigItems::SaveToLines(std::vector<SjisString>& lines) const {
    lines.clear();
    lines.emplace_back("Version=1");
    for (int i = 0; i < Count(); ++i) {
        TStringListEx record;
        Items(i).WritePreset(record);
        lines.push_back(record.JoinFields());
    }
}

int TRdRecConfigItems::LoadLegacyFile(const std::filesystem::path& folder) {
    if (!FileExistsNoCase(folder, "ratelist.txt")) return NotFound;
    std::vector<SjisString> lines;
    try {
        lines = ReadFileLines(FindFileNoCase(folder, "ratelist.txt"));
    } catch (const FileError&) {
        return ReadError;
    }
    // Tolerate a leading bare version number: it is no preset.
    size_t first = 0;
    int version = 0;
    if (!lines.empty() && ParseInt(lines.front(), version)) first = 1;
    ReadPresetLines(*this, lines, first);
    return Loaded;
}

bool TRdRecConfigItems::SameAs(const TRdRecConfigItems& other) const {
    if (Count() != other.Count()) return false;
    for (int i = 0; i < Count(); ++i)
        if (!Items(i).SameSettings(other.Items(i))) return false;
    return true;
}
