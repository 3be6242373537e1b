#include "records/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/files.h"
#include "fakes.h"

namespace fs = std::filesystem;

namespace {

unsigned modeOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 0777;
}

// config.ini keeps the recorders' passwords in plain text: only its owner may read it,
// whatever mode an older copy had, while the other data files stay readable.
TEST(SettingsFileAccess, ConfigIniIsReadableByItsOwnerOnly) {
    TempDir dir;
    writeFileLines(dir.path() / "config.ini", {"[Root]", "ModePro=0"});
    ::chmod((dir.path() / "config.ini").c_str(), 0644);
    {
        SettingsFile settings(dir.path());
        settings.store().setSection("Root", std::vector<SjisString>{"ModePro=1"});
    }
    EXPECT_EQ(modeOf(dir.path() / "config.ini"), 0600u);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 1u);  // no temporary file left behind

    writeDataFile(dir.path(), "tvguide.txt", {"5"});
    EXPECT_NE(modeOf(dir.path() / "tvguide.txt") & 0044, 0u);
}

// Once limited, the file keeps only the named sections, whatever is written into the
// store afterwards; the store itself keeps everything.
TEST(SettingsFileLimit, SavesOnlyTheNamedSections) {
    TempDir dir;
    {
        SettingsFile settings(dir.path());
        settings.store().setSection("Root", std::vector<SjisString>{"ModePro=0"});
        settings.store().setSection("Desktop", std::vector<SjisString>{"TvProForm=1"});
        settings.limitTo({"Desktop"});
        settings.store().setSection("TvRead", std::vector<SjisString>{"Version=3"});
        EXPECT_NE(settings.store().section("Root"), nullptr);
    }
    EXPECT_EQ(readFileLines(dir.path() / "config.ini"),
              (std::vector<SjisString>{"[Desktop]", "TvProForm=1"}));
}

}  // namespace
