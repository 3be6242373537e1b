#pragma once
// The start page "default.htm": a rotating banner number and the image of the web
// search engine last used are rewritten in place before the page is shown.
// No Qt here, so the rewrite is testable on its own.

#include <filesystem>
#include <optional>
#include <string_view>

#include "base/text_encoding.h"

// The text with the character after the first "zaridi_pci_" set to the digit
// '1' + bannerIndex (0..7), and, when imageSource is given, the first search-engine
// image tag's source replaced. A missing marker leaves its part unchanged; so does an
// image tag without its border="0" attribute.
SjisString refreshStartPageText(std::string_view text, int bannerIndex,
                                const std::optional<SjisString>& imageSource);

// Rewrites "default.htm" in `folder` with a random banner number (and the image
// source when given). When the folder has no start page yet, the one shipped in
// `fallbackFolder` is the starting text and the result is written into `folder`.
// Throws FileError when neither has one or the write fails (the old file then stays).
void refreshStartPage(const std::filesystem::path& folder,
                      const std::filesystem::path& fallbackFolder,
                      const std::optional<SjisString>& imageSource = std::nullopt);

// The start page's path in `folder` as found on disk (any letter case).
std::filesystem::path startPagePath(const std::filesystem::path& folder);
