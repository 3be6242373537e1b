#include <gtest/gtest.h>

#include <fstream>

#include "fakes.h"
#include "records/definitions_file.h"
#include "records/settings_file.h"
#include "base/files.h"
#include "base/keyed_record.h"

namespace {

TEST(KeyedRecord, ReadsAndWritesByKeyIgnoringCase) {
    TStringListEx r;
    r.WriteString("Name", "a=b");
    r.WriteInteger("Port", 8080);
    r.WriteFlag("Flag", 1);
    EXPECT_EQ(r.Lines, (std::vector<SjisString>{"Name=a=b", "Port=8080", "Flag=1"}));
    EXPECT_EQ(r.ReadString("NAME", "x"), "a=b");
    EXPECT_EQ(r.ReadInteger("port", 0), 8080);
    EXPECT_EQ(r.ReadFlag("flag", 0), 1);
    r.WriteString("name", "c");
    EXPECT_EQ(r[0], "Name=c");  // first match replaced in place, key spelling kept

    r.WriteString("Port", "");
    EXPECT_EQ(r.IndexOfKey("Port"), -1);
    EXPECT_EQ(r.ReadInteger("Port", 80), 80);

    r.WriteString("Bad", "12x");
    EXPECT_EQ(r.ReadInteger("Bad", -5), -5);
    r.WriteString("Neg", "-12");
    EXPECT_EQ(r.ReadInteger("Neg", 0), -12);
    r.WriteString("Huge", "99999999999");
    EXPECT_EQ(r.ReadInteger("Huge", 7), 7);
    EXPECT_EQ(r.ReadString("Missing", "def"), "def");

    r.Add("Empty=");
    EXPECT_EQ(r.ReadString("Empty", "def"), "def");
}

TEST(KeyedRecord, KeysMatchCaseButNotInsideShiftJisCharacters) {
    // "ア" is 0x83 0x41: its trail byte is "A" and must not match "a".
    TStringListEx r({"\x83" "A=1"});
    EXPECT_EQ(r.ReadInteger("\x83" "A", 0), 1);
    EXPECT_EQ(r.ReadInteger("\x83" "a", 0), 0);
}

TEST(KeyedRecord, IndexAndDateTime) {
    TStringListEx r({"Rate=4", "When= 2004/05/01 21:00:00 ", "Bad=2004/13/01"});
    EXPECT_EQ(r.ReadIndex("Rate", {"1", "2", "4", "1000", "4"}, 0), 2);
    EXPECT_EQ(r.ReadIndex("Rate", {"1"}, 9), 9);
    EXPECT_EQ(r.ReadDateTime("When", {}), (DateTime{2004, 5, 1, 21, 0, 0}));
    EXPECT_EQ(r.ReadDateTime("None", {2000, 1, 1}), (DateTime{2000, 1, 1}));
    EXPECT_THROW(r.ReadDateTime("Bad", {}), ConvertError);
    r.WriteDateTime("Out", {2026, 1, 2, 3, 4, 5});
    EXPECT_EQ(r.ReadString("Out", ""), "2026/01/02 03:04:05");
}

TEST(RecordLine, EscapesNestAsInTheWorkedExample) {
    TStringListEx channel({"Name=x,y", "Line=1", "LineXD=0"});
    SjisString line = channel.JoinFields();
    EXPECT_EQ(line, "Name=x&cy,Line=1,LineXD=0");
    TStringListEx list({line});
    EXPECT_EQ(list.JoinFields(), "Name=x&acy&cLine=1&cLineXD=0");
    TStringListEx rec;
    rec.WriteString("Channels", list.JoinFields());
    EXPECT_EQ(rec.JoinFields(), "Channels=Name=x&aacy&acLine=1&acLineXD=0");

    // And back again, level by level.
    TStringListEx back;
    back.SplitFields(rec.JoinFields());
    TStringListEx lines;
    lines.SplitFields(back.ReadString("Channels", ""));
    TStringListEx ch;
    ch.SplitFields(lines[0]);
    EXPECT_EQ(ch.ReadString("Name", ""), "x,y");
}

TEST(RecordLine, SplitCases) {
    struct {
        const char* text;
        std::vector<SjisString> lines;
    } cases[] = {
        {"", {""}},
        {"a,", {"a", ""}},
        {"a&cb,&a&d", {"a,b", "&\r\n"}},
        {"&", {"&"}},          // a lone "&" at the end stays as it is
        {"&&aa", {"&&a"}},
    };
    for (const auto& c : cases) {
        TStringListEx l;
        l.SplitFields(c.text);
        EXPECT_EQ(l.Lines, c.lines) << c.text;
    }
    TStringListEx odd({"a&b,c\r\nd", ""});
    TStringListEx back;
    back.SplitFields(odd.JoinFields());
    EXPECT_EQ(back.Lines, odd.Lines);
    EXPECT_EQ(TStringListEx().JoinFields(), "");
}

TEST(RecordLine, TakeFirst) {
    TStringListEx l({"12", "x", "a&cb"});
    EXPECT_EQ(l.TakeFirstInteger(), 12);
    EXPECT_EQ(l.TakeFirstInteger(), -1);  // "x" is not a number, still removed
    EXPECT_EQ(l.TakeFirstString(), "a,b");
    EXPECT_EQ(l.TakeFirstInteger(), -1);
    EXPECT_EQ(l.TakeFirstString(), "");
    l.AddInteger(-3);
    EXPECT_EQ(l[0], "-3");
}

TEST(SectionedStore, HeadersSectionsAndDuplicates) {
    TStringListKey s;
    s.LoadFromLines({"ignored", "[]", "[", "[x]", "a=1", "[]", "[Root", "b=2", "[root]", "c=3", ""});
    ASSERT_EQ(s.Count(), 3);
    EXPECT_EQ(s.Name(0), "x");
    EXPECT_EQ(s.Body(0).Lines, (std::vector<SjisString>{"a=1", "[]"}));
    EXPECT_EQ(s.Name(1), "Roo");
    EXPECT_EQ(s.Name(2), "root");
    EXPECT_EQ(s.Section("ROOT")->Lines, (std::vector<SjisString>{"c=3", ""}));
    EXPECT_EQ(s.Section("roo")->Lines, (std::vector<SjisString>{"b=2"}));
    EXPECT_EQ(s.Section("nope"), nullptr);

    s.SetSection("X", std::vector<SjisString>{"z=9"});
    EXPECT_EQ(s.Count(), 3);
    EXPECT_EQ(s.Name(0), "x");
    s.SetSection("New", std::vector<SjisString>{});
    std::vector<SjisString> out;
    s.SaveToLines(out);
    EXPECT_EQ(out, (std::vector<SjisString>{"[x]", "z=9", "[Roo]", "b=2", "[root]", "c=3", "", "[New]"}));

    TStringListKey dup;
    dup.LoadFromLines({"[Root]", "a=1", "[Root]", "a=2"});
    EXPECT_EQ(dup.Section("Root")->ReadInteger("a", 0), 1);
    dup.SaveToLines(out);
    EXPECT_EQ(out.size(), 4u);
}

TEST(Files, LineEndsAndAtomicWrite) {
    TempDir dir;
    {
        std::ofstream f(dir / "mixed.txt", std::ios::binary);
        f << "a\r\nb\rc\nd";
    }
    EXPECT_EQ(ReadFileLines(dir / "mixed.txt"), (std::vector<SjisString>{"a", "b", "c", "d"}));
    WriteFileLines(dir / "out.txt", {"x", ""});
    EXPECT_EQ(ReadFileBytes(dir / "out.txt"), "x\r\n\r\n");
    EXPECT_THROW(ReadFileBytes(dir / "missing.txt"), FileError);
    // A write into a folder that does not exist fails and leaves nothing behind.
    EXPECT_THROW(WriteFileLines(dir / "no" / "out.txt", {"x"}), FileError);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()), 2);
}

TEST(DataStores, ConfigIsFoundWithoutRegardToCaseAndWrittenWithItsOwnSpelling) {
    TempDir dir;
    dir.WriteSjis("CONFIG.INI", {"[Root]", "ModePro=1"});
    {
        TDataSave save(dir.path());
        EXPECT_EQ(save.Store().Section("root")->ReadInteger("ModePro", 0), 1);
        save.Store().Section("Root")->WriteInteger("ModePro", 0);
    }
    EXPECT_TRUE(std::filesystem::exists(dir / "config.ini"));
    EXPECT_FALSE(std::filesystem::exists(dir / "CONFIG.INI"));
    EXPECT_EQ(ReadFileBytes(dir / "config.ini"), "[Root]\r\nModePro=0\r\n");

    EXPECT_THROW(TDataDef def(dir.path()), FileError);
    dir.WriteSjis("Define.ini", {"[RD]", "Name=RD-XS40"});
    TDataDef def(dir.path());
    EXPECT_NE(def.Store().Section("rd"), nullptr);
}

TEST(DataStores, AFailedSaveIsReportedAndLeavesNoTemporaryFile) {
    TempDir dir;
    // A folder in the file's place makes the final rename fail, even for root.
    std::filesystem::create_directory(dir / "config.ini");
    std::string reported;
    {
        TDataSave save(dir.path());
        save.Store().SetSection("Root", std::vector<SjisString>{"a=1"});
        save.OnSaveError = [&](const std::string& m) { reported = m; };
        EXPECT_THROW(save.Save(), FileError);
    }
    EXPECT_NE(reported.find("config.ini"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "config.ini"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()), 1);
}

TEST(DateTimeText, FixedFormRoundTrips) {
    DateTime v{2004, 2, 29, 23, 59, 1};
    EXPECT_EQ(FormatShortDateTime(v), "2004/02/29 23:59:01");
    EXPECT_EQ(ParseShortDateTime("2004/02/29 23:59:01"), v);
    EXPECT_EQ(ParseShortDateTime("2004/2/9 3:05"), (DateTime{2004, 2, 9, 3, 5, 0}));
    EXPECT_EQ(ParseShortDateTime("2004/02/09"), (DateTime{2004, 2, 9, 0, 0, 0}));
    for (const char* bad : {"", "2003/02/29", "2004-02-09", "2004/02/09 25:00", "x", "2004/02/09 "})
        EXPECT_THROW(ParseShortDateTime(bad), ConvertError) << bad;
    EXPECT_EQ((DateTime{2026, 12, 12}).DayOfWeek(), 7);  // a Saturday
    EXPECT_EQ((DateTime{2004, 5, 1}).DayOfWeek(), 7);
    EXPECT_EQ((DateTime{2000, 2, 28}).AddDays(2), (DateTime{2000, 3, 1}));
}

}  // namespace
