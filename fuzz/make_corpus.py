#!/usr/bin/python3
"""Writes the seed corpora of the fuzz targets from the test fixtures and a
small system font (under 300 KB), a few files per target:

    /usr/bin/python3 fuzz/make_corpus.py

Each seed has the layout its target reads (see the target's comment)."""
import io
import os
import struct
import subprocess
import sys
import tempfile

from fontTools.ttLib import TTCollection, TTFont

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIX = os.path.join(ROOT, "tests", "fixtures")
OUT = os.path.join(ROOT, "fuzz", "corpus")
SYSTEM = "/usr/share/fonts/truetype/noto/NotoSansMasaramGondi-Regular.ttf"

FONTS = {
    "small.otf": os.path.join(FIX, "cff", "small.otf"),
    "cid.otf": os.path.join(FIX, "cff", "cid.otf"),
    "gvar.ttf": os.path.join(FIX, "light", "gvar.ttf"),
    "cff2.otf": os.path.join(FIX, "light", "cff2.otf"),
    "notosans_subset.ttf": os.path.join(FIX, "naming", "notosans_subset.ttf"),
}
if os.path.exists(SYSTEM) and os.path.getsize(SYSTEM) < 300 * 1024:
    FONTS["masaramgondi.ttf"] = SYSTEM


def raw(path):
    with open(path, "rb") as f:
        return f.read()


def tables(path):
    font = TTFont(path, lazy=True)
    return font, {tag: font.reader[tag] for tag in font.reader.keys()}


def write(target, name, data):
    folder = os.path.join(OUT, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def block(data):
    return struct.pack(">H", len(data)) + data


def glyph_prefix(font):
    """The glyphs of a TrueType font as MakeGlyphs reads them."""
    order = font.getGlyphOrder()
    out = bytes([len(order) - 1])
    glyf = font["glyf"]
    for name in order:
        coordinates, _, flags = glyf[name].getCoordinates(glyf) if glyf[name].numberOfContours else ([], [], [])
        points = list(zip(coordinates, flags))[:15]
        out += bytes([len(points)]) + struct.pack(">H", font["hmtx"][name][0])
        for (x, y), flag in points:
            out += struct.pack(">hh", (x << 1) | (0 if flag & 1 else 1), y)
    return out


def metric_variations(font):
    """HVAR and VVAR tables over the font's axes: one with an advance map of
    format 0, one with a map of format 1 beside a direct index (no map)."""
    from fontTools.ttLib import newTable
    from fontTools.ttLib.tables import otTables as ot
    from fontTools.varLib import builder

    axes = [a.axisTag for a in font["fvar"].axes]
    regions = builder.buildVarRegionList([{axes[0]: (0, 1, 1)}, {axes[0]: (-1, -1, 0)}], axes)
    order = font.getGlyphOrder()
    deltas = [[10 * (i + 1), -5 * i] for i in range(len(order))]
    store = builder.buildVarStore(regions, [builder.buildVarData([0, 1], deltas, optimize=False)])

    def compiled(tag, fields, mapped, format1):
        table = newTable(tag)
        table.table = getattr(ot, tag)()
        table.table.Version = 0x00010000
        table.table.VarStore = store
        for field in fields:
            setattr(table.table, field, None)
        if mapped:
            index_map = builder.buildVarIdxMap([i for i in range(len(order))], order)
            if format1:
                index_map.Format = 1
            setattr(table.table, fields[0], index_map)
        if tag == "VVAR":
            table.table.VOrgMap = None
        return table.compile(font)

    hfields = ["AdvWidthMap", "LsbMap", "RsbMap"]
    vfields = ["AdvHeightMap", "TsbMap", "BsbMap"]
    return [
        ("mapped", compiled("HVAR", hfields, True, False), compiled("VVAR", vfields, True, False)),
        ("direct", compiled("HVAR", hfields, False, False), compiled("VVAR", vfields, False, False)),
    ]


def main():
    for name in ("small.otf", "cid.otf", "gvar.ttf", "cff2.otf", "notosans_subset.ttf"):
        write("import", name, raw(FONTS[name]))

    # Collections: a plain font, and a collection of two fixture fonts.
    write("collection", "plain.otf", raw(FONTS["small.otf"]))
    ttc = TTCollection()
    ttc.fonts = [TTFont(FONTS[n], recalcTimestamp=False) for n in ("gvar.ttf", "small.otf")]
    buffer = io.BytesIO()
    ttc.save(buffer)
    write("collection", "two.ttc", buffer.getvalue())

    # cmap subtables of every format the fonts hold, after the glyph count.
    for name in ("small.otf", "gvar.ttf", "notosans_subset.ttf"):
        font, data = tables(FONTS[name])
        cmap = data["cmap"]
        count = font["maxp"].numGlyphs
        n = struct.unpack(">H", cmap[2:4])[0]
        for i in range(n):
            platform, encoding, offset = struct.unpack(">HHI", cmap[4 + 8 * i:12 + 8 * i])
            fmt = struct.unpack(">H", cmap[offset:offset + 2])[0]
            if fmt in (8, 10, 12, 13):
                length = struct.unpack(">I", cmap[offset + 4:offset + 8])[0]
            elif fmt == 14:
                length = struct.unpack(">I", cmap[offset + 2:offset + 6])[0]
            else:
                length = struct.unpack(">H", cmap[offset + 2:offset + 4])[0]
            write("cmap", "%s.%d.%d.f%d" % (name, platform, encoding, fmt),
                  struct.pack(">H", count) + cmap[offset:offset + length])

    # CFF tables, and the charstrings of one glyph with its subroutines.
    for name in ("small.otf", "cid.otf"):
        font, data = tables(FONTS[name])
        write("cff", name + ".cff", data["CFF "])
        cff = font["CFF "].cff
        top = cff.topDictIndex[0]
        gsubrs = []
        for i in range(min(len(cff.GlobalSubrs), 7)):
            cff.GlobalSubrs[i].compile()
            gsubrs.append(cff.GlobalSubrs[i].bytecode)
        private = top.FDArray[0].Private if hasattr(top, "FDArray") else top.Private
        lsubrs = []
        if hasattr(private, "Subrs"):
            for i in range(len(private.Subrs)):
                cs = private.Subrs[i]
                cs.compile()
                lsubrs.append(cs.bytecode)
        lsubrs = lsubrs[:7]
        charstrings = top.CharStrings
        for glyph in font.getGlyphOrder()[:3]:
            cs = charstrings[glyph]
            cs.compile()
            seed = bytes([len(gsubrs), len(lsubrs)])
            for s in gsubrs + lsubrs:
                seed += block(s)
            write("charstring", "%s.%s" % (name, glyph.replace(".", "_")), seed + cs.bytecode)

    # A Private DICT real closed by the nibble f in the high half of its last
    # byte: BlueScale .0396 (a0 39 6f) spelled 0.0396 (0a 03 96 f0), as long.
    font = TTFont(FONTS["small.otf"])
    font["CFF "].cff.topDictIndex[0].Private.BlueScale = 0.0396
    data = font["CFF "].compile(font)
    plain, padded = b"\x1e\xa0\x39\x6f\x0c\x09", b"\x1e\x0a\x03\x96\xf0\x0c\x09"
    assert data.count(plain) == 1
    write("cff", "small.otf.realend.cff", data.replace(plain, padded))

    # The single tables: kind, glyph count, long metrics, loca format, table.
    kinds = ["head", "hhea", "maxp", "loca", "hmtx", "vhea", "vmtx", "post", "OS/2", "gasp", "meta", "name",
             "DSIG", "cmap", "COLR", "CPAL", "SVG "]
    for name in ("gvar.ttf", "small.otf"):
        font, data = tables(FONTS[name])
        count = font["maxp"].numGlyphs
        for tag, table in data.items():
            if tag not in kinds:
                continue
            long_metrics = 0
            if tag == "hmtx":
                long_metrics = font["hhea"].numberOfHMetrics
            loca_format = font["head"].indexToLocFormat if "head" in data else 0
            seed = bytes([kinds.index(tag)]) + struct.pack(">HHB", count, long_metrics, loca_format) + table
            write("tables", "%s.%s" % (name, tag.replace("/", "_").strip()), seed)
    # A cmap whose format 4 delta run reaches U+FFFF (U+FFFC..U+FFFF to the
    # glyphs 0 to 3, then the terminator): a save leaves U+FFFF out, and what
    # it wrote, read back, saves the same.
    segments = struct.pack(">2H", 0xFFFF, 0xFFFF) + b"\0\0" + struct.pack(">6H", 0xFFFC, 0xFFFF, 4, 1, 0, 0)
    subtable = struct.pack(">7H", 4, 14 + len(segments), 0, 4, 4, 1, 0) + segments
    cmap = struct.pack(">HHHHI", 0, 1, 3, 1, 12) + subtable
    write("tables", "cmap.ffff", bytes([kinds.index("cmap")]) + struct.pack(">HHB", 4, 0, 0) + cmap)
    # The colour tables of the colour import fixtures, and both fonts as imports.
    with tempfile.TemporaryDirectory() as folder:
        colr, svg = os.path.join(folder, "COLR.ttf"), os.path.join(folder, "SVG.ttf")
        subprocess.check_call([sys.executable, os.path.join(FIX, "make_color_fonts.py"), colr, svg])
        for path in (colr, svg):
            font, data = tables(path)
            for tag in ("COLR", "CPAL", "SVG "):
                if tag in data:
                    seed = bytes([kinds.index(tag)]) + struct.pack(">HHB", font["maxp"].numGlyphs, 0, 0) + data[tag]
                    write("tables", "colour.%s" % tag.strip(), seed)
            write("import", os.path.basename(path), raw(path))

    # The variation tables of the variable fixture.
    font, data = tables(FONTS["gvar.ttf"])
    seed = b"".join(block(data.get(tag, b"")) for tag in ("fvar", "avar", "STAT", "MVAR")) + data["gvar"]
    write("variations", "gvar.ttf.var", seed)
    seed = b"".join(block(data.get(tag, b"")) for tag in ("fvar", "avar", "STAT", "MVAR"))
    write("variations", "gvar.ttf.nogvar", seed)

    # Documents with glyphs for the glyph variation targets: the fixture's
    # glyphs as fuzzsupport's MakeGlyphs reads them (points of all contours
    # as one contour, at most 15), then the tables.
    font, data = tables(FONTS["gvar.ttf"])
    glyphs = glyph_prefix(font)
    write("gvar", "gvar.ttf.gvar", glyphs + block(data["fvar"]) + data["gvar"])
    write("gvar", "gvar.ttf.nofvar", glyphs + block(b"") + data["gvar"])
    for name, hvar, vvar in metric_variations(font):
        write("metricsvar", "gvar.ttf." + name,
              glyphs + block(data["fvar"]) + block(data["gvar"]) + block(hvar) + vvar)
    font, data = tables(FONTS["cff2.otf"])
    glyphs = bytes([font["maxp"].numGlyphs]) + b"".join(
        bytes([0]) + struct.pack(">H", font["hmtx"][g][0]) for g in font.getGlyphOrder())
    write("cff2", "cff2.otf.cff2", glyphs + block(data["fvar"]) + data["CFF2"])

    # The layout tables after the glyph count.
    for name in ("notosans_subset.ttf", "masaramgondi.ttf"):
        if name not in FONTS:
            continue
        font, data = tables(FONTS[name])
        seed = struct.pack(">H", font["maxp"].numGlyphs) + block(data.get("GDEF", b"")) + block(data.get("GSUB", b""))
        write("layout", name + ".otl", seed + data.get("GPOS", b""))

    # Web fonts: the fixtures of the WOFF tests, and two of them as whole imports.
    woff = os.path.join(FIX, "woff")
    for name in ("woff1_zlib.woff", "woff1_stored.woff", "woff2_fonttools.woff2", "woff2_glyf_only.woff2",
                 "woff2_hmtx.woff2", "woff2_composite_no_box.woff2"):
        if os.path.exists(os.path.join(woff, name)):
            write("woff", name, raw(os.path.join(woff, name)))
    for name in ("woff1_zlib.woff", "woff2_fonttools.woff2"):
        if os.path.exists(os.path.join(woff, name)):
            write("import", name, raw(os.path.join(woff, name)))

    # The zone and stem streams: each stream a fresh object saves, with one
    # byte changed (the high bit of the first byte asks for that), and an
    # empty definition list.
    for kind in range(7):
        write("zonestems", "fresh%d" % kind, bytes([0x80 | kind, 0x00, 0x05, 0x02]))
    write("zonestems", "empty0", bytes([0, 1, 0, 0, 0, 0, 0, 0, 0]))

    # Artwork: a reader byte (0 SVG, 1 EPS, 2 PDF, 3 content), then the data.
    art = os.path.join(FIX, "artwork")
    for kind, names in ((0, ("arcs.svg", "transforms.svg", "use.svg", "viewbox.svg")), (1, ("drawing.ps",)),
                        (2, ("base.pdf", "objectstreams.pdf", "incremental.pdf"))):
        for name in names:
            write("artwork", name, bytes([kind]) + raw(os.path.join(art, name)))
    write("artwork", "content", b"\x03q 2 0 0 2 10 10 cm 0 0 m 1 0 l 1 1 l h f 10 20 30 40 re W n "
                                b"1 0 2 0 3 3 C BT (x) Tj ET Q")

    # .glyphs text: the reader's fixtures in both format versions and a
    # package's main file.
    glyphs = os.path.join(FIX, "glyphs")
    for name in ("noto2.glyphs", "cantarell3.glyphs"):
        write("glyphs", name, raw(os.path.join(glyphs, name)))
    write("glyphs", "fontinfo.plist", raw(os.path.join(glyphs, "cantarell3.glyphspackage", "fontinfo.plist")))


if __name__ == "__main__":
    sys.exit(main())
