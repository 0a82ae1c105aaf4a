#!/usr/bin/python3
"""Writes data/CodePages.res: the code-page lists the OS/2 code-page ranges are
calculated from, as one inline resource group in its stored form.

Each list "<name>.dat" is text in Windows code page 1252: a comment line with
the code page's title, a comment naming the source, then one line per code,
"XX;UUUU" (the code in the code page and its Unicode value, hexadecimal),
in code order. The mappings come from Python's codec tables:

  MSWC874 ... MSWC1258   cp874, cp932, cp936, cp949, cp950, cp1250 ... cp1258
  MCROMAN                mac_roman
  OEM                    cp437 for 0x20..0xFF with seven codes of the OEM set
  MSWC437 ... MSWC869    cp437, cp737, cp775, cp850 ... cp869
  MSWC708                iso8859_6 (ASMO 708 is ISO 8859-6 at 0xA0..0xFF)
  MSWC1361               no data lines (Johab is not listed)

Double-byte code pages list every code of one and two bytes that decodes to
a single character. Stored form (little-endian): banner length byte, banner,
then the group data as a 32-bit size and one zlib stream at level 1. The
group data: 16-bit entry count; per entry name and source (16-bit length,
8-bit characters), 32-bit position from the start of the group data and
32-bit size; then the files' bytes.

Run from anywhere: /usr/bin/python3 scripts/make_codepage_data.py
The output is deterministic; the file is committed.
"""

import codecs
import os
import struct
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
OUTPUT = os.path.join(ROOT, "data", "CodePages.res")
# Must match TbvcResourceGroupInline::cBanner.
BANNER = b"TbvcResourceGroupInline 1.0 Brightvale resource group"

# name, title, codec (None: no data lines), double-byte
LISTS = [
    ("MSWC1252", "Windows 1252, Latin 1", "cp1252", False),
    ("MSWC1250", "Windows 1250, Central Europe", "cp1250", False),
    ("MSWC1251", "Windows 1251, Cyrillic", "cp1251", False),
    ("MSWC1253", "Windows 1253, Greek", "cp1253", False),
    ("MSWC1254", "Windows 1254, Turkish", "cp1254", False),
    ("MSWC1255", "Windows 1255, Hebrew", "cp1255", False),
    ("MSWC1256", "Windows 1256, Arabic", "cp1256", False),
    ("MSWC1257", "Windows 1257, Baltic", "cp1257", False),
    ("MSWC1258", "Windows 1258, Vietnamese", "cp1258", False),
    ("MSWC874", "Windows 874, Thai", "cp874", False),
    ("MSWC932", "Windows 932, Japanese", "cp932", True),
    ("MSWC936", "Windows 936, Simplified Chinese", "gbk", True),
    ("MSWC949", "Windows 949, Korean Wansung", "cp949", True),
    ("MSWC950", "Windows 950, Traditional Chinese", "cp950", True),
    ("MSWC1361", "Windows 1361, Korean Johab", None, False),
    ("MCROMAN", "Macintosh Roman", "mac_roman", False),
    ("OEM", "OEM character set", "oem", False),
    ("MSWC869", "IBM Greek", "cp869", False),
    ("MSWC866", "MS-DOS Russian", "cp866", False),
    ("MSWC865", "MS-DOS Nordic", "cp865", False),
    ("MSWC864", "Arabic", "cp864", False),
    ("MSWC863", "MS-DOS Canadian French", "cp863", False),
    ("MSWC862", "Hebrew", "cp862", False),
    ("MSWC861", "MS-DOS Icelandic", "cp861", False),
    ("MSWC860", "MS-DOS Portuguese", "cp860", False),
    ("MSWC857", "IBM Turkish", "cp857", False),
    ("MSWC855", "IBM Cyrillic", "cp855", False),
    ("MSWC852", "Latin 2", "cp852", False),
    ("MSWC775", "MS-DOS Baltic", "cp775", False),
    ("MSWC737", "Greek (former 437 G)", "cp737", False),
    ("MSWC708", "Arabic, ASMO 708", "iso8859_6", False),
    ("MSWC850", "Western European, Latin 1", "cp850", False),
    ("MSWC437", "US", "cp437", False),
]

# The OEM set: code page 437 from 0x20 on, but for these codes.
OEM_EXCEPTIONS = {0xE1: 0x03B2, 0xE3: 0x220F, 0xE4: 0x2211, 0xE9: 0x03B8, 0xEA: 0x2126, 0xED: 0x00F8, 0xF9: 0x2022}


def single(data, codec):
    try:
        text = data.decode(codec)
    except UnicodeDecodeError:
        return None
    if len(text) != 1:
        return None
    return ord(text)


def mappings(codec, double_byte):
    if codec == "oem":
        result = []
        for code in range(0x20, 0x100):
            value = OEM_EXCEPTIONS.get(code, single(bytes([code]), "cp437"))
            result.append((code, value))
        return result
    result = []
    for code in range(0x100):
        value = single(bytes([code]), codec)
        if value is not None:
            result.append((code, value))
    if double_byte:
        for lead in range(0x81, 0x100):
            if single(bytes([lead]), codec) is not None:
                continue
            for trail in range(0x40, 0x100):
                value = single(bytes([lead, trail]), codec)
                if value is not None:
                    result.append((lead << 8 | trail, value))
    return result


def list_file(name, title, codec, double_byte):
    lines = ["# " + title]
    if codec is None:
        lines.append("# no mapping is listed for this code page")
    else:
        lines.append("# from Python's %s codec" % codec)
        width = 4 if double_byte else 2
        for code, value in mappings(codec, double_byte):
            lines.append("%0*X;%04X" % (width, code, value))
    return ("\r\n".join(lines) + "\r\n").encode("cp1252")


def group_data(entries):
    directory_size = 2 + sum(4 + len(n) + len(s) + 8 for n, s, _ in entries)
    head = struct.pack("<H", len(entries))
    position = directory_size
    for name, source, data in entries:
        head += struct.pack("<H", len(name)) + name + struct.pack("<H", len(source)) + source
        head += struct.pack("<II", position, len(data))
        position += len(data)
    return head + b"".join(data for _, _, data in entries)


def main():
    entries = []
    for name, title, codec, double_byte in LISTS:
        source = ("python:" + codec) if codec else "none"
        entries.append(((name + ".dat").encode("ascii"), source.encode("ascii"),
                        list_file(name, title, codec, double_byte)))
    data = group_data(entries)
    stored = bytes([len(BANNER)]) + BANNER + struct.pack("<I", len(data)) + zlib.compress(data, 1)
    os.makedirs(os.path.dirname(OUTPUT), exist_ok=True)
    with open(OUTPUT, "wb") as f:
        f.write(stored)
    print("%s: %d lists, %d bytes (%d unpacked)" % (OUTPUT, len(entries), len(stored), len(data)))


if __name__ == "__main__":
    main()
