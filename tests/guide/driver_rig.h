#pragma once
// The guide reading driver against the guide-site emulator over 127.0.0.1: a fake
// clock, timers ticked by hand, the readers' HTTP results let in between ticks, and
// what the cache should hold according to the emulator.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "fakes.h"
#include "records/genres.h"
#include "base/sjis_text.h"
#include "guide/guide_cache.h"
#include "guide/reading_driver.h"
#include "sim/guide_sim.h"
#include "records/configuration.h"
#include "records/settings_file.h"
#include "base/field_date_time.h"
#include "records/recorder_models.h"

// One programme as the comparison sees it: channel index, start and stop (minutes),
// title.
using ProgrammeKey = std::tuple<int, long long, long long, SjisString>;

inline long long MinuteOf(const DateTime& v) {
    return v.DayNumber() * 1440 + v.Hour * 60 + v.Minute;
}
inline long long MinuteOf(const TDateTimeCtrl& v) { return MinuteOf(v.ToDateTime()); }

// The channel table a discovery of Tokyo, BS digital and both CS lists gives, each
// channel on its own guide only.
inline void AddSimChannels(const GuideSim& sim, TConfigChannelItems& channels) {
    sim.AddTvGuideChannels(channels, "0013", kKindTerrestrial);
    sim.AddTvGuideChannels(channels, "3001", kKindBsDigital);
    sim.AddCsAnalogChannels(channels);
    sim.AddCsDigitalChannels(channels);
}

// What a complete read of `days` guide days from `today` (04:00) leaves in the cache
// at `now`, according to the emulator: every grid programme touching the read span,
// every CS programme of the read days split into its episodes, off-air ones dropped.
inline std::multiset<ProgrammeKey> ExpectedProgrammes(const GuideSim& sim,
                                                      const TConfigChannelItems& channels,
                                                      const DateTime& today, int days,
                                                      const DateTime& now) {
    std::map<int, const GuideSimStation*> grid;  // station code -> station
    for (const GuideSimArea& area : sim.Options().Layout.Areas)
        for (const auto& page : area.Pages)
            for (const GuideSimStation& s : page) grid.emplace(std::stoi(s.Code), &s);

    const DateTime first{today.Year, today.Month, today.Day, 4, 0, 0};
    const long long from = MinuteOf(first);
    const long long to = from + days * 1440LL;
    const long long nowMinute = MinuteOf(now);
    std::multiset<ProgrammeKey> out;
    for (int i = 0; i < channels.Count(); ++i) {
        const TConfigChannelItem& c = channels.Item(i);
        if (!c.Visible) continue;
        if (c.UseTvGuide) {
            auto it = grid.find(c.ChannelTv);
            if (it == grid.end()) continue;
            for (int d = -1; d <= days; ++d) {
                for (const GuideSimProgramme& p : sim.StationDay(*it->second, first.AddDays(d))) {
                    long long start = MinuteOf(p.Start), stop = MinuteOf(p.Stop);
                    if (stop > from && start < to && stop >= nowMinute)
                        out.emplace(i, start, stop, p.Title);
                }
            }
        }
        const bool csa = c.UseCsAnalog != 0;
        if (!csa && !c.UseCsDigital) continue;
        for (int d = 0; d < days; ++d) {
            DateTime day = first.AddDays(d);
            for (const GuideSimProgramme& p : csa ? sim.CsAnalogProgrammes(c.ChannelEx, day)
                                                  : sim.CsDigitalProgrammes(c.ChannelEx, day)) {
                if (p.OffAir) continue;
                long long start = MinuteOf(p.Start), stop = MinuteOf(p.Stop);
                if (p.Episodes.empty()) {
                    if (stop >= nowMinute)
                        out.emplace(i, start, stop, csa && p.Free ? p.BaseTitle : p.Title);
                    continue;
                }
                const long long share = (stop - start) / static_cast<long long>(p.Episodes.size());
                for (size_t k = 0; k < p.Episodes.size(); ++k) {
                    long long s = start + share * static_cast<long long>(k);
                    if (s + share >= nowMinute) out.emplace(i, s, s + share, p.BaseTitle);
                }
            }
        }
    }
    return out;
}

inline std::multiset<ProgrammeKey> CachedProgrammes(const TDataTvItems& cache) {
    std::multiset<ProgrammeKey> out;
    for (int i = 0; i < cache.Count(); ++i) {
        const TDataTvItem& p = cache.Item(i);
        out.emplace(p.Channel, MinuteOf(p.DateTimeStart), MinuteOf(p.DateTimeStop), p.Title);
    }
    return out;
}

// The grid and sheet requests the emulator has seen, in order, from `first` on.
struct SeenRequest {
    std::string Site;  // "tv", "csa", "csd"
    std::string Day;   // grid: "yyyymmdd hhmm"; sheets: "M-D-YYYY"
    std::string Channel;
};

inline std::string FormField(std::string_view data, std::string_view name) {
    std::string key = std::string(name) + "=";
    size_t p = 0;
    while (p < data.size()) {
        size_t amp = data.find('&', p);
        std::string_view item = data.substr(p, amp == std::string_view::npos ? amp : amp - p);
        if (item.substr(0, key.size()) == key) return std::string(item.substr(key.size()));
        if (amp == std::string_view::npos) break;
        p = amp + 1;
    }
    return {};
}

inline std::vector<SeenRequest> SheetRequests(HttpServer& server, size_t first = 0) {
    std::vector<SeenRequest> out;
    std::vector<HttpRequest> all = server.Requests();
    for (size_t i = first; i < all.size(); ++i) {
        const HttpRequest& r = all[i];
        const std::string& data = r.Query.empty() ? r.Body : r.Query;
        if (r.Path.ends_with("/program/gridNormal.php"))
            out.push_back({"tv", FormField(data, "s_hiduke") + " " + FormField(data, "s_jikan"),
                           FormField(data, "tikicd") + "-" + FormField(data, "page")});
        else if (r.Path.ends_with("/prog/ProgramSheet"))
            out.push_back({"csa", FormField(data, "FROM"), FormField(data, "list")});
        else if (r.Path.ends_with("/prog110/ProgramSheet"))
            out.push_back({"csd", FormField(data, "FROM"), FormField(data, "list")});
    }
    return out;
}

struct DriverRig {
    // The emulator serves every date; the clock stands at 04:00 of its "today".
    explicit DriverRig(std::uint32_t seed = 7) : sim(Options(seed)) {
        sim.Start();
        clock.now = DateTime{2026, 12, 12, 4, 0, 0};
        now = std::make_unique<TDataDateTime>(clock, timers);
        save = std::make_unique<TDataSave>(dir.path());
        config = std::make_unique<TConfigData>(*save, models, genres);
        AddSimChannels(sim, config->ChannelItems);
        // The definitions point nowhere; the settings' own section wins.
        definitions.SetSection("TvSite", std::vector<SjisString>{"TvGuide=http://127.0.0.1:9",
                                                                 "CsAnalog=http://127.0.0.1:9",
                                                                 "CsDigital=http://127.0.0.1:9"});
        PointSettingsAt(sim.Sites());
        cache = std::make_unique<TDataTvItemsEx>(*now, timers, config->ChannelItems, dir.path());
    }
    ~DriverRig() { driver.reset(); }

    static GuideSimOptions Options(std::uint32_t seed) {
        GuideSimOptions o;
        o.Seed = seed;
        o.Days = 0;
        o.Today = DateTime{2026, 12, 12, 0, 0, 0};
        return o;
    }

    void PointSettingsAt(const TGuideSiteAddresses& sites) {
        save->Store().SetSection("TvSite", std::vector<SjisString>{"TvGuide=" + sites.TvGuide,
                                                                   "CsAnalog=" + sites.CsAnalog,
                                                                   "CsDigital=" + sites.CsDigital});
    }

    TTvSchedule& MakeDriver() {
        driver.reset();
        driver = std::make_unique<TTvSchedule>(
            TTvScheduleLinks{*now, timers, loop, *config, definitions}, cache.get());
        driver->OnMessage = [this](TTvSchedule& sender, const SjisString& text) {
            EXPECT_EQ(&sender, driver.get());
            messages.push_back(text);
        };
        return *driver;
    }

    void SetClock(const DateTime& t) {
        clock.now = t;
        now->Refresh();
    }

    // A reader waits for the network (not for its own parsing).
    bool AwaitingNetwork() const {
        return (driver->TvGuide().Waiting() && driver->TvGuide().ParseState() == 0) ||
               driver->CsAnalog().Waiting() || driver->CsDigital().Waiting();
    }

    // One driver tick, then the HTTP results it caused.
    void Tick() {
        timers.Tick(TTvSchedule::kIntervalMs);
        loop.RunUntil([this] { return !AwaitingNetwork(); }, std::chrono::seconds(10));
    }

    // Ticks until `done` or `maxTicks`; true when done.
    bool RunUntil(const std::function<bool()>& done, int maxTicks = 20000) {
        for (int i = 0; i < maxTicks; ++i) {
            if (done()) return true;
            Tick();
        }
        return done();
    }

    std::multiset<ProgrammeKey> Expected(int days) const {
        return ExpectedProgrammes(sim, config->ChannelItems, DateTime{2026, 12, 12, 0, 0, 0}, days,
                                  clock.now);
    }

    int Count(const SjisString& message) const {
        int n = 0;
        for (const SjisString& m : messages) n += m == message;
        return n;
    }

    GuideSim sim;
    TempDir dir;
    FakeClock clock;
    ManualTimers timers;
    HeadlessLoop loop;
    std::unique_ptr<TDataDateTime> now;
    std::unique_ptr<TDataSave> save;
    TRdDefineItems models;
    TDataGenruItems genres;
    std::unique_ptr<TConfigData> config;
    TStringListKey definitions;
    std::unique_ptr<TDataTvItemsEx> cache;
    std::unique_ptr<TTvSchedule> driver;
    std::vector<SjisString> messages;
};
