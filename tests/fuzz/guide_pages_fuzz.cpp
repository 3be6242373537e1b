// libFuzzer harness for the guide page parsers: the terrestrial grid page (every parse
// step), the two CS programme sheets, one grid cell, the episode analysis and the
// Shift-JIS text functions. The first byte picks the parser; the rest is the page.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "guide/terrestrial_reader.h"
#include "guide/cs_readers.h"
#include "base/sjis_text.h"
#include "records/channel_table.h"
#include "runtime/headless_loop.h"

namespace {

struct Env {
    Env() {
        // One channel of every kind, and one sharing its number with another kind.
        const int kinds[] = {kKindTerrestrial, kKindCsAnalog, kKindCsDigital, kKindBsDigital};
        for (int kind : kinds) {
            TConfigChannelItem& c = channels.Add();
            c.Name = "c";
            c.Mode = kind;
            c.Visible = 1;
            c.ChannelTv = 4;
            c.ChannelEx = 300;
            c.UseTvGuide = kind == kKindTerrestrial || kind == kKindBsDigital;
            c.UseCsAnalog = kind == kKindCsAnalog;
            c.UseCsDigital = kind == kKindCsDigital;
        }
    }
    HeadlessLoop loop;
    TDateTimeCtrl now{2006, 12, 6, 4, 0};
    TConfigChannelItems channels;
    TGuideSiteAddresses sites;
    TGetTv tv{{loop, now, channels, sites}};
    TGetTvCsAnalog analog{{loop, now, channels, sites}};
    TGetTvCsDigital digital{{loop, now, channels, sites}};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Env env;
    if (size == 0) return 0;
    const int which = data[0] % 6;
    const SjisString text(reinterpret_cast<const char*>(data + 1), size - 1);
    const TDataTvDateTime slot(2006, 12, 6, 4 + 6 * (data[0] / 6 % 4), 0);

    switch (which) {
        case 0: {
            env.tv.PreparePage(slot);
            env.tv.PageReceived(text);
            while (env.tv.ParseState() != 0) env.tv.ParseStep();
            break;
        }
        case 1:
            env.analog.PreparePage(300, slot);
            env.analog.PageReceived(text);
            break;
        case 2:
            env.digital.PreparePage(300, slot);
            env.digital.PageReceived(text);
            break;
        case 3: {
            TTvGuideCell cell;
            ParseTvGuideCell(text, slot, cell);
            break;
        }
        case 4: {
            // Title and comment split at the first NUL byte.
            TDataTvItem p;
            size_t cut = text.find('\0');
            p.Title = text.substr(0, cut);
            p.Comment = cut == SjisString::npos ? SjisString() : text.substr(cut + 1);
            p.DateTimeStart.Assign(slot);
            p.DateTimeStop.Assign(slot);
            p.DateTimeStop.IncMinutes(static_cast<int>(size % 1500));
            TDataTvItems out;
            TGetTvStanderd::AnalyseEpisodes(p, out);
            break;
        }
        default: {
            std::vector<SjisString> parts;
            SplitTrailingNumbers(text, parts);
            SjisString between, rest;
            FindBetweenAny(text, {J("／全"), J("【全")}, {J("話】"), J("話")}, between, rest);
            (void)TrimBlanks(text);
            (void)CharCopy(text, static_cast<int>(size % 7) - 2, static_cast<int>(size % 11));
            (void)ExtractNumber(text, -1);
            (void)CharLength(text);
            break;
        }
    }
    return 0;
}
