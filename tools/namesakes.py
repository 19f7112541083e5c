#!/usr/bin/python3
"""Fails the build when two files of one target give a file's own helper
the same name.

usage: namesakes.py COMPILE_COMMANDS.json SOURCE_DIR [CACHE.json]

The sanitizer build compiles a target's files in units of eight
(BX41_UNITY), the optimised build file by file: a helper of one file
(in its anonymous namespace or declared static) shares a scope with its
neighbours' in a unit only, where a namesake then overloads it, or takes
its calls, in that build alone. So every name a file keeps to itself
(functions, types, variables at file scope, and a name its using-
declaration takes from elsewhere) is one file's only, within its target,
in every build, and no other file of the target defines a public function
of that name; the same alias, or the same name taken, in two files is
harmless.

The files come from the build's own compile_commands.json: the target is
read from the object's path (CMakeFiles/<target>.dir/), a unity file
stands for the sources it includes, generated files (moc) are left out.
Exit status 0 when every name is one file's; 1 with the list of
namesakes (target, name, files) on stderr; 2 when the commands cannot be
read. CACHE.json keeps each file's names by its size and time, so that a
build that changed nothing reads no source again.
"""

import json
import os
import re
import sys
from collections import defaultdict

TARGET = re.compile(r"CMakeFiles/([^/]+)\.dir/")
UNITY_INCLUDE = re.compile(r'^#include\s+"([^"]+\.(?:cpp|cc|cxx))"', re.M)
MACRO_LINE = re.compile(r"^[A-Z][A-Z0-9_]+\(.*\)\s*$", re.M)
STRUCTURE = re.compile(r"[{}();\[\]]")
NAMESPACE_OPEN = re.compile(r"(?:^|[\s;}])(?:inline\s+)?namespace(\s+[\w:]+)?\s*$")
TEMPLATE = re.compile(r"^template\s*<")
TYPE_KEYWORD = re.compile(
    r"^(?:struct|class|union|enum(?:\s+class|\s+struct)?)\s+(?:\[\[[^\]]*\]\]\s*)?(\w+)")
ALIAS = re.compile(r"^using\s+(\w+)\s*=")
USING = re.compile(r"^using\s+((?:typename\s+)?(?:\w+\s*::\s*)+~?\w+)\s*$")
IDENT_END = re.compile(r"(~?[A-Za-z_]\w*(?:\s*::\s*~?[A-Za-z_]\w*)*)\s*$")
KEYWORDS = {"if", "for", "while", "switch", "return", "sizeof", "decltype",
            "alignas", "static_assert", "noexcept", "requires"}


LEXEME = re.compile(
    r"//[^\n]*"
    r"|/\*.*?\*/"
    r"|R\"([^(\s]{0,16})\(.*?\)\1\""
    r"|\"(?:\\.|[^\"\\\n])*\""
    r"|'(?:\\.|[^'\\\n])*'"
    r"|#(?:\\\n|[^\n])*",
    re.S)


def strip(text):
    """The text without comments, literals and preprocessor lines."""
    def blank(m):
        return '""' if m.group(0)[-1:] in "\"'" else " "
    return MACRO_LINE.sub("", LEXEME.sub(blank, text))


def skip_template(decl):
    """The declaration without its template head."""
    while TEMPLATE.match(decl):
        depth, i = 0, decl.index("<")
        while i < len(decl):
            if decl[i] == "<":
                depth += 1
            elif decl[i] == ">":
                depth -= 1
                if depth == 0:
                    break
            i += 1
        decl = decl[i + 1:].lstrip()
    return decl


def top_level(decl, chars):
    """The first of chars in decl outside brackets of any kind, or -1."""
    depth = 0
    for i, c in enumerate(decl):
        if c in "(<[":
            if depth == 0 and c in chars:
                return i
            depth += 1
        elif c in ")>]":
            depth = max(0, depth - 1)
        elif depth == 0 and c in chars:
            return i
    return -1


def classify(decl, opens_block):
    """(kind, name) of a file-scope declaration, or None."""
    decl = " ".join(skip_template(decl.strip()).split())
    decl = re.sub(r"^(?:\[\[[^\]]*\]\]\s*)+", "", decl)
    is_static = decl.startswith("static ")
    if decl.startswith(("extern ", "friend ", "typedef ", "using namespace ", "namespace ")):
        return is_static, None
    m = USING.match(decl)
    if m and not opens_block:
        # A name taken from elsewhere: the same one twice is harmless, a
        # file's own helper of that name beside it is not.
        target = m.group(1).replace(" ", "")
        return is_static, ("using", target.rsplit("::", 1)[-1], target)
    m = TYPE_KEYWORD.match(re.sub(r"^static\s+", "", decl))
    if m and opens_block and "(" not in decl:
        return is_static, ("type", m.group(1), "")
    m = ALIAS.match(decl)
    if m:
        # The same alias twice names one type: harmless in a unit.
        return is_static, ("alias", m.group(1), decl[m.end():].strip())
    if re.search(r"\b(?:struct|class|union|enum)\s*$", decl):
        return is_static, None  # an unnamed type: its variable follows the body
    if decl.startswith(("struct ", "class ", "union ", "enum ")) and not opens_block:
        return is_static, None  # a forward declaration
    first = top_level(decl, "(=[{")
    head = decl if first < 0 else decl[:first]
    m = IDENT_END.search(head)
    if not m:
        return is_static, None
    name = m.group(1).replace(" ", "")
    if "::" in name or name in KEYWORDS or re.fullmatch(r"[A-Z][A-Z0-9_]+", name) \
            or head.rstrip().endswith("operator") or " operator" in head:
        return is_static, None
    if first >= 0 and decl[first] == "(":
        # A function when a body follows; a prototype or a variable made
        # by a constructor call when a semicolon does.
        return is_static, ("function", name, "") if opens_block else None
    if " " not in head.strip():
        return is_static, None  # no type before the name: not a declaration
    return is_static, ("variable", name, "")


def own_names(text):
    """(kind, name) of every name the file keeps to itself."""
    text = strip(text)
    names = set()
    stack = []  # "anon", "ns" or "block" per open brace
    decl_start = 0
    paren = 0
    for m in STRUCTURE.finditer(text):
        c, i = m.group(0), m.start()
        if stack and stack[-1] == "block":
            if c == "{":
                stack.append("block")
            elif c == "}":
                stack.pop()
                if not stack or stack[-1] != "block":
                    decl_start = i + 1
            continue
        if c in "([":
            paren += 1
        elif c in ")]":
            paren = max(0, paren - 1)
        elif paren == 0:
            decl = text[decl_start:i]
            if c == "}":
                if stack:
                    stack.pop()
            elif c == "{":
                ns = NAMESPACE_OPEN.search(decl)
                if ns:
                    stack.append("anon" if not ns.group(1) else "ns")
                elif re.search(r'\bextern\s*""\s*$', decl):
                    stack.append("ns")
                else:
                    kept, found = classify(decl, True)
                    if found and (kept or "anon" in stack):
                        names.add(found)
                    elif found and found[0] == "function":
                        names.add(("public", found[1], ""))
                    stack.append("block")
            else:
                kept, found = classify(decl, False)
                if found and (kept or "anon" in stack):
                    names.add(found)
            decl_start = i + 1
    return names


def sources(entry, source_dir):
    """The source files one compile command compiles."""
    path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    if re.search(r"/Unity/unity_[^/]*$", path):
        with open(path, encoding="utf-8") as f:
            return [os.path.normpath(p) for p in UNITY_INCLUDE.findall(f.read())]
    build_dir = os.path.normpath(entry["directory"])
    if not path.startswith(source_dir + os.sep) or path.startswith(build_dir + os.sep):
        return []  # generated (moc, precompiled headers)
    return [path]


def main():
    if len(sys.argv) not in (3, 4):
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    source_dir = os.path.normpath(sys.argv[2])
    try:
        with open(sys.argv[1], encoding="utf-8") as f:
            commands = json.load(f)
    except (OSError, ValueError) as e:
        print(f"namesakes: cannot read {sys.argv[1]}: {e}", file=sys.stderr)
        return 2
    cache_path = sys.argv[3] if len(sys.argv) == 4 else None
    # The cache holds for this script as it stands only.
    me = os.stat(os.path.abspath(__file__))
    version = [me.st_mtime_ns, me.st_size]
    cache = {}
    if cache_path:
        try:
            with open(cache_path, encoding="utf-8") as f:
                cache = json.load(f)
        except (OSError, ValueError):
            cache = {}  # a missing or broken cache is made again
        if not isinstance(cache, dict) or cache.get("") != version:
            cache = {}
    fresh = {"": version}
    files = defaultdict(set)  # target -> its source files
    for entry in commands:
        command = entry.get("command") or " ".join(entry.get("arguments", []))
        m = TARGET.search(command.split(" -o ", 1)[-1]) if " -o " in command else None
        if not m or not entry["file"].endswith((".cpp", ".cc", ".cxx")):
            continue
        for path in sources(entry, source_dir):
            if path.startswith(source_dir + os.sep):
                files[m.group(1)].add(path)
    clashes = []
    for target in sorted(files):
        owners = defaultdict(list)  # name -> (file, kind, alias or using target)
        for path in sorted(files[target]):
            try:
                st = os.stat(path)
                stamp = [st.st_mtime_ns, st.st_size]
                if path in fresh:
                    found = fresh[path][1]
                elif path in cache and cache[path][0] == stamp:
                    found = cache[path][1]
                else:
                    with open(path, encoding="utf-8") as f:
                        found = sorted(own_names(f.read()))
                fresh[path] = [stamp, found]
            except OSError as e:
                print(f"namesakes: cannot read {path}: {e}", file=sys.stderr)
                return 2
            for kind, name, alias in found:
                owners[name].append((os.path.relpath(path, source_dir), kind, alias))
        for name, where in sorted(owners.items()):
            # Names taken from elsewhere only (however spelled: the
            # compiler rejects two different ones), or one alias: harmless.
            # A public function clashes with a helper of another file only.
            own = [w for w in where if w[1] != "public"]
            kinds = {kind for _, kind, _ in own}
            one = kinds == {"using"} or (kinds == {"alias"} and len({a for _, _, a in own}) == 1)
            helpers = {path for path, kind, _ in own if kind in ("function", "type", "variable")}
            public = {path for path, kind, _ in where if kind == "public"}
            if (len(own) > 1 and not one) or (helpers and public - helpers):
                files_of = ", ".join(f"{path} ({kind})" for path, kind, _ in where)
                clashes.append(f"  {target}: {name}: {files_of}")
    if cache_path and fresh != cache:
        try:
            with open(cache_path + ".new", "w", encoding="utf-8") as f:
                json.dump(fresh, f)
            os.replace(cache_path + ".new", cache_path)
        except OSError:
            pass  # the next build reads the sources again
    if clashes:
        print("namesakes: helpers of one target that share a name (a unity build "
              "joins them in one scope); rename them, or move a shared one to "
              "the folder's header:", file=sys.stderr)
        print("\n".join(clashes), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
