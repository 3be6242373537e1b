#pragma once
// The configuration aggregate: general options, channel table, recorder list,
// recording presets and genre assignment, stored as five sections of config.ini.

#include <memory>
#include <vector>

#include "base/text_encoding.h"
#include "records/channel_table.h"
#include "records/genres.h"
#include "records/recorders.h"

class SettingsFile;
class RecorderModels;
class RecordingPresets;

// Bits of the change mask and of the load-failure mask.
enum : unsigned char {
    kConfigGeneral = 1,    // "Root"
    kConfigChannels = 2,   // "Channel"
    kConfigRecorders = 4,  // "RDConfig"
    kConfigPresets = 8,    // "RDRate"
    kConfigGenres = 16,    // "Genru"
};

// Result codes of every data-file part loader.
enum : int { kLoadNotFound = 1, kLoadOldFormat = 2, kLoadReadError = 3, kLoadDone = 4 };

class Configuration final {
public:
    // `save` is the settings store (its folder is where the old plain files live),
    // `models` resolves recorder model names, `genruDefaults` seeds the genre mapping.
    Configuration(SettingsFile& save, const RecorderModels& models, const GenreMap& genreDefaults);
    ~Configuration();
    Configuration(const Configuration&) = delete;
    Configuration& operator=(const Configuration&) = delete;

    int advancedMode = 0;  // 0 beginner, 1 advanced
    ChannelTable channels;
    Recorders recorders;
    GenreMap genres;
    SjisString addressCode;  // guide area; "0" when none was chosen
    unsigned char visibleCm = 1;
    unsigned char askPerReservation = 0;
    int readDays = 3;
    std::unique_ptr<RecordingPresets> presets;  // never null
    unsigned char changeMask = 0;
    std::vector<SjisString> loadReport;  // one line per part that could not be loaded
    unsigned char loadErrorMask = 0;
    // Broadcast kinds received, in the order of define.ini's "ChannelEx" list.
    unsigned char useTvAnalog = 0;
    unsigned char useBsDigital = 0;
    unsigned char useCsAnalog = 0;
    unsigned char useCsDigital = 0;
    unsigned char debugRecorderPages = 0;

    // Flag i (0..3) of the broadcast kinds above; throws std::out_of_range otherwise.
    unsigned char& useKind(int i);
    unsigned char useKind(int i) const;

    // From config.ini, or from the old plain files (which are then deleted), or the
    // defaults on a first start; the five sections are then in the settings store.
    // Always 4; parts that failed are in loadReport / loadErrorMask.
    int load();
    // General keys and deep copies of the four lists; not the report or masks.
    void assign(const Configuration& other);
    // Writes the five sections into the settings store (not the file) and sets
    // changeMask to the parts that differ from `reference`.
    void writeSections(const Configuration& reference);
    // At least one visible channel; otherwise false with the message.
    bool validate(SjisString& message) const;
    bool sameGeneral(const Configuration& other) const;

    SettingsFile& save() const { return save_; }
    const RecorderModels& models() const { return models_; }

private:
    int readGeneral(const KeyedRecord& record);
    void writeGeneral(KeyedRecord& record) const;
    void report(unsigned char bit, int result);
    void loadOldFiles();
    void loadSections();

    SettingsFile& save_;
    const RecorderModels& models_;
    // The area code as stored and as read, so an unchanged code is written back as stored.
    SjisString areaCodeStored_;
    SjisString areaCodeRead_;
    unsigned char readErrorMask_ = 0;  // parts whose loader failed with a read error
};
