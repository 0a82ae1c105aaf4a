#!/usr/bin/env python3
"""Writes data/Anchors/AnchorData.json, the anchor data that Set Anchors ships
with, from the Unicode data and the glyph list.

Every precomposed Latin, Greek and Cyrillic letter is decomposed canonically
(fully); its base letter gets a record that lists, under each anchor class,
the combining marks that the precomposed forms of that base take. The class
comes from the mark's canonical combining class (above -> top, below ->
bottom, ...), with U+0328 on "ogonek". "markCodePoints" names the combining
marks U+0300-U+036F. Glyph names come from data/glyphlist.dat, else uniXXXX.
The file has no "placement", so the placer's built-in defaults apply.

Usage: make_anchor_data.py [UNICODE_DIR] (default /usr/share/unicode)."""
import json
import os
import sys

src = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode"
root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
out = os.path.join(root, "data", "Anchors", "AnchorData.json")

ANCHORS = ["top", "topleft", "topright", "bottom", "bottomleft", "bottomright", "center", "ogonek"]
SCRIPTS = {"Latin", "Greek", "Cyrillic"}
# Canonical combining class -> anchor class.
BY_CLASS = {
    1: "center",        # overlays
    202: "bottom",      # attached below (cedilla)
    214: "top",         # attached above
    216: "topright",    # attached above right (horn)
    218: "bottomleft",
    220: "bottom",
    222: "bottomright",
    228: "topleft",
    230: "top",
    232: "topright",
    240: "bottom",      # iota subscript
}


def unicode_data():
    chars = {}
    with open(os.path.join(src, "UnicodeData.txt"), encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split(";")
            cp = int(fields[0], 16)
            if fields[1].endswith(", First>") or fields[1].endswith(", Last>"):
                continue
            dec = fields[5]
            canonical = [int(x, 16) for x in dec.split()] if dec and not dec.startswith("<") else []
            chars[cp] = (fields[2], int(fields[3]), canonical)
    return chars


def scripts():
    result = {}
    with open(os.path.join(src, "Scripts.txt"), encoding="utf-8") as f:
        for line in f:
            line = line.split("#")[0].strip()
            if not line:
                continue
            cps, script = [x.strip() for x in line.split(";")]
            if ".." in cps:
                a, b = [int(x, 16) for x in cps.split("..")]
            else:
                a = b = int(cps, 16)
            for cp in range(a, b + 1):
                result[cp] = script
    return result


def glyph_names():
    names = {}
    with open(os.path.join(root, "data", "glyphlist.dat"), encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or ";" not in line:
                continue
            cp, name = line.strip().split(";")
            names[int(cp, 16)] = name
    return names


def main():
    chars = unicode_data()
    script_of = scripts()
    names = glyph_names()

    def name(cp):
        return names.get(cp, "uni%04X" % cp)

    def decompose(cp):
        dec = chars.get(cp, (None, 0, []))[2]
        if not dec:
            return [cp]
        result = []
        for part in dec:
            result.extend(decompose(part))
        return result

    bases = {}
    for cp, (gc, _, dec) in sorted(chars.items()):
        if not dec or not gc.startswith("L") or script_of.get(cp) not in SCRIPTS:
            continue
        parts = decompose(cp)
        base, marks = parts[0], parts[1:]
        if not marks or not chars.get(base, ("",))[0].startswith("L"):
            continue
        for mark in marks:
            mgc, ccc, _ = chars[mark]
            if mgc != "Mn" or ccc == 0:
                continue
            anchor = "ogonek" if mark == 0x0328 else BY_CLASS.get(ccc)
            if anchor is None:
                continue
            bases.setdefault(base, {}).setdefault(anchor, set()).add(mark)

    glyphs = []
    for base in sorted(bases):
        anchors = {a: [name(m) for m in sorted(bases[base][a])] for a in ANCHORS if a in bases[base]}
        glyphs.append({"name": name(base), "codepoints": ["%04X" % base], "anchors": anchors})

    mark_cps = {name(cp): "%04X" % cp for cp in range(0x0300, 0x0370) if cp in chars and chars[cp][0] == "Mn"}
    data = {"version": 1, "markCodePoints": mark_cps, "glyphs": glyphs}
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with open(out, "w", encoding="utf-8", newline="\n") as f:
        json.dump(data, f, indent=1, ensure_ascii=True)
        f.write("\n")
    print("%s: %d records, %d mark code points" % (out, len(glyphs), len(mark_cps)))


main()
