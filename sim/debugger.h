// Debugging a program at its source lines: breakpoints, stepping by line,
// the call stack and the values of variables, read from the simulated
// memory through the program's source map. The engine drives a Machine
// that its owner made and loaded; zubsim --debug and the IDE both use it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assembler/source_map.h"
#include "sim/machine.h"

namespace zub::sim {

// A frame of the call stack.
struct DebugFrame {
  const SourceMap::Routine* routine = nullptr;
  int module = -1;  // where it is: the current line, or the line of its call
  long line = 0;
  std::uint32_t base = 0;  // the frame base (absolute); 0 when not known
  long depth = -1;         // the frame's stack bytes in use there (-1: not known)
  long localsDepth = -1;   // the bytes of Locals in use there
};

// A variable's value as the debugger shows it.
struct DebugValue {
  std::string name;  // as the map names it ("p.x" for a member)
  std::string type;
  std::string text;                 // the value written out ("12", "\"abc\"", "{x = 1, y = 2}")
  std::vector<DebugValue> members;  // of a record
  bool editable = false;            // Integer, Long or String with storage that can be written
};

struct Breakpoint {
  int number = 0;
  int module = -1;
  long line = 0;       // the line it stops at (the first line with code at or after the one asked for)
  long askedLine = 0;  // the line it was set on
  bool enabled = true;
  long hits = 0;
  std::vector<std::uint32_t> offsets;  // where its line's code ranges start
};

// Why the program is paused, or how it ended.
struct DebugStop {
  enum class Kind { None, Started, Breakpoint, Step, Finish, Until, Paused, Returned, Faulted };
  Kind kind = Kind::None;
  int breakpoint = 0;           // Kind::Breakpoint: its number
  std::string finishedRoutine;  // Kind::Finish: the routine that returned
};

class Debugger {
 public:
  // `machine` has the program loaded and its source map in its options;
  // begin() was not called yet.
  explicit Debugger(Machine& machine);

  // Whether the map carries what stepping and variables need (maps that
  // zubc --map writes from this version on); the reason when not.
  bool usable(std::string& why) const;
  const SourceMap& map() const { return map_; }

  // Breakpoints. `where` is FILE:LINE, LINE (in the module of the selected
  // frame, or the first module), or a routine's name (its first line of
  // code). The number of the new breakpoint, or 0 with the reason.
  int addBreakpoint(std::string_view where, std::string& error);
  int addBreakpoint(int module, long line, std::string& error);
  bool deleteBreakpoint(int number);
  void deleteAllBreakpoints();
  bool enableBreakpoint(int number, bool enabled);
  const std::vector<Breakpoint>& breakpoints() const { return breakpoints_; }
  // The breakpoints of another debugger of the same program (a new run),
  // numbers and counts kept.
  void takeBreakpoints(const Debugger& other);
  // The first line at or after `line` of `module` that has code a stop can
  // be at (a routine's header line gives its first line of code), or 0.
  long lineWithCode(int module, long line) const;

  // Running. start() begins the run and goes to the program's first line
  // (a pause of kind Started); then each command is carried out by
  // advance(), which runs at most `cycles` clock periods and returns true
  // when the program paused or ended.
  enum class Command { Continue, Step, Next, Finish, Until };
  // With `pauseAtFirstLine` the run pauses at the first line (kind
  // Started) even without a breakpoint there.
  bool start(std::string& error, bool pauseAtFirstLine = false);
  // False with the reason when the command cannot run now ("The program is
  // not being run.", "\"finish\" not meaningful in the outermost frame.").
  bool command(Command command, std::string& error, long untilLine = 0);
  bool advance(std::uint64_t cycles);
  // Stops a running command where the program is (a pause of kind Paused).
  void pause();
  bool started() const { return started_; }
  bool paused() const { return started_ && motion_ == Motion::None && machine_.running(); }
  bool ended() const { return started_ && !machine_.running(); }
  // Whether variables can be read: paused, or ended in a fault (what the
  // fault left).
  bool inspectable() const {
    return started_ && motion_ == Motion::None && (machine_.running() || !machine_.result().returned);
  }
  const DebugStop& stop() const { return stop_; }

  // Where the program is: the frames, innermost first. While paused, and
  // after a fault (the frames the fault left).
  std::vector<DebugFrame> backtrace() const;
  // The frames of a program stopped in the middle of a line (a fault, a
  // pause, a key wait): the line the fault report names, the frames from
  // the return addresses on the stack.
  std::vector<DebugFrame> faultFrames() const;
  // The frame `print` and `info locals` look at (0: innermost).
  std::size_t selectedFrame() const { return selected_; }
  bool selectFrame(std::size_t frame);
  // "Ratio (calc.zub:7)".
  std::string describe(const DebugFrame& frame) const;
  std::string place(int module, long line) const;

  // Values, in the selected frame.
  std::vector<DebugValue> parameters(std::size_t frame) const;
  std::vector<DebugValue> locals(std::size_t frame) const;
  std::vector<DebugValue> globals() const;
  // NAME or record.member: the selected frame's parameters and Locals, then
  // the Publics; case does not matter. nullopt with gdb's message when
  // there is no such variable.
  std::optional<DebugValue> value(std::string_view name, std::string& error) const;
  // Writes an Integer, Long or String variable: a decimal number, or a
  // text (in double quotes or not) of at most 49 characters.
  bool setValue(std::string_view name, std::string_view text, std::string& error);

 private:
  enum class Motion { None, Starting, Stepping, Running };
  struct Watch {
    std::uint32_t address = 0;  // a temporary breakpoint
    std::uint32_t spAbove = 0;  // counts only when the stack pointer is above this
  };

  std::uint32_t base() const { return machine_.programBase(); }
  std::uint32_t codeEnd() const;
  // The offset of `pc` in the program's own code, or nullopt.
  std::optional<std::uint32_t> codeOffset(std::uint32_t pc) const;
  // The map entry where a stop can be: a line of a routine's body (not
  // its header's prologue or epilogue code).
  const SourceMap::Entry* stopEntry(std::uint32_t offset) const;
  // The frame's stack bytes in use at `offset` when the program is at a
  // place the map knows (the start of a line's code, where a call returns,
  // a jump into a line); -1 otherwise.
  long depthAt(std::uint32_t offset) const;
  DebugFrame frameAt(std::uint32_t offset, std::uint32_t sp) const;
  // The frame of the routine that called `frame`, from the return address
  // at its base.
  std::optional<DebugFrame> callerOf(const DebugFrame& frame) const;

  void setMachineBreakpoints();
  bool atUserBreakpoint(std::uint32_t pc, int& number) const;
  // One instruction of a stepping command; true when the command ends.
  bool stepOnce();
  // Whether the program at `pc` has left the line the command started on.
  // Whether the depth at `offset` is known exactly: the start of a code
  // range, or where a call returns.
  bool exactPlace(std::uint32_t offset) const;
  bool leftStart(std::uint32_t offset, std::uint32_t previousPc, const DebugFrame& frame) const;
  void finishCommand(DebugStop::Kind kind, int breakpoint = 0);
  void runFast(std::vector<Watch> watches);

  const DebugValue* findIn(const std::vector<DebugValue>& values, std::string_view name) const;
  DebugValue readVariable(const SourceMap::Variable& variable, std::uint32_t address, bool indirect,
                          const std::vector<const SourceMap::Variable*>& scope, std::uint32_t frameBase,
                          bool isPublic, int nesting) const;
  std::vector<DebugValue> frameValues(std::size_t frame, bool params) const;

  Machine& machine_;
  const SourceMap& map_;
  std::vector<Breakpoint> breakpoints_;
  int nextNumber_ = 1;
  bool started_ = false;
  Motion motion_ = Motion::None;
  Command command_ = Command::Continue;
  DebugStop stop_;
  std::size_t selected_ = 0;
  std::uint32_t mainBase_ = 0;  // MAIN's frame base, known from its first line on

  // The command being carried out: where it started.
  int startModule_ = -1;
  long startLine_ = 0;
  std::uint32_t startBase_ = 0;
  std::uint32_t startOffset_ = 0;
  long untilLine_ = 0;
  std::uint64_t steps_ = 0;  // single steps of a Continue before it runs at full speed
  std::vector<Watch> watches_;
  bool startPaused_ = false;
};

// The first line at or after `line` of `module` where the program can stop
// (a routine's header line gives its first line of code); 0 when none.
long LineWithCode(const SourceMap& map, int module, long line);

// Formats a String's bytes: in double quotes with C escapes; `cut` adds the
// mark of a String without its zero byte in its storage.
std::string QuoteString(std::string_view bytes, bool cut);

// The call stack of a run that ended in a fault, for the lines after the
// error: "m2.zub:6: divide by zero in Ratio", "  called from m1.zub:4 in
// MAIN". Empty when the map does not say.
std::vector<std::string> FaultCallStack(Machine& machine);

}  // namespace zub::sim
