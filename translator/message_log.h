// The message log: every line a compilation reports (progress, warnings,
// errors of translation and assembly) goes to a MessageLog that the caller
// supplies. The command line prints it; the desktop environment shows it in
// its output window.
#pragma once

#include <string>
#include <vector>

namespace zub {

enum class Severity { Info, Warning, Error };

struct Message {
  std::string text;    // the message exactly as the compiler words it
  std::string module;  // file name of the module it concerns, empty if none
  long line = 0;       // 1-based source line in that module, 0 if none
  Severity severity = Severity::Info;
};

class MessageLog {
 public:
  virtual ~MessageLog() = default;
  virtual void clear() = 0;
  virtual void add(const Message& message) = 0;
  // Bring whatever shows the log up to date; nothing to do for a plain list.
  virtual void flush() {}

  void info(const std::string& text) { add({text, {}, 0, Severity::Info}); }
  void warning(const std::string& text) { add({text, {}, 0, Severity::Warning}); }
  void error(const std::string& text) { add({text, {}, 0, Severity::Error}); }
};

// "FILE:LINE: message" when the message has a location, else the text alone.
std::string FormatMessage(const Message& message);

// A log that keeps its lines in memory (tests, tools).
class MemoryLog : public MessageLog {
 public:
  void clear() override { messages.clear(); }
  void add(const Message& message) override { messages.push_back(message); }
  // All lines formatted, each followed by '\n'.
  std::string text() const;
  bool contains(const std::string& text) const;
  std::vector<Message> messages;
};

}  // namespace zub
