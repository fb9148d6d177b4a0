// A program running live for a window: on a thread of its own, at the
// calculator's speed (or faster), with keys pressed and held as the person
// at the PC presses them, and the display handed over as it changes. The
// window polls latestFrame() on a timer and passes its key events to
// pressPcKey()/releasePcKey().
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "assembler/source_map.h"
#include "sim/calculator_keys.h"
#include "sim/debugger.h"
#include "sim/hardware.h"
#include "sim/loader.h"
#include "sim/machine.h"
#include "sim/model.h"
#include "sim/screen.h"

namespace zub::sim {

struct LiveRunOptions {
  Model model = Model::TI89;
  Generation hardware = Generation::Second;
  std::string fontDir;  // where the PCF fonts are; empty: no text pixels
  std::optional<SourceMap> sourceMap;
  // Calculator seconds per host second: 1 the calculator's own speed, 0 as
  // fast as the host goes.
  double speed = 1.0;
  // Calculator time run between two looks at the host's requests.
  std::uint64_t sliceMicroseconds = 4000;
  // Runs under the debugger (the map must have what it needs): it pauses at
  // these breakpoints (module as the map names it, line) and steps.
  bool debug = false;
  std::vector<std::pair<std::string, long>> breakpoints;
  // Pauses at the program's first line even without a breakpoint there.
  bool pauseAtFirstLine = false;
};

// The display as a person sees it (240 x 128 pixels, four gray levels; the
// model's screen is its top left corner) and its number: a new number
// whenever the picture changed.
struct LiveFrame {
  Frame frame;
  std::uint64_t sequence = 0;
};

// How a run ended.
struct RunEnd {
  enum class How { Returned, Failed, Stopped };
  How how = How::Returned;
  std::string module;  // the source line, when the source map names one
  long line = 0;
  std::string text;  // "divide by zero (pc 0x00A01C, program+0x1C)"
  // Heap blocks a returned program left allocated (the memory is lost on
  // the calculator until it is reset).
  std::size_t blocksLeft = 0;
  // A fault's call stack when the map says it: the faulty line, then
  // "  called from FILE:LINE in ROUTINE" for each caller.
  std::vector<std::string> callStack;
  // "main.zub:12: divide by zero (pc ...)", or the text alone where no
  // source line is known.
  std::string message() const;
};

class LiveRun {
 public:
  enum class Status { Idle, Running, Paused, Ended };

  LiveRun() = default;
  ~LiveRun();
  LiveRun(const LiveRun&) = delete;
  LiveRun& operator=(const LiveRun&) = delete;

  // Loads the program and starts it on the run's thread; false with the
  // reason when it cannot run (or a run is going on).
  bool start(const Executable& program, const LiveRunOptions& options, std::string& error);
  void pause();
  void resume();
  // Ends the run and waits for its thread: prompt whatever the program
  // does (a tight loop, a key wait). Nothing happens when it has ended.
  void stop();
  void setSpeed(double speed);
  Status status() const { return status_.load(); }
  // Waits (at most `timeoutMs` milliseconds of host time) for the end.
  bool waitForEnd(int timeoutMs);
  // How the run ended, once it has.
  std::optional<RunEnd> end() const;

  // Keys. A press holds the key down in the matrix until its release and
  // gives ngetchx its code, changed by the modifier keys held down with it
  // (ModifiedCode()); held on, it types again as the calculator's keyboard
  // repeats a key. The names are those of CalculatorKeys().
  bool pressKey(std::string_view name);
  bool releaseKey(std::string_view name);
  // A code for ngetchx alone, without the matrix.
  void typeCode(int code);
  // The PC key's calculator key on the model of the run (KeyBindings());
  // false when the PC key stands for none.
  bool pressPcKey(int pcKey);
  bool releasePcKey(int pcKey);
  // Lets go of every key (the window lost the keyboard: its releases will
  // not come).
  void releaseAllKeys();
  // Whether the program waits for a key now.
  bool waitingForKey() const { return waitingForKey_.load(); }

  // Debug runs. The run pauses (status Paused) at a breakpoint, after a
  // step, or when pause() asks; each such pause has a new number.
  bool debugging() const { return debugging_; }
  std::uint64_t debugPauses() const { return debugPauses_.load(); }
  bool debugPaused() const { return debugPaused_.load(); }
  // Runs `look` with the debugger while the program is paused by it (the
  // run's thread waits meanwhile); false when it is not paused.
  bool inspect(const std::function<void(Debugger&)>& look);
  // Goes on from a pause with a debugger command.
  void debugCommand(Debugger::Command command, long untilLine = 0);
  // The breakpoints from now on (module, line).
  void setBreakpoints(std::vector<std::pair<std::string, long>> lines);

  // The latest picture; the last one of the run stays after its end.
  LiveFrame latestFrame() const;
  std::uint64_t frameSequence() const { return frameSequence_.load(); }
  bool saveFramePng(const std::string& path, int scale, std::string& error) const;
  // The transcript of the drawing calls (the last 64 KiB of it).
  std::string transcript() const;
  // Calculator clock periods run so far.
  std::uint64_t cycles() const { return cycles_.load(); }

 private:
  struct KeyEvent {
    int row = 0;  // -1: a code for ngetchx alone; -2: every key let go
    std::uint8_t mask = 0;
    bool down = false;
    int code = 0;  // given to ngetchx when above 0
  };
  void post(const KeyEvent& event);
  bool sendKey(const CalculatorKey& key, bool down, int code);
  bool press(const CalculatorKey& key, std::optional<int> code, unsigned through = 0);
  bool release(const CalculatorKey& key);
  void work();

  void publish(const Frame& frame);

  LiveRunOptions options_;
  // The run's own, touched by its thread only once it runs.
  std::unique_ptr<std::ostringstream> drawing_;
  std::unique_ptr<Machine> machine_;
  std::unique_ptr<Debugger> debugger_;
  bool debugging_ = false;
  std::atomic<std::uint64_t> debugPauses_{0};
  std::atomic<bool> debugPaused_{false};
  std::thread thread_;
  std::atomic<Status> status_{Status::Idle};
  std::atomic<bool> waitingForKey_{false};
  std::atomic<std::uint64_t> cycles_{0};
  std::atomic<std::uint64_t> frameSequence_{0};

  mutable std::mutex mutex_;  // guards what follows
  std::condition_variable wake_;
  bool stopRequested_ = false;
  bool pauseRequested_ = false;
  double speed_ = 1.0;
  std::vector<KeyEvent> events_;
  unsigned modifiers_ = 0;  // the modifier keys held down now
  LiveFrame frame_;
  std::optional<RunEnd> end_;
  std::string transcript_;
  struct DebugRequest {
    Debugger::Command command;
    long untilLine;
  };
  std::optional<DebugRequest> debugRequest_;
  std::optional<std::vector<std::pair<std::string, long>>> newBreakpoints_;
  // The run's thread, holding the lock: the requests of the debugger.
  void applyDebugRequests();
};

}  // namespace zub::sim
