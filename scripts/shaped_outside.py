#!/usr/bin/env python3
"""Writes a PBM mask of the screen, white where a shaped window of the given process owns its rectangle but
not its shape. Xvfb paints such pixels black when the window has a colormap of its own, as every Qt
window has (a window made the same way without Qt shows it too), so the screenshot script paints them in
the root colour to show what an X server that honours the shape shows there.
Usage: shaped_outside.py PID WIDTH HEIGHT > mask.pbm"""
import sys

from Xlib import X, display
from Xlib.ext import shape


def main():
    pid, width, height = (int(value) for value in sys.argv[1:4])
    screen = display.Display()
    pid_atom = screen.intern_atom("_NET_WM_PID")
    mask = [[1] * width for _ in range(height)]  # 1 is black in a PBM
    for window in screen.screen().root.query_tree().children:
        owner = window.get_full_property(pid_atom, X.AnyPropertyType)
        if owner is None or owner.value[0] != pid or window.get_attributes().map_state != X.IsViewable:
            continue
        box = window.get_geometry()
        inside = set()
        for rect in window.shape_get_rectangles(shape.SK.Bounding).rectangles:
            for y in range(rect.y, rect.y + rect.height):
                inside.update((x, y) for x in range(rect.x, rect.x + rect.width))
        for y in range(box.height):
            for x in range(box.width):
                if (x, y) not in inside and 0 <= box.x + x < width and 0 <= box.y + y < height:
                    mask[box.y + y][box.x + x] = 0
    print(f"P1\n{width} {height}")
    for row in mask:
        print(" ".join(map(str, row)))


main()
