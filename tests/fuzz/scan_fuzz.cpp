// Scanning helpers and page processing on arbitrary bytes: no crash, no endless walk,
// and the invariants the readers rely on.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/sjis_text.h"
#include "net/page_scanning.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    // The first bytes choose two markers; the rest is the page.
    size_t a = size > 0 ? data[0] % 4 : 0;
    size_t b = size > 1 ? data[1] % 4 : 0;
    std::string_view rest = input.substr(size > 2 ? 2 : size);
    std::string_view start = rest.substr(0, std::min(a, rest.size()));
    std::string_view end = rest.substr(start.size(), std::min(b, rest.size() - start.size()));
    std::string_view page = rest.substr(start.size() + end.size());

    std::string_view walk = page;
    for (;;) {
        size_t before = walk.size();
        SjisString item = takeBetween(start, end, walk);
        if (walk.size() > before || item.size() > before) std::abort();
        if (item.empty() && walk.size() == before) break;  // nothing consumed: the walk ends
        if (walk.data() + walk.size() != page.data() + page.size()) std::abort();
    }
    SjisString peek = peekBetween(start, end, page);
    if (peek.size() > page.size()) std::abort();
    if (textBefore(start, page).size() > page.size()) std::abort();
    SjisString second;
    fromSecondMatch(start, page, second);
    std::string_view cut = page;
    size_t p = cutAfter(start, cut);
    if (p != 0 && page.substr(p - 1, start.size()) != start) std::abort();

    SjisString sjis = eucToSjis(page);
    if (sjis.size() > page.size()) std::abort();
    SjisString decoded = decodeBasicEntities(page);
    if (decoded.size() > page.size()) std::abort();
    std::string encoded = urlEncode(page);
    if (encoded.size() < page.size() || encoded.size() > 3 * page.size()) std::abort();
    return 0;
}
