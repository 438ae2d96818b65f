#!/usr/bin/env python3
"""Fails on any #include in src/ that points up the layer order.

The order is SKARROW_LAYERS of the top CMakeLists.txt, lowest first. A file in src/<folder>/ may
include headers of its own folder and of folders listed before it; every offending line is printed
as path:line: include. Folders of src/ missing from the list are an error too.
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def layer_order():
    with open(os.path.join(ROOT, "CMakeLists.txt")) as f:
        text = f.read()
    match = re.search(r"set\(\s*SKARROW_LAYERS\s+([^)]*)\)", text)
    if not match:
        sys.exit("check_layers: no set(SKARROW_LAYERS ...) in CMakeLists.txt")
    return match.group(1).split()


def main():
    order = layer_order()
    rank = {layer: i for i, layer in enumerate(order)}
    src = os.path.join(ROOT, "src")
    problems = []
    for folder in sorted(os.listdir(src)):
        if os.path.isdir(os.path.join(src, folder)) and folder not in rank:
            problems.append(f"src/{folder}/: folder missing from SKARROW_LAYERS")
    include = re.compile(r'^\s*#\s*include\s+"([^"/]+)/[^"]*"')
    for folder in order:
        base = os.path.join(src, folder)
        for dirpath, _, files in os.walk(base):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp", ".inc")):
                    continue
                path = os.path.join(dirpath, name)
                with open(path, errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = include.match(line)
                        if m and m.group(1) in rank and rank[m.group(1)] > rank[folder]:
                            rel = os.path.relpath(path, ROOT)
                            problems.append(f"{rel}:{number}: {line.strip()}")
    for problem in problems:
        print(problem)
    if problems:
        print(f"check_layers: {len(problems)} include(s) against the order {' '.join(order)}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
