#!/usr/bin/env python3
"""render_pictures.py TREE.rgba PANEL.png FONT OUT_DIR

The guides' pictures, made at build time from the panel's own images:
- the device tree's nine pictures (TREE.rgba from zek-tree-pictures, in tree
  image-index order) as one PNG each, named by what they mean;
- the panel's screenshot (docs/panel.png) with its parts numbered, the numbers
  explained in the guides' chapter 2.
PNG files carry no time, so the same sources give the same bytes.
"""
import pathlib
import sys

from PIL import Image, ImageDraw, ImageFont

PICTURE_SIZE = 32  # the tree's picture grid, as zek-tree-pictures draws it
BYTES_PER_PIXEL = 4

# Tree image-index order (platform/windows/window/picture_layers.cpp).
TREE_PICTURES = [
    "device-refused",
    "device",
    "device-selected",
    "slot-idle",
    "slot-idle-selected",
    "slot-connected",
    "slot-connected-selected",
    "slot-missing",
    "slot-missing-selected",
]

# Where each numbered part of docs/panel.png (800 x 600) is marked: the marker's
# centre beside the part, never over its text. A new screenshot needs these
# checked; the guides' chapter 2 lists the parts by the same numbers.
PANEL_SIZE = (800, 600)
PANEL_PARTS = [
    (150, 420),  # 1 the device tree
    (152, 47),   # 2 a device node, its name
    (250, 79),   # 3 a connected slot with its signal strength
    (188, 111),  # 4 a slot still connecting
    (152, 175),  # 5 the selected device (orange)
    (408, 42),   # 6 the pages "脚本" and "直控"
    (452, 84),   # 7 the switch "运行脚本"
    (612, 84),   # 8 the loop count
    (690, 410),  # 9 the script's instructions
    (452, 540),  # 10 the buttons of the script page
    (150, 588),  # 11 the status bar
]
MARKER_RADIUS = 11
MARKER_FILL = (217, 30, 30)
MARKER_EDGE = (255, 255, 255)
MARKER_FONT_SIZE = 14


def tree_pictures(raw_path, out_dir):
    raw = pathlib.Path(raw_path).read_bytes()
    one = PICTURE_SIZE * PICTURE_SIZE * BYTES_PER_PIXEL
    if len(raw) != one * len(TREE_PICTURES):
        sys.exit(f"render_pictures: {raw_path} holds {len(raw)} bytes, "
                 f"wanted {len(TREE_PICTURES)} pictures of {one}")
    for i, name in enumerate(TREE_PICTURES):
        picture = Image.frombytes("RGBA", (PICTURE_SIZE, PICTURE_SIZE), raw[i * one:(i + 1) * one])
        picture.save(out_dir / f"{name}.png", optimize=True)


def labelled_panel(panel_path, font_path, out_dir):
    panel = Image.open(panel_path).convert("RGB")
    if panel.size != PANEL_SIZE:
        sys.exit(f"render_pictures: {panel_path} is {panel.size}, the markers are placed for "
                 f"{PANEL_SIZE}")
    draw = ImageDraw.Draw(panel)
    font = ImageFont.truetype(font_path, MARKER_FONT_SIZE)
    for number, (x, y) in enumerate(PANEL_PARTS, start=1):
        box = (x - MARKER_RADIUS, y - MARKER_RADIUS, x + MARKER_RADIUS, y + MARKER_RADIUS)
        draw.ellipse(box, fill=MARKER_FILL, outline=MARKER_EDGE, width=2)
        draw.text((x, y), str(number), fill=MARKER_EDGE, font=font, anchor="mm")
    panel.save(out_dir / "panel-parts.png", optimize=True)


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    raw, panel, font, out = sys.argv[1:]
    out_dir = pathlib.Path(out)
    out_dir.mkdir(parents=True, exist_ok=True)
    tree_pictures(raw, out_dir)
    labelled_panel(panel, font, out_dir)


if __name__ == "__main__":
    main()
