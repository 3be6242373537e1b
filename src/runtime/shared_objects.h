#pragma once
// The process-wide objects of a run, created in a fixed order at start-up and freed
// in a fixed order at shut-down. The windows, the backup tool and the command line
// all reach them through Shared().

#include <filesystem>
#include <memory>

#include "base/platform.h"

class TDataDateTime;
class TDataDef;
class TDataSave;
class TRdDefineItems;
class TDefineChannelItems;
class TDataGenruItems;
class TDataTimeRectItems;
class TConfigData;
class TDataListViewTv;
class TDataSearchEngineItems;
class TDataSearchHist;
class TDataTvItemsEx;
class TDataListTvScheduleItems;
class TTvSchedule;
class TRdSchedules;

struct TSharedObjects {
    std::unique_ptr<TDataDateTime> dataDateTime;                        // 1 application clock
    std::unique_ptr<TDataDef> dataDef;                                  // 2 "define.ini"
    std::unique_ptr<TDataSave> dataSave;                                // 3 "config.ini"
    std::unique_ptr<TRdDefineItems> rdDefineItems;                      // 4 model list
    std::unique_ptr<TDefineChannelItems> defineChannelItems;            // 5 broadcast kinds
    std::unique_ptr<TDataGenruItems> dataGenruItems;                    // 6 guide genre table
    std::unique_ptr<TDataListViewTv> dataListViewTvDef;                 // 7 default list columns
    std::unique_ptr<TDataListViewTv> dataListViewTv;                    // 8 user list columns
    std::unique_ptr<TDataSearchEngineItems> dataSearchEngineItems;      // 9 search engines
    std::unique_ptr<TDataTimeRectItems> dataTimeRectItems;              // 10 time bands
    std::unique_ptr<TConfigData> configData;                            // 11 configuration
    std::unique_ptr<TDataSearchHist> dataSearchHist;                    // 12 search history
    std::unique_ptr<TRdSchedules> rdSchedules;                          // 13 job runners
    std::unique_ptr<TTvSchedule> tvSchedule;                            // 14 guide reading driver
    std::unique_ptr<TDataTvItemsEx> dataTvItems;                        // 15 guide store
    std::unique_ptr<TDataListTvScheduleItems> dataListTvScheduleItems;  // 16 grid columns

    std::filesystem::path folder;  // the program's folder of this run
};

// The one instance. Empty before CreateSharedObjects and after FreeSharedObjects.
TSharedObjects& shared();

// Creates the objects in order, each finished before the next starts. "define.ini" is
// looked up in the platform's folder, then in `fallbackFolder` (next to the executable).
// Throws FileError when "define.ini" is missing or unreadable (and whatever a later
// loader throws); the objects made until then are freed again before it propagates.
// `platform` must outlive the objects: the clock ticks on its timers, and a failed
// save of "config.ini" at shut-down is reported through its message box.
void createSharedObjects(const TPlatform& platform, const std::filesystem::path& fallbackFolder);

// Frees the objects in shut-down order; the settings store writes "config.ini" as it
// goes, after everything that still writes into it. Safe to call again.
void freeSharedObjects();

// Creates the shared objects for its lifetime: a window's creation makes one, its
// destruction frees it (explicitly, so that it happens after its views are gone).
class TSharedObjectsScope final {
public:
    TSharedObjectsScope(const TPlatform& platform, const std::filesystem::path& fallbackFolder) {
        createSharedObjects(platform, fallbackFolder);
    }
    ~TSharedObjectsScope() { freeSharedObjects(); }
    TSharedObjectsScope(const TSharedObjectsScope&) = delete;
    TSharedObjectsScope& operator=(const TSharedObjectsScope&) = delete;
};

// Whether "config.ini" exists in `folder` (any letter case): false means a first run.
bool configFileExists(const std::filesystem::path& folder);
