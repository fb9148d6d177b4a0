#include "sim/debug_session.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "translator/message_log.h"

namespace zub::sim {
namespace {

// Clock periods a command runs between looks at whether it is done.
constexpr std::uint64_t kSlice = 2'000'000;

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The text after the first `count` words.
std::string Rest(const std::string& line, int count) {
  std::size_t at = 0;
  for (int i = 0; i < count; ++i) {
    at = line.find_first_not_of(" \t", at);
    if (at == std::string::npos) return {};
    at = line.find_first_of(" \t", at);
    if (at == std::string::npos) return {};
  }
  at = line.find_first_not_of(" \t", at);
  if (at == std::string::npos) return {};
  std::string rest = line.substr(at);
  while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.pop_back();
  return rest;
}

bool IsOneOf(const std::string& word, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (word == name) return true;
  return false;
}

bool ParseNumber(const std::string& text, long& out) {
  if (text.empty() || text.size() > 9) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  out = std::stol(text);
  return true;
}

}  // namespace

DebugSession::DebugSession(MachineMaker makeMachine, std::vector<std::string> sourceFolders,
                           std::ostream& out)
    : makeMachine_(std::move(makeMachine)), sourceFolders_(std::move(sourceFolders)), out_(out) {}

bool DebugSession::prepare() {
  std::string error;
  std::unique_ptr<Machine> machine = makeMachine_(error);
  if (!machine) {
    out_ << error << "\n";
    return false;
  }
  auto debugger = std::make_unique<Debugger>(*machine);
  if (!debugger->usable(error)) {
    out_ << error << "\n";
    return false;
  }
  if (debugger_) debugger->takeBreakpoints(*debugger_);
  debugger_ = std::move(debugger);
  machine_ = std::move(machine);
  lastRoutine_.clear();
  lastBase_ = 0;
  faulted_ = false;
  return true;
}

int DebugSession::run(std::istream& in, bool prompt) {
  if (!prepare()) return 2;
  std::string line;
  while (true) {
    if (prompt) out_ << "(zubsim) " << std::flush;
    if (!std::getline(in, line)) break;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!execute(line)) break;
  }
  return faulted_ ? 1 : 0;
}

std::string DebugSession::sourceLine(int module, long line) {
  auto found = sources_.find(module);
  if (found == sources_.end()) {
    std::vector<std::string> lines;
    const auto& modules = debugger_->map().modules;
    if (module >= 0 && std::size_t(module) < modules.size()) {
      namespace fs = std::filesystem;
      const fs::path name = modules[std::size_t(module)];
      std::vector<fs::path> tries{name};
      for (const std::string& folder : sourceFolders_) {
        tries.push_back(fs::path(folder) / name);
        tries.push_back(fs::path(folder) / name.filename());
      }
      for (const fs::path& path : tries) {
        std::error_code ec;
        if (!fs::is_regular_file(path, ec)) continue;
        std::ifstream file(path, std::ios::binary);
        for (std::string text; std::getline(file, text);) {
          if (!text.empty() && text.back() == '\r') text.pop_back();
          lines.push_back(std::move(text));
        }
        break;
      }
    }
    found = sources_.emplace(module, std::move(lines)).first;
  }
  const auto& lines = found->second;
  if (line < 1 || std::size_t(line) > lines.size()) return {};
  return ShowControls(lines[std::size_t(line - 1)]);
}

void DebugSession::printFrameLine(const DebugFrame& frame) {
  const std::string text = sourceLine(frame.module, frame.line);
  out_ << frame.line << (text.empty() ? "" : "\t" + text) << "\n";
}

void DebugSession::reportStop() {
  const DebugStop& stop = debugger_->stop();
  if (stop.kind == DebugStop::Kind::Returned || stop.kind == DebugStop::Kind::Faulted) {
    const RunResult result = machine_->result();
    out_ << (result.returned ? "End: " : "Error: ") << result.message << "\n";
    for (const std::string& line : FaultCallStack(*machine_)) out_ << line << "\n";
    faulted_ = !result.returned;
    return;
  }
  const std::vector<DebugFrame> frames = debugger_->backtrace();
  if (frames.empty()) {
    out_ << "Paused at pc " << machine_->whereInSource(machine_->reg(Reg::PC), false) << "\n";
    return;
  }
  const DebugFrame& frame = frames[0];
  const std::string routine = frame.routine ? frame.routine->name : "";
  if (stop.kind == DebugStop::Kind::Breakpoint)
    out_ << "Breakpoint " << stop.breakpoint << ", " << debugger_->describe(frame) << "\n";
  else if (routine != lastRoutine_ || frame.base != lastBase_ || stop.kind == DebugStop::Kind::Started ||
           stop.kind == DebugStop::Kind::Paused)
    out_ << debugger_->describe(frame) << "\n";
  printFrameLine(frame);
  lastRoutine_ = routine;
  lastBase_ = frame.base;
}

void DebugSession::waitForStop() {
  while (!debugger_->advance(kSlice)) {
  }
  reportStop();
}

void DebugSession::startRun() {
  if (debugger_->started()) {
    if (!debugger_->ended()) {
      out_ << "The program is already running.\n";
      return;
    }
    if (!prepare()) return;
  }
  std::string error;
  if (!debugger_->start(error)) {
    out_ << error << "\n";
    return;
  }
  waitForStop();
}

void DebugSession::carryOut(Debugger::Command command, long untilLine) {
  std::string error;
  std::string from;
  if (command == Debugger::Command::Finish) {
    const auto frames = debugger_->backtrace();
    if (!frames.empty()) from = "Run till exit from " + debugger_->describe(frames[0]);
  }
  if (!debugger_->command(command, error, untilLine)) {
    out_ << error << "\n";
    return;
  }
  if (!from.empty()) out_ << from << "\n";
  waitForStop();
}

void DebugSession::infoBreakpoints() {
  const auto& list = debugger_->breakpoints();
  if (list.empty()) {
    out_ << "No breakpoints.\n";
    return;
  }
  out_ << "Num\tEnb\tWhere\tHits\n";
  for (const Breakpoint& b : list)
    out_ << b.number << "\t" << (b.enabled ? "y" : "n") << "\t" << debugger_->place(b.module, b.line) << "\t"
         << b.hits << "\n";
}

void DebugSession::printValues(const std::vector<DebugValue>& values, const char* none) {
  if (values.empty()) out_ << none << "\n";
  for (const DebugValue& v : values) out_ << v.name << " = " << v.text << "\n";
}

void DebugSession::backtrace() {
  const auto frames = debugger_->backtrace();
  if (frames.empty()) {
    out_ << "No stack.\n";
    return;
  }
  for (std::size_t i = 0; i < frames.size(); ++i)
    out_ << "#" << i << "  " << debugger_->describe(frames[i]) << "\n";
}

bool DebugSession::execute(const std::string& line) {
  const std::vector<std::string> words = Words(line);
  if (words.empty()) return true;
  const std::string& word = words[0];
  std::string error;
  if (IsOneOf(word, {"q", "quit", "exit"})) return false;
  if (IsOneOf(word, {"b", "br", "break"})) {
    const int number = debugger_->addBreakpoint(Rest(line, 1), error);
    if (number == 0) {
      out_ << error << "\n";
      return true;
    }
    const Breakpoint& b = debugger_->breakpoints().back();
    out_ << "Breakpoint " << number << " at " << debugger_->place(b.module, b.line) << "\n";
  } else if (IsOneOf(word, {"d", "delete"})) {
    if (words.size() == 1) {
      debugger_->deleteAllBreakpoints();
      return true;
    }
    for (std::size_t i = 1; i < words.size(); ++i) {
      long number = 0;
      if (!ParseNumber(words[i], number) || !debugger_->deleteBreakpoint(int(number)))
        out_ << "No breakpoint number " << words[i] << ".\n";
    }
  } else if (IsOneOf(word, {"disable", "enable"})) {
    for (std::size_t i = 1; i < words.size(); ++i) {
      long number = 0;
      if (!ParseNumber(words[i], number) || !debugger_->enableBreakpoint(int(number), word == "enable"))
        out_ << "No breakpoint number " << words[i] << ".\n";
    }
  } else if (IsOneOf(word, {"i", "info"})) {
    const std::string what = words.size() > 1 ? words[1] : "";
    if (IsOneOf(what, {"b", "break", "breakpoints"})) {
      infoBreakpoints();
    } else if (IsOneOf(what, {"locals", "args", "globals", "variables"})) {
      if (IsOneOf(what, {"globals", "variables"})) {
        printValues(debugger_->started() ? debugger_->globals() : std::vector<DebugValue>{}, "No Publics.");
      } else if (!debugger_->inspectable()) {
        out_ << "No frame selected.\n";
      } else if (what == "args") {
        printValues(debugger_->parameters(debugger_->selectedFrame()), "No arguments.");
      } else {
        auto values = debugger_->parameters(debugger_->selectedFrame());
        for (auto& v : debugger_->locals(debugger_->selectedFrame())) values.push_back(std::move(v));
        printValues(values, "No locals.");
      }
    } else if (IsOneOf(what, {"frame", "line"})) {
      const auto frames = debugger_->backtrace();
      if (frames.empty())
        out_ << "No stack.\n";
      else
        out_ << debugger_->describe(frames[std::min(debugger_->selectedFrame(), frames.size() - 1)]) << "\n";
    } else {
      out_ << "Undefined info command: \"" << what << "\".\n";
    }
  } else if (IsOneOf(word, {"r", "run", "start"})) {
    startRun();
  } else if (IsOneOf(word, {"c", "cont", "continue"})) {
    carryOut(Debugger::Command::Continue);
  } else if (IsOneOf(word, {"n", "next"})) {
    carryOut(Debugger::Command::Next);
  } else if (IsOneOf(word, {"s", "step"})) {
    carryOut(Debugger::Command::Step);
  } else if (IsOneOf(word, {"fin", "finish"})) {
    carryOut(Debugger::Command::Finish);
  } else if (IsOneOf(word, {"u", "until", "advance"})) {
    long until = 0;
    const std::string target = Rest(line, 1);
    const std::size_t colon = target.rfind(':');
    if (target.empty() ||
        !ParseNumber(colon == std::string::npos ? target : target.substr(colon + 1), until)) {
      out_ << "Argument required (a line number).\n";
      return true;
    }
    carryOut(Debugger::Command::Until, until);
  } else if (IsOneOf(word, {"p", "print", "inspect"})) {
    const std::string name = Rest(line, 1);
    if (name.empty()) {
      out_ << "Argument required (a variable's name).\n";
      return true;
    }
    if (const auto value = debugger_->value(name, error))
      out_ << value->name << " = " << value->text << "\n";
    else
      out_ << error << "\n";
  } else if (word == "set") {
    // set var NAME = VALUE (or set NAME = VALUE)
    std::string assignment = Rest(line, words.size() > 1 && IsOneOf(words[1], {"var", "variable"}) ? 2 : 1);
    const std::size_t equals = assignment.find('=');
    if (equals == std::string::npos) {
      out_ << "Expected NAME = VALUE.\n";
      return true;
    }
    std::string name = assignment.substr(0, equals);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    std::string value = assignment.substr(equals + 1);
    value.erase(0, value.find_first_not_of(' '));
    if (!debugger_->setValue(name, value, error)) out_ << error << "\n";
  } else if (IsOneOf(word, {"bt", "backtrace", "where"})) {
    backtrace();
  } else if (IsOneOf(word, {"f", "frame", "up", "down"})) {
    long number = long(debugger_->selectedFrame());
    if (word == "up") ++number;
    if (word == "down") --number;
    if ((word == "f" || word == "frame") && words.size() > 1 && !ParseNumber(words[1], number)) {
      out_ << "Not a frame number: " << words[1] << "\n";
      return true;
    }
    if (number < 0 || !debugger_->selectFrame(std::size_t(number))) {
      out_ << "No frame " << number << ".\n";
      return true;
    }
    const auto frames = debugger_->backtrace();
    out_ << "#" << number << "  " << debugger_->describe(frames[std::size_t(number)]) << "\n";
    printFrameLine(frames[std::size_t(number)]);
  } else if (IsOneOf(word, {"h", "help"})) {
    out_
        << "break FILE:LINE | break LINE | break ROUTINE, delete [N], disable N, enable N, info breakpoints\n"
           "run, continue, next, step, finish, until LINE\n"
           "print NAME, print record.member, set var NAME = VALUE, info locals, info args, info globals\n"
           "backtrace, frame N, up, down, quit\n";
  } else {
    out_ << "Undefined command: \"" << word << "\".  Try \"help\".\n";
  }
  return true;
}

}  // namespace zub::sim
