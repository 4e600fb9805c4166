#!/usr/bin/env bash
# Parse throughput of tessik's URL parser beside Node's URL on the same corpus,
# in the same run, and the URL Pattern test rate.
# Usage: bench/web/run.sh [build folder]   (default: build/dev)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../../build/dev}"
bench="$build/bench/web/bench_web"
if [ ! -x "$bench" ]; then
  echo "bench_web not found at $bench: configure with -DTESSIK_BUILD_BENCHMARKS=ON and build bench_web" >&2
  exit 1
fi
corpus="$here/urls.txt"
json="$(mktemp)"
trap 'rm -f "$json"' EXIT
TESSIK_BENCH_URLS="$corpus" "$bench" --benchmark_format=json --benchmark_min_time=1 >"$json"
node_rate="$(node "$here/node_url.mjs" "$corpus" 2)"
node - "$json" "$node_rate" <<'JS'
const [json, nodeLine] = process.argv.slice(2);
const report = JSON.parse(require("fs").readFileSync(json, "utf8"));
const rate = (name) => report.benchmarks.find((b) => b.name === name).items_per_second;
const ours = rate("BM_UrlParse");
const node = JSON.parse(nodeLine).urls_per_second;
const fmt = (n) => Math.round(n).toLocaleString("en-US");
console.log(`URL parse over bench/web/urls.txt (${report.context.num_cpus} CPUs)`);
console.log(`  tessik Url::parse   ${fmt(ours)} URLs/s`);
console.log(`  Node ${process.version} URL  ${fmt(node)} URLs/s`);
console.log(`  ratio tessik/Node   ${(ours / node).toFixed(2)} (of the rates: above 1 is faster)`);
console.log(`  time per URL        ${(1e9 / ours).toFixed(0)} ns beside ${(1e9 / node).toFixed(0)} ns: ` +
            `${(node / ours).toFixed(2)}x Node's time`);
console.log(`URLPattern "https://app.example.com/*" test`);
console.log(`  parsed Url          ${fmt(rate("BM_UrlPatternTestParsedUrl"))} tests/s`);
console.log(`  string input        ${fmt(rate("BM_UrlPatternTestString"))} tests/s (parse included)`);
console.log(`  regexp group        ${fmt(rate("BM_UrlPatternTestWithRegexpGroup"))} tests/s`);
console.log(`glob_match            ${fmt(rate("BM_GlobMatch"))} matches/s`);
JS
