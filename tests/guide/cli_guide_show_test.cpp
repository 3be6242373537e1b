// Runs "tavimora-cli guide show" as a process on a data folder of its own.

#include <gtest/gtest.h>

#include <sstream>

#include "base/files.h"
#include "fakes.h"
#include "guide/guide_cache.h"
#include "guide_support.h"
#include "process.h"

namespace fs = std::filesystem;

namespace {

// "guide show" with the blank-separated `options` on the data folder `dir`.
std::vector<std::string> showArgs(const TempDir& dir, const std::string& options) {
    // The options are split on whitespace, so "--channel -2" becomes two words and an empty string
    // adds none.
    std::vector<std::string> args{"guide", "show", "--data-dir", dir.path().string()};
    std::istringstream words(options);
    for (std::string word; words >> word;) args.push_back(word);
    return args;
}

class GuideShowTest : public ::testing::Test {
protected:
    // define.ini comes from the shipped data. config.ini gets three channels with names and one
    // genre entry, which is all "guide show" reads besides the cache.
    GuideShowTest() : now_(clock_, timers_) {
        fs::copy_file(shippedDataDir() / "define.ini", dir_ / "define.ini");
        ChannelTable table;
        makeChannels(table, {kKindTerrestrial, kKindBsDigital, kKindCsAnalog});
        table.item(0).name = J("ＮＨＫ総合");
        table.item(1).name = J("ＢＳ日テレ");
        table.item(2).name = J("スカチャン");
        KeyedRecord channelSection;
        table.writeSection(channelSection);
        SectionedText config;
        config.setSection("Channel", channelSection);
        // The single entry gives genre text 時代劇 the number 2, which is why "--genre 2" below picks
        // the programme whose genre text is 時代劇.
        config.setSection("Genru",
                          std::vector<SjisString>{"Version=0", J("GenruTvStr=時代劇,GenruRdNo=2")});
        config.saveToFile((dir_ / "config.ini").string());
        // The cache's own table has the same three kinds but no names. The names in the output can
        // only come from config.ini.
        makeChannels(channels_, {kKindTerrestrial, kKindBsDigital, kKindCsAnalog});
    }

    // Programmes far in the future, so that the real clock of the process keeps them.
    void writeGuide() {
        // Channel 7 is outside the three-channel table and must be shown as "(7)". The programme
        // of 2001 has ended and must not be listed at all.
        GuideCache cache(now_, timers_, channels_, dir_.path());
        auto late = programme(2, at(2099, 1, 2, 21, 0), 60, "深夜の映画");
        late->status.setValue(MarkNewSeries, true);
        late->status.setValue(MarkStereo, true);
        cache.addItem(std::move(late));
        auto drama = programme(1, at(2099, 1, 2, 19, 0), 54, "時代劇スペシャル");
        drama->genreText = J("時代劇");
        drama->status.setValue(MarkFinal, true);
        cache.addItem(std::move(drama));
        auto news = programme(0, at(2099, 1, 2, 19, 0), 30, "ニュース７");
        news->comment = J("今夜の映画情報も");
        cache.addItem(std::move(news));
        cache.addItem(programme(7, at(2099, 1, 1, 6, 0), 15, "天気"));
        cache.addItem(programme(0, at(2001, 1, 1, 6, 0), 15, "昔の番組"));  // ended long ago
        cache.save();
    }

    std::string show(const std::string& options = {}) {
        ProcessOutcome r = runCli(dir_, showArgs(dir_, options));
        EXPECT_EQ(r.status, 0) << options;
        return r.out;
    }

    TempDir dir_;
    FakeClock clock_;
    ManualTimers timers_;
    // now_ is built from clock_ and timers_, and members start in declaration order, so both exist
    // before now_ does.
    AppClock now_;
    ChannelTable channels_;
};

TEST_F(GuideShowTest, ListsTheCacheInStartAndChannelOrder) {
    writeGuide();
    // The lines are sorted by start and then by channel index, so the two 19:00 programmes come
    // channel 0 first. The last column shows the marks: final gives 終, and new series with stereo
    // gives 新Ｓ.
    EXPECT_EQ(show(),
              "2099/01/01 06:00-06:15\t(7)\t天気\t\n"
              "2099/01/02 19:00-19:30\tＮＨＫ総合\tニュース７\t\n"
              "2099/01/02 19:00-19:54\tＢＳ日テレ\t時代劇スペシャル\t終\n"
              "2099/01/02 21:00-22:00\tスカチャン\t深夜の映画\t新Ｓ\n");
}

TEST_F(GuideShowTest, FiltersLikeTheProgrammeList) {
    writeGuide();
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
    // Each case runs a separate process on the same cache.
    for (const auto& c : cases) {
        std::string out = show(c.options);
        std::vector<std::string> titles;
        for (const std::string& line : splitLines(out)) {
            // The title is the third column, from the second tab to the third. For example,
            // "2099/01/02 19:00-19:30\tＮＨＫ総合\tニュース７\t" gives ニュース７.
            size_t a = line.find('\t', line.find('\t') + 1);
            titles.push_back(line.substr(a + 1, line.find('\t', a + 1) - a - 1));
        }
        EXPECT_EQ(titles, c.titles) << c.options;
    }
}

TEST_F(GuideShowTest, MissingOrForeignFilesFail) {
    ProcessOutcome missing = runCli(dir_, showArgs(dir_, ""));
    // Without a cache file the run fails with status 1 and prints nothing on stdout.
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    // A cache file that does not have the expected form is also a failure, status 1. Asking for
    // both --new and --final, or a channel that is not a number, is an argument error, status 2.
    writeFileLines(dir_ / "tvguide.txt", {"4", "Title=x"});
    EXPECT_EQ(runCli(dir_, showArgs(dir_, "")).status, 1);
    EXPECT_EQ(runCli(dir_, showArgs(dir_, "--new --final")).status, 2);
    EXPECT_EQ(runCli(dir_, {"guide", "show", "--channel", "x"}).status, 2);
}

// A channel or genre index that names nothing is refused, not shown as an empty guide.
TEST_F(GuideShowTest, IndexesOutsideTheTablesAreRefused) {
    writeGuide();
    // Each out-of-range index, above the table or negative, must give status 2, empty stdout, and
    // a message containing "no ".
    for (const char* options : {"--channel 99", "--channel -2", "--genre 999", "--genre -7"}) {
        ProcessOutcome outcome = runCli(dir_, showArgs(dir_, options));
        EXPECT_EQ(outcome.status, 2) << options;
        EXPECT_EQ(outcome.out, "") << options;
        EXPECT_NE(outcome.err.find("no "), std::string::npos) << options << outcome.err;
    }
    EXPECT_EQ(runCli(dir_, {"guide", "nosuch"}).status, 2);
}

}  // namespace
