/*
 * Tests KeyedRecord, a list of Shift JIS key=value lines read and written by key, which can also
 * join its lines into one comma-separated text with & escapes and split that text back.
 * SectionedText groups such records under bracketed headers. SettingsFile and DefinitionsFile load
 * and save SectionedText stores from a folder using the line-file helpers. Escapes nest, so a
 * joined record can be stored as a value in another record and recovered by splitting one level at
 * a time. The last test covers the fixed yyyy/mm/dd hh:mm:ss text form.
 */
#include "base/keyed_record.h"

#include <gtest/gtest.h>

#include <fstream>

#include "base/files.h"
#include "fakes.h"
#include "records/definitions_file.h"
#include "records/settings_file.h"

namespace {

TEST(KeyedRecord, ReadsAndWritesByKeyIgnoringCase) {
    KeyedRecord r;
    // The key ends at the first '=', so the value may itself contain '='.
    r.writeString("Name", "a=b");
    r.writeInteger("Port", 8080);
    r.writeFlag("Flag", 1);
    EXPECT_EQ(r.lines, (std::vector<SjisString>{"Name=a=b", "Port=8080", "Flag=1"}));
    // Key lookup ignores case.
    EXPECT_EQ(r.readString("NAME", "x"), "a=b");
    EXPECT_EQ(r.readInteger("port", 0), 8080);
    EXPECT_EQ(r.readFlag("flag", 0), 1);
    // Writing an existing key replaces the first matching line in place, keeping the stored
    // spelling "Name".
    r.writeString("name", "c");
    EXPECT_EQ(r[0], "Name=c");  // first match replaced in place, key spelling kept

    // Writing an empty string removes the line, so reads fall back to the default.
    r.writeString("Port", "");
    EXPECT_EQ(r.indexOfKey("Port"), -1);
    EXPECT_EQ(r.readInteger("Port", 80), 80);

    // readInteger gives the default for trailing junk and for values beyond int range. A leading
    // minus is accepted.
    r.writeString("Bad", "12x");
    EXPECT_EQ(r.readInteger("Bad", -5), -5);
    r.writeString("Neg", "-12");
    EXPECT_EQ(r.readInteger("Neg", 0), -12);
    r.writeString("Huge", "99999999999");
    EXPECT_EQ(r.readInteger("Huge", 7), 7);
    EXPECT_EQ(r.readString("Missing", "def"), "def");

    // An empty value reads as missing.
    r.add("Empty=");
    EXPECT_EQ(r.readString("Empty", "def"), "def");
}

TEST(KeyedRecord, KeysMatchCaseButNotInsideShiftJisCharacters) {
    // "ア" is 0x83 0x41: its trail byte is "A" and must not match "a".
    KeyedRecord r(
        {"\x83"
         "A=1"});
    // The byte after a Shift JIS lead byte belongs to the character and is compared exactly, so
    // "A" here is not folded to "a".
    EXPECT_EQ(r.readInteger("\x83"
                            "A",
                            0),
              1);
    EXPECT_EQ(r.readInteger("\x83"
                            "a",
                            0),
              0);
}

TEST(KeyedRecord, IndexAndDateTime) {
    KeyedRecord r({"Rate=4", "When= 2004/05/01 21:00:00 ", "Bad=2004/13/01"});
    // Returns the position of the first equal item, so "4" gives 2, not 4. No match gives the
    // default.
    EXPECT_EQ(r.readIndex("Rate", {"1", "2", "4", "1000", "4"}, 0), 2);
    EXPECT_EQ(r.readIndex("Rate", {"1"}, 9), 9);
    // Surrounding spaces are trimmed before parsing.
    EXPECT_EQ(r.readDateTime("When", {}), (DateTime{2004, 5, 1, 21, 0, 0}));
    EXPECT_EQ(r.readDateTime("None", {2000, 1, 1}), (DateTime{2000, 1, 1}));
    // A present but invalid date throws rather than falling back to the default.
    EXPECT_THROW(r.readDateTime("Bad", {}), ConvertError);
    r.writeDateTime("Out", {2026, 1, 2, 3, 4, 5});
    EXPECT_EQ(r.readString("Out", ""), "2026/01/02 03:04:05");
}

// ',' becomes "&c" and '&' becomes "&a". Each level escapes the previous level's '&' again: x,y
// becomes x&cy, then x&acy, then x&aacy.
TEST(RecordLine, EscapesNestAsInTheWorkedExample) {
    KeyedRecord channel({"Name=x,y", "Line=1", "LineXD=0"});
    SjisString line = channel.joinFields();
    EXPECT_EQ(line, "Name=x&cy,Line=1,LineXD=0");
    KeyedRecord list({line});
    EXPECT_EQ(list.joinFields(), "Name=x&acy&cLine=1&cLineXD=0");
    KeyedRecord rec;
    rec.writeString("Channels", list.joinFields());
    EXPECT_EQ(rec.joinFields(), "Channels=Name=x&aacy&acLine=1&acLineXD=0");

    // And back again, level by level.
    KeyedRecord back;
    // Each split undoes exactly one level.
    back.splitFields(rec.joinFields());
    KeyedRecord lines;
    lines.splitFields(back.readString("Channels", ""));
    KeyedRecord ch;
    ch.splitFields(lines[0]);
    EXPECT_EQ(ch.readString("Name", ""), "x,y");
}

// An empty text gives one empty line, and a trailing comma gives an empty last line. "&d" stands
// for CRLF. An '&' that starts no escape is kept, so "&&aa" keeps the first '&' and decodes the
// "&a" that follows.
TEST(RecordLine, SplitCases) {
    struct {
        const char* text;
        std::vector<SjisString> lines;
    } cases[] = {
        {"", {""}},        {"a,", {"a", ""}}, {"a&cb,&a&d", {"a,b", "&\r\n"}},
        {"&", {"&"}},  // a lone "&" at the end stays as it is
        {"&&aa", {"&&a"}},
    };
    for (const auto& c : cases) {
        KeyedRecord l;
        l.splitFields(c.text);
        EXPECT_EQ(l.lines, c.lines) << c.text;
    }
    KeyedRecord odd({"a&b,c\r\nd", ""});
    KeyedRecord back;
    // Round trip holds for '&', ',', CRLF and a trailing empty line.
    back.splitFields(odd.joinFields());
    EXPECT_EQ(back.lines, odd.lines);
    // An empty record joins to "", yet "" splits into one empty line.
    EXPECT_EQ(KeyedRecord().joinFields(), "");
}

TEST(RecordLine, LoneLineBreaksStayInsideTheLineAndReadBackAsCrLf) {
    struct {
        SjisString field, back;
    } cases[] = {
        {"a\nb", "a\r\nb"},       {"a\rb", "a\r\nb"},         {"\n", "\r\n"},
        {"a\n\rb", "a\r\n\r\nb"}, {"a\r\r\nb", "a\r\n\r\nb"}, {"x\r\n", "x\r\n"},
        {"&\n,", "&\r\n,"},
    };
    // Bare CR or LF is escaped too, so the joined text holds no line break. Each lone CR or LF
    // reads back as CRLF, so "\n\r" becomes two breaks and "\r\r\n" becomes a lone CR followed by
    // a CRLF.
    for (const auto& c : cases) {
        KeyedRecord list({c.field, "next"});
        SjisString line = list.joinFields();
        EXPECT_EQ(line.find_first_of("\r\n"), SjisString::npos) << line;
        KeyedRecord back;
        back.splitFields(line);
        EXPECT_EQ(back.lines, (std::vector<SjisString>{c.back, "next"})) << line;
    }
}

TEST(RecordLine, TakeFirst) {
    KeyedRecord l({"12", "x", "a&cb"});
    EXPECT_EQ(l.takeFirstInteger(), 12);
    // takeFirst always removes the head line. A non-number, or an empty list, gives -1, and an
    // empty list gives "" for a string.
    EXPECT_EQ(l.takeFirstInteger(), -1);  // "x" is not a number, still removed
    EXPECT_EQ(l.takeFirstString(), "a,b");
    EXPECT_EQ(l.takeFirstInteger(), -1);
    EXPECT_EQ(l.takeFirstString(), "");
    l.addInteger(-3);
    EXPECT_EQ(l[0], "-3");
}

TEST(SectionedStore, HeadersSectionsAndDuplicates) {
    SectionedText s;
    s.loadFromLines(
        {"ignored", "[]", "[", "[x]", "a=1", "[]", "[Root", "b=2", "[root]", "c=3", ""});
    ASSERT_EQ(s.count(), 3);
    EXPECT_EQ(s.name(0), "x");
    EXPECT_EQ(s.body(0).lines, (std::vector<SjisString>{"a=1", "[]"}));
    EXPECT_EQ(s.name(1), "Roo");
    EXPECT_EQ(s.name(2), "root");
    // Lookup ignores case, yet "Roo" and "root" stay separate, and the trailing empty line stays
    // in the body.
    EXPECT_EQ(s.section("ROOT")->lines, (std::vector<SjisString>{"c=3", ""}));
    EXPECT_EQ(s.section("roo")->lines, (std::vector<SjisString>{"b=2"}));
    EXPECT_EQ(s.section("nope"), nullptr);

    // Replacing an existing section keeps its place and original spelling. A new name goes at the
    // end.
    s.setSection("X", std::vector<SjisString>{"z=9"});
    EXPECT_EQ(s.count(), 3);
    EXPECT_EQ(s.name(0), "x");
    s.setSection("New", std::vector<SjisString>{});
    std::vector<SjisString> out;
    // An empty section saves as its header alone.
    s.saveToLines(out);
    EXPECT_EQ(
        out, (std::vector<SjisString>{"[x]", "z=9", "[Roo]", "b=2", "[root]", "c=3", "", "[New]"}));

    SectionedText dup;
    dup.loadFromLines({"[Root]", "a=1", "[Root]", "a=2"});
    // With duplicate names, lookup finds the first, and saving keeps both.
    EXPECT_EQ(dup.section("Root")->readInteger("a", 0), 1);
    dup.saveToLines(out);
    EXPECT_EQ(out.size(), 4u);
}

TEST(Files, LineEndsAndAtomicWrite) {
    TempDir dir;
    {
        std::ofstream f(dir / "mixed.txt", std::ios::binary);
        f << "a\r\nb\rc\nd";
    }
    // CRLF, CR and LF all end a line. Writing ends every line, the last included, with CRLF.
    EXPECT_EQ(readFileLines(dir / "mixed.txt"), (std::vector<SjisString>{"a", "b", "c", "d"}));
    writeFileLines(dir / "out.txt", {"x", ""});
    EXPECT_EQ(readFileBytes(dir / "out.txt"), "x\r\n\r\n");
    EXPECT_THROW(readFileBytes(dir / "missing.txt"), FileError);
    // A write into a folder that does not exist fails and leaves nothing behind.
    EXPECT_THROW(writeFileLines(dir / "no" / "out.txt", {"x"}), FileError);
    // Only mixed.txt and out.txt remain, so no temporary file is left.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              2);
}

TEST(DataStores, ConfigIsFoundWithoutRegardToCaseAndWrittenWithItsOwnSpelling) {
    TempDir dir;
    dir.writeSjis("CONFIG.INI", {"[Root]", "ModePro=1"});
    {
        // The file is found whatever its case and is written when save goes out of scope.
        SettingsFile save(dir.path());
        EXPECT_EQ(save.store().section("root")->readInteger("ModePro", 0), 1);
        save.store().section("Root")->writeInteger("ModePro", 0);
    }
    EXPECT_TRUE(std::filesystem::exists(dir / "config.ini"));
    EXPECT_FALSE(std::filesystem::exists(dir / "CONFIG.INI"));
    EXPECT_EQ(readFileBytes(dir / "config.ini"), "[Root]\r\nModePro=0\r\n");

    // A missing definitions file throws.
    EXPECT_THROW(DefinitionsFile def(dir.path()), FileError);
    dir.writeSjis("Define.ini", {"[RD]", "Name=RD-XS40"});
    DefinitionsFile def(dir.path());
    EXPECT_NE(def.store().section("rd"), nullptr);
}

// A folder where a data file should be is reported as a file that cannot be read,
// not taken for an endless file.
TEST(Files, AFolderInAFilesPlaceIsAReadError) {
    TempDir dir;
    std::filesystem::create_directory(dir / "tvguide.txt");
    EXPECT_THROW(readFileBytes(dir / "tvguide.txt"), FileError);
    EXPECT_THROW(readFileLines(dir / "tvguide.txt"), FileError);
}

TEST(DataStores, DefinitionsComeFromTheFallbackWhenAFolderHoldsTheirPlace) {
    TempDir data;
    TempDir program;
    std::filesystem::create_directory(data / "define.ini");
    program.writeSjis("define.ini", {"[RD]", "Name=RD-XS40"});
    // The second folder is searched when the first holds a folder named define.ini.
    DefinitionsFile def(data.path(), program.path());
    EXPECT_NE(def.store().section("RD"), nullptr);
}

TEST(DataStores, AFailedSaveIsReportedAndLeavesNoTemporaryFile) {
    TempDir dir;
    // A folder in the file's place makes the final rename fail, even for root.
    std::filesystem::create_directory(dir / "config.ini");
    std::string reported;
    {
        SettingsFile save(dir.path());
        save.store().setSection("Root", std::vector<SjisString>{"a=1"});
        // The handler gets a message naming the file, and save still throws.
        save.onSaveError = [&](const std::string& m) { reported = m; };
        EXPECT_THROW(save.save(), FileError);
    }
    EXPECT_NE(reported.find("config.ini"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "config.ini"));
    // Only the config.ini folder remains.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(DateTimeText, FixedFormRoundTrips) {
    DateTime v{2004, 2, 29, 23, 59, 1};
    EXPECT_EQ(formatShortDateTime(v), "2004/02/29 23:59:01");
    EXPECT_EQ(parseShortDateTime("2004/02/29 23:59:01"), v);
    // Unpadded fields are accepted, and the seconds or the whole time may be left out.
    EXPECT_EQ(parseShortDateTime("2004/2/9 3:05"), (DateTime{2004, 2, 9, 3, 5, 0}));
    EXPECT_EQ(parseShortDateTime("2004/02/09"), (DateTime{2004, 2, 9, 0, 0, 0}));
    // Rejected: empty text, Feb 29 in a non-leap year, dashes, hour 25 and a trailing space.
    for (const char* bad : {"", "2003/02/29", "2004-02-09", "2004/02/09 25:00", "x", "2004/02/09 "})
        EXPECT_THROW(parseShortDateTime(bad), ConvertError) << bad;
    EXPECT_EQ((DateTime{2026, 12, 12}).dayOfWeek(), 7);  // a Saturday
    EXPECT_EQ((DateTime{2004, 5, 1}).dayOfWeek(), 7);
    // 2000 is a leap year, so two days from Feb 28 passes Feb 29 and reaches Mar 1.
    EXPECT_EQ((DateTime{2000, 2, 28}).addDays(2), (DateTime{2000, 3, 1}));
}

}  // namespace
