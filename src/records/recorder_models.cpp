/*
 * Loads the recorder models from the "RD" section, one keyed record per non-blank line, and
 * defines the fixed recording-option tables. Each table is a function-local static built on first
 * call, with UTF-8 texts converted to CP932 by J. The name and code tables are parallel by
 * position, and the lookup helpers map a displayed name back to its position.
 */
#include "records/recorder_models.h"

#include <cstdio>
#include <initializer_list>

#include "records/definitions_file.h"
#include "records/settings_file.h"

namespace {

// Order is kept, so position i of the result is literal i.
std::vector<SjisString> texts(std::initializer_list<const char*> utf8) {
    std::vector<SjisString> out;
    out.reserve(utf8.size());
    for (const char* t : utf8) out.push_back(J(t));
    return out;
}

// "MN2.0", "MN2.2", ... "MN9.2" (or with a blank after "MN"), 37 entries.
void appendMn(std::vector<SjisString>& out, const char* prefix) {
    // Tenths 20..92 in steps of 2 give 37 entries: 22 becomes "MN2.2" and 92 becomes "MN9.2".
    for (int tenths = 20; tenths <= 92; tenths += 2) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%s%d.%d", prefix, tenths / 10, tenths % 10);
        out.emplace_back(buf);
    }
}

// Scans the whole list so the last equal entry wins; `def` is returned when nothing matches.
int lastMatch(const std::vector<SjisString>& list, std::string_view name, int def) {
    int found = def;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == name) found = static_cast<int>(i);
    return found;
}

}  // namespace

// "RateVer" fills rateRow, which selects the row passed to rateChoiceNames and rateChoiceIndexes.
void RecorderModel::readFrom(const KeyedRecord& r) {
    folder = r.readFlag("Folder", folder);
    name = r.readString("Name", name);
    aspect = r.readFlag("Aspect", aspect);
    dvdChapter = r.readFlag("DvdChapter", dvdChapter);
    audioAutoChapter = r.readFlag("AudioAutoChapter", audioAutoChapter);
    audioLine = r.readFlag("AudioLine", audioLine);
    netNaviVersion = r.readInteger("NetNaviVer", netNaviVersion);
    rateRow = r.readInteger("RateVer", rateRow);
    encoderMax = r.readInteger("EncoderMax", encoderMax);
    useBsAnalog = r.readFlag("UseBsAnalog", useBsAnalog);
    externalLineMax = r.readInteger("ExternalLineMax", externalLineMax);
    linkageCsAnalog = r.readFlag("LinkageCsAnalog", linkageCsAnalog);
    netNaviSelectStyle = r.readFlag("NetNaviSelectStyle", netNaviSelectStyle);
    ex5 = r.readFlag("Ex5", ex5);
}

// Clearing first means a file without an "RD" section leaves the list empty rather than stale.
void RecorderModels::load(const SectionedText& definitions) {
    clear();
    const KeyedRecord* section = definitions.section("RD");
    if (!section) return;
    for (const SjisString& line : section->lines) {
        // A blank line is not a model; taking it would shift every later index.
        if (line.empty()) continue;
        KeyedRecord record;
        record.splitFields(line);
        add().readFrom(record);
    }
}

void RecorderModels::load(const DefinitionsFile& definitions) { load(definitions.store()); }

// Models are held by unique_ptr, so a reference returned here stays valid when later adds grow the
// vector.
RecorderModel& RecorderModels::add() {
    items_.push_back(std::make_unique<RecorderModel>());
    return *items_.back();
}

// Unlike lastMatch, the first equal name wins here.
int RecorderModels::indexOfName(std::string_view name) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->name == name) return static_cast<int>(i);
    return -1;
}

// The 8 fixed names plus 37 MN names give the 45 rate positions, and rateCodes and rateFormCodes
// are laid out the same way. For example, position 8 is "MN2.0" with code "2000", and position 44
// is "MN9.2" with code "9200".
const std::vector<SjisString>& rateNames() {
    static const std::vector<SjisString> t = [] {
        std::vector<SjisString> v =
            texts({"SP4.4/4.6", "LP2.0/2.2", "ｼﾞｬｽﾄ", "MN1.0", "MN1.4", "A1", "A2", "DL"});
        appendMn(v, "MN");
        return v;
    }();
    return t;
}

const std::vector<SjisString>& rateCodes() {
    static const std::vector<SjisString> t = [] {
        std::vector<SjisString> v = {"1", "2", "4", "1000", "1400", "4", "5", "6"};
        for (int code = 2000; code <= 9200; code += 200) v.push_back(std::to_string(code));
        return v;
    }();
    return t;
}

// Differs from rateCodes only in the first eight codes; from position 8 on, both run 2000..9200.
const std::vector<SjisString>& rateFormCodes() {
    static const std::vector<SjisString> t = [] {
        std::vector<SjisString> v = {"1", "2", "4", "5", "7", "9201", "1000", "1400"};
        for (int code = 2000; code <= 9200; code += 200) v.push_back(std::to_string(code));
        return v;
    }();
    return t;
}

// Row 0 is 4 fixed names, 37 MN names and a trailing empty entry, 42 in all. Row 1 is 5 fixed
// names and 37 MN names, also 42. Entry i pairs with entry i of rateChoiceIndexes for the same
// row.
const std::vector<SjisString>& rateChoiceNames(int row) {
    static const std::vector<SjisString> row0 = [] {
        std::vector<SjisString> v = texts({"SP4.4/4.6", "LP2.0/2.2", "ｼﾞｬｽﾄ", "MN 1.4"});
        appendMn(v, "MN ");
        v.emplace_back();
        return v;
    }();
    static const std::vector<SjisString> row1 = [] {
        std::vector<SjisString> v = texts({"SP4.4/4.6", "LP2.0/2.2", "ｼﾞｬｽﾄ", "MN 1.0", "MN 1.4"});
        appendMn(v, "MN ");
        return v;
    }();
    return row == 1 ? row1 : row0;
}

// Row 0's indexes are 0,1,2,4, then 8..44, then 44 again for the empty entry, so row 0's "MN 1.4"
// stands for rate 4. Row 1 adds index 3 for "MN 1.0".
const std::vector<int>& rateChoiceIndexes(int row) {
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

const std::vector<SjisString>& mediumNames() {
    static const std::vector<SjisString> t = texts({"HDD", "DVD", "AB面"});
    return t;
}

const std::vector<SjisString>& mediumCodes() {
    static const std::vector<SjisString> t = {"0", "1", "2"};
    return t;
}

// Both rows put "L-PCM" at position 2, so either row's name resolves to the same code.
const std::vector<SjisString>& audioNames(int row) {
    static const std::vector<SjisString> row0 = {"M1", "M2", "L-PCM"};
    static const std::vector<SjisString> row1 = {"D1", "D2", "L-PCM"};
    return row == 1 ? row1 : row0;
}

const std::vector<SjisString>& audioCodes() {
    static const std::vector<SjisString> t = {"1", "2", "3"};
    return t;
}

const std::vector<SjisString>& dvdrNames() {
    static const std::vector<SjisString> t = texts({"切り", "主音声", "副音声"});
    return t;
}

const std::vector<SjisString>& dvdrCodes() {
    static const std::vector<SjisString> t = {"1", "4", "5"};
    return t;
}

const std::vector<SjisString>& aspectNames() {
    static const std::vector<SjisString> t = {"4:3", "16:9"};
    return t;
}

const std::vector<SjisString>& aspectCodes() {
    static const std::vector<SjisString> t = {"1", "2"};
    return t;
}

const std::vector<SjisString>& audioChapterNames() {
    static const std::vector<SjisString> t = texts({"切り", "入り"});
    return t;
}

const std::vector<SjisString>& audioChapterCodes() {
    static const std::vector<SjisString> t = {"0", "1"};
    return t;
}

const std::vector<SjisString>& lineAudioNames() {
    static const std::vector<SjisString> t = texts({"ステレオ", "Ｌ", "Ｒ", "主＋副"});
    return t;
}

const std::vector<SjisString>& lineAudioCodes() {
    static const std::vector<SjisString> t = {"1", "2", "3", "4"};
    return t;
}

const std::vector<SjisString>& dvdChapterNames() {
    static const std::vector<SjisString> t = texts({"切", "５分", "１０分", "１５分", "２０分"});
    return t;
}

const std::vector<SjisString>& dvdChapterCodes() {
    static const std::vector<SjisString> t = {"0", "4", "8", "12", "16"};
    return t;
}

const std::vector<SjisString>& priorityNames() {
    static const std::vector<SjisString> t = texts({"優先", "非優先", "ﾕｰｻﾞｰ予約"});
    return t;
}

// Indexed by the deletion flag: position 0 is off, position 1 is on.
const std::vector<SjisString>& autoDeleteCodes() {
    static const std::vector<SjisString> t = {"0", "254"};
    return t;
}

const std::vector<SjisString>& sportExtNames() {
    static const std::vector<SjisString> t = texts({"しない", "自動", "30分", "60分", "120分"});
    return t;
}

const std::vector<SjisString>& sportExtCodes() {
    static const std::vector<SjisString> t = {"0", "1", "2", "3", "4"};
    return t;
}

const std::vector<SjisString>& recorderGenreNames() {
    static const std::vector<SjisString> t =
        texts({"映画", "音楽", "ドラマ", "アニメ／特撮", "スポーツ", "ドキュメンタリ／教養",
               "劇場／公演", "趣味教育", "バラエティ", "他", "なし"});
    return t;
}

const std::vector<SjisString>& guideGenreNames() {
    static const std::vector<SjisString> t =
        texts({"映画", "音楽", "ドラマ", "アニメ・キッズ", "スポーツ", "ドキュメンタリ", "劇場",
               "趣味", "バラエティー", "その他", "なし"});
    return t;
}

const std::vector<SjisString>& repeatNames() {
    static const std::vector<SjisString> t =
        texts({"当日のみ", "毎週日曜日", "毎週月曜日", "毎週火曜日", "毎週水曜日", "毎週木曜日",
               "毎週金曜日", "毎週土曜日", "毎日", "月～木曜日", "月～金曜日", "月～土曜日"});
    return t;
}

// Codes are not in name order: position 0 has an empty code, position 8 has "11", and positions
// 9..11 have "8".."10".
const std::vector<SjisString>& repeatCodes() {
    static const std::vector<SjisString> t = {"",  "1", "2",  "3", "4", "5",
                                              "6", "7", "11", "8", "9", "10"};
    return t;
}

// at() is what makes out-of-range positions throw.
const SjisString& rateName(int position) { return rateNames().at(static_cast<size_t>(position)); }

int ratePosition(std::string_view name) { return lastMatch(rateNames(), name, 0); }

const SjisString& audioName(int position) {
    return audioNames(0).at(static_cast<size_t>(position));
}

// A row-1 match overrides the row-0 one. For example, "D2" gives 1, "L-PCM" gives 2 from either
// row, and an unknown name gives 0.
int audioPosition(std::string_view name) {
    int found = lastMatch(audioNames(0), name, -1);
    int second = lastMatch(audioNames(1), name, -1);
    if (second >= 0) found = second;
    return found < 0 ? 0 : found;
}

int mediumPosition(std::string_view name) { return lastMatch(mediumNames(), name, 0); }
