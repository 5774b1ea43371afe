# SPDX-License-Identifier: MIT
"""The drawings of Tarnwick's bitmaps, as rows of palette keys (see make-bitmaps.py).

Small shapes are drawn key by key; shapes that want an even outline (the question
mark, the lens) are drawn as a mask and outlined and shaded by the helpers below.
'.' is the image's ground.
"""


class Canvas:
    """A grid of palette keys with the few drawing steps the images need."""

    def __init__(self, rows):
        self.m_aRows = [list(r) for r in rows]

    def Get(self, x, y):
        if 0 <= y < len(self.m_aRows) and 0 <= x < len(self.m_aRows[y]):
            return self.m_aRows[y][x]
        return ""

    def Set(self, x, y, ch):
        if 0 <= y < len(self.m_aRows) and 0 <= x < len(self.m_aRows[y]):
            self.m_aRows[y][x] = ch

    def Cells(self):
        return [(x, y) for y, r in enumerate(self.m_aRows) for x in range(len(r))]

    def Outline(self, inside, key):
        """Puts key on every ground pixel that touches a pixel of inside (8 neighbours)."""
        for x, y in self.Cells():
            if self.Get(x, y) == "." and any(
                    (self.Get(x + dx, y + dy) or "?") in inside
                    for dx in (-1, 0, 1) for dy in (-1, 0, 1)):
                self.Set(x, y, key)

    def Shade(self, fill, light, dark):
        """Lights the top-left edge of a filled shape and darkens its bottom-right edge."""
        old = [r[:] for r in self.m_aRows]

        def Inside(x, y):
            return 0 <= y < len(old) and 0 <= x < len(old[y]) and old[y][x] == fill

        for x, y in self.Cells():
            if old[y][x] != fill:
                continue
            if not Inside(x + 1, y) or not Inside(x, y + 1):
                self.Set(x, y, dark)
            elif light and (not Inside(x - 1, y) or not Inside(x, y - 1)):
                self.Set(x, y, light)

    def Shadow(self, keys, dx, dy, key):
        """Casts a flat shadow of the pixels in keys onto the ground, offset by (dx, dy)."""
        old = [r[:] for r in self.m_aRows]
        for x, y in self.Cells():
            sx, sy = x - dx, y - dy
            if old[y][x] == "." and 0 <= sy < len(old) and 0 <= sx < len(old[sy]) \
                    and old[sy][sx] in keys:
                self.Set(x, y, key)

    def Stamp(self, x0, y0, rows, skip="."):
        """Copies a small drawing onto the canvas; its skip pixels leave the canvas alone."""
        for y, r in enumerate(rows):
            for x, ch in enumerate(r):
                if ch != skip:
                    self.Set(x0 + x, y0 + y, ch)

    def Rows(self):
        return ["".join(r) for r in self.m_aRows]


def Blank(width, height):
    return Canvas(["." * width] * height)


def PrintIcon():
    # A printer seen from the front and above: the sheet it takes in at the
    # back, and the printed sheet hanging out of its front slot.
    return [
        "............................",
        "........KKKKKKKKKKKK........",
        "........KWWWWWWWWWWK........",
        "........KWDDDDDDDWWK........",
        "........KWWWWWWWWWWK........",
        "........KWDDDDDWWWWK........",
        "........KWWWWWWWWWWK........",
        "....KKKKKKKKKKKKKKKKKKKK....",
        "...KWWWWWWWWWWWWWWWWWWLLK...",
        "..KWLLLLLLLLLLLLLLLLLLGGLK..",
        ".KKKKKKKKKKKKKKKKKKKKKKKKKK.",
        ".KWWWWWWWWWWWWWWWWWWWWWWWDK.",
        ".KWLKKKKKKKKKKKKKKKKKKKKLDK.",
        ".KWLKWWWWWWWWWWWWWWWWWWKLDK.",
        ".KWLKWDDDDDDDDDDDDDWWWWKLDK.",
        ".KDDKWWWWWWWWWWWWWWWWWWKDDK.",
        ".KKKKWDDDDDDDDDDDWWWWWWKKKK.",
        "....KWWWWWWWWWWWWWWWWWWK....",
        "....KWDDDDDDDDDDDDDDWWWK....",
        "....KWWWWWWWWWWWWWWWWWWK....",
        "....KKKKKKKKKKKKKKKKKKKK....",
        "............................",
    ]


def HelpIcon():
    c = Canvas([
        "............................",
        "............................",
        "..........RRRRRRR...........",
        "........RRRRRRRRRRR.........",
        ".......RRRRRRRRRRRRR........",
        "......RRRRR.....RRRRR.......",
        "......RRRR.......RRRR.......",
        "......RRRR.......RRRR.......",
        "................RRRRR.......",
        "..............RRRRRR........",
        ".............RRRRRR.........",
        "............RRRRR...........",
        "...........RRRRR............",
        "...........RRRR.............",
        "...........RRRR.............",
        "............................",
        "............................",
        "............................",
        "...........RRRR.............",
        "...........RRRR.............",
        "...........RRRR.............",
        "............................",
        "............................",
        "............................",
    ])
    c.Shade("R", "", "r")
    c.Outline("Rr", "K")
    c.Shadow("RrK", 1, 1, "D")
    return c.Rows()


EXIT_LETTERS = [
    "WWWWW.WW..WW.WW.WWWWWW",
    "WWWWW.WW..WW.WW.WWWWWW",
    "WW.....WWWW..WW...WW..",
    "WWWW....WW...WW...WW..",
    "WWWW....WW...WW...WW..",
    "WW.....WWWW..WW...WW..",
    "WWWWW.WW..WW.WW...WW..",
    "WWWWW.WW..WW.WW...WW..",
]


def ExitIcon():
    c = Blank(28, 24)
    sign = ["." + "K" * 24 + "."] + ["K" + "R" * 24 + "K"] * 12 + ["." + "K" * 24 + "."]
    c.Stamp(1, 3, sign)
    c.Shade("R", "", "r")
    c.Stamp(4, 7, [r.replace("W", "r") for r in EXIT_LETTERS])
    c.Stamp(3, 6, EXIT_LETTERS)
    # The post the sign stands on.
    c.Stamp(12, 17, ["KLDK", "KLDK", "KLDK", "KLDK", "KLDK", "KKKK"])
    return c.Rows()


def OptIcon():
    # An open hand, palm to the viewer, in a white glove with a blue cuff.
    return [
        "............................",
        ".............KKK............",
        "............KWWDKKKK........",
        ".........KKKKWWDKWWDK.......",
        "........KWWDKWWDKWWDK.......",
        "........KWWDKWWDKWWDKKKK....",
        "........KWWDKWWDKWWDKWWDK...",
        "........KWWDKWWDKWWDKWWDK...",
        "...KK...KWWDKWWDKWWDKWWDK...",
        "..KWWK..KWWDKWWDKWWDKWWDK...",
        "..KWWWK.KWWDKWWDKWWDKWWDK...",
        "...KWWWKKWWWWWWWWWWWWWWDK...",
        "...KWWWWWDWWWWWWWWWWWWWDK...",
        "....KWWWWDWWWWWWWWWWWWWDK...",
        ".....KWWWWDWWWWWWWWWWWWDK...",
        "......KWWWWDWWWWWWWWWWWDK...",
        ".......KWWWWWWWWWWWWWWDK....",
        "........KWWWWWWWWWWWWDK.....",
        "........KWWWWWWWWWWWWDK.....",
        ".......KKKKKKKKKKKKKKKKK....",
        ".......KBBBBBBBBBBBBBBbK....",
        ".......KBBBBBBBBBBBBBBbK....",
        ".......KKKKKKKKKKKKKKKKK....",
        "............................",
    ]


def EyeIcon():
    c = Blank(28, 24)
    page = ["KKKKKKKKKKK....", "KWWWWWWWWWKK..."]
    page += ["KWWWWWWWWWKWK..", "KWWWWWWWWWKWWK.", "KWWWWWWWWWKKKKK"]
    page += ["KWWWWWWWWWWWWWK"] * 16 + ["KKKKKKKKKKKKKKK"]
    c.Stamp(2, 1, page)
    for y in range(6, 21, 2):
        c.Stamp(4, y, ["DDDDDDDDDDD" if y % 4 == 2 else "DDDDDDDD"])
    # The lens: a glass disc with a black rim, the text below it shown larger.
    cx, cy = 14.5, 10.5
    lens = {(x, y) for x, y in c.Cells() if (x - cx) ** 2 + (y - cy) ** 2 <= 5.3**2}
    for x, y in c.Cells():
        if (x, y) in lens:
            c.Set(x, y, "C")
        elif any((x + dx, y + dy) in lens for dx in (-1, 0, 1) for dy in (-1, 0, 1)):
            c.Set(x, y, "K")
    c.Stamp(12, 8, ["KKKKKK", "KKKKKK", "", "", "KKKK", "KKKK"])
    c.Stamp(12, 6, [".WW", "W"])
    # The handle, running down to the right from the rim.
    x0, y0, x1, y1 = 19.0, 15.0, 24.5, 20.5
    for x, y in c.Cells():
        t = max(0.0, min(1.0, ((x - x0) * (x1 - x0) + (y - y0) * (y1 - y0)) / 60.5))
        d = ((x - x0 - t * (x1 - x0)) ** 2 + (y - y0 - t * (y1 - y0)) ** 2) ** 0.5
        if d <= 1.0:
            c.Set(x, y, "r")
        elif d <= 2.1:
            c.Set(x, y, "K")
    return c.Rows()


def Drive():
    # A drive box seen from the front and a little above: its light top, the
    # front with the disk slot, the busy lamp and the eject button, and its dark side.
    return [
        "................................",
        "................................",
        "................................",
        "......KKKKKKKKKKKKKKKKKKKKKKKK..",
        ".....KWWWWWWWWWWWWWWWWWWWWWWKK..",
        "....KWLLLLLLLLLLLLLLLLLLLLLKDK..",
        "...KWLLLLLLLLLLLLLLLLLLLLLKDDK..",
        "..KKKKKKKKKKKKKKKKKKKKKKKKDDDK..",
        "..KWWWWWWWWWWWWWWWWWWWWWWKDDDK..",
        "..KWLLLLLLLLLLLLLLLLLLLLDKDDDK..",
        "..KWLLDDDDDDDDDDDDDDDDLLDKDDDK..",
        "..KWLLKKKKKKKKKKKKKKKKWLDKDDDK..",
        "..KWLLLLLLLLLLLLLLLLLLLLDKDDDK..",
        "..KWLLLLLLLLLLLLLLLLLLLLDKDDDK..",
        "..KWLLLLLLLLLLLLLLWWWKLLDKDDDK..",
        "..KWLGGLLLLLLLLLLLWLLKLLDKDDK...",
        "..KWLLLLLLLLLLLLLLKKKKLLDKDK....",
        "..KWLLLLLLLLLLLLLLLLLLLLDKK.....",
        "..KDDDDDDDDDDDDDDDDDDDDDDK......",
        "..KKKKKKKKKKKKKKKKKKKKKKKK......",
        "................................",
        "................................",
        "................................",
        "................................",
    ]


def SingleFolder():
    return [
        "................",
        "................",
        "...KKKK.........",
        "..KYYYYK........",
        ".KWWWWWWKKKKKK..",
        ".KWYYYYYYYYYYyK.",
        ".KWYYYYYYYYYYyK.",
        ".KWYYYYYYYYYYyK.",
        ".KWYYYYYYYYYYyK.",
        ".KWYYYYYYYYYYyK.",
        ".KWYYYYYYYYYYyK.",
        ".KWYYYYYYYYYYyK.",
        ".KyyyyyyyyyyyyK.",
        ".KKKKKKKKKKKKKK.",
        "................",
    ]


def OpenFolder():
    return [
        "................",
        "................",
        "...KKKK.........",
        "..KYYYYK........",
        ".KWWWWWWKKKKK...",
        ".KWyyyyyyyyyyK..",
        ".KWyKKKKKKKKKKK.",
        ".KWyKYYYYYYYYYK.",
        ".KWKYYYYYYYYYK..",
        ".KWKYYYYYYYYYK..",
        ".KKYYYYYYYYYK...",
        ".KKYYYYYYYYYK...",
        ".KYYYYYYYYYK....",
        ".KKKKKKKKKKK....",
        "................",
    ]


DISKETTE = [
    "KKKKKKKKKKKK.",
    "KbWWWWWWWWbbK",
    "KbWDDDDDDWbbK",
    "KbWWWWWWWWbbK",
    "KbWDDDDWWWbbK",
    "KbWWWWWWWWbbK",
    "KbbbbbbbbbbbK",
    "KbbbbbbbbbbbK",
    "KbbbLLLLLLbbK",
    "KbbbLLLDDLbbK",
    "KbbbLLLDDLbbK",
    "KbbbLLLLLLbbK",
    "KKKKKKKKKKKKK",
]


def ProgramIcon():
    # The drive of the Drives window, larger and with two bays (a diskette slot
    # above, a hard disk with its lamp below), and a diskette leaning on it.
    front = ["W" * 19 + "D", "W" + "L" * 18 + "D", "WLL" + "D" * 14 + "LLD",
             "WLL" + "K" * 14 + "WLD", "W" + "L" * 13 + "WWWKLD", "W" + "L" * 13 + "WLLKLD",
             "W" + "L" * 13 + "KKKKLD", "W" + "L" * 18 + "D", "D" * 20, "W" * 19 + "D"]
    front += ["W" + "L" * 18 + "D"] * 2 + ["W" + "L" * 14 + "GGLLD"] + ["W" + "L" * 18 + "D"] * 3
    front += ["D" * 20]
    rows = ["." * 32] * 4 + [
        "." * 9 + "K" * 22 + ".",
        "." * 8 + "K" + "W" * 20 + "KK.",
        "." * 7 + "KW" + "L" * 19 + "KDK.",
        "." * 6 + "KW" + "L" * 19 + "KDDK.",
        "." * 5 + "K" * 22 + "DDDK.",
    ]
    for y, f in enumerate(front, start=9):
        side = {23: "DDK..", 24: "DK...", 25: "K...."}.get(y, "DDDK.")
        rows.append("." * 5 + "K" + f + "K" + side)
    rows += ["." * 5 + "K" * 22 + "." * 5] + ["." * 32] * 5
    c = Canvas(rows)
    c.Stamp(1, 18, DISKETTE)
    return c.Rows()


ART = {
    "PRINTICON": PrintIcon,
    "HELPICON": HelpIcon,
    "EXITICON": ExitIcon,
    "OPTICON": OptIcon,
    "EYEICON": EyeIcon,
    "DRIVE": Drive,
    "SINGLEFOLDER": SingleFolder,
    "OPENFOLDER": OpenFolder,
    "TARNWICK": ProgramIcon,
}
