#!/usr/bin/env python3
"""Whether a window's 32x32 icon, as xprop prints _NET_WM_ICON in numbers,
is the 32x32 picture of an icon file, as ffmpeg decodes it to RGBA.
  tools/generate/window_icon.py XPROP_TEXT RGBA_FILE
Prints "the 32x32 icon, pixel for pixel" (exit 0), or what differs."""
import re
import sys


def icons(text):
    numbers = [int(n) for n in re.findall(r"\d+", text.split("=", 1)[1])]
    found, i = {}, 0
    while i + 2 <= len(numbers):
        width, height = numbers[i], numbers[i + 1]
        found[(width, height)] = numbers[i + 2 : i + 2 + width * height]
        i += 2 + width * height
    return found


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        shown = icons(f.read()).get((32, 32))
    with open(sys.argv[2], "rb") as f:
        raw = f.read()
    wanted = [raw[k + 3] << 24 | raw[k] << 16 | raw[k + 1] << 8 | raw[k + 2] for k in range(0, len(raw), 4)]
    if shown is None:
        print("the window has no 32x32 icon")
        return 1
    differing = sum(1 for a, b in zip(shown, wanted) if a != b)
    if len(shown) != len(wanted) or differing:
        print(f"{differing} of the icon's {len(wanted)} pixels differ")
        return 1
    print("the 32x32 icon, pixel for pixel")
    return 0


if __name__ == "__main__":
    sys.exit(main())
