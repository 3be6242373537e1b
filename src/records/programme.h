#pragma once
// One programme of the TV guide, its times, and the plain programme list.

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "base/field_date_time.h"
#include "base/keyed_record.h"
#include "base/text_encoding.h"
#include "records/programme_marks.h"

class ChannelTable;

// Start hours of the four six-hour slots of a guide day. The first one is the day
// boundary: a guide day runs from 04:00 to 04:00.
inline constexpr std::array<int, 4> GuideSlotHours{4, 10, 16, 22};

class ProgrammeTime final : public FieldDateTime {
public:
    using FieldDateTime::FieldDateTime;

    // 04:00 of the guide day that `now` lies in (the previous date before 04:00).
    void setToGuideDayStart(const FieldDateTime& now);
    // Moves the hour to the next slot start; past the last slot, to 04:00 of the next
    // date, and then returns true (a new guide day began). The minute is kept.
    bool nextGuideSlot();

    // Keys "Yer", "Mon", "Day", "Hou", "Min"; a missing or unreadable key keeps its value.
    void readFrom(const KeyedRecord& record);
    void writeTo(KeyedRecord& record) const;

    // A real calendar date and time (what the views can show).
    bool isValidDateTime() const;
    // Minutes since 1970-01-01 00:00. Total for any field values: out-of-range months,
    // days, hours and minutes are carried arithmetically instead of failing.
    long long linearMinutes() const;
};

// One programme.
class Programme final {
public:
    SjisString title;
    int genre = 0;         // index into the terrestrial guide's genre table
    SjisString genreText;  // the guide's genre text
    int channel = 0;       // index into the configured channel table
    ProgrammeTime dateTimeStart;
    ProgrammeTime dateTimeStop;
    bool reserved = false;     // not stored
    int reservedRecorder = 0;  // not stored
    SjisString comment;
    int extensionIndex = -1;
    SjisString subtitle;
    int episodeNumber = 0;
    int episodeCount = 0;
    ProgrammeMarks status;
    bool timesFromTvGuide = false;  // times confirmed by the terrestrial guide
    int serialNo = 0;               // order of insertion into the cache; not stored

    Programme() = default;
    // A programme has identity (views and the cache hold it by address): copy with Assign.
    Programme(const Programme&) = delete;
    Programme& operator=(const Programme&) = delete;

    // Every field but serialNo. The lists that own programmes apply their reserved mark
    // afterwards (ProgrammeList::markReservedProgramme).
    void assign(const Programme& other);

    // Same channel, inside the channel table, and: on CS channels (kind 1 or 2) starts at
    // most 5 minutes apart and lengths differing by less than 7 minutes; otherwise equal
    // starts.
    bool isSameProgramme(const Programme& other, const ChannelTable& channels) const;
    // Hours * 60 + minutes of the time-of-day part of (stop - start).
    int durationMinutes() const;
    // The merge copy: mode 0 terrestrial, 1 and 2 CS, any mode merges the marks.
    void copyFrom(const Programme& source, int mode);

    // All stored fields by key; a missing key or an unreadable number keeps the value.
    void readFrom(const KeyedRecord& record);
    // Keys in file order; an empty text is not written. Line breaks in texts are
    // written as CR LF, the only break the record line escapes.
    void writeTo(KeyedRecord& record) const;
    // The keyed record joined into one line of "tvguide.txt", and back.
    SjisString toRecordLine() const;
    void fromRecordLine(std::string_view line);

    // Sort order of the programme list: earlier start first, then lower channel.
    // Returns -1, 0 or 1.
    static int compareByStartAndChannel(const Programme& a, const Programme& b);
};

// A list that owns its programmes (a guide reader's page, or the base of the cache).
class ProgrammeList {
public:
    ProgrammeList() = default;
    virtual ~ProgrammeList() = default;
    ProgrammeList(const ProgrammeList&) = delete;
    ProgrammeList& operator=(const ProgrammeList&) = delete;

    // Marks a programme that a recorder already holds a reservation for. Set by the
    // owner once the recorders are known; unset, nothing is reserved.
    std::function<void(Programme&)> markReservedProgramme;

    virtual void add(std::unique_ptr<Programme> item);
    Programme& item(int i) { return *items_[static_cast<size_t>(i)]; }
    const Programme& item(int i) const { return *items_[static_cast<size_t>(i)]; }
    int count() const { return static_cast<int>(items_.size()); }
    virtual void clear();

    // Adds a copy of every programme of `source` that has not ended before `now` and is
    // not the same programme as one already here (the first one kept wins). The readers
    // call it once per programme of a page: it finds the programmes here by channel and
    // start, kept between calls, so the programmes here keep both, and the list grows only
    // by add or starts again by clear.
    void mergeUnique(const ProgrammeList& source, const FieldDateTime& now,
                     const ChannelTable& channels);

protected:
    void applyReservedMark(Programme& item) const {
        if (markReservedProgramme) markReservedProgramme(item);
    }
    std::vector<std::unique_ptr<Programme>> items_;

private:
    // mergeUnique's lookup: channel, then the start's fields in the order compare uses.
    using StartKey = std::array<int, 6>;
    static StartKey startKey(int channel, const FieldDateTime& start);
    void indexStarts();
    bool holdsSame(const Programme& incoming, const ChannelTable& channels) const;
    std::multimap<StartKey, const Programme*> byStart_;
    size_t indexed_ = 0;  // items_[0, indexed_) are in byStart_
    const Programme* lastIndexed_ = nullptr;
};
