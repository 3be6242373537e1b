// libFuzzer harness for the guide page parsers: the terrestrial grid page (every parse
// step), the two CS programme sheets, one grid cell, the episode analysis and the
// Shift-JIS text functions. The first byte picks the parser; the rest is the page.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/sjis_text.h"
#include "guide/cs_readers.h"
#include "guide/terrestrial_reader.h"
#include "records/channel_table.h"
#include "runtime/headless_loop.h"

namespace {

struct Env {
    Env() {
        // One channel of every kind, and one sharing its number with another kind.
        const int kinds[] = {kKindTerrestrial, kKindCsAnalog, kKindCsDigital, kKindBsDigital};
        for (int kind : kinds) {
            Channel& c = channels.add();
            c.name = "c";
            c.mode = kind;
            c.visible = 1;
            c.guideCode = 4;
            c.sourceNumber = 300;
            c.useTvGuide = kind == kKindTerrestrial || kind == kKindBsDigital;
            c.useCsAnalog = kind == kKindCsAnalog;
            c.useCsDigital = kind == kKindCsDigital;
        }
    }
    HeadlessLoop loop;
    FieldDateTime now{2006, 12, 6, 4, 0};
    ChannelTable channels;
    GuideSiteAddresses sites;
    TerrestrialReader tv{{loop, now, channels, sites}};
    CsAnalogReader analog{{loop, now, channels, sites}};
    CsDigitalReader digital{{loop, now, channels, sites}};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Env env;
    if (size == 0) return 0;
    const int which = data[0] % 6;
    const SjisString text(reinterpret_cast<const char*>(data + 1), size - 1);
    const ProgrammeTime slot(2006, 12, 6, 4 + 6 * (data[0] / 6 % 4), 0);

    switch (which) {
        case 0: {
            env.tv.preparePage(slot);
            env.tv.pageReceived(text);
            while (env.tv.parseState() != 0) env.tv.parseStep();
            break;
        }
        case 1:
            env.analog.preparePage(300, slot);
            env.analog.pageReceived(text);
            break;
        case 2:
            env.digital.preparePage(300, slot);
            env.digital.pageReceived(text);
            break;
        case 3: {
            GuideCell cell;
            parseGuideCell(text, slot, cell);
            break;
        }
        case 4: {
            // Title and comment split at the first NUL byte.
            Programme p;
            size_t cut = text.find('\0');
            p.title = text.substr(0, cut);
            p.comment = cut == SjisString::npos ? SjisString() : text.substr(cut + 1);
            p.dateTimeStart.assign(slot);
            p.dateTimeStop.assign(slot);
            p.dateTimeStop.incMinutes(static_cast<int>(size % 1500));
            ProgrammeList out;
            GuideReader::analyseEpisodes(p, out);
            break;
        }
        default: {
            std::vector<SjisString> parts;
            splitTrailingNumbers(text, parts);
            SjisString between, rest;
            findBetweenAny(text, {J("／全"), J("【全")}, {J("話】"), J("話")}, between, rest);
            (void)trimBlanks(text);
            (void)charCopy(text, static_cast<int>(size % 7) - 2, static_cast<int>(size % 11));
            (void)extractNumber(text, -1);
            (void)charLength(text);
            break;
        }
    }
    return 0;
}
