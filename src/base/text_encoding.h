#pragma once
// Text layer. Inside the core every page, marker, key and file line is a CP932
// (Shift-JIS) byte string; Unicode appears only at the Qt boundary and on the terminal.

#include <stdexcept>
#include <string>
#include <string_view>

// CP932 bytes. An alias rather than a class so the byte-level scanners stay cheap;
// the name marks every place that holds Shift-JIS rather than UTF-8.
using SjisString = std::string;

class ConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// CP932 -> UTF-8. Bytes that are not valid CP932 become U+FFFD; `replaced` counts them.
std::string sjisToUtf8(std::string_view sjis, size_t* replaced = nullptr);

// UTF-8 -> CP932. A character CP932 lacks becomes "?" (never dropped silently:
// `replaced` counts each one so the caller can warn); invalid UTF-8 counts the same way.
SjisString utf8ToSjis(std::string_view utf8, size_t* replaced = nullptr);

// UTF-8 -> CP932, throwing ConvertError when anything would be replaced.
SjisString utf8ToSjisStrict(std::string_view utf8);

// Japanese literals in source: J("番組表") gives the CP932 bytes of the UTF-8 literal.
// Literals are program text, so a character CP932 lacks is a programming error (throws).
inline SjisString J(std::string_view utf8Literal) { return utf8ToSjisStrict(utf8Literal); }
