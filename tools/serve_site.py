#!/usr/bin/env python3
"""Serves the web build, on localhost unless told, with the file types a
browser needs for WebAssembly and the web app manifest, and no HTTP caching
(the page's service worker keeps the offline copy).

    serve_site.py [--host ADDR] [--port N] [--mount /PREFIX=DIR ...] [--log FILE] SITE_DIR

--host listens on ADDR instead of localhost: 0.0.0.0 (every network of the
machine) lets a phone on the same network open the game, at the address
printed; --mount serves another folder under a path prefix (the browser
tests put their input scripts there); --log writes one line per request.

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
import socket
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


def lan_address():
    """The machine's address on its network (the one its default route
    leaves by): what another device on that network opens. Sends nothing."""
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        try:
            s.connect(("192.0.2.1", 9))  # a documentation address: only the route is looked up
            return s.getsockname()[0]
        except OSError:
            return None


def address_to_open(host, port):
    """The address to print for a server listening on `host`."""
    if host in ("localhost", "127.0.0.1"):
        return "http://localhost:%d/" % port
    if host in ("0.0.0.0", ""):
        lan = lan_address()
        return "http://%s:%d/" % (lan, port) if lan else "http://localhost:%d/ (no network found)" % port
    return "http://%s:%d/" % ("[%s]" % host if ":" in host else host, port)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--host", default="localhost",
                        help="the address to listen on (default localhost; 0.0.0.0 for every network)")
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
    host = "127.0.0.1" if args.host == "localhost" else args.host
    server_class = http.server.ThreadingHTTPServer
    if ":" in host:
        class V6(http.server.ThreadingHTTPServer):
            address_family = socket.AF_INET6
        server_class = V6
    try:
        server = server_class((host, args.port), handler)
    except (OSError, OverflowError) as e:
        sys.exit("serve_site.py: cannot listen on %s port %d: %s" % (args.host, args.port, e))
    with server:
        port = server.server_address[1]
        print("serving %s on %s" % (args.site, address_to_open(host, port)), flush=True)
        if host not in ("127.0.0.1", "::1"):
            print("serve_site.py: a phone or tablet on the same network opens that address; over plain http "
                  "(not localhost) the browser keeps no offline copy", flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
