#include "records/programme_marks.h"

#include <vector>

namespace {

constexpr std::array<TTvMarkDef, TvMarkCount> kMarks{{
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

struct SjisTexts {
    std::vector<SjisString> Captions, Letters;
    SjisTexts() {
        for (const auto& m : kMarks) {
            Captions.push_back(J(m.CaptionUtf8));
            Letters.push_back(J(m.LetterUtf8));
        }
    }
};

const SjisTexts& Texts() {
    static const SjisTexts texts;
    return texts;
}

}  // namespace

const TTvMarkDef& TvMarkDef(int index) { return kMarks[static_cast<size_t>(index)]; }
const SjisString& TvMarkCaption(int index) { return Texts().Captions[static_cast<size_t>(index)]; }
const SjisString& TvMarkLetter(int index) { return Texts().Letters[static_cast<size_t>(index)]; }

TTvScheduleStatus::TTvScheduleStatus() {
    for (int i = 0; i < TvMarkCount; ++i)
        items_[static_cast<size_t>(i)].index_ = static_cast<std::uint8_t>(i);
}

void TTvScheduleStatus::Assign(const TTvScheduleStatus& other) {
    for (int i = 0; i < TvMarkCount; ++i) Mark(i).Assign(other.Mark(i));
}

void TTvScheduleStatus::MergeOr(const TTvScheduleStatus& other) {
    for (int i = 0; i < TvMarkCount; ++i) Mark(i).Value = Value(i) || other.Value(i);
}

bool TTvScheduleStatus::Intersects(const TTvScheduleStatus& other) const {
    for (int i = 0; i < TvMarkCount; ++i)
        if (Value(i) && other.Value(i)) return true;
    return false;
}

bool TTvScheduleStatus::Equals(const TTvScheduleStatus& other) const {
    for (int i = 0; i < TvMarkCount; ++i)
        if (Value(i) != other.Value(i)) return false;
    return true;
}

bool TTvScheduleStatus::Any() const {
    for (const auto& item : items_)
        if (item.Value) return true;
    return false;
}

void TTvScheduleStatus::ClearAll() {
    for (auto& item : items_) item.Value = false;
}

void TTvScheduleStatus::ReadFrom(const TStringListEx& record) {
    for (auto& item : items_) item.Value = record.ReadInteger(item.Name(), item.Value ? 1 : 0) != 0;
}

void TTvScheduleStatus::WriteTo(TStringListEx& record) const {
    for (const auto& item : items_) record.WriteString(item.Name(), item.Value ? "1" : "0");
}

SjisString TTvScheduleStatus::ToRecordLine() const {
    TStringListEx record;
    WriteTo(record);
    return record.JoinFields();
}

void TTvScheduleStatus::FromRecordLine(std::string_view line) {
    TStringListEx record;
    record.SplitFields(line);
    ReadFrom(record);
}

void TTvScheduleStatus::SetFromIcons(std::string_view pageText) {
    for (auto& item : items_) {
        std::string_view icon = TvMarkDef(item.Index()).Icon;
        if (!icon.empty()) item.Value = pageText.find(icon) != std::string_view::npos;
    }
}

SjisString TTvScheduleStatus::Letters() const {
    SjisString out;
    for (const auto& item : items_)
        if (item.Value) out += TvMarkLetter(item.Index());
    return out;
}
