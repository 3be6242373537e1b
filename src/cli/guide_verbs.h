#pragma once
// The "guide" verb of tavimora-cli dispatches to sub-verbs ("show", later "fetch",
// "areas", "channels"), each registered from its own file:
//   static GuideSubVerbRegistrar reg{{"show", "guide show [options]", &runShow}};

#include "cli/cli.h"

struct GuideSubVerb {
    const char* name;
    const char* usage;
    int (*run)(const CliArgs& args);  // args after the sub-verb; returns the exit status
};

struct GuideSubVerbRegistrar {
    explicit GuideSubVerbRegistrar(GuideSubVerb subVerb);
};
