"""Reads the 24-bit BMP screenshots that the programs write (--screenshot,
KV_SCREENSHOT) for the screenshot checks."""
import struct


def read_bmp(path):
    """Returns width, height and pixel(x, y) -> (r, g, b), y from the top."""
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

    def pixel(x, y):
        row = offset + (height - 1 - y) * stride
        b, g, r = data[row + 3 * x: row + 3 * x + 3]
        return r, g, b

    return width, height, pixel
