#pragma once
// The guide cache: every programme the guide readers found, the file "tvguide.txt"
// it is kept in between runs, and the per-channel lists the grid draws from.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/broadcast.h"
#include "base/field_date_time.h"
#include "base/platform.h"
#include "records/programme.h"

class ChannelTable;

// The programmes of one channel in insertion order; the cache owns them.
class ChannelProgrammes final {
public:
    int count() const { return static_cast<int>(items_.size()); }
    Programme& item(int i) const { return *items_[static_cast<size_t>(i)]; }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    friend class GuideCache;
    std::vector<Programme*> items_;
};

class GuideCache final : public ProgrammeList {
public:
    static constexpr int kFileVersion = 5;
    // Loading parses for at most this long per slice, then lets the event loop run
    // before the next slice (a timer of no interval).
    static constexpr int kLoadBudgetMs = 20;
    static constexpr int kLoadIntervalMs = 0;
    static constexpr int kLastSerialNo = 2100000001;

    // `now` is the application clock; `channels` the configured channel table (it decides
    // which programmes are the same); `folder` holds "tvguide.txt".
    GuideCache(const FieldDateTime& now, ITimerFactory& timers, const ChannelTable& channels,
               std::filesystem::path folder);
    // Writes the file when something was merged and loading had finished; a failure
    // goes to onSaveError.
    ~GuideCache() override;

    // Fired with each programme added to the cache.
    ProgrammeBroadcast onItemAdded;
    // Fired with no programme when the cache is cleared: every programme is gone.
    ProgrammeBroadcast onItemDeleted;
    std::function<void(const std::string& message)> onSaveError;

    // Takes ownership; see addItem.
    void add(std::unique_ptr<Programme> item) override { addItem(std::move(item)); }
    // Stops loading and frees every programme; Modified is kept.
    void clear() override;

    // Appends the programme, numbers it, files it under its channel and announces it.
    Programme& addItem(std::unique_ptr<Programme> item);
    // Merges a finished guide page: mode 0 terrestrial, 1 (or 2) CS.
    void merge(const ProgrammeList& source, int mode);

    // Clears, then starts loading "tvguide.txt": one slice at once, the rest from the
    // timer. Returns 1 file missing, 2 other version, 3 unreadable, 4 loading.
    int load();
    // Parses lines for up to the load budget (one line at least); true when the file
    // is done.
    bool loadStep();
    // The time a slice may take (tests shorten it to one line per slice).
    void setLoadBudget(std::chrono::microseconds budget) { loadBudget_ = budget; }
    // Writes "tvguide.txt" (atomically). Throws FileError.
    bool save();

    bool loading() const { return loading_; }
    // Counts the loads that have ended: file missing, unreadable or of another version,
    // or read to its end (a load cut short by clear does not count).
    int loadsEnded() const { return loadsEnded_; }
    bool modified() const { return modified_; }
    void setModified(bool modified) { modified_ = modified; }

    int channelListCount() const { return static_cast<int>(channels_.size()); }
    const ChannelProgrammes& channels(int channel) const {
        return channels_[static_cast<size_t>(channel)].list;
    }

    // Position of the first cached programme that is the same programme as `incoming`,
    // or -1. findSameProgrammeLinear scans the whole cache; findSameProgramme gives the
    // same answer from the per-channel lists and their start-time index.
    int findSameProgramme(const Programme& incoming) const;
    int findSameProgrammeLinear(const Programme& incoming) const;
    // Merge with the whole-cache scan (for comparison).
    bool linearLookup = false;

private:
    struct ChannelIndex {
        ChannelProgrammes list;
        std::vector<std::uint32_t> positions;  // cache positions, parallel to List
        // Programmes with a real start, by start minute; the rest, in cache order.
        std::multimap<long long, std::uint32_t> byStart;
        std::vector<std::uint32_t> oddStarts;
    };

    void rebuildChannelLists();
    ChannelIndex* indexOf(const Programme& item);
    void indexStart(ChannelIndex& index, const ProgrammeTime& start, std::uint32_t pos);
    void unindexStart(ChannelIndex& index, const ProgrammeTime& start, std::uint32_t pos);
    void onLoadTimer();

    const FieldDateTime& now_;
    const ChannelTable& channelTable_;
    std::filesystem::path folder_;
    std::unique_ptr<ITimer> loadTimer_;
    std::vector<SjisString> lines_;
    size_t nextLine_ = 0;
    std::chrono::microseconds loadBudget_{kLoadBudgetMs * 1000};
    bool loading_ = false;
    bool modified_ = false;
    int serialNo_ = 0;
    int loadsEnded_ = 0;
    std::vector<ChannelIndex> channels_;
};
