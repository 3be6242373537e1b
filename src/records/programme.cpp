/*
 * Reads and writes programme records, steps guide times by slot, decides whether two programmes
 * are the same, and merges programme lists without duplicates. A record is a set of key=value
 * fields joined into one line. writeFields emits them in a fixed order, and ProgrammeReader reads
 * them back, either through a KeyedRecord or straight from a line, keeping the first occurrence of
 * each key. Times are compared through linearMinutes, a minute count built on a civil-date day
 * number. ProgrammeList keeps an index by channel and start that indexStarts updates
 * incrementally, and mergeUnique uses it to skip incoming programmes that have ended or already
 * have a match.
 */
#include "records/programme.h"

#include <bitset>
#include <cstdlib>

#include "base/date_time.h"
#include "records/channel_table.h"

namespace {

long long floorDiv(long long a, long long b) {
    // Rounds toward negative infinity, where `/` truncates toward zero: floorDiv(-1, 12) is -1,
    // while -1 / 12 is 0.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Days since 1970-01-01 of a proleptic Gregorian date (month 1..12, day 1).
long long daysFromCivil(long long y, long long m, long long d) {
    // Counts years from March, so January and February belong to the previous year and the leap
    // day falls at the end of that year.
    y -= m <= 2;
    long long era = floorDiv(y, 400);
    long long yoe = y - era * 400;
    long long mp = (m + 9) % 12;
    // mp is 0 for March through 11 for February; (153 * mp + 2) / 5 is the number of days in the
    // months before mp in this March-based year.
    long long doy = (153 * mp + 2) / 5 + d - 1;
    // Day within the 400-year era: 365 per year, plus a leap day every 4 years, minus one every
    // 100 years.
    long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Worked check for 1970-01-01: y becomes 1969, era 4, yoe 369, mp 10, doy 306, doe 135080.
    // Then 4 * 146097 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

// Field keys of the programme record, in file order; the marks follow.
enum Field : int {
    kTitle,
    kGenre,
    kGenreText,
    kChannel,
    kDateTimeStart,
    kDateTimeStop,
    kComment,
    kExtensionIndex,
    kSubtitle,
    kEpisodeNumber,
    kEpisodeCount,
    kTimesFromTvGuide,
    kFirstMark,
    // The mark keys follow the fixed keys, so a mark's field number minus kFirstMark is its mark
    // index. The seen_ bitset is sized by this count.
    kFieldCount = kFirstMark + MarkCount
};

constexpr std::string_view kKeys[kFirstMark] = {
    "Title",   "Genre",          "GenruStr", "Channel", "DateTimeStart", "DateTimeStop",
    "Comment", "ExtensionIndex", "SubTitle", "TalkNo",  "TalkMax",       "ReadTvGuide"};

std::string_view keyOf(int field) {
    // Fixed keys come from kKeys; any higher field number names a mark and takes its key from the
    // mark definitions.
    return field < kFirstMark ? kKeys[field] : markDefinition(field - kFirstMark).key;
}

// Keys usually come in file order, so the field after the last one is tried first.
int fieldOf(std::string_view key, int& expected) {
    // Example: after Title (field 0) has been read, expected is 1, so a following "Genre" matches
    // on the first test and expected becomes 2. Matching ignores letter case. An unknown key
    // returns -1 and leaves expected as it was.
    if (expected < kFieldCount && sameTextNoCase(keyOf(expected), key)) return expected++;
    for (int f = 0; f < kFieldCount; ++f) {
        if (sameTextNoCase(keyOf(f), key)) {
            expected = f + 1;
            return f;
        }
    }
    return -1;
}

// Calls fn(key, value) for each field of a record line that holds "=", exactly as
// splitting the line into a keyed record would give them, without building the record.
// The views passed to fn live only during the call.
template <typename Fn>
void forEachKeyValue(std::string_view line, Fn fn) {
    SjisString decoded;
    size_t start = 0;
    for (;;) {
        size_t comma = line.find(',', start);
        // Pieces lie between commas. An empty line gives a single empty piece, and since it has no
        // "=", fn is not called for it.
        std::string_view piece = line.substr(
            start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        std::string_view text = piece;
        if (piece.find('&') != std::string_view::npos) {  // every escape starts with "&"
            decoded = KeyedRecord::decodeField(piece);
            text = decoded;
        }
        // The split is at the first "=", so a value may itself contain "=", as the nested date
        // values do.
        size_t eq = text.find('=');
        if (eq != std::string_view::npos) fn(text.substr(0, eq), text.substr(eq + 1));
        if (comma == std::string_view::npos) return;
        start = comma + 1;
    }
}

void readText(std::string_view value, SjisString& field) {
    // An empty value leaves the field as it was; put never writes empty values, so none is
    // expected on reading.
    if (!value.empty()) field.assign(value);
}

void readNumber(std::string_view value, int& field) {
    int v;
    // Text that does not parse leaves the field unchanged.
    if (parseInt(value, v)) field = v;
}

void readBool(std::string_view value, bool& field) {
    int v = field ? 1 : 0;
    // The current value seeds v, so an unparsable value keeps the old flag; any nonzero number
    // sets it.
    readNumber(value, v);
    field = v != 0;
}

void readDate(std::string_view value, ProgrammeTime& field) {
    if (value.empty()) return;
    // The value is a nested record of these five keys, split again on its own commas after the
    // outer line was decoded. For example, "Hou=7,Min=30" sets hour 7 and minute 30 and keeps the
    // other fields.
    constexpr std::string_view keys[] = {"Yer", "Mon", "Day", "Hou", "Min"};
    int* fields[] = {&field.year, &field.month, &field.day, &field.hour, &field.minute};
    bool seen[5] = {};
    forEachKeyValue(value, [&](std::string_view key, std::string_view v) {
        for (int k = 0; k < 5; ++k) {
            if (!sameTextNoCase(keys[k], key)) continue;
            // As with the outer record, the first occurrence of a key wins, even if its number
            // does not parse.
            if (!seen[k]) readNumber(v, *fields[k]);
            seen[k] = true;
            return;
        }
    });
}

// The record line escapes only CR LF, so a lone CR or LF would split the file line.
SjisString withCrLfBreaks(const SjisString& text) {
    if (text.find_first_of("\r\n") == SjisString::npos) return text;
    SjisString out;
    out.reserve(text.size() + 8);
    // Example: "a\nb", "a\rb" and "a\r\nb" all become "a\r\nb"; a CR followed by LF is consumed as
    // one break.
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += c;
        }
    }
    return out;
}

SjisString dateValue(const ProgrammeTime& value) {
    // The date is written as its own joined record, which becomes a single value inside the
    // programme line.
    KeyedRecord nested;
    value.writeTo(nested);
    return nested.joinFields();
}

// Appends key=value to a record being built from scratch (keys are unique there).
void put(KeyedRecord& record, std::string_view key, const SjisString& value) {
    // Empty values are left out of the line; on reading, the field then keeps its default.
    if (value.empty()) return;
    SjisString line;
    line.reserve(key.size() + 1 + value.size());
    line.append(key);
    line += '=';
    line += value;
    record.lines.push_back(std::move(line));
}

// The stored fields as (key, value) pairs in file order, handed to `put`.
template <typename PutFn>
void writeFields(const Programme& item, PutFn put) {
    // The keys are emitted in Field order, so on reading, fieldOf's guess of the next key matches
    // on every line this writes.
    put(kKeys[kTitle], withCrLfBreaks(item.title));
    put(kKeys[kGenre], std::to_string(item.genre));
    put(kKeys[kGenreText], withCrLfBreaks(item.genreText));
    put(kKeys[kChannel], std::to_string(item.channel));
    put(kKeys[kDateTimeStart], dateValue(item.dateTimeStart));
    put(kKeys[kDateTimeStop], dateValue(item.dateTimeStop));
    put(kKeys[kComment], withCrLfBreaks(item.comment));
    put(kKeys[kExtensionIndex], std::to_string(item.extensionIndex));
    put(kKeys[kSubtitle], withCrLfBreaks(item.subtitle));
    put(kKeys[kEpisodeNumber], std::to_string(item.episodeNumber));
    put(kKeys[kEpisodeCount], std::to_string(item.episodeCount));
    // Flags are written as "1" or "0"; readBool accepts any nonzero number as true.
    put(kKeys[kTimesFromTvGuide], SjisString(item.timesFromTvGuide ? "1" : "0"));
    for (int m = 0; m < MarkCount; ++m)
        put(markDefinition(m).key, SjisString(item.status.value(m) ? "1" : "0"));
}

}  // namespace

void ProgrammeTime::setToGuideDayStart(const FieldDateTime& now) {
    assign(now);
    // A time before the first slot hour belongs to the previous guide day, so the date steps back
    // one day before the hour is set.
    if (hour < GuideSlotHours.front()) decDays(1);
    hour = GuideSlotHours.front();
    minute = 0;
}

bool ProgrammeTime::nextGuideSlot() {
    size_t i = 0;
    while (i < GuideSlotHours.size() && GuideSlotHours[i] < hour) ++i;
    // An hour after the last slot is treated as being on the last slot.
    if (i >= GuideSlotHours.size()) i = GuideSlotHours.size() - 1;
    if (i + 1 < GuideSlotHours.size()) {
        hour = GuideSlotHours[i + 1];
        return false;
    }
    // From the last slot, the guide moves to the first slot of the next day, and true reports that
    // wrap.
    incDays(1);
    hour = GuideSlotHours.front();
    return true;
}

void ProgrammeTime::readFrom(const KeyedRecord& record) { readFields(record); }

void ProgrammeTime::writeTo(KeyedRecord& record) const { writeFields(record); }

bool ProgrammeTime::isValidDateTime() const {
    // The year is range-checked here, before DateTime validates the rest of the fields.
    return year >= 1 && year <= 9999 && DateTime{year, month, day, hour, minute, 0}.isValid();
}

long long ProgrammeTime::linearMinutes() const {
    // The month is normalised with floorDiv, so month 13 counts as January of the next year and
    // month 0 as December of the previous one. A day beyond the month's length simply adds days.
    long long months = static_cast<long long>(month) - 1;
    long long y = year + floorDiv(months, 12);
    long long m = months - floorDiv(months, 12) * 12 + 1;
    long long days = daysFromCivil(y, m, 1) + (static_cast<long long>(day) - 1);
    // Minutes since 1970-01-01 00:00; the count is negative for earlier times, and differences
    // give spans directly.
    return days * 1440 + static_cast<long long>(hour) * 60 + minute;
}

void Programme::assign(const Programme& other) {
    // The copy is field by field and includes the reservation fields and status marks.
    if (this == &other) return;
    title = other.title;
    genre = other.genre;
    genreText = other.genreText;
    channel = other.channel;
    dateTimeStart.assign(other.dateTimeStart);
    dateTimeStop.assign(other.dateTimeStop);
    reserved = other.reserved;
    reservedRecorder = other.reservedRecorder;
    comment = other.comment;
    extensionIndex = other.extensionIndex;
    subtitle = other.subtitle;
    episodeNumber = other.episodeNumber;
    episodeCount = other.episodeCount;
    status.assign(other.status);
    timesFromTvGuide = other.timesFromTvGuide;
}

bool Programme::isSameProgramme(const Programme& other, const ChannelTable& channels) const {
    // A channel that is not in the table never matches, even against itself.
    if (channel != other.channel || channel < 0 || channel >= channels.count()) return false;
    int kind = channels.item(channel).mode;
    if (kind == kKindCsAnalog || kind == kKindCsDigital) {
        // CS guides may disagree slightly, so starts within 5 minutes (by isWithin) and durations
        // differing by less than 7 minutes count as the same: 60 against 66 minutes matches, 60
        // against 67 does not.
        return dateTimeStart.isWithin(other.dateTimeStart, 5) &&
               std::abs(durationMinutes() - other.durationMinutes()) < 7;
    }
    return dateTimeStart.compare(other.dateTimeStart) == 0;
}

int Programme::durationMinutes() const {
    // The time-of-day part of a negative span counts its magnitude.
    long long span = dateTimeStop.linearMinutes() - dateTimeStart.linearMinutes();
    if (span < 0) span = -span;
    // Whole days are dropped: a span of 1500 minutes gives 60, and a span of -30 gives 30.
    return static_cast<int>(span % 1440);
}

void Programme::copyFrom(const Programme& source, int mode) {
    // Mode 0 takes the times, channel, genre number and reservation from the source. It keeps its
    // own title and genre text when they are set, replaces the comment only with a non-empty one,
    // and flags the times as coming from the TV guide.
    if (mode == 0) {
        dateTimeStart.assign(source.dateTimeStart);
        dateTimeStop.assign(source.dateTimeStop);
        genre = source.genre;
        if (genreText.empty()) genreText = source.genreText;
        channel = source.channel;
        if (title.empty()) title = source.title;
        reserved = source.reserved;
        extensionIndex = source.extensionIndex;
        if (!source.comment.empty()) comment = source.comment;
        timesFromTvGuide = true;
    } else if (mode == 1 || mode == 2) {
        // Times confirmed by the terrestrial guide are never moved by a CS guide.
        if (!timesFromTvGuide) {
            dateTimeStart.assign(source.dateTimeStart);
            dateTimeStop.assign(source.dateTimeStop);
        }
        // Modes 1 and 2 overwrite every text field, even with empty text. Any other mode copies
        // nothing but the marks.
        genreText = source.genreText;
        channel = source.channel;
        title = source.title;
        comment = source.comment;
        subtitle = source.subtitle;
        episodeNumber = source.episodeNumber;
        episodeCount = source.episodeCount;
    }
    // In every mode the source's marks are ORed in, so a mark once set is never cleared here.
    status.mergeOr(source.status);
}

namespace {

// Reads one field of the programme record; as with keyed reading the first line of a
// key wins.
class ProgrammeReader {
public:
    explicit ProgrammeReader(Programme& item) : item_(item) {}

    void operator()(std::string_view key, std::string_view value) {
        int field = fieldOf(key, expected_);
        // seen_ is set before the value is read, so a first occurrence whose value is empty or
        // unparsable still blocks later ones with the same key.
        if (field < 0 || seen_[static_cast<size_t>(field)]) return;
        seen_[static_cast<size_t>(field)] = true;
        switch (field) {
            case kTitle:
                readText(value, item_.title);
                break;
            case kGenre:
                readNumber(value, item_.genre);
                break;
            case kGenreText:
                readText(value, item_.genreText);
                break;
            case kChannel:
                readNumber(value, item_.channel);
                break;
            case kDateTimeStart:
                readDate(value, item_.dateTimeStart);
                break;
            case kDateTimeStop:
                readDate(value, item_.dateTimeStop);
                break;
            case kComment:
                readText(value, item_.comment);
                break;
            case kExtensionIndex:
                readNumber(value, item_.extensionIndex);
                break;
            case kSubtitle:
                readText(value, item_.subtitle);
                break;
            case kEpisodeNumber:
                readNumber(value, item_.episodeNumber);
                break;
            case kEpisodeCount:
                readNumber(value, item_.episodeCount);
                break;
            case kTimesFromTvGuide:
                readBool(value, item_.timesFromTvGuide);
                break;
            default:
                // Field numbers from kFirstMark up are marks; the offset gives the mark index.
                readBool(value, item_.status.mark(field - kFirstMark).value);
                break;
        }
    }

private:
    Programme& item_;
    std::bitset<kFieldCount> seen_;
    int expected_ = 0;
};

}  // namespace

void Programme::readFrom(const KeyedRecord& record) {
    ProgrammeReader read(*this);
    for (const SjisString& line : record.lines) {
        // Lines without "=" are skipped; the key is everything before the first "=".
        size_t eq = line.find('=');
        if (eq == SjisString::npos) continue;
        std::string_view text = line;
        read(text.substr(0, eq), text.substr(eq + 1));
    }
}

void Programme::writeTo(KeyedRecord& record) const {
    writeFields(*this, [&](std::string_view key, const SjisString& value) {
        // Goes through writeString for each key, whereas toRecordLine appends lines to an empty
        // record through put.
        record.writeString(key, value);
    });
}

SjisString Programme::toRecordLine() const {
    KeyedRecord record;
    // One line per field at most, since put skips empty values.
    record.lines.reserve(kFieldCount);
    writeFields(*this,
                [&](std::string_view key, const SjisString& value) { put(record, key, value); });
    return record.joinFields();
}

void Programme::fromRecordLine(std::string_view line) {
    // The same as splitFields and readFrom, without a record in between: this runs for
    // every line of "tvguide.txt".
    forEachKeyValue(line, ProgrammeReader(*this));
}

int Programme::compareByStartAndChannel(const Programme& a, const Programme& b) {
    // Orders by start time, and programmes with equal starts by channel number.
    int c = a.dateTimeStart.compare(b.dateTimeStart);
    if (c != 0) return c;
    return a.channel < b.channel ? -1 : a.channel > b.channel ? 1 : 0;
}

void ProgrammeList::add(std::unique_ptr<Programme> item) { items_.push_back(std::move(item)); }

void ProgrammeList::clear() {
    // The index state is reset along with the list, so the next indexStarts rebuilds the index
    // from scratch.
    items_.clear();
    byStart_.clear();
    indexed_ = 0;
    lastIndexed_ = nullptr;
}

ProgrammeList::StartKey ProgrammeList::startKey(int channel, const FieldDateTime& start) {
    // The channel comes first in the key, and the rest is the start down to the minute; holdsSame
    // searches between two keys built with the same channel.
    return {channel, start.year, start.month, start.day, start.hour, start.minute};
}

// Brings the lookup up to the list: programmes added since the last merge are taken in;
// a list that was emptied or replaced behind its back is indexed anew.
void ProgrammeList::indexStarts() {
    // The list is treated as replaced when it has fewer items than were indexed, or when the item
    // at the last indexed position is no longer the one recorded then.
    if (indexed_ > items_.size() || (indexed_ > 0 && items_[indexed_ - 1].get() != lastIndexed_)) {
        byStart_.clear();
        indexed_ = 0;
    }
    for (; indexed_ < items_.size(); ++indexed_) {
        const Programme& p = *items_[indexed_];
        byStart_.emplace(startKey(p.channel, p.dateTimeStart), &p);
    }
    // Records the last item indexed, so that the next call can tell appended items from a replaced
    // list.
    lastIndexed_ = items_.empty() ? nullptr : items_.back().get();
}

// Whether a programme here isSameProgramme with `incoming`. That needs the same channel
// and, on CS channels, a start within five minutes (isWithin's bounds), elsewhere the same
// start: only the programmes between those bounds are asked.
bool ProgrammeList::holdsSame(const Programme& incoming, const ChannelTable& channels) const {
    const int channel = incoming.channel;
    // An unknown channel returns false, so mergeUnique adds such a programme without looking for a
    // match.
    if (channel < 0 || channel >= channels.count()) return false;
    const int kind = channels.item(channel).mode;
    FieldDateTime first(incoming.dateTimeStart);
    FieldDateTime last(incoming.dateTimeStart);
    if (kind == kKindCsAnalog || kind == kKindCsDigital) {
        // On CS channels the search window widens to 5 minutes either side of the start; elsewhere
        // it holds only the exact start.
        first.decMinutes(5);
        last.incMinutes(5);
    }
    const StartKey upper = startKey(channel, last);
    for (auto it = byStart_.lower_bound(startKey(channel, first));
         it != byStart_.end() && !(upper < it->first); ++it) {
        if (it->second->isSameProgramme(incoming, channels)) return true;
    }
    return false;
}

void ProgrammeList::mergeUnique(const ProgrammeList& source, const FieldDateTime& now,
                                const ChannelTable& channels) {
    if (&source == this) return;  // every programme is already here
    indexStarts();
    for (const auto& incoming : source.items_) {
        // Programmes that ended before `now` are not merged.
        if (incoming->dateTimeStop.compare(now) < 0) continue;
        if (holdsSame(*incoming, channels)) continue;
        auto copy = std::make_unique<Programme>();
        copy->assign(*incoming);
        applyReservedMark(*copy);
        add(std::move(copy));
        // The index is updated after each addition, so duplicates inside `source` itself are also
        // caught by later holdsSame calls.
        indexStarts();
    }
}
