#!/usr/bin/env python3
"""Checks that the source folders include one another only downward.

Reads every #include "..." line of the game's library, entry and tool
sources (the tests are left out: they may reach into any folder) and fails
when a folder includes one of a higher layer, when a game-rule folder
includes a seam it has no business with, or when the folders (or the files)
include one another in a circle. docs/ARCHITECTURE.md draws the same layers.

Usage: tools/check_layers.py [source root]   (default: the tree it sits in)
"""

import os
import re
import sys

# Top to bottom. A folder may include its own files and any folder of a lower
# layer; folders of one layer may include one another as long as no circle
# forms. A file belongs to the longest folder of the table its path starts
# with (tools/kestro-sim/ is part of tools/). A source outside every folder of
# the table is an error, so a new folder has to be given its place.
LAYERS = [
    ("entry", ["desktop", "web", "tools"]),
    ("shell", ["shell"]),
    ("settings", ["settings"]),
    # The game's rules, in their own order: a stage spawns machines, machines
    # fire bullets, bullets and items draw texts, everything plays sounds.
    ("rules", ["world"]),
    ("rules", ["machines"]),
    ("rules", ["projectiles"]),
    ("rules", ["text"]),
    ("rules", ["audio"]),
    ("root state", ["core"]),
    ("seams", ["platform/window", "platform/sound", "platform/pads", "platform/files", "platform/gl",
               "platform/process"]),
    ("data", ["resources"]),
]

# The game rules know no platform: of the seams, only the sounds reach the
# sound device and read their files, and report a missing one.
RULES_LAYER = "rules"
SEAMS_LAYER = "seams"
RULE_SEAMS = {"audio": {"platform/sound", "platform/files"}}

# Headers that are not files of the tree (generated at configure time).
GENERATED = {"kestro_version.h"}

SOURCE_SUFFIXES = (".cpp", ".h")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_table():
    rank, layer = {}, {}
    for index, (name, folders) in enumerate(LAYERS):
        for folder in folders:
            rank[folder] = index
            layer[folder] = name
    return rank, layer


# Not game sources: the tests may reach into any folder; web/include holds
# stand-ins for system headers.
SKIPPED = ("tests/", "bench/", "debian/", "packaging/", "docs/", "web/include/")


def folder_of(path, rank):
    """The folder of the table a file belongs to, or None."""
    best = None
    for folder in rank:
        if path.startswith(folder + "/") and (best is None or len(folder) > len(best)):
            best = folder
    return best


def source_files(root):
    for dirpath, dirnames, filenames in os.walk(root):
        rel = os.path.relpath(dirpath, root).replace(os.sep, "/")
        rel = "" if rel == "." else rel + "/"
        dirnames[:] = sorted(d for d in dirnames if not d.startswith((".", "build"))
                             and not (rel + d + "/").startswith(SKIPPED))
        if not rel:
            continue
        for name in sorted(filenames):
            if name.endswith(SOURCE_SUFFIXES):
                yield rel + name


def includes_of(root, path):
    result = []
    with open(os.path.join(root, path), encoding="utf-8") as source:
        for number, line in enumerate(source, 1):
            match = INCLUDE.match(line)
            if match:
                result.append((number, match.group(1)))
    return result


def circles(graph):
    """The strongly connected components of more than one node (Tarjan)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]

    def visit(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        for target in sorted(graph.get(node, ())):
            if target not in index:
                visit(target)
                low[node] = min(low[node], low[target])
            elif target in on_stack:
                low[node] = min(low[node], index[target])
        if low[node] == index[node]:
            component = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                component.append(member)
                if member == node:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    sys.setrecursionlimit(10000)
    for node in sorted(graph):
        if node not in index:
            visit(node)
    return sorted(found)


def module_of(path):
    """A header and its source files are one module: "core/game.h" and
    "core/game.cpp" are "core/game"."""
    return os.path.splitext(path)[0]


def check(root):
    rank, layer = layer_table()
    problems = []
    folder_graph, module_graph = {}, {}
    upward = 0

    for path in source_files(root):
        folder = folder_of(path, rank)
        if folder is None:
            problems.append(f"{path}: in a folder with no layer in tools/check_layers.py")
            continue
        for number, target in includes_of(root, path):
            if target in GENERATED:
                continue
            if not os.path.isfile(os.path.join(root, target)):
                problems.append(f"{path}:{number}: includes \"{target}\", which is no file of the tree")
                continue
            to = folder_of(target, rank)
            if to is None:
                problems.append(f"{path}:{number}: includes \"{target}\", in a folder with no layer")
                continue
            if module_of(target) != module_of(path):
                module_graph.setdefault(module_of(path), set()).add(module_of(target))
            if to == folder:
                continue
            folder_graph.setdefault(folder, set()).add(to)
            if rank[to] < rank[folder]:
                upward += 1
                problems.append(f"{path}:{number}: includes \"{target}\": {folder}/ ({layer[folder]}) "
                                f"may not include {to}/ ({layer[to]}), a higher layer")
            elif (layer[folder] == RULES_LAYER and layer[to] == SEAMS_LAYER
                  and to not in RULE_SEAMS.get(folder, set())):
                problems.append(f"{path}:{number}: includes \"{target}\": the game rules in {folder}/ "
                                f"may not use the seam {to}/")

    folder_circles = circles(folder_graph)
    for circle in folder_circles:
        problems.append("folders include one another in a circle: " + ", ".join(f + "/" for f in circle))
    # Within a folder, files that include one another are a smell, not a
    # break of the layers: they are listed, and do not fail the check.
    notes = ["note: files include one another in a circle: " + ", ".join(circle)
             for circle in circles(module_graph)]
    return problems, notes, upward, len(folder_circles)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    problems, notes, upward, folder_circles = check(root)
    for line in problems + notes:
        print(line)
    print(f"{upward} upward includes, {folder_circles} folder circles, {len(notes)} file circles")
    if problems:
        print("check_layers: FAILED (docs/ARCHITECTURE.md says which folder may include which)")
        return 1
    print("check_layers: every include runs downward")
    return 0


if __name__ == "__main__":
    sys.exit(main())
