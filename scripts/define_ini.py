"""Rewrites named sections of data/define.ini, leaving the rest of the file as it is.

define.ini is CP932 with CR LF, and its sections belong to different parts of the
program, so the file is decoded, only the given sections are added or replaced, and
everything else is written back unchanged (through a temporary file and a rename).
"""
import os
import re
import sys


def default_path():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    return os.path.join(root, "data", "define.ini")


def read_lines(path):
    """The file's lines without line ends; none when it does not exist."""
    if not os.path.exists(path):
        return []
    with open(path, "rb") as f:
        text = f.read().decode("cp932")
    lines = re.split(r"\r\n|\r|\n", text)
    if lines and lines[-1] == "":
        lines.pop()
    return lines


def write_lines(path, lines):
    data = "".join(line + "\r\n" for line in lines).encode("cp932")
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def is_header(line):
    return len(line) > 2 and line[0] == "["


def replace_sections(lines, sections):
    """lines: the file's lines; sections: ordered {name: [body lines]}.

    A section the file has is replaced where it stands (names compared without regard
    to case, a second copy dropped); one it lacks is added at the end.
    """
    out = []
    done = set()
    skipping = False
    for line in lines:
        if is_header(line):
            name = line[1:-1]
            key = next((s for s in sections if s.lower() == name.lower()), None)
            if key is not None:
                skipping = True
                if key not in done:
                    out.append("[" + key + "]")
                    out.extend(sections[key])
                    done.add(key)
                continue
            skipping = False
        if not skipping:
            out.append(line)
    for key, body in sections.items():
        if key not in done:
            out.append("[" + key + "]")
            out.extend(body)
    return out


def update_sections(sections, argv=None):
    """Rewrites `sections` in the file named by argv[1], else in data/define.ini."""
    argv = sys.argv if argv is None else argv
    path = argv[1] if len(argv) > 1 else default_path()
    write_lines(path, replace_sections(read_lines(path), sections))
