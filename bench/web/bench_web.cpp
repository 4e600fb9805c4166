// Throughput of the URL parser, the URL Pattern test and the glob matcher.
// The URL corpus is urls.txt beside this file (or the file named by the
// TESSIK_BENCH_URLS environment variable); run.sh sets Node's URL beside it.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "web/glob.h"
#include "web/url.h"
#include "web/url_pattern.h"

namespace {

using tessik::web::Url;
using tessik::web::UrlPattern;

// The lines are read once, on the first call, and kept for the whole run; callers fetch them
// before their timed loop, so file reading is not measured.
const std::vector<std::string>& corpus() {
    static const std::vector<std::string> lines = [] {
        const char* path = std::getenv("TESSIK_BENCH_URLS");
        // The environment variable wins; otherwise the macro of the same name, which the build has
        // to define as a path, is used.
        std::ifstream file(path != nullptr ? path : TESSIK_BENCH_URLS);
        std::vector<std::string> result;
        for (std::string line; std::getline(file, line);) {
            if (!line.empty()) result.push_back(line);
        }
        return result;
    }();
    return lines;
}

void BM_UrlParse(benchmark::State& state) {
    const auto& urls = corpus();
    for (auto _ : state) {
        for (const std::string& input : urls) benchmark::DoNotOptimize(Url::parse(input));
    }
    // One iteration parses the whole corpus, so the item count is multiplied by its size to give a
    // rate per URL.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * urls.size()));
    state.SetLabel("URLs");
}
BENCHMARK(BM_UrlParse);

const std::vector<Url>& app_urls() {
    static const std::vector<Url> urls = [] {
        std::vector<Url> result;
        for (const char* text : {"https://app.example.com/", "https://app.example.com/deep/link?x=1#top",
                                 "https://evil.example.com/", "http://app.example.com/x"}) {
            // Each text added here must parse, as the result is dereferenced at once.
            result.push_back(*Url::parse(text));
        }
        return result;
    }();
    return urls;
}

// The pattern is compiled and the URLs are parsed before the loop, which leaves only the test
// itself in the timing.
void BM_UrlPatternTestParsedUrl(benchmark::State& state) {
    const UrlPattern pattern = *UrlPattern::compile("https://app.example.com/*");
    const auto& urls = app_urls();
    for (auto _ : state) {
        for (const Url& url : urls) benchmark::DoNotOptimize(pattern.test(url));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * urls.size()));
}
BENCHMARK(BM_UrlPatternTestParsedUrl);

void BM_UrlPatternTestWithRegexpGroup(benchmark::State& state) {
    // The group accepts digits only, so 12345 in the URL below satisfies it.
    const UrlPattern pattern = *UrlPattern::compile("https://app.example.com/books/:id(\\d+)");
    const Url url = *Url::parse("https://app.example.com/books/12345");
    for (auto _ : state) benchmark::DoNotOptimize(pattern.test(url));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UrlPatternTestWithRegexpGroup);

void BM_UrlPatternTestString(benchmark::State& state) {
    const UrlPattern pattern = *UrlPattern::compile("https://app.example.com/*");
    // Passes text instead of a parsed Url, so the cost of handling the text falls inside the timed
    // loop.
    for (auto _ : state) benchmark::DoNotOptimize(pattern.test("https://app.example.com/deep/link?x=1#top"));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UrlPatternTestString);

void BM_GlobMatch(benchmark::State& state) {
    for (auto _ : state) {
        // For a match the first star has to cover docs and the second a/b/report, slashes
        // included.
        benchmark::DoNotOptimize(tessik::web::glob_match("https://*.example.com/*.pdf",
                                                         "https://docs.example.com/a/b/report.pdf"));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GlobMatch);

}  // namespace

BENCHMARK_MAIN();
