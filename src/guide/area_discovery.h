#pragma once
// Area discovery: the broadcast areas of the terrestrial guide site "ON TV JAPAN",
// read from its area selection page.

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "base/text_encoding.h"
#include "guide/channel_discovery.h"
#include "net/http_client.h"

inline constexpr std::string_view kAreaSelectPath = "areachange/areaselect.php3";

class Area final {
public:
    SjisString name;           // area name
    SjisString addressNumber;  // four-character area code ("0013")
};

class Areas final {
public:
    Areas() = default;
    Areas(const Areas&) = delete;
    Areas& operator=(const Areas&) = delete;

    Area& add();
    int count() const { return static_cast<int>(items_.size()); }
    const Area& item(int i) const { return *items_.at(static_cast<size_t>(i)); }
    void clear() { items_.clear(); }
    // The first area with that code, or nullptr.
    const Area* find(std::string_view addressNumber) const;

private:
    std::vector<std::unique_ptr<Area>> items_;
};

// "s_hiduke=20061206&s_jikan=2130&tv=1&force=1" at 2006-12-06 21:30.
SjisString areaSelectQuery(const FieldDateTime& now);

// Appends the areas of an area page (already Shift-JIS); an area code seen before is
// skipped (the first link wins).
void parseAreaPage(std::string_view page, Areas& areas);

class AreaDiscovery final {
public:
    explicit AreaDiscovery(const ChannelDiscoveryLinks& links);
    ~AreaDiscovery();
    AreaDiscovery(const AreaDiscovery&) = delete;
    AreaDiscovery& operator=(const AreaDiscovery&) = delete;

    Areas areas;
    std::function<void(AreaDiscovery& sender)> onError;  // the page could not be fetched
    std::function<void(AreaDiscovery& sender)> onDone;   // Areas is complete

    // Clears Areas and requests the area page.
    void start();
    bool busy() const { return busy_; }
    HttpClient& http() { return *http_; }

private:
    const ChannelDiscoveryLinks links_;
    std::unique_ptr<HttpClient> http_;
    bool busy_ = false;
};
