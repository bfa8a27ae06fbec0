// Loading, checking and encoding the largest script the table holds.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "script/loader.h"
#include "script/script_frames.h"

namespace {

class SilentBoxes : public zek::MessageBoxes {
 public:
  void ShowMessage(std::string_view, std::string_view, zek::BoxIcon) override {}
};

// 890 lines that use every keyword, with comments and blank lines, CR LF ended.
std::vector<std::uint8_t> LargestScript() {
  static const char* const kLines[] = {
      "keydown $E3 // left GUI",
      "keyup 0xE3",
      "delay 500, 10",
      "pointer -4096, 4096, 3",
      "wheel -15",
      "consumer 0x00E9 // volume up",
      "touch 1920 1080 1",
      "mousedown 1",
      "mouseup 1",
      "// a comment line",
      "",
      "param 100",
      "repeat 3 70000",
  };
  std::string text;
  for (std::size_t i = 0; i < zek::kMaxScriptLines; ++i) {
    text += kLines[i % std::size(kLines)];
    text += "\r\n";
  }
  return {text.begin(), text.end()};
}

void BM_LoadScript890Lines(benchmark::State& state) {
  const std::vector<std::uint8_t> file = LargestScript();
  auto table = std::make_unique<zek::TScriptTable>();
  SilentBoxes boxes;
  for (auto _ : state) {
    zek::TScriptLoad load = zek::LoadScript(file, *table, boxes);
    benchmark::DoNotOptimize(load);
  }
  if (!table->IsCompleteScript()) state.SkipWithError("the script did not load");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_LoadScript890Lines);

void BM_EncodeScript890Lines(benchmark::State& state) {
  auto table = std::make_unique<zek::TScriptTable>();
  SilentBoxes boxes;
  zek::LoadScript(LargestScript(), *table, boxes);
  for (auto _ : state) {
    std::vector<zek::TFrame> frames = zek::BuildScriptFrames(*table);
    benchmark::DoNotOptimize(frames);
  }
  if (zek::BuildScriptFrames(*table).empty()) state.SkipWithError("no frames");
}
BENCHMARK(BM_EncodeScript890Lines);

}  // namespace
