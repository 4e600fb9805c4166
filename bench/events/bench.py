"""Drives the real program through the events and channels benchmark page
and prints events per second by listener count and channel messages per
second for direct and fetched messages."""
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))

from page_run import run_page  # noqa: E402


def rows():
    """The page's results: "name", "count", "perSecond", and
    "deliveriesPerSecond" or "mibPerSecond" where the case has them."""
    return run_page((HERE / "bench.html").read_bytes())


def main():
    print(f"{'case':22} {'count':>6} {'per s':>10} {'deliveries/s':>13} {'MiB/s':>8}")
    for result in rows():
        deliveries = f"{result['deliveriesPerSecond']:.0f}" if "deliveriesPerSecond" in result else ""
        mib = f"{result['mibPerSecond']:.1f}" if "mibPerSecond" in result else ""
        print(f"{result['name']:22} {result['count']:>6} {result['perSecond']:>10.1f} {deliveries:>13} {mib:>8}")


if __name__ == "__main__":
    main()
