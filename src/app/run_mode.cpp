#include "app/run_mode.h"

namespace {

bool HasSwitch(const std::vector<std::string>& plain, const char* name) {
    for (const auto& a : plain)
        if (a == name) return true;
    return false;
}

}  // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& args) {
    TCommandLine cmd;
    std::vector<std::string> plain;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string* target = nullptr;
        if (args[i] == "--data-dir") target = &cmd.DataDir;
        if (args[i] == "--screenshot") target = &cmd.Screenshot;
        if (!target) {
            plain.push_back(args[i]);
            continue;
        }
        if (i + 1 >= args.size() || args[i + 1].empty())
            throw CommandLineError(args[i] + " needs a value");
        *target = args[++i];
    }
    if (HasSwitch(plain, "-b"))
        cmd.Mode = TRunMode::Backup;
    else if (HasSwitch(plain, "-e"))
        cmd.Mode = TRunMode::Simple;
    return cmd;
}
