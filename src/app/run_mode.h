#pragma once
// The command line of the GUI: which window to open and where the data lives.

#include <stdexcept>
#include <string>
#include <vector>

enum class RunMode {
    Default,  // GuideWindow: guide tabs, recorder tabs, browser
    Simple,   // "-e": SimpleWindow, the single-list window
    Backup,   // "-b": BackupWindow, the reservation backup tool
};

struct CommandLine {
    RunMode mode = RunMode::Default;
    std::string dataDir;     // "--data-dir DIR"; empty: the executable's folder
    std::string screenshot;  // "--screenshot FILE": grab the window to a PNG, then close
    bool help = false;       // "--help" / "-h": print the usage and end
};

inline constexpr const char* kCommandLineUsage =
    "usage: tavimora [-e | -b] [--data-dir DIR] [--screenshot FILE]";

class CommandLineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Arguments after the program name. A switch counts only as a whole argument with
// exactly that spelling: "-b" wins over "-e"; "-E" and "/e" are not switches. The
// folder and file given to the valued options are never taken for switches.
CommandLine parseCommandLine(const std::vector<std::string>& args);
