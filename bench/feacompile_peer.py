# The peer of bench_feacompile: feaLib builds the given feature file into
# the given font (its layout tables dropped first, as ours starts from a
# fresh feature set), the given number of rounds; prints the wall seconds of
# each round on a line of its own. With "lazy" after the rounds the font's
# tables are read as the build asks for them, its glyph order before the
# timing (a CJK font's outlines would take longer to read than the build).
#   feacompile_peer.py FONT FEA ROUNDS [lazy]
#   feacompile_peer.py make FONT COUNT   writes a TrueType font of COUNT empty
#       glyphs named .notdef, g1, g2, ..., that both sides then read
import sys
import time

from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.ttLib import TTFont


def make_font(path, count):
    from fontTools.fontBuilder import FontBuilder
    from fontTools.pens.ttGlyphPen import TTGlyphPen

    names = ['.notdef'] + ['g%d' % i for i in range(1, count)]
    builder = FontBuilder(1000, isTTF=True)
    builder.setupGlyphOrder(names)
    builder.setupCharacterMap({})
    empty = TTGlyphPen(None).glyph()
    builder.setupGlyf({name: empty for name in names})
    builder.setupHorizontalMetrics({name: (500, 0) for name in names})
    builder.setupHorizontalHeader(ascent=800, descent=-200)
    builder.setupNameTable({'familyName': 'Generated', 'styleName': 'Regular'})
    builder.setupOS2()
    builder.setupPost()
    builder.save(path)


def build(font_path, fea_path, rounds, lazy):
    with open(fea_path, encoding='utf-8') as f:
        text = f.read()
    for _ in range(rounds):
        font = TTFont(font_path, lazy=True if lazy else False)
        font.getGlyphOrder()
        for tag in ('GSUB', 'GPOS', 'GDEF'):
            if tag in font:
                del font[tag]
        start = time.perf_counter()
        addOpenTypeFeaturesFromString(font, text, filename=fea_path)
        print(time.perf_counter() - start, flush=True)


if sys.argv[1] == 'make':
    make_font(sys.argv[2], int(sys.argv[3]))
else:
    build(sys.argv[1], sys.argv[2], int(sys.argv[3]), len(sys.argv) > 4 and sys.argv[4] == 'lazy')
