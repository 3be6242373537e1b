#pragma once
// tavimora-cli: each verb registers itself from its own file.

#include <string>
#include <vector>

using CliArgs = std::vector<std::string>;

struct CliVerb {
    const char* name;
    const char* usage;
    int (*run)(const CliArgs& args);  // args after the verb; returns the exit status
    // The verb answers "--help" itself (it has sub-verbs with usages of their own).
    bool handlesHelp = false;
};

bool isHelpOption(const std::string& arg);  // "--help" or "-h"

// Registers a verb at static-initialisation time: static CliRegistrar r{{...}};
struct CliRegistrar {
    explicit CliRegistrar(CliVerb verb);
};

// Option helpers: "--name value" pairs and "--flag" switches.
bool hasFlag(const CliArgs& args, const std::string& flag);
// The value after `option`, or `def`. Throws CliError when the option has no value.
std::string optionValue(const CliArgs& args, const std::string& option,
                        const std::string& def = {});
// Arguments that are neither options nor option values; `valued` lists the options taking a value.
std::vector<std::string> positionalArguments(const CliArgs& args,
                                             const std::vector<std::string>& valued);

struct CliError {
    std::string message;
};
