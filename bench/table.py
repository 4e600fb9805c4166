"""Runs every benchmark against its reference in one go and prints one
table. Started by bench/run, which builds the program and the benchmarks
and sets up what the end-to-end harness reads.

Every ratio is Tessik's cost over the reference's (time per operation or
memory): below 1 Tessik is faster or leaner."""
import argparse
import importlib.util
import json
import os
import re
import subprocess
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

import start_and_memory as startup  # noqa: E402

BUILD = Path(os.environ["TESSIK_BENCH_BUILD"])
BARE_WINDOW = BUILD / "bench" / "bare_window" / "bare_window"
SECTIONS = ("start", "bridge", "events", "permissions", "web")
# Keys of a Google Benchmark JSON entry that are not user counters.
BENCHMARK_KEYS = {"name", "family_index", "per_family_instance_index", "run_name", "run_type", "repetitions",
                  "repetition_index", "threads", "iterations", "real_time", "cpu_time", "time_unit",
                  "aggregate_name", "aggregate_unit", "label", "error_occurred", "error_message"}
TO_NS = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}


def progress(text):
    print(text, file=sys.stderr, flush=True)


def ratio(ours, reference):
    return f"{ours / reference:.2f}x" if reference else "-"


def build_type():
    """The build's type as its CMake cache says, for the table's heading."""
    cache = (BUILD / "CMakeCache.txt").read_text(errors="replace")
    found = re.search(r"^CMAKE_BUILD_TYPE:STRING=(.*)$", cache, re.MULTILINE)
    return found.group(1) if found and found.group(1) else "unnamed"


def load_module(name, path):
    # Both benchmark folders have a bench.py: each is loaded by its path.
    found = importlib.util.spec_from_file_location(name, path)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


# --- start and memory -----------------------------------------------------

def start_rows(runs):
    programs = {"tessik": startup.tessik, "bare WebKitGTK": startup.bare_window(BARE_WINDOW)}
    chromium = startup.chromium_path()
    if chromium:
        programs["Chromium --app"] = startup.chromium(chromium)
    samples = startup.compare(programs, runs, progress)
    ours = samples["tessik"]
    how = f"median of {runs} runs each, alternating"
    rows = []
    for reference in [name for name in programs if name != "tessik"] + ([] if chromium else ["Chromium --app"]):
        if reference not in samples:
            rows.append(("start", "start to page load", "", f"{reference}: not installed", "-", ""))
            rows.append(("memory", f"PSS {startup.SETTLE} s after load", "", f"{reference}: not installed", "-", ""))
            continue
        theirs = samples[reference]
        seconds, their_seconds = startup.median(ours, 0), startup.median(theirs, 0)
        rows.append(("start", "start to page load", f"{seconds:.3f} s", f"{reference} {their_seconds:.3f} s",
                     ratio(seconds, their_seconds),
                     f"{how}; ranges {spread(ours, 0, 's')} vs {spread(theirs, 0, 's')}"))
        mib, their_mib = startup.median(ours, 1), startup.median(theirs, 1)
        rows.append(("memory", f"PSS {startup.SETTLE} s after load", f"{mib:.0f} MiB", f"{reference} {their_mib:.0f} MiB",
                     ratio(mib, their_mib),
                     f"{how}, whole process tree; {parts(startup.median_sample(ours, 1))} vs "
                     f"{parts(startup.median_sample(theirs, 1))}"))
    return rows


def spread(samples, key, unit):
    values = [sample[key] for sample in samples]
    return f"{min(values):.2f}-{max(values):.2f} {unit}"


def parts(sample):
    """The biggest processes of a (seconds, MiB, {name: MiB}, ...) sample, as
    "name 123" in MiB."""
    ordered = sorted(sample[2].items(), key=lambda item: -item[1])
    return " + ".join(f"{name} {mib:.0f}" for name, mib in ordered[:3] if mib >= 1)


def at_rest_rows(minutes):
    """Each program alone in turn, idle for minutes after its page loaded."""
    idle = minutes * 60
    programs = {"tessik": startup.tessik, "bare WebKitGTK": startup.bare_window(BARE_WINDOW)}
    results = {}
    for name, launch in programs.items():
        progress(f"at rest: {name}, {minutes:g} min idle after load")
        results[name] = startup.run_once(launch, idle=idle, marks=(startup.SETTLE,))
        progress(f"at rest: {name}: {results[name][1]:.0f} MiB")
    ours, theirs = results["tessik"], results["bare WebKitGTK"]
    early, their_early = ours[3][startup.SETTLE][0], theirs[3][startup.SETTLE][0]
    return [
        ("memory", f"PSS {startup.SETTLE} s after load", f"{early:.0f} MiB", f"bare WebKitGTK {their_early:.0f} MiB",
         ratio(early, their_early), "one run each, in turn"),
        ("at rest", f"PSS after {minutes:g} min idle", f"{ours[1]:.0f} MiB", f"bare WebKitGTK {theirs[1]:.0f} MiB",
         ratio(ours[1], theirs[1]), f"one run each, in turn; {parts(ours[:3])} vs {parts(theirs[:3])}"),
    ]


# --- bridge and events, on the real program ---------------------------------

def bridge_rows():
    bench = load_module("bridge_bench", HERE / "bridge" / "bench.py")
    rows = []
    for row in bench.rows():
        if "mean_ratio" not in row:
            continue
        case = row["case"].replace("invoke ", "")
        floor_ms = 1000 / (row["per_second"] * row["mean_ratio"])
        p50 = f"{row['p50_ratio']:.2f}x" if row["p50_ratio"] is not None else "-"
        # The message path's own floor: WebKitGTK alone, carrying the bytes
        # as that path must, beside the message path's rows.
        section, what = ("bridge message", f"bare WebKitGTK {case}") if row["path"] == "bare" else \
            (f"bridge {row['path']}", f"invoke {case}")
        rows.append((section, what, f"{1000 / row['per_second']:.3f} ms/call",
                     f"fetch floor {floor_ms:.3f} ms/call", f"{row['mean_ratio']:.2f}x",
                     f"mean of {row['count']} calls; p50 {row['p50']:.2f} ms ({p50} floor), p99 {row['p99']:.2f} ms"))
        # The small call takes the routed request: its typical call, beside
        # the mean above, in the unit it is worth reading in.
        if row["path"] == "scheme" and case == "json":
            rows.append(("bridge scheme", "invoke json p50 (routed)", f"{row['p50'] * 1000:.0f} µs",
                         f"fetch floor p50 {row['floor_p50'] * 1000:.0f} µs", p50,
                         f"median of {row['count']} calls"))
    return rows


def events_rows():
    bench = load_module("events_bench", HERE / "events" / "bench.py")
    results = bench.rows()
    one = next((r for r in results if r["name"] == "events to 1"), None)
    rows = []
    for result in results:
        if "deliveriesPerSecond" in result:
            listeners = result["name"].rsplit(" ", 1)[-1]
            rows.append(("events", f"emit to {listeners} listener{'' if listeners == '1' else 's'}",
                         f"{result['perSecond']:.0f} events/s", "1 listener, per event" if one else "-",
                         ratio(one["perSecond"], result["perSecond"]) if one else "-",
                         f"{result['count']} emits; {result['deliveriesPerSecond']:.0f} deliveries/s"))
        else:
            rows.append(("events", result["name"], f"{result['perSecond']:.0f} messages/s", "-", "-",
                         f"{result['count']} messages; {result.get('mibPerSecond', 0):.1f} MiB/s"))
    return rows


# --- micro-benchmarks ----------------------------------------------------------

def google_benchmark(binary, *args, env=None):
    """The "benchmarks" entries of a Google Benchmark binary's JSON report."""
    out = subprocess.run([str(binary), "--benchmark_format=json", *args], capture_output=True, text=True,
                         check=True, env={**os.environ, **(env or {})}, timeout=600).stdout
    return json.loads(out)["benchmarks"]


def counters(entry):
    return ", ".join(f"{key} {value:g}" for key, value in entry.items()
                     if key not in BENCHMARK_KEYS and isinstance(value, (int, float)))


def permissions_rows():
    binary = BUILD / "bench" / "permissions" / "permissions_bench"
    if not binary.exists():
        return [("permissions", "check", f"not built ({binary})", "-", "-", "")]
    rows = []
    for entry in google_benchmark(binary):
        unit = TO_NS[entry.get("time_unit", "ns")]
        detail = [f"{entry['iterations']} iterations", f"real {entry['real_time'] * unit:.1f} ns"]
        if counters(entry):
            detail.append(counters(entry))
        if entry.get("error_occurred"):
            detail.append(f"error: {entry.get('error_message')}")
        rows.append(("permissions", entry["name"], f"{entry['cpu_time'] * unit:.1f} ns/check", "-", "-",
                     "; ".join(detail)))
    return rows


def web_rows():
    binary = BUILD / "bench" / "web" / "bench_web"
    corpus = HERE / "web" / "urls.txt"
    if not binary.exists():
        return [("web", "URL parse", f"not built ({binary})", "-", "-", "")]
    entries = google_benchmark(binary, "--benchmark_min_time=1", env={"TESSIK_BENCH_URLS": str(corpus)})
    node = None
    try:
        answer = subprocess.run(["node", str(HERE / "web" / "node_url.mjs"), str(corpus), "2"], capture_output=True,
                                text=True, check=True, timeout=120)
        node = json.loads(answer.stdout)["urls_per_second"]
        version = subprocess.run(["node", "--version"], capture_output=True, text=True).stdout.strip()
    except FileNotFoundError:
        pass
    rows = []
    for entry in entries:
        rate = entry.get("items_per_second")
        if not rate:
            continue
        if entry["name"] == "BM_UrlParse":
            reference = f"Node {version} URL {1e9 / node:.0f} ns/URL" if node else "Node: not installed"
            rows.append(("web", "URL parse, bench/web/urls.txt", f"{1e9 / rate:.0f} ns/URL", reference,
                         ratio(1e9 / rate, 1e9 / node) if node else "-",
                         f"{rate:,.0f} URLs/s" + (f" vs {node:,.0f}" if node else "")))
        else:
            rows.append(("web", entry["name"], f"{1e9 / rate:.0f} ns/item", "-", "-", f"{rate:,.0f}/s"))
    return rows


# --- the table -------------------------------------------------------------------

def machine_line():
    load = " ".join(Path("/proc/loadavg").read_text().split()[:3])
    return f"{os.cpu_count()} CPUs, load average {load}"


def print_table(rows):
    header = ("section", "case", "tessik", "reference", "ratio", "detail")
    widths = [max(len(str(row[i])) for row in [header, *rows]) for i in range(5)]
    for row in [header, *rows]:
        cells = [str(cell).ljust(width) for cell, width in zip(row[:5], widths)]
        cells[4] = str(row[4]).rjust(widths[4])
        print("  ".join(cells + [str(row[5])]).rstrip())


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=5, help="start runs of each program (default 5)")
    parser.add_argument("--only", default=",".join(SECTIONS), help=f"sections to run, of {','.join(SECTIONS)}")
    parser.add_argument("--at-rest", type=float, nargs="?", const=10, metavar="MINUTES",
                        help="instead: memory after MINUTES idle (default 10) beside the bare window")
    options = parser.parse_args()
    started = time.monotonic()
    before = machine_line()
    if options.at_rest is not None:
        jobs = [("at rest", lambda: at_rest_rows(options.at_rest))]
    else:
        chosen = options.only.split(",")
        unknown = set(chosen) - set(SECTIONS)
        if unknown:
            parser.error(f"unknown sections: {', '.join(sorted(unknown))}")
        jobs = [(name, job) for name, job in [("start", lambda: start_rows(options.runs)), ("bridge", bridge_rows),
                                              ("events", events_rows), ("permissions", permissions_rows),
                                              ("web", web_rows)] if name in chosen]
    rows = []
    for name, job in jobs:
        progress(f"{name}...")
        try:
            rows.extend(job())
        except (Exception, SystemExit) as error:  # one section failing leaves the others' figures
            rows.append((name, "failed", "", "", "-", str(error).strip().splitlines()[-1][:200] if str(error) else
                         type(error).__name__))
    print(f"Tessik benchmarks: {BUILD} ({build_type()} developer build), {startup.URL}")
    print(f"{before} at start, {machine_line()} at end; {time.monotonic() - started:.0f} s")
    print("ratio: Tessik's time per operation or memory over the reference's (below 1: faster or leaner)")
    print()
    print_table(rows)


if __name__ == "__main__":
    main()
