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
in angle brackets, its path normalised (and those of tests/, which may
include the folder they test and anything below it), the Qt Widgets headers
named in angle brackets, and every library each target of src/ links
directly, as CMake makes the build: the tree is configured in a scratch
folder and its link graph (--graphviz) and code model (the file API) read,
so a link spelled through a variable, a quoted name or a property counts.
Prints every offence with its place and exits 1 on any.
"""
import glob
import json
import os
import re
import subprocess
import sys
import tempfile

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
    name = os.path.normpath(m.group(2)).replace(os.sep, "/")
    return name if not name.startswith("../") and os.path.isfile(os.path.join(src_root, name)) else None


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
            header = src_header(m, src_root)
            if not header:
                if kind == "<" and (name.startswith("QtWidgets") or name in widgets) and not may_use_widgets(folder):
                    out.append(f"{where}: {folder}/ includes Qt Widgets <{name}>")
                continue  # from outside the tree, or a header of the including folder named relative to it
            target = folder_of(header)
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


# Read from the build CMake generates, not from the CMake text: a link spelled through a variable, a quoted
# name or a property is still a link.
GRAPH_OPTIONS = "set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)\nset(GRAPHVIZ_GENERATE_DEPENDERS FALSE)\n"
NODE = re.compile(r'^\s*"(node\d+)"\s*\[\s*label\s*=\s*"([^"]*)"')
EDGE = re.compile(r'^\s*"(node\d+)"\s*->\s*"(node\d+)"')


class LinkGraph:
    """What CMake builds from src/: each target's folder below src/ (targets) and the names each links
    directly (links, target -> [names]), read from a configure of the tree in a scratch folder."""

    def __init__(self, targets, links):
        self.targets, self.links = targets, links

    @staticmethod
    def configure(root):
        with tempfile.TemporaryDirectory() as build:
            query = os.path.join(build, ".cmake", "api", "v1", "query")
            os.makedirs(query)
            open(os.path.join(query, "codemodel-v2"), "w").close()
            with open(os.path.join(build, "CMakeGraphVizOptions.cmake"), "w") as fh:
                fh.write(GRAPH_OPTIONS)
            dot = os.path.join(build, "links.dot")
            done = subprocess.run(["cmake", "-S", root, "-B", build, "-G", "Ninja", f"--graphviz={dot}",
                                   "-DQM_BUILD_TESTS=OFF", "-DQM_BUILD_BENCH=OFF"],
                                  capture_output=True, text=True)
            if done.returncode != 0:
                raise SystemExit(f"tier check: the tree does not configure, so its links cannot be read:\n"
                                 f"{done.stdout}{done.stderr}")
            return LinkGraph(LinkGraph._folders(build, root), LinkGraph._edges(dot))

    @staticmethod
    def _folders(build, root):
        """Each target made below src/ -> its folder below src/ (the file API's codemodel)."""
        reply = os.path.join(build, ".cmake", "api", "v1", "reply")
        index = max(glob.glob(os.path.join(reply, "codemodel-v2-*.json")))
        with open(index, encoding="utf-8") as fh:
            model = json.load(fh)
        folders = {}
        for target in model["configurations"][0]["targets"]:
            with open(os.path.join(reply, target["jsonFile"]), encoding="utf-8") as fh:
                source = json.load(fh)["paths"]["source"].replace(os.sep, "/")
            if source.startswith("src/"):
                folders[target["name"]] = source[len("src/"):]
        return folders

    @staticmethod
    def _edges(dot):
        names, links = {}, {}
        with open(dot, encoding="utf-8") as fh:
            lines = fh.read().splitlines()
        for line in lines:
            m = NODE.match(line)
            if m:
                names[m.group(1)] = m.group(2)
        for line in lines:
            m = EDGE.match(line)
            if m and m.group(1) in names and m.group(2) in names:
                links.setdefault(names[m.group(1)], []).append(names[m.group(2)])
        return links


def check_links(graph, src_root, out):
    """Every direct link of every target below src/: up a tier, up the model's or the UI's order, or of Qt
    Widgets or a widget half from a plain folder."""
    for name in sorted(graph.targets):
        lib = graph.targets[name]
        folder = folder_of(lib + "/x")
        if rank(folder) is None:
            continue
        where = os.path.relpath(os.path.join(src_root, lib, "CMakeLists.txt"))
        for dep in graph.links.get(name, []):
            if dep.startswith("Qt6::Widgets") or (dep in graph.targets and
                                                  folder_of(graph.targets[dep] + "/x") in WIDGET_HALVES):
                if not may_use_widgets(folder):
                    out.append(f"{where}: {name} links Qt Widgets or a widget half ({dep})")
                continue
            if dep not in graph.targets:
                continue  # from outside the tree
            target = folder_of(graph.targets[dep] + "/x")
            if rank(target) is not None and rank(target) > rank(folder):
                out.append(f"{where}: {name} links {dep} of the higher {target.split('/')[0]}/")
            elif runs_up(folder, target):
                out.append(f"{where}: {name} links {dep}, later in the model's order (MODEL)")
            elif ui_runs_up(folder, target):
                out.append(f"{where}: {name} links {dep}, later in the user interface's order "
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
                    header = m and src_header(m, src_root)
                    if not header:
                        continue
                    b = library_of(header, libraries)
                    if a and b and a != b:
                        where = f"{os.path.relpath(path)}:{no} \"{m.group(2)}\""
                        edges.setdefault((a, b), where)
                        if a.split("/")[0] != b.split("/")[0]:
                            top_edges.setdefault((a.split("/")[0], b.split("/")[0]), where)
    report_cycles(libraries, edges, "libraries include each other:", out)
    report_cycles({lib.split("/")[0] for lib in libraries}, top_edges,
                  "top folders include each other (a folder's sub-libraries count as the folder):", out)


def check_link_cycles(graph, src_root, out):
    """Every cycle of direct links made only between the libraries of one top folder of src/. Links
    between folders keep to the model's and the UI's orders; inside one model folder only this check sees
    them."""
    libraries = libraries_of(src_root)
    edges = {}
    for name, lib in graph.targets.items():
        if lib not in libraries:
            continue
        for dep in graph.links.get(name, []):
            other = graph.targets.get(dep)
            if other in libraries and other != lib and other.split("/")[0] == lib.split("/")[0]:
                edges[(lib, other)] = f"{os.path.relpath(os.path.join(src_root, lib, 'CMakeLists.txt'))} links {dep}"
    inside_all = {lib for lib in graph.targets.values() if lib in libraries}
    for top in sorted({lib.split("/")[0] for lib in inside_all}):
        inside = {lib for lib in inside_all if lib.split("/")[0] == top}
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
                if f.endswith((".h", ".cpp")) and not is_test:
                    check_file(path, folder, src_root, widgets, out)
                elif f.endswith((".h", ".cpp")):
                    check_test(path, folder, src_root, out)
    graph = LinkGraph.configure(root)
    check_links(graph, src_root, out)
    check_cycles(src_root, out)
    check_link_cycles(graph, src_root, out)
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
            header = m and src_header(m, src_root)
            if not header:
                continue
            target = folder_of(header)
            if rank(target) is not None and rank(target) > rank(folder):
                out.append(f"{os.path.relpath(path)}:{no}: a test of {folder}/ includes \"{m.group(2)}\" "
                           f"of the higher {target}/")


if __name__ == "__main__":
    sys.exit(main())
