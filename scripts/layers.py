#!/usr/bin/env python3
"""The layer check: every `#include "folder/..."` of src/ must point down DESIGN.md's order.

DESIGN.md holds two fenced blocks this script reads:

  ```layers            one layer a line, the top first; folders on one line are one layer
  app                  and may include each other; a folder may include any layer below it
  ...
  ```
  ```layer-exceptions  FROM[,FROM...] -> INCLUDED/PATH.h  -- why it is allowed
  ...
  ```

A file's folder is its first folder under src/ ("platform/sdl" counts as a folder of its
own). System headers of SDL (<SDL...>) may be included only by the SDL backend and the
program (app). Every fault is printed as FILE:LINE: what is wrong, and the exit status is 1.

  scripts/layers.py [--root DIR]    check the tree at DIR (default: this checkout)
  scripts/layers.py --self-test     show that the check fails on bad trees
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

INCLUDE = re.compile(r'^\s*#\s*include\s+([<"])([^>"]+)[>"]')
SDL_ALLOWED = {"platform/sdl", "app"}


def folder_of(rel):
    """'platform/sdl/SdlAudio.cpp' -> 'platform/sdl', 'items/Item.h' -> 'items'."""
    parts = rel.split("/")
    if len(parts) < 2:
        return None
    if parts[0] == "platform" and len(parts) > 2 and parts[1] == "sdl":
        return "platform/sdl"
    return parts[0]


def read_blocks(design_path):
    """The rank of every folder (higher is further up) and the exception list."""
    text = open(design_path, encoding="utf-8").read()
    blocks = {}
    for m in re.finditer(r"^```([a-z-]+)\n(.*?)^```", text, re.M | re.S):
        blocks[m.group(1)] = m.group(2)
    errors = []
    if "layers" not in blocks:
        return None, None, [f"{design_path}: no ```layers block"]
    lines = [l.split("#")[0].split()[0:] for l in blocks["layers"].splitlines()]
    lines = [l for l in lines if l]
    rank = {}
    for i, folders in enumerate(lines):
        for f in folders:
            if f in rank:
                errors.append(f"{design_path}: folder {f} is listed twice in the layer order")
            rank[f] = len(lines) - i
    exceptions = {}
    for n, line in enumerate(blocks.get("layer-exceptions", "").splitlines(), 1):
        if not line.strip():
            continue
        m = re.match(r"^\s*([\w/,\s]+?)\s*->\s*(\S+)\s+--\s*(.*\S)?\s*$", line)
        if not m or not m.group(3):
            errors.append(f"{design_path}: layer exception '{line.strip()}' needs the form "
                          f"'FROM -> PATH -- why'")
            continue
        for src in re.split(r"[,\s]+", m.group(1).strip()):
            if src not in rank:
                errors.append(f"{design_path}: layer exception names folder {src}, "
                              f"which is not in the layer order")
            exceptions.setdefault(src, set()).add(m.group(2))
    return rank, exceptions, errors


def check(root):
    rank, exceptions, errors = read_blocks(os.path.join(root, "DESIGN.md"))
    if rank is None:
        return errors
    src_root = os.path.join(root, "src")
    used = set()
    for dirpath, _, files in os.walk(src_root):
        for name in sorted(files):
            if not name.endswith((".h", ".hpp", ".cpp")):
                continue
            path = os.path.join(dirpath, name)
            rel = os.path.relpath(path, src_root).replace(os.sep, "/")
            here = folder_of(rel)
            if here is None:
                errors.append(f"src/{rel}:1: files belong in a folder of src/")
                continue
            if here not in rank:
                errors.append(f"src/{rel}:1: folder {here} is not in DESIGN.md's layer order")
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                for n, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    kind, target = m.groups()
                    where = f"src/{rel}:{n}"
                    if kind == "<":
                        if target.startswith("SDL") and here not in SDL_ALLOWED:
                            errors.append(f"{where}: {here} includes <{target}>; only the SDL "
                                          f"backend (platform/sdl) and app reach SDL")
                        continue
                    there = folder_of(target)
                    if there is None or there == here:
                        continue
                    if there not in rank:
                        if os.path.isdir(os.path.join(src_root, target.split("/")[0])):
                            errors.append(f"{where}: {target} is in folder {there}, which is "
                                          f"not in DESIGN.md's layer order")
                        continue
                    if rank[there] <= rank[here]:
                        continue  # below, or one layer whose folders include each other
                    if target in exceptions.get(here, ()):
                        used.add((here, target))
                        continue
                    errors.append(f"{where}: {here} includes {target}, but {there} is above "
                                  f"{here} in DESIGN.md's layer order")
    for src, targets in sorted(exceptions.items()):
        for t in sorted(targets):
            if (src, t) not in used:
                errors.append(f"DESIGN.md: layer exception {src} -> {t} is no longer needed; "
                              f"remove it")
    return errors


def self_test():
    """Copies DESIGN.md and src/ into a temp tree, spoils it several ways, expects faults."""
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    failures = []

    def run(spoil, expect):
        with tempfile.TemporaryDirectory() as tmp:
            shutil.copy(os.path.join(here, "DESIGN.md"), tmp)
            shutil.copytree(os.path.join(here, "src"), os.path.join(tmp, "src"))
            spoil(tmp)
            out = subprocess.run([sys.executable, os.path.abspath(__file__), "--root", tmp],
                                 capture_output=True, text=True)
            text = out.stdout + out.stderr
            if expect is None:
                if out.returncode != 0:
                    failures.append(f"unspoiled tree failed:\n{text}")
            elif out.returncode == 0 or expect not in text:
                failures.append(f"expected a failure naming '{expect}', got status "
                                f"{out.returncode}:\n{text}")

    def write(tmp, rel, body):
        path = os.path.join(tmp, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(body)

    def edit_design(tmp, old, new):
        p = os.path.join(tmp, "DESIGN.md")
        s = open(p).read()
        assert old in s, old
        open(p, "w").write(s.replace(old, new, 1))

    run(lambda t: None, None)
    # The level record reaching up to the turn controller, on its second line.
    run(lambda t: write(t, "src/level/Spoilt.h", '#pragma once\n#include "turn/LevelManager.h"\n'),
        "src/level/Spoilt.h:2: level includes turn/LevelManager.h")
    # The engine naming a game folder.
    run(lambda t: write(t, "src/platform/Spoilt.cpp", '#include "items/Item.h"\n'),
        "src/platform/Spoilt.cpp:1: platform includes items/Item.h")
    # Game code reaching SDL past the engine.
    run(lambda t: write(t, "src/items/Spoilt.cpp", "\n#include <SDL2/SDL.h>\n"),
        "src/items/Spoilt.cpp:2: items includes <SDL2/SDL.h>")
    # A folder nobody placed in the order.
    run(lambda t: write(t, "src/newfolder/X.cpp", '#include "platform/Log.h"\n'),
        "folder newfolder is not in DESIGN.md's layer order")
    # An exception without its reason.
    run(lambda t: edit_design(t, "```layer-exceptions\n", "```layer-exceptions\nmap -> menus/Ui.h --\n"),
        "needs the form")
    # An exception nothing uses any more.
    run(lambda t: edit_design(t, "```layer-exceptions\n",
                              "```layer-exceptions\nmap -> menus/Ui.h -- left over\n"),
        "map -> menus/Ui.h is no longer needed")
    for f in failures:
        print(f)
    print("self-test:", "FAILED" if failures else "the check catches every spoilt tree")
    return 1 if failures else 0


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    ap.add_argument("--self-test", action="store_true")
    args = ap.parse_args()
    if args.self_test:
        return self_test()
    errors = check(args.root)
    for e in errors:
        print(e)
    if errors:
        print(f"layer check: {len(errors)} fault(s); the order and its exceptions are in DESIGN.md")
        return 1
    print("layer check: every include follows DESIGN.md's layer order")
    return 0


if __name__ == "__main__":
    sys.exit(main())
