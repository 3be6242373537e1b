// tavimora-cli fetch: one request through the program's own HTTP client, to check that
// a recorder or guide site answers. Prints the page as the readers see it, in UTF-8.

#include <chrono>
#include <iostream>

#include "cli/cli.h"
#include "net/http_client.h"
#include "runtime/headless_loop.h"

namespace {

SjisString toSjis(const std::string& utf8, const char* what) {
    try {
        return utf8ToSjisStrict(utf8);
    } catch (const ConvertError&) {
        throw CliError{std::string(what) + " has characters that Shift-JIS cannot hold"};
    }
}

int runFetch(const CliArgs& args) {
    const std::vector<std::string> valued{"--user", "--password", "--post", "--data-dir"};
    std::vector<std::string> positionals = positionalArguments(args, valued);
    if (positionals.size() != 1) throw CliError{"give exactly one URL"};
    const std::string& url = positionals.front();
    bool isPost = hasFlag(args, "--post");
    SjisString user = toSjis(optionValue(args, "--user"), "--user");
    SjisString password = toSjis(optionValue(args, "--password"), "--password");
    SjisString data = toSjis(optionValue(args, "--post"), "--post");
    (void)optionValue(args, "--data-dir");  // accepted like every verb; no data file is used

    SjisString sjisUrl = toSjis(url, "the URL");
    UrlParts parts = splitHttpUrl(sjisUrl);
    if (parts.host.empty()) throw CliError{"no host in URL '" + url + "'"};
    if (isPost && !parts.query.empty())
        throw CliError{"a URL with a query cannot be combined with --post"};
    // The client takes a base address and a path without its leading "/".
    SjisString host = parts.scheme + "://" + parts.host;
    SjisString path = parts.path.substr(1);

    HeadlessLoop loop;
    HttpClient http(loop);
    http.setConvertEuc(hasFlag(args, "--euc"));
    bool done = false;
    bool failed = false;
    SjisString page;
    http.onReceive = [&](HttpClient&, const SjisString& text) {
        page = text;
        done = true;
    };
    http.onError = [&](HttpClient&) {
        failed = true;
        done = true;
    };
    if (isPost)
        http.put(parts.port, host, data, password, user, path);
    else
        http.get(parts.port, host, parts.query, password, user, path);

    // The client gives up by itself after 5 s without progress; this only bounds a
    // server that keeps trickling bytes.
    if (!loop.runUntil([&] { return done; }, std::chrono::minutes(5))) {
        std::cerr << "tavimora-cli fetch: " << url << ": no complete answer within 5 minutes\n";
        return 1;
    }
    if (failed) {
        std::cerr << "tavimora-cli fetch: " << url << ": no page: " << http.errorText() << "\n";
        return 1;
    }
    std::cout << sjisToUtf8(page);
    std::cout.flush();
    return std::cout ? 0 : 1;
}

CliRegistrar reg{{"fetch",
                  "fetch URL [--user U --password P] [--post DATA] [--euc]: print one page "
                  "as the program receives it (UTF-8)",
                  &runFetch}};

}  // namespace
