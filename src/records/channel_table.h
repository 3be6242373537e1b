#pragma once
// The user's channel table (section "Channel" of config.ini, old "channel.txt")
// and the broadcast kinds of define.ini (section "ChannelEx").

#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "base/keyed_record.h"
#include "base/text_encoding.h"

class DefinitionsFile;

// Broadcast kinds: 0 terrestrial (with BS analogue), 1 CS analogue, 2 CS digital,
// 3 BS digital.
enum : int { kKindTerrestrial = 0, kKindCsAnalog = 1, kKindCsDigital = 2, kKindBsDigital = 3 };
// Discovery sources handed to mergeFrom.
enum : int { kSourceTvGuide = 0, kSourceCsAnalog = 1, kSourceCsDigital = 2 };

class Channel final {
public:
    SjisString name;
    int guideCode = 0;  // code on the terrestrial/BS guide pages
    unsigned char visible = 0;
    int pageNo = 0;
    int mode = 0;  // broadcast kind
    SjisString addressNumber;
    int readerMark = -1;     // runtime, terrestrial guide reader; not stored, not copied
    unsigned char seen = 0;  // runtime, likewise
    int extensionMinutes = 30;
    int sourceNumber = 0;  // number within its guide source
    unsigned char useTvGuide = 0;
    unsigned char useCsAnalog = 0;
    unsigned char useCsDigital = 0;
    unsigned char bsAnalog = 0;
    int sortPosition = 0;  // runtime, numberAndSort
    SjisString genreName;

    void readFrom(const KeyedRecord& record);
    // Clears the record, then writes the stored keys in file order.
    void writeTo(KeyedRecord& record) const;
    // Every stored field; the runtime fields stay as they are.
    void assign(const Channel& other);
    bool sameStored(const Channel& other) const;
    // Takes over what a guide source discovered (source 0, 1 or 2; others do nothing).
    void mergeFrom(const Channel& discovered, int source);
};

class ChannelTable final {
public:
    ChannelTable() = default;
    ChannelTable(const ChannelTable&) = delete;
    ChannelTable& operator=(const ChannelTable&) = delete;

    Channel& add();
    int count() const { return static_cast<int>(items_.size()); }
    Channel& item(int i) { return *items_.at(static_cast<size_t>(i)); }
    const Channel& item(int i) const { return *items_.at(static_cast<size_t>(i)); }
    void clear() { items_.clear(); }
    void assignFrom(const ChannelTable& other);
    bool sameAs(const ChannelTable& other) const;

    // Same channel number and kind; a number of -1 never matches.
    Channel* findByNumber(const Channel& entry);
    Channel* findByKey(int number, int kind);
    Channel* findByNameAndKind(const Channel& entry);
    void mergeDiscovered(const ChannelTable& discovered, int source);
    // False with the message when no channel is visible.
    bool hasVisible(SjisString& message) const;
    void resetRuntime();
    // Kinds in the order terrestrial, BS digital, CS analogue, CS digital; stable.
    void numberAndSort();

    // Loader results 2 (old format) or 4 (loaded); entries are appended. A missing
    // section counts as old format.
    int readSection(const KeyedRecord* section);
    void writeSection(KeyedRecord& lines) const;
    // "channel.txt" in `folder`: 1 missing, 2 old format, 4 loaded. Throws FileError.
    int loadOldFile(const std::filesystem::path& folder);

private:
    int appendRecords(const std::vector<SjisString>& lines, size_t first);
    std::vector<std::unique_ptr<Channel>> items_;
};

// One broadcast kind of define.ini.
class BroadcastKind final {
public:
    SjisString name;
    int number = 0;
};

class BroadcastKinds final {
public:
    BroadcastKinds() = default;
    BroadcastKinds(const BroadcastKinds&) = delete;
    BroadcastKinds& operator=(const BroadcastKinds&) = delete;

    // Clears, then one kind per line of section "ChannelEx": name, number.
    void load(const SectionedText& definitions);
    void load(const DefinitionsFile& definitions);
    int count() const { return static_cast<int>(items_.size()); }
    const BroadcastKind& item(int i) const { return *items_.at(static_cast<size_t>(i)); }

private:
    std::vector<std::unique_ptr<BroadcastKind>> items_;
};
