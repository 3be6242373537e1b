#include "cli/guide_verbs.h"

#include <iostream>
#include <map>
#include <string>

namespace {

std::map<std::string, GuideSubVerb>& SubVerbs() {
    static std::map<std::string, GuideSubVerb> subVerbs;
    return subVerbs;
}

void SubVerbUsage() {
    std::cerr << "usage: tavimora-cli guide SUBVERB [options]\n";
    for (const auto& [name, sub] : SubVerbs()) std::cerr << "  " << sub.usage << "\n";
}

int RunGuide(const CliArgs& args) {
    if (args.empty()) {
        SubVerbUsage();
        return 2;
    }
    auto it = SubVerbs().find(args.front());
    if (it == SubVerbs().end()) throw CliError{"unknown sub-verb '" + args.front() + "'"};
    return it->second.run(CliArgs(args.begin() + 1, args.end()));
}

const CliRegistrar reg{
    {"guide", "guide SUBVERB [options]: the guide cache (tavimora-cli guide lists the sub-verbs)",
     &RunGuide}};

}  // namespace

GuideSubVerbRegistrar::GuideSubVerbRegistrar(GuideSubVerb subVerb) {
    SubVerbs()[subVerb.name] = subVerb;
}
