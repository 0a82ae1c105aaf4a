# The peer of bench_feacompile: feaLib builds the given feature file into
# the given font (its layout tables dropped first, as ours starts from a
# fresh feature set), the given number of rounds; prints the wall seconds of
# each round on a line of its own.
import io
import sys
import time

from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.ttLib import TTFont

font_path, fea_path, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3])
with open(fea_path, encoding='utf-8') as f:
    text = f.read()
for _ in range(rounds):
    font = TTFont(font_path, lazy=False)
    for tag in ('GSUB', 'GPOS', 'GDEF'):
        if tag in font:
            del font[tag]
    start = time.perf_counter()
    addOpenTypeFeaturesFromString(font, text, filename=fea_path)
    print(time.perf_counter() - start, flush=True)
