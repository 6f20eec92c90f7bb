#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Fails on an #include that goes the wrong way between the source folders.

Each folder may include itself and the folders its row names (and, through them, what those
may include). The core folders include no Qt header. The same order is in the top CMakeLists.txt,
where each folder is a library that links only the ones below it.
"""
import pathlib
import re
import sys

ALLOWED = {
    "base": [],
    "platform": ["base"],
    "metadata": ["base"],
    "filetime": ["base"],
    "rules": ["platform", "metadata", "filetime"],
    "config": ["rules"],
    "filelist": ["rules"],
    "journal": ["config", "filelist"],
    "rename": ["journal"],
    "textmode": ["filelist"],
    "widgets": ["rename", "textmode"],
    "info": ["widgets"],
    "app": ["info"],
    "cli": ["rename", "textmode"],
}
CORE = {"base", "platform", "metadata", "filetime", "rules", "config", "filelist", "journal", "rename",
        "textmode"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')


def reachable(folder):
    seen, todo = set(), [folder]
    while todo:
        for lower in ALLOWED[todo.pop()]:
            if lower not in seen:
                seen.add(lower)
                todo.append(lower)
    return seen | {folder}


def main(root):
    root = pathlib.Path(root)
    faults = []
    for folder in ALLOWED:
        may = reachable(folder)
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".h", ".cpp", ".inc"):
                continue
            for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                quote, name = match.groups()
                where = f"{path.relative_to(root)}:{number}"
                if quote == '"':
                    target = name.split("/")[0] if "/" in name else folder
                    if target in ALLOWED and target not in may:
                        faults.append(f"{where}: {folder}/ may not include {name}")
                elif folder in CORE and re.match(r"Q[A-Za-z]*($|/)", name):
                    faults.append(f"{where}: the core includes no Qt header ({name})")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent))
