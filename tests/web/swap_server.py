#!/usr/bin/env python3
"""tools/serve_site.py as the browser tests run it, serving the folder a
symbolic link points at, which a test may point elsewhere between two
requests (a new build deployed to the same origin):

    swap_server.py [--swap-after PATH=DIR] SERVE_SITE_ARGUMENTS... LINK

With --swap-after, LINK is pointed at DIR as soon as the answer to PATH has
started: a new build landing in the middle of a visit, at a chosen point.
"""
import importlib.util
import os
import sys
import threading

sys.dont_write_bytecode = True  # nothing written into the checkout
here = os.path.dirname(os.path.abspath(__file__))
found = importlib.util.spec_from_file_location("serve_site", os.path.join(here, "..", "..", "tools", "serve_site.py"))
serve_site = importlib.util.module_from_spec(found)
found.loader.exec_module(serve_site)


def point(link, target):
    """Points `link` at `target` in one step: a request sees one or the other."""
    fresh = link + ".new"
    if os.path.lexists(fresh):
        os.unlink(fresh)
    os.symlink(target, fresh)
    os.replace(fresh, link)


swap = None
lock = threading.Lock()
args = sys.argv[1:]
if len(args) >= 2 and args[0] == "--swap-after":
    wanted, _, target = args[1].partition("=")
    swap = (wanted, os.path.abspath(target))
    args = args[2:]
sys.argv = [sys.argv[0]] + args


class Handler(serve_site.Handler):
    def send_head(self):
        global swap
        answer = super().send_head()  # the file is open: its answer is the old build's
        with lock:
            if swap and self.path.split("?", 1)[0] == swap[0]:
                point(self.directory, swap[1])
                swap = None
        return answer


serve_site.Handler = Handler
serve_site.main()
