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
enum TvMark : int {
    MarkExtended = 0,
    MarkTalkFirst = 1,
    MarkTalkLast = 2,
    MarkTalkRe = 3,
    MarkTalkStereo = 4,
    MarkTalkBilingual = 5,
    MarkTalkTajyu = 6,
    MarkTalkMoji = 7,
    MarkTalkHiVision = 8,
    MarkTalkNews = 9,
    MarkTalkFukikae = 10,
    MarkTalkWeather = 11,
    MarkTalkNoMoney = 12,
};
inline constexpr int TvMarkCount = 13;

// One row of the mark table. Texts are UTF-8 here (program text); use TvMarkCaption /
// TvMarkLetter for the CP932 form the views draw.
struct TTvMarkDef {
    std::string_view key;          // key in files ("Extended", "TalkFirst", ...)
    std::string_view captionUtf8;  // display name for settings screens
    std::string_view letterUtf8;   // what the list and grid draw
    std::uint32_t colour;          // background, 0xRRGGBB
    std::string_view icon;         // substring of a guide page cell; empty: none
};

// The table row of mark `index` (0..12).
const TTvMarkDef& tvMarkDef(int index);
// CP932 caption and letter of mark `index`, converted once.
const SjisString& tvMarkCaption(int index);
const SjisString& tvMarkLetter(int index);

// One mark: its value and its key. The key is fixed by the position, so the item
// stores only the position (a cache holds tens of thousands of mark sets).
class TTvScheduleStatuseItem final {
public:
    bool value = false;

    std::string_view name() const { return tvMarkDef(index_).key; }
    int index() const { return index_; }
    // Copies the value only; the key stays.
    void assign(const TTvScheduleStatuseItem& other) { value = other.value; }

private:
    friend class TTvScheduleStatus;
    std::uint8_t index_ = 0;
};

// Always exactly the thirteen marks, in table order.
class TTvScheduleStatus final {
public:
    TTvScheduleStatus();

    static constexpr int count() { return TvMarkCount; }
    TTvScheduleStatuseItem& mark(int index) { return items_[static_cast<size_t>(index)]; }
    const TTvScheduleStatuseItem& mark(int index) const {
        return items_[static_cast<size_t>(index)];
    }
    bool value(int index) const { return mark(index).value; }
    void setValue(int index, bool value) { mark(index).value = value; }

    void assign(const TTvScheduleStatus& other);
    // Each mark becomes on when it is on here or there (a mark once seen stays on).
    void mergeOr(const TTvScheduleStatus& other);
    bool intersects(const TTvScheduleStatus& other) const;
    bool equals(const TTvScheduleStatus& other) const;
    bool operator==(const TTvScheduleStatus& other) const { return equals(other); }
    bool any() const;
    void clearAll();

    // Each mark under its key as "0" or "1"; a missing or unreadable key keeps the value.
    void readFrom(const TStringListEx& record);
    void writeTo(TStringListEx& record) const;
    // The keyed record joined into one record line (as nested in a preset's "LinkStatus").
    SjisString toRecordLine() const;
    void fromRecordLine(std::string_view line);

    // Marks with an icon name become on when the name occurs in `pageText`, off when
    // it does not; marks without an icon (0 and 12) are left alone.
    void setFromIcons(std::string_view pageText);

    // The CP932 letters of the marks that are on, in table order (e.g. "新再Ｓ").
    SjisString letters() const;

private:
    std::array<TTvScheduleStatuseItem, TvMarkCount> items_;
};
