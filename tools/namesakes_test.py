#!/usr/bin/python3
"""Tests of namesakes.py: which names a file keeps to itself, and the
check over a build's compile commands (unity files included)."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import namesakes  # noqa: E402


def names(text):
    return {(kind, name) for kind, name, _ in namesakes.own_names(text)}


class OwnNames(unittest.TestCase):
    def test_what_a_file_keeps_to_itself(self):
        cases = [
            ("anonymous namespace", "namespace a {\nnamespace {\nint Two(int v) {\n  return v;\n}\n}  // namespace\n}",
             {("function", "Two")}),
            ("static at file scope", "static bool IsDigit(char16_t c) { return c >= u'0'; }",
             {("function", "IsDigit")}),
            ("a public function is public", "namespace a {\nint Two(int v) { return v; }\n}",
             {("public", "Two")}),
            ("a prototype is not", "namespace {\nint Two(int v);\n}", set()),
            ("a member is not", "namespace {\nstruct S { void F() {} };\n}\nvoid S::G() {}", {("type", "S")}),
            ("a template", "namespace {\ntemplate <typename F>\ndouble Seconds(F&& f) { return f(); }\n}",
             {("function", "Seconds")}),
            ("variables", "namespace {\nconstexpr size_t kDay = 13112;\nconst std::array<int, 2> kA = {1, 2};\n}",
             {("variable", "kDay"), ("variable", "kA")}),
            ("an unnamed type's variable is not", "namespace {\nconst struct {\n  int a;\n} kCases[] = {{1}};\n}",
             set()),
            ("test macros are not", "namespace {\nTEST(Suite, Case) {\n  int x = 0;\n}\n}", set()),
            ("braces in texts and comments", "namespace {\n// } {\nconst char* kA = \"}{\";\n"
             "const char16_t kB = u'{';\nconst char* kC = R\"x(}})x\";\n/* } */\nint F() { return 0; }\n}",
             {("variable", "kA"), ("variable", "kB"), ("variable", "kC"), ("function", "F")}),
            ("digit separators", "namespace {\nint Cap(int v) { return v > 999'999 ? 999'999 : v; }\nint G() {}\n}",
             {("function", "Cap"), ("function", "G")}),
            ("a macro line without a semicolon", "Q_DECLARE_METATYPE(Foo)\nstatic int F() { return 1; }",
             {("function", "F")}),
            ("using and alias", "namespace {\nusing testkit::Cp932Lines;\nusing Lines = std::vector<int>;\n}",
             {("using", "Cp932Lines"), ("alias", "Lines")}),
            ("single-letter helpers", "namespace {\nQString Q(const char* s) { return s; }\n}",
             {("function", "Q")}),
        ]
        for what, text, expected in cases:
            with self.subTest(what):
                self.assertEqual(names(text), expected)


class Check(unittest.TestCase):
    def run_check(self, files, units):
        """Runs the script over `files` (name: text) of target `t`, some of
        them in a unity file (`units`: list of lists of names)."""
        with tempfile.TemporaryDirectory() as top:
            src, build = os.path.join(top, "src"), os.path.join(top, "src", "build")
            os.makedirs(os.path.join(build, "CMakeFiles", "t.dir", "Unity"))
            commands = []
            in_units = {n for unit in units for n in unit}
            for name, text in files.items():
                with open(os.path.join(src, name), "w", encoding="utf-8") as f:
                    f.write(text)
                if name not in in_units:
                    commands.append({"directory": build, "file": os.path.join(src, name),
                                     "command": f"c++ -o CMakeFiles/t.dir/{name}.o -c {src}/{name}"})
            for i, unit in enumerate(units):
                path = os.path.join(build, "CMakeFiles", "t.dir", "Unity", f"unity_{i}_cxx.cxx")
                with open(path, "w", encoding="utf-8") as f:
                    f.write("".join(f'#include "{src}/{n}"\n' for n in unit))
                commands.append({"directory": build, "file": path,
                                 "command": f"c++ -o CMakeFiles/t.dir/Unity/unity_{i}_cxx.cxx.o -c {path}"})
            commands_path = os.path.join(build, "compile_commands.json")
            with open(commands_path, "w", encoding="utf-8") as f:
                json.dump(commands, f)
            script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "namesakes.py")
            return subprocess.run([sys.executable, script, commands_path, src, os.path.join(build, "c.json")],
                                  capture_output=True, text=True)

    def test_namesakes_of_one_target_fail_in_and_outside_units(self):
        files = {
            "a.cpp": "namespace {\nint Units(int from, int to) { return to - from; }\n}\n",
            "b.cpp": "namespace {\nint Units(unsigned from, unsigned count) { return count; }\n}\n",
            "c.cpp": "namespace {\nusing text::Join;\nint Own() { return 0; }\n}\n",
            "d.cpp": "namespace {\nusing text::Join;\n}\n",
        }
        for units in ([], [["a.cpp", "c.cpp"]], [["a.cpp", "b.cpp", "c.cpp", "d.cpp"]]):
            with self.subTest(units=units):
                r = self.run_check(files, units)
                self.assertEqual(r.returncode, 1, r.stderr)
                self.assertIn("t: Units: a.cpp (function), b.cpp (function)", r.stderr)
                self.assertNotIn("Join", r.stderr)
                self.assertNotIn("Own", r.stderr)

    def test_a_helper_named_as_another_files_public_function_fails(self):
        files = {"a.cpp": "namespace s {\nnamespace {\nint Two(int v) { return v; }\n}  // namespace\n}\n",
                 "b.cpp": "namespace s {\nint Two(long v) { return int(v); }\nint Three() { return 3; }\n}\n",
                 "c.cpp": "namespace s {\nint Three(int v);\n}\n"}
        r = self.run_check(files, [])
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertIn("t: Two: a.cpp (function), b.cpp (public)", r.stderr)
        self.assertNotIn("Three", r.stderr)

    def test_a_file_own_names_pass(self):
        files = {"a.cpp": "namespace {\nint AUnits() { return 0; }\n}\n",
                 "b.cpp": "namespace {\nint BUnits() { return 0; }\n}\n"}
        r = self.run_check(files, [["a.cpp", "b.cpp"]])
        self.assertEqual((r.returncode, r.stderr), (0, ""))


if __name__ == "__main__":
    unittest.main()
