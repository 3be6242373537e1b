#pragma once
// Reservation records: the date-time with a weekly repeat mode, one reservation
// (or recording preset), the reservation list with the recorder's option lists,
// the reservation file ("rdr") and the list of recording presets.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "records/programme_marks.h"
#include "base/date_time.h"
#include "base/field_date_time.h"
#include "base/keyed_record.h"
#include "base/text_encoding.h"

class TConfigChannelItem;

// Repeat modes: 0 once on the date, 1..7 every Sunday..Saturday, 8 every day,
// 9 Monday to Thursday, 10 Monday to Friday, 11 Monday to Saturday.
inline constexpr int RdModeCount = 12;

// The Japanese abbreviated weekday name (1 Sunday "日" .. 7 Saturday "土"), CP932.
const SjisString& JapaneseWeekdayName(int weekday);

// Formats a date-time with the date-format letters the views use: "yyyy", "yy",
// "mm"/"m" (month; minutes right after an hour), "dd"/"d", "aaa"/"ddd" (weekday
// "日"), "aaaa"/"dddd" ("日曜日"), "hh"/"h", "nn"/"n", "ss"/"s"; text in double or
// single quotes and every other character are copied. CP932 result.
SjisString FormatRdDateTime(std::string_view format, const TDateTimeCtrl& value);

// Date, start or stop time and repeat mode of a reservation.
class TRdSchedulelDateTime final : public TDateTimeCtrl {
public:
    // 0..11 (see above). Set it through SetMode so that it stays inside the table.
    std::uint8_t Mode = 0;

    using TDateTimeCtrl::Assign;
    using TDateTimeCtrl::TDateTimeCtrl;

    // The weekday flags of the mode (index 1..7 by weekday; mode 0 sets none).
    bool Days(int weekday) const;
    // A mode outside the table is taken as 0 (once).
    void SetMode(int mode);
    void Assign(const TRdSchedulelDateTime& other);

    // "yyyy/mm/dd...": year from characters 1-4, month 6-7, day 9-10 (non-numbers give 0).
    void SetDateText(std::string_view text);
    // "hh:mm...": hour from characters 1-2, minute 4-5.
    void SetTimeText(std::string_view text);

    bool RecursOn(int weekday) const;
    // Whether the reservation records on that calendar day: mode 0 compares the
    // date itself, the repeat modes the weekday.
    bool OccursOn(const TDateTimeCtrl& date) const;
    // Value of the recorder form's "date=" field: "yyyy/mm/dd(aaa)" or the mode's code.
    SjisString FormDateText() const;
    // The date in `format` (mode 0) or the mode's display name, right-aligned in 12.
    SjisString DisplayText(std::string_view format) const;
    // 1 once, 2 weekly on one day, 0 the multi-day modes.
    int RepeatKind() const;
    // Once <-> weekly on the same weekday. A weekly mode becomes the next date on that
    // weekday counted from `today` (today included); the multi-day modes stay.
    void ToggleRepeat(const DateTime& today);
    // The same with today's date from the application clock.
    void ToggleRepeat(const TDateTimeCtrl& today) {
        ToggleRepeat(DateTime{today.Yer, today.Mon, today.Day});
    }

    void ReadFrom(const TStringListEx& record);
    void WriteTo(TStringListEx& record) const;
};

// One reservation on a recorder, or one recording preset.
class TRdSchedulelItem final {
public:
    TRdSchedulelItem();
    // Copying goes through Assign, which keeps the recorder's own number (RdNo).
    TRdSchedulelItem(const TRdSchedulelItem&) = delete;
    TRdSchedulelItem& operator=(const TRdSchedulelItem&) = delete;

    bool HasDetail = false;  // the recorder's detail page has been read into it
    bool Execution = false;  // active (the recorder's check mark)
    SjisString Name;         // preset name; "初期設定" at creation
    SjisString Title;
    SjisString ChannelText;  // channel as the recorder's list page shows it
    int ChannelNo = 0;       // recorder channel number found for ChannelText
    SjisString ChannelStr;   // channel value posted to the recorder
    TRdSchedulelDateTime DateTimeStart;
    TRdSchedulelDateTime DateTimeStop;  // stop time; date and mode as the start's
    std::uint8_t RecMedhia = 0;         // positions in the option tables (store/rd_define.h)
    std::uint8_t RecRate = 0;
    std::uint8_t RecAudio = 0;
    std::uint8_t RecDvdr = 0;
    int Genre = 0;  // index into the recorder's genre option list
    SjisString Comment;
    bool HighRateSaved = false;
    bool SilentCut = false;
    std::uint8_t Aspect = 0;
    std::uint8_t AudioAutoChapter = 0;
    SjisString Folder;  // "ルート" at creation
    std::uint8_t AudioLine = 0;
    std::uint8_t DvdChChapter = 0;
    int EncodeNo = 0;  // encoder, 0-based
    // The guide channel the reservation was made from; not owned, and only valid while
    // the channel table it points into is unchanged.
    const TConfigChannelItem* ChannelItem = nullptr;
    bool LinkEnabled = false;  // presets: applied automatically to linked programmes
    int LinkMode = -1;
    int LinkGenru = -1;
    TTvScheduleStatus LinkStatus;
    int RdNo = 0;  // the recorder's own number (script-page models)
    std::uint8_t RecPriority = 0;
    bool AutoDel = false;
    bool TitleLink = false;
    std::uint8_t SportExt = 0;

    // Every field except RdNo.
    void Assign(const TRdSchedulelItem& other);
    // The fields only the detail page tells.
    void MergeDetail(const TRdSchedulelItem& other);
    // The recording options of a preset.
    void ApplyPreset(const TRdSchedulelItem& preset);
    // Equal preset settings (the fields a preset edits, plus encoder and priority).
    bool SameSettings(const TRdSchedulelItem& other) const;

    // Setters from the texts of the recorder's list page.
    void SetDateFromList(std::string_view text);
    void SetTimesFromList(std::string_view text);  // "hh:mm-hh:mm"
    void SetMediumName(std::string_view text);
    void SetRateName(std::string_view text);
    void SetAudioName(std::string_view text);

    SjisString FormDateText() const { return DateTimeStart.FormDateText(); }

    // Reservation record of the reservation file.
    void ReadFrom(const TStringListEx& record);
    void WriteTo(TStringListEx& record) const;
    // Preset record of section "RDRate".
    void ReadPreset(const TStringListEx& record);
    void WritePreset(TStringListEx& record) const;
};

// A recorder's reservations plus the option lists read from its forms.
class TRdScheduleItems {
public:
    TRdScheduleItems() = default;
    virtual ~TRdScheduleItems() = default;
    TRdScheduleItems(const TRdScheduleItems&) = delete;
    TRdScheduleItems& operator=(const TRdScheduleItems&) = delete;

    std::vector<SjisString> FolderValues, FolderTexts;
    std::vector<SjisString> GenreValues, GenreTexts;
    std::vector<SjisString> ChannelValues, ChannelTexts;
    // Beside each channel entry: 0 a broadcast-medium entry, 1..5 the channel list it
    // came from (script-page models); 0 for the frame-page models.
    std::vector<int> ChannelTags;
    // The recorder's three recording-priority values (script-page models).
    std::array<SjisString, 3> PriorityValues;

    int Count() const { return static_cast<int>(items_.size()); }
    TRdSchedulelItem& Items(int i) { return *items_.at(static_cast<size_t>(i)); }
    const TRdSchedulelItem& Items(int i) const { return *items_.at(static_cast<size_t>(i)); }
    TRdSchedulelItem& operator[](int i) { return Items(i); }
    const TRdSchedulelItem& operator[](int i) const { return Items(i); }
    TRdSchedulelItem& Add();
    void Remove(int i);
    void Clear() { items_.clear(); }

    // Copies the six option lists (priorities excepted), then replaces the items by
    // copies of the other's.
    void AssignFrom(const TRdScheduleItems& other);
    // Item i takes the detail fields of the other's item i (as far as both lists go).
    void MergeDetails(const TRdScheduleItems& other);

    // i in 0..2; outside that the value is empty and setting does nothing.
    const SjisString& PriorityValue(int i) const;
    void SetPriorityValue(int i, const SjisString& text);

    // The reservation file: version line "1", then one reservation record line each.
    // Loading clears first; false (nothing loaded) for a missing or unreadable file or
    // another version. Saving replaces the file atomically; false when it cannot be
    // written, and the old file is then untouched.
    bool LoadFromFile(const std::filesystem::path& path);
    bool SaveToFile(const std::filesystem::path& path) const;
    bool LoadReservationLines(const std::vector<SjisString>& lines);
    void SaveReservationLines(std::vector<SjisString>& lines) const;

    // Index of the first item other than skipIndex whose recording overlaps the
    // candidate's on the same encoder, or -1.
    int FindConflict(const TRdSchedulelItem& candidate, int skipIndex) const;

private:
    std::vector<std::unique_ptr<TRdSchedulelItem>> items_;
};

// Whether two reservations record on the same encoder at the same time.
bool ReservationsConflict(const TRdSchedulelItem& a, const TRdSchedulelItem& b);

// The recording presets (configuration section "RDRate", old file "ratelist.txt").
// Created holding one preset with the defaults.
class TRdRecConfigItems final : public TRdScheduleItems {
public:
    TRdRecConfigItems();

    // Loader results, as for every part of the configuration.
    enum : int { NotFound = 1, OldFormat = 2, ReadError = 3, Loaded = 4 };

    // Section "RDRate": "Version=1", then one preset record line each. A section with
    // another version, or an empty one, leaves the presets as they are (OldFormat).
    // A section without a version line is read as preset lines throughout.
    int LoadFromLines(const std::vector<SjisString>& lines);
    int LoadFromLines(const TStringListEx& lines) { return LoadFromLines(lines.Lines); }
    void SaveToLines(std::vector<SjisString>& lines) const;
    void SaveToLines(TStringListEx& lines) const { SaveToLines(lines.Lines); }
    // "ratelist.txt" in `folder` (any letter case): one preset record line each.
    int LoadLegacyFile(const std::filesystem::path& folder);
    // Same count and pairwise SameSettings.
    bool SameAs(const TRdRecConfigItems& other) const;
};
