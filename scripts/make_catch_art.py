#!/usr/bin/env python3
"""Draws the pictures of samples/CatchGame/art/ as PNG files.

    scripts/make_catch_art.py [FOLDER]     (default: samples/CatchGame/art)

The same drawing rules as make_sample_art.py (whose PNG writer it uses):
letters for the four gray levels and, in tiles, transparent pixels.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_sample_art import write_png  # noqa: E402

BASKET = [  # 16 x 16: a woven basket, open at the top
    "................",
    "................",
    "................",
    "................",
    "bb............bb",
    "bdb..........bdb",
    "bddbbbbbbbbbbddb",
    "bdldldldldldlddb",
    ".bdldldldldldlb.",
    ".bldldldldldldb.",
    ".bdldldldldldlb.",
    "..bldldldldldb..",
    "..bdldldldldlb..",
    "..bbbbbbbbbbbb..",
    "...b........b...",
    "................",
]

STAR = [  # 8 x 8
    "...b....",
    "...b....",
    "..bwb...",
    "bbwwwbbb",
    ".bwwwwb.",
    "..bwwb..",
    ".bw..wb.",
    ".b....b.",
]


def title():
    """160 x 100: a night sky in bands of gray, stars, the ground."""
    rows = []
    for y in range(100):
        row = []
        for x in range(160):
            if y >= 88:
                letter = "b"
            elif y >= 84:
                letter = "d" if (x // 4) % 2 else "b"
            elif y < 30:
                letter = "d"
            elif y < 56:
                letter = "l"
            else:
                letter = "w"
            # Stars: a small plus every so often in the sky.
            for sx, sy in ((12, 8), (44, 18), (80, 6), (118, 14), (148, 24), (28, 40), (136, 44)):
                if (x == sx and abs(y - sy) <= 2) or (y == sy and abs(x - sx) <= 2):
                    letter = "w" if y < 30 else "b"
            row.append(letter)
        rows.append("".join(row))
    return rows


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "samples", "CatchGame", "art")
    os.makedirs(folder, exist_ok=True)
    write_png(os.path.join(folder, "basket.png"), BASKET)
    write_png(os.path.join(folder, "star.png"), STAR)
    write_png(os.path.join(folder, "title.png"), title())


if __name__ == "__main__":
    main()
