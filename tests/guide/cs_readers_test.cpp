// The CS guide readers against the emulated SKY PerfecTV and SKY PerfecTV 110.

#include "guide/cs_readers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "reader_rig.h"

namespace {

// What differs between the two CS guides.
struct Site {
    const char* name;
    bool analog;
    std::function<std::unique_ptr<TGetTvCs>(const TGetTvLinks&)> make;
};

const Site kSites[] = {
    {"CS analogue", true, [](const TGetTvLinks& l) { return std::make_unique<TGetTvCsAnalog>(l); }},
    {"CS digital", false,
     [](const TGetTvLinks& l) { return std::make_unique<TGetTvCsDigital>(l); }},
};

class CsRig : public ReaderRig {
public:
    explicit CsRig(const Site& site) : site_(site) {
        now = TDateTimeCtrl(2006, 12, 24, 4, 0);
        // A channel of another kind with the number of the first CS channel comes first.
        TConfigChannelItem& other = channels.Add();
        other.Name = "BS";
        other.Mode = kKindBsDigital;
        other.ChannelEx = site.analog ? 300 : 800;
        other.UseTvGuide = 1;
        other.Visible = 1;
        if (site.analog)
            sim.AddCsAnalogChannels(channels);
        else
            sim.AddCsDigitalChannels(channels);
        reader = site.make(Links());
        Wire(*reader);
    }
    void Start(int days) {
        reader->SetEndBound(days);
        reader->BuildChannelList();
        reader->StartFromToday();
    }
    std::vector<GuideSimProgramme> Truth(int channelNo, const DateTime& day) const {
        return site_.analog ? sim.CsAnalogProgrammes(channelNo, day)
                            : sim.CsDigitalProgrammes(channelNo, day);
    }
    SjisString Message(const char* tail) const { return reader->SiteName() + J(tail); }

    std::unique_ptr<TGetTvCs> reader;

private:
    const Site& site_;
};

// One programme the reader must report.
struct Expected {
    SjisString title, comment;
    DateTime start, stop;
    int talkNo = 0, talkMax = 0;
    bool free = false;
};

std::vector<Expected> Expect(const std::vector<GuideSimProgramme>& served, bool analog) {
    std::vector<Expected> out;
    for (const GuideSimProgramme& p : served) {
        if (p.OffAir) continue;
        bool free = analog && p.Free;
        SjisString title = free ? p.BaseTitle : p.Title;
        if (p.Episodes.size() >= 2) {
            long long share = (p.Stop.DayNumber() * 1440 + p.Stop.Hour * 60 + p.Stop.Minute -
                               (p.Start.DayNumber() * 1440 + p.Start.Hour * 60 + p.Start.Minute)) /
                              static_cast<long long>(p.Episodes.size());
            TDataTvDateTime start;
            start.SetDateTime(p.Start);
            for (size_t k = 0; k < p.Episodes.size(); ++k) {
                TDataTvDateTime stop = start;
                stop.IncMinutes(static_cast<int>(share));
                out.push_back({p.BaseTitle, p.EpisodeLines[k] + "\r\n" + p.CommentRest,
                               start.ToDateTime(), stop.ToDateTime(), p.Episodes[k], p.EpisodeTotal,
                               free});
                start = stop;
            }
        } else if (p.Episodes.size() == 1) {
            out.push_back(
                {p.BaseTitle, p.Comment, p.Start, p.Stop, p.Episodes[0], p.EpisodeTotal, free});
        } else {
            out.push_back({title, p.Comment, p.Start, p.Stop, 0, p.EpisodeTotal, free});
        }
    }
    return out;
}

TEST(GetTvCs, ReadsEverySheetOfTheDaysIntoTheProgrammesServed) {
    for (const Site& site : kSites) {
        SCOPED_TRACE(site.name);
        CsRig rig(site);
        rig.channels.Item(2).Visible = 0;  // the second CS channel is hidden
        rig.Start(2);
        const TConfigChannelItems& list = rig.reader->Channels();
        const int n = list.Count();
        ASSERT_EQ(n, rig.channels.Count() - 2);
        ASSERT_TRUE(rig.Drive(*rig.reader, [&] { return rig.pages.size() == 2u * n; }));

        int episodes = 0, offAir = 0, free = 0, midnight = 0;
        for (size_t k = 0; k < rig.pages.size(); ++k) {
            const int number = list.Item(static_cast<int>(k) % n).ChannelEx;
            const DateTime day{2006, 12, 24 + static_cast<int>(k) / n, 4, 0, 0};
            SCOPED_TRACE(std::to_string(number) + " " + FormatShortDateTime(day));
            int channel = -1;
            for (int i = 0; i < rig.channels.Count() && channel < 0; ++i)
                if (rig.channels.Item(i).ChannelEx == number &&
                    rig.channels.Item(i).Mode != kKindBsDigital)
                    channel = i;
            const std::vector<GuideSimProgramme> served = rig.Truth(number, day);
            const std::vector<Expected> want = Expect(served, site.analog);
            const TDataTvItems& got = *rig.pages[k].Items;
            ASSERT_EQ(got.Count(), static_cast<int>(want.size()));
            for (int i = 0; i < got.Count(); ++i) {
                const TDataTvItem& g = got.Item(i);
                const Expected& w = want[static_cast<size_t>(i)];
                SCOPED_TRACE(SjisToUtf8(w.title));
                EXPECT_EQ(g.Title, w.title);
                EXPECT_EQ(g.Comment, w.comment);
                EXPECT_EQ(g.DateTimeStart.ToDateTime(), w.start);
                EXPECT_EQ(g.DateTimeStop.ToDateTime(), w.stop);
                EXPECT_EQ(g.Channel, channel);
                EXPECT_EQ(g.GenruStr, site.analog ? rig.channels.Item(channel).GenreName : "");
                EXPECT_EQ(g.TalkNo, w.talkNo);
                EXPECT_EQ(g.TalkMax, w.talkMax);
                for (int mark = 0; mark < TvMarkCount; ++mark) {
                    bool on = (mark == MarkTalkNoMoney && w.free) ||
                              (mark == MarkTalkFirst && w.talkNo == 1) ||
                              (mark == MarkTalkLast && w.talkMax > 0 && w.talkNo == w.talkMax);
                    EXPECT_EQ(g.Status.Value(mark), on) << "mark " << mark;
                }
                episodes += w.talkMax > 0;
                free += w.free;
                midnight += w.start.Day != day.Day;
            }
            for (const GuideSimProgramme& p : served) offAir += p.OffAir;
        }
        EXPECT_GT(episodes, 0);
        EXPECT_GT(offAir, 0);
        EXPECT_GT(midnight, 0);
        EXPECT_EQ(free > 0, site.analog);
        EXPECT_EQ(rig.reader->Position().ToDateTime(), (DateTime{2006, 12, 26, 4, 0, 0}));
        EXPECT_EQ(rig.reader->ListIndex(), 0);
        EXPECT_EQ(rig.Requests(), 2u * n);
        EXPECT_EQ(rig.errors, 0);
    }
}

TEST(GetTvCs, ASheetIsTriedSixTimesThenStartedAgainOnTheNextTick) {
    for (const Site& site : kSites) {
        for (bool stopped : {false, true}) {
            SCOPED_TRACE(std::string(site.name) + (stopped ? " stopped" : " dropping"));
            CsRig rig(site);
            rig.Start(1);
            if (stopped)
                rig.sim.Stop();
            else
                rig.sim.SetDropConnections(true);
            rig.reader->Step();
            ASSERT_TRUE(rig.Wait([&] { return rig.errors == 1; }));
            EXPECT_EQ(rig.Count(rig.Message("のデータ受信に失敗")), TGetTvCs::kTries);
            if (!stopped) {
                EXPECT_EQ(rig.Requests(), 6u);
            }
            EXPECT_FALSE(rig.reader->Waiting());
            EXPECT_TRUE(rig.pages.empty());

            // The next tick starts the same sheet again, with a fresh count.
            if (stopped)
                rig.sim.Start();
            else
                rig.sim.SetDropConnections(false);
            ASSERT_TRUE(rig.Drive(*rig.reader, [&] { return rig.pages.size() == 1; }));
            EXPECT_EQ(rig.errors, 1);
            EXPECT_EQ(rig.reader->RetryCount(), 0);
            const auto requests = rig.sim.Server()->Requests();
            EXPECT_EQ(requests.back().Query + requests.back().Body,
                      requests.front().Query + requests.front().Body);
            EXPECT_EQ(rig.reader->ListIndex(), 1);
        }
    }
}

TEST(GetTvCs, AnIncompleteSheetIsAskedForAgainOnTheNextTick) {
    for (const Site& site : kSites) {
        SCOPED_TRACE(site.name);
        CsRig rig(site);
        rig.Start(1);
        rig.sim.SetTruncate(true);
        rig.reader->Step();
        ASSERT_TRUE(rig.Wait([&] { return rig.Count(rig.Message("のデータを受信")) == 1; }));
        EXPECT_FALSE(rig.reader->Waiting());
        EXPECT_TRUE(rig.pages.empty());
        EXPECT_EQ(rig.reader->ListIndex(), 0);
        rig.sim.SetTruncate(false);
        rig.reader->Step();
        ASSERT_TRUE(rig.Wait([&] { return rig.pages.size() == 1; }));
        EXPECT_EQ(rig.Requests(), 2u);
        EXPECT_EQ(rig.errors, 0);
    }
}

TEST(GetTvCs, StoredDayAndChannelAreTakenAsTheyAre) {
    CsRig rig(kSites[1]);
    rig.Start(3);
    struct Case {
        std::vector<SjisString> state;
        DateTime day;
        int index;
    } cases[] = {
        {{"GetDateTimeCsDigital=2006/12/25 04:00:00", "ChannelIndexCsDigital=3"},
         {2006, 12, 25, 4, 0, 0},
         3},
        {{"GetDateTimeCsDigital=2006/12/20 04:00:00", "ChannelIndexCsDigital=1"},
         {2006, 12, 20, 4, 0, 0},
         1},
        {{"GetDateTimeCsDigital=2006/12/21 17:45:00"}, {2006, 12, 21, 4, 0, 0}, 0},
        {{"GetDateTimeCsDigital=?", "ChannelIndexCsDigital=2"}, {2006, 12, 21, 4, 0, 0}, 2},
        {{"GetDateTimeCsAnalog=2006/12/30 04:00:00"}, {2006, 12, 21, 4, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(rig.reader->LoadState(TStringListEx(c.state)));
        EXPECT_EQ(rig.reader->Position().ToDateTime(), c.day) << c.state.front();
        EXPECT_EQ(rig.reader->ListIndex(), c.index) << c.state.front();
    }
    rig.reader->LoadState(
        TStringListEx({"GetDateTimeCsDigital=2006/12/25 04:00:00", "ChannelIndexCsDigital=4"}));
    TStringListEx saved;
    EXPECT_TRUE(rig.reader->SaveState(saved));
    EXPECT_EQ(saved.Lines, (std::vector<SjisString>{"GetDateTimeCsDigital=2006/12/25 04:00:00",
                                                    "ChannelIndexCsDigital=4"}));

    // An index beyond a shorter channel list starts the list again.
    rig.reader->LoadState(TStringListEx({"ChannelIndexCsDigital=40"}));
    rig.reader->Step();
    ASSERT_TRUE(rig.Wait([&] { return rig.pages.size() == 1; }));
    EXPECT_EQ(rig.reader->ListIndex(), 1);
    EXPECT_NE(rig.sim.Server()->Requests().front().Body.find("&list=800&FROM=12-25-2006"),
              std::string::npos);
}

}  // namespace
