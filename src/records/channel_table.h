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
    SjisString Name;
    int ChannelTv = 0;  // code on the terrestrial/BS guide pages
    unsigned char Visible = 0;
    int PageNo = 0;
    int Mode = 0;  // broadcast kind
    SjisString AdrNo;
    int ReaderMark = -1;     // runtime, terrestrial guide reader; not stored, not copied
    unsigned char Seen = 0;  // runtime, likewise
    int ExtendTime = 30;
    int ChannelEx = 0;  // number within its guide source
    unsigned char UseTvGuide = 0;
    unsigned char UseCsAnalog = 0;
    unsigned char UseCsDigital = 0;
    unsigned char BsAnalog = 0;
    int SortPosition = 0;  // runtime, NumberAndSort
    SjisString GenreName;

    void ReadFrom(const TStringListEx& record);
    // Clears the record, then writes the stored keys in file order.
    void WriteTo(TStringListEx& record) const;
    // Every stored field; the runtime fields stay as they are.
    void Assign(const TConfigChannelItem& other);
    bool SameStored(const TConfigChannelItem& other) const;
    // Takes over what a guide source discovered (source 0, 1 or 2; others do nothing).
    void MergeFrom(const TConfigChannelItem& discovered, int source);
};

class TConfigChannelItems final {
public:
    TConfigChannelItems() = default;
    TConfigChannelItems(const TConfigChannelItems&) = delete;
    TConfigChannelItems& operator=(const TConfigChannelItems&) = delete;

    TConfigChannelItem& Add();
    int Count() const { return static_cast<int>(items_.size()); }
    TConfigChannelItem& Item(int i) { return *items_.at(static_cast<size_t>(i)); }
    const TConfigChannelItem& Item(int i) const { return *items_.at(static_cast<size_t>(i)); }
    void Clear() { items_.clear(); }
    void AssignFrom(const TConfigChannelItems& other);
    bool SameAs(const TConfigChannelItems& other) const;

    // Same channel number and kind; a number of -1 never matches.
    TConfigChannelItem* FindByNumber(const TConfigChannelItem& entry);
    TConfigChannelItem* FindByKey(int number, int kind);
    TConfigChannelItem* FindByNameAndKind(const TConfigChannelItem& entry);
    void MergeDiscovered(const TConfigChannelItems& discovered, int source);
    // False with the message when no channel is visible.
    bool HasVisible(SjisString& message) const;
    void ResetRuntime();
    // Kinds in the order terrestrial, BS digital, CS analogue, CS digital; stable.
    void NumberAndSort();

    // Loader results 2 (old format) or 4 (loaded); entries are appended. A missing
    // section counts as old format.
    int ReadSection(const TStringListEx* section);
    void WriteSection(TStringListEx& lines) const;
    // "channel.txt" in `folder`: 1 missing, 2 old format, 4 loaded. Throws FileError.
    int LoadOldFile(const std::filesystem::path& folder);

private:
    int AppendRecords(const std::vector<SjisString>& lines, size_t first);
    std::vector<std::unique_ptr<TConfigChannelItem>> items_;
};

// One broadcast kind of define.ini.
class TDefineChannelItem final {
public:
    SjisString Name;
    int Number = 0;
};

class TDefineChannelItems final {
public:
    TDefineChannelItems() = default;
    TDefineChannelItems(const TDefineChannelItems&) = delete;
    TDefineChannelItems& operator=(const TDefineChannelItems&) = delete;

    // Clears, then one kind per line of section "ChannelEx": name, number.
    void Load(const TStringListKey& definitions);
    void Load(const TDataDef& definitions);
    int Count() const { return static_cast<int>(items_.size()); }
    const TDefineChannelItem& Item(int i) const { return *items_.at(static_cast<size_t>(i)); }

private:
    std::vector<std::unique_ptr<TDefineChannelItem>> items_;
};
