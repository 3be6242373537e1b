// tavimora-cli guide show: lists the programmes of the guide cache "tvguide.txt"
// that a filter accepts, in the programme list's default order.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <vector>

#include "base/field_date_time.h"
#include "base/files.h"
#include "base/keyed_record.h"
#include "cli/guide_verbs.h"
#include "guide/guide_cache.h"
#include "guide/programme_filter.h"
#include "records/channel_table.h"
#include "records/genres.h"
#include "runtime/headless_loop.h"

namespace fs = std::filesystem;

namespace {

// Resolves /proc/self/exe, a Linux path; when it cannot be read, the current folder is used.
fs::path executableFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : exe.parent_path();
}

// Any integer is accepted here; channel and genre are range-checked later against the loaded
// tables.
int integerOption(const CliArgs& args, const std::string& option, int def) {
    std::string text = optionValue(args, option);
    if (text.empty()) return def;
    int value;
    if (!parseInt(text, value)) throw CliError{option + " needs a number, not '" + text + "'"};
    return value;
}

// A sectioned file of the data folder, or an empty store when it is not there.
void loadStore(SectionedText& store, const fs::path& folder, const std::string& name) {
    // A file that is absent or not a regular file leaves the store empty.
    fs::path path = findFileNoCase(folder, name);
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) store.loadFromFile(path.string());
}

// Zero-padded to two digits: 7 gives "07".
std::string twoDigits(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

// "yyyy/mm/dd hh:mm-hh:mm", channel, title, mark letters; tab-separated, UTF-8.
std::string formatLine(const Programme& p, const ChannelTable& channels) {
    const ProgrammeTime& s = p.dateTimeStart;
    const ProgrammeTime& e = p.dateTimeStop;
    char date[32];
    std::snprintf(date, sizeof date, "%04d/%02d/%02d ", s.year, s.month, s.day);
    std::string line = date;
    // Only the start date is printed, so a programme past midnight shows as "23:30-00:30" under
    // its start day.
    line += twoDigits(s.hour) + ":" + twoDigits(s.minute) + "-" + twoDigits(e.hour) + ":" +
            twoDigits(e.minute) + "\t";
    // A channel index outside the table prints as its number in parentheses, such as "(12)".
    if (p.channel >= 0 && p.channel < channels.count())
        line += sjisToUtf8(channels.item(p.channel).name);
    else
        line += "(" + std::to_string(p.channel) + ")";
    line += "\t" + sjisToUtf8(p.title) + "\t" + sjisToUtf8(p.status.letters());
    return line;
}

int runShow(const CliArgs& args) {
    const std::vector<std::string> valued{"--data-dir", "--channel", "--genre", "--keyword"};
    std::vector<std::string> extra = positionalArguments(args, valued);
    if (!extra.empty()) throw CliError{"unexpected argument '" + extra.front() + "'"};
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (std::find(valued.begin(), valued.end(), a) != valued.end()) {
            ++i;  // its value may look like an option
        } else if (a.rfind("--", 0) == 0 && a != "--new" && a != "--final") {
            throw CliError{"unknown option '" + a + "'"};
        }
    }
    if (hasFlag(args, "--new") && hasFlag(args, "--final"))
        throw CliError{"--new and --final exclude each other"};

    fs::path folder = optionValue(args, "--data-dir", executableFolder().string());
    // -1 means no channel filter; the genre below uses -1 the same way.
    int channel = integerOption(args, "--channel", -1);
    int genre = integerOption(args, "--genre", -1);
    SjisString keyword;
    try {
        // Strict conversion: a keyword CP932 cannot hold is refused rather than searched for with
        // "?" in its place.
        keyword = utf8ToSjisStrict(optionValue(args, "--keyword"));
    } catch (const ConvertError&) {
        throw CliError{"--keyword has characters Shift-JIS cannot hold"};
    }

    SectionedText definitions;
    loadStore(definitions, folder, "define.ini");
    // The program folder's define.ini is tried only when the data folder gave no sections.
    if (definitions.count() == 0) loadStore(definitions, executableFolder(), "define.ini");
    SectionedText settings;
    loadStore(settings, folder, "config.ini");

    ChannelTable channels;
    // The Channel section of config.ini gives the table that programme channel indexes refer to.
    channels.readSection(settings.section("Channel"));
    GenreMap genres;
    genres.loadDefaults(definitions);
    // config.ini's "Genru" section is loaded after the defaults from define.ini.
    genres.loadFromSection(settings.section("Genru"));
    TimeBands timeBands;
    timeBands.loadDefaults(definitions);
    // An index that names nothing would show an empty guide, as if nothing were on.
    if (channel < -1 || channel >= channels.count())
        throw CliError{"no channel " + std::to_string(channel) + " (config.ini has " +
                       std::to_string(channels.count()) + ", from 0)"};
    // A valid genre number runs from 0 to count-1; -1 means no genre filter.
    if (genre < -1 || genre >= genres.count())
        throw CliError{"no genre " + std::to_string(genre) + " (there are " +
                       std::to_string(genres.count()) + ", from 0)"};

    SystemClock clock;
    HeadlessLoop loop;
    AppClock now(clock, loop);
    GuideCache cache(now, loop, channels, folder);
    // Results 1, 2 and 3 stop with missing file, wrong version and unreadable file; any other
    // result goes on to the stepwise load.
    switch (cache.load()) {
        case 1:
            std::cerr << "tavimora-cli guide show: no tvguide.txt in " << folder.string() << "\n";
            return 1;
        case 2:
            std::cerr << "tavimora-cli guide show: tvguide.txt is not a version "
                      << GuideCache::kFileVersion << " guide cache\n";
            return 1;
        case 3:
            std::cerr << "tavimora-cli guide show: cannot read tvguide.txt\n";
            return 1;
        default:
            break;
    }
    // loadStep is called until it returns true, which reads the whole cache before filtering.
    while (!cache.loadStep()) {
    }

    ProgrammeFilter filter(genres, timeBands);
    filter.setChannelIndex(channel);
    filter.setGenreNo(genre);
    filter.setKeyword(keyword);
    // 0 selects new, 1 selects final and -1 selects neither; both at once were refused above.
    filter.setNewOrFinal(hasFlag(args, "--new") ? 0 : hasFlag(args, "--final") ? 1 : -1);

    std::vector<const Programme*> shown;
    for (int i = 0; i < cache.count(); ++i)
        if (filter.accepts(cache.item(i))) shown.push_back(&cache.item(i));
    // stable_sort keeps cache order for programmes that compareByStartAndChannel holds equal.
    std::stable_sort(shown.begin(), shown.end(), [](const Programme* a, const Programme* b) {
        return Programme::compareByStartAndChannel(*a, *b) < 0;
    });
    for (const Programme* p : shown) std::cout << formatLine(*p, channels) << "\n";
    return 0;
}

const GuideSubVerbRegistrar reg{
    {"show",
     "guide show [--data-dir D] [--channel INDEX] [--genre N] [--keyword TEXT] [--new|--final]",
     &runShow}};

}  // namespace
