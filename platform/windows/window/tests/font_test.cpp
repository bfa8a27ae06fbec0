// Chinese renders: the window's fonts have a glyph for every character of every
// operator text (each string literal of common/texts.h).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/windows/window/tests/window_test_support.h"
#include "platform/windows/window/wide_text.h"
#include "texts_source.h"

namespace zek::win::testing {
namespace {

// The string literals of C++ source, comments skipped, simple escapes decoded.
std::vector<std::string> StringLiterals(std::string_view source) {
  std::vector<std::string> literals;
  for (std::size_t i = 0; i < source.size(); ++i) {
    if (source.substr(i, 2) == "//") {
      i = source.find('\n', i);
      if (i == std::string_view::npos) break;
    } else if (source.substr(i, 2) == "/*") {
      i = source.find("*/", i);
      if (i == std::string_view::npos) break;
      ++i;
    } else if (source[i] == '\'') {
      i = source.find('\'', i + 1 + (source[i + 1] == '\\' ? 1 : 0));
    } else if (source[i] == '"') {
      std::string text;
      for (++i; i < source.size() && source[i] != '"'; ++i) {
        if (source[i] == '\\' && i + 1 < source.size()) ++i;
        text += source[i];
      }
      literals.push_back(text);
    }
  }
  return literals;
}

TEST(TextsSourceTest, LiteralsAreFoundOutsideComments) {
  const auto found = StringLiterals("// \"no\"\nx = \"a\\\"b\"; /* \"no\" */ y = \"中文\";");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0], "a\"b");
  EXPECT_EQ(found[1], "中文");
}

class FontTest : public ::testing::Test, public WindowFixture {};

TEST_F(FontTest, WindowFontsHaveAGlyphForEveryOperatorText) {
  const std::vector<std::string> literals = StringLiterals(kTextsHeaderSource);
  ASSERT_NE(std::find(literals.begin(), literals.end(), "ZEK 仿真蓝牙键鼠控制面板"),
            literals.end());
  for (ControlId id : {ControlId::Tree, ControlId::LabelRunScript, ControlId::HintPanel}) {
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(Control(id), WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    HDC dc = GetDC(Control(id));
    HGDIOBJ old = SelectObject(dc, font);
    for (const std::string& text : literals) {
      std::wstring wide = Wide(text);
      std::erase_if(wide, [](wchar_t c) { return c < L' '; });
      if (wide.empty()) continue;
      std::vector<WORD> glyphs(wide.size());
      ASSERT_NE(GetGlyphIndicesW(dc, wide.c_str(), static_cast<int>(wide.size()), glyphs.data(),
                                 GGI_MARK_NONEXISTING_GLYPHS),
                GDI_ERROR);
      for (std::size_t i = 0; i < wide.size(); ++i) {
        EXPECT_NE(glyphs[i], 0xFFFF)
            << "no glyph for U+" << std::hex << static_cast<unsigned>(wide[i]) << " in \"" << text
            << "\" (control " << std::dec << static_cast<int>(id) << ")";
      }
    }
    SelectObject(dc, old);
    ReleaseDC(Control(id), dc);
  }
}

}  // namespace
}  // namespace zek::win::testing
