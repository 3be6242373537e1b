// Every guide reader leaves a failing site alone for a while before asking it again.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "guide/cs_readers.h"
#include "guide/terrestrial_reader.h"
#include "reader_rig.h"

namespace {

// A reader of one of the three sites, with what tells that it waits for the network.
struct Subject {
    std::unique_ptr<GuideReader> reader;
    std::function<bool()> awaitingNetwork;
};

struct Site {
    const char* name;
    std::function<Subject(ReaderRig&)> make;
};

template <typename Reader>
Subject makeCs(ReaderRig& rig) {
    auto reader = std::make_unique<Reader>(rig.links());
    Reader* r = reader.get();
    return {std::move(reader), [r] { return r->waiting(); }};
}

const Site kSites[] = {
    {"terrestrial",
     [](ReaderRig& rig) {
         rig.sim.addTvGuideChannels(rig.channels, "0013");
         auto reader = std::make_unique<TerrestrialReader>(rig.links());
         TerrestrialReader* r = reader.get();
         return Subject{std::move(reader), [r] { return r->waiting() && r->parseState() == 0; }};
     }},
    {"CS analogue",
     [](ReaderRig& rig) {
         rig.sim.addCsAnalogChannels(rig.channels);
         return makeCs<CsAnalogReader>(rig);
     }},
    {"CS digital",
     [](ReaderRig& rig) {
         rig.sim.addCsDigitalChannels(rig.channels);
         return makeCs<CsDigitalReader>(rig);
     }},
};

// How the site fails: no answer at all, or a page that is not a whole page (what a
// channel the site does not know gives too).
enum class Fault { NoAnswer, NotAPage };

struct Ticker {
    Ticker(ReaderRig& rig, Subject& subject) : rig_(rig), subject_(subject) {}
    // One driver tick, then the answer it brought.
    void tick() {
        size_t before = rig_.requests();
        subject_.reader->step();
        ++ticks_;
        rig_.wait([&] { return !subject_.awaitingNetwork(); }, std::chrono::seconds(10));
        if (rig_.requests() > before) requestTicks.push_back(ticks_);
    }
    void tickUntil(const std::function<bool()>& done, int maxTicks) {
        for (int i = 0; i < maxTicks && !done(); ++i) tick();
    }
    // Ticks between one request and the next.
    std::vector<int> gaps() const {
        std::vector<int> out;
        for (size_t i = 1; i < requestTicks.size(); ++i)
            out.push_back(requestTicks[i] - requestTicks[i - 1]);
        return out;
    }
    std::vector<int> requestTicks;

private:
    ReaderRig& rig_;
    Subject& subject_;
    int ticks_ = 0;
};

void setFault(GuideSim& sim, Fault fault, bool on) {
    if (fault == Fault::NoAnswer)
        sim.setDropConnections(on);
    else
        sim.setTruncate(on);
}

TEST(SiteBackoff, AFailingSiteIsAskedAgainAfterPausesDoublingFromOneSecondToAMinute) {
    constexpr int kTicksPerSecond = 1000 / SiteBackoff::kTickMs;
    const std::vector<int> schedule{1, 2, 4, 8, 16, 32, 60, 60};
    for (const Site& site : kSites) {
        for (Fault fault : {Fault::NoAnswer, Fault::NotAPage}) {
            SCOPED_TRACE(std::string(site.name) +
                         (fault == Fault::NoAnswer ? " no answer" : " not a page"));
            ReaderRig rig;
            Subject subject = site.make(rig);
            rig.wire(*subject.reader);
            subject.reader->setEndBound(2);
            subject.reader->buildChannelList();
            subject.reader->startFromToday();
            Ticker run(rig, subject);

            setFault(rig.sim, fault, true);
            run.tickUntil([&] { return run.requestTicks.size() == schedule.size() + 1; }, 5000);
            std::vector<int> want;
            for (int seconds : schedule) want.push_back(seconds * kTicksPerSecond);
            EXPECT_EQ(run.gaps(), want);
            EXPECT_TRUE(rig.pages.empty());

            // A page read clears the pause: the next failure waits a second again.
            setFault(rig.sim, fault, false);
            run.tickUntil([&] { return rig.pages.size() == 1; }, 1000);
            ASSERT_EQ(rig.pages.size(), 1u);
            setFault(rig.sim, fault, true);
            run.requestTicks.clear();
            run.tickUntil([&] { return run.requestTicks.size() == 3; }, 1000);
            EXPECT_EQ(run.gaps(), (std::vector<int>{kTicksPerSecond, 2 * kTicksPerSecond}));
        }
    }
}

}  // namespace
