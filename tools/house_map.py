#!/usr/bin/env python3
"""The game's rooms (folders) and who uses whom, read from the code itself:
an include of a project header, or a call of a function or use of a
variable that another file defines (from the symbol tables of the built
objects, so calls count as well as includes). Prints the rooms floor by
floor, every circle of files or of rooms, and every arrow that runs against
the order of the house (ORDER below); --dot writes the graph of the
README's picture. Exit code 1 when there is a circle or such an arrow.

    tools/house_map.py [--build DIR] [--dot FILE]
"""
import argparse
import collections
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# Not rooms of the house: they stand beside it and use it.
OUTSIDE = ("tests/", "bench/", "fuzz/", "build", "dist/", "docs/", ".")
# The order of the house, ground first: a room may use the rooms of its own
# floor's folder only as far as no circle forms, and any room below it.
ORDER = [
    ["platform/"],
    ["state/"],
    ["sim/", "files/", "lan/"],
    ["menu/"],
    ["game/"],
]
SOURCE = re.compile(r".*\.(cpp|h)$")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def sources():
    found = []
    for folder, dirs, files in os.walk(ROOT):
        rel = os.path.relpath(folder, ROOT)
        rel = "" if rel == "." else rel + "/"
        dirs[:] = sorted(d for d in dirs if not (rel + d + "/").startswith(OUTSIDE))
        found += [rel + f for f in sorted(files) if SOURCE.match(f)]
    return found


def unitOf(path):
    return os.path.splitext(path)[0]


def roomOf(unit):
    return os.path.dirname(unit) + "/"


def layerOf(room):
    for floor, rooms in enumerate(ORDER):
        if any(room.startswith(r) for r in rooms):
            return floor
    return None


def includeArrows(files, units):
    arrows = collections.defaultdict(set)
    for path in files:
        with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        for name in INCLUDE.findall(text):
            target = unitOf(name)
            if target in units and target != unitOf(path):
                arrows[unitOf(path)].add(target)
    return arrows


def objectFiles(build):
    found = {}
    top = os.path.join(build, "CMakeFiles")
    for folder, _, files in os.walk(top):
        for f in files:
            if not f.endswith(".cpp.o"):
                continue
            full = os.path.join(folder, f)
            rel = os.path.relpath(full, top).split(os.sep, 1)
            if len(rel) == 2 and rel[0].endswith(".dir"):
                found.setdefault(unitOf(rel[1][: -len(".o")]), full)
    return found


def symbols(path):
    out = subprocess.run(["nm", "-C", path], capture_output=True, text=True).stdout
    defined, used = set(), set()
    for line in out.splitlines():
        parts = line.split(None, 2) if line[:1] != " " else [""] + line.split(None, 1)
        if len(parts) < 3:
            continue
        kind, name = parts[1], parts[2]
        if kind == "U":
            used.add(name)
        elif kind in "TDBR":  # strong definitions only: no inline or template copies
            defined.add(name)
    return defined, used


def callArrows(build, units):
    arrows = collections.defaultdict(set)
    owner, uses = {}, {}
    for unit, path in objectFiles(build).items():
        if unit not in units:
            continue
        defined, used = symbols(path)
        uses[unit] = used
        for name in defined:
            owner.setdefault(name, set()).add(unit)
    for unit, used in uses.items():
        for name in used:
            for target in owner.get(name, ()):
                if target != unit:
                    arrows[unit].add(target)
    return arrows


def circles(nodes, arrows):
    """Strongly connected groups of more than one node (Tarjan)."""
    index, low, stack, onStack, found = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        onStack.add(v)
        for w in sorted(arrows.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in onStack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                onStack.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                found.append(sorted(group))

    sys.setrecursionlimit(10000)
    for v in sorted(nodes):
        if v not in index:
            visit(v)
    return found


def floors(rooms, arrows):
    floor = {}

    def height(r, seen):
        if r in floor:
            return floor[r]
        if r in seen:
            return 1
        below = [height(t, seen | {r}) for t in arrows.get(r, ()) if t != r]
        floor[r] = 1 + max(below, default=0)
        return floor[r]

    for r in rooms:
        height(r, frozenset())
    return floor


def linesOf(unit, files):
    total = 0
    for path in files:
        if unitOf(path) == unit:
            with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as f:
                total += sum(1 for _ in f)
    return total


def writeDot(path, rooms, roomArrows, floor, roomFiles, files):
    """The platform's rooms drawn inside one frame; a room above uses the
    platform by one arrow to that frame."""
    platform = sorted(r for r in rooms if r.startswith("platform/"))
    with open(path, "w") as out:
        out.write("digraph house {\n  compound=true; rankdir=TB; nodesep=0.3; ranksep=0.5;\n")
        out.write('  node [shape=box, style="rounded,filled", fillcolor="#eef3f8", '
                  'fontname="Liberation Sans", fontsize=10];\n  edge [color="#55606e"];\n')
        for r in sorted(rooms):
            if not r.startswith("platform/"):
                out.write(node(r, roomFiles, files))
        out.write('  subgraph cluster_platform {\n    label="platform/: the only code that '
                  'talks to libraries"; fontname="Liberation Sans"; fontsize=11; '
                  'style=rounded; color="#8896a8";\n')
        for r in platform:
            out.write("  " + node(r, roomFiles, files))
        out.write("  }\n")
        anchor = "platform/events/" if "platform/events/" in rooms else (platform[0] if platform else None)
        for r in sorted(roomArrows):
            intoPlatform = False
            for t in sorted(roomArrows[r]):
                if t.startswith("platform/") and not r.startswith("platform/"):
                    intoPlatform = True
                else:
                    out.write('  "%s" -> "%s";\n' % (r, t))
            if intoPlatform and anchor:
                out.write('  "%s" -> "%s" [lhead=cluster_platform, style=dashed];\n' % (r, anchor))
        out.write("}\n")


def node(r, roomFiles, files):
    names = ", ".join(sorted(os.path.basename(u) for u in roomFiles[r]))
    lines = sum(linesOf(u, files) for u in roomFiles[r])
    return '  "%s" [label="%s  (%d lines)\\n%s"];\n' % (r, r, lines, wrap(names, 48))


def wrap(text, width):
    lines, line = [], ""
    for word in text.split(" "):
        if line and len(line) + len(word) > width:
            lines.append(line.rstrip())
            line = ""
        line += word + " "
    lines.append(line.rstrip())
    return "\\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--dot")
    args = parser.parse_args()

    files = sources()
    units = {unitOf(p) for p in files}
    arrows = includeArrows(files, units)
    for unit, targets in callArrows(args.build, units).items():
        arrows[unit] |= targets

    roomFiles = collections.defaultdict(set)
    for u in units:
        roomFiles[roomOf(u)].add(u)
    roomArrows = collections.defaultdict(set)
    for u, targets in arrows.items():
        for t in targets:
            if roomOf(u) != roomOf(t):
                roomArrows[roomOf(u)].add(roomOf(t))
    rooms = set(roomFiles)
    floor = floors(rooms, roomArrows)

    faults = 0
    for r in sorted(rooms, key=lambda r: (-floor[r], r)):
        lines = sum(linesOf(u, files) for u in roomFiles[r])
        uses = ", ".join(sorted(roomArrows.get(r, ()))) or "-"
        print("floor %d  %-22s %5d lines, %2d files; uses %s" % (floor[r], r, lines, len(roomFiles[r]), uses))
    for group in circles(units, arrows):
        faults += 1
        print("circle of files: " + " -> ".join(group))
    for group in circles(rooms, roomArrows):
        faults += 1
        print("circle of rooms: " + " -> ".join(group))
    for r in sorted(roomArrows):
        for t in sorted(roomArrows[r]):
            a, b = layerOf(r), layerOf(t)
            if a is not None and b is not None and b > a:
                faults += 1
                print("arrow against the order: %s -> %s" % (r, t))
    if args.dot:
        writeDot(args.dot, rooms, roomArrows, floor, roomFiles, files)
    print("%d rooms, %d arrows between rooms, %d faults" % (
        len(rooms), sum(len(t) for t in roomArrows.values()), faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
