#include "records/channel_table.h"

#include <gtest/gtest.h>

#include "fakes.h"

namespace {

TConfigChannelItem& AddChannel(TConfigChannelItems& t, const SjisString& name, int kind,
                               int number) {
    TConfigChannelItem& c = t.Add();
    c.Name = name;
    c.Mode = kind;
    c.ChannelEx = number;
    return c;
}

TEST(Channel, TerrestrialMergeSetsAndClearsBsAnalogue) {
    TConfigChannelItems table, found;
    TConfigChannelItem& d = AddChannel(found, J("ＮＨＫ衛星第１"), kKindTerrestrial, 7);
    d.ChannelTv = 14;
    d.PageNo = 2;
    d.AdrNo = "0013";
    d.GenreName = J("地上波・BS・CS");
    table.MergeDiscovered(found, kSourceTvGuide);
    ASSERT_EQ(table.Count(), 1);
    const TConfigChannelItem& c = table.Item(0);
    EXPECT_EQ(c.BsAnalog, 1);
    EXPECT_EQ(c.UseTvGuide, 1);
    EXPECT_EQ(c.PageNo, 2);
    EXPECT_EQ(c.AdrNo, "0013");
    EXPECT_EQ(c.GenreName, J("地上波・BS・CS"));

    d.ChannelTv = 5;
    d.GenreName = "other";
    table.MergeDiscovered(found, kSourceTvGuide);
    ASSERT_EQ(table.Count(), 1);  // same number and kind: the same entry
    EXPECT_EQ(table.Item(0).BsAnalog, 0);
    EXPECT_EQ(table.Item(0).GenreName, J("地上波・BS・CS"));  // kept: it had one

    table.MergeDiscovered(found, 7);  // unknown source: nothing
    EXPECT_EQ(table.Item(0).ChannelTv, 5);
}

TEST(Channel, CsMergeUpdatesTheEntryAndKeepsUserChoices) {
    TConfigChannelItems table, found;
    TConfigChannelItem& mine = AddChannel(table, "old", kKindCsAnalog, 300);
    mine.Visible = 1;
    mine.ExtendTime = 90;
    AddChannel(table, "digital", kKindCsDigital, 300);  // same number, other kind
    TConfigChannelItem& d = AddChannel(found, "new", kKindCsAnalog, 300);
    d.GenreName = J("映画");
    AddChannel(found, "fresh", kKindCsAnalog, 301);
    table.MergeDiscovered(found, kSourceCsAnalog);
    ASSERT_EQ(table.Count(), 3);
    EXPECT_EQ(mine.Name, "new");
    EXPECT_EQ(mine.UseCsAnalog, 1);
    EXPECT_EQ(mine.UseCsDigital, 0);
    EXPECT_EQ(mine.Visible, 1);
    EXPECT_EQ(mine.ExtendTime, 90);
    EXPECT_EQ(mine.GenreName, J("映画"));
    EXPECT_EQ(table.Item(1).Name, "digital");
    EXPECT_EQ(table.Item(2).Name, "fresh");

    // Lookups: -1 never matches by number; name and kind together.
    TConfigChannelItem probe;
    probe.ChannelEx = -1;
    AddChannel(table, "unnumbered", kKindCsAnalog, -1);
    EXPECT_EQ(table.FindByNumber(probe), nullptr);
    EXPECT_EQ(table.FindByKey(300, kKindCsDigital), &table.Item(1));
    probe.Name = "digital";
    probe.Mode = kKindCsDigital;
    EXPECT_EQ(table.FindByNameAndKind(probe), &table.Item(1));
    probe.Mode = kKindCsAnalog;
    EXPECT_EQ(table.FindByNameAndKind(probe), nullptr);
}

TEST(Channel, SortGroupsKindsAndKeepsOrderWithin) {
    TConfigChannelItems t;
    const int kinds[] = {2, 0, 3, 1, 0};
    for (int i = 0; i < 5; ++i) AddChannel(t, std::to_string(i), kinds[i], i);
    t.NumberAndSort();
    std::vector<int> gotKinds;
    std::vector<SjisString> names;
    for (int i = 0; i < t.Count(); ++i) {
        gotKinds.push_back(t.Item(i).Mode);
        names.push_back(t.Item(i).Name);
    }
    EXPECT_EQ(gotKinds, (std::vector<int>{0, 0, 3, 1, 2}));
    EXPECT_EQ(names, (std::vector<SjisString>{"1", "4", "2", "3", "0"}));
}

TEST(Channel, SectionRoundTripAndRuntimeFields) {
    TConfigChannelItems t;
    TConfigChannelItem& a = AddChannel(t, J("テレビ,東京&"), kKindTerrestrial, 12);
    a.ChannelTv = 17;
    a.Visible = 1;
    a.AdrNo = "0013";
    a.BsAnalog = 1;
    a.ExtendTime = 0;
    a.ReaderMark = 5;
    a.Seen = 1;
    AddChannel(t, "CS", kKindCsDigital, 300).GenreName = J("スポーツ");

    TStringListEx section;
    t.WriteSection(section);
    EXPECT_EQ(section[0], "Version=3");
    EXPECT_EQ(section.Count(), 3);
    TStringListEx first;
    first.SplitFields(section[1]);
    EXPECT_EQ(TStringListEx::KeyOf(first[0]), "Name");
    EXPECT_EQ(TStringListEx::KeyOf(first[first.Count() - 1]), "BsAnalog");

    TConfigChannelItems back;
    EXPECT_EQ(back.ReadSection(&section), 4);
    EXPECT_TRUE(back.SameAs(t));
    EXPECT_EQ(back.Item(0).Name, J("テレビ,東京&"));
    EXPECT_EQ(back.Item(0).ReaderMark, -1);
    EXPECT_EQ(back.Item(0).Seen, 0);
    EXPECT_EQ(back.Item(0).ExtendTime, 0);

    t.ResetRuntime();
    EXPECT_EQ(a.ReaderMark, -1);
    EXPECT_EQ(a.Seen, 0);

    back.Item(1).GenreName = J("映画");
    EXPECT_FALSE(back.SameAs(t));
    TConfigChannelItems copy;
    copy.AssignFrom(back);
    EXPECT_TRUE(copy.SameAs(back));

    // Another version leaves the table as it is.
    section[0] = "Version=2";
    EXPECT_EQ(copy.ReadSection(&section), 2);
    EXPECT_EQ(copy.ReadSection(nullptr), 2);
    EXPECT_EQ(copy.Count(), 2);
}

TEST(Channel, VisibilityCheck) {
    TConfigChannelItems t;
    SjisString msg;
    EXPECT_FALSE(t.HasVisible(msg));
    EXPECT_EQ(msg, J("表示チャンネルを必ず１件以上選択してください。"));
    AddChannel(t, "a", 0, 1);
    EXPECT_FALSE(t.HasVisible(msg));
    AddChannel(t, "b", 0, 2).Visible = 1;
    msg.clear();
    EXPECT_TRUE(t.HasVisible(msg));
    EXPECT_EQ(msg, "");
}

TEST(Channel, OldFile) {
    TempDir dir;
    TConfigChannelItems t;
    EXPECT_EQ(t.LoadOldFile(dir.path()), 1);
    dir.WriteSjis("Channel.TXT", {"3", "Name=ＮＨＫ,ChannelTv=1,Visible=1", "Name=x,Mode=3"});
    EXPECT_EQ(t.LoadOldFile(dir.path()), 4);
    ASSERT_EQ(t.Count(), 2);
    EXPECT_EQ(t.Item(0).Name, J("ＮＨＫ"));
    EXPECT_EQ(t.Item(1).Mode, 3);
    EXPECT_EQ(t.Item(1).ExtendTime, 30);  // missing key: default
    dir.WriteSjis("Channel.TXT", {"2", "Name=y"});
    EXPECT_EQ(t.LoadOldFile(dir.path()), 2);
    EXPECT_EQ(t.Count(), 2);
}

TEST(Channel, BroadcastKinds) {
    TStringListKey def;
    def.LoadFromLines({"[ChannelEx]", "A&cB,0", "C,x", "", "D"});
    TDefineChannelItems kinds;
    kinds.Load(def);
    ASSERT_EQ(kinds.Count(), 3);
    EXPECT_EQ(kinds.Item(0).Name, "A,B");
    EXPECT_EQ(kinds.Item(1).Number, -1);
    EXPECT_EQ(kinds.Item(2).Name, "D");
    EXPECT_EQ(kinds.Item(2).Number, -1);
    TStringListKey none;
    kinds.Load(none);
    EXPECT_EQ(kinds.Count(), 0);
}

}  // namespace
