/*
 * Keeps one fixed table of the thirteen marks and builds every per-mark behaviour on it: a
 * ProgrammeMark stores only its position and looks its key up in the table, and ProgrammeMarks
 * holds the thirteen positions in table order. The CP932 captions and letters are converted from
 * the table's UTF-8 texts on first use and then shared. Reading, writing and record-line
 * conversion go through KeyedRecord under each mark's key, while setFromIcons sets marks from a
 * guide page's text by searching it for the table's icon names.
 */
#include "records/programme_marks.h"

#include <vector>

namespace {

// Row i is mark position i, so this order must match MarkKind. Rows with an empty icon are never
// touched by setFromIcons.
constexpr std::array<MarkDefinition, MarkCount> kMarks{{
    {"Extended", "延長", "延", 0x000000, ""},
    {"TalkFirst", "新作", "新", 0xFF0000, "new.gif"},
    {"TalkLast", "最終回", "終", 0x0000FF, "end.gif"},
    {"TalkRe", "再放送", "再", 0x00FFFF, "/re.gif"},
    {"TalkStereo", "ステレオ", "Ｓ", 0x800080, "stereo.gif"},
    {"TalkBilingual", "二カ国語", "英", 0x800080, "/2e.gif"},
    {"TalkTajyu", "音声多重", "多", 0x008000, "tajyu.gif"},
    {"TalkMoji", "文字放送", "文", 0x008000, "/moji.gif"},
    {"TalkHiVision", "ハイビジョン", "Hv", 0x808080, "/hv.gif"},
    {"TalkNews", "ニュース", "Ｎ", 0x00FFFF, "/n.gif"},
    {"TalkFukikae", "吹き替え", "吹替", 0x0000FF, "fukikae.gif"},
    {"TalkWeather", "天気予報", "天", 0x008000, "/w.gif"},
    {"TalkNoMoney", "無料放送", "無", 0x800000, ""},
}};

// Parallel vectors indexed by mark position, filled in table order.
struct SjisTexts {
    std::vector<SjisString> captions, letters;
    SjisTexts() {
        for (const auto& m : kMarks) {
            captions.push_back(J(m.captionUtf8));
            letters.push_back(J(m.letterUtf8));
        }
    }
};

// A function-local static, so the conversion runs once, on the first caption or letter request.
const SjisTexts& texts() {
    static const SjisTexts texts;
    return texts;
}

}  // namespace

// No bounds check: `index` must be 0..12.
const MarkDefinition& markDefinition(int index) { return kMarks[static_cast<size_t>(index)]; }
const SjisString& markCaption(int index) { return texts().captions[static_cast<size_t>(index)]; }
const SjisString& markLetter(int index) { return texts().letters[static_cast<size_t>(index)]; }

// Each item learns its position here; without it every name() would resolve to the first key.
ProgrammeMarks::ProgrammeMarks() {
    for (int i = 0; i < MarkCount; ++i)
        items_[static_cast<size_t>(i)].index_ = static_cast<std::uint8_t>(i);
}

// Only values are copied; both sets already hold the same positions.
void ProgrammeMarks::assign(const ProgrammeMarks& other) {
    for (int i = 0; i < MarkCount; ++i) mark(i).assign(other.mark(i));
}

void ProgrammeMarks::mergeOr(const ProgrammeMarks& other) {
    for (int i = 0; i < MarkCount; ++i) mark(i).value = value(i) || other.value(i);
}

bool ProgrammeMarks::intersects(const ProgrammeMarks& other) const {
    for (int i = 0; i < MarkCount; ++i)
        if (value(i) && other.value(i)) return true;
    return false;
}

bool ProgrammeMarks::equals(const ProgrammeMarks& other) const {
    for (int i = 0; i < MarkCount; ++i)
        if (value(i) != other.value(i)) return false;
    return true;
}

bool ProgrammeMarks::any() const {
    for (const auto& item : items_)
        if (item.value) return true;
    return false;
}

void ProgrammeMarks::clearAll() {
    for (auto& item : items_) item.value = false;
}

// The current value is the default, so a missing key keeps it; any nonzero number turns the mark
// on.
void ProgrammeMarks::readFrom(const KeyedRecord& record) {
    for (auto& item : items_) item.value = record.readInteger(item.name(), item.value ? 1 : 0) != 0;
}

void ProgrammeMarks::writeTo(KeyedRecord& record) const {
    for (const auto& item : items_) record.writeString(item.name(), item.value ? "1" : "0");
}

SjisString ProgrammeMarks::toRecordLine() const {
    KeyedRecord record;
    writeTo(record);
    return record.joinFields();
}

void ProgrammeMarks::fromRecordLine(std::string_view line) {
    KeyedRecord record;
    record.splitFields(line);
    readFrom(record);
}

// A plain substring search, so an icon name that begins with "/" matches only where the page has
// that slash before it.
void ProgrammeMarks::setFromIcons(std::string_view pageText) {
    for (auto& item : items_) {
        std::string_view icon = markDefinition(item.index()).icon;
        if (!icon.empty()) item.value = pageText.find(icon) != std::string_view::npos;
    }
}

SjisString ProgrammeMarks::letters() const {
    SjisString out;
    for (const auto& item : items_)
        if (item.value) out += markLetter(item.index());
    return out;
}
