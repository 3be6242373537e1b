#include <curl/curl.h>
#include <gtest/gtest.h>
#include <iconv.h>

#include <cctype>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "base/sjis_text.h"
#include "net/page_scanning.h"

namespace {

std::string hex(std::string_view s) {
    static const char* d = "0123456789ABCDEF";
    std::string h;
    for (unsigned char c : s) {
        if (!h.empty()) h += ' ';
        h += d[c >> 4];
        h += d[c & 15];
    }
    return h;
}

std::string bytes(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s += static_cast<char>(b);
    return s;
}

TEST(Scan, CutAfterReturnsThePositionAndKeepsTheRest) {
    struct Case {
        const char* marker;
        const char* text;
        size_t position;
        const char* rest;
    } cases[] = {
        {"b", "abcb", 2, "cb"},   {"abcb", "abcb", 1, ""},
        {"x", "abcb", 0, "abcb"}, {"", "abcb", 0, "abcb"},  // an empty marker is never found
        {"B", "abcb", 0, "abcb"},                           // case-sensitive
        {"b", "", 0, ""},
    };
    for (const Case& c : cases) {
        std::string_view text = c.text;
        EXPECT_EQ(cutAfter(c.marker, text), c.position) << c.marker << " in " << c.text;
        EXPECT_EQ(text, c.rest) << c.marker << " in " << c.text;
    }
}

TEST(Scan, SplitAtGivesTheTextBeforeAndConsumesTheMarker) {
    std::string_view text = "key=value=x";
    EXPECT_EQ(splitAt("=", text), "key");
    EXPECT_EQ(text, "value=x");
    EXPECT_EQ(splitAt(";", text), "");
    EXPECT_EQ(text, "value=x");
    EXPECT_EQ(splitAt("", text), "");
    EXPECT_EQ(text, "value=x");
    EXPECT_EQ(splitAt("v", text), "");  // found first: nothing before it
    EXPECT_EQ(text, "alue=x");
}

TEST(Scan, TakeBetweenWalksRepeatedElements) {
    std::string_view text = "x<td>1</td><td>2</td>";
    EXPECT_EQ(takeBetween("<td", "</td>", text), ">1");
    EXPECT_EQ(text, "<td>2</td>");
    EXPECT_EQ(takeBetween("<td", "</td>", text), ">2");
    EXPECT_EQ(text, "");
    EXPECT_EQ(takeBetween("<td", "</td>", text), "");
}

TEST(Scan, TakeBetweenEdgeCases) {
    struct Case {
        const char* start;
        const char* end;
        const char* text;
        const char* between;
        const char* rest;
    } cases[] = {
        {"[", "]", "ab]cd", "ab", "cd"},  // absent start: end searched in the whole text
        {"<a>", "", "x<a>yz", "", "yz"},  // empty end: a skip to the start marker
        {"", "</b>", "bold</b>tail", "bold", "tail"},  // empty start: up to the end marker
        {"<a>", "</a>", "x<a>open", "", "open"},       // no end: text keeps the first cut
        {"<a>", "</a>", "plain", "", "plain"},
        {"<a>", "</a>", "<a></a>", "", ""},
        {"AA", "AA", "AAAAAA", "", "AA"},
    };
    for (const Case& c : cases) {
        std::string_view text = c.text;
        EXPECT_EQ(takeBetween(c.start, c.end, text), c.between) << c.text;
        EXPECT_EQ(text, c.rest) << c.text;
    }
}

TEST(Scan, PeekBetweenLeavesTheTextAlone) {
    struct Case {
        const char* start;
        const char* end;
        const char* text;
        const char* between;
    } cases[] = {
        {"<b>", "</b>", "x<b>bold</b>y", "bold"},
        {"<b>", "</b>", "x<b>bold", "bold"},  // no end marker: the rest of the text
        {"<i>", "</i>", "x<b>bold", ""},
        {"", "</b>", "x<b>bold</b>", ""},  // empty start marker: not found
        {"var a=", ";", "var b=2;\nvar a=1;", "1"},
        {"<b>", "", "x<b>bold</b>", "bold</b>"},
    };
    for (const Case& c : cases) {
        const std::string text = c.text;
        EXPECT_EQ(peekBetween(c.start, c.end, text), c.between) << c.text;
        EXPECT_EQ(text, c.text);
    }
}

TEST(Scan, TextBeforeAndFromSecondMatch) {
    EXPECT_EQ(textBefore("<", "abc"), "abc");
    EXPECT_EQ(textBefore("<", "ab<c<d"), "ab");
    EXPECT_EQ(textBefore("", "abc"), "abc");

    SjisString result;
    EXPECT_TRUE(fromSecondMatch("<tr", "a<tr>1<tr>2", result));
    EXPECT_EQ(result, "<tr>2");
    EXPECT_FALSE(fromSecondMatch("<tr", "a<tr>1", result));
    EXPECT_EQ(result, "a<tr>1");
    EXPECT_FALSE(fromSecondMatch("<tr", "none", result));
    EXPECT_EQ(result, "none");
    EXPECT_FALSE(fromSecondMatch("", "a<tr>1<tr>2", result));
    EXPECT_EQ(result, "a<tr>1<tr>2");
    EXPECT_TRUE(fromSecondMatch("aa", "aaaa", result));  // occurrences do not overlap
    EXPECT_EQ(result, "aa");

    // The view form walks a text from match to match within it.
    const std::string_view text = "x<tr>1<tr>2<tr>3";
    std::string_view step = text;
    std::vector<std::string_view> walk;
    while (fromSecondMatch("<tr", step, step)) walk.push_back(step);
    EXPECT_EQ(walk, (std::vector<std::string_view>{"<tr>2<tr>3", "<tr>3"}));
    EXPECT_EQ(walk.back().data() + walk.back().size(), text.data() + text.size());
}

TEST(Scan, JoinQueryJoinsWithoutEscaping) {
    EXPECT_EQ(joinQuery({"Decode=S", "bExec=ON"}), "Decode=S&bExec=ON");
    EXPECT_EQ(joinQuery({}), "");
    EXPECT_EQ(joinQuery({"a b=&"}), "a b=&");
    EXPECT_EQ(joinQuery({"", ""}), "&");
}

TEST(Scan, UrlEncodeExamples) {
    EXPECT_EQ(urlEncode("a b"), "a%20b");
    EXPECT_EQ(urlEncode(J("あ")), "%82%A0");
    EXPECT_EQ(urlEncode("A-1"), "A%2D1");
    EXPECT_EQ(urlEncode("-._~+"), "%2D%2E%5F%7E%2B");
    // "ア" is 83 41: the trail byte is the letter "A" but is encoded with its lead byte.
    EXPECT_EQ(urlEncode(J("アA")), "%83%41A");
    // Half-width katakana are single bytes: encoded, and the next byte stays literal.
    EXPECT_EQ(urlEncode(J("ｱA")), "%B1A");
    // A lead byte's trail may itself look like a lead byte; it does not force the next.
    EXPECT_EQ(urlEncode(bytes({0x82, 0x82, 'A'})), "%82%82A");
    EXPECT_EQ(urlEncode(""), "");
}

// Oracle: libcurl's escaping. It keeps "-._~" as they are and knows nothing of Shift-JIS,
// so it agrees with ours wherever neither occurs; and its unescaping must give back the
// original bytes of everything we encode.
TEST(Scan, UrlEncodeAgreesWithCurl) {
    CURL* curl = curl_easy_init();
    ASSERT_NE(curl, nullptr);
    auto curlEscape = [&](const std::string& s) {
        char* e = curl_easy_escape(curl, s.data(), static_cast<int>(s.size()));
        std::string out = e;
        curl_free(e);
        return out;
    };
    auto curlUnescape = [&](const std::string& s) {
        int n = 0;
        char* u = curl_easy_unescape(curl, s.data(), static_cast<int>(s.size()), &n);
        std::string out(u, static_cast<size_t>(n));
        curl_free(u);
        return out;
    };
    auto isUnreservedMark = [](int c) { return c == '-' || c == '.' || c == '_' || c == '~'; };
    auto isLead = [](int c) { return (c >= 0x80 && c <= 0x9F) || c >= 0xE0; };

    int agreed = 0;
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            std::string s = bytes({a, b});
            std::string ours = urlEncode(s);
            ASSERT_EQ(curlUnescape(ours), s) << hex(s);
            for (char c : ours) ASSERT_TRUE(isalnum(static_cast<unsigned char>(c)) || c == '%');
            if (!isUnreservedMark(a) && !isUnreservedMark(b) && !isLead(a)) {
                ASSERT_EQ(ours, curlEscape(s)) << hex(s);
                ++agreed;
            }
        }
    }
    EXPECT_GT(agreed, 40000);

    std::mt19937 random(7);
    for (int i = 0; i < 2000; ++i) {
        std::string s(random() % 40, '\0');
        for (char& c : s) c = static_cast<char>(random() % 256);
        ASSERT_EQ(curlUnescape(urlEncode(s)), s) << hex(s);
    }
    curl_easy_cleanup(curl);
}

TEST(Scan, EucToSjisExamples) {
    EXPECT_EQ(hex(eucToSjis(bytes({0xA4, 0xA2}))), "82 A0");
    EXPECT_EQ(hex(eucToSjis(bytes({0x8E, 0xB1}))), "B1");
    EXPECT_EQ(hex(eucToSjis(bytes({0xA4, 0xA2, 0x8E, 0xB1, 'x'}))), "82 A0 B1 78");
    EXPECT_EQ(hex(eucToSjis(bytes({0x8F, 'a'}))), "8F 61");  // three-byte codes are not known
    EXPECT_EQ(eucToSjis("<td>plain</td>"), "<td>plain</td>");
    // A stray high byte never swallows the marker after it, nor vanishes at the end.
    EXPECT_EQ(hex(eucToSjis(bytes({0xA4, '<', 0xA4}))), "A4 3C A4");
    EXPECT_EQ(hex(eucToSjis(bytes({'a', 0x8E}))), "61 8E");
}

std::string iconvEucToCp932(const std::string& in, bool* ok) {
    iconv_t cd = iconv_open("CP932", "EUC-JP");
    std::string out(16, '\0');
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    *ok = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1);
    iconv_close(cd);
    out.resize(out.size() - dstLeft);
    return out;
}

// Oracle: iconv's EUC-JP -> CP932 on every two-byte JIS X 0208 code it knows and on
// every half-width katakana.
TEST(Scan, EucToSjisAgreesWithIconv) {
    int compared = 0;
    for (int c1 = 0xA1; c1 <= 0xFE; ++c1) {
        for (int c2 = 0xA1; c2 <= 0xFE; ++c2) {
            std::string euc = bytes({c1, c2});
            bool ok = false;
            std::string expected = iconvEucToCp932(euc, &ok);
            if (!ok) continue;  // not a character of JIS X 0208
            ASSERT_EQ(hex(eucToSjis(euc)), hex(expected)) << hex(euc);
            ++compared;
        }
    }
    EXPECT_EQ(compared, 6879);  // every character of JIS X 0208
    for (int b = 0xA1; b <= 0xDF; ++b) {
        std::string euc = bytes({0x8E, b, 'z'});
        bool ok = false;
        std::string expected = iconvEucToCp932(euc, &ok);
        ASSERT_TRUE(ok) << hex(euc);
        EXPECT_EQ(hex(eucToSjis(euc)), hex(expected));
    }
}

TEST(Scan, DecodeBasicEntitiesDecodesThreeEntitiesOnce) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"a &amp;lt; b", "a &lt; b"},
        {"&lt;td&gt;", "<td>"},
        {"R&amp;B", "R&B"},
        {"&quot;&nbsp;&#38;", "&quot;&nbsp;&#38;"},  // nothing else is decoded
        {"&amp;amp;", "&amp;"},
        {"&lt&gt;", "&lt>"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(decodeBasicEntities(c.in), c.out) << c.in;
}

}  // namespace

// Script strings: the escaped text ends at its own closing quote, and a Shift-JIS
// character whose second byte is a backslash ("ソ" is 0x83 0x5C) neither escapes nor is
// escaped.
TEST(Scan, ScriptStringsRoundTrip) {
    const SjisString sjisBackslash = "\x83\x5C";  // ソ
    struct Case {
        SjisString text;
        SjisString escaped;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"a\"b", "a\\\"b"},
        {"back\\slash", "back\\\\slash"},
        {"it's", "it\\'s"},
        {"one\r\ntwo\tthree", "one\\r\\ntwo\\tthree"},
        {sjisBackslash, sjisBackslash},
        {sjisBackslash + "\"", sjisBackslash + "\\\""},
        {"\\" + sjisBackslash, "\\\\" + sjisBackslash},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.escaped);
        EXPECT_EQ(escapeScriptString(c.text), c.escaped);
        EXPECT_EQ(unescapeScriptString(c.escaped), c.text);
        const SjisString page = c.escaped + "\";var next = \"x\";";
        EXPECT_EQ(scriptStringEnd(page), c.escaped.size());
        EXPECT_EQ(peekScriptString("var a = \"", "var a = \"" + page), c.text);
        const SjisString assignment = "= \"" + page;
        std::string_view rest = assignment;
        EXPECT_EQ(takeScriptString(rest), c.text);
        EXPECT_EQ(rest, ";var next = \"x\";");
    }
    EXPECT_EQ(scriptStringEnd("no end \\\""), std::string_view::npos);
    // A stray lead byte does not swallow the closing quote.
    EXPECT_EQ(scriptStringEnd("e\x9e\"4\""), 2u);
    EXPECT_EQ(scriptStringValue("a &amp;lt; \\\"b\\\""), "a &lt; \"b\"");
}
