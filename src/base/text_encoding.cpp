#include "base/text_encoding.h"

#include <iconv.h>

#include <cerrno>

namespace {

// One conversion through iconv. On an invalid or unmappable input sequence the
// handler decides what to emit and how many input bytes to skip.
template <typename OnBad>
std::string convert(const char* to, const char* from, std::string_view in, OnBad onBad) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) throw ConvertError(std::string("iconv_open ") + from);
    std::string out;
    out.reserve(in.size() * 3 / 2 + 16);
    char buf[4096];
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    while (srcLeft > 0) {
        char* dst = buf;
        size_t dstLeft = sizeof buf;
        size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buf, dst - buf);
        if (rc == static_cast<size_t>(-1)) {
            if (errno == E2BIG) continue;
            // EILSEQ (invalid or unmappable) or EINVAL (truncated sequence at the end).
            size_t skip = onBad(std::string_view(src, srcLeft), out);
            if (skip > srcLeft) skip = srcLeft;
            src += skip;
            srcLeft -= skip;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return out;
}

// Length of the UTF-8 sequence starting at s[0], at least 1.
size_t utf8SeqLen(std::string_view s) {
    unsigned char c = static_cast<unsigned char>(s[0]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    if (n > s.size()) n = s.size();
    for (size_t i = 1; i < n; ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return i;
    return n;
}

}  // namespace

std::string sjisToUtf8(std::string_view sjis, size_t* replaced) {
    size_t count = 0;
    std::string out = convert("UTF-8", "CP932", sjis, [&](std::string_view, std::string& o) {
        ++count;
        o += "\xEF\xBF\xBD";
        return size_t{1};
    });
    if (replaced) *replaced = count;
    return out;
}

SjisString utf8ToSjis(std::string_view utf8, size_t* replaced) {
    size_t count = 0;
    SjisString out = convert("CP932", "UTF-8", utf8, [&](std::string_view rest, std::string& o) {
        ++count;
        o += '?';
        return utf8SeqLen(rest);
    });
    if (replaced) *replaced = count;
    return out;
}

SjisString utf8ToSjisStrict(std::string_view utf8) {
    size_t replaced = 0;
    SjisString out = utf8ToSjis(utf8, &replaced);
    if (replaced) throw ConvertError("text has characters that CP932 cannot hold");
    return out;
}
