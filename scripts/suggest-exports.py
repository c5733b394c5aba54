#!/usr/bin/env python3
"""Suggests lines for exports/ordinals.txt.

Reads "ORDINAL NAME" pairs on standard input, where NAME is a demangled name
without arguments (cSurface::Clone, cSurface::cSurface, ...) optionally
followed by a parenthesised argument list to pick one overload exactly as
c++filt prints it. Looks the symbols up in the object files of both cross
builds (build/i686 and build/x86_64 trees must be built) and prints table
lines, adding an x64= override where the two architectures mangle
differently. Development aid only; the build reads the table.
"""
import subprocess, sys, glob, re

def symbols(build, nm):
    out = {}
    for obj in glob.glob(f"{build}/CMakeFiles/quarls.dir/**/*.obj", recursive=True):
        for line in subprocess.run([nm, "--defined-only", obj], capture_output=True, text=True).stdout.splitlines():
            parts = line.split()
            if len(parts) == 3 and "." not in parts[2] and parts[1] in "TtDdRrBb" and parts[2].lstrip("_").startswith("Z"):
                out[parts[2]] = None
    names = list(out)
    dem = subprocess.run(["c++filt"], input="\n".join(n[1:] if n.startswith("__Z") else n for n in names),
                         capture_output=True, text=True).stdout.splitlines()
    table = {}
    for mangled, d in zip(names, dem):
        m = mangled[1:] if mangled.startswith("__Z") else mangled
        table.setdefault(d, []).append(m)
    return table

s32 = symbols("build/i686", "i686-w64-mingw32-nm")
s64 = symbols("build/x64", "x86_64-w64-mingw32-nm")

def find(table, name):
    hits = []
    for d, ms in table.items():
        if "(" in name:
            if d == name:
                hits += ms
        elif d.split("(")[0] == name:
            hits += ms
    # Prefer complete-object constructors and destructors (use C2/D2 by hand
    # for abstract bases, whose derived classes call the base-object forms).
    pref = [h for h in hits if re.search(r"C1E|D1E", h)]
    return sorted(set(pref or hits))

for line in sys.stdin:
    line = line.strip()
    if not line or line.startswith("#"):
        continue
    ordinal, name = line.split(None, 1)
    a, b = find(s32, name), find(s64, name)
    if len(a) != 1 or len(b) != 1:
        print(f"# {ordinal} {name}: ambiguous or missing: {a} {b}")
        continue
    extra = "" if a[0] == b[0] else f" x64={b[0]}"
    print(f"{ordinal} {a[0]}{extra}  # {name}")
