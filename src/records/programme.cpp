#include "records/programme.h"

#include <bitset>
#include <cstdlib>

#include "records/channel_table.h"
#include "base/date_time.h"

namespace {

long long FloorDiv(long long a, long long b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Days since 1970-01-01 of a proleptic Gregorian date (month 1..12, day 1).
long long DaysFromCivil(long long y, long long m, long long d) {
    y -= m <= 2;
    long long era = FloorDiv(y, 400);
    long long yoe = y - era * 400;
    long long mp = (m + 9) % 12;
    long long doy = (153 * mp + 2) / 5 + d - 1;
    long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Field keys of the programme record, in file order; the marks follow.
enum Field : int {
    kTitle,
    kGenre,
    kGenruStr,
    kChannel,
    kDateTimeStart,
    kDateTimeStop,
    kComment,
    kExtensionIndex,
    kSubTitle,
    kTalkNo,
    kTalkMax,
    kReadTvGuide,
    kFirstMark,
    kFieldCount = kFirstMark + TvMarkCount
};

constexpr std::string_view kKeys[kFirstMark] = {
    "Title",   "Genre",          "GenruStr", "Channel", "DateTimeStart", "DateTimeStop",
    "Comment", "ExtensionIndex", "SubTitle", "TalkNo",  "TalkMax",       "ReadTvGuide"};

std::string_view KeyOf(int field) {
    return field < kFirstMark ? kKeys[field] : TvMarkDef(field - kFirstMark).Key;
}

// Keys usually come in file order, so the field after the last one is tried first.
int FieldOf(std::string_view key, int& expected) {
    if (expected < kFieldCount && SameTextNoCase(KeyOf(expected), key)) return expected++;
    for (int f = 0; f < kFieldCount; ++f) {
        if (SameTextNoCase(KeyOf(f), key)) {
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
void ForEachKeyValue(std::string_view line, Fn fn) {
    SjisString decoded;
    size_t start = 0;
    for (;;) {
        size_t comma = line.find(',', start);
        std::string_view piece = line.substr(
            start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        std::string_view text = piece;
        if (piece.find('&') != std::string_view::npos) {  // every escape starts with "&"
            decoded = TStringListEx::DecodeField(piece);
            text = decoded;
        }
        size_t eq = text.find('=');
        if (eq != std::string_view::npos) fn(text.substr(0, eq), text.substr(eq + 1));
        if (comma == std::string_view::npos) return;
        start = comma + 1;
    }
}

void ReadText(std::string_view value, SjisString& field) {
    if (!value.empty()) field.assign(value);
}

void ReadNumber(std::string_view value, int& field) {
    int v;
    if (ParseInt(value, v)) field = v;
}

void ReadBool(std::string_view value, bool& field) {
    int v = field ? 1 : 0;
    ReadNumber(value, v);
    field = v != 0;
}

void ReadDate(std::string_view value, TDataTvDateTime& field) {
    if (value.empty()) return;
    constexpr std::string_view keys[] = {"Yer", "Mon", "Day", "Hou", "Min"};
    int* fields[] = {&field.Yer, &field.Mon, &field.Day, &field.Hou, &field.Min};
    bool seen[5] = {};
    ForEachKeyValue(value, [&](std::string_view key, std::string_view v) {
        for (int k = 0; k < 5; ++k) {
            if (!SameTextNoCase(keys[k], key)) continue;
            if (!seen[k]) ReadNumber(v, *fields[k]);
            seen[k] = true;
            return;
        }
    });
}

// The record line escapes only CR LF, so a lone CR or LF would split the file line.
SjisString WithCrLfBreaks(const SjisString& text) {
    if (text.find_first_of("\r\n") == SjisString::npos) return text;
    SjisString out;
    out.reserve(text.size() + 8);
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

SjisString DateValue(const TDataTvDateTime& value) {
    TStringListEx nested;
    value.WriteTo(nested);
    return nested.JoinFields();
}

// Appends key=value to a record being built from scratch (keys are unique there).
void Put(TStringListEx& record, std::string_view key, const SjisString& value) {
    if (value.empty()) return;
    SjisString line;
    line.reserve(key.size() + 1 + value.size());
    line.append(key);
    line += '=';
    line += value;
    record.Lines.push_back(std::move(line));
}

// The stored fields as (key, value) pairs in file order, handed to `put`.
template <typename PutFn>
void WriteFields(const TDataTvItem& item, PutFn put) {
    put(kKeys[kTitle], WithCrLfBreaks(item.Title));
    put(kKeys[kGenre], std::to_string(item.Genre));
    put(kKeys[kGenruStr], WithCrLfBreaks(item.GenruStr));
    put(kKeys[kChannel], std::to_string(item.Channel));
    put(kKeys[kDateTimeStart], DateValue(item.DateTimeStart));
    put(kKeys[kDateTimeStop], DateValue(item.DateTimeStop));
    put(kKeys[kComment], WithCrLfBreaks(item.Comment));
    put(kKeys[kExtensionIndex], std::to_string(item.ExtensionIndex));
    put(kKeys[kSubTitle], WithCrLfBreaks(item.SubTitle));
    put(kKeys[kTalkNo], std::to_string(item.TalkNo));
    put(kKeys[kTalkMax], std::to_string(item.TalkMax));
    put(kKeys[kReadTvGuide], SjisString(item.ReadTvGuide ? "1" : "0"));
    for (int m = 0; m < TvMarkCount; ++m)
        put(TvMarkDef(m).Key, SjisString(item.Status.Value(m) ? "1" : "0"));
}

}  // namespace

void TDataTvDateTime::SetToGuideDayStart(const TDateTimeCtrl& now) {
    Assign(now);
    if (Hou < GuideSlotHours.front()) DecDays(1);
    Hou = GuideSlotHours.front();
    Min = 0;
}

bool TDataTvDateTime::NextGuideSlot() {
    size_t i = 0;
    while (i < GuideSlotHours.size() && GuideSlotHours[i] < Hou) ++i;
    if (i >= GuideSlotHours.size()) i = GuideSlotHours.size() - 1;
    if (i + 1 < GuideSlotHours.size()) {
        Hou = GuideSlotHours[i + 1];
        return false;
    }
    IncDays(1);
    Hou = GuideSlotHours.front();
    return true;
}

void TDataTvDateTime::ReadFrom(const TStringListEx& record) { ReadFields(record); }

void TDataTvDateTime::WriteTo(TStringListEx& record) const { WriteFields(record); }

bool TDataTvDateTime::IsValidDateTime() const {
    return Yer >= 1 && Yer <= 9999 && DateTime{Yer, Mon, Day, Hou, Min, 0}.IsValid();
}

long long TDataTvDateTime::LinearMinutes() const {
    long long months = static_cast<long long>(Mon) - 1;
    long long year = Yer + FloorDiv(months, 12);
    long long month = months - FloorDiv(months, 12) * 12 + 1;
    long long days = DaysFromCivil(year, month, 1) + (static_cast<long long>(Day) - 1);
    return days * 1440 + static_cast<long long>(Hou) * 60 + Min;
}

void TDataTvItem::Assign(const TDataTvItem& other) {
    if (this == &other) return;
    Title = other.Title;
    Genre = other.Genre;
    GenruStr = other.GenruStr;
    Channel = other.Channel;
    DateTimeStart.Assign(other.DateTimeStart);
    DateTimeStop.Assign(other.DateTimeStop);
    Reserved = other.Reserved;
    ReservedRdIndex = other.ReservedRdIndex;
    Comment = other.Comment;
    ExtensionIndex = other.ExtensionIndex;
    SubTitle = other.SubTitle;
    TalkNo = other.TalkNo;
    TalkMax = other.TalkMax;
    Status.Assign(other.Status);
    ReadTvGuide = other.ReadTvGuide;
}

bool TDataTvItem::IsSameProgramme(const TDataTvItem& other,
                                  const TConfigChannelItems& channels) const {
    if (Channel != other.Channel || Channel < 0 || Channel >= channels.Count()) return false;
    int kind = channels.Item(Channel).Mode;
    if (kind == kKindCsAnalog || kind == kKindCsDigital) {
        return DateTimeStart.IsWithin(other.DateTimeStart, 5) &&
               std::abs(DurationMinutes() - other.DurationMinutes()) < 7;
    }
    return DateTimeStart.Compare(other.DateTimeStart) == 0;
}

int TDataTvItem::DurationMinutes() const {
    // The time-of-day part of a negative span counts its magnitude.
    long long span = DateTimeStop.LinearMinutes() - DateTimeStart.LinearMinutes();
    if (span < 0) span = -span;
    return static_cast<int>(span % 1440);
}

void TDataTvItem::CopyFrom(const TDataTvItem& source, int mode) {
    if (mode == 0) {
        DateTimeStart.Assign(source.DateTimeStart);
        DateTimeStop.Assign(source.DateTimeStop);
        Genre = source.Genre;
        if (GenruStr.empty()) GenruStr = source.GenruStr;
        Channel = source.Channel;
        if (Title.empty()) Title = source.Title;
        Reserved = source.Reserved;
        ExtensionIndex = source.ExtensionIndex;
        if (!source.Comment.empty()) Comment = source.Comment;
        ReadTvGuide = true;
    } else if (mode == 1 || mode == 2) {
        // Times confirmed by the terrestrial guide are never moved by a CS guide.
        if (!ReadTvGuide) {
            DateTimeStart.Assign(source.DateTimeStart);
            DateTimeStop.Assign(source.DateTimeStop);
        }
        GenruStr = source.GenruStr;
        Channel = source.Channel;
        Title = source.Title;
        Comment = source.Comment;
        SubTitle = source.SubTitle;
        TalkNo = source.TalkNo;
        TalkMax = source.TalkMax;
    }
    Status.MergeOr(source.Status);
}

namespace {

// Reads one field of the programme record; as with keyed reading the first line of a
// key wins.
class TDataTvItemReader {
public:
    explicit TDataTvItemReader(TDataTvItem& item) : item_(item) {}

    void operator()(std::string_view key, std::string_view value) {
        int field = FieldOf(key, expected_);
        if (field < 0 || seen_[static_cast<size_t>(field)]) return;
        seen_[static_cast<size_t>(field)] = true;
        switch (field) {
            case kTitle:
                ReadText(value, item_.Title);
                break;
            case kGenre:
                ReadNumber(value, item_.Genre);
                break;
            case kGenruStr:
                ReadText(value, item_.GenruStr);
                break;
            case kChannel:
                ReadNumber(value, item_.Channel);
                break;
            case kDateTimeStart:
                ReadDate(value, item_.DateTimeStart);
                break;
            case kDateTimeStop:
                ReadDate(value, item_.DateTimeStop);
                break;
            case kComment:
                ReadText(value, item_.Comment);
                break;
            case kExtensionIndex:
                ReadNumber(value, item_.ExtensionIndex);
                break;
            case kSubTitle:
                ReadText(value, item_.SubTitle);
                break;
            case kTalkNo:
                ReadNumber(value, item_.TalkNo);
                break;
            case kTalkMax:
                ReadNumber(value, item_.TalkMax);
                break;
            case kReadTvGuide:
                ReadBool(value, item_.ReadTvGuide);
                break;
            default:
                ReadBool(value, item_.Status.Mark(field - kFirstMark).Value);
                break;
        }
    }

private:
    TDataTvItem& item_;
    std::bitset<kFieldCount> seen_;
    int expected_ = 0;
};

}  // namespace

void TDataTvItem::ReadFrom(const TStringListEx& record) {
    TDataTvItemReader read(*this);
    for (const SjisString& line : record.Lines) {
        size_t eq = line.find('=');
        if (eq == SjisString::npos) continue;
        std::string_view text = line;
        read(text.substr(0, eq), text.substr(eq + 1));
    }
}

void TDataTvItem::WriteTo(TStringListEx& record) const {
    WriteFields(*this, [&](std::string_view key, const SjisString& value) {
        record.WriteString(key, value);
    });
}

SjisString TDataTvItem::ToRecordLine() const {
    TStringListEx record;
    record.Lines.reserve(kFieldCount);
    WriteFields(*this,
                [&](std::string_view key, const SjisString& value) { Put(record, key, value); });
    return record.JoinFields();
}

void TDataTvItem::FromRecordLine(std::string_view line) {
    // The same as SplitFields and ReadFrom, without a record in between: this runs for
    // every line of "tvguide.txt".
    ForEachKeyValue(line, TDataTvItemReader(*this));
}

int TDataTvItem::CompareByStartAndChannel(const TDataTvItem& a, const TDataTvItem& b) {
    int c = a.DateTimeStart.Compare(b.DateTimeStart);
    if (c != 0) return c;
    return a.Channel < b.Channel ? -1 : a.Channel > b.Channel ? 1 : 0;
}

void TDataTvItems::Add(std::unique_ptr<TDataTvItem> item) { items_.push_back(std::move(item)); }

void TDataTvItems::Clear() { items_.clear(); }

void TDataTvItems::MergeUnique(const TDataTvItems& source, const TDateTimeCtrl& now,
                               const TConfigChannelItems& channels) {
    if (&source == this) return;  // every programme is already here
    for (const auto& incoming : source.items_) {
        if (incoming->DateTimeStop.Compare(now) < 0) continue;
        bool known = false;
        for (const auto& mine : items_) {
            if (mine->IsSameProgramme(*incoming, channels)) {
                known = true;
                break;
            }
        }
        if (known) continue;
        auto copy = std::make_unique<TDataTvItem>();
        copy->Assign(*incoming);
        ApplyReservedMark(*copy);
        Add(std::move(copy));
    }
}
