#pragma once
// Marker-based scanning of pages (CP932 bytes), and the processing every page gets
// on arrival. Byte-oriented and case-sensitive; positions are 1-based; an empty
// marker is never found.
//
// The consuming helpers take the rest of the page as a std::string_view cursor and
// move it forward, so a walk over a page never copies the page: keep the page itself
// alive for as long as the cursor is used.

#include <string_view>
#include <vector>

#include "base/text_encoding.h"

// Finds `marker`; when found at p, `text` continues after the marker and p is returned.
// Otherwise `text` is unchanged and 0 is returned.
size_t cutAfter(std::string_view marker, std::string_view& text);

// Finds `marker`; when found, returns the text before it and `text` continues after it.
// Otherwise returns "" and leaves `text` unchanged.
SjisString splitAt(std::string_view marker, std::string_view& text);

// Cuts `text` after `startMarker` (whether found or not), then returns what lies before
// `endMarker` and continues `text` after it. When `endMarker` is not found the result is
// "" and `text` keeps what the first cut left.
SjisString takeBetween(std::string_view startMarker, std::string_view endMarker,
                       std::string_view& text);

// Without consuming: the text after `startMarker` up to `endMarker`, or to the end of
// `text` when `endMarker` is missing; "" when `startMarker` is missing.
SjisString peekBetween(std::string_view startMarker, std::string_view endMarker,
                       std::string_view text);

// The text before `marker`, or the whole text when it is missing.
SjisString textBefore(std::string_view marker, std::string_view text);

// When `marker` occurs twice, `result` := the text from the second occurrence on and
// true; otherwise `result` := the whole text and false.
bool fromSecondMatch(std::string_view marker, std::string_view text, SjisString& result);
// The same as a view into `text`, copying nothing: a walk from match to match over a
// text stays linear in its length.
bool fromSecondMatch(std::string_view marker, std::string_view text, std::string_view& result);

// Items joined with "&", without escaping.
SjisString joinQuery(const std::vector<SjisString>& items);

// EUC-JP -> Shift-JIS by the JIS arithmetic: two-byte JIS X 0208 codes and half-width
// katakana (0x8E b) are converted; every other byte is copied.
SjisString eucToSjis(std::string_view text);

// Decodes "&lt;", then "&gt;", then "&amp;" and nothing else, so "&amp;lt;" gives "&lt;".
SjisString decodeBasicEntities(std::string_view text);

// Script string literals as the recorders write them, Shift-JIS aware (the second byte of
// a two-byte character is never an escape): a backslash before backslash, double quote
// and single quote; CR, LF and tab as backslash and "r", "n", "t".
SjisString escapeScriptString(std::string_view text);
// The reverse: backslash and "r", "n" or "t" give CR, LF or tab; backslash and any other
// character that character.
SjisString unescapeScriptString(std::string_view text);
// Position of the double quote that ends a script string starting at text[0] (one not
// escaped), npos when there is none.
size_t scriptStringEnd(std::string_view text);
// A script string's contents as they arrived, entities decoded, then escapes undone.
SjisString scriptStringValue(std::string_view raw);
// Cuts `text` after the first double quote, then takes the script string up to its end
// and continues after it; "" and `text` unchanged when either quote is missing.
SjisString takeScriptString(std::string_view& text);
// The script string after `prefix` (which ends with its opening quote); "" when the
// prefix is missing; to the end of `text` when the string is not closed.
SjisString peekScriptString(std::string_view prefix, std::string_view text);
