// Record lines from arbitrary bytes: split and join must round-trip, and the keyed
// reads and writes must hold their promises on any content.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "base/keyed_record.h"
#include "records/recorder_models.h"
#include "records/recorders.h"

namespace {

// A lone CR or LF is kept as CR LF: the one break a record line escapes.
SjisString withCrLf(std::string_view text) {
    SjisString out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += "\r\n";
            ++i;
        } else if (text[i] == '\r' || text[i] == '\n') {
            out += "\r\n";
        } else {
            out += text[i];
        }
    }
    return out;
}

std::vector<SjisString> withCrLf(const std::vector<SjisString>& lines) {
    std::vector<SjisString> out;
    for (const SjisString& line : lines) out.push_back(withCrLf(line));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    KeyedRecord fields;
    fields.splitFields(text);
    if (fields.count() < 1) std::abort();  // splitting always gives at least one line

    // Join then split gives the same lines, also one level deeper.
    SjisString joined = fields.joinFields();
    KeyedRecord back;
    back.splitFields(joined);
    if (back.lines != withCrLf(fields.lines)) std::abort();
    KeyedRecord outer({joined, "x"});
    KeyedRecord outerBack;
    outerBack.splitFields(outer.joinFields());
    if (outerBack.count() != 2 || outerBack[0] != withCrLf(joined)) std::abort();
    for (const SjisString& line : fields.lines)
        if (KeyedRecord::decodeField(KeyedRecord::encodeField(line)) != withCrLf(line))
            std::abort();

    // Keyed reads on the fields as a record.
    (void)fields.readString("Name", "d");
    (void)fields.readInteger("Port", 80);
    (void)fields.readFlag("Visible", 0);
    (void)fields.readIndex("RecRate", rateCodes(), 0);
    try {
        (void)fields.readDateTime("When", {});
    } catch (const ConvertError&) {
    }
    try {
        (void)stringToColour(fields.readString("RecMarkColor", "clRed"));
    } catch (const ConvertError&) {
    }

    // A written value reads back as written; an empty one removes one line of the key.
    KeyedRecord record = fields;
    const SjisString& value = fields[0];
    if (!value.empty()) {
        record.writeString("Key", value);
        if (record.readString("KEY", "default") != value) std::abort();
    }
    int before = record.count();
    bool had = record.indexOfKey("Key") >= 0;
    record.writeString("key", "");
    if (record.count() != before - (had ? 1 : 0)) std::abort();

    RecorderModels models;
    models.add().name = "RD-XS40";
    Recorder recorder(models);
    try {
        recorder.readFrom(fields);
        KeyedRecord written;
        recorder.writeTo(written);
        KeyedRecord line;
        line.splitFields(written.joinFields());
        Recorder again(models);
        again.readFrom(line);
        if (!again.sameAs(recorder) && recorder.channels.count() != 0) std::abort();
    } catch (const ConvertError&) {
    }

    while (fields.count() > 0) {
        int before = fields.count();
        if (before % 2)
            (void)fields.takeFirstInteger();
        else
            (void)fields.takeFirstString();
        if (fields.count() != before - 1) std::abort();
    }
    if (fields.takeFirstInteger() != -1 || !fields.takeFirstString().empty()) std::abort();
    return 0;
}
