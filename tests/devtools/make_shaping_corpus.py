#!/usr/bin/python3
"""Makes the shaping runner's mini corpus: a small Latin font with a kern pair
and a ligature (fontTools), and set L's test file, whose expected runs come
from hb-shape (libharfbuzz-bin). Run from anywhere; writes beside itself."""
import os
import subprocess

from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "shaping")
NOTO = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"


def box(width):
    pen = TTGlyphPen(None)
    pen.moveTo((50, 0))
    pen.lineTo((50, 700))
    pen.lineTo((width - 50, 700))
    pen.lineTo((width - 50, 0))
    pen.closePath()
    return pen.glyph()


def make_font(path):
    order = [".notdef", "A", "V", "f", "i", "f_i"]
    advances = {".notdef": 500, "A": 600, "V": 600, "f": 300, "i": 250, "f_i": 550}
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x41: "A", 0x56: "V", 0x66: "f", 0x69: "i"})
    fb.setupGlyf({name: box(advances[name]) for name in order})
    fb.setupHorizontalMetrics({name: (advances[name], 50) for name in order})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Shaping Mini", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    addOpenTypeFeaturesFromString(fb.font, """
languagesystem DFLT dflt;
languagesystem latn dflt;
feature kern { pos A V -80; } kern;
feature liga { sub f i by f_i; } liga;
""")
    fb.save(path)


def hb(font, codepoints, features):
    args = ["hb-shape", "--no-glyph-names", "--no-clusters", font, "--unicodes=" + ",".join(codepoints)]
    if features:
        args.append("--features=" + features)
    return subprocess.run(args, check=True, capture_output=True, text=True).stdout.strip()


def main():
    os.makedirs(os.path.join(CORPUS, "fonts"), exist_ok=True)
    os.makedirs(os.path.join(CORPUS, "L"), exist_ok=True)
    mini = os.path.join(CORPUS, "fonts", "mini.ttf")
    make_font(mini)
    lines = ["# Latin control: a kern pair, a ligature and a system font",
             "@ lines starting with @ are notes and keep the numbering"]
    for font, options, codepoints in [
        ("../fonts/mini.ttf", "", ["U+0041", "U+0056"]),
        ("../fonts/mini.ttf", "--features=+liga=1", ["U+0066", "U+0069"]),
        (NOTO, "--no-glyph-names", ["U+0048", "U+0065", "U+006C", "U+006C", "U+006F"]),
    ]:
        path = os.path.normpath(os.path.join(CORPUS, "L", font))
        features = options.split("=", 1)[1] if options.startswith("--features=") else ""
        lines.append(";".join([font, options, ",".join(codepoints), hb(path, codepoints, features)]))
    # One line whose expectation is wrong on purpose: the fail path.
    lines.append("../fonts/mini.ttf;;U+0041;[1+601]")
    with open(os.path.join(CORPUS, "L", "latin.tests"), "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
