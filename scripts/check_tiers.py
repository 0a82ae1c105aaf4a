#!/usr/bin/env python3
"""Fails when a source folder reaches above its tier.

Tiers, lowest first (ARCHITECTURE.md explains them):
  platform < foundation < fontdata < geometry < font model < user interface.
The widget halves of the first tier (platform/widgets, foundation/gui) and the
user interface are the only places that may include Qt Widgets or a widget half.

Inside the font model the folders run one way, in MODEL (lowest first): a
model folder includes and links only the model folders before it. The user
interface's folders run one way too, in UI_ORDER, each sub-library counted as
a folder of its own; devtools stands beside that order (UI_BESIDE). Where a
lower folder must reach one above, it declares an interface the higher one
implements.

Over every library of src/ (each folder with a CMakeLists.txt, sub-libraries
on their own) no two include each other, directly or through others, and no
two top folders of src/ do (a folder's sub-libraries counted as the folder);
the libraries of one top folder link (DEPS) no cycle among themselves: each
cycle is printed with an include or link for every step. No include in src/,
tests/, bench/ or fuzz/ climbs out of a folder ("../").

Checks every include of src/ that names a header below src/, in quotes or
in angle brackets (and those of tests/, which may include the folder they
test and anything below it), the Qt Widgets headers named in angle
brackets, and every library each folder's CMakeLists.txt links: its
qm_library DEPS and each target_link_libraries name. Prints every offence
with its place and exits 1 on any.
"""
import glob
import os
import re
import sys

RANK = {"platform": 0, "foundation": 1, "fontdata": 2, "geometry": 3}
# Lowest first. variations comes before outline: layers are kept per master, axis and location, which are
# the design space's vocabulary; only the interpolators reach into layers. shaping comes before layout: the
# lookups walk a glyph run glyph by glyph, while the shaper asks a lookup only a few coarse things. glyphtools
# comes before actions and fontmanager, which run the tools.
MODEL = ["variations", "outline", "overlap", "shaping", "layout", "document", "metrics", "tables", "export",
         "featurecode", "formats", "glyphtools", "actions", "fontmanager"]
MODEL_POS = {f: i for i, f in enumerate(["fontdata", "geometry"] + MODEL)}
UI = ["uicommon", "app", "glyphedit", "overview", "designer", "panels", "dialogs", "devtools"]
WIDGET_HALVES = {"platform/widgets", "foundation/gui"}
# Lowest first: the contracts and widgets the user interface shares; the font window's category model, the
# glyph grid, the category tree and the font window; the dialogs, the glyph editor and the designer; the dock
# panels and the main window. A folder includes and links only those before it.
UI_ORDER = ["uicommon", "overview/categories", "overview/glyphlistview", "overview/categorytree", "overview",
            "dialogs", "glyphedit", "designer", "panels", "app"]
UI_POS = {f: i for i, f in enumerate(UI_ORDER)}
# The developer's tools stand beside the order: they reach the grid and its model only, and only app reaches them.
UI_BESIDE = {"devtools": {"overview/categories", "overview/glyphlistview"}}
UI_PARTS = {f for f in UI_ORDER if "/" in f}
NO_WIDGETS = {"overview/categories"}
for f in MODEL:
    RANK[f] = 4
for f in UI:
    RANK[f] = 5

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def src_header(m, src_root):
    """The header below src/ an include names, in quotes or in angle brackets (src/ is on every include
    path, so both find it), or None for a header of the including folder or from outside the tree."""
    name = m.group(2)
    return name if os.path.isfile(os.path.join(src_root, name)) else None


def folder_of(rel):
    """The source folder a path below src/ belongs to ("foundation/gui", "layout", ...)."""
    parts = rel.split("/")
    two = "/".join(parts[:2])
    if two in WIDGET_HALVES or two in UI_PARTS:
        return two
    return parts[0]


def rank(folder):
    return RANK.get(folder.split("/")[0])


def may_use_widgets(folder):
    return folder in WIDGET_HALVES or (rank(folder) == 5 and folder not in NO_WIDGETS)


def widget_headers():
    """The class headers Qt Widgets installs (QWidget, QDialog, ...), read from its include folder."""
    names = set()
    for base in glob.glob("/usr/include/*/qt6/QtWidgets") + glob.glob("/usr/include/qt6/QtWidgets"):
        names.update(n for n in os.listdir(base) if n.startswith("Q") and "." not in n)
    return names


def model_folder(folder):
    return folder.split("/")[0] if folder.split("/")[0] in MODEL_POS else None


def runs_up(folder, target):
    """True when a model folder reaches a model folder after it in MODEL."""
    a, b = model_folder(folder), model_folder(target)
    return a is not None and b is not None and a != b and MODEL_POS[b] > MODEL_POS[a]


def ui_folder(folder):
    return folder if folder in UI_POS or folder in UI_BESIDE else None


def ui_runs_up(folder, target):
    """True when a user-interface folder reaches one it may not: later in UI_ORDER, or beside it."""
    a, b = ui_folder(folder), ui_folder(target)
    if a is None or b is None or a == b or a == "app":
        return False
    if a in UI_BESIDE:
        return b not in UI_BESIDE[a]
    return b in UI_BESIDE or UI_POS[b] > UI_POS[a]


def check_file(path, folder, src_root, widgets, out):
    with open(path, encoding="utf-8", errors="replace") as fh:
        for no, line in enumerate(fh, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            kind, name = m.groups()
            where = f"{os.path.relpath(path)}:{no}"
            if not src_header(m, src_root):
                if kind == "<" and (name.startswith("QtWidgets") or name in widgets) and not may_use_widgets(folder):
                    out.append(f"{where}: {folder}/ includes Qt Widgets <{name}>")
                continue  # from outside the tree, or a header of the including folder named relative to it
            target = folder_of(name)
            if rank(target) is None:
                continue
            spelled = f"<{name}>" if kind == "<" else f'"{name}"'
            if rank(target) > rank(folder):
                out.append(f"{where}: {folder}/ includes {spelled} of the higher {target}/")
            elif runs_up(folder, target):
                out.append(f"{where}: {folder}/ includes {spelled} of {target}/, later in the model's order (MODEL); "
                           f"reach it through an interface {folder}/ declares")
            elif target in WIDGET_HALVES and not may_use_widgets(folder):
                out.append(f"{where}: {folder}/ includes the widget half {spelled}")
            elif ui_runs_up(folder, target):
                out.append(f"{where}: {folder}/ includes {spelled} of {target}/, later in the user interface's order "
                           f"(UI_ORDER, UI_BESIDE); reach it through an interface {folder}/ declares")


# The words of target_link_libraries that are not libraries.
LINK_KEYWORDS = {"PRIVATE", "PUBLIC", "INTERFACE", "LINK_PRIVATE", "LINK_PUBLIC", "LINK_INTERFACE_LIBRARIES",
                 "debug", "optimized", "general"}


def cmake_code(path):
    """A CMakeLists.txt without its comments (from a '#' outside a quoted argument to the line's end)."""
    with open(path, encoding="utf-8") as fh:
        lines = fh.read().splitlines()
    code = []
    for line in lines:
        quoted = escaped = False
        for i, c in enumerate(line):
            if escaped:
                escaped = False
            elif c == "\\":
                escaped = True
            elif c == '"':
                quoted = not quoted
            elif c == "#" and not quoted:
                line = line[:i]
                break
        code.append(line)
    return "\n".join(code)


def cmake_links(code):
    """The library a folder's CMakeLists.txt makes (qm_library; None without one) and every name its
    calls link, as (target, name): the library's DEPS, and each target_link_libraries beside it."""
    links = []
    m = re.search(r"qm_library\(\s*(\S+)\s+DEPS([^)]*)\)", code)
    library = m.group(1) if m else None
    if m:
        links += [(library, name) for name in m.group(2).split()]
    for call in re.finditer(r"\btarget_link_libraries\(([^)]*)\)", code):
        words = call.group(1).split()
        for word in words[1:]:
            if "$<" in word:  # a generator expression: the name after its condition
                word = word.rstrip(">").rsplit(":", 1)[-1]
            if word and word not in LINK_KEYWORDS and not word.startswith("$"):
                links.append((words[0], word))
    return library, links


def check_cmake(path, folder, out):
    code = cmake_code(path)
    if re.search(r"Qt6::Widgets|foundation_gui|platform_widgets", code) and not may_use_widgets(folder):
        out.append(f"{os.path.relpath(path)}: {folder}/ links Qt Widgets or a widget half")
    for name, dep in cmake_links(code)[1]:
        target = dep.split("_")[0]  # formats_ufo -> formats
        sub = dep.replace("_", "/", 1)  # overview_categories -> overview/categories
        if ui_folder(sub):
            target = sub
        if rank(target) is not None and rank(target) > rank(folder):
            out.append(f"{os.path.relpath(path)}: {name} links {dep} of the higher {target.split('/')[0]}/")
        elif runs_up(folder, target):
            out.append(f"{os.path.relpath(path)}: {name} links {dep}, later in the model's order (MODEL)")
        elif ui_runs_up(folder, target):
            out.append(f"{os.path.relpath(path)}: {name} links {dep}, later in the user interface's order "
                       f"(UI_ORDER, UI_BESIDE)")


def library_of(rel, libraries):
    """The library a path below src/ belongs to: its nearest folder with a CMakeLists.txt."""
    d = os.path.dirname(rel)
    while d and d not in libraries:
        d = os.path.dirname(d)
    return d or None


def cycles_of(graph):
    """The strongly connected components of more than one node, each sorted (Tarjan's, without recursion)."""
    index, low, on_stack, stack, cycles = {}, {}, set(), [], []
    for root in sorted(graph):
        if root in index:
            continue
        work = [(root, 0)]
        while work:
            v, i = work.pop()
            if i == 0:
                index[v] = low[v] = len(index)
                stack.append(v)
                on_stack.add(v)
            if i < len(graph[v]):
                work.append((v, i + 1))
                w = graph[v][i]
                if w not in index:
                    work.append((w, 0))
                elif w in on_stack:
                    low[v] = min(low[v], index[w])
                continue
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[v])
            if low[v] == index[v]:
                component = []
                while True:
                    w = stack.pop()
                    on_stack.discard(w)
                    component.append(w)
                    if w == v:
                        break
                if len(component) > 1:
                    cycles.append(sorted(component))
    return cycles


def report_cycles(nodes, edges, what, out):
    """One line per cycle of <edges> ((from, to) -> where the step is made), naming every step's place."""
    graph = {n: sorted(b for (a, b) in edges if a == n) for n in nodes}
    for component in cycles_of(graph):
        steps = [f"{a}/ -> {b}/ ({edges[(a, b)]})" for a in component for b in graph[a] if b in component]
        out.append(f"{what} {', '.join(c + '/' for c in component)}: " + "; ".join(steps))


def libraries_of(src_root):
    """Every library of src/: each folder with a CMakeLists.txt, as its path below src/."""
    libraries = set()
    for dirpath, _, files in os.walk(src_root):
        if "CMakeLists.txt" in files and dirpath != src_root:
            libraries.add(os.path.relpath(dirpath, src_root).replace(os.sep, "/"))
    return libraries


def check_cycles(src_root, out):
    """Every cycle of includes between the libraries of src/, and between its top folders (a folder's
    sub-libraries counted as the folder), with an include for each of its steps."""
    libraries = libraries_of(src_root)
    edges, top_edges = {}, {}  # (from, to) -> the first include that makes the step
    for dirpath, _, files in os.walk(src_root):
        for f in sorted(files):
            if not f.endswith((".h", ".cpp")):
                continue
            path = os.path.join(dirpath, f)
            a = library_of(os.path.relpath(path, src_root).replace(os.sep, "/"), libraries)
            with open(path, encoding="utf-8", errors="replace") as fh:
                for no, line in enumerate(fh, 1):
                    m = INCLUDE.match(line)
                    if not m or not src_header(m, src_root):
                        continue
                    b = library_of(m.group(2), libraries)
                    if a and b and a != b:
                        where = f"{os.path.relpath(path)}:{no} \"{m.group(2)}\""
                        edges.setdefault((a, b), where)
                        if a.split("/")[0] != b.split("/")[0]:
                            top_edges.setdefault((a.split("/")[0], b.split("/")[0]), where)
    report_cycles(libraries, edges, "libraries include each other:", out)
    report_cycles({lib.split("/")[0] for lib in libraries}, top_edges,
                  "top folders include each other (a folder's sub-libraries count as the folder):", out)


def check_link_cycles(src_root, out):
    """Every cycle of links (DEPS and target_link_libraries) made only between the libraries of one top
    folder of src/. Links between folders keep to the model's and the UI's orders; inside one model folder
    only this check sees them."""
    targets, deps = {}, {}  # library name -> folder; folder -> (its CMakeLists.txt, the names it links)
    for lib in libraries_of(src_root):
        path = os.path.join(src_root, lib, "CMakeLists.txt")
        library, links = cmake_links(cmake_code(path))
        if library:
            targets[library] = lib
            deps[lib] = (path, [name for target, name in links if target == library])
    edges = {}
    for lib, (path, names) in deps.items():
        for name in names:
            dep = targets.get(name)
            if dep and dep != lib and dep.split("/")[0] == lib.split("/")[0]:
                edges[(lib, dep)] = f"{os.path.relpath(path)} links {name}"
    for top in sorted({lib.split("/")[0] for lib in deps}):
        inside = {lib for lib in deps if lib.split("/")[0] == top}
        report_cycles(inside, {e: w for e, w in edges.items() if e[0] in inside},
                      f"the libraries of {top}/ link each other:", out)


def check_relative_includes(root, out):
    """An include names its file from a root of the include path (src/, tests/, the including folder),
    never by climbing out of a folder with \"../\"."""
    for tree in ("src", "tests", "bench", "fuzz"):
        for dirpath, _, files in os.walk(os.path.join(root, tree)):
            for f in sorted(files):
                if not f.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(dirpath, f)
                with open(path, encoding="utf-8", errors="replace") as fh:
                    for no, line in enumerate(fh, 1):
                        m = INCLUDE.match(line)
                        if m and ".." in m.group(2).split("/"):
                            out.append(f"{os.path.relpath(path)}:{no}: relative include \"{m.group(2)}\"; "
                                       f"name it from src/ or tests/")


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    root = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), ".."))
    src_root = os.path.join(root, "src")
    widgets = widget_headers()
    out = []
    for tree, is_test in ((src_root, False), (os.path.join(root, "tests"), True)):
        for dirpath, _, files in os.walk(tree):
            rel = os.path.relpath(dirpath, tree).replace(os.sep, "/")
            if rel == "." or rel.startswith(("support", "fixtures")):
                continue
            folder = folder_of(rel)
            if rank(folder) is None:
                out.append(f"{os.path.relpath(dirpath)}: folder {folder}/ has no tier in scripts/check_tiers.py")
                continue
            for f in files:
                path = os.path.join(dirpath, f)
                if f == "CMakeLists.txt" and not is_test:
                    check_cmake(path, folder, out)
                elif f.endswith((".h", ".cpp")) and not is_test:
                    check_file(path, folder, src_root, widgets, out)
                elif f.endswith((".h", ".cpp")):
                    check_test(path, folder, src_root, out)
    check_cycles(src_root, out)
    check_link_cycles(src_root, out)
    check_relative_includes(root, out)
    for line in out:
        print(line)
    if out:
        print(f"tier check: {len(out)} offence(s)", file=sys.stderr)
        return 1
    print("tier check: every folder stays within its tier, the model and the user interface run one way, "
          "no libraries or top folders include each other, no folder's libraries link each other, "
          "and no include climbs out of its folder")
    return 0


def check_test(path, folder, src_root, out):
    """Tests include the folder they test and anything of a lower tier, widget halves of their own tier too."""
    with open(path, encoding="utf-8", errors="replace") as fh:
        for no, line in enumerate(fh, 1):
            m = INCLUDE.match(line)
            if not m or not src_header(m, src_root):
                continue
            target = folder_of(m.group(2))
            if rank(target) is not None and rank(target) > rank(folder):
                out.append(f"{os.path.relpath(path)}:{no}: a test of {folder}/ includes \"{m.group(2)}\" "
                           f"of the higher {target}/")


if __name__ == "__main__":
    sys.exit(main())
