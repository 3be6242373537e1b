#pragma once
// The thirteen attribute marks a programme can carry (extension, new series, final
// episode, re-run, ...), with the table of their keys, captions, letters, colours and
// the icon names that reveal them in guide pages.

#include <array>
#include <cstdint>
#include <string_view>

#include "base/keyed_record.h"
#include "base/text_encoding.h"

// Positions of the marks; the order is the file order and the drawing order.
enum MarkKind : int {
    MarkExtended = 0,
    MarkNewSeries = 1,
    MarkFinal = 2,
    MarkRerun = 3,
    MarkStereo = 4,
    MarkBilingual = 5,
    MarkMultiplexAudio = 6,
    MarkTeletext = 7,
    MarkHiVision = 8,
    MarkNews = 9,
    MarkDubbed = 10,
    MarkWeather = 11,
    MarkFree = 12,
};
inline constexpr int MarkCount = 13;

// One row of the mark table. Texts are UTF-8 here (program text); use markCaption /
// markLetter for the CP932 form the views draw.
struct MarkDefinition {
    std::string_view key;          // key in files ("Extended", "TalkFirst", ...)
    std::string_view captionUtf8;  // display name for settings screens
    std::string_view letterUtf8;   // what the list and grid draw
    std::uint32_t colour;          // background, 0xRRGGBB
    std::string_view icon;         // substring of a guide page cell; empty: none
};

// The table row of mark `index` (0..12).
const MarkDefinition& markDefinition(int index);
// CP932 caption and letter of mark `index`, converted once.
const SjisString& markCaption(int index);
const SjisString& markLetter(int index);

// One mark: its value and its key. The key is fixed by the position, so the item
// stores only the position (a cache holds tens of thousands of mark sets).
class ProgrammeMark final {
public:
    bool value = false;

    std::string_view name() const { return markDefinition(index_).key; }
    int index() const { return index_; }
    // Copies the value only; the key stays.
    void assign(const ProgrammeMark& other) { value = other.value; }

private:
    friend class ProgrammeMarks;
    std::uint8_t index_ = 0;
};

// Always exactly the thirteen marks, in table order.
class ProgrammeMarks final {
public:
    ProgrammeMarks();

    static constexpr int count() { return MarkCount; }
    ProgrammeMark& mark(int index) { return items_[static_cast<size_t>(index)]; }
    const ProgrammeMark& mark(int index) const { return items_[static_cast<size_t>(index)]; }
    bool value(int index) const { return mark(index).value; }
    void setValue(int index, bool value) { mark(index).value = value; }

    void assign(const ProgrammeMarks& other);
    // Each mark becomes on when it is on here or there (a mark once seen stays on).
    void mergeOr(const ProgrammeMarks& other);
    bool intersects(const ProgrammeMarks& other) const;
    bool equals(const ProgrammeMarks& other) const;
    bool operator==(const ProgrammeMarks& other) const { return equals(other); }
    bool any() const;
    void clearAll();

    // Each mark under its key as "0" or "1"; a missing or unreadable key keeps the value.
    void readFrom(const KeyedRecord& record);
    void writeTo(KeyedRecord& record) const;
    // The keyed record joined into one record line (as nested in a preset's "LinkStatus").
    SjisString toRecordLine() const;
    void fromRecordLine(std::string_view line);

    // Marks with an icon name become on when the name occurs in `pageText`, off when
    // it does not; marks without an icon (0 and 12) are left alone.
    void setFromIcons(std::string_view pageText);

    // The CP932 letters of the marks that are on, in table order (e.g. "新再Ｓ").
    SjisString letters() const;

private:
    std::array<ProgrammeMark, MarkCount> items_;
};
