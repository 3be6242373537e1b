#pragma once
// Test texts are written in UTF-8; the recorder's pages and files carry CP932.

#include <string>
#include <string_view>

#include "base/text_encoding.h"

// A CP932 text as UTF-8, for readable comparisons.
inline std::string u(const SjisString& s) { return sjisToUtf8(s); }
// A test page written in UTF-8, as the CP932 the recorder sends.
inline SjisString s(std::string_view utf8) { return utf8ToSjisStrict(utf8); }
