// tavimora-cli guide fetch | areas | channels: the guide reading driver and the
// discoverers run headless against the configured guide sites.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "base/field_date_time.h"
#include "base/files.h"
#include "base/keyed_record.h"
#include "cli/cli_platform.h"
#include "cli/guide_verbs.h"
#include "guide/area_discovery.h"
#include "guide/channel_discovery.h"
#include "guide/guide_cache.h"
#include "guide/reading_driver.h"
#include "records/channel_table.h"
#include "records/configuration.h"
#include "records/settings_file.h"
#include "runtime/headless_loop.h"
#include "runtime/shared_objects.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// How long a discovery may take before it counts as failed.
constexpr auto kDiscoveryTimeout = 120s;

// Set by Ctrl-C or a termination request: the fetch stops and keeps what it has read.
volatile std::sig_atomic_t stopRequested = 0;
// Only stores the flag, which is the one thing a signal handler does here; the fetch loop reads it
// between its half-second slices.
void requestStop(int) { stopRequested = 1; }

// Catches the stop signals for its lifetime.
class StopSignals final {
public:
    // A stop left over from an earlier scope is cleared before the handlers are installed, so
    // every run begins unstopped.
    StopSignals() {
        stopRequested = 0;
        previousInt_ = std::signal(SIGINT, requestStop);
        previousTerm_ = std::signal(SIGTERM, requestStop);
    }
    // Puts back the handlers that were in force before, so Ctrl-C after the fetch acts as it did
    // before it.
    ~StopSignals() {
        std::signal(SIGINT, previousInt_);
        std::signal(SIGTERM, previousTerm_);
    }
    // Copying is deleted because two owners would each restore the previous handlers when
    // destroyed.
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    void (*previousInt_)(int);
    void (*previousTerm_)(int);
};

// An empty or absent value gives `def`; otherwise the text must parse as an integer of at least
// `minute`, so "--days 0" with a minimum of 1 throws CliError.
int integerOption(const CliArgs& args, const std::string& option, int def, int minute) {
    std::string text = optionValue(args, option);
    if (text.empty()) return def;
    int value;
    if (!parseInt(text, value) || value < minute)
        throw CliError{option + " needs a number of at least " + std::to_string(minute) +
                       ", not '" + text + "'"};
    return value;
}

// Rejects positionals and unknown options.
void checkArguments(const CliArgs& args, const std::vector<std::string>& valued,
                    const std::vector<std::string>& flags) {
    // positionalArguments leaves out each valued option's value, so anything left over is a stray
    // word.
    std::vector<std::string> extra = positionalArguments(args, valued);
    if (!extra.empty()) throw CliError{"unexpected argument '" + extra.front() + "'"};
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A valued option's value is stepped over, so a value that begins with "--" is not taken
        // for an unknown option.
        if (std::find(valued.begin(), valued.end(), a) != valued.end()) {
            ++i;
        } else if (a.rfind("--", 0) == 0 &&
                   std::find(flags.begin(), flags.end(), a) == flags.end()) {
            throw CliError{"unknown option '" + a + "'"};
        }
    }
}

fs::path dataFolder(const CliArgs& args) {
    // Defaults to the program's own folder; a path that is not a folder throws here rather than
    // letting every later load find nothing.
    fs::path folder = optionValue(args, "--data-dir", executableFolder().string());
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) throw CliError{"no data folder '" + folder.string() + "'"};
    return folder;
}

// A sectioned file of `folder`, or an empty store when it is not there.
void loadStore(SectionedText& store, const fs::path& folder, const std::string& name) {
    // A file that is absent, or is not a regular file, leaves the store as it was, so the caller
    // sees an empty store.
    fs::path path = findFileNoCase(folder, name);
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) store.loadFromFile(path.string());
}

// The site addresses as the driver takes them: define.ini of the data folder (or the
// program's), then section "TvSite" of the data folder's config.ini.
GuideSiteAddresses sitesOf(const fs::path& folder) {
    SectionedText definitions;
    loadStore(definitions, folder, "define.ini");
    // The program folder's define.ini is tried only when the data folder's copy gave no sections.
    if (definitions.count() == 0) loadStore(definitions, executableFolder(), "define.ini");
    SectionedText settings;
    loadStore(settings, folder, "config.ini");
    return loadGuideSiteAddresses(definitions, &settings);
}

std::string utf8(const SjisString& text) { return sjisToUtf8(text); }

// True when at least one of the three readers has work: terrestrial groups, CS analog channels or
// CS digital channels. A sum of zero means the configuration shows no channel.
bool readable(GuideReadingDriver& driver) {
    return driver.tvGuide().groups().count() + driver.csAnalog().channels().count() +
               driver.csDigital().channels().count() >
           0;
}

int runFetch(const CliArgs& args) {
    checkArguments(args, {"--data-dir", "--days", "--stall-timeout"}, {});
    const fs::path folder = dataFolder(args);
    // The default of 0 leaves the configured number of days alone; an explicit value must be at
    // least 1.
    const int days = integerOption(args, "--days", 0, 1);
    // Seconds without a newly merged page before the run counts as stalled; 120 when not given.
    const int stallSeconds = integerOption(args, "--stall-timeout", 120, 1);
    // A config.ini left by a cancelled first start holds only the window layout.
    if (!configurationSaved(folder)) {
        std::cerr << "tavimora-cli guide fetch: no configuration in " << folder.string()
                  << " (config.ini is missing or holds no settings; choose channels first,"
                     " e.g. with 'guide channels --save')\n";
        return 1;
    }

    HeadlessPlatform headless;
    // shared() is used only while this scope lives, which lasts until the function returns.
    SharedObjectsScope scope(headless.make(folder), executableFolder());
    SharedObjects& s = shared();
    GuideReadingDriver& driver = *s.readingDriver;
    GuideCache& cache = *s.guide;
    // This run only; the configuration keeps its own number of days.
    if (days > 0) s.config->readDays = days;

    // Programmes read by earlier runs stay; the positions in "TvRead" go on from there.
    if (cache.load() == kLoadDone)
        while (cache.loading() && !cache.loadStep()) {
        }

    // Driver messages are Shift-JIS; they go to stdout as UTF-8, one per line.
    driver.onMessage = [](GuideReadingDriver&, const SjisString& text) {
        std::cout << utf8(text) << "\n";
    };
    driver.setActive(true);
    if (!readable(driver)) {
        std::cerr << "tavimora-cli guide fetch: no visible channel to read in " << folder.string()
                  << "\n";
        return 1;
    }

    // Runs until every reader is at its end; a run in which no page arrives for too
    // long has lost its sites and stops, keeping what it has.
    const StopSignals signals;
    const auto stall = std::chrono::seconds(stallSeconds);
    // Starts from the driver's current count, so pages merged before this loop are not taken for
    // progress.
    int pages = driver.pagesMerged();
    auto lastProgress = std::chrono::steady_clock::now();
    bool done = false;
    // Each pass runs the loop for at most 500 ms, so a Ctrl-C is seen within about half a second.
    while (!done && !stopRequested) {
        // True only when the driver reports its end bound within the slice; a slice that runs out
        // gives false.
        done = headless.loop.runUntil([&] { return driver.reachedEndBound(); }, 500ms);
        // Any change in the merged-page count restarts the stall clock.
        if (driver.pagesMerged() != pages) {
            pages = driver.pagesMerged();
            lastProgress = std::chrono::steady_clock::now();
        } else if (!done && std::chrono::steady_clock::now() - lastProgress > stall) {
            // Stall: with the default 120 s, a count stuck at 40 for just over 120 s ends the loop
            // with done still false.
            break;
        }
    }
    driver.setActive(false);

    // State, cache and settings are saved on every way out of the loop (finished, stopped or
    // stalled), so the next fetch goes on from the positions kept.
    driver.saveState();
    cache.save();
    cache.setModified(false);
    s.settings->save();
    // A stop counts only when the run had not finished; a Ctrl-C arriving after the end was
    // reached still reports success.
    if (!done && stopRequested) {
        std::cerr << "tavimora-cli guide fetch: stopped after " << driver.pagesMerged()
                  << " pages (the next fetch goes on from there)\n";
        // 130 is the shell's usual status for an interrupt: 128 plus SIGINT's number 2.
        return 130;
    }
    // Not done and not stopped means the loop left through the stall branch.
    if (!done) {
        std::cerr << "tavimora-cli guide fetch: no guide page could be read for " << stallSeconds
                  << " s; stopped after " << driver.pagesMerged()
                  << " pages (the next fetch goes on from there)\n";
        return 1;
    }
    std::cout << "tvguide.txt: " << cache.count() << " programmes, " << driver.pagesMerged()
              << " pages read\n";
    return 0;
}

int runAreas(const CliArgs& args) {
    checkArguments(args, {"--data-dir"}, {});
    const fs::path folder = dataFolder(args);
    // The site addresses come from the data folder's files before any request is made.
    const GuideSiteAddresses sites = sitesOf(folder);

    HeadlessPlatform headless;
    AppClock now(headless.clock, headless.loop);
    AreaDiscovery discovery(ChannelDiscoveryLinks{headless.loop, now, sites});
    bool finished = false;
    bool failed = false;
    discovery.onDone = [&](AreaDiscovery&) { finished = true; };
    discovery.onError = [&](AreaDiscovery&) { finished = failed = true; };
    discovery.start();
    // A timeout and a reported error end in the same message and exit status 1.
    if (!headless.loop.runUntil([&] { return finished; }, kDiscoveryTimeout) || failed) {
        std::cerr << "tavimora-cli guide areas: the area list of " << utf8(sites.tvGuide)
                  << " could not be read\n";
        return 1;
    }
    for (int i = 0; i < discovery.areas.count(); ++i) {
        const Area& area = discovery.areas.item(i);
        std::cout << utf8(area.addressNumber) << "\t" << utf8(area.name) << "\n";
    }
    return 0;
}

struct Kinds {
    bool tv = false, bs = false, csa = false, csd = false;
};

// Items are split at commas and must match a name exactly, so "tv, bs" fails on " bs" and "tv,,bs"
// fails on the empty item; an empty text yields no item and fails below.
Kinds parseKinds(const std::string& text) {
    Kinds k;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        if (item == "tv") {
            k.tv = true;
        } else if (item == "bs") {
            k.bs = true;
        } else if (item == "csa") {
            k.csa = true;
        } else if (item == "csd") {
            k.csd = true;
        } else {
            throw CliError{"--kinds takes tv, bs, csa and csd, not '" + item + "'"};
        }
    }
    if (!k.tv && !k.bs && !k.csa && !k.csd) throw CliError{"--kinds names no kind"};
    return k;
}

// The short name of a channel kind as --kinds spells it; any other mode prints "?".
const char* kindName(int mode) {
    switch (mode) {
        case kKindTerrestrial:
            return "tv";
        case kKindBsDigital:
            return "bs";
        case kKindCsAnalog:
            return "csa";
        case kKindCsDigital:
            return "csd";
        default:
            return "?";
    }
}

// Runs the discoveries the kinds ask for, as the settings do: the CS lists, then the
// guide site over the area codes. Their channels are merged in that order.
bool discover(const GuideSiteAddresses& sites, const std::string& area, const Kinds& kinds,
              ChannelTable& table) {
    HeadlessPlatform headless;
    AppClock now(headless.clock, headless.loop);
    const ChannelDiscoveryLinks links{headless.loop, now, sites};
    CsAnalogChannelDiscovery csAnalog(links);
    CsDigitalChannelDiscovery csDigital(links);
    TerrestrialChannelDiscovery tvGuide(links);
    // Only the terrestrial kind uses the --area code; the other kinds are read under the fixed
    // codes given here.
    if (kinds.tv) tvGuide.readItems.add(area, kKindTerrestrial);
    if (kinds.bs) tvGuide.readItems.add("3001", kKindBsDigital);
    if (kinds.csa) tvGuide.readItems.add("1000", kKindCsAnalog);
    if (kinds.csd) tvGuide.readItems.add("3003", kKindCsDigital);

    // The guide-site discovery is always started, even when only CS kinds are asked for; its
    // readItems then hold only those kinds' entries.
    std::vector<ChannelDiscovery*> started;
    if (kinds.csa) started.push_back(&csAnalog);
    if (kinds.csd) started.push_back(&csDigital);
    started.push_back(&tvGuide);
    // Counted down once per discovery when it finishes, whether it succeeded or failed.
    int pending = static_cast<int>(started.size());
    std::vector<ChannelDiscovery*> failed;
    for (ChannelDiscovery* d : started) {
        // The callbacks capture locals by reference and are only used while runUntil below runs
        // inside this function.
        d->onDone = [&](ChannelDiscovery&) { --pending; };
        d->onError = [&](ChannelDiscovery& sender) {
            failed.push_back(&sender);
            --pending;
        };
    }
    for (ChannelDiscovery* d : started) d->start();
    bool finished = headless.loop.runUntil([&] { return pending == 0; }, kDiscoveryTimeout);
    for (ChannelDiscovery* d : started) {
        // On a timeout every discovery is reported, since onDone records nothing that tells the
        // finished ones apart.
        bool bad = !finished || std::find(failed.begin(), failed.end(), d) != failed.end();
        if (bad)
            std::cerr << "tavimora-cli guide channels: " << utf8(d->siteName())
                      << ": the channel data could not be read\n";
    }
    // Any failure or timeout discards all results: nothing is merged into the table.
    if (!finished || !failed.empty()) return false;
    // Merged in the order started: CS analog, CS digital, then the guide site.
    for (ChannelDiscovery* d : started) table.mergeDiscovered(d->channels, d->mode());
    table.numberAndSort();
    return true;
}

// Takes the discovered table into the data folder's configuration: channels that were
// there keep their visibility and extension minutes, new ones are shown.
void saveChannels(const fs::path& folder, const std::string& area, const Kinds& kinds,
                  const ChannelTable& table) {
    HeadlessPlatform headless;
    SharedObjectsScope scope(headless.make(folder), executableFolder());
    SharedObjects& s = shared();
    Configuration& config = *s.config;
    // A copy is edited so that config.channels stays intact for the lookups below.
    ChannelTable merged;
    merged.assignFrom(table);
    for (int i = 0; i < merged.count(); ++i) {
        Channel& c = merged.item(i);
        // An old channel is looked up by number first, then by name and kind; one found neither
        // way is new and shown.
        const Channel* old = config.channels.findByNumber(c);
        if (!old) old = config.channels.findByNameAndKind(c);
        c.visible = old ? old->visible : 1;
        if (old) c.extensionMinutes = old->extensionMinutes;
    }
    // Compared before the assignment, after which the two tables would be equal.
    const bool changed = !merged.sameAs(config.channels);
    config.channels.assignFrom(merged);
    // The stored area code is kept unless tv is among the kinds.
    if (kinds.tv) config.addressCode = area;
    // Each use flag follows --kinds, so a kind left out is switched off.
    config.useTvAnalog = kinds.tv;
    config.useBsDigital = kinds.bs;
    config.useCsAnalog = kinds.csa;
    config.useCsDigital = kinds.csd;
    config.writeSections(config);
    // Positions and programmes belong to the old table: read again from today.
    if (changed) s.readingDriver->refresh();
    // Saved whether or not the table changed.
    s.readingDriver->saveState();
    s.settings->save();
}

int runChannels(const CliArgs& args) {
    checkArguments(args, {"--data-dir", "--area", "--kinds"}, {"--save"});
    const fs::path folder = dataFolder(args);
    const Kinds kinds = parseKinds(optionValue(args, "--kinds", "tv,bs,csa,csd"));
    const std::string area = optionValue(args, "--area");
    if (kinds.tv && area.empty()) throw CliError{"the kind tv needs --area CODE"};

    ChannelTable table;
    if (!discover(sitesOf(folder), area, kinds, table)) return 1;
    // The first column is the row's position in the sorted table.
    std::cout << "#\tkind\tnumber\tcode\tarea-page\tgenre\tname\n";
    for (int i = 0; i < table.count(); ++i) {
        const Channel& c = table.item(i);
        // The area-page column joins the area number and the page number with "-".
        std::cout << i << "\t" << kindName(c.mode) << "\t" << c.sourceNumber << "\t" << c.guideCode
                  << "\t" << utf8(c.addressNumber) << "-" << c.pageNo << "\t" << utf8(c.genreName)
                  << "\t" << utf8(c.name) << "\n";
    }
    // Without --save the discovered table is only printed and the configuration is left alone.
    if (hasFlag(args, "--save")) {
        saveChannels(folder, area, kinds, table);
        std::cout << "config.ini: " << table.count() << " channels\n";
    }
    return 0;
}

const GuideSubVerbRegistrar regFetch{
    {"fetch", "guide fetch [--data-dir D] [--days N] [--stall-timeout SECONDS]", &runFetch}};
const GuideSubVerbRegistrar regAreas{{"areas", "guide areas [--data-dir D]", &runAreas}};
const GuideSubVerbRegistrar regChannels{
    {"channels", "guide channels [--area CODE] [--kinds tv,bs,csa,csd] [--data-dir D] [--save]",
     &runChannels}};

}  // namespace
