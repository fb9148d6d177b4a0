#include "translator/message_log.h"

namespace zub {

std::string FormatMessage(const Message& message) {
  if (message.module.empty()) return message.text;
  if (message.line <= 0) return message.module + ": " + message.text;
  return message.module + ":" + std::to_string(message.line) + ": " + message.text;
}

std::string MemoryLog::text() const {
  std::string out;
  for (const auto& m : messages) out += FormatMessage(m) + "\n";
  return out;
}

bool MemoryLog::contains(const std::string& text) const {
  for (const auto& m : messages)
    if (m.text == text) return true;
  return false;
}

}  // namespace zub
