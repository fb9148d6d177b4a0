// A 68000 interpreter: the plain MC68000 (no 68010+ instructions, no FPU),
// exact in its flags, exceptions and stack frames, counting time in clock
// cycles from the processor's timing tables.
//
// How to use it:
//
//   std::vector<std::uint8_t> ram(0x10000);            // big-endian bytes
//   zub::m68k::Cpu cpu;
//   cpu.map(0x000000, ram.size(), ram.data(), zub::m68k::Access::ReadWrite);
//   cpu.setD(0, 5);
//   cpu.setSr(0x2700);                                   // supervisor, masked
//   cpu.setA(7, 0x8000);                                 // the active stack
//   cpu.setPc(0x1000);
//   const zub::m68k::StopReason why = cpu.run({.instructions = 100});
//   std::uint32_t d0 = cpu.d(0);                          // and ram[] as stored
//
// Memory. The address bus has 24 bits: addresses are taken modulo 16 MB.
// map() puts host memory behind a range (4 KB granularity): the core reads
// and writes it directly. ReadOnly ranges are read directly and their writes
// go to Host::write (which may take them or refuse them). Everything not
// mapped goes to Host::read / Host::write; a false return is a bus error.
// Word and long accesses at odd addresses are address errors, as on the
// processor. Stores into code simply work: every instruction is decoded from
// what memory holds when it runs.
//
// Running. run() executes whole instructions until one of the budget's
// limits is reached (cycles and instructions counted from the call), the
// host asks for a stop, or an exception that the host wants to see ends the
// run. Pending interrupts are taken between instructions. STOP puts the
// processor to sleep until an interrupt above the mask arrives: with a cycle
// budget the sleep uses up the budget, without one run() returns Idle.
//
// Host. An optional Host object sees what the core cannot decide alone: the
// unmapped bus, exceptions (to end the run with a message, or let the
// program's own vectors handle them), hooked code addresses (routines of
// the host run when the program counter reaches them), and RESET.
//
// Where the manual leaves a result undefined the core gives one value:
// DIVU/DIVS overflow sets N and clears Z, a zero divisor leaves N and Z,
// CHK sets Z from Dn and clears V and C, ABCD/SBCD/NBCD set N from the
// result and V from the decimal correction. The program counter in a bus
// or address error frame is the address after the words the instruction
// had fetched (the 68000 stacks 2 to 10 bytes past the instruction). DIVU
// and DIVS take their time from the divide loop's steps; every other time
// is the timing tables' (no wait states, no extra read of MOVEM).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace zub::m68k {

constexpr std::uint32_t kAddressMask = 0x00FFFFFF;
constexpr unsigned kPageBits = 12;  // granularity of map() and hooks
constexpr std::uint32_t kPageSize = 1u << kPageBits;
constexpr std::uint32_t kPageCount = (kAddressMask + 1) >> kPageBits;

// Exception vector numbers of the 68000.
namespace vector {
constexpr int kResetSsp = 0;
constexpr int kResetPc = 1;
constexpr int kBusError = 2;
constexpr int kAddressError = 3;
constexpr int kIllegal = 4;
constexpr int kZeroDivide = 5;
constexpr int kChk = 6;
constexpr int kTrapv = 7;
constexpr int kPrivilege = 8;
constexpr int kTrace = 9;
constexpr int kLineA = 10;
constexpr int kLineF = 11;
constexpr int kSpurious = 24;
constexpr int kAutoVector1 = 25;  // levels 1..7: 25..31
constexpr int kTrap0 = 32;        // TRAP #0..#15: 32..47
}  // namespace vector

// Status register bits.
namespace sr {
constexpr std::uint16_t kC = 0x0001;
constexpr std::uint16_t kV = 0x0002;
constexpr std::uint16_t kZ = 0x0004;
constexpr std::uint16_t kN = 0x0008;
constexpr std::uint16_t kX = 0x0010;
constexpr std::uint16_t kMask = 0x0700;  // interrupt mask, bits 8-10
constexpr std::uint16_t kS = 0x2000;     // supervisor
constexpr std::uint16_t kT = 0x8000;     // trace
constexpr std::uint16_t kImplemented = 0xA71F;
}  // namespace sr

enum class Access : std::uint8_t { ReadWrite, ReadOnly };

// The programmer's model. A7 is the stack of the current mode: usp or ssp.
struct Registers {
  std::array<std::uint32_t, 8> d{};
  std::array<std::uint32_t, 7> a{};  // A0-A6
  std::uint32_t usp = 0;
  std::uint32_t ssp = 0;
  std::uint32_t pc = 0;
  std::uint16_t sr = sr::kS | sr::kMask;
};

// Limits of one run(), counted from the call.
struct Budget {
  static constexpr std::uint64_t kNone = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t cycles = kNone;
  std::uint64_t instructions = kNone;
};

enum class StopReason : std::uint8_t {
  Cycles,        // the cycle budget is used up
  Instructions,  // the instruction budget is used up
  Requested,     // Cpu::requestStop() (from a host callback)
  Exception,     // Host::exception() said Stop: see Cpu::lastException()
  Idle,          // stopped by STOP, no interrupt can come, no cycle budget
  Halted,        // a bus or address error while building a group 0 frame
};

// An exception as the processor starts it.
struct ExceptionInfo {
  int vector = 0;
  // The instruction that caused it (for interrupts and trace: the address
  // where the program goes on afterwards).
  std::uint32_t pc = 0;
  std::uint16_t opcode = 0;  // the instruction's first word (IR)
  // Bus and address errors: the access that failed.
  std::uint32_t address = 0;
  bool write = false;
  bool instructionFetch = false;
  std::uint8_t size = 0;  // 1, 2 or 4 bytes
  // The group 0 frame's first word: R/W (bit 4, 1 = read), I/N (bit 3,
  // 1 = not an instruction fetch), function code (bits 0-2).
  std::uint16_t accessWord = 0;
};

class Cpu;
namespace detail {
struct State;
}

class Host {
 public:
  virtual ~Host() = default;
  // Accesses outside mapped memory (and writes to ReadOnly memory). size is
  // 1 or 2 (longs come as two words, as on the bus). False: bus error.
  virtual bool read(std::uint32_t address, int size, std::uint32_t& value);
  virtual bool write(std::uint32_t address, int size, std::uint32_t value);
  enum class Action { Take, Stop };
  // Called as an exception starts, before anything is stacked. Take: the
  // processor handles it through its vector. Stop: run() returns
  // StopReason::Exception with the program counter at info.pc and the
  // other registers as the instruction left them. Interrupts come here too.
  virtual Action exception(Cpu& cpu, const ExceptionInfo& info);
  // The program counter reached a hooked address (addHook), before the
  // instruction there runs. The host may change registers (also the program
  // counter: the core then goes on there) and may requestStop().
  virtual void hook(Cpu& cpu, std::uint32_t pc);
  // The RESET instruction.
  virtual void reset(Cpu& cpu);
  // The program counter reached a breakpoint (Cpu::setBreakpoints), before
  // the instruction there runs; run() then returns Requested with the
  // program counter at the breakpoint.
  virtual void breakpoint(Cpu& cpu, std::uint32_t pc);
};

class Cpu {
 public:
  Cpu();
  ~Cpu();
  Cpu(const Cpu&) = delete;
  Cpu& operator=(const Cpu&) = delete;

  void setHost(Host* host);
  // Host memory (size bytes, big-endian as the processor sees it) behind
  // [base, base + size); base and size multiples of kPageSize.
  void map(std::uint32_t base, std::uint32_t size, std::uint8_t* memory, Access access);
  void unmap(std::uint32_t base, std::uint32_t size);
  // Host::hook is called when the program counter reaches an address in
  // [begin, end).
  void addHook(std::uint32_t begin, std::uint32_t end);
  // Where the program stops before the instruction runs (Host::breakpoint):
  // instruction addresses in mapped memory; replaces the ones set before.
  // Code the program changes on a page with a breakpoint runs as it was
  // when the breakpoints were set.
  void setBreakpoints(std::vector<std::uint32_t> addresses);
  // The next instruction at `address` runs even when a breakpoint is
  // there (resuming from the stop at it).
  void passBreakpoint(std::uint32_t address);

  // The processor's reset: supervisor mode, mask 7, SSP and PC from
  // addresses 0 and 4; cycles and instructions counters kept.
  void reset();

  StopReason run(const Budget& budget = {});
  // From a host callback: run() returns Requested when the current
  // instruction is done (at once from hook()).
  void requestStop();

  // Interrupt request on the given level (1-7, autovectored). It stays
  // pending until the processor takes it (level above the mask, or 7).
  void interrupt(int level);
  void clearInterrupt();
  int pendingInterrupt() const;
  // True after STOP until an interrupt or trace wakes the processor.
  bool sleeping() const;

  std::uint64_t cycles() const;
  std::uint64_t instructions() const;
  // Time spent elsewhere (e.g. by a host routine standing in for code).
  void addCycles(std::uint64_t n);

  const ExceptionInfo& lastException() const;

  // Registers. A7 and setA(7) are the stack of the current mode.
  std::uint32_t d(int n) const;
  std::uint32_t a(int n) const;
  void setD(int n, std::uint32_t v);
  void setA(int n, std::uint32_t v);
  std::uint32_t pc() const;
  void setPc(std::uint32_t v);
  std::uint16_t sr() const;
  // Switches the stacks when S changes; wakes nothing by itself.
  void setSr(std::uint16_t v);
  std::uint32_t usp() const;
  std::uint32_t ssp() const;
  void setUsp(std::uint32_t v);
  void setSsp(std::uint32_t v);
  Registers registers() const;
  void setRegisters(const Registers& r);

  // Memory as the program sees it, without exceptions or timing (mapped
  // memory directly, the rest through the host): false where nothing
  // answers. Writes to ReadOnly memory go to the host.
  bool peek8(std::uint32_t address, std::uint8_t& v) const;
  bool peek16(std::uint32_t address, std::uint16_t& v) const;
  bool peek32(std::uint32_t address, std::uint32_t& v) const;
  bool poke8(std::uint32_t address, std::uint8_t v);
  bool poke16(std::uint32_t address, std::uint16_t v);
  bool poke32(std::uint32_t address, std::uint32_t v);

 private:
  friend struct detail::State;
  std::unique_ptr<detail::State> s_;
};

}  // namespace zub::m68k
