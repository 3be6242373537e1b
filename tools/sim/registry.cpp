/*
 * Lists the modes that SimRegistrar constructors add, in the order they ran.
 */
#include "sim/sim.h"

namespace {
std::vector<SimMode>& modes() {
    // Built on first use, so registrars constructed during static initialization never find it
    // missing.
    static std::vector<SimMode> modes;
    return modes;
}
}  // namespace

SimRegistrar::SimRegistrar(SimMode mode) { modes().push_back(mode); }
const std::vector<SimMode>& simModes() { return modes(); }
