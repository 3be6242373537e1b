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

TSharedObjects& shared() {
    static TSharedObjects objects;
    return objects;
}

namespace {

void createInOrder(TSharedObjects& s, const TPlatform& platform, const fs::path& fallbackFolder) {
    s.folder = platform.folder;
    s.dataDateTime = std::make_unique<TDataDateTime>(platform.clock, platform.timers);
    if (!fileExistsNoCase(platform.folder, "define.ini") &&
        (fallbackFolder.empty() || !fileExistsNoCase(fallbackFolder, "define.ini"))) {
        std::string where = platform.folder.string();
        if (!fallbackFolder.empty() && fallbackFolder != platform.folder)
            where += " or " + fallbackFolder.string();
        throw FileError("define.ini not found in " + where);
    }
    s.dataDef = std::make_unique<TDataDef>(platform.folder, fallbackFolder);
    s.dataSave = std::make_unique<TDataSave>(platform.folder);
    IMessageBox& messages = platform.messages;
    s.dataSave->onSaveError = [&messages](const std::string& reason) {
        messages.show(
            MsgKind::Error,
            J("設定ファイル「config.ini」を保存できませんでした。") + "\r\n" + utf8ToSjis(reason),
            "Tavimora");
    };

    s.rdDefineItems = std::make_unique<TRdDefineItems>();
    s.rdDefineItems->load(*s.dataDef);
    s.defineChannelItems = std::make_unique<TDefineChannelItems>();
    s.defineChannelItems->load(*s.dataDef);
    s.dataGenruItems = std::make_unique<TDataGenruItems>();
    s.dataGenruItems->loadDefaults(*s.dataDef);
    s.dataListViewTvDef = std::make_unique<TDataListViewTv>(*s.dataDef);
    s.dataListViewTv = std::make_unique<TDataListViewTv>(*s.dataListViewTvDef, *s.dataSave);
    s.dataSearchEngineItems = std::make_unique<TDataSearchEngineItems>(*s.dataDef);
    s.dataTimeRectItems = std::make_unique<TDataTimeRectItems>();
    s.dataTimeRectItems->loadDefaults(*s.dataDef);
    // The configuration's loaders look models and genres up in the objects above.
    s.configData = std::make_unique<TConfigData>(*s.dataSave, *s.rdDefineItems, *s.dataGenruItems);
    s.configData->load();
    s.dataSearchHist = std::make_unique<TDataSearchHist>(*s.dataSave);
    // 13 recorder job runners: created empty, after the configuration; the window
    // rebuilds and starts them once it is shown.
    s.rdSchedules = std::make_unique<TRdSchedules>(*s.configData, platform);
    // 14 guide reading driver: its readers, its timer, its saved state. It reads only
    // once the window switches it on, and merges into the cache attached below.
    s.tvSchedule = std::make_unique<TTvSchedule>(TTvScheduleLinks{
        *s.dataDateTime, platform.timers, platform.dispatcher, *s.configData, s.dataDef->store()});
    s.dataTvItems = std::make_unique<TDataTvItemsEx>(*s.dataDateTime, platform.timers,
                                                     s.configData->channelItems, platform.folder);
    s.dataTvItems->onSaveError = [&messages](const std::string& reason) {
        messages.show(
            MsgKind::Error,
            J("番組データ「tvguide.txt」を保存できませんでした。") + "\r\n" + utf8ToSjis(reason),
            "Tavimora");
    };
    s.dataListTvScheduleItems =
        std::make_unique<TDataListTvScheduleItems>(s.configData->channelItems, s.dataSave->store());
    s.tvSchedule->setCache(s.dataTvItems.get());
    // The guide's reserved marks follow the runners' lists.
    s.rdSchedules->connectGuide(s.dataTvItems.get());
}

}  // namespace

void createSharedObjects(const TPlatform& platform, const fs::path& fallbackFolder) {
    TSharedObjects& s = shared();
    if (s.dataDef) throw std::logic_error("shared objects exist already");
    try {
        createInOrder(s, platform, fallbackFolder);
    } catch (...) {
        freeSharedObjects();
        throw;
    }
}

void freeSharedObjects() {
    TSharedObjects& s = shared();
    // 14 guide reading driver (writes its section into the settings store), 13 job runners.
    s.tvSchedule.reset();
    s.rdSchedules.reset();     // takes its hook out of the guide store
    s.dataTvItems.reset();     // writes "tvguide.txt" when something was merged
    s.dataSearchHist.reset();  // writes its section into the settings store
    s.dataTimeRectItems.reset();
    s.dataSearchEngineItems.reset();
    s.dataListTvScheduleItems.reset();
    s.dataListViewTv.reset();  // writes its sections into the settings store
    s.dataListViewTvDef.reset();
    s.dataGenruItems.reset();
    s.defineChannelItems.reset();
    s.rdDefineItems.reset();
    s.dataSave.reset();  // writes "config.ini"
    s.dataDateTime.reset();
    s.configData.reset();
    s.dataDef.reset();
    s.folder.clear();
}

bool configFileExists(const fs::path& folder) { return fileExistsNoCase(folder, "config.ini"); }
