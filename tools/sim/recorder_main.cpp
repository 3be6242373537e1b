// tavimora-sim recorder: an emulated recorder on 127.0.0.1 until SIGINT or SIGTERM.

#include <csignal>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "sim/recorder_sim.h"
#include "sim/sim.h"
#include "records/definitions_file.h"
#include "records/settings_file.h"
#include "base/files.h"
#include "base/keyed_record.h"
#include "base/platform.h"

namespace fs = std::filesystem;

namespace {

std::optional<std::string> Option(const std::vector<std::string>& args, const std::string& name) {
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == name) return args[i + 1];
    return std::nullopt;
}

bool Flag(const std::vector<std::string>& args, const std::string& name) {
    for (const std::string& a : args)
        if (a == name) return true;
    return false;
}

// The models of define.ini beside the program, when it is there.
bool FindModel(const std::string& name, TRdDefineItem& model) {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || !FileExistsNoCase(exe.parent_path(), "define.ini")) return false;
    TDataDef definitions(exe.parent_path());
    TRdDefineItems models;
    models.Load(definitions);
    const int index = models.IndexOfName(Utf8ToSjis(name));
    if (index < 0) return false;
    model = models.Item(index);
    return true;
}

TRdDefineItem BuiltInModel(RecorderFamily family) {
    TRdDefineItem model;
    if (family == RecorderFamily::Script) {
        model.Name = "RD-XD91";
        model.NetNaviVer = 3;
        model.Folder = 1;
    } else {
        model.Name = "RD-XS40";
        model.NetNaviVer = 1;
    }
    model.EncoderMax = 1;
    return model;
}

int Usage(const std::string& why) {
    std::cerr << "tavimora-sim recorder: " << why << "\n";
    return 2;
}

int RunRecorder(const std::vector<std::string>& args) {
    const std::string familyName = Option(args, "--family").value_or("");
    if (familyName != "frame" && familyName != "script")
        return Usage("--family must be frame or script");
    const RecorderFamily family =
        familyName == "script" ? RecorderFamily::Script : RecorderFamily::Frame;

    RecorderSimConfig config;
    config.Family = family;
    config.Model = BuiltInModel(family);
    if (auto name = Option(args, "--model")) {
        if (!FindModel(*name, config.Model))
            return Usage("model \"" + *name + "\" is not in define.ini beside the program");
        if ((config.Model.NetNaviVer == 3) != (family == RecorderFamily::Script))
            return Usage("model \"" + *name + "\" belongs to the other family");
    }
    int port = 0;
    if (auto text = Option(args, "--port");
        !text || !ParseInt(*text, port) || port < 0 || port > 65535)
        return Usage("--port N is required (0: any free port)");
    config.Port = static_cast<uint16_t>(port);
    config.User = Option(args, "--user").value_or("");
    config.Password = Option(args, "--password").value_or("");
    if (config.User.empty() != !Option(args, "--password"))
        return Usage("--user and --password go together");
    if (auto state = Option(args, "--state")) config.StateFile = *state;
    if (Flag(args, "--demo") && (config.StateFile.empty() || !fs::exists(config.StateFile)))
        config.Initial =
            std::make_unique<RecorderState>(DemoRecorderState(family, SystemClock().Now()));

    // Block the stop signals before the server's threads start, then wait for one.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    try {
        RecorderSim recorder(std::move(config));
        std::cout << "recorder " << familyName << " " << SjisToUtf8(recorder.Model().Name) << " on "
                  << recorder.Host() << ":" << recorder.Port() << " page " << recorder.PageNo()
                  << std::endl;
        int signal = 0;
        sigwait(&stop, &signal);
    } catch (const std::exception& e) {
        std::cerr << "tavimora-sim recorder: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

const SimRegistrar registrar{{"recorder",
                              "recorder --family frame|script --port N [--model NAME] "
                              "[--user U --password P] [--state FILE] [--demo]",
                              &RunRecorder}};

}  // namespace
