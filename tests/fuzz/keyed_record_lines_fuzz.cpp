// Sectioned files from arbitrary bytes: load, save, reload must agree, and every
// reader of the settings and definition sections must cope with whatever it finds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "records/genres.h"
#include "records/channel_table.h"
#include "base/files.h"
#include "base/keyed_record.h"
#include "records/recorder_models.h"
#include "records/recorders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    TStringListKey store;
    store.LoadFromLines(SplitLines(text));

    std::vector<SjisString> saved;
    store.SaveToLines(saved);
    TStringListKey again;
    again.LoadFromLines(saved);
    if (again.Count() != store.Count()) std::abort();
    for (int i = 0; i < store.Count(); ++i)
        if (again.Name(i) != store.Name(i) || again.Body(i).Lines != store.Body(i).Lines)
            std::abort();
    std::vector<SjisString> savedAgain;
    again.SaveToLines(savedAgain);
    if (savedAgain != saved) std::abort();

    TRdDefineItems models;
    models.Load(store);
    TDefineChannelItems kinds;
    kinds.Load(store);
    TDataGenruItems genres;
    genres.LoadDefaults(store);
    genres.LoadFromSection(store.Section("Genru"));
    TDataTimeRectItems bands;
    bands.LoadDefaults(store);
    for (int i = 0; i < bands.Count(); ++i) (void)InTimeRect(i % 24, bands.Item(i));

    TConfigChannelItems channels;
    channels.ReadSection(store.Section("Channel"));
    channels.NumberAndSort();
    TDataRdItems recorders(models);
    try {
        recorders.ReadSection(store.Section("RDConfig"));
    } catch (const ConvertError&) {
    }
    for (int i = 0; i < recorders.Count() && i < 4; ++i)
        for (int c = 0; c < channels.Count() && c < 8; ++c)
            (void)recorders.Item(i).ChannelText(channels.Item(c));

    // What was read writes and reads back the same.
    TStringListEx section;
    channels.WriteSection(section);
    TConfigChannelItems channelsBack;
    if (channelsBack.ReadSection(&section) != 4 || !channelsBack.SameAs(channels)) std::abort();
    recorders.WriteSection(section);
    TDataRdItems recordersBack(models);
    if (recordersBack.ReadSection(&section) != 4) std::abort();
    return 0;
}
