# The peer of bench_memory: fontTools opens a font as the program opens one
# (every table read, every glyph's outline decompiled) and, with "export",
# writes it back to a file. Each run is a process of its own, so its peak
# memory is fontTools' alone.
#
#   /usr/bin/python3 fonttools_peer.py start            fontTools loaded, nothing opened
#   /usr/bin/python3 fonttools_peer.py open FONT [keep-boxes]
#   /usr/bin/python3 fonttools_peer.py export FONT OUT [keep-boxes]
# keep-boxes writes the glyph boxes as read (a font of deeply nested
# components, whose box sums fontTools walks member by member).
import sys

from fontTools.ttLib import TTFont

mode = sys.argv[1] if len(sys.argv) > 1 else ""
if mode == "start":
    sys.exit(0)
if mode not in ("open", "export") or len(sys.argv) < 3 or (mode == "export" and len(sys.argv) < 4):
    sys.exit("usage: fonttools_peer.py start | open FONT [keep-boxes] | export FONT OUT [keep-boxes]")
path = sys.argv[2]
font = TTFont(path, lazy=False, recalcBBoxes=sys.argv[-1] != "keep-boxes")
font.ensureDecompiled()
if "glyf" in font:
    glyf = font["glyf"]
    for name in font.getGlyphOrder():
        glyf[name].expand(glyf)
for tag in ("CFF ", "CFF2"):
    if tag in font:
        top = font[tag].cff.topDictIndex[0]
        for name in top.CharStrings.keys():
            top.CharStrings[name].decompile()
if mode == "export":
    font.save(sys.argv[3])
