// The state of one assembly run: label table, relocation list, usage flags,
// pass indicator, current address and size of the last instruction. The
// passes and the instruction encoder share it; it is created per run and
// passed explicitly.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "assembler/assembler.h"
#include "translator/message_log.h"

namespace zub {

// Every address of a program lies in the 32 KB that signed 16-bit offsets
// reach. Labels never reach the executable: their table grows as the
// listing needs. Each relocation patches a 32-bit field of the image, so
// no program that fits has more than a quarter of the range in fields.
constexpr int kAddressRange = 32768;
constexpr int kMaxRelocations = kAddressRange / 4;

enum class Pass { First, Second };

// One entry of the relocation table: a 32-bit field of the image that holds
// a label's offset from the program start, to which the loader adds the
// program's address.
struct Relocation {
  int target = 0;  // the label's address
  int field = 0;   // offset of the 32-bit field in the image
};

struct AsmState {
  explicit AsmState(MessageLog& messageLog) : log(messageLog) {}

  MessageLog& log;
  std::vector<Label> labels;            // in order of definition
  std::vector<Relocation> relocations;  // in order of creation, at most kMaxRelocations
  bool randUsed = false;
  bool grayUsed = false;
  bool longMulUsed = false;
  bool longDivUsed = false;
  std::array<bool, 3> spritesUsed{};  // in the order of kSpriteRoutines
  Pass pass = Pass::First;
  int address = 0;          // address of the instruction being encoded
  int instructionSize = 0;  // bytes of the instruction last encoded
  int errorCount = 0;
  bool relocationTableFull = false;  // the overflow has been reported
  // Errors are not reported: set once the program has passed the address
  // range, where offsets no longer reach and every message would be a
  // consequence of that one.
  bool silent = false;

  // First definition of every name, for FindSymbol.
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, int, NameHash, std::equal_to<>> firstDefinition;
};

// Appends (name, address) to the label table.
void DefineLabel(AsmState& state, std::string_view name, int address);

// The first label defined with exactly this name, or nullptr.
const Label* FindSymbol(const AsmState& state, std::string_view name);

// Appends a relocation entry; when the list is full, reports the first
// overflow (naming the line) as an error and drops the entry.
void AddRelocation(AsmState& state, int target, int field, std::string_view line);

// One error line in the log, counted in errorCount.
void ReportError(AsmState& state, const std::string& text);

}  // namespace zub
