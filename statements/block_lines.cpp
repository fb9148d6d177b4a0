#include "statements/block_lines.h"

namespace zub {

std::string StatementText(std::string_view line) {
  bool inLiteral = false;
  std::size_t end = line.size();
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == Q) inLiteral = !inLiteral;
    if (!inLiteral && line[i] == '\'') {
      end = i;
      break;
    }
  }
  std::string_view text = line.substr(0, end);
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

std::string StatementWord(const SourceLine& line) {
  const std::string text = StatementText(line.text);
  return Slice(text, 1, FindBlank(text, 1));
}

Word NextWord(std::string_view line, Pos pos) {
  Word word;
  word.start = SkipBlanks(line, pos);
  word.end = FindBlank(line, word.start);
  word.text = Slice(line, word.start, word.end);
  return word;
}

Word FindWord(std::string_view line, Pos pos, std::string_view wanted) {
  for (;;) {
    Word word = NextWord(line, pos);
    if (word.text.empty() || word.text == wanted) return word;
    pos = word.end;
  }
}

std::string TrimmedSlice(std::string_view line, Pos from, Pos to) {
  const std::string text = Slice(line, from, to);
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string RestOf(std::string_view line, Pos pos) {
  return From(line, SkipBlanks(line, pos));
}

std::size_t FindClosingLine(Block block, std::size_t at, std::string_view opener, std::string_view closer) {
  int BlockDepth = 1;
  for (std::size_t i = at + 1; i < block.size(); ++i) {
    const std::string word = StatementWord(block[i]);
    if (word == opener) ++BlockDepth;
    if (word == closer && --BlockDepth == 0) return i;
  }
  return block.size();
}

}  // namespace zub
