# The peer of bench_gpospair: fontTools' otlLib builds and compiles the same
# pair adjustment lookup (kind "glyphs": 400 x 250 glyph pairs; kind
# "classes": 200 x 200 class pairs of five glyphs each), the given number of
# rounds; prints the wall seconds of each round on a line of its own.
import sys
import time

from fontTools.otlLib.builder import PairPosBuilder
from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.tables import otTables

kind = sys.argv[1]
rounds = int(sys.argv[2])
font = TTFont()
names = ['g%d' % i for i in range(2200)]
font.setGlyphOrder(names)


def value(x):
    v = otTables.ValueRecord()
    v.XAdvance = x
    return v


def build():
    builder = PairPosBuilder(font, None)
    if kind == 'glyphs':
        for a in range(400):
            for b in range(250):
                builder.addGlyphPair(None, names[a], value(-(a + b) % 97 - 1), names[400 + b], None)
    else:
        firsts = [tuple(names[5 * i:5 * i + 5]) for i in range(200)]
        seconds = [tuple(names[1000 + 5 * i:1000 + 5 * i + 5]) for i in range(200)]
        for i, a in enumerate(firsts):
            for j, b in enumerate(seconds):
                builder.addClassPair(None, a, value(-(i + j) % 97 - 1), b, None)
    lookup = builder.build()
    # A whole GPOS table, so that fontTools splits what overflows.
    gpos = newTable('GPOS')
    gpos.table = otTables.GPOS()
    gpos.table.Version = 0x00010000
    gpos.table.ScriptList = otTables.ScriptList()
    gpos.table.ScriptList.ScriptRecord = []
    gpos.table.FeatureList = otTables.FeatureList()
    gpos.table.FeatureList.FeatureRecord = []
    gpos.table.LookupList = otTables.LookupList()
    gpos.table.LookupList.Lookup = [lookup]
    font['GPOS'] = gpos
    return len(gpos.compile(font))


for _ in range(rounds):
    start = time.perf_counter()
    build()
    print(time.perf_counter() - start, flush=True)
