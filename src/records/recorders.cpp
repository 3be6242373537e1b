/*
 * Converts reservation mark colours between numbers and text, and reads, writes, copies and
 * compares the user's recorders through KeyedRecord key/value records. A Recorders list owns
 * Recorder objects, and each Recorder owns a ChannelLines list of ChannelLine entries. Every
 * Recorder keeps a reference to the shared RecorderModels list and stores its model as an index
 * into it. The index is turned into the model's name only when writing, and back from the name
 * only when reading. A recorder's channel lines travel inside its own record as the single nested
 * field "Channels", a joined record whose lines are the channel records. Loading goes through
 * readRecords, which builds a fresh list and moves it in only after every line has been read.
 */
#include "records/recorders.h"

#include <cstdio>
#include <stdexcept>

#include "base/files.h"
#include "records/channel_table.h"
#include "records/recorder_models.h"

namespace {

// The version expected under the section's "Version" key and as the old file's first integer, and
// the one writeSection writes; any other value makes a read return 2.
constexpr int kVersion = 1;

// Pairs a colour name with its value; both lookups below scan the table in order and take the
// first match.
struct NamedColor {
    const char* name;
    Colour value;
};

// The standard colour names of the original toolkit.
constexpr NamedColor kColors[] = {
    {"clBlack", 0x000000}, {"clMaroon", 0x000080},     {"clGreen", 0x008000},
    {"clOlive", 0x008080}, {"clNavy", 0x800000},       {"clPurple", 0x800080},
    {"clTeal", 0x808000},  {"clGray", 0x808080},       {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},   {"clLime", 0x00FF00},       {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},  {"clFuchsia", 0xFF00FF},    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF}, {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF}, {"clMedGray", 0xA4A0A0},
};

// Accepts one to eight hex digits of either case, so the result fits in 32 bits; an empty text, a
// longer one or any other character returns false and leaves `out` as it was.
bool parseHex(std::string_view digits, Colour& out) {
    if (digits.empty() || digits.size() > 8) return false;
    Colour v = 0;
    for (char c : digits) {
        int d = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
        if (d < 0) return false;
        // Shifts one digit in per character: for "1A", v goes 0, then 1, then 1 * 16 + 10 = 26.
        v = v * 16 + static_cast<Colour>(d);
    }
    out = v;
    return true;
}

}  // namespace

// Searches the name table first, so a colour that has a name is written as that name.
SjisString colourToString(Colour color) {
    for (const NamedColor& c : kColors)
        if (c.value == color) return c.name;
    char buf[16];
    // Otherwise "$" plus eight upper-case digits: 0x123456 gives "$00123456", which stringToColour
    // reads back through its "$" branch.
    std::snprintf(buf, sizeof buf, "$%08X", static_cast<unsigned>(color));
    return buf;
}

// Tries, in order, a case-insensitive colour name, "$" hex, "0x"/"0X" hex, then a decimal integer,
// and returns the first that parses.
Colour stringToColour(std::string_view text) {
    for (const NamedColor& c : kColors)
        if (sameTextNoCase(c.name, text)) return c.value;
    Colour v = 0;
    // A lone "$" hands parseHex an empty text, which fails, so it falls through to the decimal
    // parse and then to the throw.
    if (!text.empty() && text[0] == '$' && parseHex(text.substr(1), v)) return v;
    // The size check requires at least one digit after the prefix.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') &&
        parseHex(text.substr(2), v))
        return v;
    int n;
    // A negative decimal wraps when cast to the unsigned Colour: -1 becomes 0xFFFFFFFF.
    if (parseInt(text, n)) return static_cast<Colour>(n);
    // Recorder::readFrom lets this propagate, and readRecords depends on that to abandon the whole
    // load.
    throw ConvertError("not a colour: " + std::string(text));
}

// Each key falls back to the field's current value, so a missing key keeps what the line already
// held.
void ChannelLine::readFrom(const KeyedRecord& r) {
    name = r.readString("Name", name);
    line = r.readInteger("Line", line);
    lineXd = r.readInteger("LineXD", lineXd);
}

void ChannelLine::writeTo(KeyedRecord& r) const {
    // Clearing first leaves exactly these three keys in the record, in this order.
    r.clear();
    r.writeString("Name", name);
    r.writeInteger("Line", line);
    r.writeInteger("LineXD", lineXd);
}

// Items sit behind unique_ptr, so the returned reference stays valid when later adds grow the
// vector.
ChannelLine& ChannelLines::add() {
    items_.push_back(std::make_unique<ChannelLine>());
    return *items_.back();
}

// Exact, case-sensitive match on the name; when names repeat, only the first line with that name
// is ever found.
ChannelLine* ChannelLines::findByName(std::string_view name) {
    for (auto& l : items_)
        if (l->name == name) return l.get();
    return nullptr;
}

const ChannelLine* ChannelLines::findByName(std::string_view name) const {
    for (const auto& l : items_)
        if (l->name == name) return l.get();
    return nullptr;
}

bool ChannelLines::readFrom(const KeyedRecord& list) {
    // Returning before clear() keeps the existing lines when the record brings none.
    if (list.lines.empty()) return false;
    clear();
    for (const SjisString& line : list.lines) {
        KeyedRecord record;
        // Each list line is itself a joined record and is split into its own keys.
        record.splitFields(line);
        add().readFrom(record);
    }
    return true;
}

void ChannelLines::writeTo(KeyedRecord& list) const {
    list.clear();
    for (const auto& l : items_) {
        KeyedRecord record;
        l->writeTo(record);
        list.add(record.joinFields());
    }
}

void ChannelLines::assignFrom(const ChannelLines& other) {
    // Without this guard, clear() would empty `other` before it is copied.
    if (&other == this) return;
    clear();
    for (const auto& l : other.items_) add().assign(*l);
}

bool ChannelLines::sameAs(const ChannelLines& other) const {
    // The comparison is order-sensitive: the same lines in a different order compare unequal.
    if (count() != other.count()) return false;
    for (size_t i = 0; i < items_.size(); ++i)
        if (!items_[i]->sameAs(*other.items_[i])) return false;
    return true;
}

Recorder::Recorder(const RecorderModels& models)
    : host("http://RD-XS40"), name(J("初期設定")), markText(J("●")), models_(models) {}

const RecorderModel* Recorder::model() const {
    // The index is checked against the current model count on every call, so an index that no
    // longer fits yields null instead of an out-of-range item.
    return modelIndex >= 0 && modelIndex < models_.count() ? &models_.item(modelIndex) : nullptr;
}

bool Recorder::usesScriptPages() const {
    const RecorderModel* known = model();
    return known && known->usesScriptPages();
}

void Recorder::readFrom(const KeyedRecord& r) {
    name = r.readString("Name", name);
    host = r.readString("Host", host);
    // A missing key looks up a fixed default model name; when the name is not in the model list,
    // setModelByName leaves modelIndex as it was.
    setModelByName(r.readString("MatineCode", "RD-XS40"));
    lineBsAnalog = r.readInteger("LineBsAnalog", lineBsAnalog);
    lineBsDigital = r.readInteger("LineBsDigital", lineBsDigital);
    lineCsAnalog = r.readInteger("LineCsAnalog", lineCsAnalog);
    lineCsDigital = r.readInteger("LineCsDigital", lineCsDigital);
    port = r.readInteger("Port", port);
    enablePassword = r.readFlag("EnablePassword", enablePassword);
    user = r.readString("User", user);
    password = r.readString("Password", password);
    markText = r.readString("RecMarkText", markText);
    // The current colour, turned into text, is the fallback, so a missing key keeps the same
    // value; a present but invalid text throws ConvertError after the earlier fields of this
    // recorder were already overwritten.
    markColour = stringToColour(r.readString("RecMarkColor", colourToString(markColour)));
    KeyedRecord lines;
    // The channel list is a record nested in one field: split it, then read one ChannelLine per
    // line.
    lines.splitFields(r.readString("Channels", ""));
    channels.readFrom(lines);
}

void Recorder::writeTo(KeyedRecord& r) const {
    r.clear();
    r.writeString("Name", name);
    r.writeString("Host", host);
    // An index that names no model writes an empty model name instead of failing.
    r.writeString("MatineCode", modelIndex >= 0 && modelIndex < models_.count()
                                    ? models_.item(modelIndex).name
                                    : SjisString());
    r.writeInteger("LineBsAnalog", lineBsAnalog);
    r.writeInteger("LineBsDigital", lineBsDigital);
    r.writeInteger("LineCsAnalog", lineCsAnalog);
    r.writeInteger("LineCsDigital", lineCsDigital);
    r.writeInteger("Port", port);
    r.writeFlag("EnablePassword", enablePassword);
    r.writeString("User", user);
    r.writeString("Password", password);
    r.writeString("RecMarkText", markText);
    r.writeString("RecMarkColor", colourToString(markColour));
    KeyedRecord lines;
    channels.writeTo(lines);
    r.writeString("Channels", lines.joinFields());
}

void Recorder::setModelByName(std::string_view modelName) {
    // indexOfName returns -1 when nothing matches, and that case keeps modelIndex unchanged.
    int i = models_.indexOfName(modelName);
    if (i >= 0) modelIndex = i;
}

SjisString Recorder::channelText(const Channel& channel) const {
    const ChannelLine* line = channels.findByName(channel.name);
    if (!line) return {};
    if (line->line == 1001) return "SP" + std::to_string(channel.sourceNumber);
    return std::to_string(line->line);
}

int Recorder::channelListIndex(const Channel& channel) const {
    const ChannelLine* line = channels.findByName(channel.name);
    return line ? line->lineXd : -1;
}

void Recorder::assign(const Recorder& o) {
    if (&o == this) return;
    // Copies every field except the models reference, which is bound at construction; modelIndex
    // is copied as a number, so it names the same model only when both recorders use the same
    // model list.
    channels.assignFrom(o.channels);
    host = o.host;
    modelIndex = o.modelIndex;
    name = o.name;
    lineBsAnalog = o.lineBsAnalog;
    lineBsDigital = o.lineBsDigital;
    lineCsAnalog = o.lineCsAnalog;
    lineCsDigital = o.lineCsDigital;
    enablePassword = o.enablePassword;
    port = o.port;
    user = o.user;
    password = o.password;
    markText = o.markText;
    markColour = o.markColour;
}

bool Recorder::sameAs(const Recorder& o) const {
    // The model is compared by index, not by name.
    return host == o.host && modelIndex == o.modelIndex && name == o.name &&
           lineBsAnalog == o.lineBsAnalog && lineBsDigital == o.lineBsDigital &&
           lineCsAnalog == o.lineCsAnalog && lineCsDigital == o.lineCsDigital &&
           enablePassword == o.enablePassword && port == o.port && user == o.user &&
           password == o.password && markText == o.markText && markColour == o.markColour &&
           channels.sameAs(o.channels);
}

void syncWithChannels(const ChannelTable& channels, ChannelLines& lines) {
    // The old lines are copied aside because `lines` is cleared and rebuilt in place; hidden
    // channels lose their lines, and a newly visible channel starts with line and lineXd at 0.
    ChannelLines old;
    old.assignFrom(lines);
    lines.clear();
    for (int i = 0; i < channels.count(); ++i) {
        const Channel& ch = channels.item(i);
        if (!ch.visible) continue;
        ChannelLine& line = lines.add();
        line.name = ch.name;
        // Matched by exact name; when the old list repeats a name, the first line's values are
        // kept.
        if (const ChannelLine* kept = old.findByName(ch.name)) {
            line.line = kept->line;
            line.lineXd = kept->lineXd;
        }
    }
}

Recorder& Recorders::add() {
    // Each new recorder is bound to this list's model list.
    items_.push_back(std::make_unique<Recorder>(models_));
    return *items_.back();
}

void Recorders::remove(int i) {
    if (i < 0 || i >= count()) throw std::out_of_range("Recorders::remove");
    items_.erase(items_.begin() + i);
}

void Recorders::exchange(int a, int b) {
    // at() throws std::out_of_range for a bad index; only the pointers are swapped, so references
    // to the two recorders stay valid.
    std::swap(items_.at(static_cast<size_t>(a)), items_.at(static_cast<size_t>(b)));
}

void Recorders::assignFrom(const Recorders& other) {
    if (&other == this) return;
    clear();
    for (const auto& e : other.items_) add().assign(*e);
}

bool Recorders::sameAs(const Recorders& other) const {
    if (count() != other.count()) return false;
    for (size_t i = 0; i < items_.size(); ++i)
        if (!items_[i]->sameAs(*other.items_[i])) return false;
    return true;
}

int Recorders::readRecords(const std::vector<SjisString>& lines, size_t first) {
    // Read into a new list first: a bad record leaves the current list as it was.
    std::vector<std::unique_ptr<Recorder>> read;
    // Blank lines are skipped; an exception from readFrom leaves items_ untouched, because the
    // move below is never reached.
    for (size_t i = first; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        KeyedRecord record;
        record.splitFields(lines[i]);
        auto item = std::make_unique<Recorder>(models_);
        item->readFrom(record);
        read.push_back(std::move(item));
    }
    items_ = std::move(read);
    // Returns 4 even when no record was read, and in that case the list ends up empty.
    return 4;
}

int Recorders::readSection(const KeyedRecord* section) {
    // A null section, or a "Version" other than kVersion (a missing key reads -1), returns 2
    // without touching the list.
    if (!section || section->readInteger("Version", -1) != kVersion) return 2;
    // Starts at 1, skipping the first line, which is where writeSection puts the Version key.
    return readRecords(section->lines, 1);
}

void Recorders::writeSection(KeyedRecord& lines) const {
    lines.clear();
    lines.writeInteger("Version", kVersion);
    for (const auto& e : items_) {
        KeyedRecord record;
        e->writeTo(record);
        lines.add(record.joinFields());
    }
}

int Recorders::loadOldFile(const std::filesystem::path& folder) {
    // The file name is matched without regard to letter case.
    if (!fileExistsNoCase(folder, "rdlist.txt")) return 1;
    KeyedRecord file(readFileLines(findFileNoCase(folder, "rdlist.txt")));
    // Any version other than kVersion returns 2 and leaves the list unchanged.
    if (file.takeFirstInteger() != kVersion) return 2;
    return readRecords(file.lines, 0);
}
