#pragma once
// Area discovery: the broadcast areas of the terrestrial guide site "ON TV JAPAN",
// read from its area selection page.

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "guide/channel_discovery.h"
#include "net/http_client.h"
#include "base/text_encoding.h"

inline constexpr std::string_view kAreaSelectPath = "areachange/areaselect.php3";

class TGetAddressItem final {
public:
    SjisString name;   // area name
    SjisString adrNo;  // four-character area code ("0013")
};

class TGetAddressItems final {
public:
    TGetAddressItems() = default;
    TGetAddressItems(const TGetAddressItems&) = delete;
    TGetAddressItems& operator=(const TGetAddressItems&) = delete;

    TGetAddressItem& add();
    int count() const { return static_cast<int>(items_.size()); }
    const TGetAddressItem& item(int i) const { return *items_.at(static_cast<size_t>(i)); }
    void clear() { items_.clear(); }
    // The first area with that code, or nullptr.
    const TGetAddressItem* find(std::string_view adrNo) const;

private:
    std::vector<std::unique_ptr<TGetAddressItem>> items_;
};

// "s_hiduke=20061206&s_jikan=2130&tv=1&force=1" at 2006-12-06 21:30.
SjisString areaSelectQuery(const TDateTimeCtrl& now);

// Appends the areas of an area page (already Shift-JIS); an area code seen before is
// skipped (the first link wins).
void parseAreaPage(std::string_view page, TGetAddressItems& areas);

class TGetAddress final {
public:
    explicit TGetAddress(const TGetChannelLinks& links);
    ~TGetAddress();
    TGetAddress(const TGetAddress&) = delete;
    TGetAddress& operator=(const TGetAddress&) = delete;

    TGetAddressItems areas;
    std::function<void(TGetAddress& sender)> onError;  // the page could not be fetched
    std::function<void(TGetAddress& sender)> onDone;   // Areas is complete

    // Clears Areas and requests the area page.
    void start();
    bool busy() const { return busy_; }
    THttpGetPutV& http() { return *http_; }

private:
    const TGetChannelLinks links_;
    std::unique_ptr<THttpGetPutV> http_;
    bool busy_ = false;
};
