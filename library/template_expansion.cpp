#include <array>
#include <cctype>

#include "library/code_templates.h"
#include "translator/text_helpers.h"

namespace zub {

namespace {

struct Placeholder {
  char letter;
  long LabelCounters::*counter;
};

constexpr std::array<Placeholder, 3> kPlaceholders = {{
    {'L', &LabelCounters::loop},
    {'E', &LabelCounters::etq},
    {'N', &LabelCounters::library},
}};

const Placeholder* FindPlaceholder(char letter) {
  for (const auto& p : kPlaceholders)
    if (p.letter == letter) return &p;
  return nullptr;
}

// Calls `use(placeholder, index, position)` for every "~" letter digit.
template <typename Use>
void ForEachPlaceholder(std::string_view line, Use use) {
  for (std::size_t i = 0; i + 2 < line.size(); ++i)
    if (line[i] == '~' && std::isdigit(static_cast<unsigned char>(line[i + 2])))
      if (const Placeholder* p = FindPlaceholder(line[i + 1])) use(*p, line[i + 2] - '0', i);
}

}  // namespace

std::string ExpandTemplate(CompilerState& state, const std::vector<std::string_view>& lines) {
  // How many numbers each counter gives this use: one per index used.
  std::array<int, kPlaceholders.size()> needed{};
  for (auto line : lines)
    ForEachPlaceholder(line, [&](const Placeholder& p, int index, std::size_t) {
      const auto slot = static_cast<std::size_t>(&p - kPlaceholders.data());
      needed[slot] = std::max(needed[slot], index + 1);
    });
  std::array<long, kPlaceholders.size()> first{};
  for (std::size_t slot = 0; slot < kPlaceholders.size(); ++slot) {
    long& counter = state.counters.*kPlaceholders[slot].counter;
    first[slot] = counter + 1;
    counter += needed[slot];
  }

  std::string code;
  for (auto line : lines) {
    std::string text;
    std::size_t copied = 0;
    ForEachPlaceholder(line, [&](const Placeholder& p, int index, std::size_t at) {
      const auto slot = static_cast<std::size_t>(&p - kPlaceholders.data());
      text += line.substr(copied, at - copied);
      text += NumText(first[slot] + index);
      copied = at + 3;
    });
    text += line.substr(copied);
    if (text.empty())
      code += CRLF;
    else if (text.back() == ':' && text.find_first_of(" \t") == std::string::npos)
      code += text + std::string(CRLF);
    else
      code += TAB + text + std::string(CRLF);
  }
  return code;
}

}  // namespace zub
