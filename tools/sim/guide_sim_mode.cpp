// tavimora-sim guide: the guide sites for the demo mode and for trying the readers.

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "base/platform.h"
#include "sim/guide_sim.h"
#include "sim/sim.h"

namespace {

// Takes the argument after args[i] as a whole decimal number within [low, high] and moves i onto
// it, so the caller's loop skips the value. A missing value, trailing characters ("8x") or an
// out-of-range number gives false, and stoll's exceptions are caught too.
bool takeInt(const std::vector<std::string>& args, size_t& i, long long low, long long high,
             long long& value) {
    if (i + 1 >= args.size()) return false;
    try {
        size_t used = 0;
        value = std::stoll(args[i + 1], &used);
        if (used != args[i + 1].size() || value < low || value > high) return false;
    } catch (const std::exception&) {
        return false;
    }
    ++i;
    return true;
}

int runGuide(const std::vector<std::string>& args) {
    // Defaults: any free port, seed 1, 8 days; flags may come in any order, and an unknown word
    // fails like a bad value.
    long long port = 0, seed = 1, days = 8;
    for (size_t i = 0; i < args.size(); ++i) {
        bool ok = false;
        if (args[i] == "--port")
            ok = takeInt(args, i, 0, 65535, port);
        else if (args[i] == "--seed")
            ok = takeInt(args, i, 0, 4294967295LL, seed);
        else if (args[i] == "--days")
            ok = takeInt(args, i, 0, 3650, days);
        if (!ok) {
            std::cerr << "usage: tavimora-sim guide --port N [--seed S] [--days D]\n";
            return 2;
        }
    }

    // Wait for the end with the signals blocked in every thread, the server's included.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    // New threads take their signal mask from the thread that creates them, so this must come
    // before sim.start.
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    GuideSimOptions options;
    options.seed = static_cast<std::uint32_t>(seed);
    options.days = static_cast<int>(days);
    // Today's guide day: before 04:00 it is still yesterday's.
    DateTime now = SystemClock().now();
    // Example: at 02:30 on the 10th, today is the 9th.
    options.today = (now.hour < 4 ? now.addDays(-1) : now).datePart();
    GuideSim sim(options);
    try {
        // A port already in use makes the server throw; the message is printed and the exit code
        // is 1.
        sim.start(static_cast<std::uint16_t>(port));
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    GuideSiteAddresses sites = sim.sites();
    // The last lines are written in the section layout the readers' settings use, so they can be
    // copied in as they are.
    std::cout << "guide sites on " << sim.baseUrl() << " (seed " << seed << ", " << days
              << " days)\n"
              << "[" << GuideSiteAddresses::kSection << "]\n"
              << "TvGuide=" << sites.tvGuide << "\n"
              << "CsAnalog=" << sites.csAnalog << "\n"
              << "CsDigital=" << sites.csDigital << std::endl;
    int signal = 0;
    // Returns on the first SIGINT or SIGTERM; stop then joins the server's threads before exit.
    sigwait(&stop, &signal);
    sim.stop();
    return 0;
}

SimRegistrar registrar{{"guide", "guide --port N [--seed S] [--days D]", &runGuide}};

}  // namespace
