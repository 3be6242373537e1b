#pragma once
// A synthetic guide of any size, for benchmarks and memory measures: programmes back to
// back on every channel, with a few titles, genres, marks and episode numbers, the same
// for the same seed.

#include <memory>
#include <vector>

#include "records/programme.h"

// `count` programmes spread in turn over channels 0 .. channelCount-1, each channel's
// first starting at `from`, lasting 15 to 120 minutes.
std::vector<std::unique_ptr<Programme>> makeDemoProgrammes(int count, int channelCount,
                                                           const ProgrammeTime& from,
                                                           unsigned seed);
