#!/usr/bin/env python3
"""Serves the demo web app over https with a local self-signed certificate.

POST /loaded is the page's "I am up" beacon: the server writes the file
given with --loaded-marker, so a script can wait for the page.
"""
import argparse
import ssl
from functools import partial
from http.server import SimpleHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=8443)
    parser.add_argument("--cert-dir", required=True)
    parser.add_argument("--loaded-marker")
    args = parser.parse_args()
    www = Path(__file__).resolve().parent / "www"

    class Handler(SimpleHTTPRequestHandler):
        def log_message(self, *_):
            pass

        def end_headers(self):
            self.send_header("Cache-Control", "no-store")
            super().end_headers()

        def do_POST(self):
            if self.path == "/loaded" and args.loaded_marker:
                Path(args.loaded_marker).write_text("loaded\n")
            self.send_response(204)
            self.send_header("Content-Length", "0")
            self.end_headers()

    httpd = ThreadingHTTPServer(("127.0.0.1", args.port), partial(Handler, directory=str(www)))
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(f"{args.cert_dir}/localhost.pem", f"{args.cert_dir}/localhost.key")
    httpd.socket = context.wrap_socket(httpd.socket, server_side=True)
    print(f"demo server on https://localhost:{args.port}/", flush=True)
    httpd.serve_forever()


if __name__ == "__main__":
    main()
