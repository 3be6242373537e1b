#include "records/configuration.h"

#include <exception>
#include <stdexcept>

#include "base/files.h"
#include "records/reservation.h"
#include "records/settings_file.h"

namespace {

// The plain files of the earlier layout and the part each held ("timerect.txt" is
// no longer read, only removed).
struct OldFile {
    const char* name;
    unsigned char part;
};
constexpr OldFile kOldFiles[] = {{"config.txt", kConfigGeneral},   {"genru.txt", kConfigGenres},
                                 {"rdlist.txt", kConfigRecorders}, {"ratelist.txt", kConfigPresets},
                                 {"channel.txt", kConfigChannels}, {"timerect.txt", 0}};

// The area code as stored, made four characters long where one leading zero was lost.
SjisString normaliseAreaCode(const SjisString& stored) {
    return stored.size() == 4 ? stored : "0" + stored;
}

// Runs one part loader; anything it throws (unreadable file, bad value) is a read error.
template <typename F>
int guarded(F&& load) {
    try {
        return load();
    } catch (const std::exception&) {
        return kLoadReadError;
    }
}

}  // namespace

Configuration::Configuration(SettingsFile& save, const RecorderModels& models,
                             const GenreMap& genreDefaults)
    : recorders(models),
      presets(std::make_unique<RecordingPresets>()),
      save_(save),
      models_(models) {
    genres.assign(genreDefaults);
}

Configuration::~Configuration() = default;

unsigned char& Configuration::useKind(int i) {
    switch (i) {
        case 0:
            return useTvAnalog;
        case 1:
            return useBsDigital;
        case 2:
            return useCsAnalog;
        case 3:
            return useCsDigital;
        default:
            throw std::out_of_range("Configuration::useKind");
    }
}

unsigned char Configuration::useKind(int i) const {
    return const_cast<Configuration*>(this)->useKind(i);
}

int Configuration::readGeneral(const KeyedRecord& r) {
    // The current general record has no "Version"; one that has it is from an old layout.
    if (r.readInteger("Version", 0) != 0) return kLoadOldFormat;
    advancedMode = r.readInteger("ModePro", advancedMode);
    SjisString stored = r.readString("AddressCode", "");
    visibleCm = r.readFlag("VisibleCM", 1);
    askPerReservation = r.readFlag("RecSetting", 0);
    readDays = r.readInteger("TvReadDay", 3);
    useTvAnalog = r.readFlag("UseTvAnalog", useTvAnalog);
    useBsDigital = r.readFlag("UseBsDigital", useBsDigital);
    useCsAnalog = r.readFlag("UseCsAnalog", useCsAnalog);
    useCsDigital = r.readFlag("UseCsDigital", useCsDigital);
    debugRecorderPages = r.readFlag("DebugRdHtml", debugRecorderPages);
    addressCode = normaliseAreaCode(stored);
    areaCodeStored_ = stored;
    areaCodeRead_ = addressCode;
    return kLoadDone;
}

void Configuration::writeGeneral(KeyedRecord& r) const {
    r.clear();
    r.writeInteger("ModePro", advancedMode);
    // An area code still as it was read goes back as it was stored, so that the
    // zero put in front at reading does not pile up over restarts.
    r.writeString("AddressCode", addressCode == areaCodeRead_ ? areaCodeStored_ : addressCode);
    r.writeFlag("VisibleCM", visibleCm);
    r.writeFlag("RecSetting", askPerReservation);
    r.writeInteger("TvReadDay", readDays);
    r.writeFlag("UseTvAnalog", useTvAnalog);
    r.writeFlag("UseBsDigital", useBsDigital);
    r.writeFlag("UseCsAnalog", useCsAnalog);
    r.writeFlag("UseCsDigital", useCsDigital);
    r.writeFlag("DebugRdHtml", debugRecorderPages);
}

void Configuration::report(unsigned char bit, int result) {
    if (result == kLoadDone) return;
    const char* part = bit == kConfigGeneral     ? "基本設定"
                       : bit == kConfigChannels  ? "チャンネル設定"
                       : bit == kConfigRecorders ? "RD本体設定"
                       : bit == kConfigPresets   ? "レート設定"
                                                 : "ジャンル設定";
    const char* message = result == kLoadNotFound    ? "ファイルが見つかりません。"
                          : result == kLoadOldFormat ? "ファイルが旧形式です。"
                                                     : "ファイル読み込みエラーです。";
    loadReport.push_back(J(part) + J(message));
    loadErrorMask |= bit;
    if (result == kLoadReadError) readErrorMask_ |= bit;
}

void Configuration::loadOldFiles() {
    const std::filesystem::path& folder = save_.folder();
    report(kConfigGeneral, guarded([&]() -> int {
               if (!fileExistsNoCase(folder, "config.txt")) return kLoadNotFound;
               KeyedRecord record(readFileLines(findFileNoCase(folder, "config.txt")));
               int result = readGeneral(record);
               // Moving to config.ini, a code that lost its leading zero is written as
               // read; any other keeps its stored form, which reads back the same.
               if (addressCode.size() == 4) areaCodeStored_ = addressCode;
               return result;
           }));
    report(kConfigPresets, guarded([&] { return presets->loadLegacyFile(folder); }));
    channels.clear();
    report(kConfigChannels, guarded([&] { return channels.loadOldFile(folder); }));
    report(kConfigRecorders, guarded([&] { return recorders.loadOldFile(folder); }));
    report(kConfigGenres, guarded([&] { return genres.loadLegacyFile(folder); }));
}

void Configuration::loadSections() {
    const SectionedText& store = save_.store();
    report(kConfigGeneral, guarded([&]() -> int {
               const KeyedRecord* root = store.section("Root");
               return readGeneral(root ? *root : KeyedRecord());
           }));
    report(kConfigPresets, guarded([&] {
               const KeyedRecord* rate = store.section("RDRate");
               return presets->loadFromLines(rate ? rate->lines : std::vector<SjisString>());
           }));
    channels.clear();
    report(kConfigChannels,
           guarded([&] { return channels.readSection(store.section("Channel")); }));
    report(kConfigRecorders,
           guarded([&] { return recorders.readSection(store.section("RDConfig")); }));
    report(kConfigGenres, guarded([&] { return genres.loadFromSection(store.section("Genru")); }));
}

int Configuration::load() {
    loadReport.clear();
    loadErrorMask = 0;
    readErrorMask_ = 0;
    const std::filesystem::path& folder = save_.folder();
    if (fileExistsNoCase(folder, "config.ini")) {
        loadSections();
        return kLoadDone;
    }
    // Old plain files, or a first start when there are none.
    bool hasOldData = false;
    for (const OldFile& f : kOldFiles)
        if (f.part && fileExistsNoCase(folder, f.name)) hasOldData = true;
    loadOldFiles();
    writeSections(*this);
    if (hasOldData) {
        // Write config.ini before the old files go, so a crash cannot lose the settings.
        try {
            save_.save();
        } catch (const std::exception&) {
            return kLoadDone;  // keep the old files; they are read again next time
        }
    }
    for (const OldFile& f : kOldFiles) {
        // A file that could not be read stays, so its content is not lost.
        if (readErrorMask_ & f.part) continue;
        while (deleteFileNoCase(folder, f.name)) {
        }
    }
    return kLoadDone;
}

void Configuration::assign(const Configuration& o) {
    if (&o == this) return;
    advancedMode = o.advancedMode;
    channels.assignFrom(o.channels);
    recorders.assignFrom(o.recorders);
    genres.assign(o.genres);
    addressCode = o.addressCode;
    areaCodeStored_ = o.areaCodeStored_;
    areaCodeRead_ = o.areaCodeRead_;
    visibleCm = o.visibleCm;
    askPerReservation = o.askPerReservation;
    readDays = o.readDays;
    presets->assignFrom(*o.presets);
    useTvAnalog = o.useTvAnalog;
    useBsDigital = o.useBsDigital;
    useCsAnalog = o.useCsAnalog;
    useCsDigital = o.useCsDigital;
    debugRecorderPages = o.debugRecorderPages;
}

void Configuration::writeSections(const Configuration& reference) {
    changeMask = 0;
    SectionedText& store = save_.store();
    KeyedRecord lines;

    if (!sameGeneral(reference)) changeMask |= kConfigGeneral;
    writeGeneral(lines);
    store.setSection("Root", lines);

    if (!presets->sameAs(*reference.presets)) changeMask |= kConfigPresets;
    lines.clear();
    presets->saveToLines(lines.lines);
    store.setSection("RDRate", lines);

    if (!channels.sameAs(reference.channels)) changeMask |= kConfigChannels;
    channels.writeSection(lines);
    store.setSection("Channel", lines);

    if (!recorders.sameAs(reference.recorders)) changeMask |= kConfigRecorders;
    recorders.writeSection(lines);
    store.setSection("RDConfig", lines);

    if (!genres.sameAs(reference.genres)) changeMask |= kConfigGenres;
    genres.saveToSection(lines);
    store.setSection("Genru", lines);
}

bool Configuration::validate(SjisString& message) const { return channels.hasVisible(message); }

bool Configuration::sameGeneral(const Configuration& o) const {
    return advancedMode == o.advancedMode && addressCode == o.addressCode &&
           visibleCm == o.visibleCm && askPerReservation == o.askPerReservation &&
           readDays == o.readDays && useTvAnalog == o.useTvAnalog &&
           useBsDigital == o.useBsDigital && useCsAnalog == o.useCsAnalog &&
           useCsDigital == o.useCsDigital && debugRecorderPages == o.debugRecorderPages;
}
