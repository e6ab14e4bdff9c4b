"""Keeps the program's own Chinese texts in the words of docs/glossary.md.

Checks, from the repository's root given as the only argument:
- every caption the glossary's second column names is a caption of the window,
  read from the layout table in ui/form1_layout.h;
- every Chinese text that a manual page quotes (in “”, in bold) is a text of the
  window: a caption of the layout table, one of the window's words in
  ui/window_words.h, a status text of calc/, the launcher's name from the
  desktop entry, or a section heading of that page;
- the window's Chinese texts stand in those two tables alone: no other file of
  ui/ holds a Chinese string literal;
- no word of the glossary's last column appears in the texts written around the
  window: both manual pages, the AppStream data, the desktop entry (but for its
  search keywords), the string literals of ui/ and the README.
Prints each finding as FILE:LINE and exits 1 when there is one.
"""

import re
import sys
from pathlib import Path

root = Path(sys.argv[1])
findings = []

CJK = re.compile(r"[\u3400-\u9fff]")
STRING_LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')


def fail(path, line, message):
    findings.append(f"{path}:{line}: {message}")


def read(relative):
    return (root / relative).read_text(encoding="utf-8")


def glossary_rows():
    """The rows of the glossary's table as lists of cells, header left out."""
    rows = []
    for line in read("docs/glossary.md").splitlines():
        if not line.startswith("|"):
            continue
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if cells[0] in ("中文", "---"):
            continue
        rows.append(cells)
    return rows


def words(cell):
    return [] if cell == "—" else [word.strip() for word in cell.split("、")]


def window_captions():
    """The captions of the layout table: {"Name", Kind::..., "caption", ...}."""
    table = read("ui/form1_layout.h")
    captions = re.findall(r'\{\s*"\w+",\s*Kind::\w+,\s*"([^"]*)"', table)
    return {caption for caption in captions if caption}


def chinese_literals(paths, comments=True):
    """(path, line, text) of every string literal with Chinese in it, those in
    comment lines too unless told otherwise."""
    for path in paths:
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            if not comments and line.lstrip().startswith("//"):
                continue
            for literal in STRING_LITERAL.findall(line):
                if CJK.search(literal):
                    yield path.relative_to(root), number, literal


def groff_arguments(text):
    return [a or b for a, b in re.findall(r'"([^"]*)"|(\S+)', text)]


def quoted_in_page(line):
    """The texts a manual page line sets in bold or quotes in “”."""
    quoted = re.findall(r"“([^”]*)”", line)
    quoted += re.findall(r"\\fB(.*?)\\f[RPI]", line)
    if line.startswith(".B "):
        quoted.append(" ".join(groff_arguments(line[3:])))
    elif line.startswith(".BR ") or line.startswith(".BI "):
        quoted += groff_arguments(line[4:])[0::2]
    return [text for text in quoted if CJK.search(text)]


rows = glossary_rows()
captions = window_captions()
if not rows or not captions:
    fail("docs/glossary.md", 0, "no glossary table or no captions in ui/form1_layout.h")

for cells in rows:
    for caption in words(cells[1]):
        if caption not in captions:
            fail("docs/glossary.md", 0, f"{caption!r} of {cells[0]} is no caption of the window")

# The texts of the window besides its captions: its words (the digit check's
# box, the context menu, what screen readers hear) and the status texts.
WORDS = "ui/window_words.h"
sources = [root / WORDS] + sorted((root / "calc").glob("*.cpp"))
messages = {text for _, _, text in chinese_literals(sources)}
if not any(path == Path(WORDS) for path, _, _ in chinese_literals([root / WORDS])):
    fail(WORDS, 0, "no Chinese words")

ui_files = sorted(path for path in (root / "ui").rglob("*") if path.suffix in (".cpp", ".h"))
for path, number, literal in chinese_literals(ui_files, comments=False):
    if str(path) not in (WORDS, "ui/form1_layout.h"):
        fail(path, number, f"holds {literal!r}: the window's words belong in {WORDS}")
desktop = read("packaging/velarin.desktop.in")
launcher_names = set(re.findall(r"^Name(?:\[[^]]*\])?=(.*)$", desktop, re.M))

pages = ["packaging/velarin.1.in", "packaging/velarin.zh_CN.1.in"]
for page in pages:
    lines = read(page).splitlines()
    headings = {line[4:].strip() for line in lines if line.startswith(".SH ")}
    shown = captions | messages | launcher_names | headings
    for number, line in enumerate(lines, 1):
        if line.startswith(".\\\""):
            continue
        for text in quoted_in_page(line):
            if text not in shown:
                fail(page, number, f"quotes {text!r}, which the window does not show")

# Each word not to use, with the glossary's word for the same thing. A find
# that lies inside a caption or a glossary word (截止线 inside 明暗截止线) is none.
avoided = [(word, cells[0]) for cells in rows for word in words(cells[3])]
allowed = captions | {cells[0] for cells in rows}


def spans(word, text):
    start = text.find(word)
    while start >= 0:
        yield start, start + len(word)
        start = text.find(word, start + 1)


def check_words(path, number, text):
    covered = [span for word in allowed for span in spans(word, text)]
    for word, instead in avoided:
        for start, end in spans(word, text):
            if not any(a <= start and end <= b for a, b in covered):
                fail(path, number, f"says {word!r}; the glossary's word is {instead!r}")
                break


written = pages + [
    "packaging/velarin.metainfo.xml.in",
    "packaging/velarin.desktop.in",
    "README.md",
]
for path in written:
    for number, line in enumerate(read(path).splitlines(), 1):
        # The search keywords list other words too, so that searching finds them.
        if path.endswith(".desktop.in") and line.startswith("Keywords"):
            continue
        check_words(path, number, line)

# What screen readers hear is built in ui/, the status line's texts live in
# calc/; the layout table holds the captions.
ui_sources = [path for folder in ("ui", "calc") for path in sorted((root / folder).rglob("*"))
              if path.suffix in (".cpp", ".h") and path.name != "form1_layout.h"]
for path, number, literal in chinese_literals(ui_sources):
    check_words(path, number, literal)

for finding in findings:
    print(finding)
if findings:
    sys.exit(1)
print(f"PASS: {len(rows)} glossary words, {len(captions)} captions, "
      f"{len(pages)} manual pages and the texts around them agree")
