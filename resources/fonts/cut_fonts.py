#!/usr/bin/env python3
"""Cuts the static font instances the views use out of the variable fonts of resources/node_modules.

Qt 6.4 cannot set the axes of a variable font, so every weight and optical size the screens ask for
becomes one static TrueType file with a family name of its own ("Inter 14pt", weight 550, …).

  cut_fonts.py --node-modules DIR --list-inputs   the source files, one a line
  cut_fonts.py --list-outputs                     the file names it writes, one a line
  cut_fonts.py --node-modules DIR --out DIR       cut every instance (in parallel)
"""

import argparse
import os
import sys
from concurrent.futures import ProcessPoolExecutor

# family written into the cut file, source file under node_modules, fixed axis values, weights
INSTANCES = [
    ("Inter 14pt", "@fontsource-variable/inter/files/inter-latin-opsz-normal.woff2",
     {"opsz": 14}, [400, 450, 480, 500, 550, 600, 650, 700]),
    ("Inter 16pt", "@fontsource-variable/inter/files/inter-latin-opsz-normal.woff2",
     {"opsz": 16}, [400, 450, 500, 550, 600, 650, 700]),
    ("Inter 26pt", "@fontsource-variable/inter/files/inter-latin-opsz-normal.woff2",
     {"opsz": 26}, [400, 500, 600, 700]),
    ("Plus Jakarta Sans", "@fontsource-variable/plus-jakarta-sans/files/plus-jakarta-sans-latin-wght-normal.woff2",
     {}, [400, 450, 500, 550, 600, 620, 640, 650, 700]),
    ("Newsreader 16pt", "@fontsource-variable/newsreader/files/newsreader-latin-opsz-normal.woff2",
     {"opsz": 16}, [400, 500, 600]),
    # The stand-in for the Satoshi faces: a geometric sans of the same build, at text size.
    ("DM Sans 14pt", "@fontsource-variable/dm-sans/files/dm-sans-latin-opsz-normal.woff2",
     {"opsz": 14}, [400, 500, 700]),
    ("Space Mono", "@fontsource/space-mono/files/space-mono-latin-400-normal.woff2",
     None, [400]),
]

# Italic faces, of the same families: the emphasis of chat answers.
ITALIC_INSTANCES = [
    ("Inter 14pt", "@fontsource-variable/inter/files/inter-latin-opsz-italic.woff2",
     {"opsz": 14}, [400, 600]),
    ("DM Sans 14pt", "@fontsource-variable/dm-sans/files/dm-sans-latin-opsz-italic.woff2",
     {"opsz": 14}, [500, 700]),
]

STYLE_NAMES = {400: "Regular", 500: "Medium", 600: "SemiBold", 700: "Bold"}


def style_name(weight, italic=False):
    style = STYLE_NAMES.get(weight, "W%d" % weight)
    if italic:
        return "Italic" if style == "Regular" else style + " Italic"
    return style


def file_name(family, weight, italic=False):
    return "%s-%s.ttf" % (family.replace(" ", ""), style_name(weight, italic).replace(" ", ""))


def jobs():
    for family, source, axes, weights in INSTANCES:
        for weight in weights:
            yield family, source, axes, weight, False
    for family, source, axes, weights in ITALIC_INSTANCES:
        for weight in weights:
            yield family, source, axes, weight, True


def rename(font, family, weight, italic=False):
    style = style_name(weight, italic)
    upright = style_name(weight)
    ribbi = upright in ("Regular", "Bold")
    legacy_family = family if ribbi else "%s %s" % (family, upright)
    legacy_style = style if ribbi else ("Italic" if italic else "Regular")
    postscript = "%s-%s" % (family.replace(" ", ""), style.replace(" ", ""))
    names = font["name"]
    names.names = [n for n in names.names if n.nameID in (0, 3, 5, 7, 8, 9, 11, 12, 13, 14)]
    for name_id, text in ((1, legacy_family), (2, legacy_style), (3, postscript),
                          (4, "%s %s" % (family, style)), (6, postscript),
                          (16, family), (17, style)):
        names.setName(text, name_id, 3, 1, 0x409)
    os2 = font["OS/2"]
    os2.usWeightClass = weight
    # Regular and bold link as a pair; every other weight is "regular" of its own legacy family.
    # Italics carry the italic bit, and bold italic the bold one too.
    bold = upright == "Bold"
    os2.fsSelection &= ~((1 << 0) | (1 << 5) | (1 << 6))
    if italic:
        os2.fsSelection |= (1 << 0) | ((1 << 5) if bold else 0)
    else:
        os2.fsSelection |= (1 << 5) if bold else (1 << 6)
    font["head"].macStyle = (1 if bold else 0) | (2 if italic else 0)
    for table in ("STAT", "fvar", "avar", "gvar", "HVAR", "MVAR", "cvar"):
        if table in font:
            del font[table]


def cut(job):
    family, source, axes, weight, italic, node_modules, out_dir = job
    from fontTools.ttLib import TTFont
    from fontTools.varLib import instancer

    font = TTFont(os.path.join(node_modules, source))
    if axes is not None and "fvar" in font:
        location = dict(axes)
        location["wght"] = weight
        font = instancer.instantiateVariableFont(font, location, updateFontNames=False)
    rename(font, family, weight, italic)
    font.flavor = None
    target = os.path.join(out_dir, file_name(family, weight, italic))
    partial = target + ".partial"
    font.save(partial)
    os.replace(partial, target)
    return target


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--node-modules")
    parser.add_argument("--out")
    parser.add_argument("--list-inputs", action="store_true")
    parser.add_argument("--list-outputs", action="store_true")
    parser.add_argument("--jobs", type=int, default=3)
    args = parser.parse_args()

    if args.list_outputs:
        print("\n".join(file_name(f, w, i) for f, _, _, w, i in jobs()))
        return 0
    if args.list_inputs:
        sources = sorted({s for _, s, _, _, _ in jobs()})
        print("\n".join(os.path.join(args.node_modules, s) for s in sources))
        return 0
    if not args.node_modules or not args.out:
        parser.error("--node-modules and --out are needed to cut fonts")

    missing = sorted({s for _, s, _, _, _ in jobs()
                      if not os.path.exists(os.path.join(args.node_modules, s))})
    if missing:
        sys.stderr.write("font sources are missing (run scripts/bootstrap):\n  %s\n"
                         % "\n  ".join(missing))
        return 1
    os.makedirs(args.out, exist_ok=True)
    work = [(f, s, a, w, i, args.node_modules, args.out) for f, s, a, w, i in jobs()]
    with ProcessPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        for _ in pool.map(cut, work):
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
