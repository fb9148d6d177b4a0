#include "sim/live_run.h"

#include <algorithm>
#include <chrono>

#include "sim/png_writer.h"

namespace zub::sim {
namespace {

using Clock = std::chrono::steady_clock;

// How often the picture is looked at (host time), and how far the run may
// fall behind the calculator's time before it stops catching up.
constexpr auto kFramePeriod = std::chrono::milliseconds(10);
constexpr auto kGiveUpCatchingUp = std::chrono::milliseconds(200);
constexpr std::size_t kTranscriptKept = 64 * 1024;

// The calculator's keyboard repeat, in auto-interrupt 1 periods: the
// operating system's defaults (OSInitKeyInitDelay 336, OSInitBetweenKeyDelay
// 48), about 1.3 s before a held key types again, then every 0.19 s.
constexpr std::uint64_t kRepeatDelayTicks = 336;
constexpr std::uint64_t kRepeatEveryTicks = 48;

}  // namespace

std::string RunEnd::message() const {
  if (module.empty()) return text;
  return module + ":" + std::to_string(line) + ": " + text;
}

LiveRun::~LiveRun() {
  stop();
}

bool LiveRun::start(const Executable& program, const LiveRunOptions& options, std::string& error) {
  if (thread_.joinable()) {
    if (status_.load() != Status::Ended) {
      error = "the program is running already";
      return false;
    }
    thread_.join();
  }
  RunOptions run;
  run.model = options.model;
  run.hardware = options.hardware;
  run.fontDir = options.fontDir;
  run.sourceMap = options.sourceMap;
  run.liveKeys = true;
  run.maxSteps = UINT64_MAX;
  drawing_ = std::make_unique<std::ostringstream>();
  machine_ = std::make_unique<Machine>(run, *drawing_);
  if (!machine_->ready(error) || !machine_->load(program, error) || !machine_->begin()) {
    if (error.empty()) error = machine_->result().message;
    machine_.reset();
    return false;
  }
  options_ = options;
  debugger_.reset();
  debugging_ = false;
  debugPaused_ = false;
  if (options.debug && options.sourceMap) {
    auto debugger = std::make_unique<Debugger>(*machine_);
    if (debugger->usable(error)) {
      for (const auto& [module, line] : options.breakpoints) {
        std::string ignored;
        debugger->addBreakpoint(debugger->map().moduleIndex(module), line, ignored);
      }
      if (!debugger->start(error, options.pauseAtFirstLine)) {
        machine_.reset();
        return false;
      }
      debugger_ = std::move(debugger);
      debugging_ = true;
    }
    error.clear();
  }
  {
    std::lock_guard lock(mutex_);
    debugRequest_.reset();
    newBreakpoints_.reset();
    stopRequested_ = pauseRequested_ = false;
    speed_ = options.speed;
    events_.clear();
    end_.reset();
    transcript_.clear();
  }
  waitingForKey_ = false;
  cycles_ = 0;
  publish(machine_->display());
  status_ = Status::Running;
  thread_ = std::thread([this] { work(); });
  return true;
}

void LiveRun::pause() {
  std::lock_guard lock(mutex_);
  pauseRequested_ = true;
  wake_.notify_all();
}

void LiveRun::resume() {
  if (debugging_ && debugPaused_) {
    debugCommand(Debugger::Command::Continue);
    return;
  }
  std::lock_guard lock(mutex_);
  pauseRequested_ = false;
  wake_.notify_all();
}

bool LiveRun::inspect(const std::function<void(Debugger&)>& look) {
  std::lock_guard lock(mutex_);
  if (!debugger_ || !debugPaused_ || debugRequest_) return false;
  look(*debugger_);
  return true;
}

void LiveRun::debugCommand(Debugger::Command command, long untilLine) {
  std::lock_guard lock(mutex_);
  if (!debugging_) return;
  debugRequest_ = DebugRequest{command, untilLine};
  pauseRequested_ = false;
  wake_.notify_all();
}

void LiveRun::setBreakpoints(std::vector<std::pair<std::string, long>> lines) {
  std::lock_guard lock(mutex_);
  if (!debugging_) return;
  newBreakpoints_ = std::move(lines);
  wake_.notify_all();
}

void LiveRun::applyDebugRequests() {
  if (newBreakpoints_) {
    debugger_->deleteAllBreakpoints();
    for (const auto& [module, line] : *newBreakpoints_) {
      std::string ignored;
      debugger_->addBreakpoint(debugger_->map().moduleIndex(module), line, ignored);
    }
    newBreakpoints_.reset();
  }
  if (pauseRequested_) {
    pauseRequested_ = false;
    debugger_->pause();
  }
  if (debugRequest_ && debugger_->paused()) {
    std::string ignored;
    if (!debugger_->command(debugRequest_->command, ignored, debugRequest_->untilLine))
      debugger_->command(Debugger::Command::Continue, ignored);
  }
  debugRequest_.reset();
}

void LiveRun::stop() {
  {
    std::lock_guard lock(mutex_);
    stopRequested_ = true;
    wake_.notify_all();
  }
  if (thread_.joinable()) thread_.join();
}

void LiveRun::setSpeed(double speed) {
  std::lock_guard lock(mutex_);
  speed_ = std::max(0.0, speed);
  wake_.notify_all();
}

bool LiveRun::waitForEnd(int timeoutMs) {
  std::unique_lock lock(mutex_);
  return wake_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return end_.has_value(); });
}

std::optional<RunEnd> LiveRun::end() const {
  std::lock_guard lock(mutex_);
  return end_;
}

void LiveRun::post(const KeyEvent& event) {
  std::lock_guard lock(mutex_);
  events_.push_back(event);
  wake_.notify_all();
}

bool LiveRun::sendKey(const CalculatorKey& key, bool down, int code) {
  post({key.row, key.mask, down, down ? code : 0});
  return true;
}

// A modifier key changes the keys pressed after it while it is held;
// another key's code is what the modifiers held make of it, unless the
// caller gives one (a chord of the PC key table).
bool LiveRun::press(const CalculatorKey& key, std::optional<int> code, unsigned through) {
  int given = 0;
  {
    std::lock_guard lock(mutex_);
    modifiers_ |= ModifierOf(key);
    given = code.value_or(ModifiedCode(options_.model, key, modifiers_ | through));
  }
  return sendKey(key, true, given);
}

bool LiveRun::release(const CalculatorKey& key) {
  {
    std::lock_guard lock(mutex_);
    modifiers_ &= ~ModifierOf(key);
  }
  return sendKey(key, false, 0);
}

bool LiveRun::pressKey(std::string_view name) {
  const CalculatorKey* key = FindCalculatorKey(name);
  return key && KeyModel(name) == options_.model && press(*key, std::nullopt);
}

bool LiveRun::releaseKey(std::string_view name) {
  const CalculatorKey* key = FindCalculatorKey(name);
  return key && KeyModel(name) == options_.model && release(*key);
}

void LiveRun::typeCode(int code) {
  post({-1, 0, true, code});
}

void LiveRun::releaseAllKeys() {
  {
    std::lock_guard lock(mutex_);
    modifiers_ = 0;
  }
  post({-2, 0, false, 0});
}

// A chord (the TI-89's F6 is 2nd and F1) holds its first key before the
// other and lets go of it after; its code is the table's. The TI-89's
// letters and space are its keys typed with Alpha.
bool LiveRun::pressPcKey(int pcKey) {
  const KeyBinding* binding = FindKeyBinding(pcKey);
  if (!binding) return false;
  const auto& target = binding->on(options_.model);
  const CalculatorKey* key = target.key ? FindCalculatorKey(target.key) : nullptr;
  if (!key) return false;
  if (const CalculatorKey* with = target.with ? FindCalculatorKey(target.with) : nullptr) {
    sendKey(*with, true, 0);
    return press(*key, target.code);
  }
  return press(*key, std::nullopt, target.code != key->code ? modifier::kAlpha : 0);
}

bool LiveRun::releasePcKey(int pcKey) {
  const KeyBinding* binding = FindKeyBinding(pcKey);
  if (!binding) return false;
  const auto& target = binding->on(options_.model);
  const CalculatorKey* key = target.key ? FindCalculatorKey(target.key) : nullptr;
  if (!key) return false;
  release(*key);
  if (const CalculatorKey* with = target.with ? FindCalculatorKey(target.with) : nullptr)
    sendKey(*with, false, 0);
  return true;
}

LiveFrame LiveRun::latestFrame() const {
  std::lock_guard lock(mutex_);
  return frame_;
}

bool LiveRun::saveFramePng(const std::string& path, int scale, std::string& error) const {
  const LiveFrame shown = latestFrame();
  if (shown.frame.level.empty()) {
    error = "no picture yet: the program has not run";
    return false;
  }
  return WritePng(path, VisiblePart(shown.frame, options_.model), scale, error);
}

std::string LiveRun::transcript() const {
  std::lock_guard lock(mutex_);
  return transcript_;
}

// A new number only for a picture that differs from the last one.
void LiveRun::publish(const Frame& frame) {
  std::lock_guard lock(mutex_);
  if (frame_.sequence != 0 && frame_.frame.width == frame.width && frame_.frame.level == frame.level) return;
  frame_.frame = frame;
  frame_.sequence = frameSequence_.load() + 1;
  frameSequence_ = frame_.sequence;
}

// The run's thread: slices of calculator time, the host's keys between
// them, and a sleep after each that keeps calculator time and host time
// together at the chosen speed. A program that waits for a key with none
// to come runs at the calculator's own speed whatever the speed, so that
// waiting costs the host nothing.
void LiveRun::work() {
  Machine& machine = *machine_;
  const HardwareTiming& timing = TimingOf(options_.hardware);
  const std::uint64_t slice =
      std::max<std::uint64_t>(1, timing.clock * options_.sliceMicroseconds / 1'000'000);
  auto hostStart = Clock::now();
  std::uint64_t calculatorStart = machine.cycles();
  double pace = -1;  // the speed the times above were taken for
  auto lastLook = Clock::now();
  std::vector<KeyEvent> batch, later;
  // The key that types again while it is held: the last one pressed.
  struct Repeat {
    bool held = false;
    int row = 0;
    std::uint8_t mask = 0;
    int code = 0;
    std::uint64_t at = 0;  // the calculator time of its next repeat
  } repeat;
  const std::uint64_t repeatDelay = kRepeatDelayTicks * timing.interrupt1;
  const std::uint64_t repeatEvery = kRepeatEveryTicks * timing.interrupt1;
  bool stopped = false;
  const auto restartClock = [&] {
    hostStart = Clock::now();
    calculatorStart = machine.cycles();
  };

  for (;;) {
    double speed = 1.0;
    {
      std::unique_lock lock(mutex_);
      if (debugger_) {
        applyDebugRequests();
        if (debugger_->paused() && !stopRequested_) {
          status_ = Status::Paused;
          if (!debugPaused_) {
            debugPaused_ = true;
            ++debugPauses_;
          }
          wake_.wait(lock, [this] { return stopRequested_ || debugRequest_ || newBreakpoints_; });
          applyDebugRequests();
          if (debugger_->paused() && !stopRequested_) continue;  // only the breakpoints changed
          debugPaused_ = false;
          status_ = Status::Running;
          restartClock();
        }
      }
      if (pauseRequested_ && !stopRequested_) {
        status_ = Status::Paused;
        wake_.wait(lock, [this] { return stopRequested_ || !pauseRequested_; });
        status_ = Status::Running;
        restartClock();
      }
      if (stopRequested_) {
        stopped = true;
        break;
      }
      speed = speed_;
      batch.swap(events_);
    }
    // Keys let go in the batch that pressed them are let go one slice
    // later, so that even the shortest press is seen in the matrix.
    for (const KeyEvent& e : later) machine.keyboard().setHeld(e.row, e.mask, false);
    later.clear();
    for (const KeyEvent& e : batch) {
      if (e.row == -2) {
        machine.keyboard().releaseAll();
        later.clear();
        repeat.held = false;
        continue;
      }
      if (e.code > 0) machine.keyboard().pushKey(e.code);
      if (e.row < 0) continue;
      if (e.down && e.code > 0)
        repeat = {true, e.row, e.mask, e.code, machine.cycles() + repeatDelay};
      else if (!e.down && repeat.row == e.row && repeat.mask == e.mask)
        repeat.held = false;
      const bool pressedHere = std::any_of(batch.begin(), batch.end(), [&](const KeyEvent& p) {
        return &p < &e && p.down && p.row == e.row && p.mask == e.mask;
      });
      if (!e.down && pressedHere)
        later.push_back(e);
      else
        machine.keyboard().setHeld(e.row, e.mask, e.down);
    }
    batch.clear();
    // A repeat is typed only when the last key was read, as the
    // calculator's one-key buffer does.
    if (repeat.held && machine.cycles() >= repeat.at) {
      if (machine.keyboard().unreadKeys().empty()) machine.keyboard().pushKey(repeat.code);
      repeat.at = std::max(repeat.at + repeatEvery, machine.cycles());
    }

    if (debugger_) {
      // A pause shows its picture before the thread waits.
      if (debugger_->advance(slice) && machine.running()) publish(machine.display());
    } else {
      machine.runFor(slice);
    }
    if (const std::string drawn = drawing_->str(); !drawn.empty()) {
      drawing_->str("");
      std::lock_guard lock(mutex_);
      transcript_ += drawn;
      if (transcript_.size() > kTranscriptKept) transcript_.erase(0, transcript_.size() - kTranscriptKept);
    }
    const bool idle = machine.waitingForKey() && machine.keyboard().unreadKeys().empty();
    cycles_ = machine.cycles();
    waitingForKey_ = idle;
    if (!machine.running()) break;
    if (Clock::now() - lastLook >= kFramePeriod) {
      lastLook = Clock::now();
      publish(machine.display());
    }

    const double want = idle && (speed <= 0 || speed > 1) ? 1.0 : speed;
    if (want != pace) {
      pace = want;
      restartClock();
    }
    if (pace <= 0) continue;
    const double seconds = double(machine.cycles() - calculatorStart) / double(timing.clock) / pace;
    const auto due =
        hostStart + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    const auto now = Clock::now();
    if (due > now) {
      std::unique_lock lock(mutex_);
      wake_.wait_until(lock, due, [this] { return stopRequested_ || pauseRequested_ || !events_.empty(); });
    } else if (now - due > kGiveUpCatchingUp) {
      restartClock();
    }
  }

  if (stopped && machine.running()) machine.interrupt("stopped by the user");
  const RunResult result = machine.result();
  RunEnd end;
  if (result.returned) {
    end.how = RunEnd::How::Returned;
    end.text = result.message;
    end.blocksLeft = result.blocksLeft;
    if (result.blocksLeft > 0)
      end.text += " with " + std::to_string(result.blocksLeft) + " heap block" +
                  (result.blocksLeft == 1 ? "" : "s") + " (" + std::to_string(result.bytesLeft) +
                  " bytes) still allocated";
  } else {
    end.how = stopped ? RunEnd::How::Stopped : RunEnd::How::Failed;
    if (!stopped) end.callStack = FaultCallStack(machine);
    if (const auto& place = machine.faultPlace(); place && !place->module.empty()) {
      end.module = place->module;
      end.line = place->line;
      end.text = machine.faultReason() + (place->called ? " (in a routine called from this line)" : "");
    } else {
      end.text = result.message;
    }
  }
  // A compiled program puts back the screen it found before it returns:
  // what it showed last is the screen of its last key wait.
  const auto& atKey = machine.displayAtLastKeyWait();
  publish(result.returned && atKey ? *atKey : machine.display());
  cycles_ = machine.cycles();
  waitingForKey_ = false;
  std::lock_guard lock(mutex_);
  end_ = end;
  status_ = Status::Ended;
  wake_.notify_all();
}

}  // namespace zub::sim
