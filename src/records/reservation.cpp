#include "records/reservation.h"

#include <algorithm>
#include <cstdio>

#include "base/files.h"
#include "records/recorder_models.h"

namespace {

bool isLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Characters `first`..`first + count - 1` (1-based) of the text, as far as it goes.
std::string_view chars(std::string_view text, size_t first, size_t count) {
    if (first - 1 >= text.size()) return {};
    return text.substr(first - 1, count);
}

int intOrZero(std::string_view text) {
    int v = 0;
    return parseInt(text, v) ? v : 0;
}

// Entry `i` of an option table; entry 0 for a position outside it, so a corrupt
// value never reads past the table.
const SjisString& entry(const std::vector<SjisString>& table, int i) {
    return table.at(i >= 0 && static_cast<size_t>(i) < table.size() ? static_cast<size_t>(i) : 0);
}

// A decimal position that must lie inside a table of `size` entries; 0 otherwise.
std::uint8_t position(int value, size_t size) {
    return static_cast<std::uint8_t>(value >= 0 && static_cast<size_t>(value) < size ? value : 0);
}

// The record line layer escapes only CR LF; a lone CR or LF would end the file line
// and cut the record in two. Stored texts therefore carry CR LF breaks only.
SjisString normaliseBreaks(std::string_view text) {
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

unsigned char flag(bool b) { return b ? 1 : 0; }

// Texts of modes 1..11 on the recorder's list page.
const std::vector<SjisString>& listPageModeTexts() {
    static const std::vector<SjisString> t = [] {
        std::vector<SjisString> v;
        for (const char* s : {"毎日曜日", "毎月曜日", "毎火曜日", "毎水曜日", "毎木曜日",
                              "毎金曜日", "毎土曜日", "毎日", "毎月～木", "毎月～金", "毎月～土"})
            v.push_back(J(s));
        return v;
    }();
    return t;
}

const SjisString& defaultName() {
    static const SjisString s = J("初期設定");
    return s;
}

const SjisString& rootFolder() {
    static const SjisString s = J("ルート");
    return s;
}

// Weekday `w` (1..7) moved by `k` days, counted modulo 7.
int shiftWeekday(int w, int k) { return ((w - 1 + k) % 7 + 7) % 7 + 1; }

// Whether the days of A and B agree when A's day is B's day plus k.
bool daysAgree(const TRdSchedulelDateTime& a, const TRdSchedulelDateTime& b, int k) {
    const bool aOnce = a.mode == 0, bOnce = b.mode == 0;
    // Two one-time reservations compare weekdays only: the overlap warning errs on the
    // side of caution for reservations a whole number of weeks apart.
    if (aOnce && bOnce) return a.dayOfWeek() == shiftWeekday(b.dayOfWeek(), k);
    if (!aOnce && bOnce) return a.recursOn(shiftWeekday(b.dayOfWeek(), k));
    if (aOnce) return b.recursOn(shiftWeekday(a.dayOfWeek(), -k));
    for (int w = 1; w <= 7; ++w)
        if (a.recursOn(w) && b.recursOn(shiftWeekday(w, -k))) return true;
    return false;
}

SjisString padded(int value, int width) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%0*d", width, value);
    return buf;
}

}  // namespace

const SjisString& japaneseWeekdayName(int weekday) {
    static const std::vector<SjisString> names = [] {
        std::vector<SjisString> v;
        for (const char* s : {"日", "月", "火", "水", "木", "金", "土"}) v.push_back(J(s));
        return v;
    }();
    return names.at(static_cast<size_t>(shiftWeekday(weekday, 0) - 1));
}

SjisString formatRdDateTime(std::string_view format, const TDateTimeCtrl& value) {
    SjisString out;
    bool afterHour = false;  // "m" right after an hour means minutes
    size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        const unsigned char uc = static_cast<unsigned char>(c);
        if (isLead(uc) && i + 1 < format.size()) {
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
        const int weekday = value.dayOfWeek();
        switch (lower) {
            case 'y':
                out += run >= 3 ? padded(value.yer, 4) : padded(((value.yer % 100) + 100) % 100, 2);
                afterHour = false;
                break;
            case 'm':
                if (afterHour)
                    out += run >= 2 ? padded(value.min, 2) : std::to_string(value.min);
                else
                    out += run >= 2 ? padded(value.mon, 2) : std::to_string(value.mon);
                afterHour = false;
                break;
            case 'd':
                if (run >= 4)
                    out += japaneseWeekdayName(weekday) + J("曜日");
                else if (run == 3)
                    out += japaneseWeekdayName(weekday);
                else
                    out += run == 2 ? padded(value.day, 2) : std::to_string(value.day);
                afterHour = false;
                break;
            case 'a':
                if (run >= 4) {
                    out += japaneseWeekdayName(weekday) + J("曜日");
                } else if (run == 3) {
                    out += japaneseWeekdayName(weekday);
                } else {
                    out.append(format.substr(i, run));
                }
                afterHour = false;
                break;
            case 'h':
                out += run >= 2 ? padded(value.hou, 2) : std::to_string(value.hou);
                afterHour = true;
                break;
            case 'n':
                out += run >= 2 ? padded(value.min, 2) : std::to_string(value.min);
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

bool TRdSchedulelDateTime::days(int weekday) const {
    return mode != 0 && weekday >= 1 && weekday <= 7 && recursOn(weekday);
}

void TRdSchedulelDateTime::setMode(int value) {
    mode = static_cast<std::uint8_t>(value >= 0 && value < RdModeCount ? value : 0);
}

void TRdSchedulelDateTime::assign(const TRdSchedulelDateTime& other) {
    setMode(other.mode);
    TDateTimeCtrl::assign(other);
}

void TRdSchedulelDateTime::setDateText(std::string_view text) {
    yer = intOrZero(chars(text, 1, 4));
    mon = intOrZero(chars(text, 6, 2));
    day = intOrZero(chars(text, 9, 2));
}

void TRdSchedulelDateTime::setTimeText(std::string_view text) {
    hou = intOrZero(chars(text, 1, 2));
    min = intOrZero(chars(text, 4, 2));
}

bool TRdSchedulelDateTime::recursOn(int weekday) const {
    switch (mode) {
        case 0:
            return weekday == dayOfWeek();
        case 8:
            return weekday >= 1 && weekday <= 7;
        case 9:
            return weekday >= 2 && weekday <= 5;
        case 10:
            return weekday >= 2 && weekday <= 6;
        case 11:
            return weekday >= 2 && weekday <= 7;
        default:
            return weekday == mode;
    }
}

bool TRdSchedulelDateTime::occursOn(const TDateTimeCtrl& date) const {
    if (mode == 0) return yer == date.yer && mon == date.mon && day == date.day;
    return recursOn(date.dayOfWeek());
}

SjisString TRdSchedulelDateTime::formDateText() const {
    if (mode == 0) return formatRdDateTime("yyyy/mm/dd(aaa)", *this);
    return entry(repeatCodes(), mode);
}

SjisString TRdSchedulelDateTime::displayText(std::string_view format) const {
    SjisString text = mode == 0 ? formatRdDateTime(format, *this) : entry(repeatNames(), mode);
    if (text.size() < 12) text.insert(0, 12 - text.size(), ' ');
    return text;
}

int TRdSchedulelDateTime::repeatKind() const {
    if (mode == 0) return 1;
    return mode <= 7 ? 2 : 0;
}

void TRdSchedulelDateTime::toggleRepeat(const DateTime& today) {
    if (mode == 0) {
        setMode(dayOfWeek());
        return;
    }
    if (mode > 7) return;
    DateTime d = today.datePart();
    for (int step = 0; step <= 9; ++step, d = d.addDays(1)) {
        if (d.dayOfWeek() != mode) continue;
        setMode(0);
        setDate(d);
        return;
    }
}

void TRdSchedulelDateTime::readFrom(const TStringListEx& r) {
    setMode(r.readInteger("Mode", 0));
    readFields(r);
}

void TRdSchedulelDateTime::writeTo(TStringListEx& r) const {
    r.writeInteger("Mode", mode);
    writeFields(r);
}

// --- TRdSchedulelItem -------------------------------------------------------

TRdSchedulelItem::TRdSchedulelItem() : name(defaultName()), folder(rootFolder()) {}

void TRdSchedulelItem::assign(const TRdSchedulelItem& o) {
    hasDetail = o.hasDetail;
    execution = o.execution;
    name = o.name;
    title = o.title;
    channelText = o.channelText;
    channelNo = o.channelNo;
    channelStr = o.channelStr;
    dateTimeStart.assign(o.dateTimeStart);
    dateTimeStop.assign(o.dateTimeStop);
    recMedhia = o.recMedhia;
    recRate = o.recRate;
    recAudio = o.recAudio;
    recDvdr = o.recDvdr;
    genre = o.genre;
    comment = o.comment;
    highRateSaved = o.highRateSaved;
    silentCut = o.silentCut;
    aspect = o.aspect;
    audioAutoChapter = o.audioAutoChapter;
    folder = o.folder;
    audioLine = o.audioLine;
    dvdChChapter = o.dvdChChapter;
    encodeNo = o.encodeNo;
    channelItem = o.channelItem;
    linkEnabled = o.linkEnabled;
    linkMode = o.linkMode;
    linkGenru = o.linkGenru;
    linkStatus.assign(o.linkStatus);
    recPriority = o.recPriority;
    autoDel = o.autoDel;
    titleLink = o.titleLink;
    sportExt = o.sportExt;
}

void TRdSchedulelItem::mergeDetail(const TRdSchedulelItem& o) {
    hasDetail = o.hasDetail;
    aspect = o.aspect;
    audioAutoChapter = o.audioAutoChapter;
    folder = o.folder;
    audioLine = o.audioLine;
    dvdChChapter = o.dvdChChapter;
    recPriority = o.recPriority;
    autoDel = o.autoDel;
    titleLink = o.titleLink;
    sportExt = o.sportExt;
}

void TRdSchedulelItem::applyPreset(const TRdSchedulelItem& p) {
    recMedhia = p.recMedhia;
    recRate = p.recRate;
    recAudio = p.recAudio;
    recDvdr = p.recDvdr;
    highRateSaved = p.highRateSaved;
    silentCut = p.silentCut;
    aspect = p.aspect;
    audioAutoChapter = p.audioAutoChapter;
    audioLine = p.audioLine;
    linkEnabled = p.linkEnabled;
    linkGenru = p.linkGenru;
    linkMode = p.linkMode;
}

bool TRdSchedulelItem::sameSettings(const TRdSchedulelItem& o) const {
    return name == o.name && recMedhia == o.recMedhia && recRate == o.recRate &&
           recAudio == o.recAudio && recDvdr == o.recDvdr && highRateSaved == o.highRateSaved &&
           silentCut == o.silentCut && aspect == o.aspect &&
           audioAutoChapter == o.audioAutoChapter && encodeNo == o.encodeNo &&
           linkEnabled == o.linkEnabled && linkGenru == o.linkGenru && linkMode == o.linkMode &&
           linkStatus.equals(o.linkStatus) && recPriority == o.recPriority &&
           autoDel == o.autoDel && sportExt == o.sportExt;
}

void TRdSchedulelItem::setDateFromList(std::string_view text) {
    const auto& texts = listPageModeTexts();
    auto hit = std::find(texts.begin(), texts.end(), text);
    if (hit != texts.end()) {
        dateTimeStart.setMode(static_cast<int>(hit - texts.begin()) + 1);
    } else {
        dateTimeStart.setMode(0);
        dateTimeStart.setDateText(text);
    }
    dateTimeStop.assign(dateTimeStart);
}

void TRdSchedulelItem::setTimesFromList(std::string_view text) {
    dateTimeStart.setTimeText(chars(text, 1, 5));
    dateTimeStop.setTimeText(chars(text, 7, 5));
}

void TRdSchedulelItem::setMediumName(std::string_view text) {
    recMedhia = static_cast<std::uint8_t>(mediumPosition(text));
}

void TRdSchedulelItem::setRateName(std::string_view text) {
    recRate = static_cast<std::uint8_t>(ratePosition(text));
}

void TRdSchedulelItem::setAudioName(std::string_view text) {
    recAudio = static_cast<std::uint8_t>(audioPosition(text));
}

void TRdSchedulelItem::readFrom(const TStringListEx& r) {
    execution = r.readFlag("Execution", flag(execution)) != 0;
    title = r.readString("Title", title);
    channelStr = r.readString("ChannelStr", channelStr);
    TStringListEx nested;
    nested.splitFields(r.readString("DateTimeStart", ""));
    dateTimeStart.readFrom(nested);
    nested.splitFields(r.readString("DateTimeStop", ""));
    dateTimeStop.readFrom(nested);
    setMediumName(r.readString("RecMedhia", ""));
    recRate = static_cast<std::uint8_t>(r.readIndex("RecRate", rateCodes(), 0));
    recAudio = static_cast<std::uint8_t>(r.readIndex("RecAudio", audioCodes(), 0));
    recDvdr = static_cast<std::uint8_t>(r.readIndex("RecDvdr", dvdrCodes(), 0));
    genre = r.readInteger("Genre", genre);
    comment = r.readString("Comment", comment);
    highRateSaved = r.readFlag("HighRateSaved", flag(highRateSaved)) != 0;
    silentCut = r.readFlag("SilentCut", flag(silentCut)) != 0;
    aspect = static_cast<std::uint8_t>(r.readIndex("Aspect", aspectCodes(), 0));
    audioAutoChapter =
        static_cast<std::uint8_t>(r.readIndex("AudioAutoChapter", audioChapterCodes(), 0));
    folder = r.readString("Folder", rootFolder());
    audioLine = static_cast<std::uint8_t>(r.readIndex("AudioLine", lineAudioCodes(), 0));
    dvdChChapter = static_cast<std::uint8_t>(r.readIndex("DvdChChapter", dvdChapterCodes(), 0));
    encodeNo = r.readInteger("EncodeNo", encodeNo);
    // The priority indexes the recorder's three priority values.
    recPriority = position(r.readInteger("RecPriority", 0), priorityNames().size());
    autoDel = r.readFlag("AutoDel", flag(autoDel)) != 0;
    titleLink = r.readFlag("TitleLink", flag(titleLink)) != 0;
    sportExt = static_cast<std::uint8_t>(r.readIndex("SportExt", sportExtCodes(), 0));
}

void TRdSchedulelItem::writeTo(TStringListEx& r) const {
    r.writeFlag("Execution", flag(execution));
    r.writeString("Title", normaliseBreaks(title));
    r.writeString("ChannelStr", normaliseBreaks(channelStr));
    TStringListEx nested;
    dateTimeStart.writeTo(nested);
    r.writeString("DateTimeStart", nested.joinFields());
    nested.clear();
    dateTimeStop.writeTo(nested);
    r.writeString("DateTimeStop", nested.joinFields());
    r.writeString("RecMedhia", entry(mediumNames(), recMedhia));
    r.writeString("RecRate", entry(rateCodes(), recRate));
    r.writeString("RecAudio", entry(audioCodes(), recAudio));
    r.writeString("RecDvdr", entry(dvdrCodes(), recDvdr));
    r.writeInteger("Genre", genre);
    r.writeString("Comment", normaliseBreaks(comment));
    r.writeFlag("HighRateSaved", flag(highRateSaved));
    r.writeFlag("SilentCut", flag(silentCut));
    r.writeString("Aspect", entry(aspectCodes(), aspect));
    r.writeString("AudioAutoChapter", entry(audioChapterCodes(), audioAutoChapter));
    r.writeString("Folder", normaliseBreaks(folder));
    r.writeString("AudioLine", entry(lineAudioCodes(), audioLine));
    r.writeString("DvdChChapter", entry(dvdChapterCodes(), dvdChChapter));
    r.writeInteger("EncodeNo", encodeNo);
    r.writeInteger("RecPriority", recPriority);
    r.writeFlag("AutoDel", flag(autoDel));
    r.writeFlag("TitleLink", flag(titleLink));
    r.writeInteger("SportExt", sportExt);
}

void TRdSchedulelItem::readPreset(const TStringListEx& r) {
    name = r.readString("Name", name);
    setMediumName(r.readString("RecMedhia", ""));
    setRateName(r.readString("RecRate", ""));
    setAudioName(r.readString("RecAudio", ""));
    recDvdr = position(r.readInteger("RecDvdr", 0), dvdrNames().size());
    highRateSaved = r.readFlag("HighRateSaved", 0) != 0;
    silentCut = r.readFlag("SilentCut", 0) != 0;
    aspect = position(r.readInteger("Aspect", 0), aspectNames().size());
    linkEnabled = r.readFlag("LinkEnabled", flag(linkEnabled)) != 0;
    linkGenru = r.readInteger("LinkGenru", linkGenru);
    linkMode = r.readInteger("LinkMode", linkMode);
    linkStatus.fromRecordLine(r.readString("LinkStatus", ""));
}

void TRdSchedulelItem::writePreset(TStringListEx& r) const {
    r.writeString("Name", normaliseBreaks(name));
    r.writeString("RecMedhia", entry(mediumNames(), recMedhia));
    r.writeString("RecRate", entry(rateNames(), recRate));
    r.writeString("RecAudio", entry(audioNames(0), recAudio));
    r.writeInteger("RecDvdr", recDvdr);
    r.writeFlag("HighRateSaved", flag(highRateSaved));
    r.writeFlag("SilentCut", flag(silentCut));
    r.writeInteger("Aspect", aspect);
    r.writeFlag("LinkEnabled", flag(linkEnabled));
    r.writeInteger("LinkGenru", linkGenru);
    r.writeInteger("LinkMode", linkMode);
    r.writeString("LinkStatus", linkStatus.toRecordLine());
}

// --- TRdScheduleItems -------------------------------------------------------

TRdSchedulelItem& TRdScheduleItems::add() {
    items_.push_back(std::make_unique<TRdSchedulelItem>());
    return *items_.back();
}

void TRdScheduleItems::remove(int i) {
    if (i < 0 || i >= count()) return;
    items_.erase(items_.begin() + i);
}

void TRdScheduleItems::assignFrom(const TRdScheduleItems& other) {
    if (&other == this) return;
    folderValues = other.folderValues;
    folderTexts = other.folderTexts;
    genreValues = other.genreValues;
    genreTexts = other.genreTexts;
    channelValues = other.channelValues;
    channelTexts = other.channelTexts;
    channelTags = other.channelTags;
    clear();
    for (const auto& item : other.items_) add().assign(*item);
}

void TRdScheduleItems::mergeDetails(const TRdScheduleItems& other) {
    // The lists can differ in length when a list read came in between.
    const int n = std::min(count(), other.count());
    for (int i = 0; i < n; ++i) items(i).mergeDetail(other.items(i));
}

const SjisString& TRdScheduleItems::priorityValue(int i) const {
    static const SjisString none;
    return i >= 0 && i < 3 ? priorityValues[static_cast<size_t>(i)] : none;
}

void TRdScheduleItems::setPriorityValue(int i, const SjisString& text) {
    if (i >= 0 && i < 3) priorityValues[static_cast<size_t>(i)] = text;
}

bool TRdScheduleItems::loadReservationLines(const std::vector<SjisString>& lines) {
    clear();
    int version = -1;
    if (lines.empty() || !parseInt(lines.front(), version) || version != 1) return false;
    TStringListEx record;
    for (size_t i = 1; i < lines.size(); ++i) {
        // A blank line is no reservation; taking it would post an empty one.
        if (lines[i].empty()) continue;
        record.splitFields(lines[i]);
        add().readFrom(record);
    }
    return true;
}

void TRdScheduleItems::saveReservationLines(std::vector<SjisString>& lines) const {
    lines.clear();
    lines.emplace_back("1");
    for (const auto& item : items_) {
        TStringListEx record;
        item->writeTo(record);
        lines.push_back(record.joinFields());
    }
}

bool TRdScheduleItems::loadFromFile(const std::filesystem::path& path) {
    clear();
    std::vector<SjisString> lines;
    try {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) return false;
        lines = readFileLines(path);
    } catch (const FileError&) {
        return false;
    }
    return loadReservationLines(lines);
}

bool TRdScheduleItems::saveToFile(const std::filesystem::path& path) const {
    std::vector<SjisString> lines;
    saveReservationLines(lines);
    try {
        writeFileLines(path, lines);
    } catch (const FileError&) {
        return false;
    } catch (const std::filesystem::filesystem_error&) {
        return false;
    }
    return true;
}

bool reservationsConflict(const TRdSchedulelItem& a, const TRdSchedulelItem& b) {
    if (a.encodeNo != b.encodeNo) return false;
    const int a1 = a.dateTimeStart.minuteOfDay(), a2 = a.dateTimeStop.minuteOfDay();
    const int b1 = b.dateTimeStart.minuteOfDay(), b2 = b.dateTimeStop.minuteOfDay();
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
    const auto& as = a.dateTimeStart;
    const auto& bs = b.dateTimeStart;
    return (k0 && daysAgree(as, bs, 0)) || (kPlus && daysAgree(as, bs, 1)) ||
           (kMinus && daysAgree(as, bs, -1));
}

int TRdScheduleItems::findConflict(const TRdSchedulelItem& candidate, int skipIndex) const {
    for (int i = 0; i < count(); ++i)
        if (i != skipIndex && reservationsConflict(candidate, items(i))) return i;
    return -1;
}

// --- TRdRecConfigItems ------------------------------------------------------

TRdRecConfigItems::TRdRecConfigItems() { add(); }

namespace {

void readPresetLines(TRdRecConfigItems& presets, const std::vector<SjisString>& lines,
                     size_t first) {
    presets.clear();
    TStringListEx record;
    for (size_t i = first; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        record.splitFields(lines[i]);
        presets.add().readPreset(record);
    }
}

}  // namespace

int TRdRecConfigItems::loadFromLines(const std::vector<SjisString>& lines) {
    // A missing or empty section keeps the presets (the one default at least).
    if (lines.empty()) return OldFormat;
    size_t first = 0;
    if (sameTextNoCase(TStringListEx::keyOf(lines.front()), "Version")) {
        int version = -1;
        if (!parseInt(TStringListEx::valueOf(lines.front()), version) || version != 1)
            return OldFormat;
        first = 1;
    }
    readPresetLines(*this, lines, first);
    return Loaded;
}

void TRdRecConfigItems::saveToLines(std::vector<SjisString>& lines) const {
    lines.clear();
    lines.emplace_back("Version=1");
    for (int i = 0; i < count(); ++i) {
        TStringListEx record;
        items(i).writePreset(record);
        lines.push_back(record.joinFields());
    }
}

int TRdRecConfigItems::loadLegacyFile(const std::filesystem::path& folder) {
    if (!fileExistsNoCase(folder, "ratelist.txt")) return NotFound;
    std::vector<SjisString> lines;
    try {
        lines = readFileLines(findFileNoCase(folder, "ratelist.txt"));
    } catch (const FileError&) {
        return ReadError;
    }
    // Tolerate a leading bare version number: it is no preset.
    size_t first = 0;
    int version = 0;
    if (!lines.empty() && parseInt(lines.front(), version)) first = 1;
    readPresetLines(*this, lines, first);
    return Loaded;
}

bool TRdRecConfigItems::sameAs(const TRdRecConfigItems& other) const {
    if (count() != other.count()) return false;
    for (int i = 0; i < count(); ++i)
        if (!items(i).sameSettings(other.items(i))) return false;
    return true;
}
