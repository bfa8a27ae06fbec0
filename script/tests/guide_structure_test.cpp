// The two operator guides stay in step: the same sections, anchored by the same
// ids in the same order and at the same level, numbered alike, with the same
// fenced blocks in the same order (the panel's boxes under each error example
// are the same texts in both). A section written in one language only fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "script/tests/guide_markdown.h"
#include "tests/support/source_tree.h"

namespace zek {
namespace {

namespace fs = std::filesystem;
using testing_support::FencedBlock;
using testing_support::GuideSection;

constexpr std::string_view kNumberedPrefix = "## ";

std::string Where(const GuideSection& section) {
  return "line " + std::to_string(section.line) + " \"" + section.heading + "\"";
}

// Problems within one guide: headings without an anchor, ids used twice, anchors
// that stand above no heading, numbered chapters out of sequence, links to no id.
std::vector<std::string> OwnProblems(const std::string& name, const std::string& markdown) {
  std::vector<std::string> problems;
  const std::vector<GuideSection> sections = testing_support::GuideSections(markdown);
  std::set<std::string> ids;
  int chapter = 0;
  for (const GuideSection& section : sections) {
    if (section.id.empty()) {
      problems.push_back(name + ": no anchor above " + Where(section));
    } else if (!ids.insert(section.id).second) {
      problems.push_back(name + ": id \"" + section.id + "\" used twice, " + Where(section));
    }
    if (section.level == 2) {
      const std::string expected = std::string(kNumberedPrefix) + std::to_string(++chapter) + ". ";
      if (section.heading.rfind(expected, 0) != 0) {
        problems.push_back(name + ": chapter " + std::to_string(chapter) + " expected at " +
                           Where(section));
      }
    }
  }
  int anchors = 0;
  bool in_fence = false;
  std::istringstream in(markdown);
  std::string line;
  while (std::getline(in, line)) {
    if (testing_support::IsFence(line)) in_fence = !in_fence;
    if (in_fence) continue;
    if (!testing_support::AnchorId(line).empty()) ++anchors;
    for (std::size_t at = line.find("](#"); at != std::string::npos;
         at = line.find("](#", at + 1)) {
      const std::size_t end = line.find(')', at);
      const std::string id = line.substr(at + 3, end == std::string::npos ? 0 : end - at - 3);
      if (!ids.contains(id)) problems.push_back(name + ": link to unknown id \"" + id + "\"");
    }
  }
  const auto anchored = std::count_if(sections.begin(), sections.end(),
                                      [](const GuideSection& s) { return !s.id.empty(); });
  if (anchors != anchored) {
    problems.push_back(name + ": " + std::to_string(anchors - anchored) +
                       " anchor(s) above no heading");
  }
  return problems;
}

// Problems between the two guides: sections and fenced blocks that differ.
std::vector<std::string> PairProblems(const std::string& zh, const std::string& en) {
  std::vector<std::string> problems;
  const std::vector<GuideSection> a = testing_support::GuideSections(zh);
  const std::vector<GuideSection> b = testing_support::GuideSections(en);
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (a[i] == b[i]) continue;
    problems.push_back("section " + std::to_string(i + 1) + " differs: Chinese " + Where(a[i]) +
                       " (" + a[i].id + "), English " + Where(b[i]) + " (" + b[i].id + ")");
    break;  // one shift makes every later pair differ
  }
  for (std::size_t i = common; i < a.size(); ++i) {
    problems.push_back("only in the Chinese guide: " + Where(a[i]));
  }
  for (std::size_t i = common; i < b.size(); ++i) {
    problems.push_back("only in the English guide: " + Where(b[i]));
  }

  const std::vector<FencedBlock> x = testing_support::FencedBlocks(zh);
  const std::vector<FencedBlock> y = testing_support::FencedBlocks(en);
  if (x.size() != y.size()) {
    problems.push_back("fenced blocks: " + std::to_string(x.size()) + " in Chinese, " +
                       std::to_string(y.size()) + " in English");
  }
  for (std::size_t i = 0; i < std::min(x.size(), y.size()); ++i) {
    const std::string pair = " (Chinese line " + std::to_string(x[i].line) + ", English line " +
                             std::to_string(y[i].line) + ")";
    if (x[i].language != y[i].language) {
      problems.push_back("fenced block " + std::to_string(i + 1) + ": \"" + x[i].language +
                         "\" against \"" + y[i].language + "\"" + pair);
      break;
    }
    if (x[i].language == "text" && x[i].text != y[i].text) {
      problems.push_back("the panel's boxes differ" + pair);
    }
  }
  return problems;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

std::string Guide(const char* path) {
  const std::string text =
      testing_support::ReadTextFile(fs::path(testing_support::SourceDir()) / path);
  EXPECT_FALSE(text.empty()) << path;
  return text;
}

TEST(GuideStructure, EachGuideAnchorsAndNumbersEverySection) {
  for (const char* path : testing_support::kGuidePaths) {
    const std::string text = Guide(path);
    EXPECT_EQ(Joined(OwnProblems(path, text)), "");
    EXPECT_GE(testing_support::GuideSections(text).size(), 40u) << path;
  }
}

TEST(GuideStructure, BothLanguagesHaveTheSameSectionsAndBlocks) {
  const std::string zh = Guide(testing_support::kGuidePaths[0]);
  const std::string en = Guide(testing_support::kGuidePaths[1]);
  EXPECT_EQ(Joined(PairProblems(zh, en)), "");
}

// The checks themselves, on small guides: each case breaks the pair one way.
struct PairCase {
  const char* name;
  const char* chinese;
  const char* english;
  const char* problem;  // a part of the first problem reported; "" for none
};

constexpr const char* kGood =
    "# T\n<a id=\"a\"></a>\n## 1. A\n<a id=\"b\"></a>\n### B\n```zek-error\nx\n```\n```text\n"
    "E: x\n```\n";

class GuideStructurePair : public ::testing::TestWithParam<PairCase> {};

TEST_P(GuideStructurePair, ReportsWhatDiffers) {
  const PairCase& c = GetParam();
  std::vector<std::string> problems = OwnProblems("zh", c.chinese);
  const std::vector<std::string> own_en = OwnProblems("en", c.english);
  problems.insert(problems.end(), own_en.begin(), own_en.end());
  const std::vector<std::string> pair = PairProblems(c.chinese, c.english);
  problems.insert(problems.end(), pair.begin(), pair.end());
  if (std::string(c.problem).empty()) {
    EXPECT_EQ(Joined(problems), "");
  } else {
    ASSERT_FALSE(problems.empty());
    EXPECT_NE(problems.front().find(c.problem), std::string::npos) << Joined(problems);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GuideStructurePair,
    ::testing::Values(
        PairCase{"InStep", kGood, kGood, ""},
        PairCase{"SectionInOneLanguageOnly", kGood,
                 "# T\n<a id=\"a\"></a>\n## 1. A\n<a id=\"b\"></a>\n### B\n<a id=\"c\"></a>\n"
                 "### C\n```zek-error\nx\n```\n```text\nE: x\n```\n",
                 "only in the English guide"},
        PairCase{"SectionsInAnotherOrder",
                 "<a id=\"a\"></a>\n## 1. A\n<a id=\"b\"></a>\n### B\n<a id=\"c\"></a>\n### C\n",
                 "<a id=\"a\"></a>\n## 1. A\n<a id=\"c\"></a>\n### C\n<a id=\"b\"></a>\n### B\n",
                 "section 2 differs"},
        PairCase{"SameIdAnotherLevel", "<a id=\"a\"></a>\n## 1. A\n<a id=\"b\"></a>\n### B\n",
                 "<a id=\"a\"></a>\n## 1. A\n<a id=\"b\"></a>\n## 2. B\n", "section 2 differs"},
        PairCase{"HeadingWithoutAnchor", "<a id=\"a\"></a>\n## 1. A\n### B\n",
                 "<a id=\"a\"></a>\n## 1. A\n### B\n", "no anchor above line 3"},
        PairCase{"IdUsedTwice", "<a id=\"a\"></a>\n## 1. A\n<a id=\"a\"></a>\n### B\n",
                 "<a id=\"a\"></a>\n## 1. A\n<a id=\"a\"></a>\n### B\n", "used twice"},
        PairCase{"AnchorAboveNoHeading", "<a id=\"a\"></a>\n## 1. A\n<a id=\"x\"></a>\ntext\n",
                 "<a id=\"a\"></a>\n## 1. A\n<a id=\"x\"></a>\ntext\n", "above no heading"},
        PairCase{"ChapterOutOfSequence", "<a id=\"a\"></a>\n## 2. A\n",
                 "<a id=\"a\"></a>\n## 2. A\n", "chapter 1 expected"},
        PairCase{"LinkToNoId", "<a id=\"a\"></a>\n## 1. A\nsee [B](#b)\n",
                 "<a id=\"a\"></a>\n## 1. A\n", "link to unknown id \"b\""},
        PairCase{"ErrorExampleInOneLanguageOnly", "<a id=\"a\"></a>\n## 1. A\n```zek\nend\n```\n",
                 "<a id=\"a\"></a>\n## 1. A\n```zek-error\nx\n```\n```text\nE: x\n```\n"
                 "```zek\nend\n```\n",
                 "fenced blocks: 1 in Chinese, 3 in English"},
        PairCase{"BoxesDiffer", kGood,
                 "# T\n<a id=\"a\"></a>\n## 1. A\n<a id=\"b\"></a>\n### B\n```zek-error\nx\n"
                 "```\n```text\nE: y\n```\n",
                 "the panel's boxes differ"},
        PairCase{"HeadingInsideAFenceIsNoSection",
                 "<a id=\"a\"></a>\n## 1. A\n```text\n## not a heading\n```\n",
                 "<a id=\"a\"></a>\n## 1. A\n```text\n## not a heading\n```\n", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zek
