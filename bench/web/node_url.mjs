// Times Node's built-in URL on the benchmark corpus: prints URLs per second.
// Usage: node node_url.mjs <urls.txt> [seconds]
import { readFileSync } from "node:fs";

const urls = readFileSync(process.argv[2], "utf8").split("\n").filter((line) => line.length > 0);
const seconds = Number(process.argv[3] ?? 2);
let sink = 0;
const parseAll = () => {
  for (const input of urls) {
    try {
      sink += new URL(input).href.length;
    } catch {
      sink += 1;
    }
  }
};
for (let i = 0; i < 200; ++i) parseAll(); // warm up the JIT
let parsed = 0;
const start = process.hrtime.bigint();
const limit = start + BigInt(Math.round(seconds * 1e9));
let now = start;
while (now < limit) {
  parseAll();
  parsed += urls.length;
  now = process.hrtime.bigint();
}
const elapsed = Number(now - start) / 1e9;
console.log(JSON.stringify({ urls_per_second: parsed / elapsed, sink }));
