/*
 * Implements the "guide" verb as a second dispatcher. Sub-verbs put themselves into a map through
 * GuideSubVerbRegistrar. runGuide, registered in the top-level verb table, looks up its first
 * argument in that map and passes the remaining arguments to that sub-verb's run. Empty arguments
 * and help options are answered here before any sub-verb runs.
 */
#include "cli/guide_verbs.h"

#include <iostream>
#include <map>
#include <string>

namespace {

// A function-local static, so that registrars in other files, which run during static
// initialisation, always find the map constructed whatever the file order.
std::map<std::string, GuideSubVerb>& subVerbs() {
    static std::map<std::string, GuideSubVerb> subVerbs;
    return subVerbs;
}

void subVerbUsage(std::ostream& out) {
    out << "usage: tavimora-cli guide SUBVERB [options]\n";
    for (const auto& [name, sub] : subVerbs()) out << "  " << sub.usage << "\n";
}

int runGuide(const CliArgs& args) {
    if (args.empty()) {
        subVerbUsage(std::cerr);
        return 2;
    }
    if (isHelpOption(args.front())) {
        subVerbUsage(std::cout);
        return 0;
    }
    auto it = subVerbs().find(args.front());
    // CliError propagates to main, which prints the message and exits with status 2.
    if (it == subVerbs().end()) throw CliError{"unknown sub-verb '" + args.front() + "'"};
    const CliArgs rest(args.begin() + 1, args.end());
    // A help option anywhere after the sub-verb prints only that sub-verb's usage, and its run is
    // never called.
    for (const std::string& arg : rest) {
        if (isHelpOption(arg)) {
            std::cout << "usage: tavimora-cli " << it->second.usage << "\n";
            return 0;
        }
    }
    return it->second.run(rest);
}

const CliRegistrar reg{
    {"guide", "guide SUBVERB [options]: the guide cache (tavimora-cli guide lists the sub-verbs)",
     &runGuide, true}};

}  // namespace

GuideSubVerbRegistrar::GuideSubVerbRegistrar(GuideSubVerb subVerb) {
    // A second sub-verb with the same name replaces the first.
    subVerbs()[subVerb.name] = subVerb;
}
