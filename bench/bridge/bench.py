"""Drives the real program through the bridge benchmark page, once per
transport path, and prints round trips per second and p50/p99 latency next
to the floor: a bare fetch to a no-op scheme in the same web view."""
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))

from page_run import run_page  # noqa: E402

PATHS = {
    # The ipc scheme answers: small JSON calls take its routed request,
    # raw bodies its fetch.
    "scheme": ("", {}),
    # The page first has the host refuse the scheme, as a blocked scheme
    # would be, so every call falls back to the message handler.
    "message": ("", {"block": 1, "json": 300, "mib": 8, "mib16": 2}),
}


def run_path(name, policy, counts):
    body = (HERE / "bench.html").read_bytes()
    hash_part = "&".join(f"{key}={value}" for key, value in counts.items())
    if hash_part:
        body = body.replace(b"location.hash.slice(1)", f'"{hash_part}"'.encode())
    headers = [("Content-Security-Policy", policy)] if policy else []
    try:
        return run_page(body, headers)
    except SystemExit as error:
        raise SystemExit(f"{name}: {error}")


def main():
    print(f"{'path':8} {'case':16} {'calls':>6} {'per s':>10} {'p50 ms':>9} {'p99 ms':>9} {'p50 vs floor':>13} "
          f"{'mean vs floor':>14}")
    for name, (policy, counts) in PATHS.items():
        results = run_path(name, policy, counts)
        floors = {r["name"].replace("floor ", ""): r for r in results if r["name"].startswith("floor")}
        for result in results:
            ratio = mean_ratio = ""
            if result["name"].startswith("invoke"):
                base = floors[result["name"].replace("invoke ", "")]
                ratio = f"{result['p50'] / base['p50']:.2f}x" if base["p50"] > 0 else "-"
                mean_ratio = f"{base['perSecond'] / result['perSecond']:.2f}x"
            print(f"{name:8} {result['name']:16} {result['count']:>6} {result['perSecond']:>10.1f} "
                  f"{result['p50']:>9.3f} {result['p99']:>9.3f} {ratio:>13} {mean_ratio:>14}")


if __name__ == "__main__":
    main()
