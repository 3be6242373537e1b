#pragma once
// Recorder models (section "RD" of define.ini) and the fixed recording-option
// tables: display names and the codes used in reservation files and forms.

#include <memory>
#include <string_view>
#include <vector>

#include "base/keyed_record.h"
#include "base/text_encoding.h"

class DefinitionsFile;

// One recorder model.
class RecorderModel final {
public:
    unsigned char folder = 0;
    SjisString name;
    unsigned char aspect = 0;
    unsigned char dvdChapter = 0;
    unsigned char audioAutoChapter = 0;
    unsigned char audioLine = 0;
    int netNaviVersion = 0;  // 3: script-page family
    int rateRow = 0;         // row of the editor's rate choices
    int encoderMax = 0;
    unsigned char useBsAnalog = 0;
    int externalLineMax = 0;
    unsigned char linkageCsAnalog = 0;
    unsigned char netNaviSelectStyle = 0;
    unsigned char ex5 = 0;

    // Every key, with the current values as defaults.
    void readFrom(const KeyedRecord& record);
    void assign(const RecorderModel& other) { *this = other; }
    void setName(const SjisString& value) { name = value; }
    // The script-page family (RD-XD91 and later) rather than the frame-page one.
    bool usesScriptPages() const { return netNaviVersion == 3; }
};

// The model list; its order is the model index used everywhere.
class RecorderModels final {
public:
    RecorderModels() = default;
    RecorderModels(const RecorderModels&) = delete;
    RecorderModels& operator=(const RecorderModels&) = delete;

    // Clears, then reads one model per line of section "RD" (no version line).
    void load(const SectionedText& definitions);
    void load(const DefinitionsFile& definitions);
    RecorderModel& add();
    int count() const { return static_cast<int>(items_.size()); }
    RecorderModel& item(int i) { return *items_.at(static_cast<size_t>(i)); }
    const RecorderModel& item(int i) const { return *items_.at(static_cast<size_t>(i)); }
    RecorderModel& last() { return *items_.back(); }
    void clear() { items_.clear(); }
    // Index of the first model named exactly `name`, or -1.
    int indexOfName(std::string_view name) const;

private:
    std::vector<std::unique_ptr<RecorderModel>> items_;
};

// Rates: 45 positions (a reservation's rate index).
const std::vector<SjisString>& rateNames();
const std::vector<SjisString>& rateCodes();      // reservation files, frame-page "vrate="
const std::vector<SjisString>& rateFormCodes();  // script-page "vrate="
// The reservation editor's rate choices for a rate generation (row 0 or 1, 42 entries
// each) and the rate index each entry stands for. Other rows give row 0.
const std::vector<SjisString>& rateChoiceNames(int row);
const std::vector<int>& rateChoiceIndexes(int row);

const std::vector<SjisString>& mediumNames();        // "RecMedhia" file value
const std::vector<SjisString>& mediumCodes();        // "disc="
const std::vector<SjisString>& audioNames(int row);  // row 0 "M1".., row 1 "D1"..
const std::vector<SjisString>& audioCodes();
const std::vector<SjisString>& dvdrNames();
const std::vector<SjisString>& dvdrCodes();
const std::vector<SjisString>& aspectNames();
const std::vector<SjisString>& aspectCodes();
const std::vector<SjisString>& audioChapterNames();
const std::vector<SjisString>& audioChapterCodes();
const std::vector<SjisString>& lineAudioNames();
const std::vector<SjisString>& lineAudioCodes();
const std::vector<SjisString>& dvdChapterNames();
const std::vector<SjisString>& dvdChapterCodes();
const std::vector<SjisString>& priorityNames();
const std::vector<SjisString>& autoDeleteCodes();  // by the deletion flag off / on
const std::vector<SjisString>& sportExtNames();
const std::vector<SjisString>& sportExtCodes();
const std::vector<SjisString>& recorderGenreNames();  // the recorder's 11 genres
const std::vector<SjisString>& guideGenreNames();     // the terrestrial guide site's 11 genres
const std::vector<SjisString>& repeatNames();
const std::vector<SjisString>& repeatCodes();

// Throws std::out_of_range outside 0..44.
const SjisString& rateName(int position);
// Last matching position, 0 when none matches.
int ratePosition(std::string_view name);
// Row-0 name; throws std::out_of_range outside 0..2.
const SjisString& audioName(int position);
// Column of the last match over both rows, 0 when none matches.
int audioPosition(std::string_view name);
// Position of the medium name, 0 when none matches.
int mediumPosition(std::string_view name);
