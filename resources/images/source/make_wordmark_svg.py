#!/usr/bin/env python3
"""Draws the OSTRELLABS wordmark as SVG: chamfered stroke letters on a transparent ground."""
import sys

W, H = 895, 232
LETTER_W, LETTER_H, GAP, STROKE = 70, 130, 19, 20
C = 0.22  # chamfer, as a fraction of the letter height

# Each letter: polylines in unit coordinates (x right, y down), drawn with square-ish joins.
LETTERS = {
    "O": [[(C, 0), (1, 0), (1, 1 - C), (1 - C, 1), (0, 1), (0, C)]],  # closed
    "S": [[(1, 0), (C, 0), (0, C), (0, 0.5), (1, 0.5), (1, 1 - C), (1 - C, 1), (0, 1)]],
    "T": [[(0, 0), (1, 0)], [(0.5, 0), (0.5, 1)]],
    "R": [[(0, 1), (0, 0), (1 - C, 0), (1, C), (1, 0.5), (0, 0.5)], [(0.5, 0.5), (1, 0.93)]],
    "E": [[(1, 0), (0, 0), (0, 1), (1, 1)], [(0, 0.5), (0.72, 0.5)]],
    "L": [[(0, 0), (0, 1), (1, 1)]],
    "A": [[(0, 1), (0, C), (C, 0), (1 - C, 0), (1, C), (1, 1)], [(0, 0.58), (1, 0.58)]],
    "B": [[(0, 0), (1 - C, 0), (1, C * 0.8), (1, 0.5), (0, 0.5)], [(0, 0), (0, 1), (1 - C, 1), (1, 1 - C * 0.8), (1, 0.5)]],
}
COLOURS = {"LL": "#7fffd4"}  # the maker's doubled L carries the accent


def main(out):
    text = "OSTRELLABS"
    total = len(text) * LETTER_W + (len(text) - 1) * GAP
    x0 = (W - total) / 2
    y0 = (H - LETTER_H) / 2
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}">',
             f'<g fill="none" stroke-width="{STROKE}" stroke-linejoin="miter" stroke-linecap="square">']
    for i, ch in enumerate(text):
        colour = "#7fffd4" if text[i:i + 2] == "LL" or text[i - 1:i + 1] == "LL" else "#dfe6f0"
        lx = x0 + i * (LETTER_W + GAP)
        inset = STROKE / 2
        for line in LETTERS[ch]:
            pts = " ".join(f"{lx + inset + px * (LETTER_W - 2 * inset):.1f},{y0 + inset + py * (LETTER_H - 2 * inset):.1f}"
                           for px, py in line)
            shape = "polygon" if ch == "O" else "polyline"
            parts.append(f'<{shape} points="{pts}" stroke="{colour}"/>')
    # A thin rule under the name, as on an equipment badge.
    parts.append(f'<rect x="{x0:.1f}" y="{y0 + LETTER_H + 22:.1f}" width="{total:.1f}" height="6" fill="#2bb59b"/>')
    parts.append("</g></svg>")
    open(out, "w").write("\n".join(parts) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
