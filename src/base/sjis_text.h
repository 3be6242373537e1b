#pragma once
// Character-aware helpers on Shift-JIS text, used by the guide readers to take titles
// and descriptions apart. A character is one byte, or two when its first byte is a
// lead byte; positions and counts are in characters, 1-based.

#include <string_view>
#include <vector>

#include "base/text_encoding.h"

// The first byte of `text` is in 0x80-0x9F or 0xE0-0xFF.
bool isLeadByte(std::string_view text);
// Number of characters (a lead byte at the very end counts as one).
int charLength(std::string_view text);
// Characters first .. first+count-1; a first below 1 counts from the first character.
SjisString charCopy(std::string_view text, int first, int count);
// "0"-"9" or a full-width digit "０"-"９" (one character).
bool isDigitChar(std::string_view ch);
// Every digit character, left to right, as one decimal number ("第1話と2" gives 12);
// `def` when there is none. Saturates instead of overflowing.
int extractNumber(std::string_view text, int def);
// Without leading and trailing " " and "　"; a text of blanks only is returned unchanged.
SjisString trimBlanks(std::string_view text);
bool isOneOf(std::string_view text, const std::vector<SjisString>& list);
// The first start marker (in list order) found in `text`, then the first end marker
// (in list order) found after it: `between` := the text between them, `rest` := the
// text after the end marker. Markers match at character boundaries only. False when
// either is missing (the outputs are then untouched).
bool findBetweenAny(std::string_view text, const std::vector<SjisString>& startMarkers,
                    const std::vector<SjisString>& endMarkers, SjisString& between,
                    SjisString& rest);
// A title with trailing separated episode numbers as [title, number, number, ...]:
// "ドラマ＃1＃2" gives ["ドラマ", "1", "2"]; otherwise one entry ("ニュース 7").
// Separators are "(", ")", "＃", "#", "♯" and ",".
void splitTrailingNumbers(std::string_view title, std::vector<SjisString>& out);

// Byte position of `marker` in `text` at a character boundary, from byte `from` on;
// npos when absent (an empty marker is never found).
size_t findChars(std::string_view text, std::string_view marker, size_t from = 0);

// Percent-encoding for query values: ASCII letters and digits stay, every other byte
// becomes "%XX" (upper-case), and so does the byte after a Shift-JIS lead byte.
std::string urlEncode(std::string_view text);

// Whether `needle` occurs in `text` starting on a character boundary: a byte match that
// begins on the trail byte of a double-byte character is not a match.
bool sjisContains(std::string_view text, std::string_view needle);
