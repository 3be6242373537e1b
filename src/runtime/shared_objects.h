#pragma once
// The process-wide objects of a run, created in a fixed order at start-up and freed
// in a fixed order at shut-down. The windows, the backup tool and the command line
// all reach them through shared().

#include <filesystem>
#include <memory>

#include "base/platform.h"

class AppClock;
class DefinitionsFile;
class SettingsFile;
class RecorderModels;
class BroadcastKinds;
class GenreMap;
class TimeBands;
class Configuration;
class ListColumnSet;
class SearchEngines;
class SearchHistory;
class GuideCache;
class GridColumns;
class GuideReadingDriver;
class RecorderRunners;

struct SharedObjects {
    std::unique_ptr<AppClock> clock;                    // 1 application clock
    std::unique_ptr<DefinitionsFile> definitions;       // 2 "define.ini"
    std::unique_ptr<SettingsFile> settings;             // 3 "config.ini"
    std::unique_ptr<RecorderModels> models;             // 4 model list
    std::unique_ptr<BroadcastKinds> broadcastKinds;     // 5 broadcast kinds
    std::unique_ptr<GenreMap> genres;                   // 6 guide genre table
    std::unique_ptr<ListColumnSet> defaultColumns;      // 7 default list columns
    std::unique_ptr<ListColumnSet> columns;             // 8 user list columns
    std::unique_ptr<SearchEngines> searchEngines;       // 9 search engines
    std::unique_ptr<TimeBands> timeBands;               // 10 time bands
    std::unique_ptr<Configuration> config;              // 11 configuration
    std::unique_ptr<SearchHistory> searchHistory;       // 12 search history
    std::unique_ptr<RecorderRunners> recorderRunners;   // 13 job runners
    std::unique_ptr<GuideReadingDriver> readingDriver;  // 14 guide reading driver
    std::unique_ptr<GuideCache> guide;                  // 15 guide store
    std::unique_ptr<GridColumns> gridColumns;           // 16 grid columns

    std::filesystem::path folder;  // the program's folder of this run
};

// The one instance. Empty before createSharedObjects and after freeSharedObjects.
SharedObjects& shared();

// Creates the objects in order, each finished before the next starts. "define.ini" is
// looked up in the platform's folder, then in `fallbackFolder` (next to the executable).
// Throws FileError when "define.ini" is missing or unreadable (and whatever a later
// loader throws); the objects made until then are freed again before it propagates.
// `platform` must outlive the objects: the clock ticks on its timers, and a failed
// save of "config.ini" at shut-down is reported through its message box.
void createSharedObjects(const Platform& platform, const std::filesystem::path& fallbackFolder);

// Frees the objects in shut-down order; the settings store writes "config.ini" as it
// goes, after everything that still writes into it. Safe to call again.
void freeSharedObjects();

// Creates the shared objects for its lifetime: a window's creation makes one, its
// destruction frees it (explicitly, so that it happens after its views are gone).
class SharedObjectsScope final {
public:
    SharedObjectsScope(const Platform& platform, const std::filesystem::path& fallbackFolder) {
        createSharedObjects(platform, fallbackFolder);
    }
    ~SharedObjectsScope() { freeSharedObjects(); }
    SharedObjectsScope(const SharedObjectsScope&) = delete;
    SharedObjectsScope& operator=(const SharedObjectsScope&) = delete;
};

// Whether "config.ini" exists in `folder` (any letter case).
bool configFileExists(const std::filesystem::path& folder);
// Whether "config.ini" in `folder` holds a configuration (a "Root" section): false means a
// first start. A first start whose wizard was cancelled leaves the window layout alone
// in the file, and the next start is a first start again.
bool configurationSaved(const std::filesystem::path& folder);
