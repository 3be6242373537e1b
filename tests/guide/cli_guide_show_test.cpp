// Runs "tavimora-cli guide show" as a process on a data folder of its own.

#include <gtest/gtest.h>

#include <sstream>

#include "fakes.h"
#include "guide/guide_cache.h"
#include "guide_support.h"
#include "process.h"
#include "base/files.h"

namespace fs = std::filesystem;

namespace {

// "guide show" with the blank-separated `options` on the data folder `dir`.
std::vector<std::string> ShowArgs(const TempDir& dir, const std::string& options) {
    std::vector<std::string> args{"guide", "show", "--data-dir", dir.path().string()};
    std::istringstream words(options);
    for (std::string word; words >> word;) args.push_back(word);
    return args;
}

class GuideShowTest : public ::testing::Test {
protected:
    GuideShowTest() : now(clock, timers) {
        fs::copy_file(ShippedDataDir() / "define.ini", dir / "define.ini");
        TConfigChannelItems table;
        MakeChannels(table, {kKindTerrestrial, kKindBsDigital, kKindCsAnalog});
        table.Item(0).Name = J("ＮＨＫ総合");
        table.Item(1).Name = J("ＢＳ日テレ");
        table.Item(2).Name = J("スカチャン");
        TStringListEx channelSection;
        table.WriteSection(channelSection);
        TStringListKey config;
        config.SetSection("Channel", channelSection);
        config.SetSection("Genru",
                          std::vector<SjisString>{"Version=0", J("GenruTvStr=時代劇,GenruRdNo=2")});
        config.SaveToFile((dir / "config.ini").string());
        MakeChannels(channels, {kKindTerrestrial, kKindBsDigital, kKindCsAnalog});
    }

    // Programmes far in the future, so that the real clock of the process keeps them.
    void WriteGuide() {
        TDataTvItemsEx cache(now, timers, channels, dir.path());
        auto late = Programme(2, At(2099, 1, 2, 21, 0), 60, "深夜の映画");
        late->Status.SetValue(MarkTalkFirst, true);
        late->Status.SetValue(MarkTalkStereo, true);
        cache.AddItem(std::move(late));
        auto drama = Programme(1, At(2099, 1, 2, 19, 0), 54, "時代劇スペシャル");
        drama->GenruStr = J("時代劇");
        drama->Status.SetValue(MarkTalkLast, true);
        cache.AddItem(std::move(drama));
        auto news = Programme(0, At(2099, 1, 2, 19, 0), 30, "ニュース７");
        news->Comment = J("今夜の映画情報も");
        cache.AddItem(std::move(news));
        cache.AddItem(Programme(7, At(2099, 1, 1, 6, 0), 15, "天気"));
        cache.AddItem(Programme(0, At(2001, 1, 1, 6, 0), 15, "昔の番組"));  // ended long ago
        cache.Save();
    }

    std::string Show(const std::string& options = {}) {
        ProcessOutcome r = RunCli(dir, ShowArgs(dir, options));
        EXPECT_EQ(r.status, 0) << options;
        return r.out;
    }

    TempDir dir;
    FakeClock clock;
    ManualTimers timers;
    TDataDateTime now;
    TConfigChannelItems channels;
};

TEST_F(GuideShowTest, ListsTheCacheInStartAndChannelOrder) {
    WriteGuide();
    EXPECT_EQ(Show(),
              "2099/01/01 06:00-06:15\t(7)\t天気\t\n"
              "2099/01/02 19:00-19:30\tＮＨＫ総合\tニュース７\t\n"
              "2099/01/02 19:00-19:54\tＢＳ日テレ\t時代劇スペシャル\t終\n"
              "2099/01/02 21:00-22:00\tスカチャン\t深夜の映画\t新Ｓ\n");
}

TEST_F(GuideShowTest, FiltersLikeTheProgrammeList) {
    WriteGuide();
    struct Case {
        std::string options;
        std::vector<std::string> titles;
    };
    const Case cases[] = {
        {"--channel 0", {"ニュース７"}},
        {"--genre 2", {"時代劇スペシャル"}},
        {"--keyword 映画", {"ニュース７", "深夜の映画"}},
        {"--new", {"深夜の映画"}},
        {"--final", {"時代劇スペシャル"}},
        {"--channel 2 --keyword 映画 --new", {"深夜の映画"}},
        {"--keyword 無い", {}},
    };
    for (const auto& c : cases) {
        std::string out = Show(c.options);
        std::vector<std::string> titles;
        for (const std::string& line : SplitLines(out)) {
            size_t a = line.find('\t', line.find('\t') + 1);
            titles.push_back(line.substr(a + 1, line.find('\t', a + 1) - a - 1));
        }
        EXPECT_EQ(titles, c.titles) << c.options;
    }
}

TEST_F(GuideShowTest, MissingOrForeignFilesFail) {
    ProcessOutcome missing = RunCli(dir, ShowArgs(dir, ""));
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    WriteFileLines(dir / "tvguide.txt", {"4", "Title=x"});
    EXPECT_EQ(RunCli(dir, ShowArgs(dir, "")).status, 1);
    EXPECT_EQ(RunCli(dir, ShowArgs(dir, "--new --final")).status, 2);
    EXPECT_EQ(RunCli(dir, {"guide", "show", "--channel", "x"}).status, 2);
    EXPECT_EQ(RunCli(dir, {"guide", "nosuch"}).status, 2);
}

}  // namespace
