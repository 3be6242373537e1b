#include "records/recorder_models.h"

#include <cstdio>
#include <initializer_list>

#include "records/definitions_file.h"
#include "records/settings_file.h"

namespace {

std::vector<SjisString> Texts(std::initializer_list<const char*> utf8) {
    std::vector<SjisString> out;
    out.reserve(utf8.size());
    for (const char* t : utf8) out.push_back(J(t));
    return out;
}

// "MN2.0", "MN2.2", ... "MN9.2" (or with a blank after "MN"), 37 entries.
void AppendMn(std::vector<SjisString>& out, const char* prefix) {
    for (int tenths = 20; tenths <= 92; tenths += 2) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%s%d.%d", prefix, tenths / 10, tenths % 10);
        out.emplace_back(buf);
    }
}

int LastMatch(const std::vector<SjisString>& list, std::string_view name, int def) {
    int found = def;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == name) found = static_cast<int>(i);
    return found;
}

}  // namespace

void TRdDefineItem::ReadFrom(const TStringListEx& r) {
    Folder = r.ReadFlag("Folder", Folder);
    Name = r.ReadString("Name", Name);
    Aspect = r.ReadFlag("Aspect", Aspect);
    DvdChapter = r.ReadFlag("DvdChapter", DvdChapter);
    AudioAutoChapter = r.ReadFlag("AudioAutoChapter", AudioAutoChapter);
    AudioLine = r.ReadFlag("AudioLine", AudioLine);
    NetNaviVer = r.ReadInteger("NetNaviVer", NetNaviVer);
    RateVer = r.ReadInteger("RateVer", RateVer);
    EncoderMax = r.ReadInteger("EncoderMax", EncoderMax);
    UseBsAnalog = r.ReadFlag("UseBsAnalog", UseBsAnalog);
    ExternalLineMax = r.ReadInteger("ExternalLineMax", ExternalLineMax);
    LinkageCsAnalog = r.ReadFlag("LinkageCsAnalog", LinkageCsAnalog);
    NetNaviSelectStyle = r.ReadFlag("NetNaviSelectStyle", NetNaviSelectStyle);
    Ex5 = r.ReadFlag("Ex5", Ex5);
}

void TRdDefineItems::Load(const TStringListKey& definitions) {
    Clear();
    const TStringListEx* section = definitions.Section("RD");
    if (!section) return;
    for (const SjisString& line : section->Lines) {
        // A blank line is not a model; taking it would shift every later index.
        if (line.empty()) continue;
        TStringListEx record;
        record.SplitFields(line);
        Add().ReadFrom(record);
    }
}

void TRdDefineItems::Load(const TDataDef& definitions) { Load(definitions.Store()); }

TRdDefineItem& TRdDefineItems::Add() {
    items_.push_back(std::make_unique<TRdDefineItem>());
    return *items_.back();
}

int TRdDefineItems::IndexOfName(std::string_view name) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->Name == name) return static_cast<int>(i);
    return -1;
}

const std::vector<SjisString>& RateNames() {
    static const std::vector<SjisString> t = [] {
        std::vector<SjisString> v =
            Texts({"SP4.4/4.6", "LP2.0/2.2", "ｼﾞｬｽﾄ", "MN1.0", "MN1.4", "A1", "A2", "DL"});
        AppendMn(v, "MN");
        return v;
    }();
    return t;
}

const std::vector<SjisString>& RateCodes() {
    static const std::vector<SjisString> t = [] {
        std::vector<SjisString> v = {"1", "2", "4", "1000", "1400", "4", "5", "6"};
        for (int code = 2000; code <= 9200; code += 200) v.push_back(std::to_string(code));
        return v;
    }();
    return t;
}

const std::vector<SjisString>& RateFormCodes() {
    static const std::vector<SjisString> t = [] {
        std::vector<SjisString> v = {"1", "2", "4", "5", "7", "9201", "1000", "1400"};
        for (int code = 2000; code <= 9200; code += 200) v.push_back(std::to_string(code));
        return v;
    }();
    return t;
}

const std::vector<SjisString>& RateChoiceNames(int row) {
    static const std::vector<SjisString> row0 = [] {
        std::vector<SjisString> v = Texts({"SP4.4/4.6", "LP2.0/2.2", "ｼﾞｬｽﾄ", "MN 1.4"});
        AppendMn(v, "MN ");
        v.emplace_back();
        return v;
    }();
    static const std::vector<SjisString> row1 = [] {
        std::vector<SjisString> v = Texts({"SP4.4/4.6", "LP2.0/2.2", "ｼﾞｬｽﾄ", "MN 1.0", "MN 1.4"});
        AppendMn(v, "MN ");
        return v;
    }();
    return row == 1 ? row1 : row0;
}

const std::vector<int>& RateChoiceIndexes(int row) {
    static const std::vector<int> row0 = [] {
        std::vector<int> v = {0, 1, 2, 4};
        for (int i = 8; i <= 44; ++i) v.push_back(i);
        v.push_back(44);
        return v;
    }();
    static const std::vector<int> row1 = [] {
        std::vector<int> v = {0, 1, 2, 3, 4};
        for (int i = 8; i <= 44; ++i) v.push_back(i);
        return v;
    }();
    return row == 1 ? row1 : row0;
}

const std::vector<SjisString>& MediumNames() {
    static const std::vector<SjisString> t = Texts({"HDD", "DVD", "AB面"});
    return t;
}

const std::vector<SjisString>& MediumCodes() {
    static const std::vector<SjisString> t = {"0", "1", "2"};
    return t;
}

const std::vector<SjisString>& AudioNames(int row) {
    static const std::vector<SjisString> row0 = {"M1", "M2", "L-PCM"};
    static const std::vector<SjisString> row1 = {"D1", "D2", "L-PCM"};
    return row == 1 ? row1 : row0;
}

const std::vector<SjisString>& AudioCodes() {
    static const std::vector<SjisString> t = {"1", "2", "3"};
    return t;
}

const std::vector<SjisString>& DvdrNames() {
    static const std::vector<SjisString> t = Texts({"切り", "主音声", "副音声"});
    return t;
}

const std::vector<SjisString>& DvdrCodes() {
    static const std::vector<SjisString> t = {"1", "4", "5"};
    return t;
}

const std::vector<SjisString>& AspectNames() {
    static const std::vector<SjisString> t = {"4:3", "16:9"};
    return t;
}

const std::vector<SjisString>& AspectCodes() {
    static const std::vector<SjisString> t = {"1", "2"};
    return t;
}

const std::vector<SjisString>& AudioChapterNames() {
    static const std::vector<SjisString> t = Texts({"切り", "入り"});
    return t;
}

const std::vector<SjisString>& AudioChapterCodes() {
    static const std::vector<SjisString> t = {"0", "1"};
    return t;
}

const std::vector<SjisString>& LineAudioNames() {
    static const std::vector<SjisString> t = Texts({"ステレオ", "Ｌ", "Ｒ", "主＋副"});
    return t;
}

const std::vector<SjisString>& LineAudioCodes() {
    static const std::vector<SjisString> t = {"1", "2", "3", "4"};
    return t;
}

const std::vector<SjisString>& DvdChapterNames() {
    static const std::vector<SjisString> t = Texts({"切", "５分", "１０分", "１５分", "２０分"});
    return t;
}

const std::vector<SjisString>& DvdChapterCodes() {
    static const std::vector<SjisString> t = {"0", "4", "8", "12", "16"};
    return t;
}

const std::vector<SjisString>& PriorityNames() {
    static const std::vector<SjisString> t = Texts({"優先", "非優先", "ﾕｰｻﾞｰ予約"});
    return t;
}

const std::vector<SjisString>& AutoDeleteCodes() {
    static const std::vector<SjisString> t = {"0", "254"};
    return t;
}

const std::vector<SjisString>& SportExtNames() {
    static const std::vector<SjisString> t = Texts({"しない", "自動", "30分", "60分", "120分"});
    return t;
}

const std::vector<SjisString>& SportExtCodes() {
    static const std::vector<SjisString> t = {"0", "1", "2", "3", "4"};
    return t;
}

const std::vector<SjisString>& RdGenruNames() {
    static const std::vector<SjisString> t =
        Texts({"映画", "音楽", "ドラマ", "アニメ／特撮", "スポーツ", "ドキュメンタリ／教養",
               "劇場／公演", "趣味教育", "バラエティ", "他", "なし"});
    return t;
}

const std::vector<SjisString>& TvGenruNames() {
    static const std::vector<SjisString> t =
        Texts({"映画", "音楽", "ドラマ", "アニメ・キッズ", "スポーツ", "ドキュメンタリ", "劇場",
               "趣味", "バラエティー", "その他", "なし"});
    return t;
}

const std::vector<SjisString>& RepeatNames() {
    static const std::vector<SjisString> t =
        Texts({"当日のみ", "毎週日曜日", "毎週月曜日", "毎週火曜日", "毎週水曜日", "毎週木曜日",
               "毎週金曜日", "毎週土曜日", "毎日", "月～木曜日", "月～金曜日", "月～土曜日"});
    return t;
}

const std::vector<SjisString>& RepeatCodes() {
    static const std::vector<SjisString> t = {"",  "1", "2",  "3", "4", "5",
                                              "6", "7", "11", "8", "9", "10"};
    return t;
}

const SjisString& RateName(int position) { return RateNames().at(static_cast<size_t>(position)); }

int RatePosition(std::string_view name) { return LastMatch(RateNames(), name, 0); }

const SjisString& AudioName(int position) {
    return AudioNames(0).at(static_cast<size_t>(position));
}

int AudioPosition(std::string_view name) {
    int found = LastMatch(AudioNames(0), name, -1);
    int second = LastMatch(AudioNames(1), name, -1);
    if (second >= 0) found = second;
    return found < 0 ? 0 : found;
}

int MediumPosition(std::string_view name) { return LastMatch(MediumNames(), name, 0); }
