# The peer of bench_layouttables: fontTools decompiles the font's GDEF, GSUB
# and GPOS whole and compiles them back, the given number of rounds; prints
# the wall seconds of each round (the font opened before it) on a line of
# its own.
#   layouttables_peer.py FONT ROUNDS
import sys
import time

from fontTools.ttLib import TTFont

path = sys.argv[1]
rounds = int(sys.argv[2])
for _ in range(rounds):
    font = TTFont(path, lazy=False)
    font.getGlyphOrder()
    start = time.perf_counter()
    for tag in ('GDEF', 'GSUB', 'GPOS'):
        if tag in font:
            table = font[tag]
            table.ensureDecompiled()
    for tag in ('GSUB', 'GPOS', 'GDEF'):
        if tag in font:
            font[tag].compile(font)
    print(time.perf_counter() - start, flush=True)
