// zubsim --debug: a debugging session in gdb's words, one command a line
// from a stream, the answers to another (the program's transcript goes
// there too).
#pragma once

#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "sim/debugger.h"
#include "sim/machine.h"

namespace zub::sim {

class DebugSession {
 public:
  // `makeMachine` makes a machine with the program loaded (for run, and for
  // run again after the program ended); false with the reason when it
  // cannot. `sourceFolders`: where the modules' texts are looked for when
  // their names in the map do not lead to them.
  using MachineMaker = std::function<std::unique_ptr<Machine>(std::string& error)>;
  DebugSession(MachineMaker makeMachine, std::vector<std::string> sourceFolders, std::ostream& out);

  // Reads commands until "quit" or the end of the input. The exit status:
  // 0, or 1 when the last run ended in a fault, 2 when no machine could be
  // made.
  int run(std::istream& in, bool prompt);

 private:
  bool prepare();
  // One command; false when the session ends.
  bool execute(const std::string& line);
  void startRun();
  void carryOut(Debugger::Command command, long untilLine = 0);
  void waitForStop();
  void reportStop();
  void printFrameLine(const DebugFrame& frame);
  std::string sourceLine(int module, long line);
  void infoBreakpoints();
  void printValues(const std::vector<DebugValue>& values, const char* none);
  void backtrace();

  MachineMaker makeMachine_;
  std::vector<std::string> sourceFolders_;
  std::ostream& out_;
  std::unique_ptr<Machine> machine_;
  std::unique_ptr<Debugger> debugger_;
  std::map<int, std::vector<std::string>> sources_;  // module -> its lines
  // The frame of the last stop, to tell when the next is in another.
  std::string lastRoutine_;
  std::uint32_t lastBase_ = 0;
  bool faulted_ = false;
};

}  // namespace zub::sim
