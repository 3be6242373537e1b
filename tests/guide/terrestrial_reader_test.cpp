// The terrestrial guide reader against the emulated "ON TV JAPAN".

#include <gtest/gtest.h>

#include <set>

#include "reader_rig.h"
#include "guide/terrestrial_reader.h"
#include "records/recorder_models.h"

namespace {

SjisString WithoutBreaks(const SjisString& text) {
    SjisString out;
    for (char c : text)
        if (c != '\r' && c != '\n') out += c;
    return out;
}

int GenreIndex(const SjisString& genre) {
    const auto& table = TvGenruNames();
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i] == genre) return static_cast<int>(i);
    return 10;
}

class TerrestrialTest : public ::testing::Test {
protected:
    void SetUp() override {
        rig.sim.AddTvGuideChannels(rig.channels, "0013");
        rig.Wire(reader);
    }
    void Start(int days) {
        reader.SetEndBound(days);
        reader.BuildChannelList();
        reader.StartFromToday();
    }
    ReaderRig rig;
    TGetTv reader{rig.Links()};
};

TEST_F(TerrestrialTest, ReadsEveryPageOfTheDaysIntoTheProgrammesServed) {
    // A hidden channel, and a station the table does not know.
    rig.channels.Item(rig.ChannelOfCode("0006")).Visible = 0;
    rig.channels.Item(rig.ChannelOfCode("0012")).ChannelTv = 9999;
    Start(2);
    ASSERT_EQ(reader.Groups().Count(), 2);
    ASSERT_TRUE(rig.Drive(reader, [&] { return rig.pages.size() == 16; }));

    int crossMidnight = 0, afterMidnight = 0, across0400 = 0, extended = 0, icons = 0;
    std::set<int> flagged;  // channels whose programmes carry the extension mark
    for (size_t k = 0; k < rig.pages.size(); ++k) {
        const int day = static_cast<int>(k / 8);
        const int page = static_cast<int>(k % 2) + 1;
        const DateTime slot{2006, 12, 6 + day, GuideSlotHours[k / 2 % 4], 0, 0};
        SCOPED_TRACE(FormatShortDateTime(slot) + " page " + std::to_string(page));
        if (k % 8 == 0) flagged.clear();  // a new guide day starts clear

        std::vector<GuideSimProgramme> want;
        for (GuideSimProgramme& p : rig.sim.GridProgrammes("0013", page, slot)) {
            int channel = rig.ChannelOfCode(p.Station.Code);
            if (channel >= 0 && rig.channels.Item(channel).Visible) want.push_back(std::move(p));
        }
        const TDataTvItems& got = *rig.pages[k].Items;
        ASSERT_EQ(got.Count(), static_cast<int>(want.size()));
        for (int i = 0; i < got.Count(); ++i) {
            const TDataTvItem& g = got.Item(i);
            const GuideSimProgramme& w = want[static_cast<size_t>(i)];
            const int channel = rig.ChannelOfCode(w.Station.Code);
            EXPECT_EQ(g.Title, w.Title);
            EXPECT_EQ(g.DateTimeStart.ToDateTime(), w.Start);
            EXPECT_EQ(g.DateTimeStop.ToDateTime(), w.Stop);
            EXPECT_EQ(g.Channel, channel);
            EXPECT_EQ(g.GenruStr, w.Genre);
            EXPECT_EQ(g.Genre, GenreIndex(w.Genre));
            EXPECT_EQ(g.Comment, WithoutBreaks(w.Comment));
            EXPECT_EQ(g.ExtensionIndex, -1);
            for (int mark = 1; mark <= 11; ++mark)
                EXPECT_EQ(g.Status.Value(mark), (w.Icons >> mark & 1) != 0) << "mark " << mark;
            if (w.Extension) flagged.insert(channel);
            EXPECT_EQ(g.Status.Value(MarkExtended), flagged.count(channel) == 1);
            EXPECT_FALSE(g.Status.Value(MarkTalkNoMoney));

            crossMidnight += w.Start.Day != w.Stop.Day;
            afterMidnight += slot.Hour == 22 && w.Start.Day != slot.Day;
            across0400 += w.Start.Hour == 3 && w.Stop.Hour == 4 && w.Stop.Minute > 0;
            extended += g.Status.Value(MarkExtended);
            icons += w.Icons != 0;
        }
    }
    // The days served hold what the reader must get right.
    EXPECT_GT(crossMidnight, 0);
    EXPECT_GT(afterMidnight, 0);
    EXPECT_GT(across0400, 0);
    EXPECT_GT(extended, 0);
    EXPECT_GT(icons, 0);

    // One request per group and slot, and no more once the bound is reached.
    EXPECT_EQ(rig.Requests(), 16u);
    EXPECT_EQ(reader.Position().ToDateTime(), (DateTime{2006, 12, 8, 4, 0, 0}));
    for (int i = 0; i < 5; ++i) reader.Step();
    rig.loop.RunUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(rig.Requests(), 16u);
    EXPECT_EQ(rig.Count(J("ON TV JAPANのデータを受信")), 16);
    EXPECT_EQ(rig.errors, 0);
}

TEST_F(TerrestrialTest, AFailedPageIsAskedForAgainOnTheNextTick) {
    rig.sim.Stop();
    Start(1);
    ASSERT_TRUE(rig.Drive(reader, [&] { return rig.errors >= 3; }));
    EXPECT_EQ(rig.Count(J("ON TV JAPANのデータ受信に失敗")), rig.errors);
    EXPECT_TRUE(rig.pages.empty());
    EXPECT_EQ(reader.GroupIndex(), 0);
    EXPECT_EQ(reader.Position().ToDateTime(), (DateTime{2006, 12, 6, 4, 0, 0}));

    rig.sim.Start();  // back on the same port
    ASSERT_TRUE(rig.Drive(reader, [&] { return rig.pages.size() == 1; }));
    EXPECT_EQ(rig.sim.Server()->Requests().front().Query,
              TvGuideQuery("0013", 0, TDataTvDateTime(2006, 12, 6, 4, 0)));
    EXPECT_GT(rig.pages[0].Items->Count(), 0);
    EXPECT_EQ(reader.GroupIndex(), 1);
}

TEST_F(TerrestrialTest, AnIncompletePageIsAskedForAgainAfterAPause) {
    rig.sim.SetTruncate(true);
    Start(1);
    reader.Step();
    SjisString received = J("ON TV JAPANのデータを受信");
    ASSERT_TRUE(rig.Wait([&] { return rig.Count(received) == 1; }));
    EXPECT_FALSE(reader.Waiting());
    EXPECT_EQ(reader.ParseState(), 0);

    for (int i = 0; i < TGetTv::kIncompletePauseTicks; ++i) reader.Step();
    rig.loop.RunUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(rig.Requests(), 1u);
    reader.Step();
    ASSERT_TRUE(rig.Wait([&] { return rig.Requests() == 2; }));

    rig.sim.SetTruncate(false);
    ASSERT_TRUE(rig.Drive(reader, [&] { return rig.pages.size() == 1; }));
    const auto requests = rig.sim.Server()->Requests();
    for (const HttpRequest& r : requests) EXPECT_EQ(r.Query, requests.front().Query);
    EXPECT_EQ(rig.errors, 0);
    EXPECT_EQ(rig.pages[0].Items->Count(),
              static_cast<int>(rig.sim.GridProgrammes("0013", 1, {2006, 12, 6, 4, 0, 0}).size()));
}

TEST_F(TerrestrialTest, ACancelledPageIsDroppedAndAskedForAgain) {
    Start(1);
    reader.Step();
    ASSERT_TRUE(reader.Waiting());
    reader.Cancel();
    ASSERT_TRUE(rig.Wait([&] { return !reader.Waiting(); }));
    EXPECT_EQ(reader.ParseState(), 0);
    reader.Step();  // clears the cancel
    EXPECT_FALSE(reader.CancelRequested());
    ASSERT_TRUE(rig.Drive(reader, [&] { return rig.pages.size() == 1; }));
    const auto requests = rig.sim.Server()->Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].Query, requests[0].Query);
}

TEST_F(TerrestrialTest, StoredPositionOnlyMovesForward) {
    Start(3);
    struct Case {
        std::string stored;
        DateTime want;
    } cases[] = {
        {"2006/12/07 16:00:00", {2006, 12, 7, 16, 0, 0}},
        {"2006/12/05 10:00:00", {2006, 12, 7, 16, 0, 0}},  // earlier: kept
        {"2006/12/08 13:25:00", {2006, 12, 8, 10, 0, 0}},  // back to its slot
        {"2006/12/09 02:00:00", {2006, 12, 8, 22, 0, 0}},  // before 04:00: the night slot
        {"kaputt", {2006, 12, 8, 22, 0, 0}},
    };
    for (const Case& c : cases) {
        TStringListEx state;
        state.Add("GetDateTimeTvGuide=" + c.stored);
        EXPECT_TRUE(reader.LoadState(state));
        EXPECT_EQ(reader.Position().ToDateTime(), c.want) << c.stored;
    }
    TStringListEx saved;
    EXPECT_TRUE(reader.SaveState(saved));
    EXPECT_EQ(saved.Lines, (std::vector<SjisString>{"GetDateTimeTvGuide=2006/12/08 22:00:00"}));
}

TEST(TvGuideCell, TimesGenreAndStation) {
    const SjisString link = "href=\"detail.php?hsid=2006120622000004001\"";
    auto cell = [&](const std::string& titleAttr, const std::string& rest = "") {
        return " class=\"pg\"><a title=\"" + J(titleAttr) + "\" " + link + ">" + J("番組") +
               "</a>" + J(rest);
    };
    struct Case {
        std::string name;
        SjisString cell;
        int slotHour;
        bool ok;
        DateTime start, stop;
        int genre;
    } cases[] = {
        {"23:30-00:30 on 22:00",
         cell("23:30-00:30 ドラマ/国内"),
         22,
         true,
         {2006, 12, 6, 23, 30, 0},
         {2006, 12, 7, 0, 30, 0},
         2},
        {"00:30-01:00 on 22:00",
         cell("00:30-01:00 スポーツ/野球"),
         22,
         true,
         {2006, 12, 7, 0, 30, 0},
         {2006, 12, 7, 1, 0, 0},
         4},
        {"03:30-05:00 on 04:00",
         cell("03:30-05:00 ニュース/報道"),
         4,
         true,
         {2006, 12, 6, 3, 30, 0},
         {2006, 12, 6, 5, 0, 0},
         10},
        {"21:00-23:00 on 22:00",
         cell("21:00-23:00 なし"),
         22,
         true,
         {2006, 12, 6, 21, 0, 0},
         {2006, 12, 6, 23, 0, 0},
         10},
        {"not times", cell("2x:00-23:00 ドラマ/国内"), 22, false, {}, {}, 0},
        {"hour 24", cell("24:00-25:00 ドラマ/国内"), 22, false, {}, {}, 0},
        {"no link",
         " class=\"pg\"><a title=\"" + J("10:00-11:00 映画/洋画") + "\">x</a>",
         10,
         false,
         {},
         {},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTvGuideCell out;
        bool ok = ParseTvGuideCell(c.cell, TDataTvDateTime(2006, 12, 6, c.slotHour, 0), out);
        ASSERT_EQ(ok, c.ok);
        if (!ok) continue;
        EXPECT_EQ(out.DateTimeStart.ToDateTime(), c.start);
        EXPECT_EQ(out.DateTimeStop.ToDateTime(), c.stop);
        EXPECT_EQ(out.Genre, c.genre);
        EXPECT_EQ(out.StationCode, "0004");
        EXPECT_EQ(out.Title, J("番組"));
    }

    // The comment loses its line breaks; a short link gives what it has.
    TTvGuideCell out;
    SjisString text = " title=\"" + J("10:00-11:00 映画/洋画") +
                      "\" href=\"ab12\">T</a><span class=\"style_corner\">" +
                      J("一行目\r\n二行目") + "</span>";
    ASSERT_TRUE(ParseTvGuideCell(text, TDataTvDateTime(2006, 12, 6, 10, 0), out));
    EXPECT_EQ(out.Comment, J("一行目二行目"));
    EXPECT_EQ(out.StationCode, "ab12");
    EXPECT_EQ(out.GenruStr, J("映画"));
    EXPECT_EQ(out.Genre, 0);
}

}  // namespace
