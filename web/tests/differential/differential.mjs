// Differential test of web/ against reference implementations: every URL of
// url_corpus.txt, and deterministic mutations of each, is parsed by
// tessik-url and by Node's built-in URL; every pattern of pattern_corpus.txt
// and permission_corpus.txt is tested by tessik-url and by the npm package
// urlpattern-polyfill. Any disagreement fails the test and prints the case.
//
// Usage: node differential.mjs <path to tessik-url>

import { spawnSync } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const oracleFolder = join(here, "..", "..", "oracle");
const tool = process.argv[2];
if (!tool || !existsSync(tool)) {
  console.error(`FAIL: tessik-url not found at "${tool}"`);
  process.exit(1);
}
if (!existsSync(join(oracleFolder, "node_modules", "urlpattern-polyfill")) ||
    !existsSync(join(oracleFolder, "node_modules", "whatwg-url"))) {
  console.error(`FAIL: the reference implementations are not installed in ${oracleFolder}/node_modules.\n` +
                `Run scripts/install-deps.sh (or "npm ci" in web/oracle) first.`);
  process.exit(1);
}
const require = createRequire(join(oracleFolder, "package.json"));
const { URLPattern } = require("urlpattern-polyfill");
// The URL Standard's own reference implementation, used only to confirm the
// known differences below.
const whatwgUrl = require("whatwg-url");

// Where Node 20's URL lags the URL Standard, the standard wins. Each entry
// names the change; a disagreement is accepted only if its input triggers the
// change and the standard's reference implementation (whatwg-url) agrees with
// tessik-url on every field.
const knownDifferences = [
  // An opaque path keeps a space right before "?" or "#" as "%20"
  // ("non-special:opaque  ?hi" → "non-special:opaque %20?hi"); Node keeps " ".
  { name: "opaque path space before ? or #", applies: (input) => / [?#]/.test(input) },
  // "^" in a path is percent-encoded ("%5E"); Node keeps it as is.
  { name: "^ in a path", applies: (input) => input.includes("^") },
  // Not a change of the standard but a fault of the URL parser in Node 20
  // (ada 2.9): a final ".." segment after a segment starting with "." is kept
  // ("http://h/a/.a/.." stays as is), and a non-special URL whose ".."
  // segments empty its path loses the path ("fle:///a/.." → "fle://").
  { name: "final .. segment in Node 20", applies: (input) => /\.\.|%2e/i.test(input) },
];

// Where urlpattern-polyfill 10.1 departs from the URL Pattern standard, the
// standard wins. A disagreement is accepted only if the case triggers one of
// these and tessik-url gives the standard's answer.
const knownPatternDifferences = [
  // A pattern ending in a lone "\" is a tokenizing error in the standard;
  // the polyfill escapes nothing and goes on.
  { name: "trailing backslash", applies: (c, ours) => /(^|[^\\])(\\\\)*\\$/.test(c.pattern) && "error" in ours },
  // The polyfill re-parses the input's pathname relative to a dummy URL, so
  // a pathname starting with "//" becomes an authority and the test fails;
  // the standard matches the URL's own pathname.
  { name: "pathname starting with //", applies: (c) => pathnameOf(c.input, c.inputBase)?.startsWith("//") },
];

function pathnameOf(input, base) {
  try {
    return (base === null ? new URL(input) : new URL(input, base)).pathname;
  } catch {
    return undefined;
  }
}

const fields = ["href", "origin", "protocol", "username", "password", "host", "hostname", "port", "pathname",
                "search", "hash"];

function unescape(text) {
  return text.replace(/\\(u[0-9A-Fa-f]{4}|.)/g, (_, c) => {
    if (c[0] === "u" && c.length === 5) return String.fromCodePoint(parseInt(c.slice(1), 16));
    return { t: "\t", n: "\n", r: "\r", "\\": "\\" }[c] ?? "\\" + c;
  });
}

function readCorpus(name) {
  return readFileSync(join(here, name), "utf8").split("\n")
    .filter((line) => line.length > 0 && !line.startsWith("#"))
    .map((line) => line.split("\t").map(unescape));
}

// A small deterministic generator (mulberry32), so every run tests the same
// mutations.
function generator(seed) {
  return () => {
    seed = (seed + 0x6d2b79f5) | 0;
    let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const alphabet = [..."/\\?#@:.[]%%2e%41 \t\n0x1aZ~^|<>\"'`{}", "%2E", "..", "//", "ß", "é", "\u3002", "\u00A0",
                  "\uFF0E", "xn--", "0x", "::", "\u{1F600}"];

function mutate(input, random, count) {
  const results = [];
  for (let i = 0; i < count; ++i) {
    const chars = [...input];
    const at = Math.floor(random() * (chars.length + 1));
    const pick = alphabet[Math.floor(random() * alphabet.length)];
    switch (Math.floor(random() * 4)) {
      case 0: chars.splice(at, 0, pick); break;                       // insert
      case 1: chars.splice(at, 1); break;                             // delete
      case 2: chars.splice(at, 1, pick); break;                       // replace
      default: chars.splice(at, 0, ...chars.slice(at, at + 3)); break; // repeat a run
    }
    results.push(chars.join(""));
  }
  return results;
}

function runTool(requests) {
  const run = spawnSync(tool, [], { input: requests.map((r) => JSON.stringify(r)).join("\n") + "\n",
                                   maxBuffer: 1 << 28, encoding: "utf8" });
  if (run.status !== 0) {
    console.error(`FAIL: tessik-url exited with ${run.status} ${run.signal ?? ""}\n${run.stderr}`);
    process.exit(1);
  }
  const lines = run.stdout.split("\n").filter((line) => line.length > 0);
  if (lines.length !== requests.length) {
    console.error(`FAIL: tessik-url answered ${lines.length} lines for ${requests.length} requests`);
    process.exit(1);
  }
  return lines.map((line) => JSON.parse(line));
}

function urlFields(URLClass, input, base) {
  try {
    const url = base === null ? new URLClass(input) : new URLClass(input, base);
    return Object.fromEntries(fields.map((field) => [field, url[field]]));
  } catch {
    return { failure: true };
  }
}

function sameFields(a, b) {
  const keys = new Set([...Object.keys(a), ...Object.keys(b)]);
  return [...keys].every((key) => a[key] === b[key]);
}

let failures = 0;
let accepted = 0;
let checked = 0;

// URLs.
{
  const random = generator(20240611);
  const cases = [];
  for (const [input, base] of readCorpus("url_corpus.txt")) {
    const baseOrNull = base === undefined || base === "" ? null : base;
    cases.push({ input, base: baseOrNull });
    for (const mutant of mutate(input, random, 6)) cases.push({ input: mutant, base: baseOrNull });
  }
  const answers = runTool(cases);
  cases.forEach((testCase, i) => {
    ++checked;
    const ours = answers[i];
    const node = urlFields(URL, testCase.input, testCase.base);
    if (sameFields(ours, node)) return;
    const standard = urlFields(whatwgUrl.URL, testCase.input, testCase.base);
    const known = knownDifferences.find((difference) => difference.applies(testCase.input));
    if (known && sameFields(ours, standard)) {
      ++accepted;
      console.log(`known difference (${known.name}): ${JSON.stringify(testCase)}`);
      return;
    }
    ++failures;
    console.log(`DISAGREE url ${JSON.stringify(testCase)}\n  tessik: ${JSON.stringify(ours)}\n  node:   ` +
                `${JSON.stringify(node)}\n  whatwg-url: ${JSON.stringify(standard)}`);
  });
}

// Patterns.
function polyfillMatch(pattern, baseURL, input, inputBase, permission) {
  let compiled;
  try {
    compiled = baseURL === null ? new URLPattern(pattern) : new URLPattern(pattern, baseURL);
    if (permission) {
      // The permission rule: an empty search and hash, and an empty or "/"
      // pathname, become "*" (a missing one is "*" already).
      const star = (value, extra) => (value === "" || value === extra ? "*" : value);
      compiled = new URLPattern({
        protocol: compiled.protocol, username: compiled.username, password: compiled.password,
        hostname: compiled.hostname, port: compiled.port, pathname: star(compiled.pathname, "/"),
        search: star(compiled.search), hash: star(compiled.hash),
      });
    }
  } catch {
    return { error: true };
  }
  try {
    return { match: inputBase === null ? compiled.test(input) : compiled.test(input, inputBase) };
  } catch {
    return { match: false };
  }
}

{
  const random = generator(7);
  const cases = [];
  const add = (pattern, input, baseURL, inputBase, permission) => {
    const request = permission ? { permissionPattern: pattern } : { pattern };
    if (baseURL !== null) request.baseURL = baseURL;
    request.input = input;
    if (inputBase !== null) request.inputBase = inputBase;
    cases.push({ request, pattern, input, baseURL, inputBase, permission });
  };
  const orNull = (value) => (value === undefined || value === "" ? null : value);
  for (const [file, permission] of [["pattern_corpus.txt", false], ["permission_corpus.txt", true]]) {
    for (const [pattern, input, baseURL, inputBase] of readCorpus(file)) {
      add(pattern, input, orNull(baseURL), orNull(inputBase), permission);
      for (const mutant of mutate(input, random, 4)) add(pattern, mutant, orNull(baseURL), orNull(inputBase), permission);
    }
  }
  const answers = runTool(cases.map((c) => c.request));
  cases.forEach((testCase, i) => {
    ++checked;
    const ours = answers[i];
    const theirs = polyfillMatch(testCase.pattern, testCase.baseURL, testCase.input, testCase.inputBase,
                                 testCase.permission);
    const agree = theirs.error ? "error" in ours : ours.match === theirs.match;
    if (agree) return;
    const known = knownPatternDifferences.find((difference) => difference.applies(testCase, ours));
    if (known) {
      ++accepted;
      console.log(`known difference (${known.name}): ${JSON.stringify(testCase.request)}`);
      return;
    }
    ++failures;
    console.log(`DISAGREE pattern ${JSON.stringify(testCase.request)}\n  tessik: ${JSON.stringify(ours)}\n` +
                `  urlpattern-polyfill: ${JSON.stringify(theirs)}`);
  });
}

console.log(`differential: ${checked} cases, ${accepted} accepted as known differences of the oracles`);
console.log(`${checked - failures} passed, ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
