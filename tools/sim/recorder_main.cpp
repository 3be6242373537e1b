// tavimora-sim recorder: an emulated recorder on 127.0.0.1 until SIGINT or SIGTERM.

#include <csignal>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/keyed_record.h"
#include "base/platform.h"
#include "records/definitions_file.h"
#include "records/settings_file.h"
#include "sim/recorder_sim.h"
#include "sim/sim.h"

namespace fs = std::filesystem;

namespace {

// Gives the value after the first occurrence of name; a name that is the last argument has no
// value and counts as absent.
std::optional<std::string> option(const std::vector<std::string>& args, const std::string& name) {
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == name) return args[i + 1];
    return std::nullopt;
}

bool flag(const std::vector<std::string>& args, const std::string& name) {
    for (const std::string& a : args)
        if (a == name) return true;
    return false;
}

// The models of define.ini beside the program, when it is there.
bool findModel(const std::string& name, RecorderModel& model) {
    // The program's own path comes from /proc/self/exe; an error, or no define.ini there in any
    // letter case, gives false and leaves the built-in model as it was.
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || !fileExistsNoCase(exe.parent_path(), "define.ini")) return false;
    DefinitionsFile definitions(exe.parent_path());
    RecorderModels models;
    models.load(definitions);
    // The name is converted to CP932 before the lookup; a negative index means no model of that
    // name.
    const int index = models.indexOfName(utf8ToSjis(name));
    if (index < 0) return false;
    model = models.item(index);
    return true;
}

// Used when --model is not given: the script family gets netNaviVersion 3 and folder 1, the frame
// family version 1, both one encoder.
RecorderModel builtInModel(RecorderFamily family) {
    RecorderModel model;
    if (family == RecorderFamily::Script) {
        model.name = "RD-XD91";
        model.netNaviVersion = 3;
        model.folder = 1;
    } else {
        model.name = "RD-XS40";
        model.netNaviVersion = 1;
    }
    model.encoderMax = 1;
    return model;
}

int usage(const std::string& why) {
    std::cerr << "tavimora-sim recorder: " << why << "\n";
    return 2;
}

int runRecorder(const std::vector<std::string>& args) {
    // A missing --family reads as "" and is refused like any other word.
    const std::string familyName = option(args, "--family").value_or("");
    if (familyName != "frame" && familyName != "script")
        return usage("--family must be frame or script");
    const RecorderFamily family =
        familyName == "script" ? RecorderFamily::Script : RecorderFamily::Frame;

    RecorderSimConfig config;
    config.family = family;
    config.model = builtInModel(family);
    if (auto name = option(args, "--model")) {
        if (!findModel(*name, config.model))
            return usage("model \"" + *name + "\" is not in define.ini beside the program");
        // A model from define.ini must match the family: version 3 only with script, any other
        // version only with frame.
        if ((config.model.netNaviVersion == 3) != (family == RecorderFamily::Script))
            return usage("model \"" + *name + "\" belongs to the other family");
    }
    int port = 0;
    // --port is required even though 0 is allowed, meaning any free port.
    if (auto text = option(args, "--port");
        !text || !parseInt(*text, port) || port < 0 || port > 65535)
        return usage("--port N is required (0: any free port)");
    config.port = static_cast<uint16_t>(port);
    config.user = option(args, "--user").value_or("");
    config.password = option(args, "--password").value_or("");
    // Both or neither: "--password P" without a non-empty --user fails, and so does a --user
    // without --password.
    if (config.user.empty() != !option(args, "--password"))
        return usage("--user and --password go together");
    if (auto state = option(args, "--state")) config.stateFile = *state;
    if (auto text = option(args, "--capacity")) {
        int capacity = 0;
        // 0 is accepted; only a non-number or a negative count is refused.
        if (!parseInt(*text, capacity) || capacity < 0)
            return usage("--capacity N needs a number of reservations");
        config.capacity = static_cast<size_t>(capacity);
    }
    const auto changeState = option(args, "--change-state");
    const auto changeAt = option(args, "--change-at-frame");
    if (changeState.has_value() != changeAt.has_value())
        return usage("--change-state and --change-at-frame go together");
    if (changeAt) {
        if (!parseInt(*changeAt, config.changeAtFrame) || config.changeAtFrame < 1)
            return usage("--change-at-frame N needs a count from 1");
        try {
            // The state is loaded here, so a bad file is reported as a usage error before any
            // server starts.
            config.changeTo = std::make_unique<RecorderState>(loadRecorderStateFile(*changeState));
        } catch (const std::exception& e) {
            return usage("--change-state " + *changeState + ": " + e.what());
        }
    }
    // The demo state is built only when no state file would be read: no --state given, or its file
    // does not exist yet.
    if (flag(args, "--demo") && (config.stateFile.empty() || !fs::exists(config.stateFile)))
        config.initial =
            std::make_unique<RecorderState>(demoRecorderState(family, SystemClock().now()));

    // Block the stop signals before the server's threads start, then wait for one.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    // Before RecorderSim is constructed, so every thread it starts keeps these signals blocked.
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    try {
        // Constructed inside the try, so a construction failure exits with code 1, and the
        // recorder is destroyed when the block ends after sigwait returns.
        RecorderSim recorder(std::move(config));
        std::cout << "recorder " << familyName << " " << sjisToUtf8(recorder.model().name) << " on "
                  << recorder.host() << ":" << recorder.port() << " page " << recorder.pageNo()
                  << std::endl;
        int signal = 0;
        sigwait(&stop, &signal);
    } catch (const std::exception& e) {
        std::cerr << "tavimora-sim recorder: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

// The fields are the name main matches against the first argument, the usage line it prints, and
// the function it runs with the remaining arguments.
const SimRegistrar registrar{{"recorder",
                              "recorder --family frame|script --port N [--model NAME] "
                              "[--user U --password P] [--state FILE] [--capacity N] [--demo] "
                              "[--change-state FILE --change-at-frame N]",
                              &runRecorder}};

}  // namespace
