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

#include "cli/guide_verbs.h"
#include "guide/area_discovery.h"
#include "guide/channel_discovery.h"
#include "guide/guide_cache.h"
#include "guide/reading_driver.h"
#include "records/channel_table.h"
#include "records/configuration.h"
#include "records/settings_file.h"
#include "base/field_date_time.h"
#include "base/files.h"
#include "runtime/headless_loop.h"
#include "base/keyed_record.h"
#include "runtime/shared_objects.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// How long a discovery may take before it counts as failed.
constexpr auto kDiscoveryTimeout = 120s;

// Set by Ctrl-C or a termination request: the fetch stops and keeps what it has read.
volatile std::sig_atomic_t stopRequested = 0;
void RequestStop(int) { stopRequested = 1; }

// Catches the stop signals for its lifetime.
class StopSignals final {
public:
    StopSignals() {
        stopRequested = 0;
        previousInt_ = std::signal(SIGINT, RequestStop);
        previousTerm_ = std::signal(SIGTERM, RequestStop);
    }
    ~StopSignals() {
        std::signal(SIGINT, previousInt_);
        std::signal(SIGTERM, previousTerm_);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    void (*previousInt_)(int);
    void (*previousTerm_)(int);
};

fs::path ExecutableFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : exe.parent_path();
}

int IntegerOption(const CliArgs& args, const std::string& option, int def, int min) {
    std::string text = OptionValue(args, option);
    if (text.empty()) return def;
    int value;
    if (!ParseInt(text, value) || value < min)
        throw CliError{option + " needs a number of at least " + std::to_string(min) + ", not '" +
                       text + "'"};
    return value;
}

// Rejects positionals and unknown options.
void CheckArguments(const CliArgs& args, const std::vector<std::string>& valued,
                    const std::vector<std::string>& flags) {
    std::vector<std::string> extra = PositionalArguments(args, valued);
    if (!extra.empty()) throw CliError{"unexpected argument '" + extra.front() + "'"};
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (std::find(valued.begin(), valued.end(), a) != valued.end()) {
            ++i;
        } else if (a.rfind("--", 0) == 0 &&
                   std::find(flags.begin(), flags.end(), a) == flags.end()) {
            throw CliError{"unknown option '" + a + "'"};
        }
    }
}

fs::path DataFolder(const CliArgs& args) {
    fs::path folder = OptionValue(args, "--data-dir", ExecutableFolder().string());
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) throw CliError{"no data folder '" + folder.string() + "'"};
    return folder;
}

// A sectioned file of `folder`, or an empty store when it is not there.
void LoadStore(TStringListKey& store, const fs::path& folder, const std::string& name) {
    fs::path path = FindFileNoCase(folder, name);
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) store.LoadFromFile(path.string());
}

// The site addresses as the driver takes them: define.ini of the data folder (or the
// program's), then section "TvSite" of the data folder's config.ini.
TGuideSiteAddresses SitesOf(const fs::path& folder) {
    TStringListKey definitions;
    LoadStore(definitions, folder, "define.ini");
    if (definitions.Count() == 0) LoadStore(definitions, ExecutableFolder(), "define.ini");
    TStringListKey settings;
    LoadStore(settings, folder, "config.ini");
    return LoadGuideSiteAddresses(definitions, &settings);
}

std::string Utf8(const SjisString& text) { return SjisToUtf8(text); }

// The platform of a headless run.
struct Headless {
    SystemClock clock;
    HeadlessLoop loop;
    StderrMessageBox messages;
    TPlatform Make(const fs::path& folder) {
        return TPlatform{clock, loop, messages, loop, folder};
    }
};

bool Readable(TTvSchedule& driver) {
    return driver.TvGuide().Groups().Count() + driver.CsAnalog().Channels().Count() +
               driver.CsDigital().Channels().Count() >
           0;
}

int RunFetch(const CliArgs& args) {
    CheckArguments(args, {"--data-dir", "--days", "--stall-timeout"}, {});
    const fs::path folder = DataFolder(args);
    const int days = IntegerOption(args, "--days", 0, 1);
    const int stallSeconds = IntegerOption(args, "--stall-timeout", 120, 1);
    if (!ConfigFileExists(folder)) {
        std::cerr << "tavimora-cli guide fetch: no config.ini in " << folder.string()
                  << " (choose channels first, e.g. with 'guide channels --save')\n";
        return 1;
    }

    Headless headless;
    TSharedObjectsScope scope(headless.Make(folder), ExecutableFolder());
    TSharedObjects& s = Shared();
    TTvSchedule& driver = *s.TvSchedule;
    TDataTvItemsEx& cache = *s.DataTvItems;
    // This run only; the configuration keeps its own number of days.
    if (days > 0) s.ConfigData->TvReadDay = days;

    // Programmes read by earlier runs stay; the positions in "TvRead" go on from there.
    if (cache.Load() == kLoadDone)
        while (cache.Loading() && !cache.LoadStep()) {
        }

    driver.OnMessage = [](TTvSchedule&, const SjisString& text) {
        std::cout << Utf8(text) << "\n";
    };
    driver.SetActive(true);
    if (!Readable(driver)) {
        std::cerr << "tavimora-cli guide fetch: no visible channel to read in " << folder.string()
                  << "\n";
        return 1;
    }

    // Runs until every reader is at its end; a run in which no page arrives for too
    // long has lost its sites and stops, keeping what it has.
    const StopSignals signals;
    const auto stall = std::chrono::seconds(stallSeconds);
    int pages = driver.PagesMerged();
    auto lastProgress = std::chrono::steady_clock::now();
    bool done = false;
    while (!done && !stopRequested) {
        done = headless.loop.RunUntil([&] { return driver.ReachedEndBound(); }, 500ms);
        if (driver.PagesMerged() != pages) {
            pages = driver.PagesMerged();
            lastProgress = std::chrono::steady_clock::now();
        } else if (!done && std::chrono::steady_clock::now() - lastProgress > stall) {
            break;
        }
    }
    driver.SetActive(false);

    driver.SaveState();
    cache.Save();
    cache.SetModified(false);
    s.DataSave->Save();
    if (!done && stopRequested) {
        std::cerr << "tavimora-cli guide fetch: stopped after " << driver.PagesMerged()
                  << " pages (the next fetch goes on from there)\n";
        return 130;
    }
    if (!done) {
        std::cerr << "tavimora-cli guide fetch: no guide page could be read for " << stallSeconds
                  << " s; stopped after " << driver.PagesMerged()
                  << " pages (the next fetch goes on from there)\n";
        return 1;
    }
    std::cout << "tvguide.txt: " << cache.Count() << " programmes, " << driver.PagesMerged()
              << " pages read\n";
    return 0;
}

int RunAreas(const CliArgs& args) {
    CheckArguments(args, {"--data-dir"}, {});
    const fs::path folder = DataFolder(args);
    const TGuideSiteAddresses sites = SitesOf(folder);

    Headless headless;
    TDataDateTime now(headless.clock, headless.loop);
    TGetAddress discovery(TGetChannelLinks{headless.loop, now, sites});
    bool finished = false;
    bool failed = false;
    discovery.OnDone = [&](TGetAddress&) { finished = true; };
    discovery.OnError = [&](TGetAddress&) { finished = failed = true; };
    discovery.Start();
    if (!headless.loop.RunUntil([&] { return finished; }, kDiscoveryTimeout) || failed) {
        std::cerr << "tavimora-cli guide areas: the area list of " << Utf8(sites.TvGuide)
                  << " could not be read\n";
        return 1;
    }
    for (int i = 0; i < discovery.Areas.Count(); ++i) {
        const TGetAddressItem& area = discovery.Areas.Item(i);
        std::cout << Utf8(area.AdrNo) << "\t" << Utf8(area.Name) << "\n";
    }
    return 0;
}

struct Kinds {
    bool tv = false, bs = false, csa = false, csd = false;
};

Kinds ParseKinds(const std::string& text) {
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

const char* KindName(int mode) {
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
bool Discover(const TGuideSiteAddresses& sites, const std::string& area, const Kinds& kinds,
              TConfigChannelItems& table) {
    Headless headless;
    TDataDateTime now(headless.clock, headless.loop);
    const TGetChannelLinks links{headless.loop, now, sites};
    TGetChannelCsAnalog csAnalog(links);
    TGetChannelCsDigital csDigital(links);
    TGetChannel tvGuide(links);
    if (kinds.tv) tvGuide.ReadItems.Add(area, kKindTerrestrial);
    if (kinds.bs) tvGuide.ReadItems.Add("3001", kKindBsDigital);
    if (kinds.csa) tvGuide.ReadItems.Add("1000", kKindCsAnalog);
    if (kinds.csd) tvGuide.ReadItems.Add("3003", kKindCsDigital);

    std::vector<TGetChannelStanderd*> started;
    if (kinds.csa) started.push_back(&csAnalog);
    if (kinds.csd) started.push_back(&csDigital);
    started.push_back(&tvGuide);
    int pending = static_cast<int>(started.size());
    std::vector<TGetChannelStanderd*> failed;
    for (TGetChannelStanderd* d : started) {
        d->OnDone = [&](TGetChannelStanderd&) { --pending; };
        d->OnError = [&](TGetChannelStanderd& sender) {
            failed.push_back(&sender);
            --pending;
        };
    }
    for (TGetChannelStanderd* d : started) d->Start();
    bool finished = headless.loop.RunUntil([&] { return pending == 0; }, kDiscoveryTimeout);
    for (TGetChannelStanderd* d : started) {
        bool bad = !finished || std::find(failed.begin(), failed.end(), d) != failed.end();
        if (bad)
            std::cerr << "tavimora-cli guide channels: " << Utf8(d->SiteName())
                      << ": the channel data could not be read\n";
    }
    if (!finished || !failed.empty()) return false;
    for (TGetChannelStanderd* d : started) table.MergeDiscovered(d->Channels, d->Mode());
    table.NumberAndSort();
    return true;
}

// Takes the discovered table into the data folder's configuration: channels that were
// there keep their visibility and extension minutes, new ones are shown.
void SaveChannels(const fs::path& folder, const std::string& area, const Kinds& kinds,
                  const TConfigChannelItems& table) {
    Headless headless;
    TSharedObjectsScope scope(headless.Make(folder), ExecutableFolder());
    TSharedObjects& s = Shared();
    TConfigData& config = *s.ConfigData;
    TConfigChannelItems merged;
    merged.AssignFrom(table);
    for (int i = 0; i < merged.Count(); ++i) {
        TConfigChannelItem& c = merged.Item(i);
        const TConfigChannelItem* old = config.ChannelItems.FindByNumber(c);
        if (!old) old = config.ChannelItems.FindByNameAndKind(c);
        c.Visible = old ? old->Visible : 1;
        if (old) c.ExtendTime = old->ExtendTime;
    }
    const bool changed = !merged.SameAs(config.ChannelItems);
    config.ChannelItems.AssignFrom(merged);
    if (kinds.tv) config.AddressCode = area;
    config.UseTvAnalog = kinds.tv;
    config.UseBsDigital = kinds.bs;
    config.UseCsAnalog = kinds.csa;
    config.UseCsDigital = kinds.csd;
    config.WriteSections(config);
    // Positions and programmes belong to the old table: read again from today.
    if (changed) s.TvSchedule->Refresh();
    s.TvSchedule->SaveState();
    s.DataSave->Save();
}

int RunChannels(const CliArgs& args) {
    CheckArguments(args, {"--data-dir", "--area", "--kinds"}, {"--save"});
    const fs::path folder = DataFolder(args);
    const Kinds kinds = ParseKinds(OptionValue(args, "--kinds", "tv,bs,csa,csd"));
    const std::string area = OptionValue(args, "--area");
    if (kinds.tv && area.empty()) throw CliError{"the kind tv needs --area CODE"};

    TConfigChannelItems table;
    if (!Discover(SitesOf(folder), area, kinds, table)) return 1;
    std::cout << "#\tkind\tnumber\tcode\tarea-page\tgenre\tname\n";
    for (int i = 0; i < table.Count(); ++i) {
        const TConfigChannelItem& c = table.Item(i);
        std::cout << i << "\t" << KindName(c.Mode) << "\t" << c.ChannelEx << "\t" << c.ChannelTv
                  << "\t" << Utf8(c.AdrNo) << "-" << c.PageNo << "\t" << Utf8(c.GenreName) << "\t"
                  << Utf8(c.Name) << "\n";
    }
    if (HasFlag(args, "--save")) {
        SaveChannels(folder, area, kinds, table);
        std::cout << "config.ini: " << table.Count() << " channels\n";
    }
    return 0;
}

const GuideSubVerbRegistrar regFetch{
    {"fetch", "guide fetch [--data-dir D] [--days N] [--stall-timeout SECONDS]", &RunFetch}};
const GuideSubVerbRegistrar regAreas{{"areas", "guide areas [--data-dir D]", &RunAreas}};
const GuideSubVerbRegistrar regChannels{
    {"channels", "guide channels [--area CODE] [--kinds tv,bs,csa,csd] [--data-dir D] [--save]",
     &RunChannels}};

}  // namespace
