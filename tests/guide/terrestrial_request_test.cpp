// What the three readers ask the guide sites for, and which pages and channels they read.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "guide/cs_readers.h"
#include "guide/terrestrial_reader.h"
#include "reader_rig.h"

namespace {

// Each case configures one visible channel and checks the first request and the first message. The
// terrestrial and CS analogue readers send the same form in both the query and the body. The CS
// digital reader sends an empty query and puts everything in the body.
TEST(TerrestrialRequest, EachSiteGetsTheRequestOfItsGuide) {
    struct Case {
        const char* name;
        FieldDateTime now;
        std::function<void(Channel&)> channel;
        std::function<std::unique_ptr<GuideReader>(const GuideReaderLinks&)> make;
        std::string method, path, query, bodyUtf8, messageUtf8;
    } cases[] = {
        {"terrestrial",
         {2006, 12, 6, 10, 0},
         [](Channel& c) {
             c.addressNumber = "0123";
             c.pageNo = 0;
             c.guideCode = 1;
             c.useTvGuide = 1;
         },
         [](const GuideReaderLinks& l) { return std::make_unique<TerrestrialReader>(l); },
         "POST",
         "/tv/program/gridNormal.php",
         "frame=off&tikicd=0123&way=v&genre=all&hour_select=6&s_hiduke=20061206&s_jikan=0400&page="
         "1",
         "frame=off&tikicd=0123&way=v&genre=all&hour_select=6&s_hiduke=20061206&s_jikan=0400&page="
         "1",
         "ON TV JAPANから12月06日 04時0123-0を呼び出し"},
        {"CS analogue",
         {2006, 1, 5, 10, 0},
         [](Channel& c) {
             c.sourceNumber = 300;
             c.mode = kKindCsAnalog;
             c.useCsAnalog = 1;
         },
         [](const GuideReaderLinks& l) { return std::make_unique<CsAnalogReader>(l); },
         "POST",
         "/sp/prog/ProgramSheet",
         "list=300&list=201&FROM=1-5-2006&x=87&y=14",
         "list=300&list=201&FROM=1-5-2006&x=87&y=14",
         "スカパーから01月05日 04時300を呼び出し"},
        {"CS digital",
         {2006, 12, 24, 10, 0},
         [](Channel& c) {
             c.sourceNumber = 800;
             c.mode = kKindCsDigital;
             c.useCsDigital = 1;
         },
         [](const GuideReaderLinks& l) { return std::make_unique<CsDigitalReader>(l); },
         "POST",
         "/sp110/prog110/ProgramSheet",
         "",
         "&list=800&FROM=12-24-2006&submit= 表 示 ",
         "スカパー! 110から12月24日 04時800を呼び出し"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReaderRig rig;
        // now fixes today. The 04時 in each message and the 0400 in the terrestrial query come from
        // the start of today's guide day, not from the 10:00 clock time.
        rig.now = c.now;
        Channel& channel = rig.channels.add();
        channel.visible = 1;
        c.channel(channel);
        std::unique_ptr<GuideReader> reader = c.make(rig.links());
        rig.wire(*reader);
        reader->setEndBound(1);
        reader->buildChannelList();
        reader->startFromToday();
        reader->step();
        // Waits until the sim has logged at least one request before it looks at the first one.
        ASSERT_TRUE(rig.wait([&] { return rig.requests() >= 1; }));
        HttpRequest r = rig.sim.server()->requests().front();
        EXPECT_EQ(r.method, c.method);
        EXPECT_EQ(r.path, c.path);
        EXPECT_EQ(r.query, c.query);
        // The expected body is converted from UTF-8 with J(), because the reader sends its form in
        // the guide's own encoding.
        EXPECT_EQ(r.body, J(c.bodyUtf8));
        EXPECT_EQ(r.header("Content-type"), "application/x-www-form-urlencoded");
        ASSERT_FALSE(rig.messages.empty());
        EXPECT_EQ(sjisToUtf8(rig.messages.front()), c.messageUtf8);
    }
}

// The bound is 04:00 of the guide day `days` after today's. At 02:30 the guide day is still the
// previous calendar day, so 3 days reach 04:00 two calendar days later. At 04:37 they reach 04:00
// three days later. With 0 days the bound is today's 04:00.
TEST(TerrestrialRequest, EndBoundIsFourOClockOfTheLastDay) {
    struct Case {
        FieldDateTime now;
        int days;
        DateTime want;
    } cases[] = {
        {{2006, 12, 10, 2, 30}, 3, {2006, 12, 12, 4, 0, 0}},  // before 04:00: yesterday's guide day
        {{2006, 12, 10, 4, 37}, 3, {2006, 12, 13, 4, 0, 0}},  // the minute is not kept
        {{2006, 12, 31, 23, 59}, 1, {2007, 1, 1, 4, 0, 0}},
        {{2006, 12, 10, 12, 0}, 0, {2006, 12, 10, 4, 0, 0}},
    };
    for (const Case& c : cases) {
        ReaderRig rig;
        rig.now = c.now;
        TerrestrialReader reader(rig.links());
        reader.setEndBound(c.days);
        EXPECT_EQ(reader.endBound.toDateTime(), c.want);
    }
}

// The terrestrial reader makes one group for each distinct address and page among visible channels
// that use the terrestrial guide, named after the first such channel. C is hidden, B and F repeat
// A's page, and E does not use the guide, which leaves A, D and G. The CS analogue list keeps
// every visible channel with useCsAnalog, without grouping, which gives B and E.
TEST(TerrestrialRequest, GroupsAndChannelListsComeFromTheChannelTable) {
    ReaderRig rig;
    auto add = [&](const char* name, const char* adr, int page, bool visible, bool tv, bool cs) {
        Channel& c = rig.channels.add();
        c.name = name;
        c.addressNumber = adr;
        c.pageNo = page;
        c.visible = visible;
        c.useTvGuide = tv;
        c.useCsAnalog = cs;
    };
    add("A", "0013", 0, true, true, false);
    add("B", "0013", 0, true, true, true);   // same page as A: no request of its own
    add("C", "0013", 1, false, true, true);  // hidden
    add("D", "0013", 1, true, true, false);
    add("E", "3001", 0, true, false, true);  // not on the terrestrial guide
    add("F", "0013", 0, true, true, false);  // A's page again
    add("G", "3001", 0, true, true, false);
    TerrestrialReader tv(rig.links());
    tv.buildChannelList();
    std::vector<std::string> groups;
    for (int i = 0; i < tv.groups().count(); ++i) groups.push_back(tv.groups().item(i).name);
    EXPECT_EQ(groups, (std::vector<std::string>{"A", "D", "G"}));

    CsAnalogReader cs(rig.links());
    cs.buildChannelList();
    std::vector<std::string> list;
    for (int i = 0; i < cs.channels().count(); ++i) list.push_back(cs.channels().item(i).name);
    EXPECT_EQ(list, (std::vector<std::string>{"B", "E"}));
}

TEST(TerrestrialRequest, NothingIsAskedForAtOrAfterTheEndBound) {
    ReaderRig rig;
    rig.sim.addTvGuideChannels(rig.channels, "0013");
    rig.sim.addCsDigitalChannels(rig.channels);
    TerrestrialReader tv(rig.links());
    CsDigitalReader cs(rig.links());
    // setEndBound(0) comes after startFromToday, so the first position already equals the bound.
    // The step must then send nothing and leave the reader not waiting.
    for (GuideReader* r : {static_cast<GuideReader*>(&tv), static_cast<GuideReader*>(&cs)}) {
        r->buildChannelList();
        r->startFromToday();
        r->setEndBound(0);  // today's 04:00: the first page already lies on the bound
        r->step();
    }
    // 100 ms of loop time gives any request that was sent the chance to reach the sim.
    rig.loop.runUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(rig.requests(), 0u);
    EXPECT_FALSE(tv.waiting());
    EXPECT_FALSE(cs.waiting());
}

}  // namespace
