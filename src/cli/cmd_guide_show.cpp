// tavimora-cli guide show: lists the programmes of the guide cache "tvguide.txt"
// that a filter accepts, in the programme list's default order.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <vector>

#include "cli/guide_verbs.h"
#include "records/genres.h"
#include "guide/programme_filter.h"
#include "guide/guide_cache.h"
#include "records/channel_table.h"
#include "base/field_date_time.h"
#include "base/files.h"
#include "runtime/headless_loop.h"
#include "base/keyed_record.h"

namespace fs = std::filesystem;

namespace {

fs::path ExecutableFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : exe.parent_path();
}

int IntegerOption(const CliArgs& args, const std::string& option, int def) {
    std::string text = OptionValue(args, option);
    if (text.empty()) return def;
    int value;
    if (!ParseInt(text, value)) throw CliError{option + " needs a number, not '" + text + "'"};
    return value;
}

// A sectioned file of the data folder, or an empty store when it is not there.
void LoadStore(TStringListKey& store, const fs::path& folder, const std::string& name) {
    fs::path path = FindFileNoCase(folder, name);
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) store.LoadFromFile(path.string());
}

std::string TwoDigits(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

// "yyyy/mm/dd hh:mm-hh:mm", channel, title, mark letters; tab-separated, UTF-8.
std::string FormatLine(const TDataTvItem& p, const TConfigChannelItems& channels) {
    const TDataTvDateTime& s = p.DateTimeStart;
    const TDataTvDateTime& e = p.DateTimeStop;
    char date[32];
    std::snprintf(date, sizeof date, "%04d/%02d/%02d ", s.Yer, s.Mon, s.Day);
    std::string line = date;
    line += TwoDigits(s.Hou) + ":" + TwoDigits(s.Min) + "-" + TwoDigits(e.Hou) + ":" +
            TwoDigits(e.Min) + "\t";
    if (p.Channel >= 0 && p.Channel < channels.Count())
        line += SjisToUtf8(channels.Item(p.Channel).Name);
    else
        line += "(" + std::to_string(p.Channel) + ")";
    line += "\t" + SjisToUtf8(p.Title) + "\t" + SjisToUtf8(p.Status.Letters());
    return line;
}

int RunShow(const CliArgs& args) {
    const std::vector<std::string> valued{"--data-dir", "--channel", "--genre", "--keyword"};
    std::vector<std::string> extra = PositionalArguments(args, valued);
    if (!extra.empty()) throw CliError{"unexpected argument '" + extra.front() + "'"};
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (std::find(valued.begin(), valued.end(), a) != valued.end()) {
            ++i;  // its value may look like an option
        } else if (a.rfind("--", 0) == 0 && a != "--new" && a != "--final") {
            throw CliError{"unknown option '" + a + "'"};
        }
    }
    if (HasFlag(args, "--new") && HasFlag(args, "--final"))
        throw CliError{"--new and --final exclude each other"};

    fs::path folder = OptionValue(args, "--data-dir", ExecutableFolder().string());
    int channel = IntegerOption(args, "--channel", -1);
    int genre = IntegerOption(args, "--genre", -1);
    SjisString keyword;
    try {
        keyword = Utf8ToSjisStrict(OptionValue(args, "--keyword"));
    } catch (const ConvertError&) {
        throw CliError{"--keyword has characters Shift-JIS cannot hold"};
    }

    TStringListKey definitions;
    LoadStore(definitions, folder, "define.ini");
    if (definitions.Count() == 0) LoadStore(definitions, ExecutableFolder(), "define.ini");
    TStringListKey settings;
    LoadStore(settings, folder, "config.ini");

    TConfigChannelItems channels;
    channels.ReadSection(settings.Section("Channel"));
    TDataGenruItems genres;
    genres.LoadDefaults(definitions);
    genres.LoadFromSection(settings.Section("Genru"));
    TDataTimeRectItems timeBands;
    timeBands.LoadDefaults(definitions);

    SystemClock clock;
    HeadlessLoop loop;
    TDataDateTime now(clock, loop);
    TDataTvItemsEx cache(now, loop, channels, folder);
    switch (cache.Load()) {
        case 1:
            std::cerr << "tavimora-cli guide show: no tvguide.txt in " << folder.string() << "\n";
            return 1;
        case 2:
            std::cerr << "tavimora-cli guide show: tvguide.txt is not a version "
                      << TDataTvItemsEx::kFileVersion << " guide cache\n";
            return 1;
        case 3:
            std::cerr << "tavimora-cli guide show: cannot read tvguide.txt\n";
            return 1;
        default:
            break;
    }
    while (!cache.LoadStep()) {
    }

    TDataSearchTv filter(genres, timeBands);
    filter.SetChannelIndex(channel);
    filter.SetGenreNo(genre);
    filter.SetKeyword(keyword);
    filter.SetNewOrFinal(HasFlag(args, "--new") ? 0 : HasFlag(args, "--final") ? 1 : -1);

    std::vector<const TDataTvItem*> shown;
    for (int i = 0; i < cache.Count(); ++i)
        if (filter.Accepts(cache.Item(i))) shown.push_back(&cache.Item(i));
    std::stable_sort(shown.begin(), shown.end(), [](const TDataTvItem* a, const TDataTvItem* b) {
        return TDataTvItem::CompareByStartAndChannel(*a, *b) < 0;
    });
    for (const TDataTvItem* p : shown) std::cout << FormatLine(*p, channels) << "\n";
    return 0;
}

const GuideSubVerbRegistrar reg{
    {"show",
     "guide show [--data-dir D] [--channel INDEX] [--genre N] [--keyword TEXT] [--new|--final]",
     &RunShow}};

}  // namespace
