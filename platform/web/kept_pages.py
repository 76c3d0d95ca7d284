#!/usr/bin/env python3
"""The headers every answer of the site carries, and the page's first two
files as the service worker keeps them.

    kept_pages.py SITE_DIR

prints, as one line of JSON, the body and headers of the page (`./`, from
SITE_DIR/index.html) and of `page.js`, for the build to write into sw.js.

The page and page.js load before any service worker exists. A worker that
copied them from the browser's cache would, in WebKit, download them a
second time (its requests do not reach the page's cache there), so the
worker carries them itself and keeps them when it installs. The kept page
carries the headers the host sends with it, so the offline copy still
forbids framing.

tools/serve_site.py takes its policy from here, so the two cannot differ.
"""
import json
import os
import re
import sys

FRAMING = "frame-ancestors 'self'"

# The types the worker's copies are answered with, as the host sends them.
PAGE_TYPE = "text/html; charset=utf-8"
SCRIPT_TYPE = "text/javascript"


def site_policy(page):
    """The page's Content-Security-Policy (its <meta> tag, which cannot
    forbid framing) with framing by other sites forbidden; only that for a
    text with no such tag."""
    m = re.search(r'http-equiv="Content-Security-Policy"\s+content="([^"]*)"', page or "")
    return "%s; %s" % (m.group(1).rstrip("; "), FRAMING) if m else FRAMING


def framing_headers(policy):
    """What every answer sends so that no other site can show the game
    inside its own page (X-Frame-Options for older browsers)."""
    return {"Content-Security-Policy": policy, "X-Frame-Options": "SAMEORIGIN"}


def kept_pages(site):
    with open(os.path.join(site, "index.html"), encoding="utf-8") as f:
        page = f.read()
    with open(os.path.join(site, "page.js"), encoding="utf-8") as f:
        script = f.read()
    framing = framing_headers(site_policy(page))
    return {
        "./": {"body": page, "headers": {"Content-Type": PAGE_TYPE, **framing}},
        "page.js": {"body": script, "headers": {"Content-Type": SCRIPT_TYPE, **framing}},
    }


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: kept_pages.py SITE_DIR")
    try:
        pages = kept_pages(sys.argv[1])
    except (OSError, UnicodeDecodeError) as e:
        sys.exit("kept_pages.py: %s" % e)
    # ASCII only, so the worker's copy is the file's bytes whatever the
    # worker script's encoding is taken to be.
    print(json.dumps(pages, ensure_ascii=True, separators=(",", ":")))


if __name__ == "__main__":
    main()
