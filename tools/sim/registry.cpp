#include "sim/sim.h"

namespace {
std::vector<SimMode>& Modes() {
    static std::vector<SimMode> modes;
    return modes;
}
}  // namespace

SimRegistrar::SimRegistrar(SimMode mode) { Modes().push_back(mode); }
const std::vector<SimMode>& SimModes() { return Modes(); }
