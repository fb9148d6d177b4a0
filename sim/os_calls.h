// The operating system routines that compiled programs call through the jump
// table: each handler reads its arguments from the stack as the calculator
// passes them (pushed right to left, the caller pops; the return address at
// (a7)) and leaves its result in d0, or in a0 for a pointer.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zub::sim {

class Machine;

struct OsCall {
  std::uint16_t offset;  // byte offset of the entry in the jump table
  const char* name;
  void (*handler)(Machine&);
};

std::span<const OsCall> OsCalls();

// The text of `bytes` in double quotes, with '"', '\' and bytes outside
// printable ASCII escaped (\xNN) so that a transcript line stays one line.
std::string Quote(std::string_view bytes);

// sprintf as the calculator's C library does it, where int is 16 bits:
// %d %i %u %x %X %c read a word, with l a long; %s a pointer; %% a '%';
// flags, width and precision as in C. False when an argument or a string
// cannot be read.
bool FormatCalc(Machine& machine, const std::string& format, std::uint32_t args, std::string& out);

}  // namespace zub::sim
