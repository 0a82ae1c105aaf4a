# The peer of bench_layouttables: fontTools decompiles the font's GDEF, GSUB
# and GPOS whole and compiles them back, the given number of rounds; prints
# the processor seconds per round (as our side counts them, so the ratio
# holds on a loaded machine).
#   layouttables_peer.py FONT ROUNDS
import sys
import time

from fontTools.ttLib import TTFont

path = sys.argv[1]
rounds = int(sys.argv[2])
total = 0.0
for _ in range(rounds):
    font = TTFont(path, lazy=False)
    font.getGlyphOrder()
    start = time.process_time()
    for tag in ('GDEF', 'GSUB', 'GPOS'):
        if tag in font:
            table = font[tag]
            table.ensureDecompiled()
    for tag in ('GSUB', 'GPOS', 'GDEF'):
        if tag in font:
            font[tag].compile(font)
    total += time.process_time() - start
print(total / rounds)
