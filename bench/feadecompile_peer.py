# The peer of bench_feadecompile: fontTools dumps the GSUB and GPOS of the
# given font as ttx text, the given number of rounds, with the tables already
# read into memory (as ours writes from the document it holds); prints the
# wall seconds of each round on a line of its own.
import io
import sys
import time

from fontTools.ttLib import TTFont

font_path, rounds = sys.argv[1], int(sys.argv[2])
font = TTFont(font_path)
for tag in ('GSUB', 'GPOS'):
    font[tag].ensureDecompiled()
for _ in range(rounds):
    out = io.StringIO()
    start = time.perf_counter()
    font.saveXML(out, tables=['GSUB', 'GPOS'])
    print(time.perf_counter() - start, flush=True)
