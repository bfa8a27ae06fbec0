#!/usr/bin/env python3
"""check_payload.py STAGE DOCS EXAMPLES LANG...

What the installer and the zip carry, checked on the staged folder:
- guide.LANG.html for every LANG, well-formed (every tag closed in order, no
  stray end tag), UTF-8 with its meta tag and a stylesheet, holding the
  headings of docs/guide.LANG.md (the same, in order), each of its fenced
  blocks (in order), and one
  table for each table of the Markdown; its links lead to staged files;
- examples/ with every example, byte for byte, but with CR LF line ends;
- zek-panel.exe and zek-tool.exe beside each other.
The headings and blocks are read from whatever the Markdown holds.
"""
import html
import html.parser
import pathlib
import re
import sys

VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta",
        "source", "track", "wbr"}
HEADINGS = {"h1", "h2", "h3", "h4", "h5", "h6"}
FENCE = re.compile(r"^ {0,3}(`{3,}|~{3,})(.*)$")
ATX = re.compile(r"^ {0,3}(#{1,6})(?:[ \t]+(.*?))?(?:[ \t]+#+)?[ \t]*$")
TABLE_RULE = re.compile(r"^ {0,3}\|?\s*:?-+:?\s*(\|\s*:?-+:?\s*)*\|?\s*$")


class StrictParser(html.parser.HTMLParser):
    """Collects headings, <pre> texts, tables and links; records every fault."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack = []
        self.errors = []
        self.headings = []
        self.pres = []
        self.tables = 0
        self.links = []
        self.meta_charset = None
        self.style = False
        self._text = None
        self._pre = None

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "meta" and "charset" in attrs:
            self.meta_charset = attrs["charset"]
        if tag == "style":
            self.style = True
        if tag == "table":
            self.tables += 1
        if tag == "a" and "href" in attrs:
            self.links.append(attrs["href"])
        if tag in HEADINGS:
            self._text = []
        if tag == "pre":
            self._pre = []
        if tag not in VOID:
            self.stack.append((tag, self.getpos()))

    def handle_startendtag(self, tag, attrs):
        self.handle_starttag(tag, attrs)
        if tag not in VOID:
            self.stack.pop()

    def handle_endtag(self, tag):
        if tag in VOID:
            self.errors.append(f"end tag of void <{tag}> at {self.getpos()}")
            return
        if not self.stack or self.stack[-1][0] != tag:
            open_tag = self.stack[-1] if self.stack else None
            self.errors.append(f"</{tag}> at {self.getpos()} closes {open_tag}")
            return
        self.stack.pop()
        if tag in HEADINGS and self._text is not None:
            self.headings.append(" ".join("".join(self._text).split()))
            self._text = None
        if tag == "pre" and self._pre is not None:
            self.pres.append("".join(self._pre))
            self._pre = None

    def handle_data(self, data):
        if self._text is not None:
            self._text.append(data)
        if self._pre is not None:
            self._pre.append(data)


def inline_text(markdown):
    """A heading's Markdown as the reader sees it: links as their text, code and
    emphasis marks and backslash escapes removed."""
    text = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", markdown)
    text = re.sub(r"\\([!-/:-@\[-`{-~])", r"\1", text)
    text = text.replace("`", "").replace("**", "").replace("*", "")
    return " ".join(html.unescape(text).split())


def markdown_parts(text):
    """Headings, fenced blocks (content as written) and tables, outside fences."""
    headings, blocks, tables = [], [], 0
    fence = None
    lines = text.split("\n")
    for i, line in enumerate(lines):
        if fence is not None:
            closing = FENCE.match(line)
            if closing and closing.group(1)[0] == fence[0] and \
                    len(closing.group(1)) >= len(fence) and not closing.group(2).strip():
                blocks.append("".join(body))
                fence = None
            else:
                body.append(line + "\n")
            continue
        opening = FENCE.match(line)
        if opening:
            fence, body = opening.group(1), []
            continue
        heading = ATX.match(line)
        if heading:
            headings.append(inline_text(heading.group(2) or ""))
        elif TABLE_RULE.match(line) and "|" in line and i > 0 and "|" in lines[i - 1]:
            tables += 1
    if fence is not None:
        blocks.append("".join(body))
    return headings, blocks, tables


def check_guide(stage, docs, lang, faults):
    source = docs / f"guide.{lang}.md"
    page = stage / f"guide.{lang}.html"
    if not page.is_file():
        faults.append(f"{page.name} is not staged")
        return
    raw = page.read_bytes()
    try:
        text = raw.decode("utf-8", errors="strict")
    except UnicodeDecodeError as error:
        faults.append(f"{page.name} is not UTF-8: {error}")
        return
    if not text.startswith("<!DOCTYPE html>"):
        faults.append(f"{page.name} has no doctype")
    parser = StrictParser()
    parser.feed(text)
    parser.close()
    faults.extend(f"{page.name}: {e}" for e in parser.errors)
    if parser.stack:
        faults.append(f"{page.name}: left open: {parser.stack}")
    if (parser.meta_charset or "").lower() != "utf-8":
        faults.append(f"{page.name}: meta charset is {parser.meta_charset}")
    if not parser.style:
        faults.append(f"{page.name}: no stylesheet")

    headings, blocks, tables = markdown_parts(source.read_text(encoding="utf-8"))
    if not headings or not blocks:
        faults.append(f"{source.name}: found no heading or no fenced block to compare")
    if parser.headings != headings:
        missing = [h for h in headings if h not in parser.headings]
        faults.append(f"{page.name}: headings differ from {source.name}; "
                      f"missing {missing[:5]}, {len(parser.headings)} vs {len(headings)}")
    # In order; the page may hold more <pre> (indented code blocks) than fences.
    remaining = iter(parser.pres)
    missing = [b for b in blocks if not any(b == p for p in remaining)]
    if missing:
        faults.append(f"{page.name}: {len(missing)} fenced blocks of {source.name} are not in "
                      f"it in order, the first: {missing[0][:80]!r}")
    if parser.tables != tables:
        faults.append(f"{page.name}: {parser.tables} tables, {source.name} has {tables}")
    for href in parser.links:
        if re.match(r"^[a-z]+:|^#", href):
            continue
        target = href.split("#")[0]
        if not (stage / target).exists():
            faults.append(f"{page.name}: link {href} leads to no staged file")


def check_examples(stage, examples, faults):
    sources = sorted(p for p in examples.iterdir() if p.suffix == ".txt")
    if not sources:
        faults.append(f"no examples in {examples}")
    staged = sorted(p.name for p in (stage / "examples").glob("*"))
    if staged != [p.name for p in sources]:
        faults.append(f"examples/ holds {staged}, wanted {[p.name for p in sources]}")
    for source in sources:
        copy = stage / "examples" / source.name
        if not copy.is_file():
            continue
        want = source.read_bytes().replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
        got = copy.read_bytes()
        if got != want:
            faults.append(f"examples/{source.name} is not the source with CR LF line ends")
        if re.search(rb"(?<!\r)\n", got):
            faults.append(f"examples/{source.name} has a bare LF")


def main():
    stage, docs, examples = (pathlib.Path(a) for a in sys.argv[1:4])
    langs = sys.argv[4:]
    faults = []
    for lang in langs:
        check_guide(stage, docs, lang, faults)
    check_examples(stage, examples, faults)
    for exe in ("zek-panel.exe", "zek-tool.exe"):
        if not (stage / exe).is_file():
            faults.append(f"{exe} is not staged")
    for fault in faults:
        print("FAIL:", fault)
    if not faults:
        print(f"guides {', '.join(langs)}, examples and programs staged as wanted")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
