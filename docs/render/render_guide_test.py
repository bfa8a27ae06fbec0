#!/usr/bin/env python3
"""render_guide_test.py CMARK: the guides' renderer and checker on small guides.

Each case renders a small guide with cmark-gfm and render_guide.py, then breaks
the page one way and expects check_guide.py to name the fault; a cross-reference
to no chapter must fail the rendering itself.
"""
import pathlib
import subprocess
import sys
import tempfile
import unittest

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
import check_guide  # noqa: E402

CMARK = sys.argv.pop(1) if len(sys.argv) > 1 else "cmark-gfm"
PNG = b"\x89PNG\r\n\x1a\n" + b"\0" * 16

GUIDE = """# Guide

Intro, see section 2.

<a id="quick"></a>
### Quick start

1. Install (section 1).

<a id="one"></a>
## 1. One

![a picture](guide-images/a.png)

<a id="one-a"></a>
### One A

See [One A](#one-a) and `section 9` in code.

<a id="two"></a>
## 2. Two

Back to section 1.
"""


class RenderedGuide(unittest.TestCase):
    def setUp(self):
        self.folder = pathlib.Path(tempfile.mkdtemp())
        (self.folder / "guide-images").mkdir()
        (self.folder / "guide-images" / "a.png").write_bytes(PNG)

    def render(self, markdown):
        source = self.folder / "guide.en.md"
        source.write_text(markdown, encoding="utf-8")
        return subprocess.run([sys.executable, str(HERE / "render_guide.py"), CMARK, str(source),
                               str(self.folder / "guide.en.html")], capture_output=True, text=True)

    def faults(self, markdown, damage=None):
        result = self.render(markdown)
        self.assertEqual(result.returncode, 0, result.stderr)
        page = self.folder / "guide.en.html"
        if damage:
            text = page.read_text(encoding="utf-8")
            self.assertIn(damage[0], text)
            page.write_text(text.replace(damage[0], damage[1], 1), encoding="utf-8")
        return check_guide.check(self.folder, ["en"])

    def test_a_rendered_guide_passes(self):
        self.assertEqual(self.faults(GUIDE), [])
        text = (self.folder / "guide.en.html").read_text(encoding="utf-8")
        self.assertIn('<h2 id="two">2. Two</h2>', text)
        self.assertIn('<a href="#two">section 2</a>', text)
        self.assertIn("<code>section 9</code>", text)
        self.assertNotIn("raw HTML omitted", text)

    def test_each_damage_is_named(self):
        cases = [
            ('<a href="#one-a">One A</a> and', '<a href="#nowhere">One A</a> and',
             "link #nowhere resolves to no id"),
            ("guide-images/a.png", "guide-images/b.png", "picture guide-images/b.png does not"),
            ('<a href="#two">section 2</a>', "section 2", "cross-references that are no link"),
            ('<li><a href="#one-a">One A</a></li>', "", "the contents do not list every heading"),
            ('<h2 id="two">', "<h2>", "headings without an id"),
            ('<nav class="contents">', '<nav class="other">', "no table of contents"),
            ("<p>Back", "<!-- raw HTML omitted --><p>Back", "raw HTML omitted"),
        ]
        for before, after, fault in cases:
            with self.subTest(fault=fault):
                faults = self.faults(GUIDE, (before, after))
                self.assertTrue(any(fault in f for f in faults), faults)

    def test_a_reference_to_no_chapter_fails_the_rendering(self):
        result = self.render(GUIDE.replace("Back to section 1.", "Back to section 7."))
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("'section 7' names no chapter", result.stderr)

    def test_a_heading_without_anchor_fails_the_rendering(self):
        result = self.render(GUIDE.replace('<a id="two"></a>\n', ""))
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("has no anchor", result.stderr)


if __name__ == "__main__":
    unittest.main()
