/*
 * Tests a single recorder's settings and the list of recorders. A Recorder is built on a
 * RecorderModels list, stores its model by name and resolves that name against the list when read;
 * settings go to a KeyedRecord and back, nested channel lines included. Also covered are channel
 * lines and their sync with the channel table, colour text parsing and writing, the versioned
 * section and the older list file.
 */
#include "records/recorders.h"

#include <gtest/gtest.h>

#include "fakes.h"
#include "records/channel_table.h"
#include "records/recorder_models.h"

namespace {

// Two models, at index 0 and 1, for recorders to resolve their model names against.
class RecorderTest : public ::testing::Test {
protected:
    RecorderTest() {
        models_.add().name = "RD-XS40";
        models_.add().name = "RD-X5";
    }
    RecorderModels models_;
};

// Sets the name, source number and visibility; every other field keeps its default.
Channel channel(const SjisString& name, int number, unsigned char visible = 1) {
    Channel c;
    c.name = name;
    c.sourceNumber = number;
    c.visible = visible;
    return c;
}

TEST_F(RecorderTest, DefaultsAndRoundTrip) {
    Recorder fresh(models_);
    EXPECT_EQ(fresh.name, J("初期設定"));
    EXPECT_EQ(fresh.markText, J("●"));
    EXPECT_EQ(fresh.markColour, 0x0000FFu);
    EXPECT_EQ(fresh.port, 80);
    EXPECT_EQ(fresh.host.rfind("http://", 0), 0u);
    EXPECT_EQ(fresh.channels.count(), 0);

    Recorder a(models_);
    a.name = J("居間,の&ＲＤ");
    a.host = "http://192.168.0.5";
    a.modelIndex = 1;
    a.lineCsAnalog = 3;
    a.port = 8080;
    a.enablePassword = 1;
    a.user = "user";
    a.password = "p=a,s&s";
    a.markColour = 0x00123456;
    ChannelLine& l1 = a.channels.add();
    l1.name = J("ＮＨＫ,総合&");
    l1.line = 1001;
    l1.lineXd = 4;
    a.channels.add().name = "TBS";

    KeyedRecord rec;
    a.writeTo(rec);
    std::vector<SjisString> keys;
    // keyOf cuts each line down to its key, giving the order in which writeTo wrote them.
    for (const SjisString& line : rec.lines) keys.emplace_back(KeyedRecord::keyOf(line));
    EXPECT_EQ(keys, (std::vector<SjisString>{"Name", "Host", "MatineCode", "LineBsAnalog",
                                             "LineBsDigital", "LineCsAnalog", "LineCsDigital",
                                             "Port", "EnablePassword", "User", "Password",
                                             "RecMarkText", "RecMarkColor", "Channels"}));
    // The model is written as the name at modelIndex, here 1.
    EXPECT_EQ(rec.readString("MatineCode", ""), "RD-X5");  // stored by name
    // A colour that matches no name is written as "$" and eight hex digits.
    EXPECT_EQ(rec.readString("RecMarkColor", ""), "$00123456");

    // Through a whole record line, as in the section.
    KeyedRecord back;
    // Joining and splitting the whole record must survive commas, ampersands and equals signs
    // inside values and the nested Channels record.
    back.splitFields(rec.joinFields());
    Recorder b(models_);
    b.readFrom(back);
    // sameAs compares channel lines too, as the lineXd change below shows.
    EXPECT_TRUE(b.sameAs(a));
    EXPECT_EQ(b.channels.item(0).name, J("ＮＨＫ,総合&"));
    EXPECT_EQ(b.password, "p=a,s&s");

    Recorder c(models_);
    c.assign(a);
    EXPECT_TRUE(c.sameAs(a));
    c.lineCsAnalog = 4;
    EXPECT_FALSE(c.sameAs(a));
    c.lineCsAnalog = 3;
    c.channels.item(1).lineXd = 1;
    EXPECT_FALSE(c.sameAs(a));
}

// A stored model name found in the list sets modelIndex to its position; one not found leaves the
// index as it was, and names match case-sensitively.
TEST_F(RecorderTest, ModelNamesResolveAgainstTheList) {
    struct {
        const char* stored;  // nullptr: key absent
        int before;
        int after;
    } cases[] = {
        {"RD-X5", 0, 1},   {"RD-XS40", 1, 0}, {"RD-GONE", 0, 0},  // no longer listed: kept
        {"RD-GONE", 1, 1}, {"rd-x5", 0, 0},                       // exact match only
        {nullptr, 1, 0},                                          // missing key reads as "RD-XS40"
    };
    for (const auto& c : cases) {
        Recorder r(models_);
        r.modelIndex = c.before;
        KeyedRecord rec;
        if (c.stored) rec.writeString("MatineCode", c.stored);
        r.readFrom(rec);
        EXPECT_EQ(r.modelIndex, c.after) << (c.stored ? c.stored : "(none)");
    }
}

// A Channels key that is absent or empty replaces the old lines with a single blank line.
TEST_F(RecorderTest, MissingOrEmptyChannelsGiveOneEmptyLine) {
    for (const char* line : {"Name=x", "Name=x,Channels="}) {
        KeyedRecord rec;
        rec.splitFields(line);
        Recorder r(models_);
        r.channels.add().name = "old";
        r.readFrom(rec);
        ASSERT_EQ(r.channels.count(), 1) << line;
        EXPECT_EQ(r.channels.item(0).name, "");
        EXPECT_EQ(r.channels.item(0).line, 0);
        EXPECT_EQ(r.channels.item(0).lineXd, 0);
    }
    // ChannelLines::readFrom on its own returns false for a record without lines and keeps its
    // content.
    ChannelLines lines;
    lines.add().name = "keep";
    EXPECT_FALSE(lines.readFrom(KeyedRecord()));
    EXPECT_EQ(lines.count(), 1);
}

TEST_F(RecorderTest, ChannelTextAndListIndex) {
    Recorder r(models_);
    ChannelLine& cs = r.channels.add();
    cs.name = "CS";
    cs.line = 1001;
    cs.lineXd = 7;
    r.channels.add().name = "zero";
    ChannelLine& dup = r.channels.add();  // a second line of the same name loses
    dup.name = "CS";
    dup.line = 5;
    EXPECT_EQ(r.channelText(channel("CS", 300)), "SP300");
    EXPECT_EQ(r.channelText(channel("zero", 300)), "0");
    EXPECT_EQ(r.channelText(channel("none", 300)), "");
    EXPECT_EQ(r.channelText(channel("cs", 300)), "");
    EXPECT_EQ(r.channelListIndex(channel("CS", 0)), 7);
    EXPECT_EQ(r.channelListIndex(channel("none", 0)), -1);
}

// syncWithChannels rebuilds the lines as one per visible channel in table order: A is new and gets
// zeros, invisible B, the unknown Gone and the second C are dropped, and D is added.
TEST_F(RecorderTest, SyncKeepsValuesOfVisibleChannelsOnly) {
    ChannelTable table;
    for (auto [name, visible] : {std::pair{"A", 1}, {"B", 0}, {"C", 1}, {"D", 1}}) {
        Channel& c = table.add();
        c.name = name;
        c.visible = static_cast<unsigned char>(visible);
    }
    ChannelLines lines;
    for (auto [name, line] : {std::pair{"C", 3}, {"B", 2}, {"Gone", 9}, {"C", 8}}) {
        ChannelLine& l = lines.add();
        l.name = name;
        l.line = line;
        l.lineXd = line * 10;
    }
    syncWithChannels(table, lines);
    ASSERT_EQ(lines.count(), 3);
    EXPECT_EQ(lines.item(0).name, "A");
    EXPECT_EQ(lines.item(0).line, 0);
    EXPECT_EQ(lines.item(1).name, "C");
    EXPECT_EQ(lines.item(1).line, 3);  // first line of that name
    EXPECT_EQ(lines.item(1).lineXd, 30);
    EXPECT_EQ(lines.item(2).name, "D");
}

// Colours are BGR-ordered numbers, so clRed is 0x0000FF. stringToColour takes colour names
// regardless of case, "$" or "0x" hex and decimal text; colourToString writes a name when one
// matches and otherwise "$" with eight hex digits.
TEST(Color, NamesHexAndNumbers) {
    struct {
        const char* text;
        Colour value;
        const char* written;
    } cases[] = {
        {"clRed", 0x0000FF, "clRed"},           {"clblue", 0xFF0000, "clBlue"},
        {"clMaroon", 0x000080, "clMaroon"},     {"clAqua", 0xFFFF00, "clAqua"},
        {"clWhite", 0xFFFFFF, "clWhite"},       {"clBlack", 0, "clBlack"},
        {"$00123456", 0x123456, "$00123456"},   {"$ff", 0xFF, "clRed"},
        {"0x8000", 0x8000, "clGreen"},          {"255", 0xFF, "clRed"},
        {"-16777201", 0xFF00000F, "$FF00000F"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(stringToColour(c.text), c.value) << c.text;
        EXPECT_EQ(colourToString(c.value), c.written) << c.text;
    }
    // Each bad text throws ConvertError: empty, an unknown word, "$" without digits, more than
    // eight hex digits, a non-hex digit, an unknown cl name and trailing letters after a number.
    for (const char* bad : {"", "red", "$", "$123456789", "$12G4", "clNotAColour", "12x"})
        EXPECT_THROW(stringToColour(bad), ConvertError) << bad;
}

// writeSection puts Version=1 first, then one line per recorder, and reading that section back
// returns 4.
TEST_F(RecorderTest, SectionVersionAndBadColour) {
    Recorders list(models_);
    for (const char* name : {"one", "two"}) {
        Recorder& r = list.add();
        r.name = name;
        // An entry without channel lines would come back with one empty line.
        r.channels.add().name = "ch";
    }
    KeyedRecord section;
    list.writeSection(section);
    EXPECT_EQ(section[0], "Version=1");
    Recorders back(models_);
    EXPECT_EQ(back.readSection(&section), 4);
    EXPECT_TRUE(back.sameAs(list));
    back.exchange(0, 1);
    EXPECT_EQ(back.item(0).name, "two");
    EXPECT_FALSE(back.sameAs(list));
    back.remove(0);
    EXPECT_EQ(back.count(), 1);
    EXPECT_THROW(back.remove(5), std::out_of_range);

    section[0] = "Version=2";
    // For a section with another version, or no section, readSection returns 2 and leaves the list
    // alone.
    EXPECT_EQ(back.readSection(&section), 2);
    EXPECT_EQ(back.readSection(nullptr), 2);
    EXPECT_EQ(back.count(), 1);

    // A bad colour raises, and the list stays as it was.
    section[0] = "Version=1";
    // The lines for "one" and "two" read fine, yet the failing third line leaves the list at the
    // single entry left by remove.
    section.add("Name=bad,RecMarkColor=purple");
    EXPECT_THROW(back.readSection(&section), ConvertError);
    ASSERT_EQ(back.count(), 1);
    EXPECT_EQ(back.item(0).name, "one");
}

// loadOldFile returns 1 when the directory holds no RDList.txt, 4 after reading a file whose first
// line is "1", and 2 for a file starting "Version=1", which leaves the list as it was.
TEST_F(RecorderTest, OldFile) {
    TempDir dir;
    Recorders list(models_);
    EXPECT_EQ(list.loadOldFile(dir.path()), 1);
    dir.writeSjis("RDList.txt", {"1", "Name=居間,MatineCode=RD-X5,Port=81"});
    EXPECT_EQ(list.loadOldFile(dir.path()), 4);
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.item(0).name, J("居間"));
    EXPECT_EQ(list.item(0).modelIndex, 1);
    EXPECT_EQ(list.item(0).port, 81);
    dir.writeSjis("RDList.txt", {"Version=1", "Name=x"});
    EXPECT_EQ(list.loadOldFile(dir.path()), 2);
    EXPECT_EQ(list.count(), 1);
}

}  // namespace
