#include "cli/guide_verbs.h"

#include <iostream>
#include <map>
#include <string>

namespace {

std::map<std::string, GuideSubVerb>& subVerbs() {
    static std::map<std::string, GuideSubVerb> subVerbs;
    return subVerbs;
}

void subVerbUsage() {
    std::cerr << "usage: tavimora-cli guide SUBVERB [options]\n";
    for (const auto& [name, sub] : subVerbs()) std::cerr << "  " << sub.usage << "\n";
}

int runGuide(const CliArgs& args) {
    if (args.empty()) {
        subVerbUsage();
        return 2;
    }
    auto it = subVerbs().find(args.front());
    if (it == subVerbs().end()) throw CliError{"unknown sub-verb '" + args.front() + "'"};
    return it->second.run(CliArgs(args.begin() + 1, args.end()));
}

const CliRegistrar reg{
    {"guide", "guide SUBVERB [options]: the guide cache (tavimora-cli guide lists the sub-verbs)",
     &runGuide}};

}  // namespace

GuideSubVerbRegistrar::GuideSubVerbRegistrar(GuideSubVerb subVerb) {
    subVerbs()[subVerb.name] = subVerb;
}
