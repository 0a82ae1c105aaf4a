# The peer of bench_varexport: fontTools opens the variable font, reads every
# table it holds (as an open that keeps what it reads must) and saves it to
# memory, the given number of rounds; prints the processor seconds per round
# (as our side counts them, so the ratio holds on a loaded machine).
import io
import sys
import time

from fontTools.ttLib import TTFont

path, rounds = sys.argv[1], int(sys.argv[2])
start = time.process_time()
for _ in range(rounds):
    font = TTFont(path)
    for tag in font.keys():
        font[tag]
    font.save(io.BytesIO())
print((time.process_time() - start) / rounds)
