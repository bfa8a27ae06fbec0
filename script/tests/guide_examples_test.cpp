// The operator guide, in both languages, may show no script the panel refuses and
// no error text the panel does not show: every ```zek block must load cleanly, and
// every ```zek-error block must give exactly the boxes of the ```text block after
// it, one "CAPTION: TEXT" per line (a stopped load: "ZEK: <the error text>").
// Every worked example in examples/ appears in both guides, verbatim.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "common/texts.h"
#include "script/check.h"
#include "script/loader.h"
#include "script/tests/guide_markdown.h"
#include "script/tests/recording_boxes.h"
#include "tests/support/source_tree.h"

namespace zek {
namespace {

namespace fs = std::filesystem;

using testing_support::FencedBlock;
using testing_support::FencedBlocks;
using testing_support::ReadTextFile;

// Every fence names one of these; a script under another name (```txt, ```Zek)
// would escape the checks below.
const std::set<std::string> kBlockKinds = {"zek", "zek-error", "text", "bat", "sh", "python"};

// What the panel shows when it loads `script`, as "CAPTION: TEXT" lines.
std::string Boxes(const std::string& script) {
  testing_support::RecordingBoxes boxes;
  auto table = std::make_unique<TScriptTable>();
  std::string shown;
  try {
    LoadScript(std::vector<std::uint8_t>(script.begin(), script.end()), *table, boxes);
  } catch (const ScriptConversionError& error) {
    boxes.ShowMessage(texts::kAppTitle, error.what(), BoxIcon::Error);
  }
  for (const auto& box : boxes.shown) shown += box.caption + ": " + box.text + "\n";
  return shown;
}

class Guide : public ::testing::TestWithParam<const char*> {
 protected:
  std::vector<FencedBlock> Blocks() const {
    const std::string text = ReadTextFile(fs::path(testing_support::SourceDir()) / GetParam());
    EXPECT_FALSE(text.empty()) << GetParam();
    return FencedBlocks(text);
  }
};

TEST_P(Guide, EveryScriptLoadsWithoutABox) {
  int scripts = 0;
  for (const FencedBlock& block : Blocks()) {
    if (block.language != "zek") continue;
    ++scripts;
    EXPECT_EQ(Boxes(block.text), "") << GetParam() << ":" << block.line;
  }
  EXPECT_GE(scripts, 5) << "the guide's worked examples";
}

TEST_P(Guide, EveryErrorExampleShowsTheTextBesideIt) {
  const std::vector<FencedBlock> blocks = Blocks();
  int examples = 0;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (blocks[i].language != "zek-error") continue;
    ++examples;
    ASSERT_LT(i + 1, blocks.size()) << GetParam() << ":" << blocks[i].line;
    ASSERT_EQ(blocks[i + 1].language, "text") << GetParam() << ":" << blocks[i + 1].line;
    EXPECT_EQ(Boxes(blocks[i].text), blocks[i + 1].text) << GetParam() << ":" << blocks[i].line;
  }
  // Unknown keyword, too few arguments, out of range, not an integer.
  EXPECT_GE(examples, 4);
}

TEST_P(Guide, EveryBlockIsOfAKnownKind) {
  for (const FencedBlock& block : Blocks()) {
    EXPECT_TRUE(kBlockKinds.contains(block.language))
        << GetParam() << ":" << block.line << " fence \"" << block.language << "\"";
  }
}

TEST_P(Guide, ShowsEveryWorkedExampleVerbatim) {
  std::vector<std::string> scripts;
  for (const FencedBlock& block : Blocks()) {
    if (block.language == "zek") scripts.push_back(block.text);
  }
  int files = 0;
  for (const auto& entry :
       fs::directory_iterator(fs::path(testing_support::SourceDir()) / "examples")) {
    if (entry.path().extension() != ".txt") continue;
    ++files;
    std::string example = ReadTextFile(entry.path());
    // The guide's blocks end each line with LF, whatever the file uses.
    std::erase(example, '\r');
    EXPECT_NE(std::find(scripts.begin(), scripts.end(), example), scripts.end())
        << entry.path().filename() << " is not in " << GetParam();
    EXPECT_EQ(Boxes(ReadTextFile(entry.path())), "") << entry.path().filename();
  }
  EXPECT_GE(files, 3);
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, Guide, ::testing::ValuesIn(testing_support::kGuidePaths),
                         [](const auto& info) {
                           return std::string(info.index == 0 ? "Chinese" : "English");
                         });

}  // namespace
}  // namespace zek
