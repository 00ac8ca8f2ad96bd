#!/usr/bin/env python3
"""Draws the pages in pages/ with bench_page_shot and with headless Chromium
at the same size and prints, per page, the share of pixels that differ by
more than 48 (of 255) on any channel. A measuring aid, not a test.

usage: compare.py BENCH_PAGE_SHOT [OUT_DIR]   (chromium on PATH)
"""
import functools
import http.server
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import zlib

WIDTH, HEIGHT = 1264, 914
SHOT_WIDTH = WIDTH - 12  # the browser control's scroll bar is left out
LIMIT = 48
HERE = os.path.dirname(os.path.abspath(__file__))


def write_bmp(path, w, h, rgb):
    stride = (w * 3 + 3) & ~3
    data = bytearray(54 + stride * h)
    struct.pack_into("<2sIHHIIiiHHIIiiII", data, 0, b"BM", len(data), 0, 0, 54, 40, w, h, 1, 24, 0, 0, 0, 0, 0, 0)
    for y in range(h):
        row = 54 + (h - 1 - y) * stride
        for x in range(w):
            r, g, b = rgb(x, y)
            data[row + 3 * x:row + 3 * x + 3] = bytes((b, g, r))
    with open(path, "wb") as f:
        f.write(data)


def blend(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


def make_pictures(folder):
    write_bmp(os.path.join(folder, "haus1.bmp"), 160, 120, lambda x, y: blend((208, 128, 64), (96, 48, 16), y / 119))
    write_bmp(os.path.join(folder, "haus2.bmp"), 160, 120, lambda x, y: blend((64, 128, 192), (208, 224, 240), x / 159))
    write_bmp(os.path.join(folder, "sofa.bmp"), 120, 90,
              lambda x, y: (32, 128, 32) if (x // 15 + y // 15) % 2 else (192, 240, 192))
    write_bmp(os.path.join(folder, "raum.bmp"), 400, 200,
              lambda x, y: blend((112, 80, 48), (224, 192, 144), (x + y) / 598))


def read_bmp(path):
    with open(path, "rb") as f:
        d = f.read()
    off, = struct.unpack_from("<I", d, 10)
    w, h = struct.unpack_from("<ii", d, 18)
    stride = (w * 3 + 3) & ~3
    rows = []
    for y in range(h):
        row = d[off + (h - 1 - y) * stride: off + (h - 1 - y) * stride + 3 * w]
        rows.append(bytes(b for i in range(w) for b in (row[3 * i + 2], row[3 * i + 1], row[3 * i])))
    return w, h, rows


def read_png(path):
    with open(path, "rb") as f:
        d = f.read()
    pos, idat = 8, b""
    while pos < len(d):
        n, kind = struct.unpack_from(">I4s", d, pos)
        body = d[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, ctype = struct.unpack_from(">IIBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    if depth != 8 or ctype not in (2, 6):
        raise SystemExit(f"{path}: PNG type {ctype}/{depth} not read")
    bpp = 3 if ctype == 2 else 4
    raw = zlib.decompress(idat)
    stride = w * bpp
    rows, prev, i = [], bytearray(stride), 0
    for _ in range(h):
        f, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if f == 1: line[x] = (line[x] + a) & 255
            elif f == 2: line[x] = (line[x] + b) & 255
            elif f == 3: line[x] = (line[x] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        rows.append(bytes(line) if bpp == 3 else bytes(v for k, v in enumerate(line) if k % 4 != 3))
    return w, h, rows


def differing(a, b, w, h):
    n = 0
    for y in range(h):
        ra, rb = a[y], b[y]
        for k in range(0, 3 * w, 3):
            if abs(ra[k] - rb[k]) > LIMIT or abs(ra[k + 1] - rb[k + 1]) > LIMIT or abs(ra[k + 2] - rb[k + 2]) > LIMIT:
                n += 1
    return n / (w * h)


def main():
    shot = sys.argv[1]
    out = sys.argv[2] if len(sys.argv) > 2 else tempfile.mkdtemp(prefix="page_shot_")
    os.makedirs(out, exist_ok=True)
    serve = tempfile.mkdtemp(prefix="page_serve_")
    for name in os.listdir(os.path.join(HERE, "pages")):
        shutil.copy(os.path.join(HERE, "pages", name), serve)
    make_pictures(serve)
    class Quiet(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass

    handler = functools.partial(Quiet, directory=serve)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    base = f"http://127.0.0.1:{server.server_address[1]}/"
    chromium = shutil.which("chromium") or "chromium"
    total = []
    for name in sorted(os.listdir(os.path.join(HERE, "pages"))):
        url = base + name
        stem = os.path.splitext(name)[0]
        ours, theirs = os.path.join(out, stem + ".bmp"), os.path.join(out, stem + ".png")
        subprocess.run([shot, url, ours, str(WIDTH), str(HEIGHT)], check=False, stdout=subprocess.DEVNULL)
        subprocess.run([chromium, "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
                        "--force-device-scale-factor=1", f"--window-size={SHOT_WIDTH},{HEIGHT}",
                        f"--screenshot={theirs}", url], check=False, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        w1, h1, a = read_bmp(ours)
        w2, h2, b = read_png(theirs)
        share = differing(a, b, min(w1, w2), min(h1, h2))
        total.append(share)
        print(f"{stem:12s} {100 * share:5.1f} %", flush=True)
    server.shutdown()
    shutil.rmtree(serve)
    print(f"{'mean':12s} {100 * sum(total) / len(total):5.1f} %   (pictures in {out})")


if __name__ == "__main__":
    main()
