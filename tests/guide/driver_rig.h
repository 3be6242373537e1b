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

#include "base/field_date_time.h"
#include "base/sjis_text.h"
#include "fakes.h"
#include "guide/guide_cache.h"
#include "guide/reading_driver.h"
#include "records/configuration.h"
#include "records/genres.h"
#include "records/recorder_models.h"
#include "records/settings_file.h"
#include "sim/guide_sim.h"

// One programme as the comparison sees it: channel index, start and stop (minutes),
// title.
using ProgrammeKey = std::tuple<int, long long, long long, SjisString>;

inline long long minuteOf(const DateTime& v) {
    return v.dayNumber() * 1440 + v.hour * 60 + v.minute;
}
inline long long minuteOf(const FieldDateTime& v) { return minuteOf(v.toDateTime()); }

// The channel table a discovery of Tokyo, BS digital and both CS lists gives, each
// channel on its own guide only.
inline void addSimChannels(const GuideSim& sim, ChannelTable& channels) {
    sim.addTvGuideChannels(channels, "0013", kKindTerrestrial);
    sim.addTvGuideChannels(channels, "3001", kKindBsDigital);
    sim.addCsAnalogChannels(channels);
    sim.addCsDigitalChannels(channels);
}

// What a complete read of `days` guide days from `today` (04:00) leaves in the cache
// at `now`, according to the emulator: every grid programme touching the read span,
// every CS programme of the read days split into its episodes, off-air ones dropped.
inline std::multiset<ProgrammeKey> expectedProgrammes(const GuideSim& sim,
                                                      const ChannelTable& channels,
                                                      const DateTime& today, int days,
                                                      const DateTime& now) {
    std::map<int, const GuideSimStation*> grid;  // station code -> station
    for (const GuideSimArea& area : sim.options().layout.areas)
        for (const auto& page : area.pages)
            for (const GuideSimStation& s : page) grid.emplace(std::stoi(s.code), &s);

    const DateTime first{today.year, today.month, today.day, 4, 0, 0};
    const long long from = minuteOf(first);
    const long long to = from + days * 1440LL;
    const long long nowMinute = minuteOf(now);
    std::multiset<ProgrammeKey> out;
    for (int i = 0; i < channels.count(); ++i) {
        const Channel& c = channels.item(i);
        if (!c.visible) continue;
        if (c.useTvGuide) {
            auto it = grid.find(c.guideCode);
            if (it == grid.end()) continue;
            for (int d = -1; d <= days; ++d) {
                for (const GuideSimProgramme& p : sim.stationDay(*it->second, first.addDays(d))) {
                    long long start = minuteOf(p.start), stop = minuteOf(p.stop);
                    if (stop > from && start < to && stop >= nowMinute)
                        out.emplace(i, start, stop, p.title);
                }
            }
        }
        const bool csa = c.useCsAnalog != 0;
        if (!csa && !c.useCsDigital) continue;
        for (int d = 0; d < days; ++d) {
            DateTime day = first.addDays(d);
            for (const GuideSimProgramme& p : csa ? sim.csAnalogProgrammes(c.sourceNumber, day)
                                                  : sim.csDigitalProgrammes(c.sourceNumber, day)) {
                if (p.offAir) continue;
                long long start = minuteOf(p.start), stop = minuteOf(p.stop);
                if (p.episodes.empty()) {
                    if (stop >= nowMinute)
                        out.emplace(i, start, stop, csa && p.free ? p.baseTitle : p.title);
                    continue;
                }
                const long long share = (stop - start) / static_cast<long long>(p.episodes.size());
                for (size_t k = 0; k < p.episodes.size(); ++k) {
                    long long s = start + share * static_cast<long long>(k);
                    if (s + share >= nowMinute) out.emplace(i, s, s + share, p.baseTitle);
                }
            }
        }
    }
    return out;
}

inline std::multiset<ProgrammeKey> cachedProgrammes(const ProgrammeList& cache) {
    std::multiset<ProgrammeKey> out;
    for (int i = 0; i < cache.count(); ++i) {
        const Programme& p = cache.item(i);
        out.emplace(p.channel, minuteOf(p.dateTimeStart), minuteOf(p.dateTimeStop), p.title);
    }
    return out;
}

// The grid and sheet requests the emulator has seen, in order, from `first` on.
struct SeenRequest {
    std::string site;  // "tv", "csa", "csd"
    std::string day;   // grid: "yyyymmdd hhmm"; sheets: "M-D-YYYY"
    std::string channel;
};

inline std::string formField(std::string_view data, std::string_view name) {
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

inline std::vector<SeenRequest> sheetRequests(HttpServer& server, size_t first = 0) {
    std::vector<SeenRequest> out;
    std::vector<HttpRequest> all = server.requests();
    for (size_t i = first; i < all.size(); ++i) {
        const HttpRequest& r = all[i];
        const std::string& data = r.query.empty() ? r.body : r.query;
        if (r.path.ends_with("/program/gridNormal.php"))
            out.push_back({"tv", formField(data, "s_hiduke") + " " + formField(data, "s_jikan"),
                           formField(data, "tikicd") + "-" + formField(data, "page")});
        else if (r.path.ends_with("/prog/ProgramSheet"))
            out.push_back({"csa", formField(data, "FROM"), formField(data, "list")});
        else if (r.path.ends_with("/prog110/ProgramSheet"))
            out.push_back({"csd", formField(data, "FROM"), formField(data, "list")});
    }
    return out;
}

struct DriverRig {
    // The emulator serves every date; the clock stands at 04:00 of its "today".
    explicit DriverRig(std::uint32_t seed = 7) : sim(options(seed)) {
        sim.start();
        clock.current = DateTime{2026, 12, 12, 4, 0, 0};
        now = std::make_unique<AppClock>(clock, timers);
        save = std::make_unique<SettingsFile>(dir.path());
        config = std::make_unique<Configuration>(*save, models, genres);
        addSimChannels(sim, config->channels);
        // The definitions point nowhere; the settings' own section wins.
        definitions.setSection("TvSite", std::vector<SjisString>{"TvGuide=http://127.0.0.1:9",
                                                                 "CsAnalog=http://127.0.0.1:9",
                                                                 "CsDigital=http://127.0.0.1:9"});
        pointSettingsAt(sim.sites());
        cache = std::make_unique<GuideCache>(*now, timers, config->channels, dir.path());
    }
    ~DriverRig() { driver.reset(); }

    static GuideSimOptions options(std::uint32_t seed) {
        GuideSimOptions o;
        o.seed = seed;
        o.days = 0;
        o.today = DateTime{2026, 12, 12, 0, 0, 0};
        return o;
    }

    void pointSettingsAt(const GuideSiteAddresses& sites) {
        save->store().setSection("TvSite", std::vector<SjisString>{"TvGuide=" + sites.tvGuide,
                                                                   "CsAnalog=" + sites.csAnalog,
                                                                   "CsDigital=" + sites.csDigital});
    }

    GuideReadingDriver& makeDriver() {
        driver.reset();
        driver = std::make_unique<GuideReadingDriver>(
            ReadingDriverLinks{*now, timers, loop, *config, definitions}, cache.get());
        driver->onMessage = [this](GuideReadingDriver& sender, const SjisString& text) {
            EXPECT_EQ(&sender, driver.get());
            messages.push_back(text);
        };
        return *driver;
    }

    void setClock(const DateTime& t) {
        clock.current = t;
        now->refresh();
    }

    // A reader waits for the network (not for its own parsing).
    bool awaitingNetwork() const {
        return (driver->tvGuide().waiting() && driver->tvGuide().parseState() == 0) ||
               driver->csAnalog().waiting() || driver->csDigital().waiting();
    }

    // One driver tick, then the HTTP results it caused.
    void tick() {
        timers.tick(GuideReadingDriver::kIntervalMs);
        loop.runUntil([this] { return !awaitingNetwork(); }, std::chrono::seconds(10));
    }

    // Ticks until `done` or `maxTicks`; true when done.
    bool runUntil(const std::function<bool()>& done, int maxTicks = 20000) {
        for (int i = 0; i < maxTicks; ++i) {
            if (done()) return true;
            tick();
        }
        return done();
    }

    std::multiset<ProgrammeKey> expected(int days) const {
        return expectedProgrammes(sim, config->channels, DateTime{2026, 12, 12, 0, 0, 0}, days,
                                  clock.current);
    }

    int count(const SjisString& message) const {
        int n = 0;
        for (const SjisString& m : messages) n += m == message;
        return n;
    }

    GuideSim sim;
    TempDir dir;
    FakeClock clock;
    ManualTimers timers;
    HeadlessLoop loop;
    std::unique_ptr<AppClock> now;
    std::unique_ptr<SettingsFile> save;
    RecorderModels models;
    GenreMap genres;
    std::unique_ptr<Configuration> config;
    SectionedText definitions;
    std::unique_ptr<GuideCache> cache;
    std::unique_ptr<GuideReadingDriver> driver;
    std::vector<SjisString> messages;
};
