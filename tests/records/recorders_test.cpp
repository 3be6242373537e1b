#include "records/recorders.h"

#include <gtest/gtest.h>

#include "fakes.h"
#include "records/channel_table.h"
#include "records/recorder_models.h"

namespace {

class RdItemTest : public ::testing::Test {
protected:
    RdItemTest() {
        models.Add().Name = "RD-XS40";
        models.Add().Name = "RD-X5";
    }
    TRdDefineItems models;
};

TConfigChannelItem Channel(const SjisString& name, int number, unsigned char visible = 1) {
    TConfigChannelItem c;
    c.Name = name;
    c.ChannelEx = number;
    c.Visible = visible;
    return c;
}

TEST_F(RdItemTest, DefaultsAndRoundTrip) {
    TDataRdItem fresh(models);
    EXPECT_EQ(fresh.Name, J("初期設定"));
    EXPECT_EQ(fresh.RecMarkText, J("●"));
    EXPECT_EQ(fresh.RecMarkColor, 0x0000FFu);
    EXPECT_EQ(fresh.Port, 80);
    EXPECT_EQ(fresh.Host.rfind("http://", 0), 0u);
    EXPECT_EQ(fresh.Channels.Count(), 0);

    TDataRdItem a(models);
    a.Name = J("居間,の&ＲＤ");
    a.Host = "http://192.168.0.5";
    a.MatineCode = 1;
    a.LineCsAnalog = 3;
    a.Port = 8080;
    a.EnablePassword = 1;
    a.User = "user";
    a.Password = "p=a,s&s";
    a.RecMarkColor = 0x00123456;
    TDataChannelLineItem& l1 = a.Channels.Add();
    l1.Name = J("ＮＨＫ,総合&");
    l1.Line = 1001;
    l1.LineXD = 4;
    a.Channels.Add().Name = "TBS";

    TStringListEx rec;
    a.WriteTo(rec);
    std::vector<SjisString> keys;
    for (const SjisString& line : rec.Lines) keys.emplace_back(TStringListEx::KeyOf(line));
    EXPECT_EQ(keys, (std::vector<SjisString>{"Name", "Host", "MatineCode", "LineBsAnalog",
                                             "LineBsDigital", "LineCsAnalog", "LineCsDigital",
                                             "Port", "EnablePassword", "User", "Password",
                                             "RecMarkText", "RecMarkColor", "Channels"}));
    EXPECT_EQ(rec.ReadString("MatineCode", ""), "RD-X5");  // stored by name
    EXPECT_EQ(rec.ReadString("RecMarkColor", ""), "$00123456");

    // Through a whole record line, as in the section.
    TStringListEx back;
    back.SplitFields(rec.JoinFields());
    TDataRdItem b(models);
    b.ReadFrom(back);
    EXPECT_TRUE(b.SameAs(a));
    EXPECT_EQ(b.Channels.Item(0).Name, J("ＮＨＫ,総合&"));
    EXPECT_EQ(b.Password, "p=a,s&s");

    TDataRdItem c(models);
    c.Assign(a);
    EXPECT_TRUE(c.SameAs(a));
    c.LineCsAnalog = 4;
    EXPECT_FALSE(c.SameAs(a));
    c.LineCsAnalog = 3;
    c.Channels.Item(1).LineXD = 1;
    EXPECT_FALSE(c.SameAs(a));
}

TEST_F(RdItemTest, ModelNamesResolveAgainstTheList) {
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
        TDataRdItem r(models);
        r.MatineCode = c.before;
        TStringListEx rec;
        if (c.stored) rec.WriteString("MatineCode", c.stored);
        r.ReadFrom(rec);
        EXPECT_EQ(r.MatineCode, c.after) << (c.stored ? c.stored : "(none)");
    }
}

TEST_F(RdItemTest, MissingOrEmptyChannelsGiveOneEmptyLine) {
    for (const char* line : {"Name=x", "Name=x,Channels="}) {
        TStringListEx rec;
        rec.SplitFields(line);
        TDataRdItem r(models);
        r.Channels.Add().Name = "old";
        r.ReadFrom(rec);
        ASSERT_EQ(r.Channels.Count(), 1) << line;
        EXPECT_EQ(r.Channels.Item(0).Name, "");
        EXPECT_EQ(r.Channels.Item(0).Line, 0);
        EXPECT_EQ(r.Channels.Item(0).LineXD, 0);
    }
    TDataChannelLineItems lines;
    lines.Add().Name = "keep";
    EXPECT_FALSE(lines.ReadFrom(TStringListEx()));
    EXPECT_EQ(lines.Count(), 1);
}

TEST_F(RdItemTest, ChannelTextAndListIndex) {
    TDataRdItem r(models);
    TDataChannelLineItem& cs = r.Channels.Add();
    cs.Name = "CS";
    cs.Line = 1001;
    cs.LineXD = 7;
    r.Channels.Add().Name = "zero";
    TDataChannelLineItem& dup = r.Channels.Add();  // a second line of the same name loses
    dup.Name = "CS";
    dup.Line = 5;
    EXPECT_EQ(r.ChannelText(Channel("CS", 300)), "SP300");
    EXPECT_EQ(r.ChannelText(Channel("zero", 300)), "0");
    EXPECT_EQ(r.ChannelText(Channel("none", 300)), "");
    EXPECT_EQ(r.ChannelText(Channel("cs", 300)), "");
    EXPECT_EQ(r.ChannelListIndex(Channel("CS", 0)), 7);
    EXPECT_EQ(r.ChannelListIndex(Channel("none", 0)), -1);
}

TEST_F(RdItemTest, SyncKeepsValuesOfVisibleChannelsOnly) {
    TConfigChannelItems table;
    for (auto [name, visible] : {std::pair{"A", 1}, {"B", 0}, {"C", 1}, {"D", 1}}) {
        TConfigChannelItem& c = table.Add();
        c.Name = name;
        c.Visible = static_cast<unsigned char>(visible);
    }
    TDataChannelLineItems lines;
    for (auto [name, line] : {std::pair{"C", 3}, {"B", 2}, {"Gone", 9}, {"C", 8}}) {
        TDataChannelLineItem& l = lines.Add();
        l.Name = name;
        l.Line = line;
        l.LineXD = line * 10;
    }
    SyncWithChannels(table, lines);
    ASSERT_EQ(lines.Count(), 3);
    EXPECT_EQ(lines.Item(0).Name, "A");
    EXPECT_EQ(lines.Item(0).Line, 0);
    EXPECT_EQ(lines.Item(1).Name, "C");
    EXPECT_EQ(lines.Item(1).Line, 3);  // first line of that name
    EXPECT_EQ(lines.Item(1).LineXD, 30);
    EXPECT_EQ(lines.Item(2).Name, "D");
}

TEST(Color, NamesHexAndNumbers) {
    struct {
        const char* text;
        TColor value;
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
        EXPECT_EQ(StringToColor(c.text), c.value) << c.text;
        EXPECT_EQ(ColorToString(c.value), c.written) << c.text;
    }
    for (const char* bad : {"", "red", "$", "$123456789", "$12G4", "clNotAColour", "12x"})
        EXPECT_THROW(StringToColor(bad), ConvertError) << bad;
}

TEST_F(RdItemTest, SectionVersionAndBadColour) {
    TDataRdItems list(models);
    for (const char* name : {"one", "two"}) {
        TDataRdItem& r = list.Add();
        r.Name = name;
        // An entry without channel lines would come back with one empty line.
        r.Channels.Add().Name = "ch";
    }
    TStringListEx section;
    list.WriteSection(section);
    EXPECT_EQ(section[0], "Version=1");
    TDataRdItems back(models);
    EXPECT_EQ(back.ReadSection(&section), 4);
    EXPECT_TRUE(back.SameAs(list));
    back.Exchange(0, 1);
    EXPECT_EQ(back.Item(0).Name, "two");
    EXPECT_FALSE(back.SameAs(list));
    back.Remove(0);
    EXPECT_EQ(back.Count(), 1);
    EXPECT_THROW(back.Remove(5), std::out_of_range);

    section[0] = "Version=2";
    EXPECT_EQ(back.ReadSection(&section), 2);
    EXPECT_EQ(back.ReadSection(nullptr), 2);
    EXPECT_EQ(back.Count(), 1);

    // A bad colour raises, and the list stays as it was.
    section[0] = "Version=1";
    section.Add("Name=bad,RecMarkColor=purple");
    EXPECT_THROW(back.ReadSection(&section), ConvertError);
    ASSERT_EQ(back.Count(), 1);
    EXPECT_EQ(back.Item(0).Name, "one");
}

TEST_F(RdItemTest, OldFile) {
    TempDir dir;
    TDataRdItems list(models);
    EXPECT_EQ(list.LoadOldFile(dir.path()), 1);
    dir.WriteSjis("RDList.txt", {"1", "Name=居間,MatineCode=RD-X5,Port=81"});
    EXPECT_EQ(list.LoadOldFile(dir.path()), 4);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Item(0).Name, J("居間"));
    EXPECT_EQ(list.Item(0).MatineCode, 1);
    EXPECT_EQ(list.Item(0).Port, 81);
    dir.WriteSjis("RDList.txt", {"Version=1", "Name=x"});
    EXPECT_EQ(list.LoadOldFile(dir.path()), 2);
    EXPECT_EQ(list.Count(), 1);
}

}  // namespace
