# The peer of bench_ufoimport.
#
#   ufoimport_peer.py make UFO COUNT  writes a UFO of COUNT glyphs: the
#     outlines of NotoSans-Regular's glyphs in turn (components as
#     components), each glyph named anew, the first ones with code points.
#   ufoimport_peer.py read UFO ROUNDS  opens the UFO with ufoLib2 ROUNDS
#     times, every glyph read (lazy=False), and prints the wall seconds of
#     each round on a line of its own.
import sys
import time

import ufoLib2

NOTO = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"


def make(path, count):
    from fontTools.ttLib import TTFont

    source = TTFont(NOTO)
    order = source.getGlyphOrder()
    glyphset = source.getGlyphSet()
    cmap = {name: code for code, name in source.getBestCmap().items()}
    hmtx = source["hmtx"]
    font = ufoLib2.Font()
    font.info.familyName = "UFO Bench"
    font.info.unitsPerEm = 1000
    names = {}
    for i in range(count):
        name = order[i % len(order)]
        names[i] = name if i < len(order) else "%s.%d" % (name, i // len(order))
    for i in range(count):
        name = order[i % len(order)]
        glyph = font.newGlyph(names[i])
        glyph.width = hmtx[name][0]
        if i < len(order) and name in cmap:
            glyph.unicodes = [cmap[name]]
        glyphset[name].drawPoints(glyph.getPointPen())
        # Components name the glyphs of this round of the source's order.
        offset = (i // len(order)) * len(order)
        for component in glyph.components:
            base = order.index(component.baseGlyph) + offset
            component.baseGlyph = names[base] if base < count else order[order.index(component.baseGlyph)]
    font.save(path, overwrite=True)


def read(path, rounds):
    for _ in range(rounds):
        start = time.perf_counter()
        font = ufoLib2.Font.open(path, lazy=False)
        print(time.perf_counter() - start, flush=True)
        del font


if sys.argv[1] == "make":
    make(sys.argv[2], int(sys.argv[3]))
else:
    read(sys.argv[2], int(sys.argv[3]))
