#!/usr/bin/env python3
"""Keeps the layers honest: fails when a file includes a header from a higher layer, another folder's
*_internal.h, or a windowing/GL header outside the one place allowed to see it.

Usage: check_layers.py [repository root]   (exit 0 when clean, 1 with one line per fault)
"""
import pathlib
import re
import sys

# Lowest first; a layer may include its own headers and those of the layers before it.
LAYERS = ["platform", "core", "host", "files", "reflection", "resources", "scene", "render", "drawables",
          "gui", "logic", "physics", "audio", "online", "game", "app"]
RANK = {name: i for i, name in enumerate(LAYERS)}
# Folders above every layer: they may include any layer's public headers.
USERS = ["tools", "tests", "bench"]
# System headers only one place may include.
PRIVILEGED = [
    (re.compile(r"^(SDL|X11/)"), ("host/", "tests/host/"), "the host layer"),
    (re.compile(r"^GL/"), ("render/GfxDriverGL.cpp",), "the GL driver"),
]
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCES = (".h", ".hpp", ".cpp", ".cc", ".inl")


def owner(path):
    """The layer or user folder a repository-relative path belongs to, and for tests the layer it tests."""
    parts = path.split("/")
    top = parts[0]
    tested = parts[1] if top == "tests" and len(parts) > 2 else None
    return top, tested


def faults(root):
    for file in sorted(root.rglob("*")):
        if file.suffix not in SOURCES or not file.is_file():
            continue
        rel = file.relative_to(root).as_posix()
        if rel.startswith(("build", ".")):
            continue
        top, tested = owner(rel)
        if top not in RANK and top not in USERS:
            continue
        for number, line in enumerate(file.read_text(errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            bracket, header = match.groups()
            where = f"{rel}:{number}"
            if bracket == "<":
                for pattern, allowed, who in PRIVILEGED:
                    if pattern.match(header) and not rel.startswith(allowed):
                        yield f"{where}: <{header}> belongs to {who} alone"
                continue
            target = header.split("/")[0]
            if target not in RANK:
                continue
            if header.endswith("_internal.h") and target != top and target != tested:
                yield f"{where}: includes {header}, internal to {target}/"
            if top in RANK and RANK[target] > RANK[top]:
                yield f"{where}: {top}/ is below {target}/ and may not include {header}"


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    found = list(faults(root))
    for fault in found:
        print(fault)
    print(f"layer check: {len(found)} fault(s)" if found else "layer check: clean")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
