#!/usr/bin/python3
"""Draws every page of pages/ with the portal's web engine (portal_pages_shot)
and with the reference browser (headless Chromium) at the same size, and
prints per page the share of pixels that differ by more than 48 (of 255) on
any channel, then the average and the worst. Pictures and difference
pictures are left in OUT_DIR. A measuring aid, not a test.

usage: compare.py SHOT_PROGRAM OUT_DIR   (a display in DISPLAY, chromium on PATH)
"""
import concurrent.futures
import functools
import http.server
import os
import shutil
import subprocess
import sys
import tempfile
import threading

from PIL import Image, ImageChops, ImageDraw

WIDTH, HEIGHT = 1024, 768
LIMIT = 48
HERE = os.path.dirname(os.path.abspath(__file__))
PAGES = os.path.join(HERE, "pages")

# The Content-Type each page is served with; the rest are UTF-8. The pages
# without a charset here declare theirs in a meta element, or not at all.
TYPES = {
    "02-abstandhalter.html": "text/html",
    "03-verschachtelt.html": "text/html",
    "10-latin1.html": "text/html; charset=ISO-8859-1",
    "11-utf8-fehler.html": "text/html; charset=utf-8",
}


def make_pictures(folder):
    """The pages' pictures: spacers, dots, logos and a few gradient photos."""
    os.makedirs(folder, exist_ok=True)
    leer = Image.new("P", (1, 1), 0)
    leer.putpalette([255, 255, 255, 0, 0, 0])
    leer.save(os.path.join(folder, "leer.gif"), transparency=0)
    Image.new("RGB", (6, 6), (224, 138, 30)).save(os.path.join(folder, "punkt.gif"))
    Image.new("RGB", (1, 1), (160, 168, 180)).save(os.path.join(folder, "linie.gif"))
    for name, wall, roof in (("logo.gif", (240, 240, 232), (176, 48, 16)), ("logo2.gif", (220, 232, 244), (43, 79, 122))):
        im = Image.new("RGB", (120, 40), wall)
        d = ImageDraw.Draw(im)
        d.polygon([(6, 20), (22, 5), (38, 20)], fill=roof)
        d.rectangle([10, 20, 34, 35], fill=(120, 90, 60))
        d.rectangle([19, 26, 25, 35], fill=wall)
        for i in range(5):
            d.rectangle([48 + 13 * i, 14, 57 + 13 * i, 26], fill=roof)
        im.convert("P", palette=Image.ADAPTIVE, colors=16).save(os.path.join(folder, name))

    def gradient(size, a, b, along_x):
        w, h = size
        im = Image.new("RGB", size)
        span = (w if along_x else h) - 1
        im.putdata([tuple(int(a[k] + (b[k] - a[k]) * ((x if along_x else y) / span)) for k in range(3))
                    for y in range(h) for x in range(w)])
        return im

    gradient((160, 120), (208, 128, 64), (96, 48, 16), False).save(os.path.join(folder, "haus1.png"))
    gradient((160, 120), (64, 128, 192), (208, 224, 240), True).save(os.path.join(folder, "haus2.png"))
    gradient((400, 200), (112, 80, 48), (224, 192, 144), True).save(os.path.join(folder, "raum.png"))
    sofa = Image.new("RGB", (120, 90))
    sofa.putdata([(32, 128, 32) if (x // 15 + y // 15) % 2 else (192, 240, 192) for y in range(90) for x in range(120)])
    sofa.convert("P", palette=Image.ADAPTIVE, colors=4).save(os.path.join(folder, "sofa.gif"))


class Handler(http.server.SimpleHTTPRequestHandler):
    def guess_type(self, path):
        name = os.path.basename(path)
        if name in TYPES:
            return TYPES[name]
        if name.endswith(".html"):
            return "text/html; charset=utf-8"
        return super().guess_type(path)

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, *args):
        pass


def chromium_shot(url, path):
    subprocess.run([shutil.which("chromium") or "chromium", "--headless", "--no-sandbox", "--disable-gpu",
                    "--hide-scrollbars", "--force-device-scale-factor=1", f"--window-size={WIDTH},{HEIGHT}",
                    f"--user-data-dir={path}.profile", f"--screenshot={path}", url],
                   check=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    shutil.rmtree(path + ".profile", ignore_errors=True)


def differing(ours, theirs, picture):
    """Share of pixels differing by more than LIMIT on any channel; draws
    them red over a faded copy of the engine's picture."""
    a, b = Image.open(ours).convert("RGB"), Image.open(theirs).convert("RGB")
    w, h = min(a.width, b.width), min(a.height, b.height)
    a, b = a.crop((0, 0, w, h)), b.crop((0, 0, w, h))
    channels = ImageChops.difference(a, b).split()
    mask = functools.reduce(ImageChops.lighter, [c.point(lambda v: 255 if v > LIMIT else 0) for c in channels])
    count = mask.histogram()[255]
    faded = Image.blend(a, Image.new("RGB", (w, h), (255, 255, 255)), 0.7)
    faded.paste((255, 0, 0), mask=mask)
    faded.save(picture)
    return count / (w * h)


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    shot, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    serve = tempfile.mkdtemp(prefix="portal_pages_")
    shutil.copytree(PAGES, serve, dirs_exist_ok=True)
    make_pictures(os.path.join(serve, "bilder"))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Handler, directory=serve))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    base = f"http://127.0.0.1:{server.server_address[1]}/"
    names = sorted(n[:-5] for n in os.listdir(PAGES) if n.endswith(".html"))
    try:
        engine = subprocess.run([shot, str(WIDTH), str(HEIGHT), out] + [f"{n}={base}{n}.html" for n in names],
                                check=False)
        if not any(os.path.exists(os.path.join(out, n + ".ppm")) for n in names):
            print(f"the engine drew no page (exit {engine.returncode})")
            return 1
        with concurrent.futures.ThreadPoolExecutor(3) as pool:
            list(pool.map(lambda n: chromium_shot(base + n + ".html", os.path.join(out, n + ".png")), names))
    finally:
        server.shutdown()
        shutil.rmtree(serve)
    if engine.returncode != 0:
        print(f"the engine's drawing failed (exit {engine.returncode})")
    shares = {}
    for n in names:
        ours, theirs = os.path.join(out, n + ".ppm"), os.path.join(out, n + ".png")
        if not (os.path.exists(ours) and os.path.exists(theirs)):
            print(f"{n:22s}   missing")
            continue
        shares[n] = differing(ours, theirs, os.path.join(out, n + ".diff.png"))
        print(f"{n:22s} {100 * shares[n]:6.2f} %")
    if not shares:
        return 1
    mean = sum(shares.values()) / len(shares)
    worst = max(shares, key=shares.get)
    print(f"{'average':22s} {100 * mean:6.2f} %   (target under 2 %)")
    print(f"{'worst: ' + worst:22s} {100 * shares[worst]:6.2f} %   (target under 5 %)")
    print(f"pictures: {out} (NAME.ppm engine, NAME.png reference, NAME.diff.png differences in red)")
    return 0 if len(shares) == len(names) else 1


if __name__ == "__main__":
    sys.exit(main())
