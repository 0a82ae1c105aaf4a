#!/usr/bin/python3
"""Makes the four templates a new project starts from (data/Templates/
Unicode{Regular,Italic,Bold,BoldItalic}.ttf): the printable Basic Latin
characters drawn as monoline strokes, so a new font has outlines to edit
and exports at once.

Each character is a few polylines on a grid of 100 units; every segment
becomes a rectangle as wide as the stroke with square ends, every corner an
octagon, all joined into one outline without overlaps; the bold
styles draw wider strokes, the italic ones slant them by 12 degrees.
Run with the system python (python3-fonttools, python3-booleanoperations):
    /usr/bin/python3 scripts/make_template_fonts.py
"""
import math
import os
import sys

from fontTools.fontBuilder import FontBuilder
import booleanOperations
from fontTools.pens.pointPen import ReverseContourPointPen
from fontTools.pens.ttGlyphPen import TTGlyphPen, TTGlyphPointPen


class TPolygon:
    """A closed polygon as the boolean operations read contours."""

    def __init__(self, points):
        self.points = points

    def __len__(self):
        return len(self.points)

    def drawPoints(self, pen):
        pen.beginPath()
        for pt in self.points:
            pen.addPoint(pt, "line")
        pen.endPath()


class RoundingPointPen:
    """Passes points on at whole units; outer contours clockwise as TrueType has them."""

    def __init__(self, out):
        self.out = out
        self.points = []

    def beginPath(self, identifier=None, **kwargs):
        self.points = []

    def addPoint(self, pt, segmentType=None, smooth=False, name=None, identifier=None, **kwargs):
        pt = (round(pt[0]), round(pt[1]))
        if not self.points or self.points[-1][0] != pt:
            self.points.append((pt, segmentType or "line"))

    def endPath(self):
        pts = self.points
        if len(pts) > 1 and pts[0][0] == pts[-1][0]:
            pts = pts[:-1]
        if len(pts) < 3:
            return
        self.out.beginPath()
        for pt, kind in pts:
            self.out.addPoint(pt, "line")
        self.out.endPath()

    def addComponent(self, glyphName, transformation, identifier=None, **kwargs):
        self.out.addComponent(glyphName, transformation)

UPM = 1000
ASCENT, DESCENT = 900, -250
CAP, XH, DESC = 700, 500, -200

# Polylines per character, in units of 100 (x from 0 to the advance's
# width less the side bearings, y from the baseline). A closed shape
# repeats its first point.
O = [(0, 1), (1, 0), (3, 0), (4, 1), (4, 6), (3, 7), (1, 7), (0, 6), (0, 1)]
o = [(0, 1), (1, 0), (3, 0), (4, 1), (4, 4), (3, 5), (1, 5), (0, 4), (0, 1)]
SKELETONS = {
    "A": [[(0, 0), (2, 7), (4, 0)], [(0.6, 2.5), (3.4, 2.5)]],
    "B": [[(0, 0), (0, 7), (3, 7), (3.7, 6.3), (3.7, 4.3), (3, 3.7), (0, 3.7)], [(3, 3.7), (4, 3), (4, 0.7), (3.3, 0), (0, 0)]],
    "C": [[(4, 6), (3, 7), (1, 7), (0, 6), (0, 1), (1, 0), (3, 0), (4, 1)]],
    "D": [[(0, 0), (0, 7), (2.5, 7), (4, 5.5), (4, 1.5), (2.5, 0), (0, 0)]],
    "E": [[(4, 7), (0, 7), (0, 0), (4, 0)], [(0, 3.6), (3, 3.6)]],
    "F": [[(4, 7), (0, 7), (0, 0)], [(0, 3.6), (3, 3.6)]],
    "G": [[(4, 6), (3, 7), (1, 7), (0, 6), (0, 1), (1, 0), (3, 0), (4, 1), (4, 3), (2.2, 3)]],
    "H": [[(0, 0), (0, 7)], [(4, 0), (4, 7)], [(0, 3.6), (4, 3.6)]],
    "I": [[(2, 0), (2, 7)], [(1, 7), (3, 7)], [(1, 0), (3, 0)]],
    "J": [[(4, 7), (4, 1), (3, 0), (1, 0), (0, 1)]],
    "K": [[(0, 0), (0, 7)], [(4, 7), (0, 2.5)], [(1.4, 4), (4, 0)]],
    "L": [[(0, 7), (0, 0), (4, 0)]],
    "M": [[(0, 0), (0, 7), (2, 3), (4, 7), (4, 0)]],
    "N": [[(0, 0), (0, 7), (4, 0), (4, 7)]],
    "O": [O],
    "P": [[(0, 0), (0, 7), (3, 7), (4, 6), (4, 4.2), (3, 3.2), (0, 3.2)]],
    "Q": [O, [(2.5, 1.5), (4.2, -0.5)]],
    "R": [[(0, 0), (0, 7), (3, 7), (4, 6), (4, 4.2), (3, 3.2), (0, 3.2)], [(2.2, 3.2), (4, 0)]],
    "S": [[(4, 6), (3, 7), (1, 7), (0, 6), (0, 4.6), (1, 3.7), (3, 3.3), (4, 2.4), (4, 1), (3, 0), (1, 0), (0, 1)]],
    "T": [[(0, 7), (4, 7)], [(2, 7), (2, 0)]],
    "U": [[(0, 7), (0, 1), (1, 0), (3, 0), (4, 1), (4, 7)]],
    "V": [[(0, 7), (2, 0), (4, 7)]],
    "W": [[(0, 7), (1, 0), (2, 4.5), (3, 0), (4, 7)]],
    "X": [[(0, 7), (4, 0)], [(4, 7), (0, 0)]],
    "Y": [[(0, 7), (2, 3.5), (4, 7)], [(2, 3.5), (2, 0)]],
    "Z": [[(0, 7), (4, 7), (0, 0), (4, 0)]],
    "a": [[(0.3, 4.3), (1, 5), (3, 5), (3.7, 4.3), (3.7, 0)], [(3.7, 2.8), (1, 2.8), (0, 2), (0, 0.8), (0.8, 0), (2.6, 0), (3.7, 1)]],
    "b": [[(0, 7.2), (0, 0)], [(0, 4), (1, 5), (3, 5), (4, 4), (4, 1), (3, 0), (1, 0), (0, 1)]],
    "c": [[(4, 4), (3, 5), (1, 5), (0, 4), (0, 1), (1, 0), (3, 0), (4, 1)]],
    "d": [[(4, 7.2), (4, 0)], [(4, 4), (3, 5), (1, 5), (0, 4), (0, 1), (1, 0), (3, 0), (4, 1)]],
    "e": [[(0, 2.6), (4, 2.6), (4, 4), (3, 5), (1, 5), (0, 4), (0, 1), (1, 0), (3, 0), (4, 0.8)]],
    "f": [[(1.2, 0), (1.2, 6.2), (2, 7), (3.4, 7)], [(0, 5), (3, 5)]],
    "g": [[(4, 5), (4, -1), (3, -2), (1, -2), (0.2, -1.4)], [(4, 4), (3, 5), (1, 5), (0, 4), (0, 1.4), (1, 0.4), (3, 0.4), (4, 1.4)]],
    "h": [[(0, 7.2), (0, 0)], [(0, 4), (1, 5), (3, 5), (4, 4), (4, 0)]],
    "i": [[(2, 0), (2, 5)], [(2, 6.4), (2, 6.6)]],
    "j": [[(2.6, 5), (2.6, -1.2), (1.8, -2), (0.6, -2)], [(2.6, 6.4), (2.6, 6.6)]],
    "k": [[(0, 0), (0, 7.2)], [(3.6, 5), (0, 1.8)], [(1.2, 2.9), (3.8, 0)]],
    "l": [[(2, 7.2), (2, 0)]],
    "m": [[(0, 0), (0, 5)], [(0, 4.2), (0.8, 5), (1.4, 5), (2, 4.2), (2, 0)], [(2, 4.2), (2.6, 5), (3.2, 5), (4, 4.2), (4, 0)]],
    "n": [[(0, 0), (0, 5)], [(0, 4), (1, 5), (3, 5), (4, 4), (4, 0)]],
    "o": [o],
    "p": [[(0, 5), (0, -2)], [(0, 4), (1, 5), (3, 5), (4, 4), (4, 1), (3, 0), (1, 0), (0, 1)]],
    "q": [[(4, 5), (4, -2)], [(4, 4), (3, 5), (1, 5), (0, 4), (0, 1), (1, 0), (3, 0), (4, 1)]],
    "r": [[(0, 0), (0, 5)], [(0, 3.8), (1.2, 5), (3, 5), (3.6, 4.4)]],
    "s": [[(3.8, 4.2), (3, 5), (1, 5), (0.2, 4.2), (0.2, 3.3), (1, 2.7), (3, 2.3), (3.8, 1.7), (3.8, 0.8), (3, 0), (1, 0), (0.2, 0.8)]],
    "t": [[(1.4, 6.4), (1.4, 0.8), (2.2, 0), (3.4, 0)], [(0, 5), (3.2, 5)]],
    "u": [[(0, 5), (0, 1), (1, 0), (3, 0), (4, 1)], [(4, 5), (4, 0)]],
    "v": [[(0, 5), (2, 0), (4, 5)]],
    "w": [[(0, 5), (1, 0), (2, 3.4), (3, 0), (4, 5)]],
    "x": [[(0, 5), (4, 0)], [(4, 5), (0, 0)]],
    "y": [[(0, 5), (2, 0)], [(4, 5), (1.6, -1.4), (0.8, -2), (0.2, -2)]],
    "z": [[(0, 5), (4, 5), (0, 0), (4, 0)]],
    "0": [O, [(0.6, 1.2), (3.4, 5.8)]],
    "1": [[(0.8, 5.6), (2.4, 7), (2.4, 0)], [(0.8, 0), (4, 0)]],
    "2": [[(0, 6), (1, 7), (3, 7), (4, 6), (4, 4.6), (0, 0.8), (0, 0), (4, 0)]],
    "3": [[(0, 6), (1, 7), (3, 7), (4, 6), (4, 4.6), (3, 3.7), (1.4, 3.7)], [(3, 3.7), (4, 2.8), (4, 1), (3, 0), (1, 0), (0, 1)]],
    "4": [[(3, 0), (3, 7), (0, 2), (0, 1.6), (4, 1.6)]],
    "5": [[(4, 7), (0.4, 7), (0.2, 3.8), (1.2, 4.4), (3, 4.4), (4, 3.4), (4, 1), (3, 0), (1, 0), (0, 1)]],
    "6": [[(3.8, 6.4), (3, 7), (1, 7), (0, 6), (0, 1), (1, 0), (3, 0), (4, 1), (4, 3), (3, 4), (1, 4), (0, 3)]],
    "7": [[(0, 7), (4, 7), (1.4, 0)]],
    "8": [[(1, 3.7), (0.3, 4.4), (0.3, 6.3), (1, 7), (3, 7), (3.7, 6.3), (3.7, 4.4), (3, 3.7), (1, 3.7), (0, 2.8), (0, 1), (1, 0), (3, 0), (4, 1), (4, 2.8), (3, 3.7)]],
    "9": [[(0.2, 0.6), (1, 0), (3, 0), (4, 1), (4, 6), (3, 7), (1, 7), (0, 6), (0, 4), (1, 3), (3, 3), (4, 4)]],
    "!": [[(1, 7), (1, 2)], [(1, 0.1), (1, 0.3)]],
    '"': [[(0.6, 7), (0.6, 5.2)], [(1.8, 7), (1.8, 5.2)]],
    "#": [[(1.2, 0), (1.8, 7)], [(2.6, 0), (3.2, 7)], [(0, 2.4), (4, 2.4)], [(0.2, 4.6), (4.2, 4.6)]],
    "$": [[(3.6, 5.6), (2.8, 6.2), (1.2, 6.2), (0.4, 5.4), (0.4, 4.4), (1.2, 3.7), (2.8, 3.3), (3.6, 2.6), (3.6, 1.6), (2.8, 0.8), (1.2, 0.8), (0.4, 1.4)], [(2, 7.4), (2, -0.4)]],
    "%": [[(0.6, 0), (3.4, 7)], [(0, 7), (1, 7), (1, 5.4), (0, 5.4), (0, 7)], [(3, 1.6), (4, 1.6), (4, 0), (3, 0), (3, 1.6)]],
    "&": [[(4, 0), (0.8, 4.6), (0.8, 6.2), (1.6, 7), (2.6, 7), (3.2, 6.2), (3.2, 5.2), (0, 2.6), (0, 1), (1, 0), (2.4, 0), (4, 2.2)]],
    "'": [[(0.6, 7), (0.6, 5.2)]],
    "(": [[(2, 7.4), (0.8, 5.6), (0.8, 0.2), (2, -1.6)]],
    ")": [[(0, 7.4), (1.2, 5.6), (1.2, 0.2), (0, -1.6)]],
    "*": [[(2, 7), (2, 4)], [(0.6, 6.4), (3.4, 4.6)], [(3.4, 6.4), (0.6, 4.6)]],
    "+": [[(0, 3), (4, 3)], [(2, 1), (2, 5)]],
    ",": [[(1, 0.6), (1, 0), (0.4, -1.2)]],
    "-": [[(0.4, 2.8), (3.2, 2.8)]],
    ".": [[(1, 0.1), (1, 0.3)]],
    "/": [[(0, -0.6), (3, 7.4)]],
    ":": [[(1, 0.1), (1, 0.3)], [(1, 4.4), (1, 4.6)]],
    ";": [[(1, 0.6), (1, 0), (0.4, -1.2)], [(1, 4.4), (1, 4.6)]],
    "<": [[(4, 5.4), (0, 3), (4, 0.6)]],
    "=": [[(0, 2), (4, 2)], [(0, 4), (4, 4)]],
    ">": [[(0, 5.4), (4, 3), (0, 0.6)]],
    "?": [[(0, 6), (1, 7), (3, 7), (4, 6), (4, 4.8), (2, 3.4), (2, 2)], [(2, 0.1), (2, 0.3)]],
    "@": [[(3, 1.4), (3, 4.4), (1.4, 4.4), (1, 3.6), (1, 2.2), (1.4, 1.4), (3, 1.4), (4, 2.4), (4, 5.6), (3, 6.6), (1, 6.6), (0, 5.6), (0, 0.6), (1, -0.4), (3.4, -0.4)]],
    "[": [[(2, 7.4), (0.8, 7.4), (0.8, -1.6), (2, -1.6)]],
    "\\": [[(3, -0.6), (0, 7.4)]],
    "]": [[(0, 7.4), (1.2, 7.4), (1.2, -1.6), (0, -1.6)]],
    "^": [[(0.4, 4.4), (2, 7), (3.6, 4.4)]],
    "_": [[(0, -1.4), (4, -1.4)]],
    "`": [[(0.6, 7.2), (1.6, 6)]],
    "{": [[(2.2, 7.4), (1.6, 7.4), (1, 6.8), (1, 3.6), (0.2, 2.9), (1, 2.2), (1, -1), (1.6, -1.6), (2.2, -1.6)]],
    "|": [[(1, 7.6), (1, -1.8)]],
    "}": [[(0, 7.4), (0.6, 7.4), (1.2, 6.8), (1.2, 3.6), (2, 2.9), (1.2, 2.2), (1.2, -1), (0.6, -1.6), (0, -1.6)]],
    "~": [[(0, 2.6), (0.8, 3.4), (1.6, 3.4), (2.4, 2.6), (3.2, 2.6), (4, 3.4)]],
}

STYLES = {
    "Regular": dict(stroke=70, slant=0, weight=400, bold=False, italic=False),
    "Italic": dict(stroke=70, slant=12, weight=400, bold=False, italic=True),
    "Bold": dict(stroke=130, slant=0, weight=700, bold=True, italic=False),
    "BoldItalic": dict(stroke=130, slant=12, weight=700, bold=True, italic=True),
}
SIDE = 60


def glyph_name(ch):
    from fontTools import agl
    return agl.UV2AGL.get(ord(ch), "uni%04X" % ord(ch))


def skeleton_extent(lines):
    xs = [x for line in lines for x, _ in line]
    return max(xs) * 100 if xs else 300


def segment_box(p, q, half, cap_start=True, cap_end=True):
    """The rectangle around segment p-q; an open end is squared by half a
    stroke, an end at a corner stops there (the corner's octagon joins it)."""
    (x1, y1), (x2, y2) = p, q
    dx, dy = x2 - x1, y2 - y1
    length = math.hypot(dx, dy) or 1.0
    ux, uy = dx / length * half, dy / length * half
    nx, ny = -uy, ux
    sx, sy = (ux, uy) if cap_start else (0, 0)
    ex, ey = (ux, uy) if cap_end else (0, 0)
    a = (x1 - sx + nx, y1 - sy + ny)
    b = (x2 + ex + nx, y2 + ey + ny)
    c = (x2 + ex - nx, y2 + ey - ny)
    d = (x1 - sx - nx, y1 - sy - ny)
    box = [a, b, c, d]
    # Clockwise: TrueType's outer contours.
    area = sum(box[i][0] * box[(i + 1) % 4][1] - box[(i + 1) % 4][0] * box[i][1] for i in range(4))
    return box if area < 0 else box[::-1]


def joint(p, half):
    """An octagon around a corner of a polyline, so the strokes meet without a notch."""
    r = half / math.cos(math.pi / 8)
    pts = [(p[0] + r * math.cos(math.pi / 8 + k * math.pi / 4), p[1] + r * math.sin(math.pi / 8 + k * math.pi / 4))
           for k in range(8)]
    return pts[::-1]  # clockwise


def draw(lines, stroke, slant, offset):
    shear = math.tan(math.radians(slant))
    half = stroke / 2.0
    all_shapes = []
    for line in lines:
        pts = [(x * 100 + offset, y * 100) for x, y in line]
        closed = len(pts) > 2 and pts[0] == pts[-1]
        last = len(pts) - 2
        shapes = [segment_box(p, q, half, i == 0 and not closed, i == last and not closed)
                  for i, (p, q) in enumerate(zip(pts, pts[1:]))]
        # The inner corners, and the start of a closed shape.
        corners = pts[1:-1] + ([pts[0]] if closed else [])
        shapes += [joint(p, half) for p in corners]
        all_shapes.extend([(x + y * shear, y) for x, y in shape] for shape in shapes)
    # One outline without overlaps: an editor fills overlapping contours by
    # their winding, and a template should show no seams.
    point_pen = TTGlyphPointPen(None)
    # The union's outer contours run counter-clockwise; TrueType's run clockwise.
    booleanOperations.union([TPolygon(shape) for shape in all_shapes], RoundingPointPen(ReverseContourPointPen(point_pen)))
    return point_pen.glyph()


def notdef(stroke):
    pen = TTGlyphPen(None)
    for (x0, y0, x1, y1), clockwise in (((50, 0, 450, CAP), True), ((50 + stroke, stroke, 450 - stroke, CAP - stroke), False)):
        pts = [(x0, y0), (x0, y1), (x1, y1), (x1, y0)]
        if not clockwise:
            pts = pts[::-1]
        pen.moveTo(pts[0])
        for pt in pts[1:]:
            pen.lineTo(pt)
        pen.closePath()
    return pen.glyph()


def build(style, out):
    s = STYLES[style]
    names = [".notdef", "space"]
    cmap = {0x20: "space"}
    glyphs = {".notdef": notdef(s["stroke"]), "space": TTGlyphPen(None).glyph()}
    metrics = {".notdef": (500, 50), "space": (260, 0)}
    for code in range(0x21, 0x7F):
        ch = chr(code)
        name = glyph_name(ch)
        lines = SKELETONS[ch]
        offset = SIDE + s["stroke"] / 2.0
        width = round(skeleton_extent(lines) + 2 * offset)
        glyph = draw(lines, s["stroke"], s["slant"], offset)
        glyphs[name] = glyph
        names.append(name)
        cmap[code] = name
        glyph.recalcBounds(None)
        metrics[name] = (width, getattr(glyph, "xMin", 0))
    family = "Untitled"
    fb = FontBuilder(UPM, isTTF=True)
    fb.setupGlyphOrder(names)
    fb.setupCharacterMap(cmap)
    fb.setupGlyf(glyphs)
    glyf = fb.font["glyf"]
    fb.setupHorizontalMetrics({n: (metrics[n][0], glyf[n].xMin if hasattr(glyf[n], "xMin") else 0) for n in names})
    fb.setupHorizontalHeader(ascent=ASCENT, descent=DESCENT)
    subfamily = {"Regular": "Regular", "Italic": "Italic", "Bold": "Bold", "BoldItalic": "Bold Italic"}[style]
    fb.setupNameTable({"familyName": family, "styleName": subfamily, "uniqueFontIdentifier": family + "-" + style,
                       "fullName": family + " " + subfamily, "psName": family + "-" + style,
                       "version": "Version 1.000"})
    fs_selection = (0x01 if s["italic"] else 0) | (0x20 if s["bold"] else 0) or 0x40
    fb.setupOS2(sTypoAscender=ASCENT, sTypoDescender=DESCENT, sTypoLineGap=0, usWinAscent=ASCENT,
                usWinDescent=-DESCENT, sxHeight=XH, sCapHeight=CAP, usWeightClass=s["weight"],
                fsSelection=fs_selection, achVendID="NONE")
    fb.setupPost(italicAngle=-s["slant"])
    mac_style = (0x01 if s["bold"] else 0) | (0x02 if s["italic"] else 0)
    fb.font["head"].macStyle = mac_style
    fb.font["head"].created = fb.font["head"].modified = 3786825600  # 2024-01-01, so the files do not change
    fb.save(out)


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "Templates")
    os.makedirs(root, exist_ok=True)
    for style in STYLES:
        build(style, os.path.join(root, "Unicode%s.ttf" % style))
    return 0


if __name__ == "__main__":
    sys.exit(main())
