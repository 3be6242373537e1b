// Reservation files come from users (the backup tool loads any "*.rdr"): read one,
// use every reservation the way the views and the editor do, and check that writing
// it back is stable and never yields a line that would split on reading.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "base/files.h"
#include "records/reservation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<SjisString> lines = splitLines(bytes);
    // Files without the version line load nothing; give most inputs one.
    if (!lines.empty() && !lines.front().empty() && lines.front()[0] == '#') lines.front() = "1";

    // The same lines as a presets section: reading and writing back must be stable too.
    RecordingPresets presets, presetsBack;
    // An empty section means "keep the presets", so only a non-empty set round trips.
    if (presets.loadFromLines(lines) == RecordingPresets::Loaded && presets.count() > 0) {
        std::vector<SjisString> a, b;
        presets.saveToLines(a);
        if (presetsBack.loadFromLines(a) != RecordingPresets::Loaded) std::abort();
        presetsBack.saveToLines(b);
        if (a != b || !presets.sameAs(presetsBack)) std::abort();
    }

    ReservationList list;
    if (!list.loadReservationLines(lines)) {
        if (list.count() != 0) std::abort();
        return 0;
    }

    const DateTime today{2004, 5, 5, 12, 0, 0};
    for (int i = 0; i < list.count(); ++i) {
        Reservation& r = list[i];
        (void)r.formDateText();
        (void)r.dateTimeStart.displayText("yy/mm/dd(aaa)");
        (void)formatDateTime(r.title, r.dateTimeStart);
        (void)r.dateTimeStart.repeatKind();
        for (int w = 0; w <= 8; ++w) (void)r.dateTimeStart.recursOn(w);
        (void)list.findConflict(r, i);
        Reservation copy;
        copy.assign(r);
        copy.dateTimeStart.toggleRepeat(today);
        copy.setTimesFromList(r.title);
        copy.setDateFromList(r.comment);
    }

    std::vector<SjisString> once, twice;
    list.saveReservationLines(once);
    for (const SjisString& line : once)
        if (line.find_first_of("\r\n") != SjisString::npos) std::abort();
    ReservationList back;
    if (!back.loadReservationLines(once) || back.count() != list.count()) std::abort();
    back.saveReservationLines(twice);
    if (once != twice) std::abort();
    return 0;
}
