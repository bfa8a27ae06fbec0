#include "script/script_record.h"

#include "common/bytes.h"

namespace zek {
namespace {

// Script record:
//   offset  width  meaning
//   0       1      opcode of the keyword
//   1       1      0
//   2       2      argument 1, little-endian
//   4       2      argument 2, little-endian
//   6       2      argument 3, little-endian
// Each argument travels as the low 16 bits of its value: negative values arrive in
// 16-bit two's complement and a value beyond 16 bits loses its upper bits.
constexpr std::size_t kRecordOpcodeOffset = 0;
constexpr std::size_t kRecordFirstArgumentOffset = 2;
constexpr std::size_t kRecordArgumentWidth = 2;

}  // namespace

std::optional<TScriptRecord> EncodeScriptRecord(const TScript& entry) {
  const std::optional<int> opcode = ScriptOpcodes.Find(entry.cmd);
  if (!opcode) return std::nullopt;
  TScriptRecord record{};
  record[kRecordOpcodeOffset] = static_cast<std::uint8_t>(*opcode);
  for (std::size_t a = 0; a < kScriptArgumentCount; ++a) {
    PutLe16(&record[kRecordFirstArgumentOffset + a * kRecordArgumentWidth],
            static_cast<std::uint32_t>(entry.data[a]));
  }
  return record;
}

}  // namespace zek
