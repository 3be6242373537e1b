#!/usr/bin/env python3
"""Writes the guide sites' base addresses, section "TvSite", into data/define.ini
(or the file named as the argument); the other sections stay as they are. A data
folder's config.ini may carry its own "TvSite" section, which wins over this one
(tests and the demo point the readers at the guide-site emulator that way).
"""
from define_ini import update_sections

SECTION = "TvSite"
# Keyed record lines: the readers append their fixed paths to these.
ADDRESSES = [
    ("TvGuide", "http://www.ontvjapan.com"),  # ON TV JAPAN: terrestrial and BS
    ("CsAnalog", "http://www.skyperfectv.co.jp"),  # SKY PerfecTV
    ("CsDigital", "http://www.skyperfectv.co.jp"),  # SKY PerfecTV 110
]


def main():
    update_sections({SECTION: [key + "=" + value for key, value in ADDRESSES]})


if __name__ == "__main__":
    main()
