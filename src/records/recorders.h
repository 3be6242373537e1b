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

class Channel;
class ChannelTable;
class RecorderModel;
class RecorderModels;

// A colour as 0x00BBGGRR.
using Colour = std::uint32_t;
constexpr Colour clRed = 0x000000FF;

// The standard colour name ("clRed") when the colour has one, else "$" and eight
// upper-case hexadecimal digits.
SjisString colourToString(Colour color);
// A colour name (any letter case), "$" or "0x" hexadecimal, or a decimal number.
// Throws ConvertError for anything else.
Colour stringToColour(std::string_view text);

// On which recorder channel or input one guide channel is received.
class ChannelLine final {
public:
    int line = 0;     // 1001: CS linkage
    int lineXd = 0;   // script-page models: index into the recorder's channel list
    SjisString name;  // the channel table entry's name

    void setScriptLine(int value) { lineXd = value; }
    void readFrom(const KeyedRecord& record);
    void writeTo(KeyedRecord& record) const;
    void assign(const ChannelLine& other) { *this = other; }
    bool sameAs(const ChannelLine& other) const {
        return name == other.name && line == other.line && lineXd == other.lineXd;
    }
};

class ChannelLines final {
public:
    ChannelLines() = default;
    ChannelLines(const ChannelLines&) = delete;
    ChannelLines& operator=(const ChannelLines&) = delete;

    ChannelLine& add();
    int count() const { return static_cast<int>(items_.size()); }
    ChannelLine& item(int i) { return *items_.at(static_cast<size_t>(i)); }
    const ChannelLine& item(int i) const { return *items_.at(static_cast<size_t>(i)); }
    void clear() { items_.clear(); }
    ChannelLine* findByName(std::string_view name);
    const ChannelLine* findByName(std::string_view name) const;
    // One channel line per record line. An empty list changes nothing (false).
    bool readFrom(const KeyedRecord& list);
    // Clears the list, then one record line per channel line.
    void writeTo(KeyedRecord& list) const;
    void assignFrom(const ChannelLines& other);
    bool sameAs(const ChannelLines& other) const;

private:
    std::vector<std::unique_ptr<ChannelLine>> items_;
};

// One recorder. Its model is an index into the model list it was made with; the
// files store the model's name.
class Recorder final {
public:
    explicit Recorder(const RecorderModels& models);
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    ChannelLines channels;
    SjisString host;
    int modelIndex = 0;  // model index
    SjisString name;
    int lineBsAnalog = 0;
    int lineBsDigital = 0;
    int lineCsAnalog = 0;
    int lineCsDigital = 0;
    unsigned char enablePassword = 0;
    int port = 80;
    SjisString user;
    SjisString password;
    SjisString markText;
    Colour markColour = clRed;

    const RecorderModels& models() const { return models_; }
    // The model at modelIndex, or null when the index names none.
    const RecorderModel* model() const;
    // Whether the model speaks the script pages (an unknown model does not).
    bool usesScriptPages() const;

    // Throws ConvertError when "RecMarkColor" is not a colour.
    void readFrom(const KeyedRecord& record);
    // Clears the record, then writes the keys in file order.
    void writeTo(KeyedRecord& record) const;
    // The first model named exactly `name`; an unknown name leaves the index as it is.
    void setModelByName(std::string_view name);
    // The recorder's channel for a table channel: "SP" + its number for CS linkage
    // (1001), else the line value; empty when the recorder has no line for it.
    SjisString channelText(const Channel& channel) const;
    // Script line of the channel's line, -1 when there is none.
    int channelListIndex(const Channel& channel) const;
    void assign(const Recorder& other);
    bool sameAs(const Recorder& other) const;

private:
    const RecorderModels& models_;
};

// Rebuilds `lines` with one line per visible channel of the table, in table order,
// keeping the values of lines that already carry the channel's name.
void syncWithChannels(const ChannelTable& channels, ChannelLines& lines);

class Recorders final {
public:
    explicit Recorders(const RecorderModels& models) : models_(models) {}
    Recorders(const Recorders&) = delete;
    Recorders& operator=(const Recorders&) = delete;

    Recorder& add();
    int count() const { return static_cast<int>(items_.size()); }
    Recorder& item(int i) { return *items_.at(static_cast<size_t>(i)); }
    const Recorder& item(int i) const { return *items_.at(static_cast<size_t>(i)); }
    void remove(int i);
    void exchange(int a, int b);
    void clear() { items_.clear(); }
    void assignFrom(const Recorders& other);
    bool sameAs(const Recorders& other) const;

    // 4 loaded, 2 old format or missing section (list unchanged). Throws
    // ConvertError on a bad colour, leaving the list unchanged.
    int readSection(const KeyedRecord* section);
    void writeSection(KeyedRecord& lines) const;
    // "rdlist.txt" in `folder`: 1 missing, 2 old format, 4 loaded.
    int loadOldFile(const std::filesystem::path& folder);

private:
    int readRecords(const std::vector<SjisString>& lines, size_t first);
    const RecorderModels& models_;
    std::vector<std::unique_ptr<Recorder>> items_;
};
