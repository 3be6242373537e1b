/*
 * Models recording reservations and recording presets: date and time texts, repeat modes, record
 * conversion, file loading and saving, and clash detection between reservations. A Reservation
 * holds a start and a stop ReservationTime (a FieldDateTime plus a repeat mode) and many small
 * option positions; it stores them as indexes into code or name tables and writes them out as
 * those tables' entries. ReservationList owns Reservations together with value and text tables,
 * loads them from lines whose first line must be "1", and finds them by conflict or by selected
 * fields through sameReservation, countSame and findOnly. RecordingPresets keeps named settings as
 * Reservations, read with readPreset and written with writePreset, and starts with one default
 * preset.
 */
#include "records/reservation.h"

#include <algorithm>
#include <cstdio>

#include "base/files.h"
#include "records/recorder_models.h"

namespace {

// Shift_JIS lead-byte ranges: such a byte and the byte after it form one two-byte character.
bool isLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Characters `first`..`first + count - 1` (1-based) of the text, as far as it goes.
std::string_view chars(std::string_view text, size_t first, size_t count) {
    // `first` is 1-based; a `first` of 0 wraps to the largest size_t and gives an empty view, and
    // substr trims `count`, so chars("12:3", 4, 2) gives "3".
    if (first - 1 >= text.size()) return {};
    return text.substr(first - 1, count);
}

int intOrZero(std::string_view text) {
    int v = 0;
    // A text that does not parse reads as 0, so setDateText and setTimeText never fail.
    return parseInt(text, v) ? v : 0;
}

// Entry `i` of an option table; entry 0 for a position outside it, so a corrupt
// value never reads past the table.
const SjisString& entry(const std::vector<SjisString>& table, int i) {
    // Needs a non-empty table: at() throws when even entry 0 is missing.
    return table.at(i >= 0 && static_cast<size_t>(i) < table.size() ? static_cast<size_t>(i) : 0);
}

// A decimal position that must lie inside a table of `size` entries; 0 otherwise.
std::uint8_t position(int value, size_t size) {
    // With size 3, value 2 gives 2, while value 3 or -1 gives 0.
    return static_cast<std::uint8_t>(value >= 0 && static_cast<size_t>(value) < size ? value : 0);
}

// The record line layer escapes only CR LF; a lone CR or LF would end the file line
// and cut the record in two. Stored texts therefore carry CR LF breaks only.
SjisString normaliseBreaks(std::string_view text) {
    // Texts without any CR or LF are returned as they are.
    if (text.find_first_of("\r\n") == std::string_view::npos) return SjisString(text);
    SjisString out;
    out.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // A CR LF pair stays one break, and a lone CR or lone LF becomes CR LF: "a\rb\nc\r\n"
        // becomes "a\r\nb\r\nc\r\n".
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
    // Built once on first use; a text's position plus one is its repeat mode.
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
bool daysAgree(const ReservationTime& a, const ReservationTime& b, int k) {
    // k is the day offset chosen by reservationsConflict: -1, 0 or 1.
    const bool aOnce = a.mode == 0, bOnce = b.mode == 0;
    // Two one-time reservations record on their own dates only: a week apart is no overlap.
    if (aOnce && bOnce) {
        // Compares A's date with a copy of B's date moved by k days.
        FieldDateTime shifted(b);
        if (k > 0) shifted.incDays(k);
        if (k < 0) shifted.decDays(-k);
        return a.year == shifted.year && a.month == shifted.month && a.day == shifted.day;
    }
    // A repeats and B is one-time: A must recur on B's weekday moved by k, and shiftWeekday wraps
    // it, so weekday 7 with k = 1 checks weekday 1.
    if (!aOnce && bOnce) return a.recursOn(shiftWeekday(b.dayOfWeek(), k));
    // A is one-time and B repeats: the same test from B's side, with the offset reversed.
    if (aOnce) return b.recursOn(shiftWeekday(a.dayOfWeek(), -k));
    // Both repeat: any weekday of A whose partner day k earlier is one of B's days is a clash.
    for (int w = 1; w <= 7; ++w)
        if (a.recursOn(w) && b.recursOn(shiftWeekday(w, -k))) return true;
    return false;
}

SjisString padded(int value, int width) {
    char buf[24];
    // The "*" takes the width from the argument, so padded(7, 2) gives "07"; a value wider than
    // the width is not cut.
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
    // shiftWeekday(weekday, 0) folds any integer into 1..7 (8 becomes 1, 0 becomes 7), so at()
    // never throws.
    return names.at(static_cast<size_t>(shiftWeekday(weekday, 0) - 1));
}

// Walks the format once and handles each run of one letter, in either case, as one field; a "yyyy"
// run gives the four-digit year, and "h:m" with hour 9 and minute 5 gives "9:5".
SjisString formatDateTime(std::string_view format, const FieldDateTime& value) {
    SjisString out;
    bool afterHour = false;  // "m" right after an hour means minutes
    size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        const unsigned char uc = static_cast<unsigned char>(c);
        // A lead byte and its trail byte are copied together, so the trail byte is never read as a
        // format letter; a lead byte at the very end is handled as a single character.
        if (isLead(uc) && i + 1 < format.size()) {
            out.append(format.substr(i, 2));
            i += 2;
            continue;
        }
        // Text inside double or single quotes is copied without the quotes; an unclosed quote runs
        // to the end of the format.
        if (c == '"' || c == '\'') {
            size_t end = format.find(c, i + 1);
            if (end == std::string_view::npos) end = format.size();
            out.append(format.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        // Only ASCII letters are lower-cased, so "YYYY" and "yyyy" mean the same.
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
                // Three or more y give four digits, else two; the double modulo keeps the
                // remainder of a negative year non-negative.
                out +=
                    run >= 3 ? padded(value.year, 4) : padded(((value.year % 100) + 100) % 100, 2);
                afterHour = false;
                break;
            case 'm':
                // afterHour survives literal characters, because the default branch leaves it set:
                // "hh:mm" gives "09:05" for 9 and 5, while "mm" with no hour before it is the
                // month.
                if (afterHour)
                    out += run >= 2 ? padded(value.minute, 2) : std::to_string(value.minute);
                else
                    out += run >= 2 ? padded(value.month, 2) : std::to_string(value.month);
                afterHour = false;
                break;
            case 'd':
                // "dddd" or longer gives the day name plus a suffix, "ddd" the bare day name, "dd"
                // the padded day and "d" the plain day.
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
                    // One or two "a" are copied literally.
                    out.append(format.substr(i, run));
                }
                afterHour = false;
                break;
            case 'h':
                out += run >= 2 ? padded(value.hour, 2) : std::to_string(value.hour);
                afterHour = true;
                break;
            case 'n':
                out += run >= 2 ? padded(value.minute, 2) : std::to_string(value.minute);
                afterHour = false;
                break;
            case 's':
                out += run >= 2 ? "00" : "0";  // minute resolution
                afterHour = false;
                break;
            default:
                // Every other character is copied as it stands, and afterHour is left as it was.
                out.append(format.substr(i, run));
                break;
        }
        i += run;
    }
    return out;
}

// --- ReservationTime ---------------------------------------------------

bool ReservationTime::days(int weekday) const {
    // False for one-time reservations even on their own weekday, unlike recursOn.
    return mode != 0 && weekday >= 1 && weekday <= 7 && recursOn(weekday);
}

void ReservationTime::setMode(int value) {
    // Any value outside 0..RepeatModeCount-1 becomes 0, the one-time mode.
    mode = static_cast<std::uint8_t>(value >= 0 && value < RepeatModeCount ? value : 0);
}

void ReservationTime::assign(const ReservationTime& other) {
    setMode(other.mode);
    FieldDateTime::assign(other);
}

void ReservationTime::setDateText(std::string_view text) {
    // Fixed positions of a "yyyy/mm/dd" style text (characters 1-4, 6-7 and 9-10); the separators
    // are not checked and unreadable parts become 0.
    year = intOrZero(chars(text, 1, 4));
    month = intOrZero(chars(text, 6, 2));
    day = intOrZero(chars(text, 9, 2));
}

void ReservationTime::setTimeText(std::string_view text) {
    // Characters 1-2 and 4-5, as in "hh:mm"; unreadable parts become 0.
    hour = intOrZero(chars(text, 1, 2));
    minute = intOrZero(chars(text, 4, 2));
}

bool ReservationTime::recursOn(int weekday) const {
    // Mode 0 recurs only on its own date's weekday, modes 1..7 on that one weekday, 8 on every
    // day, and 9, 10 and 11 on weekdays 2-5, 2-6 and 2-7.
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

bool ReservationTime::occursOn(const FieldDateTime& date) const {
    // A one-time reservation must match the full date, not just the weekday.
    if (mode == 0) return year == date.year && month == date.month && day == date.day;
    return recursOn(date.dayOfWeek());
}

SjisString ReservationTime::formDateText() const {
    // One-time: the date with its day name; repeating: the entry for the mode in repeatCodes.
    if (mode == 0) return formatDateTime("yyyy/mm/dd(aaa)", *this);
    return entry(repeatCodes(), mode);
}

SjisString ReservationTime::displayText(std::string_view format) const {
    SjisString text = mode == 0 ? formatDateTime(format, *this) : entry(repeatNames(), mode);
    // Pads on the left to 12 bytes, not characters, so a text with two-byte characters gets fewer
    // spaces.
    if (text.size() < 12) text.insert(0, 12 - text.size(), ' ');
    return text;
}

int ReservationTime::repeatKind() const {
    // Returns 1 for one-time, 2 for a single weekday, and 0 for the multi-day modes 8 and above.
    if (mode == 0) return 1;
    return mode <= 7 ? 2 : 0;
}

void ReservationTime::toggleRepeat(const DateTime& today) {
    // One-time turns into a weekly reservation on its own weekday; a weekly one turns back into a
    // one-time reservation on the first matching day from today on; modes 8 and above are left
    // alone.
    if (mode == 0) {
        setMode(dayOfWeek());
        return;
    }
    if (mode > 7) return;
    DateTime d = today.datePart();
    // Today counts as step 0: with mode 2 and today on weekday 5, steps 0 to 3 are skipped and
    // step 4 lands on weekday 2, four days ahead.
    for (int step = 0; step <= 9; ++step, d = d.addDays(1)) {
        if (d.dayOfWeek() != mode) continue;
        setMode(0);
        setDate(d);
        return;
    }
}

void ReservationTime::readFrom(const KeyedRecord& r) {
    // The mode goes through setMode, so an out-of-range stored mode reads as one-time before the
    // date fields are read.
    setMode(r.readInteger("Mode", 0));
    readFields(r);
}

void ReservationTime::writeTo(KeyedRecord& r) const {
    r.writeInteger("Mode", mode);
    writeFields(r);
}

// --- Reservation -------------------------------------------------------

Reservation::Reservation() : name(defaultName()), folder(rootFolder()) {}

// The two times and linkStatus are copied through their own assign; every other field listed here
// is copied by value.
void Reservation::assign(const Reservation& o) {
    hasDetail = o.hasDetail;
    execution = o.execution;
    name = o.name;
    title = o.title;
    channelText = o.channelText;
    channelNumber = o.channelNumber;
    channelValue = o.channelValue;
    dateTimeStart.assign(o.dateTimeStart);
    dateTimeStop.assign(o.dateTimeStop);
    medium = o.medium;
    rate = o.rate;
    audio = o.audio;
    dvdCompatibility = o.dvdCompatibility;
    genre = o.genre;
    comment = o.comment;
    highRateSaved = o.highRateSaved;
    silentCut = o.silentCut;
    aspect = o.aspect;
    audioAutoChapter = o.audioAutoChapter;
    folder = o.folder;
    audioLine = o.audioLine;
    dvdChChapter = o.dvdChChapter;
    encoder = o.encoder;
    channelItem = o.channelItem;
    linkEnabled = o.linkEnabled;
    linkMode = o.linkMode;
    linkGenre = o.linkGenre;
    linkStatus.assign(o.linkStatus);
    priority = o.priority;
    autoDel = o.autoDel;
    titleLink = o.titleLink;
    sportExt = o.sportExt;
}

// Takes only the fields a detail read supplies; execution, title, channel text, times, medium and
// the link settings stay as they are.
void Reservation::mergeDetail(const Reservation& o) {
    hasDetail = o.hasDetail;
    channelValue = o.channelValue;
    genre = o.genre;
    comment = o.comment;
    dvdCompatibility = o.dvdCompatibility;
    // The script pages give these only on the detail page; the frame pages' list gives
    // them, and the client's reservation holds that list's values.
    rate = o.rate;
    audio = o.audio;
    encoder = o.encoder;
    aspect = o.aspect;
    audioAutoChapter = o.audioAutoChapter;
    folder = o.folder;
    audioLine = o.audioLine;
    dvdChChapter = o.dvdChChapter;
    priority = o.priority;
    autoDel = o.autoDel;
    titleLink = o.titleLink;
    sportExt = o.sportExt;
}

void Reservation::applyPreset(const Reservation& p) {
    // Copies a preset's recording settings; name, title, times, channel, encoder, folder, priority
    // and linkStatus are kept.
    medium = p.medium;
    rate = p.rate;
    audio = p.audio;
    dvdCompatibility = p.dvdCompatibility;
    highRateSaved = p.highRateSaved;
    silentCut = p.silentCut;
    aspect = p.aspect;
    audioAutoChapter = p.audioAutoChapter;
    audioLine = p.audioLine;
    linkEnabled = p.linkEnabled;
    linkGenre = p.linkGenre;
    linkMode = p.linkMode;
}

bool Reservation::sameSettings(const Reservation& o) const {
    // Compares what presets carry plus encoder, priority, autoDel and sportExt; title, times and
    // channel are ignored.
    return name == o.name && medium == o.medium && rate == o.rate && audio == o.audio &&
           dvdCompatibility == o.dvdCompatibility && highRateSaved == o.highRateSaved &&
           silentCut == o.silentCut && aspect == o.aspect &&
           audioAutoChapter == o.audioAutoChapter && encoder == o.encoder &&
           linkEnabled == o.linkEnabled && linkGenre == o.linkGenre && linkMode == o.linkMode &&
           linkStatus.equals(o.linkStatus) && priority == o.priority && autoDel == o.autoDel &&
           sportExt == o.sportExt;
}

void Reservation::setDateFromList(std::string_view text) {
    const auto& texts = listPageModeTexts();
    // A known repeat text sets its position plus one as the mode, so the third text sets mode 3;
    // any other text is read as a one-time date.
    auto hit = std::find(texts.begin(), texts.end(), text);
    if (hit != texts.end()) {
        dateTimeStart.setMode(static_cast<int>(hit - texts.begin()) + 1);
    } else {
        dateTimeStart.setMode(0);
        dateTimeStart.setDateText(text);
    }
    // The stop copies the whole start, time included, so setTimesFromList must come after this
    // call or its stop time is overwritten.
    dateTimeStop.assign(dateTimeStart);
}

void Reservation::setTimesFromList(std::string_view text) {
    // Start from characters 1-5 and stop from 7-11, one separator character apart.
    dateTimeStart.setTimeText(chars(text, 1, 5));
    dateTimeStop.setTimeText(chars(text, 7, 5));
}

void Reservation::setMediumName(std::string_view text) {
    medium = static_cast<std::uint8_t>(mediumPosition(text));
}

void Reservation::setRateName(std::string_view text) {
    rate = static_cast<std::uint8_t>(ratePosition(text));
}

void Reservation::setAudioName(std::string_view text) {
    audio = static_cast<std::uint8_t>(audioPosition(text));
}

namespace {

// Two rates share the file code "4" (A1 and ｼﾞｬｽﾄ): the name written beside the code tells
// them apart. A name that does not match the code (the code edited by an older program) is
// ignored, and a file without names reads the first rate with the code, as it always did.
int readRate(const KeyedRecord& r) {
    const int byCode = r.readIndex("RecRate", rateCodes(), 0);
    const SjisString name = r.readString("RecRateName", "");
    if (name.empty()) return byCode;
    const auto& names = rateNames();
    const auto found = std::find(names.begin(), names.end(), name);
    if (found == names.end()) return byCode;
    const auto position = static_cast<size_t>(found - names.begin());
    if (rateCodes()[position] != r.readString("RecRate", "")) return byCode;
    return static_cast<int>(position);
}

}  // namespace

void Reservation::readFrom(const KeyedRecord& r) {
    // Each key falls back to the current value or to table entry 0, so a file with missing keys
    // still loads.
    execution = r.readFlag("Execution", flag(execution)) != 0;
    title = r.readString("Title", title);
    channelValue = r.readString("ChannelStr", channelValue);
    KeyedRecord nested;
    // Each time is a record nested in one field.
    nested.splitFields(r.readString("DateTimeStart", ""));
    dateTimeStart.readFrom(nested);
    nested.splitFields(r.readString("DateTimeStop", ""));
    dateTimeStop.readFrom(nested);
    // The medium is read by its name, while most other options are read by code through readIndex.
    setMediumName(r.readString("RecMedhia", ""));
    rate = static_cast<std::uint8_t>(readRate(r));
    audio = static_cast<std::uint8_t>(r.readIndex("RecAudio", audioCodes(), 0));
    dvdCompatibility = static_cast<std::uint8_t>(r.readIndex("RecDvdr", dvdrCodes(), 0));
    genre = r.readInteger("Genre", genre);
    comment = r.readString("Comment", comment);
    highRateSaved = r.readFlag("HighRateSaved", flag(highRateSaved)) != 0;
    silentCut = r.readFlag("SilentCut", flag(silentCut)) != 0;
    aspect = static_cast<std::uint8_t>(r.readIndex("Aspect", aspectCodes(), 0));
    audioAutoChapter =
        static_cast<std::uint8_t>(r.readIndex("AudioAutoChapter", audioChapterCodes(), 0));
    // A missing folder reads as the root folder name.
    folder = r.readString("Folder", rootFolder());
    audioLine = static_cast<std::uint8_t>(r.readIndex("AudioLine", lineAudioCodes(), 0));
    dvdChChapter = static_cast<std::uint8_t>(r.readIndex("DvdChChapter", dvdChapterCodes(), 0));
    encoder = r.readInteger("EncodeNo", encoder);
    // The priority indexes the recorder's three priority values.
    priority = position(r.readInteger("RecPriority", 0), priorityNames().size());
    autoDel = r.readFlag("AutoDel", flag(autoDel)) != 0;
    titleLink = r.readFlag("TitleLink", flag(titleLink)) != 0;
    sportExt = static_cast<std::uint8_t>(r.readIndex("SportExt", sportExtCodes(), 0));
}

void Reservation::writeTo(KeyedRecord& r) const {
    r.writeFlag("Execution", flag(execution));
    // Free texts are normalised so that a lone CR or LF cannot split the record line.
    r.writeString("Title", normaliseBreaks(title));
    r.writeString("ChannelStr", normaliseBreaks(channelValue));
    KeyedRecord nested;
    dateTimeStart.writeTo(nested);
    r.writeString("DateTimeStart", nested.joinFields());
    nested.clear();
    dateTimeStop.writeTo(nested);
    r.writeString("DateTimeStop", nested.joinFields());
    r.writeString("RecMedhia", entry(mediumNames(), medium));
    r.writeString("RecRate", entry(rateCodes(), rate));
    // The rate is written both as code and as name, so readRate can tell apart rates that share a
    // code.
    r.writeString("RecRateName", entry(rateNames(), rate));
    r.writeString("RecAudio", entry(audioCodes(), audio));
    r.writeString("RecDvdr", entry(dvdrCodes(), dvdCompatibility));
    r.writeInteger("Genre", genre);
    r.writeString("Comment", normaliseBreaks(comment));
    r.writeFlag("HighRateSaved", flag(highRateSaved));
    r.writeFlag("SilentCut", flag(silentCut));
    r.writeString("Aspect", entry(aspectCodes(), aspect));
    r.writeString("AudioAutoChapter", entry(audioChapterCodes(), audioAutoChapter));
    r.writeString("Folder", normaliseBreaks(folder));
    r.writeString("AudioLine", entry(lineAudioCodes(), audioLine));
    r.writeString("DvdChChapter", entry(dvdChapterCodes(), dvdChChapter));
    r.writeInteger("EncodeNo", encoder);
    r.writeInteger("RecPriority", priority);
    r.writeFlag("AutoDel", flag(autoDel));
    r.writeFlag("TitleLink", flag(titleLink));
    r.writeInteger("SportExt", sportExt);
}

void Reservation::readPreset(const KeyedRecord& r) {
    // Presets store names and positions rather than codes: medium, rate and audio by name, and the
    // DVD and aspect options as decimal positions bounded by their name tables.
    name = r.readString("Name", name);
    setMediumName(r.readString("RecMedhia", ""));
    setRateName(r.readString("RecRate", ""));
    setAudioName(r.readString("RecAudio", ""));
    dvdCompatibility = position(r.readInteger("RecDvdr", 0), dvdrNames().size());
    highRateSaved = r.readFlag("HighRateSaved", 0) != 0;
    silentCut = r.readFlag("SilentCut", 0) != 0;
    aspect = position(r.readInteger("Aspect", 0), aspectNames().size());
    linkEnabled = r.readFlag("LinkEnabled", flag(linkEnabled)) != 0;
    linkGenre = r.readInteger("LinkGenru", linkGenre);
    linkMode = r.readInteger("LinkMode", linkMode);
    linkStatus.fromRecordLine(r.readString("LinkStatus", ""));
}

void Reservation::writePreset(KeyedRecord& r) const {
    r.writeString("Name", normaliseBreaks(name));
    r.writeString("RecMedhia", entry(mediumNames(), medium));
    r.writeString("RecRate", entry(rateNames(), rate));
    r.writeString("RecAudio", entry(audioNames(0), audio));
    r.writeInteger("RecDvdr", dvdCompatibility);
    r.writeFlag("HighRateSaved", flag(highRateSaved));
    r.writeFlag("SilentCut", flag(silentCut));
    r.writeInteger("Aspect", aspect);
    r.writeFlag("LinkEnabled", flag(linkEnabled));
    r.writeInteger("LinkGenru", linkGenre);
    r.writeInteger("LinkMode", linkMode);
    r.writeString("LinkStatus", linkStatus.toRecordLine());
}

// --- ReservationList -------------------------------------------------------

Reservation& ReservationList::add() {
    items_.push_back(std::make_unique<Reservation>());
    return *items_.back();
}

void ReservationList::remove(int i) {
    // An out-of-range index is ignored, unlike Recorders::remove, which throws.
    if (i < 0 || i >= count()) return;
    items_.erase(items_.begin() + i);
}

void ReservationList::assignFrom(const ReservationList& other) {
    if (&other == this) return;
    // The value and text tables are copied before the reservations are copied in.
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

void ReservationList::mergeDetails(const ReservationList& other) {
    // The lists can differ in length when a list read came in between.
    const int n = std::min(count(), other.count());
    // Items past the shorter list's end keep their own details.
    for (int i = 0; i < n; ++i) items(i).mergeDetail(other.items(i));
}

const SjisString& ReservationList::priorityValue(int i) const {
    static const SjisString none;
    // Only positions 0..2 exist; any other position gets a shared empty string.
    return i >= 0 && i < 3 ? priorityValues[static_cast<size_t>(i)] : none;
}

void ReservationList::setPriorityValue(int i, const SjisString& text) {
    if (i >= 0 && i < 3) priorityValues[static_cast<size_t>(i)] = text;
}

bool ReservationList::loadReservationLines(const std::vector<SjisString>& lines) {
    // Clearing first means a rejected version line leaves the list empty, not unchanged.
    clear();
    int version = -1;
    // The first line must parse as an integer and equal 1.
    if (lines.empty() || !parseInt(lines.front(), version) || version != 1) return false;
    KeyedRecord record;
    for (size_t i = 1; i < lines.size(); ++i) {
        // A blank line is no reservation; taking it would post an empty one.
        if (lines[i].empty()) continue;
        record.splitFields(lines[i]);
        add().readFrom(record);
    }
    return true;
}

void ReservationList::saveReservationLines(std::vector<SjisString>& lines) const {
    lines.clear();
    lines.emplace_back("1");
    for (const auto& item : items_) {
        KeyedRecord record;
        item->writeTo(record);
        lines.push_back(record.joinFields());
    }
}

bool ReservationList::loadFromFile(const std::filesystem::path& path) {
    // Every failure returns false with the list cleared: the error_code overload of
    // is_regular_file does not throw, and readFileLines' FileError is caught.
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

namespace {

// The integer under `key`, false when it is missing or no number.
bool fieldInteger(const KeyedRecord& r, std::string_view key, int& value) {
    const int i = r.indexOfKey(key);
    // valueOf takes the value part of the record line found at that key's position.
    return i >= 0 && parseInt(KeyedRecord::valueOf(r[i]), value);
}

bool inRange(const KeyedRecord& r, std::string_view key, int low, int high) {
    int v = 0;
    return fieldInteger(r, key, v) && v >= low && v <= high;
}

// What is wrong with one reservation record of a file, "" when nothing is.
std::string recordProblem(const KeyedRecord& r) {
    // Both times need an hour in 0..23 and a minute in 0..59 under "Hou" and "Min"; only the start
    // is checked further, for mode and date.
    for (const char* key : {"DateTimeStart", "DateTimeStop"}) {
        const std::string what = key == std::string_view("DateTimeStart") ? "start" : "stop";
        KeyedRecord time;
        time.splitFields(r.readString(key, ""));
        if (!inRange(time, "Hou", 0, 23) || !inRange(time, "Min", 0, 59))
            return "no valid " + what + " time";
        if (what == "stop") continue;
        int mode = 0;
        // A missing Mode is allowed and stays 0, the one-time mode; a present one must lie in
        // 0..RepeatModeCount-1.
        if (time.indexOfKey("Mode") >= 0 && !inRange(time, "Mode", 0, RepeatModeCount - 1))
            return "repeat mode out of range";
        fieldInteger(time, "Mode", mode);
        int year = 0, month = 0, day = 0;
        // A one-time start needs a real calendar date: month 2 with day 30 fails, because
        // daysInMonth bounds the day.
        if (mode == 0 && !(fieldInteger(time, "Yer", year) && fieldInteger(time, "Mon", month) &&
                           fieldInteger(time, "Day", day) && year >= 1 && month >= 1 &&
                           month <= 12 && day >= 1 && day <= daysInMonth(year, month)))
            return "no valid date";
    }
    if (r.readString("ChannelStr", "").empty()) return "no channel";
    const SjisString rate = r.readString("RecRate", "");
    const auto& codes = rateCodes();
    // The rate must be one of rateCodes exactly; a rate name is not accepted here.
    if (rate.empty() || std::find(codes.begin(), codes.end(), rate) == codes.end())
        return "unknown rate";
    return {};
}

}  // namespace

// Stricter than loadFromFile: reads raw bytes, requires the final CR LF, checks every record
// before taking it, and reports the 1-based file line and reason of the first failure; any failure
// leaves the list empty.
bool ReservationList::loadCheckedFile(const std::filesystem::path& path,
                                      ReservationFileProblem& problem) {
    clear();
    problem = {};
    std::string bytes;
    try {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) {
            problem.reason = "no such file";
            return false;
        }
        bytes = readFileBytes(path);
    } catch (const FileError&) {
        problem.reason = "cannot be read";
        return false;
    }
    const std::vector<SjisString> lines = splitLines(bytes);
    int version = -1;
    if (lines.empty() || !parseInt(lines.front(), version) || version != 1) {
        problem.line = 1;
        problem.reason = "not a reservation file (version line \"1\")";
        return false;
    }
    // A file cut in the middle of a record still parses, into a half reservation.
    if (!bytes.ends_with("\r\n")) {
        // A cut-short file is reported at its last line.
        problem.line = static_cast<int>(lines.size());
        problem.reason = "the last line has no line end (file cut short)";
        return false;
    }
    KeyedRecord record;
    for (size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        record.splitFields(lines[i]);
        std::string why = recordProblem(record);
        if (!why.empty()) {
            clear();
            problem.line = static_cast<int>(i) + 1;
            problem.reason = std::move(why);
            return false;
        }
        add().readFrom(record);
    }
    return true;
}

bool ReservationList::saveToFile(const std::filesystem::path& path) const {
    std::vector<SjisString> lines;
    saveReservationLines(lines);
    try {
        // Both FileError and filesystem errors turn into false.
        writeFileLines(path, lines);
    } catch (const FileError&) {
        return false;
    } catch (const std::filesystem::filesystem_error&) {
        return false;
    }
    return true;
}

bool reservationsConflict(const Reservation& a, const Reservation& b) {
    // Only reservations on the same encoder can clash. Times are compared as minutes of the day,
    // and a start not before its stop (equal ones included) means the window runs past midnight.
    // Each case picks the day offsets at which the windows touch, and daysAgree then checks
    // whether the dates or repeat days line up at that offset.
    if (a.encoder != b.encoder) return false;
    const int a1 = a.dateTimeStart.minuteOfDay(), a2 = a.dateTimeStop.minuteOfDay();
    const int b1 = b.dateTimeStart.minuteOfDay(), b2 = b.dateTimeStop.minuteOfDay();
    const bool aWithin = a1 < a2, bWithin = b1 < b2;
    // Day offsets k (A's day = B's day + k) at which the windows meet; ends count.
    bool k0 = false, kPlus = false, kMinus = false;
    if (aWithin && bWithin) {
        // A from 600 to 720 and B from 700 to 800: b1 = 700 lies within A, so the windows meet on
        // the same day.
        k0 = (a1 <= b1 && b1 <= a2) || (a1 <= b2 && b2 <= a2) || (b1 <= a1 && a1 <= b2);
    } else if (aWithin) {
        // B runs past midnight. A from 60 to 120 and B from 1380 to 90: k0 is false (1380 > 120),
        // and kPlus is true because A's start 60 falls before B's next-morning end 90.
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

int ReservationList::findConflict(const Reservation& candidate, int skipIndex) const {
    // Returns the first clashing index other than skipIndex, which lets an item be checked against
    // the rest of its own list; -1 when there is none.
    for (int i = 0; i < count(); ++i)
        if (i != skipIndex && reservationsConflict(candidate, items(i))) return i;
    return -1;
}

// --- RecordingPresets ------------------------------------------------------

RecordingPresets::RecordingPresets() { add(); }

namespace {

void readPresetLines(RecordingPresets& presets, const std::vector<SjisString>& lines,
                     size_t first) {
    // Clearing drops the constructor's default preset, so input made only of blank lines leaves no
    // presets at all.
    presets.clear();
    KeyedRecord record;
    for (size_t i = first; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        record.splitFields(lines[i]);
        presets.add().readPreset(record);
    }
}

}  // namespace

int RecordingPresets::loadFromLines(const std::vector<SjisString>& lines) {
    // A missing or empty section keeps the presets (the one default at least).
    if (lines.empty()) return OldFormat;
    size_t first = 0;
    // A first line keyed "Version" (any letter case) must hold 1; a first line without that key is
    // read as a preset.
    if (sameTextNoCase(KeyedRecord::keyOf(lines.front()), "Version")) {
        int version = -1;
        if (!parseInt(KeyedRecord::valueOf(lines.front()), version) || version != 1)
            return OldFormat;
        first = 1;
    }
    readPresetLines(*this, lines, first);
    return Loaded;
}

void RecordingPresets::saveToLines(std::vector<SjisString>& lines) const {
    // One preset per line and no version line: the stored form ("Version=1" is still read).
    lines.clear();
    for (int i = 0; i < count(); ++i) {
        KeyedRecord record;
        items(i).writePreset(record);
        lines.push_back(record.joinFields());
    }
}

int RecordingPresets::loadLegacyFile(const std::filesystem::path& folder) {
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
    // Any first line that parses as an integer is skipped, whatever its value.
    if (!lines.empty() && parseInt(lines.front(), version)) first = 1;
    readPresetLines(*this, lines, first);
    return Loaded;
}

bool RecordingPresets::sameAs(const RecordingPresets& other) const {
    if (count() != other.count()) return false;
    for (int i = 0; i < count(); ++i)
        if (!items(i).sameSettings(other.items(i))) return false;
    return true;
}

// `keys` is a set of kKey bits; only the selected fields are compared, so keys 0 matches any two
// reservations.
bool sameReservation(const Reservation& a, const Reservation& b, unsigned keys) {
    const ReservationTime &as = a.dateTimeStart, &bs = b.dateTimeStart;
    const ReservationTime &ae = a.dateTimeStop, &be = b.dateTimeStop;
    if ((keys & kKeyTitle) && a.title != b.title) return false;
    if ((keys & kKeyChannel) && a.channelText != b.channelText) return false;
    if ((keys & kKeyEncoder) && a.encoder != b.encoder) return false;
    // A repeating reservation read from a list carries no date; one from a file may.
    if ((keys & kKeyDays) &&
        (as.mode != bs.mode ||
         (as.mode == 0 && (as.year != bs.year || as.month != bs.month || as.day != bs.day))))
        return false;
    if ((keys & kKeyStart) && (as.hour != bs.hour || as.minute != bs.minute)) return false;
    if ((keys & kKeyStop) && (ae.hour != be.hour || ae.minute != be.minute)) return false;
    if ((keys & kKeyRecorderNumber) && a.recorderNumber != b.recorderNumber) return false;
    return true;
}

int countSame(const ReservationList& list, const Reservation& wanted, unsigned keys) {
    int n = 0;
    // Each match adds the bool as 1.
    for (int i = 0; i < list.count(); ++i) n += sameReservation(list.items(i), wanted, keys);
    return n;
}

// Returns an index only when exactly one item matches; no match and a second match both give -1,
// and countSame tells the two apart.
int findOnly(const ReservationList& list, const Reservation& wanted, unsigned keys) {
    int found = -1;
    for (int i = 0; i < list.count(); ++i) {
        if (!sameReservation(list.items(i), wanted, keys)) continue;
        if (found >= 0) return -1;
        found = i;
    }
    return found;
}
