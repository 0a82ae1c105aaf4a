#!/usr/bin/python3
"""Makes the deformation report's two-master font (fontTools fontBuilder): a
weight axis whose bold master has wider stems, two plain glyphs and one
built from components. Writes deform/twomaster.ttf beside itself."""
import os

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib.tables.TupleVariation import TupleVariation

HERE = os.path.dirname(os.path.abspath(__file__))


def rect(pen, x0, y0, x1, y1):
    pen.moveTo((x0, y0))
    pen.lineTo((x0, y1))
    pen.lineTo((x1, y1))
    pen.lineTo((x1, y0))
    pen.closePath()


def glyph_I():
    pen = TTGlyphPen(None)
    rect(pen, 100, 0, 200, 700)
    return pen.glyph()


def glyph_H():
    pen = TTGlyphPen(None)
    rect(pen, 80, 0, 180, 700)
    rect(pen, 420, 0, 520, 700)
    rect(pen, 180, 300, 420, 400)
    return pen.glyph()


def main():
    order = [".notdef", "I", "H", "II"]
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x49: "I", 0x48: "H"})
    notdef = TTGlyphPen(None)
    rect(notdef, 50, 0, 450, 700)
    pen = TTGlyphPen({"I": None})
    pen.addComponent("I", (1, 0, 0, 1, 0, 0))
    pen.addComponent("I", (1, 0, 0, 1, 200, 0))
    fb.setupGlyf({".notdef": notdef.glyph(), "I": glyph_I(), "H": glyph_H(), "II": pen.glyph()})
    fb.setupHorizontalMetrics({".notdef": (500, 50), "I": (300, 100), "H": (600, 80), "II": (500, 100)})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Deform Two", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    fb.setupFvar([("wght", 400, 400, 700, "Weight")], [])
    # The bold master: every stem 40 units wider (the right edges move).
    fb.setupGvar({
        "I": [TupleVariation({"wght": (0, 1, 1)}, [(0, 0), (0, 0), (40, 0), (40, 0), (0, 0), (0, 0), (0, 0), (0, 0)])],
        "H": [TupleVariation({"wght": (0, 1, 1)},
                             [(0, 0), (0, 0), (40, 0), (40, 0),
                              (0, 0), (0, 0), (40, 0), (40, 0),
                              (40, 0), (40, 0), (0, 0), (0, 0),
                              (0, 0), (0, 0), (0, 0), (0, 0)])],
    })
    os.makedirs(os.path.join(HERE, "deform"), exist_ok=True)
    fb.save(os.path.join(HERE, "deform", "twomaster.ttf"))


if __name__ == "__main__":
    main()
