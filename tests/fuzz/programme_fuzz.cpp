// libFuzzer harness for the programme line reader of "tvguide.txt".

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "records/channel_table.h"
#include "records/programme.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view line(reinterpret_cast<const char*>(data), size);
    Programme p;
    p.fromRecordLine(line);

    // Whatever was read must write and read back unchanged.
    SjisString written = p.toRecordLine();
    Programme back;
    back.fromRecordLine(written);
    if (back.toRecordLine() != written) __builtin_trap();

    static ChannelTable* channels = [] {
        auto* table = new ChannelTable;
        for (int kind = 0; kind < 4; ++kind) table->add().mode = kind;
        return table;
    }();
    (void)p.durationMinutes();
    (void)p.isSameProgramme(back, *channels);
    (void)p.dateTimeStart.isValidDateTime();
    (void)Programme::compareByStartAndChannel(p, back);
    return 0;
}
