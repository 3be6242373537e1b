// tavimora-sim demo-config: points a data folder's "config.ini" at the emulators of the
// demo. A folder without "config.ini" gets a whole configuration: the Tokyo guide area
// with a few visible channels of the guide emulator's listings, and one recorder (the
// recorder emulator) receiving them. An existing "config.ini" keeps everything the user
// set; only the addresses change, since the emulators get new ports at every start.

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "records/genres.h"
#include "guide/guide_reader.h"
#include "sim/guide_sim.h"
#include "sim/sim.h"
#include "records/channel_table.h"
#include "records/configuration.h"
#include "records/definitions_file.h"
#include "records/settings_file.h"
#include "base/files.h"
#include "base/keyed_record.h"
#include "records/recorder_models.h"
#include "records/recorders.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kDemoModel = "RD-XS40";
constexpr const char* kDemoHost = "http://127.0.0.1";

struct DemoOptions {
    fs::path Folder;
    int RecorderPort = 0;
    std::string GuideBase;  // "http://127.0.0.1:<port>"
};

// "http://127.0.0.1:<port>" -> the port; 0 when it is not such an address.
int LocalPort(const std::string& address) {
    const std::string prefix = std::string(kDemoHost) + ":";
    if (address.rfind(prefix, 0) != 0) return 0;
    int port = 0;
    if (!ParseInt(address.substr(prefix.size()), port) || port <= 0 || port > 65535) return 0;
    return port;
}

fs::path ProgramFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

// A few channels to look at: the first page of Tokyo, two CS analogue and one CS digital
// channel; the rest of the listings stays in the table, hidden.
void AddDemoChannels(TConfigChannelItems& channels) {
    GuideSim sim;
    sim.AddTvGuideChannels(channels, "0013", kKindTerrestrial);
    const int terrestrial = channels.Count();
    sim.AddCsAnalogChannels(channels);
    const int csAnalog = channels.Count();
    sim.AddCsDigitalChannels(channels);
    for (int i = 0; i < channels.Count(); ++i) {
        TConfigChannelItem& c = channels.Item(i);
        if (i < terrestrial)
            c.Visible = c.PageNo == 0;
        else if (i < csAnalog)
            c.Visible = i < terrestrial + 2;
        else
            c.Visible = i == csAnalog;
    }
    channels.NumberAndSort();
}

// The recorder emulator receives the terrestrial channels its channel options name.
void AddDemoRecorder(TConfigData& config, int port) {
    TDataRdItem& rd = config.RdItems.Add();
    rd.SetModelByName(kDemoModel);
    rd.Name = kDemoModel;
    rd.Host = kDemoHost;
    rd.Port = port;
    rd.User = "TOSHIBA";
    SyncWithChannels(config.ChannelItems, rd.Channels);
    for (int i = 0; i < rd.Channels.Count(); ++i) {
        TDataChannelLineItem& line = rd.Channels.Item(i);
        for (int c = 0; c < config.ChannelItems.Count(); ++c) {
            const TConfigChannelItem& channel = config.ChannelItems.Item(c);
            if (channel.Name != line.Name || !channel.UseTvGuide) continue;
            for (int number : {1, 3, 4, 6, 8, 10, 12})
                if (channel.ChannelEx == number) line.Line = number;
        }
    }
}

void Configure(const DemoOptions& options) {
    const bool existed = FileExistsNoCase(options.Folder, "config.ini");
    TDataDef definitions(options.Folder, ProgramFolder());
    TRdDefineItems models;
    models.Load(definitions);
    TDataGenruItems genres;
    genres.LoadDefaults(definitions);
    TDataSave save(options.Folder);
    TConfigData config(save, models, genres);
    config.Load();
    if (!existed) {
        config.AddressCode = "0013";
        config.UseTvAnalog = 1;
        config.UseCsAnalog = 1;
        config.UseCsDigital = 1;
        config.TvReadDay = 3;
        config.VisibleCM = 1;
        AddDemoChannels(config.ChannelItems);
        AddDemoRecorder(config, options.RecorderPort);
    } else {
        // The demo's recorders are the ones on this machine's emulator address.
        for (int i = 0; i < config.RdItems.Count(); ++i) {
            TDataRdItem& rd = config.RdItems.Item(i);
            if (rd.Host == kDemoHost) rd.Port = options.RecorderPort;
        }
    }
    config.WriteSections(config);
    const std::string& base = options.GuideBase;
    save.Store().SetSection(
        TGuideSiteAddresses::kSection,
        std::vector<SjisString>{"TvGuide=" + base + std::string(GuideSim::kTvPrefix),
                                "CsAnalog=" + base + std::string(GuideSim::kCsAnalogPrefix),
                                "CsDigital=" + base + std::string(GuideSim::kCsDigitalPrefix)});
    save.Save();
    std::cout << (existed ? "re-pointed " : "wrote ") << (options.Folder / "config.ini").string()
              << std::endl;
}

int RunDemoConfig(const std::vector<std::string>& args) {
    DemoOptions options;
    std::string recorder;
    for (size_t i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == "--data-dir")
            options.Folder = args[i + 1];
        else if (args[i] == "--recorder")
            recorder = args[i + 1];
        else if (args[i] == "--guide")
            options.GuideBase = args[i + 1];
        else
            options.Folder.clear();
    }
    options.RecorderPort = LocalPort(recorder);
    if (args.size() % 2 != 0 || options.Folder.empty() || options.RecorderPort == 0 ||
        LocalPort(options.GuideBase) == 0) {
        std::cerr << "usage: tavimora-sim demo-config --data-dir DIR --recorder "
                     "http://127.0.0.1:PORT --guide http://127.0.0.1:PORT\n";
        return 2;
    }
    try {
        Configure(options);
    } catch (const std::exception& e) {
        std::cerr << "tavimora-sim demo-config: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

const SimRegistrar registrar{{"demo-config",
                              "demo-config --data-dir DIR --recorder http://127.0.0.1:PORT "
                              "--guide http://127.0.0.1:PORT",
                              &RunDemoConfig}};

}  // namespace
