#!/usr/bin/python3
"""Writes the program's reference data files from public sources.

  data/glyphlist.dat          the Adobe Glyph List For New Fonts (fontTools' copy,
                              with its licence), one "XXXX;name" line per entry
  data/glyphnameslegacy.dat   old glyph names of the program and their current names
  data/vendor.dat             registered OS/2 vendor IDs
  data/GlyphSets/*.glyphset   GB 2312-80 (glibc's charmap), Windows code pages and
                              Mac Roman (Python's codec tables)
  src/document/globaldatamodulenon.builtin.cpp
                              the built-in copies: vendor list, mirroring pairs
                              (BidiMirroring.txt without the best-fit pairs), the
                              glyph list in its published three-field form and the
                              legacy names, each in the stored form of an inline
                              resource

Run from anywhere: /usr/bin/python3 scripts/make_reference_data.py
Needs python3-fonttools, glibc's charmaps (locales) and data/Unicode (configuring
any build tree copies it there). The output is deterministic; the files are committed.
"""

import codecs
import gzip
import os
import re
import sys
import unicodedata

from fontTools import agl

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
DATA = os.path.join(ROOT, "data")
GB2312_CHARMAP = "/usr/share/i18n/charmaps/GB2312.gz"


def write_text(path, text, bom=False):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    data = text.encode("utf-8")
    if bom:
        data = codecs.BOM_UTF8 + data
    with open(path, "wb") as f:
        f.write(data)


def licence_block(text):
    """The comment lines of agl.py's text up to the line after the licence."""
    lines = []
    for line in text.splitlines():
        if not line.startswith("#"):
            break
        lines.append(line)
    return lines


# ---------------------------------------------------------------------------
# Glyph list

def aglfn_entries():
    entries = []
    for line in agl._aglfnText.splitlines():
        if not line or line.startswith("#"):
            continue
        code, name, _ = line.split(";", 2)
        entries.append((int(code, 16), name))
    return entries


def glyphlist_dat():
    header = licence_block(agl._aglfnText)
    # Keep the copyright and licence only: the rest describes the published file.
    end = next(i for i, l in enumerate(header) if l.startswith("# Name:"))
    lines = header[:end]
    lines += [
        "# Unicode - Postscript Name mapping",
        "# Based on Adobe Glyph List For New Fonts v1.7 located at",
        "# https://github.com/adobe-type-tools/agl-aglfn",
    ]
    for code, name in sorted(aglfn_entries(), key=lambda e: e[0]):
        lines.append("%04X;%s" % (code, name))
    return "\n".join(lines) + "\n"


def aglfn_published():
    """The published list with its copyright, licence, table data and format
    notes; the description paragraph, which only refers the reader to Adobe's
    other documents, is left out."""
    lines = agl._aglfnText.splitlines()
    start = next(i for i, l in enumerate(lines) if l.startswith("# Description:"))
    end = next(i for i, l in enumerate(lines) if l.startswith("# Format:"))
    return "\n".join(lines[:start] + lines[end:]) + "\n"


# ---------------------------------------------------------------------------
# Legacy glyph names: ligatures and stacked combining marks that older
# versions of the program named as one word. Ligatures with a code point of
# their own (ff, fi, fl, ffi, ffl, st) keep that name as their default name.

LIGATURES = ["fj", "ffj", "ft", "fft", "fb", "ffb", "fh", "ffh", "fk", "ffk"]
STACKED_MARKS = [
    ("breve", "acute"), ("breve", "grave"), ("breve", "hook"), ("breve", "tilde"),
    ("circumflex", "acute"), ("circumflex", "grave"), ("circumflex", "hook"), ("circumflex", "tilde"),
    ("dieresis", "acute"), ("dieresis", "grave"), ("dieresis", "caron"), ("dieresis", "macron"),
    ("macron", "acute"), ("macron", "grave"), ("dotaccent", "macron"), ("tilde", "macron"),
]
COMB_NAME = {"hook": "hookabovecomb"}


def legacy_names():
    lines = ["# Format: glyphnamenew;glyphnameold;comment(optional)"]
    for lig in LIGATURES:
        lines.append("%s;%s;ligature" % ("_".join(lig), lig))
    for first, second in STACKED_MARKS:
        old = first + second + "comb"
        new = COMB_NAME.get(first, first + "comb") + "_" + COMB_NAME.get(second, second + "comb")
        lines.append("%s;%s;stacked marks" % (new, old))
        lines.append("%s.case;%s.case;stacked marks" % (new, old))
    return "\n".join(lines) + "\n"


# ---------------------------------------------------------------------------
# Vendor IDs (registered OS/2 achVendID values and their holders)

VENDORS = [
    ("1ASC", "Ascender Corporation"),
    ("ADBE", "Adobe"),
    ("AGFA", "Agfa Monotype Corporation"),
    ("ALTS", "Altsys"),
    ("APPL", "Apple"),
    ("ARPH", "Arphic Technology Co."),
    ("B&H", "Bigelow &amp; Holmes"),
    ("BITS", "Bitstream Inc."),
    ("CANO", "Canon"),
    ("DAMA", "Dalton Maag Limited"),
    ("DYNA", "DynaLab Inc."),
    ("ELSE", "Elseware"),
    ("EPSN", "Epson"),
    ("FBI", "The Font Bureau, Inc."),
    ("GOOG", "Google"),
    ("HP", "Hewlett-Packard"),
    ("HY", "HanYang System"),
    ("IBM", "IBM"),
    ("ITC", "International Typeface Corporation"),
    ("LINO", "Linotype GmbH"),
    ("MACR", "Macromedia"),
    ("MONO", "Monotype Imaging"),
    ("MS", "Microsoft Corporation"),
    ("MTY", "Motoya Co., Ltd."),
    ("NEC", "NEC Corporation"),
    ("PARA", "ParaType Inc."),
    ("SAND", "Sandoll Communication"),
    ("SIL", "SIL International"),
    ("SUN", "Sun Microsystems"),
    ("TIRO", "Tiro Typeworks"),
    ("URW", "URW++"),
]


def vendor_dat():
    lines = ["; Registered OS/2 vendor IDs: ID (up to four characters), a tab, the vendor's name."]
    for vid, name in sorted(VENDORS):
        lines.append("%s\t%s" % (vid, name))
    return "\n".join(lines) + "\n"


# ---------------------------------------------------------------------------
# Mirroring pairs

def ompl_text():
    path = os.path.join(DATA, "Unicode", "BidiMirroring.txt")
    lines = ["# OpenType Mirroring Pairs List, from the Unicode file BidiMirroring.txt",
             "# without the pairs marked [BEST FIT].",
             "# Format: code point; mirrored code point # name"]
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#") or "[BEST FIT]" in line:
                continue
            lines.append(line)
    return "\n".join(lines) + "\n"


# ---------------------------------------------------------------------------
# Glyph sets

def gb2312_glyphset():
    rows = {}
    with gzip.open(GB2312_CHARMAP, "rt", encoding="ascii", errors="replace") as f:
        in_map = False
        for line in f:
            if line.startswith("CHARMAP"):
                in_map = True
                continue
            if line.startswith("END CHARMAP"):
                break
            if not in_map:
                continue
            m = re.match(r"<U([0-9A-Fa-f]+)>\s+/x([0-9a-f]{2})/x([0-9a-f]{2})", line)
            if not m:
                continue
            cp = int(m.group(1), 16)
            row = int(m.group(2), 16) - 0xA0
            rows.setdefault(row, []).append((int(m.group(3), 16), cp))
    sections = [("Symbols", range(1, 10)), ("Level 1 Hanzi", range(16, 56)), ("Level 2 Hanzi", range(56, 88))]
    lines = ["# GB 2312-80, from glibc's GB2312 charmap (the double-byte part).",
             "name=GB 2312-80", "folder=Chinese", "order=1"]
    total = 0
    for title, row_range in sections:
        lines.append("")
        lines.append("[%s]" % title)
        for row in row_range:
            for _, cp in sorted(rows.get(row, [])):
                lines.append("U+%04X" % cp)
                total += 1
    assert total == 7445, total
    return "\n".join(lines) + "\n"


CODE_PAGES = [
    ("cp1250", "Windows 1250 Central European", 1250),
    ("cp1251", "Windows 1251 Cyrillic", 1251),
    ("cp1252", "Windows 1252 Western", 1252),
    ("cp1253", "Windows 1253 Greek", 1253),
    ("cp1254", "Windows 1254 Turkish", 1254),
    ("cp1255", "Windows 1255 Hebrew", 1255),
    ("cp1256", "Windows 1256 Arabic", 1256),
    ("cp1257", "Windows 1257 Baltic", 1257),
    ("cp1258", "Windows 1258 Vietnamese", 1258),
]


def code_page_glyphset(codec, title, order, folder):
    lines = ["# %s: the printable characters of the code page (Python's %s codec)." % (title, codec),
             "name=" + title, "folder=" + folder, "order=%d" % order, "", "[ASCII]", "U+0020..U+007E", "",
             "[Upper half]"]
    for byte in range(0x80, 0x100):
        try:
            ch = bytes([byte]).decode(codec)
        except UnicodeDecodeError:
            continue
        if len(ch) != 1 or unicodedata.category(ch) == "Cc":
            continue
        lines.append("U+%04X" % ord(ch))
    return "\n".join(lines) + "\n"


# ---------------------------------------------------------------------------
# Built-in resources in the stored form of an inline resource: a length byte
# (63), the 63 identification characters, then the blob.

def resource_header(component):
    text = ("%s v1.0 Brightvale" % component).ljust(63)[:63]
    return bytes([63]) + text.encode("ascii")


def c_literal(data):
    out = []
    line = ""
    for b in data:
        if b == 0x5C:
            piece = "\\\\"
        elif b == 0x22:
            piece = '\\"'
        elif b == 0x0A:
            piece = "\\n"
        elif 0x20 <= b < 0x7F and b != 0x3F:  # '?' escaped: no trigraphs
            piece = chr(b)
        else:
            piece = "\\%03o" % b
        line += piece
        if b == 0x0A or len(line) > 100:
            out.append('    "%s"' % line)
            line = ""
    if line:
        out.append('    "%s"' % line)
    return "\n".join(out) if out else '    ""'


def builtin_cpp(resources):
    parts = ["// Generated by scripts/make_reference_data.py; do not edit.",
             "// The built-in reference lists in the stored form of an inline resource.",
             '#include "document/globaldatamodulenon.builtin.h"', "", "namespace qm::builtin {", ""]
    for name, component, blob in resources:
        data = resource_header(component) + blob
        parts.append("const char %s[] =" % name)
        parts.append(c_literal(data) + ";")
        parts.append("const int %sSize = %d;" % (name, len(data)))
        parts.append("")
    parts.append("}  // namespace qm::builtin")
    return "\n".join(parts) + "\n"


def main():
    write_text(os.path.join(DATA, "glyphlist.dat"), glyphlist_dat())
    write_text(os.path.join(DATA, "glyphnameslegacy.dat"), legacy_names())
    write_text(os.path.join(DATA, "vendor.dat"), vendor_dat(), bom=True)
    sets = os.path.join(DATA, "GlyphSets")
    write_text(os.path.join(sets, "GB2312-80.glyphset"), gb2312_glyphset())
    for codec, title, order in CODE_PAGES:
        write_text(os.path.join(sets, "Windows-%d.glyphset" % order),
                   code_page_glyphset(codec, title, order, "Windows Code Pages"))
    write_text(os.path.join(sets, "MacRoman.glyphset"),
               code_page_glyphset("mac_roman", "Mac OS Roman", 10000, "Encodings"))
    resources = [
        ("cVendorsData", "riVendors", codecs.BOM_UTF8 + vendor_dat().encode("utf-8")),
        ("cOmplData", "riOmpl", ompl_text().encode("utf-8")),
        ("cAglfnData", "bvcRIAGLFN", aglfn_published().encode("utf-8")),
        ("cLegacyGlyphNamesData", "riLegacyGlyphNames", legacy_names().encode("utf-8")),
    ]
    write_text(os.path.join(ROOT, "src", "document", "globaldatamodulenon.builtin.cpp"), builtin_cpp(resources))
    return 0


if __name__ == "__main__":
    sys.exit(main())
