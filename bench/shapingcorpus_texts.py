#!/usr/bin/python3
"""Writes the running texts of the shaping throughput benchmark.

    /usr/bin/python3 bench/shapingcorpus_texts.py <folder>

Writes latin.txt, arabic.txt and devanagari.txt (UTF-8, one paragraph or
message per line, at least 30,000 bytes each) into <folder>, taken from files
every Debian system installs:

- latin.txt: the GNU General Public License, version 3
  (/usr/share/common-licenses/GPL-3, base-files), one paragraph per line.
- arabic.txt, devanagari.txt: the Arabic ("ar") and Hindi ("hi") message
  translations under /usr/share/locale/<language>/LC_MESSAGES/*.mo, files in
  name order (the ISO code lists left out: they are names, not sentences),
  messages in the order of their source text. A message is kept when all its
  letters belong to the script's block and it has at least three words;
  format directives, markup, mnemonics and escapes are removed, white space
  collapsed, repeated messages dropped. Taking stops once the text passes
  40,000 bytes.

Exits with an error when a source is missing or gives less than 30,000 bytes.
"""
import gettext
import glob
import os
import re
import sys

MINIMUM = 30000
ENOUGH = 40000
FORMAT = re.compile(r"%(\d+\$)?[-+ 0#']*\d*(\.\d+)?(hh|h|ll|l|L|z|j|t|I64)?[diouxXeEfgGcsSp%]|\{[^}]*\}|<[^>]*>|\\[ntr]")


def clean(text):
    text = FORMAT.sub(" ", text)
    text = text.replace("_", "").replace("&", " ")
    return " ".join(text.split())


def latin():
    with open("/usr/share/common-licenses/GPL-3", encoding="utf-8") as f:
        paragraphs = f.read().split("\n\n")
    return [" ".join(p.split()) for p in paragraphs if p.strip()]


def messages(language, first, last):
    lines, seen, size = [], set(), 0
    for path in sorted(glob.glob("/usr/share/locale/%s/LC_MESSAGES/*.mo" % language)):
        if os.path.basename(path).startswith("iso_"):
            continue
        with open(path, "rb") as f:
            catalog = gettext.GNUTranslations(f)._catalog
        for key in sorted(catalog, key=lambda k: k if isinstance(k, str) else k[0] + "\0" + str(k[1])):
            text = catalog[key]
            if not isinstance(text, str) or not key:
                continue
            text = clean(text)
            letters = [c for c in text if c.isalpha()]
            if not letters or any(not first <= ord(c) <= last for c in letters):
                continue
            if len(text.split()) < 3 or text in seen:
                continue
            seen.add(text)
            lines.append(text)
            size += len(text.encode("utf-8")) + 1
            if size > ENOUGH:
                return lines
    return lines


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    texts = {
        "latin.txt": latin(),
        "arabic.txt": messages("ar", 0x0600, 0x06FF),
        "devanagari.txt": messages("hi", 0x0900, 0x097F),
    }
    for name, lines in texts.items():
        data = ("\n".join(lines) + "\n").encode("utf-8")
        if len(data) < MINIMUM:
            sys.exit("%s: only %d bytes of text found" % (name, len(data)))
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
