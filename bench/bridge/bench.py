"""Drives the real program through the bridge benchmark page, once per
transport path, and prints round trips per second and p50/p99 latency next
to the floor: a bare fetch to a no-op scheme in the same web view. Where the
build has bare_message, it adds the message path's own floor: the same page
in WebKitGTK alone, carrying the bytes the way the message path must."""
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))

from page_run import run_page  # noqa: E402
from harness import CERT_DIR, PORT, TESSIK, App  # noqa: E402

BARE_MESSAGE = Path(TESSIK).parents[1] / "bench" / "bridge" / "bare_message"


def bare_message(desktop):
    return App(desktop, f"https://localhost:{PORT}/", f"{CERT_DIR}/localhost.pem", "localhost", program=BARE_MESSAGE)


# A cross-origin isolated page reads `performance.now()` to 20 µs instead
# of a whole millisecond, enough to time a single small call.
ISOLATION = [("Cross-Origin-Opener-Policy", "same-origin"), ("Cross-Origin-Embedder-Policy", "require-corp")]

PATHS = {
    # The ipc scheme answers: small JSON calls take its routed request,
    # raw bodies its fetch.
    "scheme": ("", {}),
    # The page first has the host refuse the scheme, as a blocked scheme
    # would be, so every call falls back to the message handler.
    "message": ("", {"block": 1, "mib": 30, "mib16": 4}),
}
if BARE_MESSAGE.exists():
    PATHS["bare"] = ("", {"bare": 1, "mib": 30, "mib16": 4})


def run_path(name, policy, counts):
    body = (HERE / "bench.html").read_bytes()
    hash_part = "&".join(f"{key}={value}" for key, value in counts.items())
    if hash_part:
        body = body.replace(b"location.hash.slice(1)", f'"{hash_part}"'.encode())
    headers = ISOLATION + ([("Content-Security-Policy", policy)] if policy else [])
    try:
        return run_page(body, headers, launch=bare_message if name == "bare" else App)
    except SystemExit as error:
        raise SystemExit(f"{name}: {error}")


def rows():
    """Every case of both paths, each with its floor's ratios: "path",
    "case", "count", "per_second", "p50", "p99" (milliseconds), and for
    invoke cases "floor_p50", "p50_ratio" and "mean_ratio" (invoke over
    floor)."""
    table = []
    for name, (policy, counts) in PATHS.items():
        results = run_path(name, policy, counts)
        floors = {r["name"].replace("floor ", ""): r for r in results if r["name"].startswith("floor")}
        for result in results:
            row = {"path": name, "case": result["name"], "count": result["count"],
                   "per_second": result["perSecond"], "p50": result["p50"], "p99": result["p99"]}
            if result["name"].startswith("invoke"):
                base = floors[result["name"].replace("invoke ", "")]
                row["floor_p50"] = base["p50"]
                row["p50_ratio"] = result["p50"] / base["p50"] if base["p50"] > 0 else None
                row["mean_ratio"] = base["perSecond"] / result["perSecond"]
            table.append(row)
    return table


def main():
    print(f"{'path':8} {'case':16} {'calls':>6} {'per s':>10} {'p50 ms':>9} {'p99 ms':>9} {'p50 vs floor':>13} "
          f"{'mean vs floor':>14}")
    for row in rows():
        ratio = mean_ratio = ""
        if "mean_ratio" in row:
            ratio = f"{row['p50_ratio']:.2f}x" if row["p50_ratio"] is not None else "-"
            mean_ratio = f"{row['mean_ratio']:.2f}x"
        print(f"{row['path']:8} {row['case']:16} {row['count']:>6} {row['per_second']:>10.1f} "
              f"{row['p50']:>9.3f} {row['p99']:>9.3f} {ratio:>13} {mean_ratio:>14}")


if __name__ == "__main__":
    main()
