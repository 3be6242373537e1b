#pragma once
// The guide reading driver: owns the three guide readers, steps them from one 100 ms
// timer on the UI thread, keeps their end bounds current, merges every finished page
// into the guide cache, forwards their progress texts and keeps their reading
// positions in section "TvRead" of the settings store across runs.

#include <functional>
#include <memory>
#include <string_view>

#include "base/platform.h"
#include "base/text_encoding.h"
#include "guide/cs_readers.h"
#include "guide/guide_reader.h"
#include "guide/terrestrial_reader.h"

class Configuration;
class GuideCache;
class FieldDateTime;
class SectionedText;

// The guide sites' base addresses: section "TvSite" of the definitions, then the same
// section of the settings (so a data folder's "config.ini" can point elsewhere).
GuideSiteAddresses loadGuideSiteAddresses(const SectionedText& definitions,
                                          const SectionedText* settings);

// What the driver works with; everything outlives the driver.
struct ReadingDriverLinks {
    const FieldDateTime& now;          // the application clock
    ITimerFactory& timers;             // the 100 ms tick
    IDispatcher& dispatcher;           // the readers' HTTP results
    Configuration& config;             // readDays, the channel table, the settings store
    const SectionedText& definitions;  // "define.ini" (section "TvSite")
};

class GuideReadingDriver final {
public:
    static constexpr int kIntervalMs = SiteBackoff::kTickMs;
    static constexpr int kStateVersion = 3;
    static constexpr std::string_view kSection = "TvRead";

    // Creates the timer (running), the readers, starts them at today's guide day and
    // restores their positions from section "TvRead". Reading itself waits for
    // setActive(true). `cache` may be attached later (it is created after the driver).
    // When a load of the cache ends with nothing in it (no file, an unreadable one, only
    // past programmes), the stored positions point past days nobody has: every reader
    // starts again from today's 04:00.
    explicit GuideReadingDriver(const ReadingDriverLinks& links, GuideCache* cache = nullptr);
    // Stops the timer and writes the positions into the settings store.
    ~GuideReadingDriver();
    GuideReadingDriver(const GuideReadingDriver&) = delete;
    GuideReadingDriver& operator=(const GuideReadingDriver&) = delete;

    // The cache finished pages are merged into; nothing is read while none is attached.
    void setCache(GuideCache* cache) { cache_ = cache; }
    GuideCache* cache() const { return cache_; }

    // Becoming true starts reading: channel lists built, timer on, page lists restarted.
    void setActive(bool active);
    bool active() const { return active_; }

    // Drops the pages in progress, empties the cache and reads again from 04:00 of
    // today's guide day with freshly built channel lists.
    void refresh();

    // Writes section "TvRead" (version line, then one line per reader) into the settings
    // store; the destructor does it too.
    void saveState() const;

    // Reading is on, every reader has reached its end bound and has nothing in flight
    // (never before the first tick has set the bounds).
    bool reachedEndBound() const;

    // The clock minute seen at the last tick, -1 before the first.
    int lastMinute() const { return lastMinute_; }
    // Pages merged into the cache since creation.
    int pagesMerged() const { return pagesMerged_; }

    const GuideSiteAddresses& sites() const { return sites_; }
    TerrestrialReader& tvGuide() { return *tv_; }
    CsAnalogReader& csAnalog() { return *csAnalog_; }
    CsDigitalReader& csDigital() { return *csDigital_; }
    // The readers in stepping order: terrestrial, CS analogue, CS digital.
    GuideReader& reader(int i) const { return *readers_[static_cast<size_t>(i)]; }
    static constexpr int kReaderCount = 3;

    // Every reader message unchanged, with the driver as sender.
    std::function<void(GuideReadingDriver& sender, const SjisString& text)> onMessage;
    // After each page merged into the cache (progress counting).
    std::function<void(GuideReadingDriver& sender, GuideReader& reader)> onPageMerged;

private:
    void onTimer();
    void pageDone(GuideReader& reader);
    void loadState();
    void checkCacheLoad();

    ReadingDriverLinks links_;
    GuideSiteAddresses sites_;  // before the readers, which refer to it
    GuideCache* cache_;
    std::unique_ptr<ITimer> timer_;
    std::unique_ptr<TerrestrialReader> tv_;
    std::unique_ptr<CsAnalogReader> csAnalog_;
    std::unique_ptr<CsDigitalReader> csDigital_;
    GuideReader* readers_[kReaderCount] = {};
    int lastMinute_ = -1;
    long long lastStamp_ = -1;  // the whole minute of the last bound update
    const GuideCache* checkedCache_ = nullptr;
    int checkedLoads_ = 0;  // the cache's loadsEnded() last looked at
    bool active_ = false;
    int pagesMerged_ = 0;
};
