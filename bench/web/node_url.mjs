// Times Node's built-in URL on the benchmark corpus: prints URLs per second
// of the process's CPU time, which is what the C++ benchmark beside it counts,
// so that a busy machine slows neither side's figure more than the other's.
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
const cpuSeconds = (usage) => (usage.user + usage.system) / 1e6;
let parsed = 0;
const start = process.cpuUsage();
let elapsed = 0;
while (elapsed < seconds) {
  parseAll();
  parsed += urls.length;
  elapsed = cpuSeconds(process.cpuUsage(start));
}
console.log(JSON.stringify({ urls_per_second: parsed / elapsed, sink }));
