#include "records/configuration.h"

#include <exception>
#include <stdexcept>

#include "records/reservation.h"
#include "records/settings_file.h"
#include "base/files.h"

namespace {

// The plain files of the earlier layout and the part each held ("timerect.txt" is
// no longer read, only removed).
struct OldFile {
    const char* name;
    unsigned char part;
};
constexpr OldFile kOldFiles[] = {{"config.txt", kConfigGeneral},   {"genru.txt", kConfigGenru},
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

TConfigData::TConfigData(TDataSave& save, const TRdDefineItems& models,
                         const TDataGenruItems& genruDefaults)
    : rdItems(models),
      recConfigItems(std::make_unique<TRdRecConfigItems>()),
      save_(save),
      models_(models) {
    genruItems.assign(genruDefaults);
}

TConfigData::~TConfigData() = default;

unsigned char& TConfigData::useKind(int i) {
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
            throw std::out_of_range("TConfigData::UseKind");
    }
}

unsigned char TConfigData::useKind(int i) const {
    return const_cast<TConfigData*>(this)->useKind(i);
}

int TConfigData::readGeneral(const TStringListEx& r) {
    // The current general record has no "Version"; one that has it is from an old layout.
    if (r.readInteger("Version", 0) != 0) return kLoadOldFormat;
    modePro = r.readInteger("ModePro", modePro);
    SjisString stored = r.readString("AddressCode", "");
    visibleCm = r.readFlag("VisibleCM", 1);
    recSetting = r.readFlag("RecSetting", 0);
    tvReadDay = r.readInteger("TvReadDay", 3);
    useTvAnalog = r.readFlag("UseTvAnalog", useTvAnalog);
    useBsDigital = r.readFlag("UseBsDigital", useBsDigital);
    useCsAnalog = r.readFlag("UseCsAnalog", useCsAnalog);
    useCsDigital = r.readFlag("UseCsDigital", useCsDigital);
    debugRdHtml = r.readFlag("DebugRdHtml", debugRdHtml);
    addressCode = normaliseAreaCode(stored);
    areaCodeStored_ = stored;
    areaCodeRead_ = addressCode;
    return kLoadDone;
}

void TConfigData::writeGeneral(TStringListEx& r) const {
    r.clear();
    r.writeInteger("ModePro", modePro);
    // An area code still as it was read goes back as it was stored, so that the
    // zero put in front at reading does not pile up over restarts.
    r.writeString("AddressCode", addressCode == areaCodeRead_ ? areaCodeStored_ : addressCode);
    r.writeFlag("VisibleCM", visibleCm);
    r.writeFlag("RecSetting", recSetting);
    r.writeInteger("TvReadDay", tvReadDay);
    r.writeFlag("UseTvAnalog", useTvAnalog);
    r.writeFlag("UseBsDigital", useBsDigital);
    r.writeFlag("UseCsAnalog", useCsAnalog);
    r.writeFlag("UseCsDigital", useCsDigital);
    r.writeFlag("DebugRdHtml", debugRdHtml);
}

void TConfigData::report(unsigned char bit, int result) {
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

void TConfigData::loadOldFiles() {
    const std::filesystem::path& folder = save_.folder();
    report(kConfigGeneral, guarded([&]() -> int {
               if (!fileExistsNoCase(folder, "config.txt")) return kLoadNotFound;
               TStringListEx record(readFileLines(findFileNoCase(folder, "config.txt")));
               return readGeneral(record);
           }));
    report(kConfigPresets, guarded([&] { return recConfigItems->loadLegacyFile(folder); }));
    channelItems.clear();
    report(kConfigChannels, guarded([&] { return channelItems.loadOldFile(folder); }));
    report(kConfigRecorders, guarded([&] { return rdItems.loadOldFile(folder); }));
    report(kConfigGenru, guarded([&] { return genruItems.loadLegacyFile(folder); }));
}

void TConfigData::loadSections() {
    const TStringListKey& store = save_.store();
    report(kConfigGeneral, guarded([&]() -> int {
               const TStringListEx* root = store.section("Root");
               return readGeneral(root ? *root : TStringListEx());
           }));
    report(kConfigPresets, guarded([&] {
               const TStringListEx* rate = store.section("RDRate");
               return recConfigItems->loadFromLines(rate ? rate->lines : std::vector<SjisString>());
           }));
    channelItems.clear();
    report(kConfigChannels,
           guarded([&] { return channelItems.readSection(store.section("Channel")); }));
    report(kConfigRecorders,
           guarded([&] { return rdItems.readSection(store.section("RDConfig")); }));
    report(kConfigGenru,
           guarded([&] { return genruItems.loadFromSection(store.section("Genru")); }));
}

int TConfigData::load() {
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

void TConfigData::assign(const TConfigData& o) {
    if (&o == this) return;
    modePro = o.modePro;
    channelItems.assignFrom(o.channelItems);
    rdItems.assignFrom(o.rdItems);
    genruItems.assign(o.genruItems);
    addressCode = o.addressCode;
    areaCodeStored_ = o.areaCodeStored_;
    areaCodeRead_ = o.areaCodeRead_;
    visibleCm = o.visibleCm;
    recSetting = o.recSetting;
    tvReadDay = o.tvReadDay;
    recConfigItems->assignFrom(*o.recConfigItems);
    useTvAnalog = o.useTvAnalog;
    useBsDigital = o.useBsDigital;
    useCsAnalog = o.useCsAnalog;
    useCsDigital = o.useCsDigital;
    debugRdHtml = o.debugRdHtml;
}

void TConfigData::writeSections(const TConfigData& reference) {
    changeMask = 0;
    TStringListKey& store = save_.store();
    TStringListEx lines;

    if (!sameGeneral(reference)) changeMask |= kConfigGeneral;
    writeGeneral(lines);
    store.setSection("Root", lines);

    if (!recConfigItems->sameAs(*reference.recConfigItems)) changeMask |= kConfigPresets;
    lines.clear();
    recConfigItems->saveToLines(lines.lines);
    store.setSection("RDRate", lines);

    if (!channelItems.sameAs(reference.channelItems)) changeMask |= kConfigChannels;
    channelItems.writeSection(lines);
    store.setSection("Channel", lines);

    if (!rdItems.sameAs(reference.rdItems)) changeMask |= kConfigRecorders;
    rdItems.writeSection(lines);
    store.setSection("RDConfig", lines);

    if (!genruItems.sameAs(reference.genruItems)) changeMask |= kConfigGenru;
    genruItems.saveToSection(lines);
    store.setSection("Genru", lines);
}

bool TConfigData::validate(SjisString& message) const { return channelItems.hasVisible(message); }

bool TConfigData::sameGeneral(const TConfigData& o) const {
    return modePro == o.modePro && addressCode == o.addressCode && visibleCm == o.visibleCm &&
           recSetting == o.recSetting && tvReadDay == o.tvReadDay && useTvAnalog == o.useTvAnalog &&
           useBsDigital == o.useBsDigital && useCsAnalog == o.useCsAnalog &&
           useCsDigital == o.useCsDigital && debugRdHtml == o.debugRdHtml;
}
