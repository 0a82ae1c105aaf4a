#!/usr/bin/env python3
"""Makes the user manual (a PDF) from the help pages in data/Help.

The pages are put together in the order the contents page links them, as one
HTML document, and printed with the first converter found: weasyprint (the
Python module or its command), wkhtmltopdf, or a headless Chromium. Without
any of them the script says so and exits 0, so no build fails for want of it.

    /usr/bin/python3 scripts/make_manual.py [--output build/QuillmarkManual.pdf] [--html-only]

The build runs it (target quillmark_manual) to put the manual beside the program.
"""
import argparse
import html.parser
import importlib.util
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
HELP = os.path.join(ROOT, "data", "Help")


class Links(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.targets = []

    def handle_starttag(self, tag, attrs):
        href = dict(attrs).get("href", "")
        if tag == "a" and href.endswith(".html") and "/" not in href and href not in self.targets:
            self.targets.append(href)


def body_of(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    body = re.search(r"<body>(.*)</body>", text, re.S).group(1)
    # Links between pages become links within the one document.
    body = re.sub(r'href="([^"/]+)\.html"', r'href="#\1"', body)
    return re.sub(r'<p class="back">.*?</p>', "", body, flags=re.S)


def manual_html():
    parser = Links()
    with open(os.path.join(HELP, "index.html"), encoding="utf-8") as f:
        parser.feed(f.read())
    pages = ["index.html"] + parser.targets
    # Pages the contents does not link still belong in the manual.
    pages += sorted(p for p in os.listdir(HELP) if p.endswith(".html") and p not in pages)
    with open(os.path.join(HELP, "help.css"), encoding="utf-8") as f:
        css = f.read()
    parts = [f'<section id="{p[:-5]}">{body_of(os.path.join(HELP, p))}</section>' for p in pages]
    return ('<!DOCTYPE html><html lang="en"><head><meta charset="utf-8"><title>Quillmark User Manual</title>'
            f"<style>{css}</style></head><body>" + "\n".join(parts) + "</body></html>")


def convert(source, output):
    if importlib.util.find_spec("weasyprint") is not None:
        import weasyprint  # noqa: PLC0415 - optional
        weasyprint.HTML(filename=source).write_pdf(output)
        return "weasyprint"
    for name, args in (("weasyprint", [source, output]),
                       ("wkhtmltopdf", ["--quiet", source, output]),
                       ("chromium", ["--headless", "--no-sandbox", "--disable-gpu", f"--print-to-pdf={output}",
                                     "file://" + source]),
                       ("chromium-browser", ["--headless", "--no-sandbox", "--disable-gpu",
                                             f"--print-to-pdf={output}", "file://" + source])):
        program = shutil.which(name)
        if program:
            subprocess.run([program] + args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            return name
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--output", default=os.path.join(ROOT, "build", "QuillmarkManual.pdf"))
    parser.add_argument("--html-only", action="store_true", help="write the combined HTML beside the output only")
    args = parser.parse_args()
    output = os.path.abspath(args.output)
    os.makedirs(os.path.dirname(output), exist_ok=True)
    combined = os.path.splitext(output)[0] + ".html"
    with open(combined, "w", encoding="utf-8") as f:
        f.write(manual_html())
    if args.html_only:
        print(f"wrote {combined}")
        return 0
    with tempfile.TemporaryDirectory() as scratch:
        partial = os.path.join(scratch, "manual.pdf")
        try:
            tool = convert(combined, partial)
        except (subprocess.CalledProcessError, OSError) as e:
            print(f"make_manual: the converter failed ({e}); no manual made", file=sys.stderr)
            return 0
        if tool is None:
            print("make_manual: no HTML to PDF converter (weasyprint, wkhtmltopdf, chromium) is installed; "
                  f"the combined pages are in {combined}", file=sys.stderr)
            return 0
        shutil.move(partial, output)
    print(f"wrote {output} with {tool}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
