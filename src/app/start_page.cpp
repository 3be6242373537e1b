/*
 * Rewrites the start page text in two independent steps: the banner digit after the marker, then
 * optionally the search-engine image's source. refreshStartPage reads the folder's page, or the
 * fallback folder's when the folder has none, picks a random banner and writes the result into the
 * folder's page.
 */
#include "app/start_page.h"

#include <random>

#include "base/files.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kBannerMarker = "zaridi_pci_";
constexpr std::string_view kImageTag = "<IMG name=\"SearchEngine\"";
constexpr std::string_view kBorder = " border=\"0\"";
constexpr const char* kStartPage = "default.htm";

}  // namespace

SjisString refreshStartPageText(std::string_view text, int bannerIndex,
                                const std::optional<SjisString>& imageSource) {
    SjisString page(text);
    size_t banner = page.find(kBannerMarker);
    if (banner != SjisString::npos && banner + kBannerMarker.size() < page.size())
        page[banner + kBannerMarker.size()] = static_cast<char>('1' + bannerIndex % 8);

    if (!imageSource) return page;
    size_t tag = page.find(kImageTag);
    if (tag == SjisString::npos) return page;
    size_t afterTag = tag + kImageTag.size();
    size_t border = page.find(kBorder, afterTag);
    // The attribute must belong to this tag: taking one from a later tag would cut
    // away everything in between.
    size_t tagEnd = page.find('>', afterTag);
    if (border == SjisString::npos || (tagEnd != SjisString::npos && tagEnd < border)) return page;
    // Everything between the tag name and the border attribute is dropped, an old src included, so
    // `<IMG name="SearchEngine" src="a.gif" border="0">` becomes `<IMG name="SearchEngine"
    // src="new" border="0">`.
    return page.substr(0, afterTag) + " src=\"" + *imageSource + "\"" + page.substr(border);
}

fs::path startPagePath(const fs::path& folder) { return findFileNoCase(folder, kStartPage); }

void refreshStartPage(const fs::path& folder, const fs::path& fallbackFolder,
                      const std::optional<SjisString>& imageSource) {
    fs::path target = startPagePath(folder);
    fs::path source = target;
    std::error_code ec;
    // With the error_code overload, a failed existence check counts as missing instead of
    // throwing.
    if (!fs::exists(source, ec) && !fallbackFolder.empty()) source = startPagePath(fallbackFolder);
    std::random_device seed;
    std::mt19937 random(seed());
    // The banner is drawn uniformly from 0..7, the range refreshStartPageText maps to digits.
    int banner = std::uniform_int_distribution<int>(0, 7)(random);
    writeFileAtomic(target, refreshStartPageText(readFileBytes(source), banner, imageSource));
}
