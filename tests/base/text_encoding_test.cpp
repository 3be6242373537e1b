#include "base/text_encoding.h"

#include <gtest/gtest.h>
#include <iconv.h>

namespace {

// Oracle: a direct iconv call, independent of the conversion helper's error handling.
std::string iconvOracle(const char* to, const char* from, const std::string& in) {
    iconv_t cd = iconv_open(to, from);
    std::string out(in.size() * 4 + 8, '\0');
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    EXPECT_NE(rc, static_cast<size_t>(-1)) << in;
    out.resize(out.size() - dstLeft);
    return out;
}

struct Case {
    const char* utf8;
    const char* sjisHex;  // expected CP932 bytes
};

std::string hex(const std::string& s) {
    static const char* d = "0123456789ABCDEF";
    std::string h;
    for (unsigned char c : s) {
        h += d[c >> 4];
        h += d[c & 15];
    }
    return h;
}

TEST(Sjis, RoundTripsAgreeWithIconv) {
    const Case cases[] = {
        {"Tavimora", "546176696D6F7261"},
        {"番組表", "94D49167955C"},              // 表 has the 0x5C trail byte,
        {"ｱｲｳｴｵﾞﾟ", "B1B2B3B4B5DEDF"},           // half-width katakana are single bytes
        {"①㈱№", "8740878A8782"},                // NEC special characters
        {"髙﨑", "FBFCFAB1"},                    // IBM extensions
        {"予約一覧～", "975C96F188EA97978160"},  // wave dash
        {"", ""},
    };
    for (const Case& c : cases) {
        SjisString sjis = utf8ToSjisStrict(c.utf8);
        EXPECT_EQ(hex(sjis), c.sjisHex) << c.utf8;
        EXPECT_EQ(sjis, iconvOracle("CP932", "UTF-8", c.utf8)) << c.utf8;
        EXPECT_EQ(sjisToUtf8(sjis), iconvOracle("UTF-8", "CP932", sjis)) << c.utf8;
        EXPECT_EQ(sjisToUtf8(sjis), c.utf8);
    }
}

TEST(Sjis, CharactersCp932LacksAreReplacedAndCounted) {
    size_t replaced = 0;
    // "€" and an emoji have no CP932 code: each becomes "?" and is counted.
    SjisString s = utf8ToSjis("a€b🍣c", &replaced);
    EXPECT_EQ(s, "a?b?c");
    EXPECT_EQ(replaced, 2u);
    EXPECT_THROW(utf8ToSjisStrict("a€b"), ConvertError);
    EXPECT_THROW(J("🍣"), ConvertError);

    // Invalid UTF-8 is not dropped either.
    utf8ToSjis("x\xC3", &replaced);
    EXPECT_EQ(replaced, 1u);
}

TEST(Sjis, InvalidCp932BytesBecomeReplacementCharacters) {
    size_t replaced = 0;
    // 0xA0 is unassigned, 0x81 at the end is a lone lead byte.
    std::string u = sjisToUtf8(std::string("a\xA0"
                                           "b\x81",
                                           4),
                               &replaced);
    EXPECT_EQ(u,
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");
    EXPECT_EQ(replaced, 2u);
}

}  // namespace
