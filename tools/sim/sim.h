#pragma once
// tavimora-sim: emulators of the recorders and guide sites. Each mode registers itself.

#include <string>
#include <vector>

struct SimMode {
    const char* name;
    const char* usage;
    int (*run)(const std::vector<std::string>& args);
};

struct SimRegistrar {
    explicit SimRegistrar(SimMode mode);
};

const std::vector<SimMode>& simModes();
