#pragma once
// The user's channel table (section "Channel" of config.ini, old "channel.txt")
// and the broadcast kinds of define.ini (section "ChannelEx").

#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "base/keyed_record.h"
#include "base/text_encoding.h"

class TDataDef;

// Broadcast kinds: 0 terrestrial (with BS analogue), 1 CS analogue, 2 CS digital,
// 3 BS digital.
enum : int { kKindTerrestrial = 0, kKindCsAnalog = 1, kKindCsDigital = 2, kKindBsDigital = 3 };
// Discovery sources handed to MergeFrom.
enum : int { kSourceTvGuide = 0, kSourceCsAnalog = 1, kSourceCsDigital = 2 };

class TConfigChannelItem final {
public:
    SjisString name;
    int channelTv = 0;  // code on the terrestrial/BS guide pages
    unsigned char visible = 0;
    int pageNo = 0;
    int mode = 0;  // broadcast kind
    SjisString adrNo;
    int readerMark = -1;     // runtime, terrestrial guide reader; not stored, not copied
    unsigned char seen = 0;  // runtime, likewise
    int extendTime = 30;
    int channelEx = 0;  // number within its guide source
    unsigned char useTvGuide = 0;
    unsigned char useCsAnalog = 0;
    unsigned char useCsDigital = 0;
    unsigned char bsAnalog = 0;
    int sortPosition = 0;  // runtime, NumberAndSort
    SjisString genreName;

    void readFrom(const TStringListEx& record);
    // Clears the record, then writes the stored keys in file order.
    void writeTo(TStringListEx& record) const;
    // Every stored field; the runtime fields stay as they are.
    void assign(const TConfigChannelItem& other);
    bool sameStored(const TConfigChannelItem& other) const;
    // Takes over what a guide source discovered (source 0, 1 or 2; others do nothing).
    void mergeFrom(const TConfigChannelItem& discovered, int source);
};

class TConfigChannelItems final {
public:
    TConfigChannelItems() = default;
    TConfigChannelItems(const TConfigChannelItems&) = delete;
    TConfigChannelItems& operator=(const TConfigChannelItems&) = delete;

    TConfigChannelItem& add();
    int count() const { return static_cast<int>(items_.size()); }
    TConfigChannelItem& item(int i) { return *items_.at(static_cast<size_t>(i)); }
    const TConfigChannelItem& item(int i) const { return *items_.at(static_cast<size_t>(i)); }
    void clear() { items_.clear(); }
    void assignFrom(const TConfigChannelItems& other);
    bool sameAs(const TConfigChannelItems& other) const;

    // Same channel number and kind; a number of -1 never matches.
    TConfigChannelItem* findByNumber(const TConfigChannelItem& entry);
    TConfigChannelItem* findByKey(int number, int kind);
    TConfigChannelItem* findByNameAndKind(const TConfigChannelItem& entry);
    void mergeDiscovered(const TConfigChannelItems& discovered, int source);
    // False with the message when no channel is visible.
    bool hasVisible(SjisString& message) const;
    void resetRuntime();
    // Kinds in the order terrestrial, BS digital, CS analogue, CS digital; stable.
    void numberAndSort();

    // Loader results 2 (old format) or 4 (loaded); entries are appended. A missing
    // section counts as old format.
    int readSection(const TStringListEx* section);
    void writeSection(TStringListEx& lines) const;
    // "channel.txt" in `folder`: 1 missing, 2 old format, 4 loaded. Throws FileError.
    int loadOldFile(const std::filesystem::path& folder);

private:
    int appendRecords(const std::vector<SjisString>& lines, size_t first);
    std::vector<std::unique_ptr<TConfigChannelItem>> items_;
};

// One broadcast kind of define.ini.
class TDefineChannelItem final {
public:
    SjisString name;
    int number = 0;
};

class TDefineChannelItems final {
public:
    TDefineChannelItems() = default;
    TDefineChannelItems(const TDefineChannelItems&) = delete;
    TDefineChannelItems& operator=(const TDefineChannelItems&) = delete;

    // Clears, then one kind per line of section "ChannelEx": name, number.
    void load(const TStringListKey& definitions);
    void load(const TDataDef& definitions);
    int count() const { return static_cast<int>(items_.size()); }
    const TDefineChannelItem& item(int i) const { return *items_.at(static_cast<size_t>(i)); }

private:
    std::vector<std::unique_ptr<TDefineChannelItem>> items_;
};
