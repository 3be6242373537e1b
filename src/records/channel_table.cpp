/*
 * Handles the user's channel table and the broadcast kinds list. A Channel reads and writes its
 * stored fields through a KeyedRecord. It can also copy or compare them, and take over data found
 * by a guide source. A ChannelTable owns its channels, loads them either from a versioned section
 * or from the old "channel.txt" file, and writes them back as one joined line each. It merges
 * discovered channels by number and kind, and sorts them by kind rank. BroadcastKinds holds the
 * name and number pairs of the "ChannelEx" definitions section.
 */
#include "records/channel_table.h"

#include <algorithm>

#include "base/files.h"
#include "records/definitions_file.h"
#include "records/settings_file.h"

namespace {

// Both the section's "Version" key and the old file's first integer must equal this; any other
// value makes the loaders return 2 and leave the table as it was.
constexpr int kChannelVersion = 3;

// Sort rank per kind, which differs from the kind numbers: kKindBsDigital (3) ranks 1, so it comes
// before kKindCsAnalog (1), which ranks 2.
int kindRank(int kind) {
    switch (kind) {
        case kKindTerrestrial:
            return 0;
        case kKindBsDigital:
            return 1;
        case kKindCsAnalog:
            return 2;
        case kKindCsDigital:
            return 3;
        default:
            return 4;  // outside the table: after every known kind
    }
}

}  // namespace

// Each key falls back to the field's current value, so a missing key keeps the old value, such as
// 30 for extensionMinutes on a new Channel. The runtime fields readerMark, seen and sortPosition
// are not touched.
void Channel::readFrom(const KeyedRecord& r) {
    name = r.readString("Name", name);
    guideCode = r.readInteger("ChannelTv", guideCode);
    visible = r.readFlag("Visible", visible);
    pageNo = r.readInteger("PageNo", pageNo);
    mode = r.readInteger("Mode", mode);
    addressNumber = r.readString("AdrNo", addressNumber);
    extensionMinutes = r.readInteger("ExtendTime", extensionMinutes);
    sourceNumber = r.readInteger("ChannelEx", sourceNumber);
    useTvGuide = r.readFlag("UseTvGuide", useTvGuide);
    useCsAnalog = r.readFlag("UseCsAnalog", useCsAnalog);
    useCsDigital = r.readFlag("UseCsDigital", useCsDigital);
    genreName = r.readString("GenreName", genreName);
    bsAnalog = r.readFlag("BsAnalog", bsAnalog);
}

void Channel::writeTo(KeyedRecord& r) const {
    r.clear();
    r.writeString("Name", name);
    r.writeInteger("ChannelTv", guideCode);
    r.writeFlag("Visible", visible);
    r.writeInteger("PageNo", pageNo);
    r.writeInteger("Mode", mode);
    r.writeString("AdrNo", addressNumber);
    r.writeInteger("ExtendTime", extensionMinutes);
    r.writeInteger("ChannelEx", sourceNumber);
    r.writeFlag("UseTvGuide", useTvGuide);
    r.writeFlag("UseCsAnalog", useCsAnalog);
    r.writeFlag("UseCsDigital", useCsDigital);
    r.writeString("GenreName", genreName);
    r.writeFlag("BsAnalog", bsAnalog);
}

void Channel::assign(const Channel& o) {
    name = o.name;
    guideCode = o.guideCode;
    visible = o.visible;
    pageNo = o.pageNo;
    mode = o.mode;
    addressNumber = o.addressNumber;
    extensionMinutes = o.extensionMinutes;
    sourceNumber = o.sourceNumber;
    useTvGuide = o.useTvGuide;
    useCsAnalog = o.useCsAnalog;
    useCsDigital = o.useCsDigital;
    bsAnalog = o.bsAnalog;
    genreName = o.genreName;
}

// Compares the same fields that assign copies and ignores the runtime ones. Sorting or a guide
// read therefore never makes a channel count as changed.
bool Channel::sameStored(const Channel& o) const {
    return name == o.name && guideCode == o.guideCode && visible == o.visible &&
           pageNo == o.pageNo && mode == o.mode && addressNumber == o.addressNumber &&
           extensionMinutes == o.extensionMinutes && sourceNumber == o.sourceNumber &&
           useTvGuide == o.useTvGuide && useCsAnalog == o.useCsAnalog &&
           useCsDigital == o.useCsDigital && bsAnalog == o.bsAnalog && genreName == o.genreName;
}

// A TV guide source replaces the name, the page fields and the number. It keeps visible,
// extensionMinutes and any non-empty genreName, and sets bsAnalog to 1 only for guide codes 3, 14
// and 17. The CS sources always overwrite genreName. The use flags are only ever raised here.
void Channel::mergeFrom(const Channel& d, int source) {
    if (source == kSourceTvGuide) {
        name = d.name;
        guideCode = d.guideCode;
        pageNo = d.pageNo;
        mode = d.mode;
        addressNumber = d.addressNumber;
        sourceNumber = d.sourceNumber;
        useTvGuide = 1;
        if (genreName.empty()) genreName = d.genreName;
        bsAnalog = (d.guideCode == 3 || d.guideCode == 14 || d.guideCode == 17) ? 1 : 0;
    } else if (source == kSourceCsAnalog || source == kSourceCsDigital) {
        name = d.name;
        sourceNumber = d.sourceNumber;
        mode = d.mode;
        genreName = d.genreName;
        if (source == kSourceCsAnalog)
            useCsAnalog = 1;
        else
            useCsDigital = 1;
    }
}

Channel& ChannelTable::add() {
    items_.push_back(std::make_unique<Channel>());
    return *items_.back();
}

// Without the self check, clear() would empty the source before it was copied.
void ChannelTable::assignFrom(const ChannelTable& other) {
    if (&other == this) return;
    clear();
    for (const auto& e : other.items_) add().assign(*e);
}

// The comparison follows table order, so the same channels in a different order count as
// different.
bool ChannelTable::sameAs(const ChannelTable& other) const {
    if (count() != other.count()) return false;
    for (size_t i = 0; i < items_.size(); ++i)
        if (!items_[i]->sameStored(*other.items_[i])) return false;
    return true;
}

Channel* ChannelTable::findByNumber(const Channel& entry) {
    if (entry.sourceNumber == -1) return nullptr;
    return findByKey(entry.sourceNumber, entry.mode);
}

Channel* ChannelTable::findByKey(int number, int kind) {
    for (auto& e : items_)
        if (e->sourceNumber == number && e->mode == kind) return e.get();
    return nullptr;
}

Channel* ChannelTable::findByNameAndKind(const Channel& entry) {
    for (auto& e : items_)
        if (e->mode == entry.mode && e->name == entry.name) return e.get();
    return nullptr;
}

// Each discovered channel updates the entry with the same sourceNumber and mode, or else a newly
// appended one. A number of -1 never matches, so such a channel is appended each time. The self
// check stops add() from growing the vector this loop iterates.
void ChannelTable::mergeDiscovered(const ChannelTable& discovered, int source) {
    if (&discovered == this) return;
    for (const auto& d : discovered.items_) {
        Channel* target = findByNumber(*d);
        if (!target) target = &add();
        target->mergeFrom(*d, source);
    }
}

bool ChannelTable::hasVisible(SjisString& message) const {
    for (const auto& e : items_)
        if (e->visible) return true;
    message = J("表示チャンネルを必ず１件以上選択してください。");
    return false;
}

// sortPosition is left as it is.
void ChannelTable::resetRuntime() {
    for (auto& e : items_) {
        e->readerMark = -1;
        e->seen = 0;
    }
}

// Each channel first records its current index. The stable sort then orders by rank, with that
// index breaking ties. Modes [2, 0, 3] have ranks [3, 0, 1], so the result is mode 0, mode 3, mode
// 2.
void ChannelTable::numberAndSort() {
    for (size_t i = 0; i < items_.size(); ++i) items_[i]->sortPosition = static_cast<int>(i);
    std::stable_sort(items_.begin(), items_.end(), [](const auto& a, const auto& b) {
        int ra = kindRank(a->mode), rb = kindRank(b->mode);
        return ra != rb ? ra < rb : a->sortPosition < b->sortPosition;
    });
}

// Blank lines are skipped, and the result is always 4. readSection passes 1 to step over the
// section's first line; loadOldFile passes 0 after takeFirstInteger has read the version.
int ChannelTable::appendRecords(const std::vector<SjisString>& lines, size_t first) {
    // Read everything first, so a failure part-way leaves the table as it was.
    std::vector<std::unique_ptr<Channel>> read;
    for (size_t i = first; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        KeyedRecord record;
        record.splitFields(lines[i]);
        auto item = std::make_unique<Channel>();
        item->readFrom(record);
        read.push_back(std::move(item));
    }
    for (auto& item : read) items_.push_back(std::move(item));
    return 4;
}

int ChannelTable::readSection(const KeyedRecord* section) {
    if (!section || section->readInteger("Version", -1) != kChannelVersion) return 2;
    return appendRecords(section->lines, 1);
}

// The version line goes first, which is the line readSection skips. One joined line per channel
// follows, in table order.
void ChannelTable::writeSection(KeyedRecord& lines) const {
    lines.clear();
    lines.writeInteger("Version", kChannelVersion);
    for (const auto& e : items_) {
        KeyedRecord record;
        e->writeTo(record);
        lines.add(record.joinFields());
    }
}

// Returns 1 when the file is absent, without reading anything.
int ChannelTable::loadOldFile(const std::filesystem::path& folder) {
    if (!fileExistsNoCase(folder, "channel.txt")) return 1;
    KeyedRecord file(readFileLines(findFileNoCase(folder, "channel.txt")));
    if (file.takeFirstInteger() != kChannelVersion) return 2;
    return appendRecords(file.lines, 0);
}

// The list is cleared even when the section is missing, which leaves it empty. From each line, the
// first field is taken as the name and the next as the number.
void BroadcastKinds::load(const SectionedText& definitions) {
    items_.clear();
    const KeyedRecord* section = definitions.section("ChannelEx");
    if (!section) return;
    for (const SjisString& line : section->lines) {
        if (line.empty()) continue;  // a blank line would shift the kinds after it
        KeyedRecord fields;
        fields.splitFields(line);
        auto item = std::make_unique<BroadcastKind>();
        item->name = fields.takeFirstString();
        item->number = fields.takeFirstInteger();
        items_.push_back(std::move(item));
    }
}

void BroadcastKinds::load(const DefinitionsFile& definitions) { load(definitions.store()); }
