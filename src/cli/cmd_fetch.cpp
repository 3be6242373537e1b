// tavimora-cli fetch: one request through the program's own HTTP client, to check that
// a recorder or guide site answers. Prints the page as the readers see it, in UTF-8.

#include <chrono>
#include <iostream>

#include "cli/cli.h"
#include "net/http_client.h"
#include "runtime/headless_loop.h"

namespace {

SjisString ToSjis(const std::string& utf8, const char* what) {
    try {
        return Utf8ToSjisStrict(utf8);
    } catch (const ConvertError&) {
        throw CliError{std::string(what) + " has characters that Shift-JIS cannot hold"};
    }
}

int RunFetch(const CliArgs& args) {
    const std::vector<std::string> valued{"--user", "--password", "--post", "--data-dir"};
    std::vector<std::string> positionals = PositionalArguments(args, valued);
    if (positionals.size() != 1) throw CliError{"give exactly one URL"};
    const std::string& url = positionals.front();
    bool isPost = HasFlag(args, "--post");
    SjisString user = ToSjis(OptionValue(args, "--user"), "--user");
    SjisString password = ToSjis(OptionValue(args, "--password"), "--password");
    SjisString data = ToSjis(OptionValue(args, "--post"), "--post");
    (void)OptionValue(args, "--data-dir");  // accepted like every verb; no data file is used

    SjisString sjisUrl = ToSjis(url, "the URL");
    THttpUrlParts parts = SplitHttpUrl(sjisUrl);
    if (parts.Host.empty()) throw CliError{"no host in URL '" + url + "'"};
    if (isPost && !parts.Query.empty())
        throw CliError{"a URL with a query cannot be combined with --post"};
    // The client takes a base address and a path without its leading "/".
    SjisString host = parts.Scheme + "://" + parts.Host;
    SjisString path = parts.Path.substr(1);

    HeadlessLoop loop;
    THttpGetPutV http(loop);
    http.SetConvertEuc(HasFlag(args, "--euc"));
    bool done = false;
    bool failed = false;
    SjisString page;
    http.OnReceive = [&](THttpGetPutV&, const SjisString& text) {
        page = text;
        done = true;
    };
    http.OnError = [&](THttpGetPutV&) {
        failed = true;
        done = true;
    };
    if (isPost)
        http.Put(parts.Port, host, data, password, user, path);
    else
        http.Get(parts.Port, host, parts.Query, password, user, path);

    // The client gives up by itself after 5 s without progress; this only bounds a
    // server that keeps trickling bytes.
    if (!loop.RunUntil([&] { return done; }, std::chrono::minutes(5))) {
        std::cerr << "tavimora-cli fetch: " << url << ": no complete answer within 5 minutes\n";
        return 1;
    }
    if (failed) {
        std::cerr << "tavimora-cli fetch: " << url << ": no page: " << http.ErrorText() << "\n";
        return 1;
    }
    std::cout << SjisToUtf8(page);
    std::cout.flush();
    return std::cout ? 0 : 1;
}

CliRegistrar reg{{"fetch",
                  "fetch URL [--user U --password P] [--post DATA] [--euc]: print one page "
                  "as the program receives it (UTF-8)",
                  &RunFetch}};

}  // namespace
