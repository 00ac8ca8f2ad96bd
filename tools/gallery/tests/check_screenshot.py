"""Runs the gallery to take a screenshot and checks that the picture shows a
real window: a 24-bit BMP of plausible size with many colours, the caption bar
colour across its top rows and button face in its body."""
import struct
import subprocess
import sys


def read_bmp(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] != b"BM" or len(data) < 54:
        raise SystemExit("not a BMP file")
    offset, = struct.unpack_from("<I", data, 10)
    width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
    if bits != 24 or width <= 0 or height <= 0:
        raise SystemExit(f"unexpected BMP layout {width}x{height}x{bits}")
    stride = (width * 3 + 3) & ~3
    if len(data) < offset + stride * height:
        raise SystemExit("BMP truncated")

    def pixel(x, y):  # y from the top
        row = offset + (height - 1 - y) * stride
        b, g, r = data[row + 3 * x: row + 3 * x + 3]
        return r, g, b

    return width, height, pixel


def main():
    program, out = sys.argv[1], sys.argv[2]
    run = subprocess.run([program, "--screenshot", out, "--frames", "20"] + sys.argv[3:], timeout=120)
    if run.returncode != 0:
        raise SystemExit(f"gallery failed with {run.returncode}")
    width, height, pixel = read_bmp(out)
    if width < 300 or height < 200:
        raise SystemExit(f"picture too small: {width}x{height}")
    colours = {pixel(x, y) for y in range(0, height, 2) for x in range(0, width, 2)}
    if len(colours) < 16:
        raise SystemExit(f"picture looks blank: {len(colours)} colours")
    caption = pixel(width // 2, 10)
    if caption != (0, 0, 128):
        raise SystemExit(f"no caption bar at the top: {caption}")
    face = pixel(8, height - 4)
    if face != (192, 192, 192):
        raise SystemExit(f"no button face in the body: {face}")
    print(f"screenshot ok: {width}x{height}, {len(colours)} colours")


if __name__ == "__main__":
    main()
