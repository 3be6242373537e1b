#include <cstring>
#include <iostream>

#include "sim/sim.h"

int main(int argc, char** argv) {
    if (argc >= 2) {
        for (const SimMode& m : simModes())
            if (std::strcmp(m.name, argv[1]) == 0)
                return m.run(std::vector<std::string>(argv + 2, argv + argc));
    }
    std::cerr << "usage: tavimora-sim MODE [options]\n";
    for (const SimMode& m : simModes()) std::cerr << "  " << m.usage << "\n";
    return 2;
}
