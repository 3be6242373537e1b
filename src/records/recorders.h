#pragma once
// The user's recorders (section "RDConfig" of config.ini, old "rdlist.txt"), each
// with its channel lines, and the colour texts of their reservation marks.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "base/keyed_record.h"
#include "base/text_encoding.h"

class TConfigChannelItem;
class TConfigChannelItems;
class TRdDefineItems;

// A colour as 0x00BBGGRR.
using TColor = std::uint32_t;
constexpr TColor clRed = 0x000000FF;

// The standard colour name ("clRed") when the colour has one, else "$" and eight
// upper-case hexadecimal digits.
SjisString ColorToString(TColor color);
// A colour name (any letter case), "$" or "0x" hexadecimal, or a decimal number.
// Throws ConvertError for anything else.
TColor StringToColor(std::string_view text);

// On which recorder channel or input one guide channel is received.
class TDataChannelLineItem final {
public:
    int Line = 0;     // 1001: CS linkage
    int LineXD = 0;   // script-page models: index into the recorder's channel list
    SjisString Name;  // the channel table entry's name

    void SetScriptLine(int value) { LineXD = value; }
    void ReadFrom(const TStringListEx& record);
    void WriteTo(TStringListEx& record) const;
    void Assign(const TDataChannelLineItem& other) { *this = other; }
    bool SameAs(const TDataChannelLineItem& other) const {
        return Name == other.Name && Line == other.Line && LineXD == other.LineXD;
    }
};

class TDataChannelLineItems final {
public:
    TDataChannelLineItems() = default;
    TDataChannelLineItems(const TDataChannelLineItems&) = delete;
    TDataChannelLineItems& operator=(const TDataChannelLineItems&) = delete;

    TDataChannelLineItem& Add();
    int Count() const { return static_cast<int>(items_.size()); }
    TDataChannelLineItem& Item(int i) { return *items_.at(static_cast<size_t>(i)); }
    const TDataChannelLineItem& Item(int i) const { return *items_.at(static_cast<size_t>(i)); }
    void Clear() { items_.clear(); }
    TDataChannelLineItem* FindByName(std::string_view name);
    const TDataChannelLineItem* FindByName(std::string_view name) const;
    // One channel line per record line. An empty list changes nothing (false).
    bool ReadFrom(const TStringListEx& list);
    // Clears the list, then one record line per channel line.
    void WriteTo(TStringListEx& list) const;
    void AssignFrom(const TDataChannelLineItems& other);
    bool SameAs(const TDataChannelLineItems& other) const;

private:
    std::vector<std::unique_ptr<TDataChannelLineItem>> items_;
};

// One recorder. Its model is an index into the model list it was made with; the
// files store the model's name.
class TDataRdItem final {
public:
    explicit TDataRdItem(const TRdDefineItems& models);
    TDataRdItem(const TDataRdItem&) = delete;
    TDataRdItem& operator=(const TDataRdItem&) = delete;

    TDataChannelLineItems Channels;
    SjisString Host;
    int MatineCode = 0;  // model index
    SjisString Name;
    int LineBsAnalog = 0;
    int LineBsDigital = 0;
    int LineCsAnalog = 0;
    int LineCsDigital = 0;
    unsigned char EnablePassword = 0;
    int Port = 80;
    SjisString User;
    SjisString Password;
    SjisString RecMarkText;
    TColor RecMarkColor = clRed;

    const TRdDefineItems& Models() const { return models_; }

    // Throws ConvertError when "RecMarkColor" is not a colour.
    void ReadFrom(const TStringListEx& record);
    // Clears the record, then writes the keys in file order.
    void WriteTo(TStringListEx& record) const;
    // The first model named exactly `name`; an unknown name leaves the index as it is.
    void SetModelByName(std::string_view name);
    // The recorder's channel for a table channel: "SP" + its number for CS linkage
    // (1001), else the line value; empty when the recorder has no line for it.
    SjisString ChannelText(const TConfigChannelItem& channel) const;
    // Script line of the channel's line, -1 when there is none.
    int ChannelListIndex(const TConfigChannelItem& channel) const;
    void Assign(const TDataRdItem& other);
    bool SameAs(const TDataRdItem& other) const;

private:
    const TRdDefineItems& models_;
};

// Rebuilds `lines` with one line per visible channel of the table, in table order,
// keeping the values of lines that already carry the channel's name.
void SyncWithChannels(const TConfigChannelItems& channels, TDataChannelLineItems& lines);

class TDataRdItems final {
public:
    explicit TDataRdItems(const TRdDefineItems& models) : models_(models) {}
    TDataRdItems(const TDataRdItems&) = delete;
    TDataRdItems& operator=(const TDataRdItems&) = delete;

    TDataRdItem& Add();
    int Count() const { return static_cast<int>(items_.size()); }
    TDataRdItem& Item(int i) { return *items_.at(static_cast<size_t>(i)); }
    const TDataRdItem& Item(int i) const { return *items_.at(static_cast<size_t>(i)); }
    void Remove(int i);
    void Exchange(int a, int b);
    void Clear() { items_.clear(); }
    void AssignFrom(const TDataRdItems& other);
    bool SameAs(const TDataRdItems& other) const;

    // 4 loaded, 2 old format or missing section (list unchanged). Throws
    // ConvertError on a bad colour, leaving the list unchanged.
    int ReadSection(const TStringListEx* section);
    void WriteSection(TStringListEx& lines) const;
    // "rdlist.txt" in `folder`: 1 missing, 2 old format, 4 loaded.
    int LoadOldFile(const std::filesystem::path& folder);

private:
    int ReadRecords(const std::vector<SjisString>& lines, size_t first);
    const TRdDefineItems& models_;
    std::vector<std::unique_ptr<TDataRdItem>> items_;
};
