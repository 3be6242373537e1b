// Record lines from arbitrary bytes: split and join must round-trip, and the keyed
// reads and writes must hold their promises on any content.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/keyed_record.h"
#include "records/recorder_models.h"
#include "records/recorders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    TStringListEx fields;
    fields.SplitFields(text);
    if (fields.Count() < 1) std::abort();  // splitting always gives at least one line

    // Join then split gives the same lines, also one level deeper.
    SjisString joined = fields.JoinFields();
    TStringListEx back;
    back.SplitFields(joined);
    if (back.Lines != fields.Lines) std::abort();
    TStringListEx outer({joined, "x"});
    TStringListEx outerBack;
    outerBack.SplitFields(outer.JoinFields());
    if (outerBack.Count() != 2 || outerBack[0] != joined) std::abort();
    for (const SjisString& line : fields.Lines)
        if (TStringListEx::DecodeField(TStringListEx::EncodeField(line)) != line) std::abort();

    // Keyed reads on the fields as a record.
    (void)fields.ReadString("Name", "d");
    (void)fields.ReadInteger("Port", 80);
    (void)fields.ReadFlag("Visible", 0);
    (void)fields.ReadIndex("RecRate", RateCodes(), 0);
    try {
        (void)fields.ReadDateTime("When", {});
    } catch (const ConvertError&) {
    }
    try {
        (void)StringToColor(fields.ReadString("RecMarkColor", "clRed"));
    } catch (const ConvertError&) {
    }

    // A written value reads back as written; an empty one removes one line of the key.
    TStringListEx record = fields;
    const SjisString& value = fields[0];
    if (!value.empty()) {
        record.WriteString("Key", value);
        if (record.ReadString("KEY", "default") != value) std::abort();
    }
    int before = record.Count();
    bool had = record.IndexOfKey("Key") >= 0;
    record.WriteString("key", "");
    if (record.Count() != before - (had ? 1 : 0)) std::abort();

    TRdDefineItems models;
    models.Add().Name = "RD-XS40";
    TDataRdItem recorder(models);
    try {
        recorder.ReadFrom(fields);
        TStringListEx written;
        recorder.WriteTo(written);
        TStringListEx line;
        line.SplitFields(written.JoinFields());
        TDataRdItem again(models);
        again.ReadFrom(line);
        if (!again.SameAs(recorder) && recorder.Channels.Count() != 0) std::abort();
    } catch (const ConvertError&) {
    }

    while (fields.Count() > 0) {
        int before = fields.Count();
        if (before % 2)
            (void)fields.TakeFirstInteger();
        else
            (void)fields.TakeFirstString();
        if (fields.Count() != before - 1) std::abort();
    }
    if (fields.TakeFirstInteger() != -1 || !fields.TakeFirstString().empty()) std::abort();
    return 0;
}
