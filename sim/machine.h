// One run of a calculator program: the emulated 68000, the memory map, the
// operating system's stand-in, the ports, the clock and interrupts. A
// Machine owns everything of one run.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "assembler/source_map.h"
#include "sim/display_mix.h"
#include "sim/hardware.h"
#include "sim/heap.h"
#include "sim/keyboard.h"
#include "sim/loader.h"
#include "sim/m68k/cpu.h"
#include "sim/memory_map.h"
#include "sim/model.h"
#include "sim/screen.h"
#include "sim/source_lines.h"

namespace zub::sim {

struct OsCall;

struct RunOptions {
  Model model = Model::TI89;
  Generation hardware = Generation::Second;
  std::vector<int> keys;       // what ngetchx returns, in order
  std::vector<KeyHold> holds;  // keys held in the matrix
  std::uint64_t maxSteps = 200'000'000;
  std::string fontDir;  // where the PCF fonts are; empty: no text pixels
  // The program's source map: faults name their source line.
  std::optional<SourceMap> sourceMap;
  // Each source line, as it starts to run, goes to the transcript
  // ("At main.zub:12"), up to maxTraceLines of them.
  bool traceLines = false;
  std::uint64_t maxTraceLines = 1000;
  // Keys come while the program runs (Keyboard::pushKey): a key wait with
  // no key lasts until one comes instead of ending the run.
  bool liveKeys = false;
};

// Where a run that failed went wrong, when the source map names it.
struct FaultPlace {
  std::string module;  // as the compiler names it
  long line = 0;
  bool called = false;  // in a routine called from that line
};

struct RunResult {
  bool returned = false;     // the program returned to its caller
  std::string message;       // how the run ended, one line
  std::uint64_t steps = 0;   // instructions executed
  std::uint64_t cycles = 0;  // calculator clock periods
  // Heap blocks the program allocated and left when it returned.
  std::size_t blocksLeft = 0;
  std::uint32_t bytesLeft = 0;
};

// The registers the OS routines read and write.
enum class Reg { D0, D1, D2, D3, D4, D5, D6, D7, A0, A1, A2, A3, A4, A5, A6, A7, PC, SR };

// A timer of the OS (OSRegisterTimer and friends), counted in ticks.
struct OsTimer {
  bool active = false;
  std::uint64_t expiry = 0;
  std::uint64_t period = 0;
};

// What the OS routines keep between calls.
struct OsState {
  int font = 1;  // FontSetSys: 0 small, 1 medium, 2 large
  int contrast = 16;
  std::array<OsTimer, 8> timers{};
};

class Machine : private m68k::Host {
 public:
  Machine(const RunOptions& options, std::ostream& transcript);
  ~Machine() override;
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // False (with the reason) when the emulator could not be set up.
  bool ready(std::string& error) const;
  // Puts the program into the heap as the OS keeps a variable (size word,
  // then the image), relocated to where it lies.
  bool load(const Executable& program, std::string& error);
  RunResult run();
  // The same run in slices, for a host that runs it alongside other work:
  // begin() once (false, with result() saying why, when nothing can run),
  // then runFor() until running() is false, then result().
  bool begin();
  // Runs until `cycles` more clock periods of calculator time have passed
  // or the run ends.
  void runFor(std::uint64_t cycles);
  bool running() const { return state_ == State::Running; }
  RunResult result() const;
  // Ends a running program at the instruction it is at, as a fault at
  // that place does.
  void interrupt(const std::string& message);
  // The reason of the fault that ended the run (without where it
  // happened), and its source line when the map names one.
  const std::string& faultReason() const { return faultReason_; }
  const std::optional<FaultPlace>& faultPlace() const { return faultPlace_; }
  // Whether the program is in a key wait (ngetchx) now.
  bool waitingForKey() const { return waitingForKey_; }
  std::uint64_t cycles() const { return cpu_.cycles(); }
  // What a person sees now of the 240 x 128 pixels of the display memory
  // (four gray levels while an interrupt handler flips what is shown).
  Frame display() const;
  // What the display showed the last time the program waited for a key,
  // when the key came: the moment a person reads the screen. Empty when it
  // never waited.
  const std::optional<Frame>& displayAtLastKeyWait() const { return displayAtKeyWait_; }

  // For ngetchx: the processor waits (interrupts go on) for the time a
  // person takes to press a key, then returns to the caller with the next
  // key of the script in d0.
  void waitForKey();

  // For the OS routines.
  std::ostream& transcript() { return transcript_; }
  Screen& screen() { return screen_; }
  Heap& heap() { return heap_; }
  Keyboard& keyboard() { return keyboard_; }
  OsState& os() { return os_; }
  Model model() const { return options_.model; }
  Generation hardware() const { return options_.hardware; }
  const HardwareTiming& timing() const { return timing_; }
  std::uint64_t ticks() const { return cpu_.cycles() / timing_.tick; }
  std::uint32_t reg(Reg r) const;
  // Where the program's first instruction is, and its image's size.
  std::uint32_t programBase() const { return programBase_; }
  std::uint32_t programSize() const { return programSize_; }
  const std::optional<SourceMap>& sourceMap() const { return options_.sourceMap; }

  // Debugging. A run stops before the instruction at a breakpoint (absolute
  // addresses; they replace the ones set before): runFor() returns with
  // atBreakpoint() true and running() still true, and the next runFor() or
  // step() goes on from there.
  void setBreakpoints(std::vector<std::uint32_t> addresses);
  bool atBreakpoint() const { return atBreak_; }
  // One instruction, after the interrupts and frames due before it;
  // breakpoints do not stop it. False when no instruction ran (the run
  // ended, or a key wait only let time pass).
  bool step();
  void setReg(Reg r, std::uint32_t value);
  bool read8(std::uint32_t address, std::uint8_t& value) const;
  bool read16(std::uint32_t address, std::uint16_t& value) const;
  bool read32(std::uint32_t address, std::uint32_t& value) const;
  // A zero-terminated string of at most `limit` characters.
  bool readString(std::uint32_t address, std::string& out, std::size_t limit = 4096) const;
  // Writes to memory a program may write (RAM outside the protected first
  // page, or anywhere through the ghost window).
  bool writeBytes(std::uint32_t address, const std::uint8_t* data, std::size_t size);
  bool write16(std::uint32_t address, std::uint16_t value);
  bool write32(std::uint32_t address, std::uint32_t value);
  bool readable(std::uint32_t address, std::size_t size) const;
  bool writable(std::uint32_t address, std::size_t size) const;
  // Ends the run with an error line; where it happened is added from the
  // return address of the OS routine that calls this, or from the PC.
  void fail(const std::string& message);
  // Ends the run with an error line for the instruction at `pc`, or for
  // the call that returns to `pc` when `returnAddress` is set.
  void failAt(const std::string& message, std::uint32_t pc, bool returnAddress = false);
  // "0x00A01C (program+0x1C)".
  std::string where(std::uint32_t pc) const;
  // With a source map, "main.zub:12 (pc 0x00A01C, program+0x1C)"; without
  // one, or where no source line is known, where(pc).
  std::string whereInSource(std::uint32_t pc, bool returnAddress) const;

 private:
  enum class State { Running, Returned, Failed };

  // The processor's host: the ports and the memory that is not plain RAM or
  // ROM, the OS stubs, and the exceptions that end a run.
  bool read(std::uint32_t address, int size, std::uint32_t& value) override;
  bool write(std::uint32_t address, int size, std::uint32_t value) override;
  Action exception(m68k::Cpu& cpu, const m68k::ExceptionInfo& info) override;
  void hook(m68k::Cpu& cpu, std::uint32_t pc) override;
  void breakpoint(m68k::Cpu& cpu, std::uint32_t pc) override;

  void setUp();
  SourceLocation locate(std::uint32_t pc, bool returnAddress) const;
  void traceLine(std::uint32_t pc);
  std::string faultText(const m68k::ExceptionInfo& info) const;
  // The times the run loop keeps: auto-interrupt 1 and the LCD frames.
  void deliverDueEvents();
  void frameStarts();
  void interrupt1Due();
  void keyWaitStep(m68k::Cpu& cpu);
  // What the program left behind when it returned; false (and the run
  // failed) when the calculator would not survive it.
  bool checkReturn();
  bool grayscaleActive() const;
  std::uint32_t displayedAddress() const;
  const std::uint8_t* hostRead(std::uint32_t address, std::size_t size) const;

  RunOptions options_;
  std::ostream& transcript_;
  struct Free {
    void operator()(std::uint8_t* p) const;
  };
  std::unique_ptr<std::uint8_t, Free> ram_;
  std::unique_ptr<std::uint8_t, Free> rom_;
  std::array<std::uint8_t, 0x20> io_{};
  std::array<std::uint8_t, kIo2Size> io2_{};  // second generation only
  m68k::Cpu cpu_;
  std::string setupError_;

  Fonts fonts_;
  Screen screen_;
  Heap heap_;
  Keyboard keyboard_;
  OsState os_;
  std::vector<const OsCall*> osCalls_;  // jump table entry -> its routine, or null

  State state_ = State::Running;
  std::string message_;
  std::string faultReason_;
  std::optional<FaultPlace> faultPlace_;
  std::string setupFailure_;  // why begin() could not start the run
  std::optional<Frame> displayAtKeyWait_;
  const HardwareTiming& timing_;
  std::uint64_t nextInterrupt_ = 0;  // in clock periods
  std::uint64_t nextFrame_ = 0;
  std::uint64_t keyWaitEnd_ = 0;  // while the program waits for a key
  bool waitingForKey_ = false;
  bool atBreak_ = false;
  std::uint32_t programBase_ = 0;  // address of the first instruction
  std::uint32_t programSize_ = 0;
  std::uint32_t programBlock_ = 0;  // its heap block
  DisplayMix mix_;
  // --trace-lines: the code whose lines are traced, the line last written
  // and how many were.
  std::uint32_t traceEnd_ = 0;
  const SourceMap::Entry* traced_ = nullptr;
  std::uint64_t tracedLines_ = 0;
};

}  // namespace zub::sim
