"""Runs the gallery to take a screenshot of each of its pages and checks that
every picture shows a real window that fits a 1024x768 screen: a 24-bit BMP
of plausible size with many colours, the caption bar colour across its top
rows and button face in its body; and that no two pages look the same."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
from screenshot_bmp import read_bmp  # noqa: E402


MAX_WIDTH, MAX_HEIGHT = 1000, 740


def check_page(program, out, page, extra):
    run = subprocess.run([program, "--screenshot", out, "--frames", "20", "--page", str(page)] + extra, timeout=120)
    if run.returncode != 0:
        raise SystemExit(f"page {page}: gallery failed with {run.returncode}")
    width, height, pixel = read_bmp(out)
    if width < 300 or height < 200:
        raise SystemExit(f"page {page}: picture too small: {width}x{height}")
    if width > MAX_WIDTH or height > MAX_HEIGHT:
        raise SystemExit(f"page {page}: window {width}x{height} does not fit a small screen")
    colours = {pixel(x, y) for y in range(0, height, 2) for x in range(0, width, 2)}
    if len(colours) < 16:
        raise SystemExit(f"page {page}: picture looks blank: {len(colours)} colours")
    caption = pixel(width // 2, 10)
    if caption != (0, 0, 128):
        raise SystemExit(f"page {page}: no caption bar at the top: {caption}")
    face = pixel(8, height - 4)
    if face != (192, 192, 192):
        raise SystemExit(f"page {page}: no button face in the body: {face}")
    print(f"page {page} ok: {width}x{height}, {len(colours)} colours")
    with open(out, "rb") as f:
        return f.read()


def main():
    program, out = sys.argv[1], sys.argv[2]
    extra = sys.argv[3:]
    listed = subprocess.run([program, "--pages"], capture_output=True, text=True, timeout=60)
    if listed.returncode != 0 or not listed.stdout.strip().isdigit():
        raise SystemExit(f"gallery --pages failed: {listed.stdout!r} {listed.stderr!r}")
    pages = int(listed.stdout)
    if pages < 2:
        raise SystemExit(f"expected the samples on several pages, got {pages}")
    stem, ext = os.path.splitext(out)
    shots = [check_page(program, f"{stem}-{page}{ext}", page, extra) for page in range(1, pages + 1)]
    if len(set(shots)) != len(shots):
        raise SystemExit("two pages show the same picture")
    beyond = subprocess.run([program, "--page", str(pages + 1), "--screenshot", out] + extra, timeout=60)
    if beyond.returncode == 0:
        raise SystemExit("a page beyond the last one was accepted")


if __name__ == "__main__":
    main()
