/*
 * Runs the mode named by the first argument with the remaining arguments; "--help" or "-h"
 * anywhere after the mode prints that mode's usage. With no mode or an unknown one every usage is
 * listed on stderr with exit code 2, or on stdout with 0 when the first argument asks for help.
 */
#include <cstring>
#include <iostream>

#include "sim/sim.h"

namespace {

bool isHelp(const char* arg) {
    return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool help = argc >= 2 && isHelp(argv[1]);
    if (argc >= 2 && !help) {
        for (const SimMode& m : simModes()) {
            if (std::strcmp(m.name, argv[1]) != 0) continue;
            for (int i = 2; i < argc; ++i) {
                if (isHelp(argv[i])) {
                    std::cout << "usage: tavimora-sim " << m.usage << "\n";
                    return 0;
                }
            }
            return m.run(std::vector<std::string>(argv + 2, argv + argc));
        }
    }
    std::ostream& out = help ? std::cout : std::cerr;
    out << "usage: tavimora-sim MODE [options]\n";
    for (const SimMode& m : simModes()) out << "  " << m.usage << "\n";
    return help ? 0 : 2;
}
