// Headless front end of the core, for scripts. Prints UTF-8; failures go to stderr
// with a non-zero exit status.

#include <iostream>
#include <map>

#include "cli/cli.h"
#include "cli/cli_platform.h"

namespace {

// Function-local static for the same reason as the registrars' map; being a std::map, the usage
// text lists verbs sorted by name.
std::map<std::string, CliVerb>& verbs() {
    static std::map<std::string, CliVerb> verbs;
    return verbs;
}

void usage(std::ostream& out) {
    out << "usage: tavimora-cli VERB [options]   (VERB --help: that verb's usage)\n";
    for (const auto& [name, verb] : verbs()) out << "  " << verb.usage << "\n";
}

}  // namespace

bool isHelpOption(const std::string& arg) { return arg == "--help" || arg == "-h"; }

// Registering a name twice keeps the later verb.
CliRegistrar::CliRegistrar(CliVerb verb) { verbs()[verb.name] = verb; }

bool hasFlag(const CliArgs& args, const std::string& flag) {
    for (const auto& a : args)
        if (a == flag) return true;
    return false;
}

// Only the first occurrence counts: {"--days","3","--days","5"} gives "3". An option as the last
// argument throws, so {"--days"} reports "--days needs a value".
std::string optionValue(const CliArgs& args, const std::string& option, const std::string& def) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == option) {
            if (i + 1 >= args.size()) throw CliError{option + " needs a value"};
            return args[i + 1];
        }
    }
    return def;
}

// Example: {"a","--days","3","--all","b"} with valued {"--days"} gives {"a","b"}. "3" is skipped
// as the option's value and "--all" as a flag; single-dash words such as "-x" stay positional.
std::vector<std::string> positionalArguments(const CliArgs& args,
                                             const std::vector<std::string>& valued) {
    std::vector<std::string> out;
    for (size_t i = 0; i < args.size(); ++i) {
        bool takesValue = false;
        for (const auto& v : valued) takesValue |= args[i] == v;
        if (takesValue) {
            ++i;
        } else if (args[i].rfind("--", 0) != 0) {
            out.push_back(args[i]);
        }
    }
    return out;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        usage(std::cerr);
        return 2;
    }
    if (isHelpOption(argv[1])) {
        usage(std::cout);
        return 0;
    }
    auto it = verbs().find(argv[1]);
    if (it == verbs().end()) {
        std::cerr << "tavimora-cli: unknown verb '" << argv[1] << "'\n";
        usage(std::cerr);
        return 2;
    }
    // The verb sees neither the program name nor its own name.
    const CliArgs args(argv + 2, argv + argc);
    for (const std::string& arg : args) {
        // A verb that handles help itself receives "--help" or "-h" in its arguments instead.
        if (isHelpOption(arg) && !it->second.handlesHelp) {
            std::cout << "usage: tavimora-cli " << it->second.usage << "\n";
            return 0;
        }
    }
    // CliError means bad usage (status 2); any other std::exception is a run failure (status 1).
    try {
        return it->second.run(args);
    } catch (const CliError& e) {
        std::cerr << "tavimora-cli " << argv[1] << ": " << e.message << "\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "tavimora-cli " << argv[1] << ": " << e.what() << "\n";
        return 1;
    }
}

std::filesystem::path executableFolder() {
    std::error_code ec;
    // On error, for example where /proc is absent, the current working directory stands in.
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() : exe.parent_path();
}
