# The peer of bench_feacompile: feaLib builds the given feature file into
# the given font (its layout tables dropped first, as ours starts from a
# fresh feature set), the given number of rounds; prints the wall seconds of
# each round on a line of its own. With "lazy" after the rounds the font's
# tables are read as the build asks for them, its glyph order before the
# timing (a CJK font's outlines would take longer to read than the build).
import io
import sys
import time

from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.ttLib import TTFont

font_path, fea_path, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3])
lazy = len(sys.argv) > 4 and sys.argv[4] == 'lazy'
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
