#!/usr/bin/env python3
"""check_guide.py FOLDER LANG...

What an operator finds in the HTML guides FOLDER/guide.LANG.html:
- every heading has an id, no id is used twice;
- right below the title a table of contents links every chapter and section,
  in the order of the page;
- every in-page link ("#id") and every link to the other guide ("guide.en.html#id")
  resolves to an id of that page;
- every cross-reference in running text ("第 11 节", "section 11") is a link;
- every picture exists beside the page and is a PNG;
- nothing of the Markdown was dropped ("raw HTML omitted").
Exits 1 and names each fault.
"""
import html.parser
import pathlib
import re
import sys

HEADINGS = {"h1", "h2", "h3", "h4", "h5", "h6"}
NO_CROSS_REFERENCE_INSIDE = {"a", "code", "pre"} | HEADINGS
CROSS_REFERENCE = {
    "zh-CN": re.compile(r"第 ?\d+ ?节"),
    "en": re.compile(r"\b[Ss]ection \d+\b"),
}
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


class GuidePage(html.parser.HTMLParser):
    """Ids, headings, the contents' links, every link and picture, and bare cross-references."""

    def __init__(self, cross_reference):
        super().__init__(convert_charrefs=True)
        self.cross_reference = cross_reference
        self.ids = []
        self.headings = []  # (tag, id)
        self.contents = []  # the hrefs inside <nav class="contents">
        self.contents_after = None  # how many headings stood before the contents
        self.links = []
        self.pictures = []
        self.bare_references = []
        self.omitted = 0
        self._open = []

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if "id" in attrs:
            self.ids.append(attrs["id"])
        if tag in HEADINGS:
            self.headings.append((tag, attrs.get("id")))
        if tag == "nav" and attrs.get("class") == "contents" and self.contents_after is None:
            self.contents_after = len(self.headings)
        if tag == "a" and "href" in attrs:
            self.links.append(attrs["href"])
            if "nav" in self._open:
                self.contents.append(attrs["href"])
        if tag == "img":
            self.pictures.append(attrs.get("src", ""))
        if tag not in ("img", "br", "hr", "meta", "input"):
            self._open.append(tag)

    def handle_endtag(self, tag):
        if tag in self._open:
            while self._open.pop() != tag:
                pass

    def handle_data(self, data):
        if not NO_CROSS_REFERENCE_INSIDE.intersection(self._open):
            self.bare_references += self.cross_reference.findall(data)

    def handle_comment(self, data):
        if "raw HTML omitted" in data:
            self.omitted += 1


def read_page(folder, lang):
    page = GuidePage(CROSS_REFERENCE[lang])
    page.feed((folder / f"guide.{lang}.html").read_text(encoding="utf-8"))
    page.close()
    return page


def check(folder, langs):
    faults = []
    pages = {}
    for lang in langs:
        if not (folder / f"guide.{lang}.html").is_file():
            faults.append(f"guide.{lang}.html is missing")
            continue
        pages[f"guide.{lang}.html"] = read_page(folder, lang)
    for name, page in pages.items():
        duplicates = sorted({i for i in page.ids if page.ids.count(i) > 1})
        if duplicates:
            faults.append(f"{name}: ids used twice: {duplicates}")
        without_id = [tag for tag, heading_id in page.headings if not heading_id]
        if without_id:
            faults.append(f"{name}: {len(without_id)} headings without an id, the first an "
                          f"<{without_id[0]}>")
        if page.contents_after != 1:
            faults.append(f"{name}: no table of contents right below the title")
        wanted = ["#" + i for tag, i in page.headings if tag != "h1" and i]
        if page.contents != wanted:
            missing = [w for w in wanted if w not in page.contents]
            faults.append(f"{name}: the contents do not list every heading in order; "
                          f"missing {missing[:5]}, {len(page.contents)} links for "
                          f"{len(wanted)} headings")
        for href in page.links:
            target, _, fragment = href.partition("#")
            if re.match(r"^[a-z]+:", href) or not fragment:
                continue
            other = pages.get(target) if target else page
            if other is None:
                faults.append(f"{name}: link {href} leads to no guide")
            elif fragment not in other.ids:
                faults.append(f"{name}: link {href} resolves to no id")
        for src in page.pictures:
            picture = folder / src
            if not picture.is_file():
                faults.append(f"{name}: picture {src} does not exist")
            elif not picture.read_bytes().startswith(PNG_SIGNATURE):
                faults.append(f"{name}: picture {src} is not a PNG")
        if page.bare_references:
            faults.append(f"{name}: cross-references that are no link: "
                          f"{page.bare_references[:5]}")
        if page.omitted:
            faults.append(f"{name}: {page.omitted} pieces of raw HTML omitted")
    return faults


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    folder = pathlib.Path(sys.argv[1])
    langs = sys.argv[2:]
    faults = check(folder, langs)
    for fault in faults:
        print("FAIL:", fault)
    if not faults:
        print(f"guides {', '.join(langs)} in {folder}: every link, id and picture as wanted")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
