#!/usr/bin/env python3
"""The web version's content packages, and the site's precompressed copies.

    make_packages.py packages PYTHON PACKAGER CONTENT SITE
    make_packages.py compress BROTLI DIR [SAME_AS]

`packages` reads CONTENT/web-packages.txt (lines "PACKAGE FILE", written by
the content build) and writes into SITE, with Emscripten's file packager,
one package per line of this table and density:

    start-1x, start-2x   what the first screens need: their art at that
                         density, the particle files, the effects, the font
    extras-1x, extras-2x the rest of the menus' art (grown-ups' check,
                         settings panel, hints)
    music                the music (after the first frame)
    <room>-1x, <room>-2x that room's art at that density

Each package is a .data file (the files' bytes) and a .js file that mounts
it under /assets (/assets/2x for 2x art). Both are named after their own
contents ("start-1x.0123456789ab.data"), and the packager's random package
id is replaced by the .data's digest, so the same content gives the same
bytes and names on every build, and a change to one room's art changes that
room's two files only. It prints one line of JSON for the page:

    {"order": [...], "needs": {...}, "packages": {NAME: {"js", "data", "bytes"}}}

`compress` writes NAME.gz (gzip -9, no name or time in it) and NAME.br
(brotli) beside each file of DIR of code, text or content, where the copy
saves at least 3 % (the content's PNGs are compressed already): copies a host sends with
Content-Encoding to a browser that accepts it. A file of DIR that is a link
to the same file in SAME_AS gets links to that file's copies.
"""
import gzip
import hashlib
import json
import os
import re
import subprocess
import sys

# After the first frame, one at a time, likeliest first. The living room's
# package also holds the tools the bedroom, the kitchen and the garden use.
ORDER = ["extras", "living", "music", "bedroom", "kitchen", "garden", "bathroom"]
NEEDS = {"living": ["extras"], "bedroom": ["extras", "living"], "kitchen": ["extras", "living"],
         "garden": ["extras", "living"], "bathroom": ["extras"]}
# Menu art no first screen shows until a grown-up's step or a room: the
# grown-ups' check (made when the privacy button is tapped, two seconds
# after the main screen at the earliest), the rooms' settings panel and
# hints, the finished room's confetti. They come first after the first
# frame, as "extras". (The exit popup stays: the main screen makes it.)
LATER = {"PG_Panel.png", "PG_Key.png", "PG_Slot.png", "PG_Close.png", "PG_Lock.png", "Menu.png",
         "Popup_YES.png", "Popup_NO.png", "HandIndication.png", "Arrow.png", "Particle_Confetti.png"}
# Files no package carries: the content build's own list, and the privacy
# page, which stands beside the game's page.
NOT_PACKAGED = {"web-packages.txt", "privacy.html"}
DENSITIES = ("1x", "2x")


def digest(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for chunk in iter(lambda: f.read(1 << 20), b""):
            h.update(chunk)
    return h.hexdigest()


def read_list(content):
    """{package: [file, ...]} from the content build's list, each sorted."""
    packages = {}
    with open(os.path.join(content, "web-packages.txt"), encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip():
                continue
            package, _, name = line.partition(" ")
            if not package or not name or name in NOT_PACKAGED:
                sys.exit("web: %s/web-packages.txt:%d: expected 'PACKAGE FILE'" % (content, n))
            if package == "start" and name in LATER:
                package = "extras"
            packages.setdefault(package, []).append(name)
    for files in packages.values():
        files.sort()
    return packages


def package(python, packager, site, name, entries):
    """Packages `entries` ([(source, destination)], in order) as NAME.<hash>.
    Returns (js name, data name, data bytes)."""
    data, js = name + ".data", name + ".js"
    args = [python, packager, data]
    for source, dest in entries:
        args += ["--preload", "%s@%s" % (source, dest)]
    args += ["--js-output=" + js, "--no-node"]
    result = subprocess.run(args, cwd=site, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if result.returncode != 0:
        sys.stderr.write(result.stderr)
        sys.exit("web: packaging %s failed" % name)
    data_hash = digest(os.path.join(site, data))[:12]
    data_name = "%s.%s.data" % (name, data_hash)
    os.replace(os.path.join(site, data), os.path.join(site, data_name))
    with open(os.path.join(site, js), encoding="utf-8") as f:
        text = f.read()
    # The packager's id is random; the data's digest names it as well.
    text, ids = re.subn(r'"package_uuid": "[^"]*"', '"package_uuid": "%s"' % data_hash, text)
    done = "Module['removeRunDependency']('datafile_%s');" % data
    if ids != 1 or done not in text:
        sys.exit("web: the file packager's output for %s is not what this build knows" % name)
    # The page learns when the package's files are in place.
    text = text.replace(done, done + "\n          if (Module['glintvalePackageArrived']) "
                        "Module['glintvalePackageArrived'](%s);" % json.dumps(name))
    # The first screens' other files (font, effects, particle files) are in
    # both densities' start packages; a dense visit whose canvas shrank
    # loads the second one over the first, and a file already there stays.
    create = "Module['FS_createDataFile'](this.name, null, byteArray, true, true, true);"
    if create not in text:
        sys.exit("web: the file packager's output for %s is not what this build knows" % name)
    text = text.replace(create, "try {\n            %s\n          } catch (e) {\n"
                        "            if (!e || e.errno !== 20) throw e;  // EEXIST\n          }" % create)
    text = text.replace("'%s'" % data, "'%s'" % data_name).replace("datafile_" + data, "datafile_" + data_name)
    js_path = os.path.join(site, js)
    with open(js_path, "w", encoding="utf-8") as f:
        f.write(text)
    js_name = "%s.%s.js" % (name, digest(js_path)[:12])
    os.replace(js_path, os.path.join(site, js_name))
    return js_name, data_name, os.path.getsize(os.path.join(site, data_name))


def make_packages(python, packager, content, site):
    listed = read_list(content)
    if "start" not in listed:
        sys.exit("web: %s/web-packages.txt names no 'start' package" % content)
    images = lambda files: [f for f in files if f.endswith(".png")]
    others = lambda files: [f for f in files if not f.endswith(".png")]
    made = {}
    for group in ["start"] + sorted(g for g in listed if g != "start"):
        files = listed[group]
        if not images(files):
            # No art: one package for every density (the music).
            made[group] = [(os.path.join(content, f), "/assets/" + f) for f in files]
            continue
        for density in DENSITIES:
            entries = []
            for f in images(files):
                if density == "1x":
                    entries.append((os.path.join(content, f), "/assets/" + f))
                else:
                    entries.append((os.path.join(content, "2x", f), "/assets/2x/" + f))
            # The first screens' other files travel with their art, so a
            # visit asks for one package before its first frame.
            if group == "start":
                entries += [(os.path.join(content, f), "/assets/" + f) for f in others(files)]
            elif others(files):
                sys.exit("web: package %s holds files that are not art: %s" % (group, others(files)))
            made["%s-%s" % (group, density)] = entries
    for entries in made.values():
        for source, _ in entries:
            if not os.path.isfile(source):
                sys.exit("web: %s is listed but not built" % source)
    result = {}
    for name in sorted(made):
        js, data, size = package(python, packager, site, name, made[name])
        result[name] = {"js": js, "data": data, "bytes": size}
    rooms = [g for g in ORDER if g in listed] + sorted(g for g in listed if g not in ORDER and g != "start")
    needs = {k: [n for n in v if n in listed] for k, v in NEEDS.items() if k in listed}
    print(json.dumps({"order": rooms, "needs": needs,
                      "packages": result}, sort_keys=True, separators=(",", ":")))


TEXT = (".js", ".wasm", ".html", ".json", ".txt", ".webmanifest")


def compress(brotli, folder, same_as=None):
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if not os.path.isfile(path) or name.endswith((".gz", ".br")):
            continue
        if not (name.endswith(TEXT) or name.endswith(".data")):
            continue
        original = os.path.join(same_as, name) if same_as else None
        if original and os.path.isfile(original) and os.path.samefile(path, original):
            # A link to a file of the other folder: its copies too.
            for ext in (".gz", ".br"):
                if os.path.exists(path + ext):
                    os.remove(path + ext)
                if os.path.exists(original + ext):
                    os.link(original + ext, path + ext)
            continue
        with open(path, "rb") as f:
            body = f.read()
        worth = lambda n: n <= len(body) * 0.97
        # No file name and a zero time in the header: the same bytes every build.
        gz = gzip.compress(body, compresslevel=9, mtime=0)
        for ext in (".gz", ".br"):
            if os.path.exists(path + ext):
                os.remove(path + ext)
        if worth(len(gz)):
            with open(path + ".gz", "wb") as f:
                f.write(gz)
        quality = "11" if name.endswith(TEXT) else "9"
        result = subprocess.run([brotli, "-q", quality, "-c", path], stdout=subprocess.PIPE)
        if result.returncode != 0:
            sys.exit("web: brotli failed on %s" % path)
        if worth(len(result.stdout)):
            with open(path + ".br", "wb") as f:
                f.write(result.stdout)


def main(argv):
    if len(argv) == 6 and argv[1] == "packages":
        make_packages(*argv[2:])
    elif len(argv) in (4, 5) and argv[1] == "compress":
        compress(*argv[2:])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
