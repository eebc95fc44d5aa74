#!/usr/bin/env python3
"""Whether two directories hold the same PNG pictures, pixel for pixel,
whatever deflate wrote their compressed bytes: each file is inflated and its
header, palette, transparency and filtered rows are compared. fishtank's
encoder picks each row's filter by the picture alone, so the same rows under
the same header are the same pixels, and different pixels always differ.
  tools/check/same_pixels.py DIR_A DIR_B
Prints "N pictures, the same pixels" (exit 0), or the first that differs."""
import os
import struct
import sys
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"


def picture(path):
    with open(path, "rb") as f:
        data = f.read()
    if not data.startswith(SIGNATURE):
        raise ValueError(f"{path}: not a PNG file")
    at, chunks, idat = len(SIGNATURE), {}, b""
    while at < len(data):
        (length,) = struct.unpack(">I", data[at : at + 4])
        kind, body = data[at + 4 : at + 8], data[at + 8 : at + 8 + length]
        if zlib.crc32(kind + body) != struct.unpack(">I", data[at + 8 + length : at + 12 + length])[0]:
            raise ValueError(f"{path}: bad CRC in {kind.decode()}")
        if kind == b"IDAT":
            idat += body
        elif kind != b"IEND":
            chunks[kind] = body
        at += 12 + length
    return chunks, zlib.decompress(idat)


def main(a, b):
    names = sorted(os.listdir(a))
    if names != sorted(os.listdir(b)):
        only = sorted(set(names) ^ set(os.listdir(b)))
        print(f"the directories hold different files, first {only[0]}")
        return 1
    for name in names:
        (ca, pa), (cb, pb) = picture(os.path.join(a, name)), picture(os.path.join(b, name))
        if ca != cb or pa != pb:
            print(f"{name}: the pixels differ")
            return 1
    print(f"{len(names)} pictures, the same pixels")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: tools/check/same_pixels.py DIR_A DIR_B")
    sys.exit(main(sys.argv[1], sys.argv[2]))
