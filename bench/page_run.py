"""Runs one benchmark page in the real program, on the end-to-end bench,
and returns the results the page reports."""
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "e2e"))

from harness import App, Desktop, Server  # noqa: E402


def run_page(body, headers=(), timeout=600, launch=App):
    """Serves body as the start page, waits for its "bench" report, and
    returns the report's results; an error the page reports ends the run.
    launch(desktop) starts the program (by default the real one) on it."""
    server = Server()
    desktop = Desktop()
    server.routes["/"] = lambda handler: (200, body, "text/html; charset=utf-8", list(headers))
    app = launch(desktop)
    try:
        report = server.wait_report("bench", timeout=timeout)
    finally:
        app.kill()
        desktop.close()
        server.close()
    if "error" in report:
        raise SystemExit(report["error"])
    return report["results"]
