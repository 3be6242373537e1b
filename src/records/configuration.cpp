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
SjisString NormaliseAreaCode(const SjisString& stored) {
    return stored.size() == 4 ? stored : "0" + stored;
}

// Runs one part loader; anything it throws (unreadable file, bad value) is a read error.
template <typename F>
int Guarded(F&& load) {
    try {
        return load();
    } catch (const std::exception&) {
        return kLoadReadError;
    }
}

}  // namespace

TConfigData::TConfigData(TDataSave& save, const TRdDefineItems& models,
                         const TDataGenruItems& genruDefaults)
    : RdItems(models),
      RecConfigItems(std::make_unique<TRdRecConfigItems>()),
      save_(save),
      models_(models) {
    GenruItems.Assign(genruDefaults);
}

TConfigData::~TConfigData() = default;

unsigned char& TConfigData::UseKind(int i) {
    switch (i) {
        case 0:
            return UseTvAnalog;
        case 1:
            return UseBsDigital;
        case 2:
            return UseCsAnalog;
        case 3:
            return UseCsDigital;
        default:
            throw std::out_of_range("TConfigData::UseKind");
    }
}

unsigned char TConfigData::UseKind(int i) const {
    return const_cast<TConfigData*>(this)->UseKind(i);
}

int TConfigData::ReadGeneral(const TStringListEx& r) {
    // The current general record has no "Version"; one that has it is from an old layout.
    if (r.ReadInteger("Version", 0) != 0) return kLoadOldFormat;
    ModePro = r.ReadInteger("ModePro", ModePro);
    SjisString stored = r.ReadString("AddressCode", "");
    VisibleCM = r.ReadFlag("VisibleCM", 1);
    RecSetting = r.ReadFlag("RecSetting", 0);
    TvReadDay = r.ReadInteger("TvReadDay", 3);
    UseTvAnalog = r.ReadFlag("UseTvAnalog", UseTvAnalog);
    UseBsDigital = r.ReadFlag("UseBsDigital", UseBsDigital);
    UseCsAnalog = r.ReadFlag("UseCsAnalog", UseCsAnalog);
    UseCsDigital = r.ReadFlag("UseCsDigital", UseCsDigital);
    DebugRdHtml = r.ReadFlag("DebugRdHtml", DebugRdHtml);
    AddressCode = NormaliseAreaCode(stored);
    areaCodeStored_ = stored;
    areaCodeRead_ = AddressCode;
    return kLoadDone;
}

void TConfigData::WriteGeneral(TStringListEx& r) const {
    r.Clear();
    r.WriteInteger("ModePro", ModePro);
    // An area code still as it was read goes back as it was stored, so that the
    // zero put in front at reading does not pile up over restarts.
    r.WriteString("AddressCode", AddressCode == areaCodeRead_ ? areaCodeStored_ : AddressCode);
    r.WriteFlag("VisibleCM", VisibleCM);
    r.WriteFlag("RecSetting", RecSetting);
    r.WriteInteger("TvReadDay", TvReadDay);
    r.WriteFlag("UseTvAnalog", UseTvAnalog);
    r.WriteFlag("UseBsDigital", UseBsDigital);
    r.WriteFlag("UseCsAnalog", UseCsAnalog);
    r.WriteFlag("UseCsDigital", UseCsDigital);
    r.WriteFlag("DebugRdHtml", DebugRdHtml);
}

void TConfigData::Report(unsigned char bit, int result) {
    if (result == kLoadDone) return;
    const char* part = bit == kConfigGeneral     ? "基本設定"
                       : bit == kConfigChannels  ? "チャンネル設定"
                       : bit == kConfigRecorders ? "RD本体設定"
                       : bit == kConfigPresets   ? "レート設定"
                                                 : "ジャンル設定";
    const char* message = result == kLoadNotFound    ? "ファイルが見つかりません。"
                          : result == kLoadOldFormat ? "ファイルが旧形式です。"
                                                     : "ファイル読み込みエラーです。";
    LoadReport.push_back(J(part) + J(message));
    LoadErrorMask |= bit;
    if (result == kLoadReadError) readErrorMask_ |= bit;
}

void TConfigData::LoadOldFiles() {
    const std::filesystem::path& folder = save_.Folder();
    Report(kConfigGeneral, Guarded([&]() -> int {
               if (!FileExistsNoCase(folder, "config.txt")) return kLoadNotFound;
               TStringListEx record(ReadFileLines(FindFileNoCase(folder, "config.txt")));
               return ReadGeneral(record);
           }));
    Report(kConfigPresets, Guarded([&] { return RecConfigItems->LoadLegacyFile(folder); }));
    ChannelItems.Clear();
    Report(kConfigChannels, Guarded([&] { return ChannelItems.LoadOldFile(folder); }));
    Report(kConfigRecorders, Guarded([&] { return RdItems.LoadOldFile(folder); }));
    Report(kConfigGenru, Guarded([&] { return GenruItems.LoadLegacyFile(folder); }));
}

void TConfigData::LoadSections() {
    const TStringListKey& store = save_.Store();
    Report(kConfigGeneral, Guarded([&]() -> int {
               const TStringListEx* root = store.Section("Root");
               return ReadGeneral(root ? *root : TStringListEx());
           }));
    Report(kConfigPresets, Guarded([&] {
               const TStringListEx* rate = store.Section("RDRate");
               return RecConfigItems->LoadFromLines(rate ? rate->Lines : std::vector<SjisString>());
           }));
    ChannelItems.Clear();
    Report(kConfigChannels,
           Guarded([&] { return ChannelItems.ReadSection(store.Section("Channel")); }));
    Report(kConfigRecorders,
           Guarded([&] { return RdItems.ReadSection(store.Section("RDConfig")); }));
    Report(kConfigGenru,
           Guarded([&] { return GenruItems.LoadFromSection(store.Section("Genru")); }));
}

int TConfigData::Load() {
    LoadReport.clear();
    LoadErrorMask = 0;
    readErrorMask_ = 0;
    const std::filesystem::path& folder = save_.Folder();
    if (FileExistsNoCase(folder, "config.ini")) {
        LoadSections();
        return kLoadDone;
    }
    // Old plain files, or a first start when there are none.
    bool hasOldData = false;
    for (const OldFile& f : kOldFiles)
        if (f.part && FileExistsNoCase(folder, f.name)) hasOldData = true;
    LoadOldFiles();
    WriteSections(*this);
    if (hasOldData) {
        // Write config.ini before the old files go, so a crash cannot lose the settings.
        try {
            save_.Save();
        } catch (const std::exception&) {
            return kLoadDone;  // keep the old files; they are read again next time
        }
    }
    for (const OldFile& f : kOldFiles) {
        // A file that could not be read stays, so its content is not lost.
        if (readErrorMask_ & f.part) continue;
        while (DeleteFileNoCase(folder, f.name)) {
        }
    }
    return kLoadDone;
}

void TConfigData::Assign(const TConfigData& o) {
    if (&o == this) return;
    ModePro = o.ModePro;
    ChannelItems.AssignFrom(o.ChannelItems);
    RdItems.AssignFrom(o.RdItems);
    GenruItems.Assign(o.GenruItems);
    AddressCode = o.AddressCode;
    areaCodeStored_ = o.areaCodeStored_;
    areaCodeRead_ = o.areaCodeRead_;
    VisibleCM = o.VisibleCM;
    RecSetting = o.RecSetting;
    TvReadDay = o.TvReadDay;
    RecConfigItems->AssignFrom(*o.RecConfigItems);
    UseTvAnalog = o.UseTvAnalog;
    UseBsDigital = o.UseBsDigital;
    UseCsAnalog = o.UseCsAnalog;
    UseCsDigital = o.UseCsDigital;
    DebugRdHtml = o.DebugRdHtml;
}

void TConfigData::WriteSections(const TConfigData& reference) {
    ChangeMask = 0;
    TStringListKey& store = save_.Store();
    TStringListEx lines;

    if (!SameGeneral(reference)) ChangeMask |= kConfigGeneral;
    WriteGeneral(lines);
    store.SetSection("Root", lines);

    if (!RecConfigItems->SameAs(*reference.RecConfigItems)) ChangeMask |= kConfigPresets;
    lines.Clear();
    RecConfigItems->SaveToLines(lines.Lines);
    store.SetSection("RDRate", lines);

    if (!ChannelItems.SameAs(reference.ChannelItems)) ChangeMask |= kConfigChannels;
    ChannelItems.WriteSection(lines);
    store.SetSection("Channel", lines);

    if (!RdItems.SameAs(reference.RdItems)) ChangeMask |= kConfigRecorders;
    RdItems.WriteSection(lines);
    store.SetSection("RDConfig", lines);

    if (!GenruItems.SameAs(reference.GenruItems)) ChangeMask |= kConfigGenru;
    GenruItems.SaveToSection(lines);
    store.SetSection("Genru", lines);
}

bool TConfigData::Validate(SjisString& message) const { return ChannelItems.HasVisible(message); }

bool TConfigData::SameGeneral(const TConfigData& o) const {
    return ModePro == o.ModePro && AddressCode == o.AddressCode && VisibleCM == o.VisibleCM &&
           RecSetting == o.RecSetting && TvReadDay == o.TvReadDay && UseTvAnalog == o.UseTvAnalog &&
           UseBsDigital == o.UseBsDigital && UseCsAnalog == o.UseCsAnalog &&
           UseCsDigital == o.UseCsDigital && DebugRdHtml == o.DebugRdHtml;
}
