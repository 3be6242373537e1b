// Reservation files come from users (the backup tool loads any "*.rdr"): read one,
// use every reservation the way the views and the editor do, and check that writing
// it back is stable and never yields a line that would split on reading.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "records/reservation.h"
#include "base/files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<SjisString> lines = SplitLines(bytes);
    // Files without the version line load nothing; give most inputs one.
    if (!lines.empty() && !lines.front().empty() && lines.front()[0] == '#') lines.front() = "1";

    // The same lines as a presets section: reading and writing back must be stable too.
    TRdRecConfigItems presets, presetsBack;
    if (presets.LoadFromLines(lines) == TRdRecConfigItems::Loaded) {
        std::vector<SjisString> a, b;
        presets.SaveToLines(a);
        if (presetsBack.LoadFromLines(a) != TRdRecConfigItems::Loaded) std::abort();
        presetsBack.SaveToLines(b);
        if (a != b || !presets.SameAs(presetsBack)) std::abort();
    }

    TRdScheduleItems list;
    if (!list.LoadReservationLines(lines)) {
        if (list.Count() != 0) std::abort();
        return 0;
    }

    const DateTime today{2004, 5, 5, 12, 0, 0};
    for (int i = 0; i < list.Count(); ++i) {
        TRdSchedulelItem& r = list[i];
        (void)r.FormDateText();
        (void)r.DateTimeStart.DisplayText("yy/mm/dd(aaa)");
        (void)FormatRdDateTime(r.Title, r.DateTimeStart);
        (void)r.DateTimeStart.RepeatKind();
        for (int w = 0; w <= 8; ++w) (void)r.DateTimeStart.RecursOn(w);
        (void)list.FindConflict(r, i);
        TRdSchedulelItem copy;
        copy.Assign(r);
        copy.DateTimeStart.ToggleRepeat(today);
        copy.SetTimesFromList(r.Title);
        copy.SetDateFromList(r.Comment);
    }

    std::vector<SjisString> once, twice;
    list.SaveReservationLines(once);
    for (const SjisString& line : once)
        if (line.find_first_of("\r\n") != SjisString::npos) std::abort();
    TRdScheduleItems back;
    if (!back.LoadReservationLines(once) || back.Count() != list.Count()) std::abort();
    back.SaveReservationLines(twice);
    if (once != twice) std::abort();
    return 0;
}
