// A calculator at the end of a link cable, as zubsend and zubide use it.
// TiCalculator (ti_calculator.h) talks to a real one through the link
// libraries; the desktop environment's tests put a stand-in in its place.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "send/send_file.h"

namespace zub::link {

// What went wrong, by what the user does about it.
enum class LinkError {
  None,
  NoCable,       // the cable is not there, or its device cannot be opened
  NoAccess,      // the device is there but the user may not open it
  NotAnswering,  // nothing answers on the cable
  Busy,          // the calculator answers but is busy (running a program, a menu open)
  Memory,        // not enough memory on the calculator
  Locked,        // the name is taken by an archived or locked variable
  WrongModel,    // the calculator is of the other family than the file
  Cancelled,     // the user stopped it
  Failed,        // anything else the link reported
};

struct LinkStatus {
  LinkError error = LinkError::None;
  std::string message;  // plain words and what to do; empty when all went well
  bool ok() const { return error == LinkError::None; }
};

// A variable or folder as the calculator lists it.
struct CalcVariable {
  std::string folder;  // empty for a folder itself
  std::string name;
  std::uint8_t type = 0;
  std::string typeName;  // "ASM", "PRGM", "DIR", ...
  bool archived = false;
  bool locked = false;
  std::uint32_t size = 0;
};

// The calculator's screen: one byte a pixel, 1 where it is dark.
struct Screenshot {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> dark;
  bool isDark(int x, int y) const { return dark[std::size_t(y) * width + x] != 0; }
};

struct Progress {
  std::uint64_t done = 0;   // bytes sent so far
  std::uint64_t total = 0;  // bytes to send (0 when not known)
  double rate = 0;          // bytes a second (0 when not known)
};

class Calculator {
 public:
  virtual ~Calculator() = default;

  // Opens the cable when it is not open yet and waits (a few seconds at
  // most) until a calculator of `family` answers; without a family, one of
  // either (family() then tells which).
  virtual LinkStatus connect(std::optional<Family> family) = 0;
  virtual Family family() const = 0;
  // The folders and variables, folders first, each folder's variables after it.
  virtual LinkStatus list(std::vector<CalcVariable>& out) = 0;
  // Stores the file's variable, replacing one of that name.
  virtual LinkStatus send(const SendFile& file) = 0;
  // Starts the program folder\name.
  virtual LinkStatus run(const std::string& folder, const std::string& name, std::uint8_t type) = 0;
  virtual LinkStatus screen(Screenshot& out) = 0;

  // May be called from any thread: the operation under way stops at its
  // next packet with LinkError::Cancelled.
  void cancel() { cancelled_ = true; }
  bool cancelled() const { return cancelled_; }
  // Called on the thread of the operation while a variable is sent.
  void onProgress(std::function<void(const Progress&)> progress) { progress_ = std::move(progress); }

 protected:
  std::atomic<bool> cancelled_{false};
  std::function<void(const Progress&)> progress_;
};

}  // namespace zub::link
