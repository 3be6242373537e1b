// Every guide page parser over pages of 1, 2 and 4 MB: the terrestrial grid, the CS
// analogue and CS digital programme sheets, and the area and channel lists the setup
// reads. A site that sends a huge page must cost time in proportion to its size.

#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdio>
#include <functional>
#include <string>

#include "base/text_encoding.h"
#include "guide/area_discovery.h"
#include "guide/channel_discovery.h"
#include "guide/cs_readers.h"
#include "guide/terrestrial_reader.h"
#include "records/channel_table.h"
#include "runtime/headless_loop.h"
#include "sim/guide_sim.h"

namespace {

// A binary megabyte, 1,048,576 bytes.
constexpr size_t kMB = 1024 * 1024;
const DateTime kDay{2006, 12, 6, 4, 0, 0};

// The page with the part between `from` (after its first occurrence) and `to` (its first
// occurrence behind that) repeated until the page holds `mb` megabytes.
SjisString inflate(const SjisString& page, std::string_view from, std::string_view to, size_t mb) {
    // The page must contain `from`, and `to` after it.
    const size_t begin = page.find(from) + from.size();
    const size_t end = page.find(to, begin);
    const std::string_view body = std::string_view(page).substr(begin, end - begin);
    SjisString out = page.substr(0, begin);
    out.reserve(mb * kMB + page.size());
    while (out.size() < mb * kMB) out += body;
    // The rest of the page from `to` onward follows, so the page closes as the original did.
    return out + page.substr(end);
}

// Rows made by `row` (numbered from 0) between `head` and `tail`, `mb` megabytes in all.
SjisString rows(const SjisString& head, const std::function<SjisString(int)>& row,
                const SjisString& tail, size_t mb) {
    SjisString out = head;
    out.reserve(mb * kMB + tail.size());
    // Rows are appended, numbered 0, 1, 2 and so on, until the size reaches `mb` megabytes; the
    // last row may go past it.
    for (int i = 0; out.size() < mb * kMB; ++i) out += row(i);
    return out + tail;
}

// A code of three letters or digits for each number (238,328 of them).
SjisString code3(int n) {
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SjisString s(3, '0');
    // Writes base-62 digits from the right. For example, 63 gives "011": first 63 % 62 = 1, then 1
    // % 62 = 1, then 0. Only the three lowest digits are kept.
    for (int i = 2; i >= 0; --i, n /= 62) s[static_cast<size_t>(i)] = digits[n % 62];
    return s;
}

// The complexity N is the megabyte argument, so the oN fit measures time against page size; bytes
// processed are iterations times the page size.
void finish(benchmark::State& state, size_t bytes, double found) {
    state.counters["found"] = found;
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void bmTerrestrialGridPage(benchmark::State& state) {
    GuideSim sim;
    // The 16:00 grid of area 0013, with the rows between the first row end and the table end
    // repeated.
    const SjisString page = inflate(sim.gridPage("0013", 1, {2006, 12, 6, 16, 0, 0}), "</TR>\r\n",
                                    "</TABLE>", static_cast<size_t>(state.range(0)));
    HeadlessLoop loop;
    FieldDateTime now(2006, 12, 6, 10, 0);
    ChannelTable channels;
    // The channels come from the same emulator, so the reader can match the stations on the page.
    sim.addTvGuideChannels(channels, "0013");
    GuideSiteAddresses sites;
    TerrestrialReader reader({loop, now, channels, sites});
    ProgrammeTime position;
    position.setDateTime({2006, 12, 6, 16, 0, 0});
    int programmes = 0;
    for (auto _ : state) {
        reader.preparePage(position);
        reader.pageReceived(page);
        while (reader.parseState() != 0) reader.parseStep();
        programmes = reader.items.count();
    }
    // With no programmes, the timings would not reflect a real parse, so the run reports an error.
    if (programmes == 0) state.SkipWithError("no programmes");
    finish(state, page.size(), programmes);
}

template <class Reader>
void csSheet(benchmark::State& state, bool analogue) {
    GuideSim sim;
    ChannelTable channels;
    if (analogue)
        sim.addCsAnalogChannels(channels);
    else
        sim.addCsDigitalChannels(channels);
    // The first channel of the list picks the sheet.
    const int number = channels.item(0).sourceNumber;
    const size_t mb = static_cast<size_t>(state.range(0));
    // Analogue sheets repeat from the end of the header row ("</th></tr>"), digital ones from the
    // end of the first data row ("</td></tr>"), both up to "</table>".
    const SjisString page =
        analogue ? inflate(sim.csAnalogSheet(number, kDay), "</th></tr>\r\n", "</table>", mb)
                 : inflate(sim.csDigitalSheet(number, kDay), "</td></tr>\r\n", "</table>", mb);
    HeadlessLoop loop;
    FieldDateTime now(2006, 12, 6, 4, 0);
    GuideSiteAddresses sites;
    Reader reader({loop, now, channels, sites});
    reader.buildChannelList();
    ProgrammeTime day;
    day.setDateTime(kDay);
    int programmes = 0;
    for (auto _ : state) {
        // A CS sheet is fully read inside pageReceived; unlike the terrestrial grid, it has no
        // step loop.
        reader.preparePage(number, day);
        reader.pageReceived(page);
        programmes = reader.items.count();
    }
    if (programmes == 0) state.SkipWithError("no programmes");
    finish(state, page.size(), programmes);
}
void bmCsAnalogSheet(benchmark::State& state) { csSheet<CsAnalogReader>(state, true); }
void bmCsDigitalSheet(benchmark::State& state) { csSheet<CsDigitalReader>(state, false); }

// A CS analogue sheet whose title and description cells never close.
void bmCsAnalogSheetUnclosed(benchmark::State& state) {
    GuideSim sim;
    ChannelTable channels;
    sim.addCsAnalogChannels(channels);
    const int number = channels.item(0).sourceNumber;
    const SjisString page = rows(
        "<html><body><table class=\"sheet\">\r\n",
        [](int i) {
            // The minute cycles through a day, and start and end are the same: row 75 gives
            // "01:15-01:15".
            const int minute = i % 1440;
            char time[32];
            std::snprintf(time, sizeof time, "%02d:%02d-%02d:%02d", minute / 60, minute % 60,
                          minute / 60, minute % 60);
            return "<tr><td align=\"left\"><span class=\"time\">" + SjisString(time) +
                   "</td>\r\n<td><div align=\"left\"><span class=\"title\">" + J("番組") +
                   "</div></td>\r\n<td align=\"left\"><span class=\"text\">" + J("説明") +
                   "</td></tr>\r\n";
        },
        "</span></table>" + J("このホームページ内の番組情報") + "</body></html>\r\n",
        static_cast<size_t>(state.range(0)));
    HeadlessLoop loop;
    FieldDateTime now(2006, 12, 6, 4, 0);
    GuideSiteAddresses sites;
    CsAnalogReader reader({loop, now, channels, sites});
    reader.buildChannelList();
    ProgrammeTime day;
    day.setDateTime(kDay);
    int programmes = 0;
    for (auto _ : state) {
        reader.preparePage(number, day);
        reader.pageReceived(page);
        programmes = reader.items.count();
    }
    // Unlike the closed sheets, a zero count is not treated as an error here.
    finish(state, page.size(), programmes);
}

void bmAreaPage(benchmark::State& state) {
    const SjisString page = rows(
        J("<html><body><div class=\"ad\">広告</div><!-- ad banner ends -->\r\n<table>\r\n"),
        [](int i) {
            // Each row links a three-character code from code3 and a numbered area name.
            return "<tr><td><A href=\"javascript:sendUrl(0,'" + code3(i) + "')\">" + J("地域") +
                   std::to_string(i) + "</A></td></tr>\r\n";
        },
        "</table>\r\n</body></html>\r\n", static_cast<size_t>(state.range(0)));
    int found = 0;
    for (auto _ : state) {
        // A fresh Areas for each iteration, so counts from earlier passes don't pile up.
        Areas areas;
        parseAreaPage(page, areas);
        found = areas.count();
    }
    finish(state, page.size(), found);
}

void bmChannelGridPage(benchmark::State& state) {
    // The marker comment comes before the grid, and every station cell sits in one table row.
    const SjisString page = rows(
        J("<html><body><!--####################番組表/ここから####################-->\r\n"
          "<TABLE class=\"grid\">\r\n<TR>"),
        [](int i) {
            return "<TD class=\"station\"><a href=\"station.php?ch=" + std::to_string(i) +
                   "\" title=\"x\"><b>" + J("局") + std::to_string(i) +
                   "</b></a><br><span style=\"color:#FFFFFF;\">" + std::to_string(i % 1000) +
                   "ch</span></TD>";
        },
        "</TR></TABLE></BODY></HTML>\r\n", static_cast<size_t>(state.range(0)));
    DiscoveredChannel item;
    int found = 0;
    for (auto _ : state) {
        ChannelTable channels;
        // The return value is the count of channels found.
        found = parseChannelGridPage(page, item, 0, channels);
    }
    finish(state, page.size(), found);
}

void bmCsAnalogChannelPage(benchmark::State& state) {
    const SjisString page = rows(
        J("<html><body>\r\n<!--チャンネルジャンル--><span "
          "class=\"genre\">映画</span>\r\n<table>\r\n"),
        [](int i) {
            const std::string link = "<a href=\"channel/" + std::to_string(i) + ".html\">";
            return "<tr><td><span class=\"no\">" + link + "Ch." + std::to_string(i) +
                   "</a></span></td><td><span class=\"name\">" + link + J("局") +
                   std::to_string(i) + "</a></span></td></tr>\r\n";
        },
        "</table>\r\n</body></html>\r\n", static_cast<size_t>(state.range(0)));
    int found = 0;
    for (auto _ : state) {
        ChannelTable channels;
        SjisString genre;
        parseCsAnalogChannelPage(page, genre, channels);
        found = channels.count();
    }
    finish(state, page.size(), found);
}

SjisString csDigitalChannelPage(size_t mb, bool upperCase) {
    SjisString page = rows(
        "<table>\r\n<tr><td colspan=\"2\"><img src=\"genre.gif\" alt=\"" + J("映画") +
            "\"></td></tr>\r\n",
        [](int i) {
            const std::string link = "<a href=\"ch" + std::to_string(i) + ".html\">";
            return "<tr><td class=\"no\">" + link + std::to_string(i) +
                   "</a></td><td class=\"name\">" + link + J("局") + std::to_string(i) +
                   "</a></td></tr>\r\n";
        },
        "</table>\r\n", mb);
    // The upper-case variant rewrites "<td " to "<TD " and "</td>" to "</TD>".
    if (upperCase) {
        for (const char* tag : {"<td ", "</td>"}) {
            const std::string lower = tag;
            std::string upper = lower;
            for (char& c : upper)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            // Each replacement keeps the same length and its upper-case text can't match again, so
            // the search resumes at the same spot.
            for (size_t at = page.find(lower); at != SjisString::npos; at = page.find(lower, at))
                page.replace(at, lower.size(), upper);
        }
    }
    return page;
}

void csDigitalChannels(benchmark::State& state, bool upperCase) {
    const SjisString page = csDigitalChannelPage(static_cast<size_t>(state.range(0)), upperCase);
    int found = 0;
    for (auto _ : state) {
        ChannelTable channels;
        SjisString genre;
        parseCsDigitalChannelPage(page, genre, channels);
        found = channels.count();
    }
    finish(state, page.size(), found);
}

void bmCsDigitalChannelPage(benchmark::State& state) { csDigitalChannels(state, false); }
// The same list with upper-case cell tags, which the parser takes when there are no others.
void bmCsDigitalChannelPageUpperCase(benchmark::State& state) { csDigitalChannels(state, true); }

// Registers each parser at 1, 2 and 4 MB, with an O(N) fit and results in milliseconds.
#define PAGE_SIZES(bm) \
    BENCHMARK(bm)->Arg(1)->Arg(2)->Arg(4)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond)
PAGE_SIZES(bmTerrestrialGridPage);
PAGE_SIZES(bmCsAnalogSheet);
PAGE_SIZES(bmCsAnalogSheetUnclosed);
PAGE_SIZES(bmCsDigitalSheet);
PAGE_SIZES(bmAreaPage);
PAGE_SIZES(bmChannelGridPage);
PAGE_SIZES(bmCsAnalogChannelPage);
PAGE_SIZES(bmCsDigitalChannelPage);
PAGE_SIZES(bmCsDigitalChannelPageUpperCase);

}  // namespace
