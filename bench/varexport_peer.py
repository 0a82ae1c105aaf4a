# The peer of bench_varexport: fontTools opens the variable font, reads every
# table it holds (as an open that keeps what it reads must) and saves it to
# memory, the given number of rounds; prints the wall seconds of each round
# on a line of its own.
import io
import sys
import time

from fontTools.ttLib import TTFont

path, rounds = sys.argv[1], int(sys.argv[2])
for _ in range(rounds):
    start = time.perf_counter()
    font = TTFont(path)
    for tag in font.keys():
        font[tag]
    font.save(io.BytesIO())
    print(time.perf_counter() - start, flush=True)
