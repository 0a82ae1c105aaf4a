#!/usr/bin/env python3
"""Fails when a pattern of a GoogleTest filter names no test of a program.

Usage: <program> --gtest_list_tests | check_filter.py <filter> <program name>
A filter whose pattern matches nothing runs fewer tests than it says, and
GoogleTest reports that as a pass.
"""
import fnmatch
import sys


def listed_tests(lines):
    suite = ""
    for line in lines:
        line = line.rstrip("\n")
        if not line.strip():
            continue
        if not line.startswith(" "):
            suite = line.split("#", 1)[0].strip()
        else:
            yield suite + line.split("#", 1)[0].strip()


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    wanted, program = sys.argv[1], sys.argv[2]
    names = list(listed_tests(sys.stdin))
    positive = wanted.split("-", 1)[0]
    unmatched = [p for p in positive.split(":") if p and not any(fnmatch.fnmatchcase(n, p) for n in names)]
    if not names or unmatched:
        sys.exit(f"{program}: the filter runs no test for {', '.join(unmatched) or wanted}")


if __name__ == "__main__":
    main()
