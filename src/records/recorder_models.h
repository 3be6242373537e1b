#pragma once
// Recorder models (section "RD" of define.ini) and the fixed recording-option
// tables: display names and the codes used in reservation files and forms.

#include <memory>
#include <string_view>
#include <vector>

#include "base/keyed_record.h"
#include "base/text_encoding.h"

class TDataDef;

// One recorder model.
class TRdDefineItem final {
public:
    unsigned char Folder = 0;
    SjisString Name;
    unsigned char Aspect = 0;
    unsigned char DvdChapter = 0;
    unsigned char AudioAutoChapter = 0;
    unsigned char AudioLine = 0;
    int NetNaviVer = 0;  // 3: script-page family
    int RateVer = 0;     // row of the editor's rate choices
    int EncoderMax = 0;
    unsigned char UseBsAnalog = 0;
    int ExternalLineMax = 0;
    unsigned char LinkageCsAnalog = 0;
    unsigned char NetNaviSelectStyle = 0;
    unsigned char Ex5 = 0;

    // Every key, with the current values as defaults.
    void ReadFrom(const TStringListEx& record);
    void Assign(const TRdDefineItem& other) { *this = other; }
    void SetName(const SjisString& name) { Name = name; }
};

// The model list; its order is the model index used everywhere.
class TRdDefineItems final {
public:
    TRdDefineItems() = default;
    TRdDefineItems(const TRdDefineItems&) = delete;
    TRdDefineItems& operator=(const TRdDefineItems&) = delete;

    // Clears, then reads one model per line of section "RD" (no version line).
    void Load(const TStringListKey& definitions);
    void Load(const TDataDef& definitions);
    TRdDefineItem& Add();
    int Count() const { return static_cast<int>(items_.size()); }
    TRdDefineItem& Item(int i) { return *items_.at(static_cast<size_t>(i)); }
    const TRdDefineItem& Item(int i) const { return *items_.at(static_cast<size_t>(i)); }
    TRdDefineItem& Last() { return *items_.back(); }
    void Clear() { items_.clear(); }
    // Index of the first model named exactly `name`, or -1.
    int IndexOfName(std::string_view name) const;

private:
    std::vector<std::unique_ptr<TRdDefineItem>> items_;
};

// Rates: 45 positions (a reservation's rate index).
const std::vector<SjisString>& RateNames();
const std::vector<SjisString>& RateCodes();      // reservation files, frame-page "vrate="
const std::vector<SjisString>& RateFormCodes();  // script-page "vrate="
// The reservation editor's rate choices for a rate generation (row 0 or 1, 42 entries
// each) and the rate index each entry stands for. Other rows give row 0.
const std::vector<SjisString>& RateChoiceNames(int row);
const std::vector<int>& RateChoiceIndexes(int row);

const std::vector<SjisString>& MediumNames();        // "RecMedhia" file value
const std::vector<SjisString>& MediumCodes();        // "disc="
const std::vector<SjisString>& AudioNames(int row);  // row 0 "M1".., row 1 "D1"..
const std::vector<SjisString>& AudioCodes();
const std::vector<SjisString>& DvdrNames();
const std::vector<SjisString>& DvdrCodes();
const std::vector<SjisString>& AspectNames();
const std::vector<SjisString>& AspectCodes();
const std::vector<SjisString>& AudioChapterNames();
const std::vector<SjisString>& AudioChapterCodes();
const std::vector<SjisString>& LineAudioNames();
const std::vector<SjisString>& LineAudioCodes();
const std::vector<SjisString>& DvdChapterNames();
const std::vector<SjisString>& DvdChapterCodes();
const std::vector<SjisString>& PriorityNames();
const std::vector<SjisString>& AutoDeleteCodes();  // by the deletion flag off / on
const std::vector<SjisString>& SportExtNames();
const std::vector<SjisString>& SportExtCodes();
const std::vector<SjisString>& RdGenruNames();  // the recorder's 11 genres
const std::vector<SjisString>& TvGenruNames();  // the terrestrial guide site's 11 genres
const std::vector<SjisString>& RepeatNames();
const std::vector<SjisString>& RepeatCodes();

// Throws std::out_of_range outside 0..44.
const SjisString& RateName(int position);
// Last matching position, 0 when none matches.
int RatePosition(std::string_view name);
// Row-0 name; throws std::out_of_range outside 0..2.
const SjisString& AudioName(int position);
// Column of the last match over both rows, 0 when none matches.
int AudioPosition(std::string_view name);
// Position of the medium name, 0 when none matches.
int MediumPosition(std::string_view name);
