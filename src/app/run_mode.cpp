/*
 * Turns the arguments into a CommandLine in two passes. First, each valued option takes the
 * argument after it. Then every remaining argument is checked whole against the plain switches.
 */
#include "app/run_mode.h"

namespace {

bool hasSwitch(const std::vector<std::string>& plain, const char* name) {
    for (const auto& a : plain)
        if (a == name) return true;
    return false;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine cmd;
    std::vector<std::string> plain;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string* target = nullptr;
        if (args[i] == "--data-dir") target = &cmd.dataDir;
        if (args[i] == "--screenshot") target = &cmd.screenshot;
        if (!target) {
            plain.push_back(args[i]);
            continue;
        }
        // A valued option at the end, or one followed by an empty argument, throws. For example,
        // {"--screenshot"} alone fails, and so does {"--data-dir", ""}.
        if (i + 1 >= args.size() || args[i + 1].empty())
            throw CommandLineError(args[i] + " needs a value");
        *target = args[++i];
    }
    cmd.help = hasSwitch(plain, "--help") || hasSwitch(plain, "-h");
    if (hasSwitch(plain, "-b"))
        cmd.mode = RunMode::Backup;
    else if (hasSwitch(plain, "-e"))
        cmd.mode = RunMode::Simple;
    return cmd;
}
