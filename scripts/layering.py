#!/usr/bin/env python3
"""The layering of our code (ARCHITECTURE.md), from one table.

  layering.py includes        every include of every folder points to its own row or a row it
                              stands on; only compat/ includes the platform's own headers
                              (scripts/check-layering.sh)
  layering.py links BUILD     each library's CMake DEPS reach exactly the rows it stands on, and
                              no static library leaves a symbol undefined that a library it does
                              not stand on defines (scripts/check-links.sh)

Each offender is printed on a line of its own; the exit status is 1 when there is one.
"""

import fnmatch
import os
import re
import subprocess
import sys

# The rows, lowest first: its folders (a path prefix each), the static library built from them
# ("-" for none), the outside headers that count as the row when included by angle brackets (the
# stand-ins' own include folders) and the rows it stands on, each named by its first folder. A
# folder includes headers of its own row and of the rows it stands on, directly or through
# others, only; its library links those rows' libraries and no other (siblings, such as sound
# beside the renderer and the GUI, know nothing of each other). This table is the one place the
# order lives.
CHAIN = [
    (["compat/win32"], "qm_compat_win32", ["windows.h", "win32_*.h"], []),
    (["compat/d3d8"], "qm_compat_d3d8", ["d3d8*.h"], ["compat/win32"]),
    (["compat/audio"], "qm_compat_audio", ["bass*.h"], []),
    (["engine/base"], "qm_base", [], ["compat/win32"]),
    (["engine/io"], "qm_io", [], ["engine/base"]),
    (["engine/script"], "qm_script", [], ["engine/io"]),
    (["engine/render"], "qm_render", [], ["engine/script", "compat/d3d8"]),
    (["engine/sound"], "qm_sound", [], ["engine/io", "compat/audio"]),
    (["engine/gui"], "qm_gui", [], ["engine/render"]),
    (["engine/core"], "qm_core", [], ["engine/gui", "engine/sound"]),
    (["engine/platform"], "qm_platform", [], ["engine/core"]),
    (["app"], "qm_app", [], ["engine/platform"]),
    (["world"], "qm_world", [], ["app"]),
    (["game"], "qm_game", [], ["world"]),
    (["scenes"], "qm_scenes", [], ["game"]),
    (["main"], "-", [], ["scenes"]),
    # The top: programs that may drive any layer.
    (["tests/e2e", "bench", "fuzz"], "-", [], ["main"]),
]


def closure():
    """For each rank, the set of ranks it may use: its own and every row it stands on, directly
    or through others."""
    first = {folders[0]: rank for rank, (folders, _, _, _) in enumerate(CHAIN)}
    reach = []
    for rank, (_, _, _, on) in enumerate(CHAIN):
        mine = {rank}
        for name in on:
            below = first[name]
            if below >= rank:
                raise ValueError(f"{CHAIN[rank][0][0]} stands on {name}, which is not below it")
            mine |= reach[below]
        reach.append(mine)
    return reach


REACH = closure()

# Stand-alone folders: they include their own headers only (and their tests theirs); of the rest
# only test code (TEST_CODE) includes theirs.
ALONE = ["tools"]
TEST_CODE = ["tests", "bench", "fuzz"]

# tests/<folder> takes the rank of the folder it tests. tests/support is shared: its .cpp files
# sit on the engine base (its library with them), each of its headers on the highest row it
# includes.
TESTS = "tests"
SUPPORT = "tests/support"
SUPPORT_ROW = "engine/base"
SUPPORT_LIBRARY = "qm_test_support"

# Folders where only compat/ may include the platform's own headers.
PLATFORM_FREE = ["engine", "app", "world", "game", "scenes", "main"]
PLATFORM_HEADER = re.compile(
    r"(SDL|GL/|EGL/|vorbis/|ogg/|unistd\.h$|dirent\.h$|fcntl\.h$|pthread\.h$|dlfcn\.h$|signal\.h$|sys/)")

# Folders that hold no code of ours to check.
NOT_CODE = {".git", "content", "cmake", "scripts", ".ci"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCE = (".h", ".cpp", ".c", ".hpp", ".inc")


def row_of_folder(folder):
    for rank, (folders, _, _, _) in enumerate(CHAIN):
        if folder in folders:
            return rank
    raise KeyError(folder)


def under(path, prefix):
    return path == prefix or path.startswith(prefix + "/")


class Ranks:
    """The rank of every path: an int in the chain, ("alone", folder) for a stand-alone folder,
    or None for a path outside our folders."""

    def __init__(self, root):
        self.root = root
        self.support_headers = {}

    def of(self, path):
        for alone in ALONE:
            if under(path, alone) or under(path, TESTS + "/" + alone):
                return ("alone", alone)
        if under(path, SUPPORT):
            if path.endswith(".cpp") or path.endswith(".c"):
                return row_of_folder(SUPPORT_ROW)
            return self.support_header(path)
        tested = path[len(TESTS) + 1:] if under(path, TESTS) else None
        for rank, (folders, _, _, _) in enumerate(CHAIN):
            for folder in folders:
                if under(path, folder) or (tested is not None and under(tested, folder)):
                    return rank
        return None

    def of_angle(self, header):
        name = os.path.basename(header)
        if "/" in header:
            return None
        for rank, (_, _, patterns, _) in enumerate(CHAIN):
            if any(fnmatch.fnmatch(name, p) for p in patterns):
                return rank
        return None

    def support_header(self, path, seen=()):
        """The rows a header of tests/support includes, through the other headers of
        tests/support too, as a frozenset of ranks."""
        if path in self.support_headers:
            return self.support_headers[path]
        needs = set()
        for _, kind, header in includes(self.root, path):
            target = resolve(self.root, path, kind, header)
            if target in seen:
                continue
            if target is None:
                theirs = self.of_angle(header) if kind == "<" else None
            elif under(target, SUPPORT) and not target.endswith(".cpp"):
                theirs = self.support_header(target, seen + (path,))
            else:
                theirs = self.of(target)
            if isinstance(theirs, int):
                needs.add(theirs)
            elif isinstance(theirs, frozenset):
                needs |= theirs
        self.support_headers[path] = frozenset(needs)
        return self.support_headers[path]


def includes(root, path):
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m:
                yield number, m.group(1), m.group(2)


def resolve(root, path, kind, header):
    """Our file that a quoted include names (beside the includer first, then from the top), or
    None for an outside header."""
    if kind != '"':
        return None
    beside = os.path.normpath(os.path.join(os.path.dirname(path), header))
    if os.path.isfile(os.path.join(root, beside)):
        return beside
    if os.path.isfile(os.path.join(root, header)):
        return os.path.normpath(header)
    return None


def name_of(rank):
    if isinstance(rank, tuple):
        return rank[1] + " (stand-alone)"
    if isinstance(rank, frozenset):
        return "tests/support on " + ", ".join(" ".join(CHAIN[r][0]) for r in sorted(rank))
    return " ".join(CHAIN[rank][0])


def our_files(root):
    for top in sorted(os.listdir(root)):
        if top in NOT_CODE or top.startswith("build") or not os.path.isdir(os.path.join(root, top)):
            continue
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCE):
                    yield os.path.relpath(os.path.join(folder, name), root)


def check_includes(root):
    ranks = Ranks(root)
    offenders = []
    for path in our_files(root):
        own = ranks.of(path)
        if own is None:
            offenders.append(f"{path}: in no row of the layering table (scripts/layering.py)")
            continue
        platform_free = any(under(path, f) for f in PLATFORM_FREE)
        for line, kind, header in includes(root, path):
            where = f"{path}:{line}: includes {header}"
            if platform_free and PLATFORM_HEADER.match(header):
                offenders.append(f"{where}, a platform header outside compat/")
                continue
            target = resolve(root, path, kind, header)
            theirs = ranks.of(target) if target is not None else ranks.of_angle(header)
            if theirs is None:
                continue
            if isinstance(theirs, tuple) and not isinstance(own, tuple):
                if not any(under(path, t) for t in TEST_CODE):
                    offenders.append(f"{where}, of {name_of(theirs)}; only test code includes it")
            elif isinstance(own, tuple):
                if own != theirs:
                    offenders.append(f"{where}, of {name_of(theirs)}; {name_of(own)} includes only its own")
            elif isinstance(own, frozenset):
                continue  # a support header's own includes make its row
            elif isinstance(theirs, frozenset):
                if not theirs <= REACH[own]:
                    offenders.append(f"{where}, {name_of(theirs)}, not all under {name_of(own)}")
            elif theirs not in REACH[own]:
                offenders.append(f"{where}, of {name_of(theirs)}, which {name_of(own)} does not stand on")
    for o in offenders:
        print(o)
    if offenders:
        return 1
    print("layering: only compat/ includes platform headers; every include points to a row below")
    return 0


def symbols(archive):
    """The external symbols an archive defines and those it leaves undefined (its own
    definitions taken out)."""
    out = subprocess.run(["nm", "-g", "-P", archive], capture_output=True, text=True, check=True).stdout
    defined, undefined = set(), set()
    for line in out.splitlines():
        fields = line.split()
        if len(fields) < 2 or line.endswith(":"):
            continue
        name, kind = fields[0], fields[1]
        if kind == "U":
            undefined.add(name)
        elif kind not in ("w", "v"):
            defined.add(name)
    return defined, undefined - defined


def find_archive(build, library):
    for folder, _, files in os.walk(build):
        if "lib" + library + ".a" in files:
            return os.path.join(folder, "lib" + library + ".a")
    return None


def demangle(names):
    out = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True)
    return out.stdout.splitlines() if out.returncode == 0 else names


# Interface targets that stand for a library of the table.
ALIASES = {"qm_engine": "qm_platform"}
LIBRARY_CALL = re.compile(r"qm_library\(\s*(\w+)(.*?)\)", re.S)


def check_link_deps(root):
    """Offenders: libraries whose CMake DEPS, followed through the table, reach other rows than
    the table's."""
    rank_of = {library: rank for rank, (_, library, _, _) in enumerate(CHAIN) if library != "-"}
    offenders = []
    for rank, (folders, library, _, _) in enumerate(CHAIN):
        cmake = os.path.join(root, folders[0], "CMakeLists.txt")
        if library == "-" or not os.path.isfile(cmake):
            continue
        with open(cmake, encoding="utf-8") as f:
            calls = [m for m in LIBRARY_CALL.finditer(f.read()) if m.group(1) == library]
        if not calls:
            offenders.append(f"{cmake}: no qm_library({library} ...)")
            continue
        args = calls[0].group(2).split()
        deps = args[args.index("DEPS") + 1:] if "DEPS" in args else []
        reached = {rank}
        for dep in deps:
            dep = ALIASES.get(dep, dep)
            if dep in rank_of:
                reached |= REACH[rank_of[dep]]
        if reached != REACH[rank]:
            wanted = " ".join(sorted(CHAIN[r][1] for r in REACH[rank] - {rank}))
            got = " ".join(sorted(CHAIN[r][1] for r in reached - {rank}))
            offenders.append(f"{cmake}: {library} links {got or 'nothing of ours'}, the table says {wanted or 'nothing'}")
    return offenders


def check_links(build):
    root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    deps = check_link_deps(root)
    for o in deps:
        print(o)
    if deps:
        return 1
    rows = []
    for rank, (folders, library, _, _) in enumerate(CHAIN):
        if library != "-":
            rows.append((rank, library))
    rows.append((row_of_folder(SUPPORT_ROW), SUPPORT_LIBRARY))
    tables = []
    for rank, library in rows:
        archive = find_archive(build, library)
        if archive is None:
            print(f"links: lib{library}.a not found under {build}; build first")
            return 1
        tables.append((rank, library, *symbols(archive)))
    offenders = 0
    for rank, library, _, undefined in tables:
        # A symbol some library this one stands on defines is no reach outside.
        below = set()
        for other_rank, _, defined, _ in tables:
            if other_rank in REACH[rank]:
                below |= defined
        for other_rank, other, defined, _ in tables:
            if other_rank in REACH[rank]:
                continue
            wanted = sorted((undefined & defined) - below)
            for name in demangle(wanted):
                print(f"{library} needs {name}, defined in {other}, which it does not stand on")
                offenders += 1
    if offenders:
        return 1
    print("links: no library needs a symbol that only a library it does not stand on defines")
    return 0


def main():
    root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    if len(sys.argv) >= 2 and sys.argv[1] == "includes":
        return check_includes(sys.argv[2] if len(sys.argv) > 2 else root)
    if len(sys.argv) >= 2 and sys.argv[1] == "links":
        return check_links(sys.argv[2] if len(sys.argv) > 2 else os.path.join(root, "build"))
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main())
