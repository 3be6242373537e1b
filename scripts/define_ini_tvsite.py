#!/usr/bin/env python3
"""Writes the guide sites' base addresses, section "TvSite", into data/define.ini.

define.ini is CP932 with CR LF and other sections belong to other parts of the
program, so the file is decoded, only this section is added or replaced, and
everything else is written back unchanged. A data folder's config.ini may carry
its own "TvSite" section, which wins over this one (tests and the demo point the
readers at the guide-site emulator that way).
"""
import os
import re
import sys

SECTION = "TvSite"
# Keyed record lines: the readers append their fixed paths to these.
ADDRESSES = [
    ("TvGuide", "http://www.ontvjapan.com"),  # ON TV JAPAN: terrestrial and BS
    ("CsAnalog", "http://www.skyperfectv.co.jp"),  # SKY PerfecTV
    ("CsDigital", "http://www.skyperfectv.co.jp"),  # SKY PerfecTV 110
]


def is_header(line):
    return len(line) > 2 and line[0] == "["


def replace_section(lines, name, body):
    out = []
    done = False
    skipping = False
    for line in lines:
        if is_header(line):
            if line[1:-1].lower() == name.lower():
                skipping = True
                if not done:
                    out.append("[" + name + "]")
                    out.extend(body)
                    done = True
                continue
            skipping = False
        if not skipping:
            out.append(line)
    if not done:
        out.append("[" + name + "]")
        out.extend(body)
    return out


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "data", "define.ini")
    lines = []
    if os.path.exists(path):
        with open(path, "rb") as f:
            text = f.read().decode("cp932")
        lines = re.split(r"\r\n|\r|\n", text)
        if lines and lines[-1] == "":
            lines.pop()
    body = [key + "=" + value for key, value in ADDRESSES]
    out = replace_section(lines, SECTION, body)
    data = "".join(line + "\r\n" for line in out).encode("cp932")
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


if __name__ == "__main__":
    main()
