#!/usr/bin/python3
"""Lays out print data through the print templates in one headless office
session, then converts every laid-out sheet to PDF in one conversion.

usage: lay_out.py JOB.json OUT_DIR
       lay_out.py --bench BIN_DIR     (the templates of a build's program folder)

JOB.json: {"drives": map file for BX41_DRIVES or "", "cases": [{"name": ...,
"template": path of an .ods, "call": "LayOut" | "ResolvePrintDataPath" |
"ResolveWithMap", "args": [texts], "new": true, "pdf": false} or an
"opened" case (open_print below)]}. Every
case works on its own copy of the template in OUT_DIR; a LayOut case stores
NAME.ods and gets NAME.pdf (unless "pdf" is false). A "new" case is a print
as the programs open it: a new document made from the read-only template
itself (as "soffice -n" makes it), kept open until every case has run,
with the template open as well; its sheet
is then read again (NAME.after.cells); "url" is the new document's own
location ("" for one never saved), "modified" whether closing would ask.
OUT_DIR/results.json (and results.txt, one tab-separated line a case) holds
each case's result and, for LayOut, "filled": the number of filled cell
ranges of the sheet, "pages": the pages the sheet prints on, "titles": its
rows repeated on every page ("first-last", "" for none), "font": the fonts
of its first cell ("western/asian"), and for a layout that succeeded
"narrow": the number of its columns narrower than the office's optimal
width for their cells, "low": the number of used rows lower than the
office's optimal height for their cells or than one line of text
("漢字Ag" measured in the same sheet); "breaks": the rows that begin a
page after the first (comma-separated). NAME.cells holds the laid-out
sheet's used area as
the office holds it, a line a row, its cells' texts split by tabs (a tab,
a line break and a backslash written \t, \n, \\; a number, which no
layout writes, as "<number N>").

The office runs with a fresh profile in OUT_DIR and in its own process
group, which is ended at the end; every wait is bounded.
"""
import json
import os
import shutil
import signal
import subprocess
import sys
import time

CONNECT_SECONDS = 60
CONVERT_SECONDS = 300
EXIT_SECONDS = 20


def fail(message):
    print("lay_out.py: " + message, file=sys.stderr)
    sys.exit(2)


try:
    import uno
    from com.sun.star.beans import PropertyValue
    from com.sun.star.connection import NoConnectException
except ImportError:
    fail("the office suite's Python bridge is missing: install python3-uno "
         "(libreoffice-script-provider-python)")


def prop(name, value):
    p = PropertyValue()
    p.Name, p.Value = name, value
    return p


def profile_url(out_dir):
    return uno.systemPathToFileUrl(os.path.join(os.path.abspath(out_dir), "profile"))


class Office:
    def __init__(self, out_dir, drives):
        self.pipe = "bx41print%d" % os.getpid()
        env = dict(os.environ)
        if drives:
            env["BX41_DRIVES"] = drives
        self.process = subprocess.Popen(
            ["soffice", "--headless", "--invisible", "--norestore", "--nologo", "--nodefault",
             "-env:UserInstallation=" + profile_url(out_dir),
             "--accept=pipe,name=%s;urp;StarOffice.ComponentContext" % self.pipe],
            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            start_new_session=True)
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext(
            "com.sun.star.bridge.UnoUrlResolver", local)
        deadline = time.monotonic() + CONNECT_SECONDS
        while True:
            try:
                self.context = resolver.resolve(
                    "uno:pipe,name=%s;urp;StarOffice.ComponentContext" % self.pipe)
                break
            except NoConnectException:
                if self.process.poll() is not None or time.monotonic() > deadline:
                    self.end()
                    fail("the office suite did not answer on its pipe")
                time.sleep(0.1)
        self.desktop = self.context.ServiceManager.createInstanceWithContext(
            "com.sun.star.frame.Desktop", self.context)

    def load(self, path, as_template=False, hidden=True):
        # Hidden, with the document's macros allowed: its open event sees
        # the hidden load and leaves the layout to the call. Not hidden,
        # the open event lays the print out as for a person.
        args = (prop("Hidden", hidden), prop("MacroExecutionMode", 4))
        if as_template:
            args += (prop("AsTemplate", True),)
        return self.desktop.loadComponentFromURL(
            uno.systemPathToFileUrl(os.path.abspath(path)), "_blank", 0, args)

    def end(self):
        try:
            self.desktop.terminate()
        except Exception:
            pass
        try:
            self.process.wait(EXIT_SECONDS)
        except subprocess.TimeoutExpired:
            pass
        try:
            os.killpg(self.process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.process.wait()


def module_of(template):
    return os.path.splitext(os.path.basename(template))[0]


def call(doc, template, name, args):
    script = doc.getScriptProvider().getScript(
        "vnd.sun.star.script:Standard.%s.%s?language=Basic&location=document"
        % ("BX41Print" if name.startswith("Resolve") else module_of(template), name))
    return script.invoke(tuple(args), (), ())[0]


def filled_ranges(doc):
    sheet = doc.getSheets().getByIndex(0)
    return sheet.queryContentCells(1 | 4 | 16).getCount()  # values, strings, formulas


def escaped(value):
    if isinstance(value, float):
        return "<number %s>" % repr(value)
    return value.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")


def write_cells(doc, path):
    """The used area's cells as the layout left them, read back in one call."""
    sheet = doc.getSheets().getByIndex(0)
    cursor = sheet.createCursor()
    cursor.gotoEndOfUsedArea(False)
    end = cursor.getRangeAddress()
    rows = sheet.getCellRangeByPosition(0, 0, end.EndColumn, end.EndRow).getDataArray()
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        for row in rows:
            cells = [escaped(v) for v in row]
            while cells and cells[-1] == "":
                cells.pop()
            f.write("\t".join(cells) + "\n")


def page_facts(doc):
    """The pages the laid-out sheet prints on, its repeated rows and the
    fonts of its first cell, as the office has them."""
    sheet = doc.getSheets().getByIndex(0)
    pages = doc.getRendererCount(doc, (prop("IsPrinter", True),))
    titles = ""
    if sheet.getPrintTitleRows():
        t = sheet.getTitleRows()
        titles = "%d-%d" % (t.StartRow, t.EndRow)
    cell = sheet.getCellByPosition(0, 0)
    return pages, titles, "%s/%s" % (cell.CharFontName, cell.CharFontNameAsian)


def page_breaks(doc):
    """The rows that begin a page after the first, as the office pages the
    sheet."""
    sheet = doc.getSheets().getByIndex(0)
    cursor = sheet.createCursor()
    cursor.gotoEndOfUsedArea(False)
    last = cursor.getRangeAddress().EndRow
    return ",".join(str(b.Position) for b in sheet.getRowPageBreaks() if 0 < b.Position <= last)


def low_rows(doc):
    """The used rows lower than the office's optimal height for their cells,
    or than one line of full-width and Latin letters in the sheet's font
    (the office's optimal height of a row of full-width letters alone is
    less than those letters take on the page). Measured on the stored
    document; the heights are changed here."""
    sheet = doc.getSheets().getByIndex(0)
    cursor = sheet.createCursor()
    cursor.gotoEndOfUsedArea(False)
    last = cursor.getRangeAddress().EndRow
    rows = sheet.getRows()
    laid = [rows.getByIndex(r).Height for r in range(last + 1)]
    probe = sheet.getCellRangeByPosition(0, last + 2, 0, last + 2)
    probe.setDataArray((("漢字Ag",),))
    probe.getRows().OptimalHeight = True
    line = rows.getByIndex(last + 2).Height
    probe.clearContents(1023)
    sheet.getCellRangeByPosition(0, 0, 0, last).getRows().OptimalHeight = True
    # A hundredth of a millimetre or two is rounding, not a cut.
    return sum(1 for r in range(last + 1)
               if laid[r] + 5 < max(rows.getByIndex(r).Height, line))


def narrow_columns(doc):
    """The used columns of the laid-out sheet narrower than the office's own
    optimal width for their heading and data cells (the title rows, whose
    only cell runs on to the right, left out). Measured on the document
    after it is stored, so the stored sheet is as laid out."""
    sheet = doc.getSheets().getByIndex(0)
    cursor = sheet.createCursor()
    cursor.gotoEndOfUsedArea(False)
    used = cursor.getRangeAddress().EndColumn + 1
    for row in (0, 1):
        if sheet.getCellByPosition(1, row).getString() == "":
            sheet.getCellRangeByPosition(0, row, used, row).clearContents(1023)
    columns = sheet.getColumns()
    laid = [columns.getByIndex(c).Width for c in range(used)]
    sheet.getCellRangeByPosition(0, 0, used - 1, 0).getColumns().OptimalWidth = True
    # A hundredth of a millimetre or two is rounding, not a cut.
    return sum(1 for c in range(used) if laid[c] + 5 < columns.getByIndex(c).Width)


def run_cases(office, cases, out_dir):
    results = {}
    laid_out = []
    kept = []  # (name, document) of the "new" cases, open until the end
    templates = {}  # the templates the "new" cases come from, open as well
    try:
        for case in cases:
            if case.get("opened", False):
                results[case["name"]] = open_print(office, case, out_dir)
                continue
            copy = os.path.join(out_dir, case["name"] + ".ods")
            new = case.get("new", False)
            if new:
                source = os.path.join(out_dir, "templates", os.path.basename(case["template"]))
                if source not in templates:
                    os.makedirs(os.path.dirname(source), exist_ok=True)
                    shutil.copyfile(case["template"], source)
                    os.chmod(source, 0o444)
                    templates[source] = office.load(source)
                doc = office.load(source, as_template=True)
            else:
                shutil.copyfile(case["template"], copy)
                doc = office.load(copy)
            try:
                started = time.monotonic()
                result = call(doc, case["template"], case.get("call", "LayOut"), case.get("args", []))
                r = results[case["name"]] = {"result": result, "seconds": round(time.monotonic() - started, 2)}
                if case.get("call", "LayOut") == "LayOut":
                    r["filled"] = filled_ranges(doc)
                    write_cells(doc, os.path.join(out_dir, case["name"] + ".cells"))
                    pages, titles, font = page_facts(doc)
                    r.update(pages=pages, titles=titles, font=font, breaks=page_breaks(doc))
                    if new:
                        r.update(url=doc.getURL(), modified=doc.isModified())
                        kept.append((case["name"], doc))
                        continue
                    doc.storeToURL(uno.systemPathToFileUrl(os.path.abspath(copy)),
                                   (prop("FilterName", "calc8"),))
                    if case.get("pdf", True):
                        laid_out.append(copy)
                    if result == 0:
                        r["low"] = low_rows(doc)
                        r["narrow"] = narrow_columns(doc)
            except Exception:
                doc.close(True)
                raise
            doc.close(True)
        # The prints kept open, read again after all the others ran.
        for name, doc in kept:
            write_cells(doc, os.path.join(out_dir, name + ".after.cells"))
    finally:
        for _, doc in kept:
            doc.close(True)
        for doc in templates.values():
            doc.close(True)
    return results, laid_out


def open_print(office, case, out_dir):
    """An "opened" case: a print as a program starts it, the data file
    ("data") put in its place ("put", host paths) and the template's mark
    ("mark") removed, then a new document made from the template and shown
    to the open event, which lays the print out and marks it. NAME.cells
    holds the sheet."""
    source, target = case["put"]
    shutil.copyfile(source, target)
    try:
        os.remove(case["mark"])
    except FileNotFoundError:
        pass
    started = time.monotonic()
    doc = office.load(case["template"], as_template=True, hidden=False)
    try:
        write_cells(doc, os.path.join(out_dir, case["name"] + ".cells"))
        return {"result": int(os.path.exists(case["mark"])), "seconds": round(time.monotonic() - started, 2)}
    finally:
        doc.close(True)


def convert(out_dir, sheets):
    if not sheets:
        return
    try:
        subprocess.run(["soffice", "--headless", "--norestore", "--nologo",
                        "-env:UserInstallation=" + profile_url(out_dir),
                        "--convert-to", "pdf", "--outdir", out_dir] + sheets,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       timeout=CONVERT_SECONDS, start_new_session=True, check=False)
    except subprocess.TimeoutExpired:
        fail("the conversion to PDF did not end in time")


def bench_files(folder):
    """The benchmark's print data, as the programs write it (CP932, CR LF)."""
    def write(name, lines):
        path = os.path.join(folder, name)
        with open(path, "wb") as f:
            f.write(("\r\n".join(lines) + "\r\n").encode("cp932"))
        return path
    detailed = ["2,0,1,図書費,税込価格,2021/4/15", "北町小学校",
                "番号,登録番号,タイトル,巻次,著者,分類番号,ページ,定価,資料種別,費目,受入書店",
                ",原簿番号,シリーズ,出版年,出版者,図書記号,サイズ,価格,受入種別,受入年月日,ISBN"]
    for i in range(1, 10000):
        detailed.append("%06d,星の地図　第%d巻,%d,北村みどり,489.5,95p,1200,1:図書,1:図書費,5:駅前書店"
                        % (i, i, i % 9))
        detailed.append("%d,なかまBooks,2020.6,みなと社,ホ,22cm,1078,2:寄贈,2020/7/4,978-4-00-000000-0" % i)
    holdings = ["0,0,2021/4/15", "北町小学校",
                "番号," + ",".join("項目%02d" % k for k in range(1, 51)) + ","]
    for i in range(1, 1001):
        holdings.append("%d," % i + ",".join("%06d値%d" % (i, k) for k in range(1, 51)) + ",")
    hits = ["0,0,宮沢,2024/3/5"]
    for i in range(1, 3001):
        hits.append("%04d,%06d,銀河鉄道の夜 %d,ほんのシリーズ,宮沢　賢治,913.6,1989.07,2024/04/01" % (i, i, i))
    # The loan desk's borrowed-items list: "1,<preview>,", the own school,
    # today, then kariuke.txt's lines as they stand, deleted ones included.
    loans = ["1,0,", "101:北町小学校", "2026/12/16"]
    for i in range(1, 2501):
        loans.append("%s%d,20260405,00%05d,9784000000000,星の地図　第%d巻,489,014:川辺小学校,20260505,20260501"
                     % ("*" if i % 7 == 0 else "", i, i, i))
    return [("detailed catalogue, 9,999 items", "BX4fpmoku", write("detailed.$$$", detailed)),
            ("borrowed-items list, 2,500 lines", "BX4fpsougo", write("loans.$$$", loans)),
            ("holdings list, 1,000 rows of 50 items", "BX4fpmoku", write("holdings.$$$", holdings)),
            ("hit list, 3,000 rows", "BX4fpsyosiken", write("hits.$$$", hits))]


BENCH_RUNS = 3


def bench(bin_dir):
    """Each print laid out BENCH_RUNS times on a fresh copy of its template,
    beside as many CSV imports of the same file; the medians are compared
    (a machine shared with other work times the same call very differently
    from one run to the next)."""
    import statistics
    import tempfile
    with tempfile.TemporaryDirectory(prefix="bx41-print-bench-") as out_dir:
        files = bench_files(out_dir)
        office = Office(out_dir, "")
        try:
            print("load average %.2f %.2f %.2f, %d cores; medians of %d runs"
                  % (os.getloadavg() + (os.cpu_count(), BENCH_RUNS)))
            print("%-40s %10s %10s %6s" % ("print", "layout s", "csv s", "ratio"))
            for title, template, data in files:
                layouts, csvs = [], []
                for run in range(BENCH_RUNS):
                    copy = os.path.join(out_dir, "%s-%d.ods" % (template, run))
                    shutil.copyfile(os.path.join(bin_dir, template + ".ods"), copy)
                    doc = office.load(copy)
                    try:
                        started = time.monotonic()
                        result = call(doc, template, "LayOut", [data])
                        layouts.append(time.monotonic() - started)
                    finally:
                        doc.close(True)
                    if result != 0:
                        fail("%s: LayOut gave %s" % (title, result))
                    # The peer: the suite's own CSV import of the same file
                    # (comma, no text delimiter, code page 932 as Shift_JIS 64).
                    started = time.monotonic()
                    peer = office.desktop.loadComponentFromURL(
                        uno.systemPathToFileUrl(data), "_blank", 0,
                        (prop("Hidden", True), prop("FilterName", "Text - txt - csv (StarCalc)"),
                         prop("FilterOptions", "44,,64,1")))
                    csvs.append(time.monotonic() - started)
                    peer.close(True)
                layout, csv = statistics.median(layouts), statistics.median(csvs)
                print("%-40s %10.2f %10.2f %6.2f" % (title, layout, csv, layout / csv))
            print("load average %.2f %.2f %.2f" % os.getloadavg())
        finally:
            office.end()
    return 0


def main(argv):
    if len(argv) == 3 and argv[1] == "--bench":
        return bench(os.path.abspath(argv[2]))
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    with open(argv[1], encoding="utf-8") as f:
        job = json.load(f)
    out_dir = argv[2]
    os.makedirs(out_dir, exist_ok=True)
    started = time.monotonic()
    office = Office(out_dir, job.get("drives", ""))
    try:
        results, sheets = run_cases(office, job["cases"], out_dir)
    finally:
        office.end()
    laid = time.monotonic()
    convert(out_dir, sheets)
    with open(os.path.join(out_dir, "results.json"), "w", encoding="utf-8") as f:
        json.dump(results, f, ensure_ascii=False, indent=1)
    # The same as lines "name<TAB>result<TAB>filled<TAB>narrow<TAB>pages
    # <TAB>titles<TAB>font<TAB>low<TAB>breaks<TAB>url<TAB>modified", for a
    # reader without JSON.
    with open(os.path.join(out_dir, "results.txt"), "w", encoding="utf-8") as f:
        for name, r in results.items():
            facts = [str(r.get(k, "")) for k in ("result", "filled", "narrow", "pages", "titles", "font",
                                                  "low", "breaks", "url", "modified")]
            f.write("\t".join([name] + facts) + "\n")
    print("lay_out.py: %d cases laid out in %.1f s, converted in %.1f s"
          % (len(job["cases"]), laid - started, time.monotonic() - laid))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
