// The processor's state as the instruction handlers work on it, and the
// memory map's page tables. Internal to the core: users go through Cpu.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "sim/m68k/cpu.h"

namespace zub::m68k::detail {

struct State;
// One instruction: the handler of an opcode word, given the word.
using Handler = void (*)(State&, std::uint32_t op);

struct HookRange {
  std::uint32_t begin, end;
};

struct State {
  // D0-D7 then A0-A7 (A7 the stack of the current mode), so that the
  // register field of an index word selects directly.
  std::uint32_t r[16] = {};
  std::uint32_t pc = 0;
  std::uint32_t otherSp = 0;  // the stack pointer of the other mode
  // T, S and the interrupt mask as in the status register's upper byte;
  // the condition codes one a byte, 0 or 1.
  std::uint16_t srHigh = sr::kS | sr::kMask;
  std::uint8_t n = 0, z = 0, v = 0, c = 0, x = 0;

  // The instruction being executed: its address and first word.
  std::uint32_t instrPc = 0;
  std::uint16_t ir = 0;

  std::uint64_t cycles = 0;
  std::uint64_t instructions = 0;
  // The run loop goes on while cycles < cycleTarget and instructions <
  // instructionLimit. cycleTarget is cycleLimit, or 0 when something needs
  // the outer loop's attention (an interrupt, a new status register, a stop).
  std::uint64_t cycleTarget = 0;
  std::uint64_t cycleLimit = 0;
  std::uint64_t instructionLimit = 0;

  int pendingLevel = 0;
  bool nmiPending = false;
  bool sleeping = false;
  bool halted = false;
  bool stopRequested = false;
  bool exceptionStop = false;  // the host ended the run at an exception
  bool inException = false;    // building an exception frame
  bool inGroup0 = false;       // ... of a bus or address error
  bool noTrace = false;        // the instruction ended in a group 1 exception
  ExceptionInfo lastException{};

  Host* host = nullptr;
  Cpu* cpu = nullptr;
  const Handler* table = nullptr;

  // Per 4 KB page: the host memory to read and write directly (null: through
  // the host), and whether instruction fetches go the slow way (unmapped or
  // hooked pages).
  std::uint8_t* readPage[kPageCount] = {};
  std::uint8_t* writePage[kPageCount] = {};
  const std::uint8_t* fetchPage[kPageCount] = {};
  bool hooked[kPageCount] = {};
  std::vector<HookRange> hooks;

  // Breakpoints (sorted addresses). A page that holds one is fetched from
  // a copy of it with kBreakOpcode at each breakpoint, and the copy of the
  // decode table sends that opcode to the breakpoint handler: no cost where
  // no breakpoint is met.
  std::vector<std::uint32_t> breakpoints;
  std::map<std::uint32_t, std::unique_ptr<std::uint8_t[]>> breakPages;  // page number -> copy
  std::unique_ptr<Handler[]> breakTable;
  std::uint32_t passBreak = 1;  // the breakpoint to run over once (odd: none)

  std::uint16_t sr() const { return std::uint16_t(srHigh | x << 4 | n << 3 | z << 2 | v << 1 | c); }
  void setCcr(std::uint32_t ccr) {
    x = (ccr >> 4) & 1;
    n = (ccr >> 3) & 1;
    z = (ccr >> 2) & 1;
    v = (ccr >> 1) & 1;
    c = ccr & 1;
  }
  // The whole status register: switches stacks when S changes, and lets
  // the run loop look at interrupts and trace before the next instruction.
  void setSr(std::uint32_t value) {
    const std::uint16_t high = std::uint16_t(value & sr::kImplemented & 0xFF00);
    if ((high ^ srHigh) & sr::kS) {
      const std::uint32_t sp = r[15];
      r[15] = otherSp;
      otherSp = sp;
    }
    srHigh = high;
    setCcr(value);
    cycleTarget = 0;
  }
  bool supervisor() const { return (srHigh & sr::kS) != 0; }
  int mask() const { return (srHigh >> 8) & 7; }
  // Ends the current run loop after this instruction.
  void attention() { cycleTarget = 0; }
};

// The decode table: one handler for each of the 65,536 opcode words.
const Handler* DecodeTable();

}  // namespace zub::m68k::detail
