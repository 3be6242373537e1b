#pragma once
// Reservation records: the date-time with a weekly repeat mode, one reservation
// (or recording preset), the reservation list with the recorder's option lists,
// the reservation file ("rdr") and the list of recording presets.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/date_time.h"
#include "base/field_date_time.h"
#include "base/keyed_record.h"
#include "base/text_encoding.h"
#include "records/programme_marks.h"

class Channel;

// Repeat modes: 0 once on the date, 1..7 every Sunday..Saturday, 8 every day,
// 9 Monday to Thursday, 10 Monday to Friday, 11 Monday to Saturday.
inline constexpr int RepeatModeCount = 12;

// The Japanese abbreviated weekday name (1 Sunday "日" .. 7 Saturday "土"), CP932.
const SjisString& japaneseWeekdayName(int weekday);

// Formats a date-time with the date-format letters the views use: "yyyy", "yy",
// "mm"/"m" (month; minutes right after an hour), "dd"/"d", "aaa"/"ddd" (weekday
// "日"), "aaaa"/"dddd" ("日曜日"), "hh"/"h", "nn"/"n", "ss"/"s"; text in double or
// single quotes and every other character are copied. CP932 result.
SjisString formatDateTime(std::string_view format, const FieldDateTime& value);

// Date, start or stop time and repeat mode of a reservation.
class ReservationTime final : public FieldDateTime {
public:
    // 0..11 (see above). Set it through setMode so that it stays inside the table.
    std::uint8_t mode = 0;

    using FieldDateTime::assign;
    using FieldDateTime::FieldDateTime;

    // The weekday flags of the mode (index 1..7 by weekday; mode 0 sets none).
    bool days(int weekday) const;
    // A mode outside the table is taken as 0 (once).
    void setMode(int mode);
    void assign(const ReservationTime& other);

    // "yyyy/mm/dd...": year from characters 1-4, month 6-7, day 9-10 (non-numbers give 0).
    void setDateText(std::string_view text);
    // "hh:mm...": hour from characters 1-2, minute 4-5.
    void setTimeText(std::string_view text);

    bool recursOn(int weekday) const;
    // Whether the reservation records on that calendar day: mode 0 compares the
    // date itself, the repeat modes the weekday.
    bool occursOn(const FieldDateTime& date) const;
    // Value of the recorder form's "date=" field: "yyyy/mm/dd(aaa)" or the mode's code.
    SjisString formDateText() const;
    // The date in `format` (mode 0) or the mode's display name, right-aligned in 12.
    SjisString displayText(std::string_view format) const;
    // 1 once, 2 weekly on one day, 0 the multi-day modes.
    int repeatKind() const;
    // Once <-> weekly on the same weekday. A weekly mode becomes the next date on that
    // weekday counted from `today` (today included); the multi-day modes stay.
    void toggleRepeat(const DateTime& today);
    // The same with today's date from the application clock.
    void toggleRepeat(const FieldDateTime& today) {
        toggleRepeat(DateTime{today.year, today.month, today.day});
    }

    void readFrom(const KeyedRecord& record);
    void writeTo(KeyedRecord& record) const;
};

// One reservation on a recorder, or one recording preset.
class Reservation final {
public:
    Reservation();
    // Copying goes through Assign, which keeps the recorder's own number (recorderNumber).
    Reservation(const Reservation&) = delete;
    Reservation& operator=(const Reservation&) = delete;

    bool hasDetail = false;  // the recorder's detail page has been read into it
    bool execution = false;  // active (the recorder's check mark)
    SjisString name;         // preset name; "初期設定" at creation
    SjisString title;
    SjisString channelText;   // channel as the recorder's list page shows it
    int channelNumber = 0;    // recorder channel number found for channelText
    SjisString channelValue;  // channel value posted to the recorder
    ReservationTime dateTimeStart;
    ReservationTime dateTimeStop;  // stop time; date and mode as the start's
    std::uint8_t medium = 0;       // positions in the option tables (store/rd_define.h)
    std::uint8_t rate = 0;
    std::uint8_t audio = 0;
    std::uint8_t dvdCompatibility = 0;
    int genre = 0;  // index into the recorder's genre option list
    SjisString comment;
    bool highRateSaved = false;
    bool silentCut = false;
    std::uint8_t aspect = 0;
    std::uint8_t audioAutoChapter = 0;
    SjisString folder;  // "ルート" at creation
    std::uint8_t audioLine = 0;
    std::uint8_t dvdChChapter = 0;
    int encoder = 0;  // encoder, 0-based
    // The guide channel the reservation was made from; not owned, and only valid while
    // the channel table it points into is unchanged.
    const Channel* channelItem = nullptr;
    bool linkEnabled = false;  // presets: applied automatically to linked programmes
    int linkMode = -1;
    int linkGenre = -1;
    ProgrammeMarks linkStatus;
    int recorderNumber = 0;  // the recorder's own number (script-page models)
    std::uint8_t priority = 0;
    bool autoDel = false;
    bool titleLink = false;
    std::uint8_t sportExt = 0;

    // Every field except recorderNumber.
    void assign(const Reservation& other);
    // The fields a detail page tells (frame or script pages): the recording options, the
    // channel value, genre, description, folder, encoder and priority settings.
    void mergeDetail(const Reservation& other);
    // The recording options of a preset.
    void applyPreset(const Reservation& preset);
    // Equal preset settings (the fields a preset edits, plus encoder and priority).
    bool sameSettings(const Reservation& other) const;

    // Setters from the texts of the recorder's list page.
    void setDateFromList(std::string_view text);
    void setTimesFromList(std::string_view text);  // "hh:mm-hh:mm"
    void setMediumName(std::string_view text);
    void setRateName(std::string_view text);
    void setAudioName(std::string_view text);

    SjisString formDateText() const { return dateTimeStart.formDateText(); }

    // Reservation record of the reservation file.
    void readFrom(const KeyedRecord& record);
    void writeTo(KeyedRecord& record) const;
    // Preset record of section "RDRate".
    void readPreset(const KeyedRecord& record);
    void writePreset(KeyedRecord& record) const;
};

// Why a reservation file was refused: the 1-based line and what is wrong there
// (line 0: the file as a whole).
struct ReservationFileProblem {
    int line = 0;
    std::string reason;  // English, for messages
};

// A recorder's reservations plus the option lists read from its forms.
class ReservationList {
public:
    ReservationList() = default;
    virtual ~ReservationList() = default;
    ReservationList(const ReservationList&) = delete;
    ReservationList& operator=(const ReservationList&) = delete;

    std::vector<SjisString> folderValues, folderTexts;
    std::vector<SjisString> genreValues, genreTexts;
    std::vector<SjisString> channelValues, channelTexts;
    // Beside each channel entry: 0 a broadcast-medium entry, 1..5 the channel list it
    // came from (script-page models); 0 for the frame-page models.
    std::vector<int> channelTags;
    // The recorder's three recording-priority values (script-page models).
    std::array<SjisString, 3> priorityValues;

    int count() const { return static_cast<int>(items_.size()); }
    Reservation& items(int i) { return *items_.at(static_cast<size_t>(i)); }
    const Reservation& items(int i) const { return *items_.at(static_cast<size_t>(i)); }
    Reservation& operator[](int i) { return items(i); }
    const Reservation& operator[](int i) const { return items(i); }
    Reservation& add();
    void remove(int i);
    void clear() { items_.clear(); }

    // Copies the six option lists (priorities excepted), then replaces the items by
    // copies of the other's.
    void assignFrom(const ReservationList& other);
    // Item i takes the detail fields of the other's item i (as far as both lists go).
    void mergeDetails(const ReservationList& other);

    // i in 0..2; outside that the value is empty and setting does nothing.
    const SjisString& priorityValue(int i) const;
    void setPriorityValue(int i, const SjisString& text);

    // The reservation file: version line "1", then one reservation record line each.
    // Loading clears first; false (nothing loaded) for a missing or unreadable file or
    // another version. Saving replaces the file atomically; false when it cannot be
    // written, and the old file is then untouched.
    bool loadFromFile(const std::filesystem::path& path);
    bool saveToFile(const std::filesystem::path& path) const;
    bool loadReservationLines(const std::vector<SjisString>& lines);
    // loadFromFile for a file that is to be entered into a recorder: every record needs
    // a start and stop time, a channel, a repeat mode in range and a known rate, and the
    // last line its CR LF. A damaged or cut file loads nothing: false with the first
    // problem found.
    bool loadCheckedFile(const std::filesystem::path& path, ReservationFileProblem& problem);
    void saveReservationLines(std::vector<SjisString>& lines) const;

    // Index of the first item other than skipIndex whose recording overlaps the
    // candidate's on the same encoder, or -1.
    int findConflict(const Reservation& candidate, int skipIndex) const;

private:
    std::vector<std::unique_ptr<Reservation>> items_;
};

// Whether two reservations record on the same encoder at the same time.
bool reservationsConflict(const Reservation& a, const Reservation& b);

// What tells one reservation from another when it is looked for in a list read at
// another time. Callers pick the fields they can trust: a list read back names the
// channel by its caption, a reservation file by its posted value, so a check against a
// file leaves the channel out.
enum ReservationKey : unsigned {
    kKeyTitle = 1u << 0,
    kKeyChannel = 1u << 1,  // the channel as the list page shows it
    kKeyEncoder = 1u << 2,
    kKeyDays = 1u << 3,   // repeat mode, and the date of a one-time reservation
    kKeyStart = 1u << 4,  // start hour and minute
    kKeyStop = 1u << 5,   // stop hour and minute
    kKeyRecorderNumber = 1u << 6,
};
// Everything the recorder's list page shows of a reservation.
inline constexpr unsigned kListedKeys =
    kKeyTitle | kKeyChannel | kKeyEncoder | kKeyDays | kKeyStart | kKeyStop;

// Equal in every field `keys` names.
bool sameReservation(const Reservation& a, const Reservation& b, unsigned keys);
// How many reservations of `list` are the same as `wanted` by `keys`.
int countSame(const ReservationList& list, const Reservation& wanted, unsigned keys);
// The position of the one reservation of `list` that is the same as `wanted`; -1 when
// there is none, and when there are several (a position would then be a guess).
int findOnly(const ReservationList& list, const Reservation& wanted, unsigned keys);

// The recording presets (configuration section "RDRate", old file "ratelist.txt").
// Created holding one preset with the defaults.
class RecordingPresets final : public ReservationList {
public:
    RecordingPresets();

    // Loader results, as for every part of the configuration.
    enum : int { NotFound = 1, OldFormat = 2, ReadError = 3, Loaded = 4 };

    // Section "RDRate": one preset record line each, written without a version line.
    // A first line "Version=1" is passed over; a section with another version, or an
    // empty one, leaves the presets as they are (OldFormat).
    int loadFromLines(const std::vector<SjisString>& lines);
    int loadFromLines(const KeyedRecord& lines) { return loadFromLines(lines.lines); }
    void saveToLines(std::vector<SjisString>& lines) const;
    void saveToLines(KeyedRecord& lines) const { saveToLines(lines.lines); }
    // "ratelist.txt" in `folder` (any letter case): one preset record line each.
    int loadLegacyFile(const std::filesystem::path& folder);
    // Same count and pairwise sameSettings.
    bool sameAs(const RecordingPresets& other) const;
};
