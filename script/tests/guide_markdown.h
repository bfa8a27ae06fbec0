// Reading the operator guides' Markdown in tests: the fenced blocks, and the
// anchored headings that pair the sections of the two languages.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace zek::testing_support {

inline constexpr const char* kGuidePaths[] = {"docs/guide.zh-CN.md", "docs/guide.en.md"};

inline std::string ReadTextFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

struct FencedBlock {
  std::string language;
  std::string text;
  int line;  // of the opening fence, 1-based
};

inline bool IsFence(const std::string& line) {
  return line.rfind("```", 0) == 0;
}

inline std::vector<FencedBlock> FencedBlocks(const std::string& markdown) {
  std::vector<FencedBlock> blocks;
  std::istringstream in(markdown);
  std::string line;
  int number = 0;
  FencedBlock* open = nullptr;
  while (std::getline(in, line)) {
    ++number;
    if (IsFence(line)) {
      if (open == nullptr) {
        blocks.push_back({line.substr(3), "", number});
        open = &blocks.back();
      } else {
        open = nullptr;
      }
    } else if (open != nullptr) {
      open->text += line + "\n";
    }
  }
  EXPECT_EQ(open, nullptr) << "unclosed fence";
  return blocks;
}

// A section heading ("## " or "### ", outside fenced blocks) with the id of the
// anchor line `<a id="ID"></a>` right above it; the id is empty when there is none.
struct GuideSection {
  int level;
  std::string id;
  std::string heading;
  int line;

  friend bool operator==(const GuideSection& a, const GuideSection& b) {
    return a.level == b.level && a.id == b.id;
  }
};

inline int HeadingLevel(const std::string& line) {
  if (line.rfind("### ", 0) == 0) return 3;
  if (line.rfind("## ", 0) == 0) return 2;
  return 0;
}

// The id of an anchor line, or nothing.
inline std::string AnchorId(const std::string& line) {
  static const std::string kOpen = "<a id=\"";
  static const std::string kClose = "\"></a>";
  if (line.rfind(kOpen, 0) != 0 || line.size() <= kOpen.size() + kClose.size()) return {};
  if (line.compare(line.size() - kClose.size(), kClose.size(), kClose) != 0) return {};
  return line.substr(kOpen.size(), line.size() - kOpen.size() - kClose.size());
}

inline std::vector<GuideSection> GuideSections(const std::string& markdown) {
  std::vector<GuideSection> sections;
  std::istringstream in(markdown);
  std::string line;
  std::string previous;
  bool in_fence = false;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (IsFence(line)) in_fence = !in_fence;
    if (!in_fence) {
      if (const int level = HeadingLevel(line)) {
        sections.push_back({level, AnchorId(previous), line, number});
      }
    }
    previous = line;
  }
  return sections;
}

}  // namespace zek::testing_support
