#!/usr/bin/env python3
"""Serves the web build, on localhost unless told, with the file types a
browser needs for WebAssembly and the web app manifest, and no HTTP caching
(the page's service worker keeps the offline copy). A file with
precompressed copies beside it (NAME.br, NAME.gz) is sent as the best copy
the request accepts, with Content-Encoding and Vary: Accept-Encoding.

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
import datetime
import email.utils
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

    # Precompressed copies beside a file, best first: sent as they are, with
    # Content-Encoding, to a request that accepts them.
    ENCODINGS = (("br", ".br"), ("gzip", ".gz"))

    def accepted_encodings(self):
        """The content codings the request accepts (q > 0), lower case."""
        accepted = set()
        for item in self.headers.get("Accept-Encoding", "").split(","):
            coding, _, params = item.strip().partition(";")
            q = 1.0
            for param in params.split(";"):
                key, _, value = param.strip().partition("=")
                if key.strip().lower() == "q":
                    try:
                        q = float(value)
                    except ValueError:
                        q = 0.0
            if coding and q > 0:
                accepted.add(coding.strip().lower())
        return accepted

    def send_head(self):
        self.sent_encoding = None
        self.sent_size = None
        path = self.translate_path(self.path)
        if os.path.isdir(path) and self.path.split("?", 1)[0].endswith("/"):
            path = os.path.join(path, "index.html")
        if not os.path.isfile(path) or path.endswith(("/", ".gz", ".br")):
            # Directories, missing files and the copies themselves: as ever
            # (a .gz or .br asked for by name is only a file).
            return super().send_head()
        # A copy older than its file was made from another version of it
        # (the file was changed or replaced since): never sent.
        mtime = os.stat(path).st_mtime
        variants = [(c, path + ext) for c, ext in self.ENCODINGS
                    if os.path.isfile(path + ext) and os.stat(path + ext).st_mtime >= mtime]
        accepted = self.accepted_encodings()
        chosen = next(((c, p) for c, p in variants if c in accepted), (None, path))
        try:
            f = open(chosen[1], "rb")
        except OSError:
            self.send_error(404, "File not found")
            return None
        size = os.fstat(f.fileno()).st_size
        if self.not_modified_since(mtime):
            f.close()
            self.send_response(304)
            self.end_headers()
            return None
        self.sent_encoding = chosen[0]
        self.sent_size = size
        self.send_response(200)
        self.send_header("Content-type", self.guess_type(path))
        self.send_header("Content-Length", str(size))
        self.send_header("Last-Modified", self.date_time_string(int(mtime)))
        if chosen[0]:
            self.send_header("Content-Encoding", chosen[0])
        if variants:
            self.send_header("Vary", "Accept-Encoding")
        self.end_headers()
        return f

    def not_modified_since(self, mtime):
        """A revalidation (If-Modified-Since) of a file that has not changed."""
        since = self.headers.get("If-Modified-Since")
        if not since or "If-None-Match" in self.headers:
            return False
        try:
            when = email.utils.parsedate_to_datetime(since)
        except (TypeError, IndexError, OverflowError, ValueError):
            return False
        if when.tzinfo is None:
            when = when.replace(tzinfo=datetime.timezone.utc)
        return int(mtime) <= when.timestamp()

    def log_request(self, code="-", size="-"):
        # The log says what went over the wire: its size and coding.
        if getattr(self, "sent_size", None) is not None:
            size = "%d %s" % (self.sent_size, self.sent_encoding or "identity")
        super().log_request(code, size)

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
