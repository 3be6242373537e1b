// tavimora-sim demo-config: points a data folder's "config.ini" at the emulators of the
// demo. A folder without "config.ini" gets a whole configuration: the Tokyo guide area
// with a few visible channels of the guide emulator's listings, and one recorder (the
// recorder emulator) receiving them. An existing "config.ini" keeps everything the user
// set; only the addresses change, since the emulators get new ports at every start.

#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "base/files.h"
#include "base/keyed_record.h"
#include "guide/guide_reader.h"
#include "records/channel_table.h"
#include "records/configuration.h"
#include "records/definitions_file.h"
#include "records/genres.h"
#include "records/recorder_models.h"
#include "records/recorders.h"
#include "records/settings_file.h"
#include "sim/guide_sim.h"
#include "sim/sim.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kDemoModel = "RD-XS40";
constexpr const char* kDemoHost = "http://127.0.0.1";

struct DemoOptions {
    fs::path folder;
    int recorderPort = 0;
    std::string guideBase;  // "http://127.0.0.1:<port>"
};

// "http://127.0.0.1:<port>" -> the port; 0 when it is not such an address.
int localPort(const std::string& address) {
    const std::string prefix = std::string(kDemoHost) + ":";
    if (address.rfind(prefix, 0) != 0) return 0;
    int port = 0;
    if (!parseInt(address.substr(prefix.size()), port) || port <= 0 || port > 65535) return 0;
    return port;
}

fs::path programFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

// A few channels to look at: the first page of Tokyo, two CS analogue and one CS digital
// channel; the rest of the listings stays in the table, hidden.
void addDemoChannels(ChannelTable& channels) {
    GuideSim sim;
    sim.addTvGuideChannels(channels, "0013", kKindTerrestrial);
    const int terrestrial = channels.count();
    sim.addCsAnalogChannels(channels);
    const int csAnalog = channels.count();
    sim.addCsDigitalChannels(channels);
    for (int i = 0; i < channels.count(); ++i) {
        Channel& c = channels.item(i);
        if (i < terrestrial)
            c.visible = c.pageNo == 0;
        else if (i < csAnalog)
            c.visible = i < terrestrial + 2;
        else
            c.visible = i == csAnalog;
    }
    channels.numberAndSort();
}

// The recorder emulator receives the terrestrial channels its channel options name.
void addDemoRecorder(Configuration& config, int port) {
    Recorder& recorder = config.recorders.add();
    recorder.setModelByName(kDemoModel);
    recorder.name = kDemoModel;
    recorder.host = kDemoHost;
    recorder.port = port;
    recorder.user = "TOSHIBA";
    syncWithChannels(config.channels, recorder.channels);
    for (int i = 0; i < recorder.channels.count(); ++i) {
        ChannelLine& line = recorder.channels.item(i);
        for (int c = 0; c < config.channels.count(); ++c) {
            const Channel& channel = config.channels.item(c);
            if (channel.name != line.name || !channel.useTvGuide) continue;
            for (int number : {1, 3, 4, 6, 8, 10, 12})
                if (channel.sourceNumber == number) line.line = number;
        }
    }
}

// The guide sites' section, pointing at the guide emulator.
std::vector<SjisString> guideSites(const std::string& base) {
    return {"TvGuide=" + base + std::string(GuideSim::kTvPrefix),
            "CsAnalog=" + base + std::string(GuideSim::kCsAnalogPrefix),
            "CsDigital=" + base + std::string(GuideSim::kCsDigitalPrefix)};
}

// A first start: the folder's own "define.ini" (the shipped one) points the guide sites
// at the emulator, and no "config.ini" is written, so the program opens its wizard.
void prepareFirstStart(const DemoOptions& options) {
    if (fileExistsNoCase(options.folder, "config.ini"))
        throw std::runtime_error("config.ini exists in " + options.folder.string() +
                                 "; a first start needs a folder without it");
    DefinitionsFile definitions(options.folder, programFolder());
    definitions.store().setSection(GuideSiteAddresses::kSection, guideSites(options.guideBase));
    definitions.store().saveToFile((options.folder / "define.ini").string());
    std::cout << "wrote " << (options.folder / "define.ini").string() << std::endl;
}

void configure(const DemoOptions& options) {
    const bool existed = fileExistsNoCase(options.folder, "config.ini");
    DefinitionsFile definitions(options.folder, programFolder());
    RecorderModels models;
    models.load(definitions);
    GenreMap genres;
    genres.loadDefaults(definitions);
    SettingsFile save(options.folder);
    Configuration config(save, models, genres);
    config.load();
    if (!existed) {
        config.addressCode = "0013";
        config.useTvAnalog = 1;
        config.useCsAnalog = 1;
        config.useCsDigital = 1;
        config.readDays = 3;
        config.visibleCm = 1;
        addDemoChannels(config.channels);
        addDemoRecorder(config, options.recorderPort);
    } else {
        // The demo's recorders are the ones on this machine's emulator address.
        for (int i = 0; i < config.recorders.count(); ++i) {
            Recorder& recorder = config.recorders.item(i);
            if (recorder.host == kDemoHost) recorder.port = options.recorderPort;
        }
    }
    config.writeSections(config);
    const std::string& base = options.guideBase;
    save.store().setSection(GuideSiteAddresses::kSection, guideSites(base));
    save.save();
    std::cout << (existed ? "re-pointed " : "wrote ") << (options.folder / "config.ini").string()
              << std::endl;
}

int runDemoConfig(const std::vector<std::string>& args) {
    DemoOptions options;
    std::string recorder;
    std::vector<std::string> rest;
    bool firstStart = false;
    for (const std::string& arg : args) {
        if (arg == "--first-start")
            firstStart = true;
        else
            rest.push_back(arg);
    }
    for (size_t i = 0; i + 1 < rest.size(); i += 2) {
        if (rest[i] == "--data-dir")
            options.folder = rest[i + 1];
        else if (rest[i] == "--recorder")
            recorder = rest[i + 1];
        else if (rest[i] == "--guide")
            options.guideBase = rest[i + 1];
        else
            options.folder.clear();
    }
    options.recorderPort = localPort(recorder);
    if (rest.size() % 2 != 0 || options.folder.empty() || options.recorderPort == 0 ||
        localPort(options.guideBase) == 0) {
        std::cerr << "usage: tavimora-sim demo-config --data-dir DIR --recorder "
                     "http://127.0.0.1:PORT --guide http://127.0.0.1:PORT [--first-start]\n";
        return 2;
    }
    try {
        if (firstStart)
            prepareFirstStart(options);
        else
            configure(options);
    } catch (const std::exception& e) {
        std::cerr << "tavimora-sim demo-config: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

const SimRegistrar registrar{{"demo-config",
                              "demo-config --data-dir DIR --recorder http://127.0.0.1:PORT "
                              "--guide http://127.0.0.1:PORT [--first-start]",
                              &runDemoConfig}};

}  // namespace
