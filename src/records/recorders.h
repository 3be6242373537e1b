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
SjisString colorToString(TColor color);
// A colour name (any letter case), "$" or "0x" hexadecimal, or a decimal number.
// Throws ConvertError for anything else.
TColor stringToColor(std::string_view text);

// On which recorder channel or input one guide channel is received.
class TDataChannelLineItem final {
public:
    int line = 0;     // 1001: CS linkage
    int lineXd = 0;   // script-page models: index into the recorder's channel list
    SjisString name;  // the channel table entry's name

    void setScriptLine(int value) { lineXd = value; }
    void readFrom(const TStringListEx& record);
    void writeTo(TStringListEx& record) const;
    void assign(const TDataChannelLineItem& other) { *this = other; }
    bool sameAs(const TDataChannelLineItem& other) const {
        return name == other.name && line == other.line && lineXd == other.lineXd;
    }
};

class TDataChannelLineItems final {
public:
    TDataChannelLineItems() = default;
    TDataChannelLineItems(const TDataChannelLineItems&) = delete;
    TDataChannelLineItems& operator=(const TDataChannelLineItems&) = delete;

    TDataChannelLineItem& add();
    int count() const { return static_cast<int>(items_.size()); }
    TDataChannelLineItem& item(int i) { return *items_.at(static_cast<size_t>(i)); }
    const TDataChannelLineItem& item(int i) const { return *items_.at(static_cast<size_t>(i)); }
    void clear() { items_.clear(); }
    TDataChannelLineItem* findByName(std::string_view name);
    const TDataChannelLineItem* findByName(std::string_view name) const;
    // One channel line per record line. An empty list changes nothing (false).
    bool readFrom(const TStringListEx& list);
    // Clears the list, then one record line per channel line.
    void writeTo(TStringListEx& list) const;
    void assignFrom(const TDataChannelLineItems& other);
    bool sameAs(const TDataChannelLineItems& other) const;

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

    TDataChannelLineItems channels;
    SjisString host;
    int matineCode = 0;  // model index
    SjisString name;
    int lineBsAnalog = 0;
    int lineBsDigital = 0;
    int lineCsAnalog = 0;
    int lineCsDigital = 0;
    unsigned char enablePassword = 0;
    int port = 80;
    SjisString user;
    SjisString password;
    SjisString recMarkText;
    TColor recMarkColor = clRed;

    const TRdDefineItems& models() const { return models_; }

    // Throws ConvertError when "RecMarkColor" is not a colour.
    void readFrom(const TStringListEx& record);
    // Clears the record, then writes the keys in file order.
    void writeTo(TStringListEx& record) const;
    // The first model named exactly `name`; an unknown name leaves the index as it is.
    void setModelByName(std::string_view name);
    // The recorder's channel for a table channel: "SP" + its number for CS linkage
    // (1001), else the line value; empty when the recorder has no line for it.
    SjisString channelText(const TConfigChannelItem& channel) const;
    // Script line of the channel's line, -1 when there is none.
    int channelListIndex(const TConfigChannelItem& channel) const;
    void assign(const TDataRdItem& other);
    bool sameAs(const TDataRdItem& other) const;

private:
    const TRdDefineItems& models_;
};

// Rebuilds `lines` with one line per visible channel of the table, in table order,
// keeping the values of lines that already carry the channel's name.
void syncWithChannels(const TConfigChannelItems& channels, TDataChannelLineItems& lines);

class TDataRdItems final {
public:
    explicit TDataRdItems(const TRdDefineItems& models) : models_(models) {}
    TDataRdItems(const TDataRdItems&) = delete;
    TDataRdItems& operator=(const TDataRdItems&) = delete;

    TDataRdItem& add();
    int count() const { return static_cast<int>(items_.size()); }
    TDataRdItem& item(int i) { return *items_.at(static_cast<size_t>(i)); }
    const TDataRdItem& item(int i) const { return *items_.at(static_cast<size_t>(i)); }
    void remove(int i);
    void exchange(int a, int b);
    void clear() { items_.clear(); }
    void assignFrom(const TDataRdItems& other);
    bool sameAs(const TDataRdItems& other) const;

    // 4 loaded, 2 old format or missing section (list unchanged). Throws
    // ConvertError on a bad colour, leaving the list unchanged.
    int readSection(const TStringListEx* section);
    void writeSection(TStringListEx& lines) const;
    // "rdlist.txt" in `folder`: 1 missing, 2 old format, 4 loaded.
    int loadOldFile(const std::filesystem::path& folder);

private:
    int readRecords(const std::vector<SjisString>& lines, size_t first);
    const TRdDefineItems& models_;
    std::vector<std::unique_ptr<TDataRdItem>> items_;
};
