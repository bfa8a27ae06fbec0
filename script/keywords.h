// The whole vocabulary of the script language. Each keyword has the opcode that
// starts its device record and the least number of arguments it needs; keywords
// compare exactly and case-sensitively. The tables are constants, so there is
// nothing to build at start-up.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zek {

enum ScriptOpcode : std::uint8_t {
  kOpRepeat = 0x01,
  kOpParam = 0x02,
  kOpDelay = 0x08,
  kOpKeyDown = 0x10,
  kOpKeyUp = 0x11,
  kOpMouseDown = 0x20,
  kOpMouseUp = 0x21,
  kOpPointer = 0x22,
  kOpWheel = 0x23,
  kOpConsumer = 0x30,
  kOpTouch = 0x40,
  kOpEnd = 0xFF,
};

inline constexpr std::string_view kScriptEndKeyword = "end";
// A line's fields 2, 3 and 4; later fields are ignored.
inline constexpr std::size_t kScriptArgumentCount = 3;
using TScriptArguments = std::array<std::int32_t, kScriptArgumentCount>;

struct TScriptKeyword {
  std::string_view keyword;
  ScriptOpcode opcode;
  int leastArguments;
};

inline constexpr std::array<TScriptKeyword, 12> kScriptKeywords = {{
    {"repeat", kOpRepeat, 2},
    {"param", kOpParam, 1},
    {"delay", kOpDelay, 1},
    {"keydown", kOpKeyDown, 1},
    {"keyup", kOpKeyUp, 1},
    {"mousedown", kOpMouseDown, 1},
    {"mouseup", kOpMouseUp, 1},
    {"pointer", kOpPointer, 2},
    {"wheel", kOpWheel, 1},
    {"consumer", kOpConsumer, 1},
    {"touch", kOpTouch, 2},
    {kScriptEndKeyword, kOpEnd, 0},
}};

// A dictionary from keyword to one integer of its kScriptKeywords row.
class TScriptDictionary {
 public:
  enum class Column { LeastArguments, Opcode };

  constexpr explicit TScriptDictionary(Column column) : column_(column) {}

  constexpr std::optional<int> Find(std::string_view keyword) const {
    for (const TScriptKeyword& row : kScriptKeywords) {
      if (row.keyword == keyword) {
        return column_ == Column::Opcode ? int{row.opcode} : row.leastArguments;
      }
    }
    return std::nullopt;
  }
  constexpr bool Contains(std::string_view keyword) const { return Find(keyword).has_value(); }

 private:
  Column column_;
};

inline constexpr TScriptDictionary ScriptArgCounts{TScriptDictionary::Column::LeastArguments};
inline constexpr TScriptDictionary ScriptOpcodes{TScriptDictionary::Column::Opcode};

// Whether the arguments of an instruction with this opcode satisfy its range rule.
// Only the values a rule names are checked; every other argument is accepted.
bool ScriptArgumentsInRange(int opcode, const TScriptArguments& arguments);

}  // namespace zek
