#include "runtime/shared_objects.h"

#include <stdexcept>

#include "base/field_date_time.h"
#include "base/files.h"
#include "base/keyed_record.h"
#include "guide/guide_cache.h"
#include "guide/reading_driver.h"
#include "recorder/runners.h"
#include "records/channel_table.h"
#include "records/configuration.h"
#include "records/definitions_file.h"
#include "records/genres.h"
#include "records/list_columns.h"
#include "records/recorder_models.h"
#include "records/search_engines.h"
#include "records/search_history.h"
#include "records/settings_file.h"

namespace fs = std::filesystem;

SharedObjects& shared() {
    static SharedObjects objects;
    return objects;
}

namespace {

void createInOrder(SharedObjects& s, const Platform& platform, const fs::path& fallbackFolder) {
    s.folder = platform.folder;
    s.clock = std::make_unique<AppClock>(platform.clock, platform.timers);
    if (!fileExistsNoCase(platform.folder, "define.ini") &&
        (fallbackFolder.empty() || !fileExistsNoCase(fallbackFolder, "define.ini"))) {
        std::string where = platform.folder.string();
        if (!fallbackFolder.empty() && fallbackFolder != platform.folder)
            where += " or " + fallbackFolder.string();
        throw FileError("define.ini not found in " + where);
    }
    s.definitions = std::make_unique<DefinitionsFile>(platform.folder, fallbackFolder);
    s.settings = std::make_unique<SettingsFile>(platform.folder);
    IMessageBox& messages = platform.messages;
    s.settings->onSaveError = [&messages](const std::string& reason) {
        messages.show(
            MsgKind::Error,
            J("設定ファイル「config.ini」を保存できませんでした。") + "\r\n" + utf8ToSjis(reason),
            "Tavimora");
    };

    s.models = std::make_unique<RecorderModels>();
    s.models->load(*s.definitions);
    s.broadcastKinds = std::make_unique<BroadcastKinds>();
    s.broadcastKinds->load(*s.definitions);
    s.genres = std::make_unique<GenreMap>();
    s.genres->loadDefaults(*s.definitions);
    s.defaultColumns = std::make_unique<ListColumnSet>(*s.definitions);
    s.columns = std::make_unique<ListColumnSet>(*s.defaultColumns, *s.settings);
    s.searchEngines = std::make_unique<SearchEngines>(*s.definitions);
    s.timeBands = std::make_unique<TimeBands>();
    s.timeBands->loadDefaults(*s.definitions);
    // The configuration's loaders look models and genres up in the objects above.
    s.config = std::make_unique<Configuration>(*s.settings, *s.models, *s.genres);
    s.config->load();
    s.searchHistory = std::make_unique<SearchHistory>(*s.settings);
    // 13 recorder job runners: created empty, after the configuration; the window
    // rebuilds and starts them once it is shown.
    s.recorderRunners = std::make_unique<RecorderRunners>(*s.config, platform);
    // 14 guide reading driver: its readers, its timer, its saved state. It reads only
    // once the window switches it on, and merges into the cache attached below.
    s.readingDriver = std::make_unique<GuideReadingDriver>(ReadingDriverLinks{
        *s.clock, platform.timers, platform.dispatcher, *s.config, s.definitions->store()});
    s.guide = std::make_unique<GuideCache>(*s.clock, platform.timers, s.config->channels,
                                           platform.folder);
    s.guide->onSaveError = [&messages](const std::string& reason) {
        messages.show(
            MsgKind::Error,
            J("番組データ「tvguide.txt」を保存できませんでした。") + "\r\n" + utf8ToSjis(reason),
            "Tavimora");
    };
    s.gridColumns = std::make_unique<GridColumns>(s.config->channels, s.settings->store());
    s.readingDriver->setCache(s.guide.get());
    // The guide's reserved marks follow the runners' lists.
    s.recorderRunners->connectGuide(s.guide.get());
}

}  // namespace

void createSharedObjects(const Platform& platform, const fs::path& fallbackFolder) {
    SharedObjects& s = shared();
    if (s.definitions) throw std::logic_error("shared objects exist already");
    try {
        createInOrder(s, platform, fallbackFolder);
    } catch (...) {
        freeSharedObjects();
        throw;
    }
}

void freeSharedObjects() {
    SharedObjects& s = shared();
    // 14 guide reading driver (writes its section into the settings store), 13 job runners.
    s.readingDriver.reset();
    s.recorderRunners.reset();  // takes its hook out of the guide store
    s.guide.reset();            // writes "tvguide.txt" when something was merged
    s.searchHistory.reset();    // writes its section into the settings store
    s.timeBands.reset();
    s.searchEngines.reset();
    s.gridColumns.reset();
    s.columns.reset();  // writes its sections into the settings store
    s.defaultColumns.reset();
    s.genres.reset();
    s.broadcastKinds.reset();
    s.models.reset();
    s.settings.reset();  // writes "config.ini"
    s.clock.reset();
    s.config.reset();
    s.definitions.reset();
    s.folder.clear();
}

bool configFileExists(const fs::path& folder) { return fileExistsNoCase(folder, "config.ini"); }

bool configurationSaved(const fs::path& folder) {
    if (!configFileExists(folder)) return false;
    SectionedText file;
    try {
        file.loadFromFile(findFileNoCase(folder, "config.ini").string());
    } catch (const FileError&) {
        return true;  // a file that cannot be read is not overwritten by a wizard
    }
    return file.section("Root") != nullptr;
}
