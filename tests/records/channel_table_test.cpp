/*
 * Checks how ChannelTable merges channels found by a guide source into the user's table, how it
 * looks entries up and sorts them, and how it round-trips through a keyed section and the old
 * Channel.TXT file. It also checks the visible-channel check, and BroadcastKinds as parsed from a
 * [ChannelEx] definitions section. Each test builds tables with addChannel and reads results back
 * through count and item.
 */
#include "records/channel_table.h"

#include <gtest/gtest.h>

#include "fakes.h"

namespace {

// Appends through add() and returns a reference into the table.
// CsMergeUpdatesTheEntryAndKeepsUserChoices holds such a reference across later add and
// mergeDiscovered calls, so it relies on entries staying where they are.
Channel& addChannel(ChannelTable& t, const SjisString& name, int kind, int number) {
    Channel& c = t.add();
    c.name = name;
    c.mode = kind;
    c.sourceNumber = number;
    return c;
}

TEST(Channel, TerrestrialMergeSetsAndClearsBsAnalogue) {
    ChannelTable table, found;
    // found plays the discovered input; d is changed after the first merge so that the second
    // merge sees a new guideCode and genre.
    Channel& d = addChannel(found, J("ＮＨＫ衛星第１"), kKindTerrestrial, 7);
    d.guideCode = 14;
    d.pageNo = 2;
    d.addressNumber = "0013";
    d.genreName = J("地上波・BS・CS");
    // Merging into an empty table appends one entry. With guideCode 14 the merge sets bsAnalog to
    // 1 and the TV-guide use flag, and copies the page, address and genre.
    table.mergeDiscovered(found, kSourceTvGuide);
    ASSERT_EQ(table.count(), 1);
    const Channel& c = table.item(0);
    EXPECT_EQ(c.bsAnalog, 1);
    EXPECT_EQ(c.useTvGuide, 1);
    EXPECT_EQ(c.pageNo, 2);
    EXPECT_EQ(c.addressNumber, "0013");
    EXPECT_EQ(c.genreName, J("地上波・BS・CS"));

    // Merged again with guideCode 5, the same entry now gets bsAnalog 0, while its genre is not
    // overwritten.
    d.guideCode = 5;
    d.genreName = "other";
    table.mergeDiscovered(found, kSourceTvGuide);
    ASSERT_EQ(table.count(), 1);  // same number and kind: the same entry
    EXPECT_EQ(table.item(0).bsAnalog, 0);
    EXPECT_EQ(table.item(0).genreName, J("地上波・BS・CS"));  // kept: it had one

    // Source 7 is not a known source, so guideCode stays at the 5 written by the previous merge.
    table.mergeDiscovered(found, 7);  // unknown source: nothing
    EXPECT_EQ(table.item(0).guideCode, 5);
}

TEST(Channel, CsMergeUpdatesTheEntryAndKeepsUserChoices) {
    ChannelTable table, found;
    // visible and extensionMinutes are the user's choices, which the merge must not overwrite.
    Channel& mine = addChannel(table, "old", kKindCsAnalog, 300);
    mine.visible = 1;
    mine.extensionMinutes = 90;
    // Same number but a different kind, so the merge must leave this entry alone.
    addChannel(table, "digital", kKindCsDigital, 300);  // same number, other kind
    Channel& d = addChannel(found, "new", kKindCsAnalog, 300);
    d.genreName = J("映画");
    // Number 301 has no match, so it is appended after the two existing entries and becomes index
    // 2.
    addChannel(found, "fresh", kKindCsAnalog, 301);
    table.mergeDiscovered(found, kSourceCsAnalog);
    ASSERT_EQ(table.count(), 3);
    EXPECT_EQ(mine.name, "new");
    EXPECT_EQ(mine.useCsAnalog, 1);
    EXPECT_EQ(mine.useCsDigital, 0);
    EXPECT_EQ(mine.visible, 1);
    EXPECT_EQ(mine.extensionMinutes, 90);
    EXPECT_EQ(mine.genreName, J("映画"));
    EXPECT_EQ(table.item(1).name, "digital");
    EXPECT_EQ(table.item(2).name, "fresh");

    // Lookups: -1 never matches by number; name and kind together.
    Channel probe;
    probe.sourceNumber = -1;
    // An entry numbered -1 is present, yet a probe numbered -1 still finds nothing.
    addChannel(table, "unnumbered", kKindCsAnalog, -1);
    EXPECT_EQ(table.findByNumber(probe), nullptr);
    EXPECT_EQ(table.findByKey(300, kKindCsDigital), &table.item(1));
    probe.name = "digital";
    probe.mode = kKindCsDigital;
    EXPECT_EQ(table.findByNameAndKind(probe), &table.item(1));
    // The name still matches but the kind does not, so both are needed for a hit.
    probe.mode = kKindCsAnalog;
    EXPECT_EQ(table.findByNameAndKind(probe), nullptr);
}

TEST(Channel, SortGroupsKindsAndKeepsOrderWithin) {
    ChannelTable t;
    // Kinds 2,0,3,1,0 come out grouped as 0,0,3,1,2, and the two kind-0 entries "1" and "4" keep
    // their insertion order.
    const int kinds[] = {2, 0, 3, 1, 0};
    for (int i = 0; i < 5; ++i) addChannel(t, std::to_string(i), kinds[i], i);
    t.numberAndSort();
    std::vector<int> gotKinds;
    std::vector<SjisString> names;
    for (int i = 0; i < t.count(); ++i) {
        gotKinds.push_back(t.item(i).mode);
        names.push_back(t.item(i).name);
    }
    EXPECT_EQ(gotKinds, (std::vector<int>{0, 0, 3, 1, 2}));
    EXPECT_EQ(names, (std::vector<SjisString>{"1", "4", "2", "3", "0"}));
}

TEST(Channel, SectionRoundTripAndRuntimeFields) {
    ChannelTable t;
    // The name holds a comma and an ampersand, which the section format uses as separator and
    // escape, so the round trip checks that both come back intact.
    Channel& a = addChannel(t, J("テレビ,東京&"), kKindTerrestrial, 12);
    a.guideCode = 17;
    a.visible = 1;
    a.addressNumber = "0013";
    a.bsAnalog = 1;
    // 0 is written explicitly here; on reading it must stay 0 and not become the 30 that an absent
    // key gives.
    a.extensionMinutes = 0;
    // readerMark and seen are runtime fields: they are not written, and after reading they come
    // back as -1 and 0.
    a.readerMark = 5;
    a.seen = 1;
    addChannel(t, "CS", kKindCsDigital, 300).genreName = J("スポーツ");

    KeyedRecord section;
    t.writeSection(section);
    // One version line followed by one line per channel, so two channels give three lines.
    EXPECT_EQ(section[0], "Version=3");
    EXPECT_EQ(section.count(), 3);
    KeyedRecord first;
    first.splitFields(section[1]);
    // Field order in a record: Name is written first and BsAnalog last.
    EXPECT_EQ(KeyedRecord::keyOf(first[0]), "Name");
    EXPECT_EQ(KeyedRecord::keyOf(first[first.count() - 1]), "BsAnalog");

    ChannelTable back;
    // 4 is the code for a successful read.
    EXPECT_EQ(back.readSection(&section), 4);
    // sameAs is true although readerMark and seen differ, so it ignores the runtime fields.
    EXPECT_TRUE(back.sameAs(t));
    EXPECT_EQ(back.item(0).name, J("テレビ,東京&"));
    EXPECT_EQ(back.item(0).readerMark, -1);
    EXPECT_EQ(back.item(0).seen, 0);
    EXPECT_EQ(back.item(0).extensionMinutes, 0);

    t.resetRuntime();
    EXPECT_EQ(a.readerMark, -1);
    EXPECT_EQ(a.seen, 0);

    // genreName is compared by sameAs, so this change alone makes the tables differ.
    back.item(1).genreName = J("映画");
    EXPECT_FALSE(back.sameAs(t));
    ChannelTable copy;
    copy.assignFrom(back);
    EXPECT_TRUE(copy.sameAs(back));

    // Another version leaves the table as it is.
    section[0] = "Version=2";
    // A section with another version, or no section at all, returns 2 and leaves copy's two
    // entries untouched.
    EXPECT_EQ(copy.readSection(&section), 2);
    EXPECT_EQ(copy.readSection(nullptr), 2);
    EXPECT_EQ(copy.count(), 2);
}

TEST(Channel, VisibilityCheck) {
    ChannelTable t;
    SjisString msg;
    EXPECT_FALSE(t.hasVisible(msg));
    // Even an empty table fails the check and fills in the message.
    EXPECT_EQ(msg, J("表示チャンネルを必ず１件以上選択してください。"));
    addChannel(t, "a", 0, 1);
    EXPECT_FALSE(t.hasVisible(msg));
    addChannel(t, "b", 0, 2).visible = 1;
    // msg is cleared first so that the next check shows success writes no message.
    msg.clear();
    EXPECT_TRUE(t.hasVisible(msg));
    EXPECT_EQ(msg, "");
}

TEST(Channel, OldFile) {
    TempDir dir;
    ChannelTable t;
    // With no Channel.TXT present the call returns 1.
    EXPECT_EQ(t.loadOldFile(dir.path()), 1);
    // The first line is the version and each later line is a comma-separated record of Key=Value
    // fields.
    dir.writeSjis("Channel.TXT", {"3", "Name=ＮＨＫ,ChannelTv=1,Visible=1", "Name=x,Mode=3"});
    EXPECT_EQ(t.loadOldFile(dir.path()), 4);
    ASSERT_EQ(t.count(), 2);
    EXPECT_EQ(t.item(0).name, J("ＮＨＫ"));
    EXPECT_EQ(t.item(1).mode, 3);
    // An absent key falls back to its default; for extensionMinutes that is 30.
    EXPECT_EQ(t.item(1).extensionMinutes, 30);  // missing key: default
    dir.writeSjis("Channel.TXT", {"2", "Name=y"});
    // A version-2 file returns 2 and leaves the two entries from the previous load.
    EXPECT_EQ(t.loadOldFile(dir.path()), 2);
    EXPECT_EQ(t.count(), 2);
}

TEST(Channel, BroadcastKinds) {
    SectionedText def;
    // "A&cB,0" gives name "A,B" and number 0, "C,x" has an unreadable number, the blank line is
    // skipped, and "D" has no number at all.
    def.loadFromLines({"[ChannelEx]", "A&cB,0", "C,x", "", "D"});
    BroadcastKinds kinds;
    kinds.load(def);
    ASSERT_EQ(kinds.count(), 3);
    EXPECT_EQ(kinds.item(0).name, "A,B");
    EXPECT_EQ(kinds.item(1).number, -1);
    EXPECT_EQ(kinds.item(2).name, "D");
    EXPECT_EQ(kinds.item(2).number, -1);
    SectionedText none;
    // Definitions without a [ChannelEx] section leave the list empty instead of keeping the old
    // entries.
    kinds.load(none);
    EXPECT_EQ(kinds.count(), 0);
}

}  // namespace
