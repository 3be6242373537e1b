// Sectioned files from arbitrary bytes: load, save, reload must agree, and every
// reader of the settings and definition sections must cope with whatever it finds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/files.h"
#include "base/keyed_record.h"
#include "records/channel_table.h"
#include "records/genres.h"
#include "records/recorder_models.h"
#include "records/recorders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    SectionedText store;
    // Splits the bytes into lines and loads them as named sections.
    store.loadFromLines(splitLines(text));

    std::vector<SjisString> saved;
    store.saveToLines(saved);
    SectionedText again;
    again.loadFromLines(saved);
    // Reloading must give the same sections, names and bodies; saving the reloaded store must then
    // give the very same lines, so one round trip reaches a fixed form.
    if (again.count() != store.count()) std::abort();
    for (int i = 0; i < store.count(); ++i)
        if (again.name(i) != store.name(i) || again.body(i).lines != store.body(i).lines)
            std::abort();
    std::vector<SjisString> savedAgain;
    again.saveToLines(savedAgain);
    if (savedAgain != saved) std::abort();

    // Every loader takes whatever sections the fuzz input holds.
    RecorderModels models;
    models.load(store);
    BroadcastKinds kinds;
    kinds.load(store);
    GenreMap genres;
    genres.loadDefaults(store);
    genres.loadFromSection(store.section("Genru"));
    TimeBands bands;
    bands.loadDefaults(store);
    // i % 24 keeps the hour argument within 0-23.
    for (int i = 0; i < bands.count(); ++i) (void)inTimeRect(i % 24, bands.item(i));

    ChannelTable channels;
    channels.readSection(store.section("Channel"));
    channels.numberAndSort();
    Recorders recorders(models);
    // A ConvertError ends the read; the recorders read so far are still used below.
    try {
        recorders.readSection(store.section("RDConfig"));
    } catch (const ConvertError&) {
    }
    // Caps the work at 4 recorders by 8 channels, so at most 32 calls.
    for (int i = 0; i < recorders.count() && i < 4; ++i)
        for (int c = 0; c < channels.count() && c < 8; ++c)
            (void)recorders.item(i).channelText(channels.item(c));

    // What was read writes and reads back the same.
    KeyedRecord section;
    // The one section object is written first with the channels and then with the recorders; each
    // read back must return 4, and the channels read back must equal the originals.
    channels.writeSection(section);
    ChannelTable channelsBack;
    if (channelsBack.readSection(&section) != 4 || !channelsBack.sameAs(channels)) std::abort();
    recorders.writeSection(section);
    Recorders recordersBack(models);
    if (recordersBack.readSection(&section) != 4) std::abort();
    return 0;
}
