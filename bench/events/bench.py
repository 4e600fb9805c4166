"""Drives the real program through the events and channels benchmark page
and prints events per second by listener count and channel messages per
second for direct and fetched messages."""
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parents[1] / "tests" / "e2e"))

from harness import App, Desktop, Server  # noqa: E402


def main():
    server = Server()
    desktop = Desktop()
    body = (HERE / "bench.html").read_bytes()
    server.routes["/"] = lambda handler: (200, body, "text/html; charset=utf-8", [])
    app = App(desktop)
    try:
        report = server.wait_report("bench", timeout=600)
    finally:
        app.kill()
        desktop.close()
        server.close()
    if "error" in report:
        raise SystemExit(report["error"])
    print(f"{'case':22} {'count':>6} {'per s':>10} {'deliveries/s':>13} {'MiB/s':>8}")
    for result in report["results"]:
        deliveries = f"{result['deliveriesPerSecond']:.0f}" if "deliveriesPerSecond" in result else ""
        mib = f"{result['mibPerSecond']:.1f}" if "mibPerSecond" in result else ""
        print(f"{result['name']:22} {result['count']:>6} {result['perSecond']:>10.1f} {deliveries:>13} {mib:>8}")


if __name__ == "__main__":
    main()
