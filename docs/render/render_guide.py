#!/usr/bin/env python3
"""render_guide.py CMARK GUIDE.LANG.md OUT.html

A guide as one HTML page any Windows browser opens. cmark-gfm renders the
Markdown (tables on; raw HTML is not passed through), then this script, over
cmark-gfm's HTML and never through its unsafe mode:
- gives every heading the id of the `<a id="..."></a>` anchor line above it in
  the Markdown (GitHub shows those anchors; cmark-gfm's safe mode drops them and
  leaves a "raw HTML omitted" paragraph, which goes);
- puts a linked table of contents right below the title;
- turns every cross-reference in running text ("见第 11 节", "section 11") into a
  link to that chapter;
- points links between the guides at their HTML;
and wraps it all in a UTF-8 page with a small stylesheet. A cross-reference to
a chapter that does not exist, or a heading it cannot pair with the Markdown,
fails the build.
"""
import html
import pathlib
import re
import subprocess
import sys

CMARK_OPTIONS = ["--validate-utf8", "--extension", "table", "--extension", "autolink",
                 "--extension", "strikethrough", "--to", "html"]

# Per language: the contents' caption and how running text names a chapter.
LANGUAGES = {
    "zh-CN": {"contents": "目录", "chapter": re.compile(r"第 ?(\d+) ?节")},
    "en": {"contents": "Contents", "chapter": re.compile(r"\b[Ss]ection (\d+)\b")},
}

FENCE = re.compile(r"^ {0,3}(`{3,}|~{3,})")
ATX = re.compile(r"^ {0,3}(#{1,6})[ \t]")
ANCHOR = re.compile(r'^<a id="([^"]+)"></a>\s*$')
HEADING = re.compile(r"<h([1-6])>(.*?)</h\1>", re.S)
# What cmark-gfm leaves of an anchor line in safe mode.
OMITTED_ANCHOR = re.compile(r"<p>(?:<!-- raw HTML omitted -->)+</p>\n(?=<h[1-6]>)")
TAG = re.compile(r"(<[^>]*>)")
NO_LINKS_INSIDE = {"a", "code", "pre", "h1", "h2", "h3", "h4", "h5", "h6"}
CHAPTER_NUMBER = re.compile(r"^(\d+)\. ")
TITLE_ID = "top"

STYLE = """\
body { font-family: "Microsoft YaHei", "Segoe UI", Arial, sans-serif; font-size: 15px;
       line-height: 1.55; max-width: 60em; margin: 1.5em auto; padding: 0 1em; color: #222; }
h1, h2, h3 { line-height: 1.25; }
h2 { border-bottom: 1px solid #ccc; padding-bottom: 0.2em; margin-top: 1.8em; }
code, pre { font-family: Consolas, "Courier New", monospace; font-size: 14px; }
code { background: #f3f3f3; padding: 0 0.2em; }
pre { background: #f6f6f6; border: 1px solid #ddd; padding: 0.6em 0.8em; overflow-x: auto; }
pre code { background: none; padding: 0; }
table { border-collapse: collapse; margin: 0.8em 0; }
th, td { border: 1px solid #bbb; padding: 0.25em 0.6em; text-align: left; vertical-align: top; }
th { background: #eee; }
td img { vertical-align: middle; margin-right: 0.4em; }
img { max-width: 100%; }
nav.contents { background: #f8f8f8; border: 1px solid #ddd; padding: 0.4em 1em; }
nav.contents ul { margin: 0.2em 0; padding-left: 1.4em; }
nav.contents > ul > li { margin-top: 0.2em; }
"""


def markdown_anchors(markdown):
    """The anchor id above each heading of the Markdown, in order (None: no anchor)."""
    anchors, fence, previous = [], None, ""
    for line in markdown.split("\n"):
        opening = FENCE.match(line)
        if fence is not None:
            if opening and opening.group(1)[0] == fence[0] and len(opening.group(1)) >= len(fence):
                fence = None
        elif opening:
            fence = opening.group(1)
        elif ATX.match(line):
            anchor = ANCHOR.match(previous)
            anchors.append(anchor.group(1) if anchor else None)
        previous = line
    return anchors


def text_of(inner_html):
    return html.unescape(TAG.sub("", inner_html)).strip()


def give_ids(body, anchors):
    """Every heading gets its anchor's id; returns the body and (level, id, inner) of each."""
    found = HEADING.findall(body)
    if len(found) != len(anchors):
        sys.exit(f"render_guide: {len(found)} headings in the HTML, {len(anchors)} in the Markdown")
    headings = []
    used = set()

    def with_id(match):
        level, inner = int(match.group(1)), match.group(2)
        anchor = anchors[len(headings)]
        heading_id = anchor or (TITLE_ID if level == 1 and not headings else None)
        if heading_id is None or heading_id in used:
            sys.exit(f"render_guide: heading {text_of(inner)!r} has no anchor of its own")
        used.add(heading_id)
        headings.append((level, heading_id, inner))
        return f'<h{level} id="{heading_id}">{inner}</h{level}>'

    return HEADING.sub(with_id, body), headings


def contents(headings, caption):
    """Chapters (h2) with their sections (h3); an h3 before the first chapter stands alone."""
    lines = [f'<nav class="contents">', f"<p><strong>{caption}</strong></p>", "<ul>"]
    open_chapter = False
    for level, heading_id, inner in headings:
        if level == 1:
            continue
        link = f'<a href="#{heading_id}">{inner}</a>'
        if level == 2 or not open_chapter:
            if open_chapter:
                lines.append("</ul></li>")
            lines.append(f"<li>{link}" if level == 2 else f"<li>{link}</li>")
            if level == 2:
                lines.append("<ul>")
            open_chapter = level == 2
        else:
            lines.append(f"<li>{link}</li>")
    if open_chapter:
        lines.append("</ul></li>")
    lines.append("</ul>")
    lines.append("</nav>")
    # A chapter without sections keeps no empty list.
    return "\n".join(lines).replace("<ul>\n</ul></li>", "</li>") + "\n"


def link_chapters(body, headings, chapter_pattern):
    """Cross-references in running text become links to their chapter."""
    chapters = {}
    for level, heading_id, inner in headings:
        number = CHAPTER_NUMBER.match(text_of(inner))
        if level == 2 and number:
            chapters[number.group(1)] = heading_id

    def link(match):
        target = chapters.get(match.group(1))
        if target is None:
            sys.exit(f"render_guide: {match.group(0)!r} names no chapter")
        return f'<a href="#{target}">{match.group(0)}</a>'

    parts, stack = TAG.split(body), []
    for i, part in enumerate(parts):
        if part.startswith("<"):
            name = re.match(r"</?([a-z0-9]+)", part)
            if name and name.group(1) in NO_LINKS_INSIDE:
                if part.startswith("</"):
                    stack.pop()
                else:
                    stack.append(name.group(1))
        elif not stack:
            parts[i] = chapter_pattern.sub(link, part)
    return "".join(parts)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    cmark, source, out = sys.argv[1], pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3])
    lang = re.fullmatch(r"guide\.([A-Za-z-]+)\.md", source.name).group(1)
    language = LANGUAGES[lang]
    markdown = source.read_text(encoding="utf-8")
    body = subprocess.run([cmark, *CMARK_OPTIONS, str(source)], check=True, capture_output=True,
                          text=True, encoding="utf-8").stdout
    body = re.sub(r'href="(guide\.[A-Za-z-]+)\.md([#"])', r'href="\1.html\2', body)
    body = re.sub(r">(guide\.[A-Za-z-]+)\.md</a>", r">\1.html</a>", body)
    body = OMITTED_ANCHOR.sub("", body)
    body, headings = give_ids(body, markdown_anchors(markdown))
    body = link_chapters(body, headings, language["chapter"])
    title_end = body.index("</h1>") + len("</h1>\n")
    body = body[:title_end] + contents(headings, language["contents"]) + body[title_end:]
    title = html.escape(text_of(headings[0][2]), quote=False)
    out.write_text(f"""<!DOCTYPE html>
<html lang="{lang}">
<head>
<meta charset="utf-8">
<meta http-equiv="X-UA-Compatible" content="IE=edge">
<title>{title}</title>
<style>
{STYLE}</style>
</head>
<body>
{body}</body>
</html>
""", encoding="utf-8", newline="\n")


if __name__ == "__main__":
    main()
