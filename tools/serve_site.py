#!/usr/bin/env python3
"""Serves the web build on localhost only, with the file types a browser
needs for WebAssembly and the web app manifest, and no HTTP caching (the
page's service worker keeps the offline copy).

    serve_site.py [--port N] [--mount /PREFIX=DIR ...] [--log FILE] SITE_DIR

--mount serves another folder under a path prefix (the browser tests put
their input scripts there); --log writes one line per request.

Every answer forbids framing by other sites: the Content-Security-Policy
header is the page's own policy (its <meta> tag, which cannot say this)
plus frame-ancestors 'self', and X-Frame-Options says the same to older
browsers (the rule is platform/web/kept_pages.py's, which the service
worker's copy of the page carries too).
"""
import argparse
import functools
import http.server
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "platform", "web"))
from kept_pages import FRAMING, framing_headers, site_policy as page_policy  # noqa: E402


def site_policy(site):
    """The policy for SITE/index.html; only the framing rule where the folder
    has no such page."""
    try:
        with open(os.path.join(site, "index.html"), encoding="utf-8") as f:
            return page_policy(f.read())
    except (OSError, UnicodeDecodeError):
        return FRAMING


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".webmanifest": "application/manifest+json",
        ".data": "application/octet-stream",
        ".txt": "text/plain; charset=utf-8",
        ".html": "text/html; charset=utf-8",
    }
    mounts = {}
    log_file = None
    policy = FRAMING

    def translate_path(self, path):
        clean = path.split("?", 1)[0].split("#", 1)[0]
        for prefix, folder in self.mounts.items():
            if clean.startswith(prefix + "/"):
                # The base class keeps the path inside the folder it is given.
                rest = clean[len(prefix):]
                return super().translate_path(rest).replace(self.directory, folder, 1)
        return super().translate_path(path)

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        # Cross-origin isolation: nothing of another origin can be embedded,
        # and the browser's clock gets its fine resolution (BunnyMark).
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        # No other site may show the game inside its own page.
        for name, value in framing_headers(self.policy).items():
            self.send_header(name, value)
        super().end_headers()

    def log_message(self, fmt, *args):
        if self.log_file:
            self.log_file.write("%s %s\n" % (self.headers.get("Host", "-"), fmt % args))
            self.log_file.flush()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--mount", action="append", default=[])
    parser.add_argument("--log")
    parser.add_argument("site")
    args = parser.parse_args()
    if not os.path.isdir(args.site):
        sys.exit("serve_site.py: no site at %s (run tools/web.sh --no-serve first)" % args.site)
    for m in args.mount:
        prefix, _, folder = m.partition("=")
        if not prefix.startswith("/") or not os.path.isdir(folder):
            sys.exit("serve_site.py: --mount wants /PREFIX=DIR, got %s" % m)
        Handler.mounts[prefix.rstrip("/")] = os.path.abspath(folder)
    if args.log:
        Handler.log_file = open(args.log, "a", encoding="utf-8")
    Handler.policy = site_policy(args.site)
    handler = functools.partial(Handler, directory=os.path.abspath(args.site))
    with http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler) as server:
        print("serving %s on http://localhost:%d/" % (args.site, server.server_address[1]), flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
