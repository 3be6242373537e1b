#pragma once
// Text helpers shared by the emulators.

#include <string_view>

#include "base/text_encoding.h"

// The program decodes "&lt;", "&gt;" and "&amp;" on every page, so the emulators encode
// those three characters (never Shift-JIS trail bytes) in what they serve.
SjisString escapeHtml(std::string_view text);
