#include "runtime/shared_objects.h"

#include <stdexcept>

#include "records/genres.h"
#include "records/search_history.h"
#include "records/search_engines.h"
#include "records/list_columns.h"
#include "guide/guide_cache.h"
#include "guide/reading_driver.h"
#include "recorder/runners.h"
#include "records/channel_table.h"
#include "records/configuration.h"
#include "records/definitions_file.h"
#include "records/settings_file.h"
#include "base/field_date_time.h"
#include "base/files.h"
#include "records/recorder_models.h"

namespace fs = std::filesystem;

TSharedObjects& Shared() {
    static TSharedObjects objects;
    return objects;
}

namespace {

void CreateInOrder(TSharedObjects& s, const TPlatform& platform, const fs::path& fallbackFolder) {
    s.Folder = platform.Folder;
    s.DataDateTime = std::make_unique<TDataDateTime>(platform.Clock, platform.Timers);
    if (!FileExistsNoCase(platform.Folder, "define.ini") &&
        (fallbackFolder.empty() || !FileExistsNoCase(fallbackFolder, "define.ini"))) {
        std::string where = platform.Folder.string();
        if (!fallbackFolder.empty() && fallbackFolder != platform.Folder)
            where += " or " + fallbackFolder.string();
        throw FileError("define.ini not found in " + where);
    }
    s.DataDef = std::make_unique<TDataDef>(platform.Folder, fallbackFolder);
    s.DataSave = std::make_unique<TDataSave>(platform.Folder);
    IMessageBox& messages = platform.Messages;
    s.DataSave->OnSaveError = [&messages](const std::string& reason) {
        messages.Show(
            MsgKind::Error,
            J("設定ファイル「config.ini」を保存できませんでした。") + "\r\n" + Utf8ToSjis(reason),
            "Tavimora");
    };

    s.RdDefineItems = std::make_unique<TRdDefineItems>();
    s.RdDefineItems->Load(*s.DataDef);
    s.DefineChannelItems = std::make_unique<TDefineChannelItems>();
    s.DefineChannelItems->Load(*s.DataDef);
    s.DataGenruItems = std::make_unique<TDataGenruItems>();
    s.DataGenruItems->LoadDefaults(*s.DataDef);
    s.DataListViewTvDef = std::make_unique<TDataListViewTv>(*s.DataDef);
    s.DataListViewTv = std::make_unique<TDataListViewTv>(*s.DataListViewTvDef, *s.DataSave);
    s.DataSearchEngineItems = std::make_unique<TDataSearchEngineItems>(*s.DataDef);
    s.DataTimeRectItems = std::make_unique<TDataTimeRectItems>();
    s.DataTimeRectItems->LoadDefaults(*s.DataDef);
    // The configuration's loaders look models and genres up in the objects above.
    s.ConfigData = std::make_unique<TConfigData>(*s.DataSave, *s.RdDefineItems, *s.DataGenruItems);
    s.ConfigData->Load();
    s.DataSearchHist = std::make_unique<TDataSearchHist>(*s.DataSave);
    // 13 recorder job runners: created empty, after the configuration; the window
    // rebuilds and starts them once it is shown.
    s.RdSchedules = std::make_unique<TRdSchedules>(*s.ConfigData, platform);
    // 14 guide reading driver: its readers, its timer, its saved state. It reads only
    // once the window switches it on, and merges into the cache attached below.
    s.TvSchedule = std::make_unique<TTvSchedule>(TTvScheduleLinks{
        *s.DataDateTime, platform.Timers, platform.Dispatcher, *s.ConfigData, s.DataDef->Store()});
    s.DataTvItems = std::make_unique<TDataTvItemsEx>(*s.DataDateTime, platform.Timers,
                                                     s.ConfigData->ChannelItems, platform.Folder);
    s.DataTvItems->OnSaveError = [&messages](const std::string& reason) {
        messages.Show(
            MsgKind::Error,
            J("番組データ「tvguide.txt」を保存できませんでした。") + "\r\n" + Utf8ToSjis(reason),
            "Tavimora");
    };
    s.DataListTvScheduleItems =
        std::make_unique<TDataListTvScheduleItems>(s.ConfigData->ChannelItems, s.DataSave->Store());
    s.TvSchedule->SetCache(s.DataTvItems.get());
    // The guide's reserved marks follow the runners' lists.
    s.RdSchedules->ConnectGuide(s.DataTvItems.get());
}

}  // namespace

void CreateSharedObjects(const TPlatform& platform, const fs::path& fallbackFolder) {
    TSharedObjects& s = Shared();
    if (s.DataDef) throw std::logic_error("shared objects exist already");
    try {
        CreateInOrder(s, platform, fallbackFolder);
    } catch (...) {
        FreeSharedObjects();
        throw;
    }
}

void FreeSharedObjects() {
    TSharedObjects& s = Shared();
    // 14 guide reading driver (writes its section into the settings store), 13 job runners.
    s.TvSchedule.reset();
    s.RdSchedules.reset();     // takes its hook out of the guide store
    s.DataTvItems.reset();     // writes "tvguide.txt" when something was merged
    s.DataSearchHist.reset();  // writes its section into the settings store
    s.DataTimeRectItems.reset();
    s.DataSearchEngineItems.reset();
    s.DataListTvScheduleItems.reset();
    s.DataListViewTv.reset();  // writes its sections into the settings store
    s.DataListViewTvDef.reset();
    s.DataGenruItems.reset();
    s.DefineChannelItems.reset();
    s.RdDefineItems.reset();
    s.DataSave.reset();  // writes "config.ini"
    s.DataDateTime.reset();
    s.ConfigData.reset();
    s.DataDef.reset();
    s.Folder.clear();
}

bool ConfigFileExists(const fs::path& folder) { return FileExistsNoCase(folder, "config.ini"); }
