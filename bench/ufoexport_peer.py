# The peer of bench_ufoexport: ufoLib2 opens the given UFO whole (every
# glyph, layer and data file read before the timing), then saves it the given
# number of rounds and prints the wall seconds of each save on a line of its
# own. "new": each round into a new folder under the given one, removed
# after its timing; "over": each round over the same UFO there, which the
# first round makes.
import os
import shutil
import sys
import time

import ufoLib2

ufo_path, out_dir, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3])
mode = sys.argv[4] if len(sys.argv) > 4 else "new"
font = ufoLib2.Font.open(ufo_path, lazy=False)
for r in range(rounds):
    target = os.path.join(out_dir, "peer-over.ufo" if mode == "over" else "peer%d.ufo" % r)
    start = time.perf_counter()
    font.save(target, overwrite=True)
    print(time.perf_counter() - start, flush=True)
    if mode != "over":
        shutil.rmtree(target)
