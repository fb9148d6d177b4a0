#include "sim/debugger.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

#include "sim/memory_map.h"
#include "translator/message_log.h"

namespace zub::sim {
namespace {

constexpr std::size_t kStringPlace = 50;  // bytes of a String's storage
constexpr int kMaxRecordNesting = 16;
constexpr std::size_t kMaxFrames = 4096;
// How far up the stack the return address of the innermost routine is
// looked for when the program stopped in the middle of a line.
constexpr std::uint32_t kFrameSearch = 0x8000;
// Single steps of a continue before it runs at full speed: enough to leave
// the line it starts on, few enough to cost nothing.
constexpr std::uint64_t kContinueSteps = 10000;

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string Hex(std::uint32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%06X", value);
  return buffer;
}

bool ParseLong(std::string_view text, long long& out) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty()) return false;
  const bool negative = text.front() == '-';
  if (negative || text.front() == '+') text.remove_prefix(1);
  unsigned long long magnitude = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  if (ec != std::errc() || end != text.data() + text.size() || magnitude > (1ull << 32)) return false;
  out = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
  return true;
}

bool IsRecordMember(std::string_view name) {
  return name.find('.') != std::string_view::npos;
}

}  // namespace

std::string QuoteString(std::string_view bytes, bool cut) {
  std::string out = "\"";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (byte < 32 || byte >= 127) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\x%02X", byte);
      out += buffer;
    } else {
      out += c;
    }
  }
  out += '"';
  if (cut) out += "... (cut: no end in its " + std::to_string(kStringPlace) + " bytes)";
  return out;
}

Debugger::Debugger(Machine& machine) : machine_(machine), map_(*machine.sourceMap()) {}

bool Debugger::usable(std::string& why) const {
  if (!machine_.sourceMap()) {
    why = "no source map";
    return false;
  }
  if (!map_.debuggable()) {
    why = "the source map has no routines: it was written by an older zubc, compile again with --map";
    return false;
  }
  return true;
}

std::uint32_t Debugger::codeEnd() const {
  return map_.entries.empty() ? 0 : map_.entries.back().offset;
}

std::optional<std::uint32_t> Debugger::codeOffset(std::uint32_t pc) const {
  if (pc < base() || pc - base() >= codeEnd()) return std::nullopt;
  return pc - base();
}

const SourceMap::Entry* Debugger::stopEntry(std::uint32_t offset) const {
  const SourceMap::Entry* entry = map_.find(offset);
  const SourceMap::Routine* routine = map_.routineAt(offset);
  if (!entry || !routine) return nullptr;
  if (entry->module == routine->module && entry->line == routine->firstLine) return nullptr;
  return entry;
}

long Debugger::depthAt(std::uint32_t offset) const {
  if (const SourceMap::Call* call = map_.callReturningTo(offset)) return call->depth;
  if (const SourceMap::Entry* entry = map_.find(offset)) return entry->depth;
  return -1;
}

DebugFrame Debugger::frameAt(std::uint32_t offset, std::uint32_t sp) const {
  DebugFrame frame;
  frame.routine = map_.routineAt(offset);
  if (const SourceMap::Entry* entry = map_.find(offset)) {
    frame.module = entry->module;
    frame.line = entry->line;
    frame.localsDepth = entry->depth;
  }
  frame.depth = depthAt(offset);
  if (frame.depth >= 0) frame.base = sp + std::uint32_t(frame.depth);
  return frame;
}

std::optional<DebugFrame> Debugger::callerOf(const DebugFrame& frame) const {
  if (!frame.routine || frame.base == 0 || frame.routine->name == "MAIN") return std::nullopt;
  std::uint32_t returnAddress = 0;
  if (!machine_.read32(frame.base, returnAddress) || returnAddress <= base()) return std::nullopt;
  const std::uint32_t offset = returnAddress - base();
  const SourceMap::Call* call = map_.callReturningTo(offset);
  if (!call || call->routine != frame.routine->name) return std::nullopt;
  DebugFrame caller;
  caller.routine = map_.routineAt(offset - 1);
  if (const SourceMap::Entry* entry = map_.find(offset - 1)) {
    caller.module = entry->module;
    caller.line = entry->line;
    caller.localsDepth = entry->depth;
  }
  caller.depth = call->depth;
  caller.base = frame.base + 4 + std::uint32_t(call->depth);
  if (!caller.routine) return std::nullopt;
  return caller;
}

// Where a run stopped in the middle of a line (a fault, a pause, a key
// wait): the line as the fault report finds it, the frame base from the
// return address of a call of that routine nearest the top of the stack.
std::vector<DebugFrame> Debugger::faultFrames() const {
  std::vector<DebugFrame> frames;
  const std::uint32_t sp = machine_.reg(Reg::A7);
  const SourceLocation location = LocateSource(
      map_, base(), machine_.reg(Reg::PC), sp, kStackTop,
      [this](std::uint32_t address, std::uint16_t& value) { return machine_.read16(address, value); });
  if (!location.entry) return frames;
  DebugFrame frame;
  frame.routine = map_.routineAt(location.entry->offset);
  frame.module = location.entry->module;
  frame.line = location.entry->line;
  frame.localsDepth = location.entry->depth;
  if (!frame.routine) return frames;
  if (frame.routine->name == "MAIN") {
    frame.base = mainBase_;
  } else {
    const std::uint32_t limit = std::min<std::uint64_t>(kStackTop, std::uint64_t(sp) + kFrameSearch);
    for (std::uint32_t at = sp & ~1u; at + 4 <= limit; at += 2) {
      std::uint32_t value = 0;
      if (!machine_.read32(at, value) || value <= base()) continue;
      const SourceMap::Call* call = map_.callReturningTo(value - base());
      if (call && call->routine == frame.routine->name) {
        frame.base = at;
        break;
      }
    }
  }
  frames.push_back(frame);
  while (frames.size() < kMaxFrames)
    if (auto caller = callerOf(frames.back()))
      frames.push_back(*caller);
    else
      break;
  return frames;
}

std::vector<DebugFrame> Debugger::backtrace() const {
  if (!machine_.sourceMap() || !map_.debuggable()) return {};
  if (!machine_.running()) {
    if (machine_.result().returned || !started_) return {};
    return faultFrames();
  }
  if (!started_ || motion_ != Motion::None) return {};
  const std::uint32_t pc = machine_.reg(Reg::PC);
  const auto offset = codeOffset(pc);
  if (stop_.kind == DebugStop::Kind::Paused || !offset || !stopEntry(*offset)) return faultFrames();
  std::vector<DebugFrame> frames{frameAt(*offset, machine_.reg(Reg::A7))};
  if (frames[0].base == 0) return faultFrames();
  while (frames.size() < kMaxFrames)
    if (auto caller = callerOf(frames.back()))
      frames.push_back(*caller);
    else
      break;
  return frames;
}

bool Debugger::selectFrame(std::size_t frame) {
  if (frame >= backtrace().size()) return false;
  selected_ = frame;
  return true;
}

std::string Debugger::place(int module, long line) const {
  if (module < 0 || std::size_t(module) >= map_.modules.size()) return "?";
  return ShowControls(map_.modules[std::size_t(module)]) + ":" + std::to_string(line);
}

std::string Debugger::describe(const DebugFrame& frame) const {
  return (frame.routine ? frame.routine->name : std::string("??")) + " (" + place(frame.module, frame.line) +
         ")";
}

// Breakpoints ---------------------------------------------------------------

long Debugger::lineWithCode(int module, long line) const {
  return LineWithCode(map_, module, line);
}

int Debugger::addBreakpoint(int module, long line, std::string& error) {
  if (module < 0 || std::size_t(module) >= map_.modules.size()) {
    error = "No such module.";
    return 0;
  }
  const long at = lineWithCode(module, line);
  if (at == 0) {
    error =
        "No line " + std::to_string(line) + " with code in \"" + map_.modules[std::size_t(module)] + "\".";
    return 0;
  }
  Breakpoint breakpoint;
  breakpoint.number = nextNumber_++;
  breakpoint.module = module;
  breakpoint.line = at;
  breakpoint.askedLine = line;
  for (const SourceMap::Entry& entry : map_.entries)
    if (entry.module == module && entry.line == at && stopEntry(entry.offset))
      breakpoint.offsets.push_back(entry.offset);
  breakpoints_.push_back(std::move(breakpoint));
  if (motion_ == Motion::Running) setMachineBreakpoints();
  return breakpoints_.back().number;
}

int Debugger::addBreakpoint(std::string_view where, std::string& error) {
  while (!where.empty() && where.front() == ' ') where.remove_prefix(1);
  while (!where.empty() && where.back() == ' ') where.remove_suffix(1);
  if (where.empty()) {
    error = "Argument required (a line, FILE:LINE or a routine).";
    return 0;
  }
  const std::size_t colon = where.rfind(':');
  const std::string_view lineText = colon == std::string_view::npos ? where : where.substr(colon + 1);
  long long line = 0;
  if (ParseLong(lineText, line) && line > 0 && line <= 0x7FFFFFFF) {
    int module = -1;
    if (colon != std::string_view::npos) {
      module = map_.moduleIndex(where.substr(0, colon));
      if (module < 0) {
        error = "No source file named " + std::string(where.substr(0, colon)) + ".";
        return 0;
      }
    } else {
      const auto frames = paused() ? backtrace() : std::vector<DebugFrame>{};
      if (selected_ < frames.size()) module = frames[selected_].module;
      for (const SourceMap::Routine& r : map_.routines)
        if (module < 0 && r.name == "MAIN") module = r.module;
      if (module < 0) module = 0;
    }
    return addBreakpoint(module, long(line), error);
  }
  for (const SourceMap::Routine& routine : map_.routines)
    if (SameName(routine.name, where)) return addBreakpoint(routine.module, routine.firstLine, error);
  error = "Function \"" + std::string(where) + "\" not defined.";
  return 0;
}

bool Debugger::deleteBreakpoint(int number) {
  const auto at = std::find_if(breakpoints_.begin(), breakpoints_.end(),
                               [&](const Breakpoint& b) { return b.number == number; });
  if (at == breakpoints_.end()) return false;
  breakpoints_.erase(at);
  if (motion_ == Motion::Running) setMachineBreakpoints();
  return true;
}

void Debugger::deleteAllBreakpoints() {
  breakpoints_.clear();
  if (motion_ == Motion::Running) setMachineBreakpoints();
}

bool Debugger::enableBreakpoint(int number, bool enabled) {
  for (Breakpoint& b : breakpoints_)
    if (b.number == number) {
      b.enabled = enabled;
      if (motion_ == Motion::Running) setMachineBreakpoints();
      return true;
    }
  return false;
}

void Debugger::takeBreakpoints(const Debugger& other) {
  breakpoints_ = other.breakpoints_;
  nextNumber_ = other.nextNumber_;
}

void Debugger::setMachineBreakpoints() {
  std::vector<std::uint32_t> addresses;
  if (motion_ == Motion::Running || motion_ == Motion::Starting) {
    for (const Breakpoint& b : breakpoints_)
      if (b.enabled)
        for (const std::uint32_t offset : b.offsets) addresses.push_back(base() + offset);
    for (const Watch& w : watches_) addresses.push_back(w.address);
  }
  machine_.setBreakpoints(std::move(addresses));
}

bool Debugger::atUserBreakpoint(std::uint32_t pc, int& number) const {
  const auto offset = codeOffset(pc);
  if (!offset) return false;
  for (const Breakpoint& b : breakpoints_)
    if (b.enabled && std::find(b.offsets.begin(), b.offsets.end(), *offset) != b.offsets.end()) {
      number = b.number;
      return true;
    }
  return false;
}

// Running -------------------------------------------------------------------

bool Debugger::start(std::string& error, bool pauseAtFirstLine) {
  if (started_) {
    error = "The program is already running.";
    return false;
  }
  if (!usable(error)) return false;
  if (!machine_.begin()) {
    error = machine_.result().message;
    return false;
  }
  started_ = true;
  startPaused_ = pauseAtFirstLine;
  const SourceMap::Routine* main = nullptr;
  for (const SourceMap::Routine& r : map_.routines)
    if (r.name == "MAIN") main = &r;
  std::vector<Watch> first;
  if (main)
    for (const SourceMap::Entry& entry : map_.entries)
      if (entry.offset >= main->start && entry.offset < main->end && stopEntry(entry.offset)) {
        first.push_back({base() + entry.offset, 0});
        break;
      }
  command_ = Command::Continue;
  runFast(std::move(first));
  motion_ = Motion::Starting;
  setMachineBreakpoints();
  return true;
}

bool Debugger::command(Command command, std::string& error, long untilLine) {
  if (!started_ || !machine_.running()) {
    error = "The program is not being run.";
    return false;
  }
  if (motion_ != Motion::None) {
    error = "The program is running.";
    return false;
  }
  const std::vector<DebugFrame> frames = backtrace();
  if (frames.empty() && command != Command::Continue) {
    error = "The program is not at a line of its own.";
    return false;
  }
  const DebugFrame here = frames.empty() ? DebugFrame{} : frames[0];
  startModule_ = here.module;
  startLine_ = here.line;
  startBase_ = here.base;
  startOffset_ = machine_.reg(Reg::PC) - base();
  command_ = command;
  steps_ = 0;
  selected_ = 0;
  switch (command) {
    case Command::Step:
    case Command::Next:
    case Command::Continue:
      watches_.clear();
      motion_ = Motion::Stepping;
      setMachineBreakpoints();
      return true;
    case Command::Finish: {
      std::uint32_t returnAddress = 0;
      if (!here.routine || here.routine->name == "MAIN" || here.base == 0 ||
          !machine_.read32(here.base, returnAddress)) {
        error = "\"finish\" not meaningful in the outermost frame.";
        return false;
      }
      runFast({{returnAddress, here.base}});
      return true;
    }
    case Command::Until: {
      const long line = lineWithCode(here.module, untilLine);
      if (line == 0) {
        error = "No line " + std::to_string(untilLine) + " with code in this module.";
        return false;
      }
      untilLine_ = line;
      std::vector<Watch> watches;
      for (const SourceMap::Entry& entry : map_.entries)
        if (entry.module == here.module && entry.line == line && stopEntry(entry.offset))
          watches.push_back({base() + entry.offset, 0});
      std::uint32_t returnAddress = 0;
      if (here.routine && here.routine->name != "MAIN" && machine_.read32(here.base, returnAddress))
        watches.push_back({returnAddress, here.base});
      runFast(std::move(watches));
      return true;
    }
  }
  return false;
}

void Debugger::runFast(std::vector<Watch> watches) {
  watches_ = std::move(watches);
  motion_ = Motion::Running;
  setMachineBreakpoints();
}

void Debugger::finishCommand(DebugStop::Kind kind, int breakpoint) {
  motion_ = Motion::None;
  watches_.clear();
  stop_ = {kind, breakpoint, {}};
  selected_ = 0;
  machine_.setBreakpoints({});
  if (kind == DebugStop::Kind::Breakpoint)
    for (Breakpoint& b : breakpoints_)
      if (b.number == breakpoint) ++b.hits;
}

void Debugger::pause() {
  if (started_ && machine_.running() && motion_ != Motion::None) finishCommand(DebugStop::Kind::Paused);
}

bool Debugger::exactPlace(std::uint32_t offset) const {
  const SourceMap::Entry* entry = map_.find(offset);
  return (entry && entry->offset == offset) || map_.callReturningTo(offset);
}

bool Debugger::leftStart(std::uint32_t offset, std::uint32_t previousPc, const DebugFrame& frame) const {
  const SourceMap::Entry* entry = map_.find(offset);
  if (!entry) return false;
  if (entry->module != startModule_ || entry->line != startLine_ || frame.base != startBase_) return true;
  // Back to the start of the line's code: the next pass of a loop.
  return offset == entry->offset && previousPc > base() + offset;
}

bool Debugger::stepOnce() {
  const std::uint32_t previous = machine_.reg(Reg::PC);
  const bool ran = machine_.step();
  if (!machine_.running()) return true;
  if (!ran) return false;
  const std::uint32_t pc = machine_.reg(Reg::PC);
  const auto offset = codeOffset(pc);
  if (!offset) return false;
  const bool fromCode = codeOffset(previous).has_value();
  const SourceMap::Routine* routine = map_.routineAt(*offset);
  if (fromCode && routine && routine->start == *offset && command_ != Command::Step) {
    // A call: over it at full speed, to where it returns to this frame.
    const std::uint32_t sp = machine_.reg(Reg::A7);
    std::uint32_t returnAddress = 0;
    if (command_ == Command::Next && machine_.read32(sp, returnAddress)) {
      runFast({{returnAddress, sp}});
      return false;
    }
    if (command_ == Command::Continue) {
      runFast({});
      return false;
    }
  }
  const SourceMap::Entry* entry = stopEntry(*offset);
  if (!entry) return false;
  // Inside a line the stack holds what the line pushed: the frame is the
  // one the line started in (calls and returns land on exact places).
  DebugFrame frame = frameAt(*offset, machine_.reg(Reg::A7));
  if (!exactPlace(*offset)) frame.base = startBase_;
  const bool left = leftStart(*offset, previous, frame);
  switch (command_) {
    case Command::Step:
      if (left) finishCommand(DebugStop::Kind::Step);
      return left;
    case Command::Next:
      if (left && frame.base >= startBase_) {
        finishCommand(DebugStop::Kind::Step);
        return true;
      }
      return false;
    case Command::Continue: {
      int number = 0;
      if (left && atUserBreakpoint(pc, number)) {
        finishCommand(DebugStop::Kind::Breakpoint, number);
        return true;
      }
      if (left || ++steps_ > kContinueSteps) runFast({});
      return false;
    }
    default:
      return false;
  }
}

bool Debugger::advance(std::uint64_t cycles) {
  if (motion_ == Motion::None) return true;
  const std::uint64_t end = machine_.cycles() + cycles;
  while (true) {
    if (!machine_.running()) {
      finishCommand(machine_.result().returned ? DebugStop::Kind::Returned : DebugStop::Kind::Faulted);
      return true;
    }
    if (motion_ == Motion::None) return true;
    if (machine_.cycles() >= end) return false;
    if (motion_ == Motion::Stepping) {
      if (stepOnce()) {
        if (!machine_.running())
          finishCommand(machine_.result().returned ? DebugStop::Kind::Returned : DebugStop::Kind::Faulted);
        return true;
      }
      continue;
    }
    machine_.runFor(end - machine_.cycles());
    if (!machine_.running() || !machine_.atBreakpoint()) continue;
    const std::uint32_t pc = machine_.reg(Reg::PC);
    const std::uint32_t sp = machine_.reg(Reg::A7);
    if (motion_ == Motion::Starting) {
      if (const auto offset = codeOffset(pc)) {
        const long depth = depthAt(*offset);
        if (depth >= 0) mainBase_ = sp + std::uint32_t(depth);
      }
      int number = 0;
      if (atUserBreakpoint(pc, number)) {
        finishCommand(DebugStop::Kind::Breakpoint, number);
        return true;
      }
      if (startPaused_) {
        finishCommand(DebugStop::Kind::Started);
        return true;
      }
      runFast({});
      continue;
    }
    int number = 0;
    if (atUserBreakpoint(pc, number)) {
      finishCommand(DebugStop::Kind::Breakpoint, number);
      return true;
    }
    const auto watch = std::find_if(watches_.begin(), watches_.end(), [&](const Watch& w) {
      return w.address == pc && (w.spAbove == 0 || sp > w.spAbove);
    });
    if (watch == watches_.end()) continue;  // a deeper call of the same routine
    switch (command_) {
      case Command::Next: {
        // Back in the frame: on by single steps, this instruction first.
        watches_.clear();
        motion_ = Motion::Stepping;
        setMachineBreakpoints();
        const auto offset = codeOffset(pc);
        const SourceMap::Entry* entry = offset ? stopEntry(*offset) : nullptr;
        if (entry && offset == entry->offset) {
          const DebugFrame frame = frameAt(*offset, sp);
          if (leftStart(*offset, 0, frame) && frame.base >= startBase_) {
            finishCommand(DebugStop::Kind::Step);
            return true;
          }
        }
        continue;
      }
      case Command::Finish:
        finishCommand(DebugStop::Kind::Finish);
        return true;
      case Command::Until: {
        if (watch->spAbove != 0) {
          finishCommand(DebugStop::Kind::Until);
          return true;
        }
        const auto offset = codeOffset(pc);
        const DebugFrame frame = frameAt(*offset, sp);
        if (frame.base >= startBase_) {
          finishCommand(DebugStop::Kind::Until);
          return true;
        }
        continue;
      }
      default:
        continue;
    }
  }
}

// Values --------------------------------------------------------------------

DebugValue Debugger::readVariable(const SourceMap::Variable& variable, std::uint32_t address, bool indirect,
                                  const std::vector<const SourceMap::Variable*>& scope,
                                  std::uint32_t frameBase, bool isPublic, int nesting) const {
  DebugValue value;
  value.name = variable.name;
  value.type = variable.type;
  const auto unreadable = [&](std::uint32_t at) { return "<unreadable at " + Hex(at) + ">"; };
  if (variable.type == "Integer") {
    std::uint16_t word = 0;
    if (!machine_.read16(address, word)) return value.text = unreadable(address), value;
    value.text = std::to_string(std::int16_t(word));
    value.editable = machine_.writable(address, 2);
  } else if (variable.type == "Long") {
    std::uint32_t word = 0;
    if (!machine_.read32(address, word)) return value.text = unreadable(address), value;
    value.text = std::to_string(std::int32_t(word));
    value.editable = machine_.writable(address, 4);
  } else if (variable.type == "String") {
    std::uint32_t at = address;
    if (indirect && !machine_.read32(address, at)) return value.text = unreadable(address), value;
    std::string bytes;
    bool ended = false;
    for (std::size_t i = 0; i < kStringPlace; ++i) {
      std::uint8_t c = 0;
      if (!machine_.read8(at + std::uint32_t(i), c)) break;
      if (c == 0) {
        ended = true;
        break;
      }
      bytes += char(c);
    }
    if (bytes.empty() && !ended) return value.text = unreadable(at), value;
    value.text = QuoteString(bytes, !ended);
    value.editable = machine_.writable(at, kStringPlace);
  } else {
    const auto type = std::find_if(map_.types.begin(), map_.types.end(),
                                   [&](const SourceMap::UserType& t) { return t.name == variable.type; });
    if (type == map_.types.end() || nesting >= kMaxRecordNesting) {
      value.text = "<" + variable.type + ">";
      return value;
    }
    value.text = "{";
    for (const SourceMap::Member& member : type->members) {
      const std::string name = variable.name + "." + member.name;
      const auto found = std::find_if(scope.begin(), scope.end(),
                                      [&](const SourceMap::Variable* v) { return v->name == name; });
      DebugValue part;
      if (found == scope.end()) {
        part.name = name;
        part.type = member.type;
        part.text = "?";
      } else {
        const std::uint32_t at =
            isPublic ? base() + std::uint32_t((*found)->offset) : frameBase + std::uint32_t((*found)->offset);
        part = readVariable(**found, at, false, scope, frameBase, isPublic, nesting + 1);
      }
      if (value.text.size() > 1) value.text += ", ";
      value.text += member.name + " = " + part.text;
      value.members.push_back(std::move(part));
    }
    value.text += "}";
  }
  return value;
}

std::vector<DebugValue> Debugger::frameValues(std::size_t index, bool params) const {
  std::vector<DebugValue> values;
  const std::vector<DebugFrame> frames = backtrace();
  if (index >= frames.size() || !frames[index].routine || frames[index].base == 0) return values;
  const DebugFrame& frame = frames[index];
  const auto& list = params ? frame.routine->params : frame.routine->locals;
  std::vector<const SourceMap::Variable*> scope;
  for (const auto& v : list) scope.push_back(&v);
  for (const SourceMap::Variable& v : list) {
    if (IsRecordMember(v.name)) continue;
    if (!params) {
      // A Local exists from its declaration on: its bytes are in use.
      const SourceMap::Variable* storage = &v;
      for (const auto& m : list)
        if (m.name.size() > v.name.size() && m.name.compare(0, v.name.size() + 1, v.name + ".") == 0 &&
            (m.type == "Integer" || m.type == "Long" || m.type == "String")) {
          storage = &m;
          break;
        }
      if (frame.localsDepth < 0 || -storage->offset > frame.localsDepth) continue;
    }
    values.push_back(readVariable(v, frame.base + std::uint32_t(v.offset), params && v.type == "String",
                                  scope, frame.base, false, 0));
  }
  return values;
}

std::vector<DebugValue> Debugger::parameters(std::size_t frame) const {
  return frameValues(frame, true);
}

std::vector<DebugValue> Debugger::locals(std::size_t frame) const {
  return frameValues(frame, false);
}

std::vector<DebugValue> Debugger::globals() const {
  std::vector<DebugValue> values;
  std::vector<const SourceMap::Variable*> scope;
  for (const auto& v : map_.publics) scope.push_back(&v);
  for (const SourceMap::Variable& v : map_.publics)
    if (!IsRecordMember(v.name))
      values.push_back(readVariable(v, base() + std::uint32_t(v.offset), false, scope, 0, true, 0));
  return values;
}

const DebugValue* Debugger::findIn(const std::vector<DebugValue>& values, std::string_view name) const {
  for (const DebugValue& v : values) {
    if (SameName(v.name, name)) return &v;
    if (const DebugValue* inner = findIn(v.members, name)) return inner;
  }
  return nullptr;
}

std::optional<DebugValue> Debugger::value(std::string_view name, std::string& error) const {
  if (inspectable()) {
    for (const auto& list : {parameters(selected_), locals(selected_)})
      if (const DebugValue* v = findIn(list, name)) return *v;
  }
  if (started_) {
    const auto publics = globals();
    if (const DebugValue* v = findIn(publics, name)) return *v;
  }
  error = "No symbol \"" + std::string(name) + "\" in current context.";
  return std::nullopt;
}

bool Debugger::setValue(std::string_view name, std::string_view text, std::string& error) {
  if (!paused()) {
    error = "The program is not paused.";
    return false;
  }
  // Where the variable lies: the same search as value().
  const std::vector<DebugFrame> frames = backtrace();
  const SourceMap::Variable* variable = nullptr;
  std::uint32_t address = 0;
  bool indirect = false;
  if (selected_ < frames.size() && frames[selected_].routine && frames[selected_].base != 0) {
    const DebugFrame& frame = frames[selected_];
    for (const auto& v : frame.routine->params)
      if (!variable && SameName(v.name, name)) {
        variable = &v;
        address = frame.base + std::uint32_t(v.offset);
        indirect = v.type == "String";
      }
    for (const auto& v : frame.routine->locals)
      if (!variable && SameName(v.name, name) && frame.localsDepth >= -v.offset) {
        variable = &v;
        address = frame.base + std::uint32_t(v.offset);
      }
  }
  for (const auto& v : map_.publics)
    if (!variable && SameName(v.name, name)) {
      variable = &v;
      address = base() + std::uint32_t(v.offset);
    }
  if (!variable) {
    error = "No symbol \"" + std::string(name) + "\" in current context.";
    return false;
  }
  if (variable->type == "Integer" || variable->type == "Long") {
    long long number = 0;
    const bool word = variable->type == "Integer";
    if (!ParseLong(text, number) || number < (word ? -32768 : -2147483648LL) ||
        number > (word ? 65535 : 4294967295LL)) {
      error = "Not " + std::string(word ? "an Integer" : "a Long") + ": " + std::string(text);
      return false;
    }
    const bool written = word ? machine_.write16(address, std::uint16_t(number))
                              : machine_.write32(address, std::uint32_t(number));
    if (!written) error = "Cannot write to " + Hex(address) + ".";
    return written;
  }
  if (variable->type == "String") {
    std::string_view body = text;
    if (body.size() >= 2 && body.front() == '"' && body.back() == '"') body = body.substr(1, body.size() - 2);
    std::string bytes;
    for (std::size_t i = 0; i < body.size(); ++i) {
      if (body[i] == '\\' && i + 1 < body.size() && (body[i + 1] == '"' || body[i + 1] == '\\')) ++i;
      bytes += body[i];
    }
    if (bytes.size() >= kStringPlace) {
      error = "Too long for a String: at most " + std::to_string(kStringPlace - 1) + " characters.";
      return false;
    }
    if (indirect && !machine_.read32(address, address)) {
      error = "Cannot read the String's address.";
      return false;
    }
    bytes += '\0';
    if (!machine_.writable(address, kStringPlace) ||
        !machine_.writeBytes(address, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())) {
      error = "Cannot write to " + Hex(address) + ".";
      return false;
    }
    return true;
  }
  error =
      "Only an Integer, Long or String can be set: " + std::string(name) + " is a " + variable->type + ".";
  return false;
}

namespace {

// A line of a routine's body (not the prologue or epilogue code that goes
// with its header).
bool StopLine(const SourceMap& map, const SourceMap::Entry& entry) {
  const SourceMap::Routine* routine = map.routineAt(entry.offset);
  return entry.module >= 0 && routine &&
         !(entry.module == routine->module && entry.line == routine->firstLine);
}

}  // namespace

long LineWithCode(const SourceMap& map, int module, long line) {
  for (const SourceMap::Routine& routine : map.routines) {
    if (routine.module != module || routine.firstLine != line) continue;
    for (const SourceMap::Entry& entry : map.entries)
      if (entry.offset >= routine.start && entry.offset < routine.end && StopLine(map, entry))
        return entry.line;
  }
  long best = 0;
  for (const SourceMap::Entry& entry : map.entries)
    if (entry.module == module && entry.line >= line && (best == 0 || entry.line < best) &&
        StopLine(map, entry))
      best = entry.line;
  return best;
}

std::vector<std::string> FaultCallStack(Machine& machine) {
  std::vector<std::string> lines;
  if (!machine.sourceMap() || !machine.sourceMap()->debuggable() || machine.running() ||
      machine.result().returned)
    return lines;
  const Debugger debugger(machine);
  const std::vector<DebugFrame> frames = debugger.faultFrames();
  std::string previous;
  std::size_t repeats = 0;
  const auto flush = [&] {
    if (repeats > 0)
      lines.push_back("  ... " + std::to_string(repeats) + " more call" + (repeats == 1 ? "" : "s") +
                      " from " + previous);
    repeats = 0;
  };
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const DebugFrame& f = frames[i];
    const std::string where =
        debugger.place(f.module, f.line) + " in " + (f.routine ? f.routine->name : std::string("??"));
    if (i == 0) {
      lines.push_back(debugger.place(f.module, f.line) + ": " + machine.faultReason() + " in " +
                      (f.routine ? f.routine->name : std::string("??")));
      continue;
    }
    // Endless recursion: the same call, thousands of times, is told once.
    if (where == previous && i + 1 < frames.size() && lines.size() > 1 &&
        lines.back() == "  called from " + where) {
      ++repeats;
      continue;
    }
    flush();
    lines.push_back("  called from " + where);
    previous = where;
  }
  flush();
  return lines;
}

}  // namespace zub::sim
