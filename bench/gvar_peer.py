# The peer of bench_gvar: fontTools reads every glyph variation of the
# fixture, infers the untouched deltas and compiles the glyphs back with the
# deltas it can infer left out (as our writer does), the given number of
# rounds; prints the wall seconds of each round on a line of its own.
import os
import struct
import sys
import time

from fontTools.ttLib.tables import _g_v_a_r as gvar
from fontTools.varLib.iup import iup_delta

path = sys.argv[1]
rounds = int(sys.argv[2])
axes = 0
shared = None
glyphs = []
for line in open(path):
    parts = line.split()
    if not parts or parts[0] == "#":
        continue
    if parts[0] == "A":
        axes = int(parts[1])
    elif parts[0] == "S":
        data = bytes.fromhex(parts[2])
        shared = []
        for i in range(0, len(data), 2 * axes):
            values = struct.unpack(">%dh" % axes, data[i:i + 2 * axes])
            shared.append({"a%d" % k: v / 16384 for k, v in enumerate(values)})
    elif parts[0] == "G":
        glyphs.append({"points": int(parts[2]), "components": int(parts[3]), "coords": [], "ends": []})
    elif parts[0] == "C":
        g = glyphs[-1]
        values = [int(v) for v in parts[2:]]
        g["coords"].extend((values[i], values[i + 1]) for i in range(0, len(values), 2))
        g["ends"].append(len(g["coords"]) - 1)
    elif parts[0] == "V":
        glyphs[-1]["data"] = bytes.fromhex(parts[1])
tags = ["a%d" % k for k in range(axes)]
shared_indices = {}
for _ in range(rounds):
    start = time.perf_counter()
    for g in glyphs:
        count = g["components"] or g["points"]
        coords = (g["coords"] or [(0, 0)] * count) + [(0, 0)] * 4
        ends = g["ends"] if not g["components"] else list(range(count))
        variations = gvar.decompileGlyph_(count + 4, shared, tags, g["data"])
        for tv in variations:
            if None in tv.coordinates:
                tv.coordinates = iup_delta(tv.coordinates, coords, ends)
            tv.roundDeltas()
            if not g["components"]:
                tv.optimize(coords, ends, tolerance=0.5)
        gvar.compileGlyph_(variations, count + 4, tags, shared_indices)
    print(time.perf_counter() - start, flush=True)
