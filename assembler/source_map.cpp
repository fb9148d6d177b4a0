#include "assembler/source_map.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

namespace zub {

namespace {

constexpr std::string_view kHeader = "ZUB source map 1";
constexpr std::string_view kHeader2 = "ZUB source map 2";

std::array<std::uint32_t, 256> CrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

std::string Hex(std::uint32_t value, int digits) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*X", digits, value);
  return buffer;
}

// A backslash as \\, a control character as \xHH.
std::string EscapeName(std::string_view name) {
  std::string out;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\')
      out += "\\\\";
    else if (byte < 32 || byte == 127)
      out += "\\x" + Hex(byte, 2);
    else
      out += c;
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool UnescapeName(std::string_view text, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 32 || byte == 127) return false;
    if (text[i] != '\\') {
      out += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == '\\') {
      out += '\\';
      i += 1;
    } else if (i + 3 < text.size() && text[i + 1] == 'x' && HexDigit(text[i + 2]) >= 0 &&
               HexDigit(text[i + 3]) >= 0) {
      out += static_cast<char>(HexDigit(text[i + 2]) * 16 + HexDigit(text[i + 3]));
      i += 3;
    } else {
      return false;
    }
  }
  return true;
}

// At most `maxWords` words of a line, split at single blanks; the last one
// keeps the rest of the line (a module's name may hold blanks).
std::vector<std::string_view> Words(std::string_view line, std::size_t maxWords) {
  std::vector<std::string_view> words;
  while (words.size() + 1 < maxWords) {
    const std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos) break;
    words.push_back(line.substr(0, blank));
    line.remove_prefix(blank + 1);
  }
  words.push_back(line);
  return words;
}

template <typename T>
bool Number(std::string_view text, T& out, int base = 10) {
  if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, base);
  return ec == std::errc() && end == text.data() + text.size();
}

bool Signed(std::string_view text, long& out) {
  if (!text.empty() && text[0] == '-') {
    long magnitude = 0;
    if (!Number(text.substr(1), magnitude)) return false;
    out = -magnitude;
    return true;
  }
  return Number(text, out);
}

// An escaped name of a version 2 line: no blanks, not empty.
bool Name(std::string_view text, std::string& out) {
  return !text.empty() && text.find(' ') == std::string_view::npos && UnescapeName(text, out);
}

// One of the lines of version 2 before the entries (type, member, public,
// routine, param, local, call), added to `map`.
bool ReadDebugLine(std::string_view line, SourceMap& map, std::string& error) {
  const std::vector<std::string_view> w = Words(line, 8);
  const std::string_view kind = w[0];
  auto wrong = [&](std::string_view form) {
    error = "expected \"" + std::string(form) + "\"";
    return false;
  };
  if (kind == "type") {
    SourceMap::UserType type;
    if (w.size() != 2 || !Name(w[1], type.name)) return wrong("type NAME");
    map.types.push_back(std::move(type));
    return true;
  }
  if (kind == "member") {
    SourceMap::Member m;
    if (w.size() != 4 || !Name(w[1], m.name) || !Name(w[2], m.type) || !Number(w[3], m.offset))
      return wrong("member NAME TYPE OFFSET");
    if (map.types.empty()) {
      error = "a member before any type";
      return false;
    }
    map.types.back().members.push_back(std::move(m));
    return true;
  }
  if (kind == "public") {
    SourceMap::Variable v;
    std::uint32_t offset = 0;
    if (w.size() != 4 || !Name(w[1], v.name) || !Name(w[2], v.type) || !Number(w[3], offset, 16))
      return wrong("public NAME TYPE OFFSET");
    if (offset >= map.imageSize) {
      error = "a Public outside the image";
      return false;
    }
    v.offset = long(offset);
    map.publics.push_back(std::move(v));
    return true;
  }
  if (kind == "routine") {
    SourceMap::Routine r;
    std::size_t module = 0;
    if (w.size() != 7 || !Number(w[1], module) || !Number(w[2], r.firstLine) || !Number(w[3], r.lastLine) ||
        !Number(w[4], r.start, 16) || !Number(w[5], r.end, 16) || !Name(w[6], r.name))
      return wrong("routine MODULE FIRST LAST START END NAME");
    if (module < 1 || module > map.modules.size()) {
      error = "module " + std::string(w[1]) + " is not declared";
      return false;
    }
    if (r.start > r.end || r.firstLine < 1 || r.lastLine < r.firstLine) {
      error = "a routine's lines or code are out of order";
      return false;
    }
    r.module = int(module - 1);
    map.routines.push_back(std::move(r));
    return true;
  }
  if (kind == "param" || kind == "local") {
    SourceMap::Variable v;
    if (w.size() != 4 || !Name(w[1], v.name) || !Name(w[2], v.type) || !Signed(w[3], v.offset))
      return wrong(std::string(kind) + " NAME TYPE FRAME");
    if (map.routines.empty()) {
      error = "a " + std::string(kind) + " before any routine";
      return false;
    }
    auto& list = kind == "param" ? map.routines.back().params : map.routines.back().locals;
    list.push_back(std::move(v));
    return true;
  }
  if (kind == "call") {
    SourceMap::Call c;
    if (w.size() != 4 || !Number(w[1], c.offset, 16) || !Number(w[2], c.depth) || !Name(w[3], c.routine))
      return wrong("call OFFSET DEPTH NAME");
    if (!map.calls.empty() && c.offset <= map.calls.back().offset) {
      error = "calls out of order";
      return false;
    }
    map.calls.push_back(std::move(c));
    return true;
  }
  error = "unknown line \"" + std::string(kind) + "\"";
  return false;
}

}  // namespace

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
  static const std::array<std::uint32_t, 256> table = CrcTable();
  std::uint32_t c = 0xFFFFFFFFu;
  for (const std::uint8_t b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

const SourceMap::Entry* SourceMap::find(std::uint32_t offset) const {
  auto after = std::upper_bound(entries.begin(), entries.end(), offset,
                                [](std::uint32_t at, const Entry& e) { return at < e.offset; });
  if (after == entries.begin()) return nullptr;
  const Entry& entry = *(after - 1);
  if (entry.module < 0 || entry.module >= static_cast<int>(modules.size())) return nullptr;
  return &entry;
}

std::string SourceMap::place(const Entry& entry) const {
  const std::string& module = modules.at(static_cast<std::size_t>(entry.module));
  return module + ":" + std::to_string(entry.line);
}

bool SourceMap::matches(std::span<const std::uint8_t> image) const {
  return image.size() == imageSize && Crc32(image) == imageCrc;
}

void SourceMap::add(std::uint32_t offset, int module, long line, long depth, bool split) {
  if (module < 0) {
    line = 0;
    depth = -1;
  }
  if (!entries.empty() && entries.back().module == module && entries.back().line == line &&
      (!split || entries.back().offset == offset))
    return;
  if (!entries.empty() && entries.back().offset == offset)
    entries.back() = {offset, module, line, depth};
  else if (!entries.empty() || module >= 0)
    entries.push_back({offset, module, line, depth});
}

const SourceMap::Routine* SourceMap::routineAt(std::uint32_t offset) const {
  for (const Routine& r : routines)
    if (offset >= r.start && offset < r.end) return &r;
  return nullptr;
}

const SourceMap::Call* SourceMap::callReturningTo(std::uint32_t offset) const {
  auto at = std::lower_bound(calls.begin(), calls.end(), offset,
                             [](const Call& c, std::uint32_t value) { return c.offset < value; });
  return at != calls.end() && at->offset == offset ? &*at : nullptr;
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> SourceMap::ranges(int module, long line) const {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
  for (std::size_t i = 0; i + 1 < entries.size(); ++i)
    if (entries[i].module == module && entries[i].line == line)
      out.emplace_back(entries[i].offset, entries[i + 1].offset);
  return out;
}

int SourceMap::moduleIndex(std::string_view name) const {
  for (std::size_t i = 0; i < modules.size(); ++i)
    if (modules[i] == name) return int(i);
  for (std::size_t i = 0; i < modules.size(); ++i) {
    const std::string_view m = modules[i];
    const std::size_t slash = m.find_last_of("/\\");
    if (slash != std::string_view::npos && m.substr(slash + 1) == name) return int(i);
  }
  return -1;
}

std::string WriteSourceMap(const SourceMap& map) {
  const bool second = map.debuggable() || !map.publics.empty() || !map.types.empty() || !map.calls.empty() ||
                      std::any_of(map.entries.begin(), map.entries.end(),
                                  [](const SourceMap::Entry& e) { return e.module >= 0 && e.depth >= 0; });
  std::string text(second ? kHeader2 : kHeader);
  text += "\nimage " + std::to_string(map.imageSize) + " " + Hex(map.imageCrc, 8) + "\n";
  for (std::size_t i = 0; i < map.modules.size(); ++i)
    text += "module " + std::to_string(i + 1) + " " + EscapeName(map.modules[i]) + "\n";
  auto variable = [&](std::string_view kind, const SourceMap::Variable& v, bool hex) {
    text += std::string(kind) + " " + EscapeName(v.name) + " " + EscapeName(v.type) + " " +
            (hex ? Hex(std::uint32_t(v.offset), 4) : std::to_string(v.offset)) + "\n";
  };
  for (const SourceMap::UserType& t : map.types) {
    text += "type " + EscapeName(t.name) + "\n";
    for (const SourceMap::Member& m : t.members)
      text +=
          "member " + EscapeName(m.name) + " " + EscapeName(m.type) + " " + std::to_string(m.offset) + "\n";
  }
  for (const SourceMap::Variable& v : map.publics) variable("public", v, true);
  for (const SourceMap::Routine& r : map.routines) {
    text += "routine " + std::to_string(r.module + 1) + " " + std::to_string(r.firstLine) + " " +
            std::to_string(r.lastLine) + " " + Hex(r.start, 4) + " " + Hex(r.end, 4) + " " +
            EscapeName(r.name) + "\n";
    for (const SourceMap::Variable& v : r.params) variable("param", v, false);
    for (const SourceMap::Variable& v : r.locals) variable("local", v, false);
  }
  for (const SourceMap::Call& c : map.calls)
    text += "call " + Hex(c.offset, 4) + " " + std::to_string(c.depth) + " " + EscapeName(c.routine) + "\n";
  for (const SourceMap::Entry& e : map.entries) {
    text += Hex(e.offset, 4);
    if (e.module < 0)
      text += " -\n";
    else
      text += " " + std::to_string(e.module + 1) + " " + std::to_string(e.line) +
              (second ? " " + std::to_string(std::max(e.depth, -1L)) : std::string()) + "\n";
  }
  return text;
}

bool ReadSourceMap(std::string_view text, SourceMap& map, std::string& error) {
  map = {};
  long number = 0;
  auto fail = [&](const std::string& why) {
    error = "line " + std::to_string(number) + ": " + why;
    map = {};
    return false;
  };
  enum class Expect { Header, Image, Body } expect = Expect::Header;
  bool ended = false;
  bool second = false;
  while (!text.empty()) {
    ++number;
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return fail("the last line has no line end");
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (expect == Expect::Header) {
      if (line != kHeader && line != kHeader2)
        return fail("not a ZUB source map (its first line is \"" + std::string(kHeader) + "\")");
      second = line == kHeader2;
      expect = Expect::Image;
      continue;
    }
    const std::vector<std::string_view> words = Words(line, 3);
    if (expect == Expect::Image) {
      if (words.size() != 3 || words[0] != "image" || !Number(words[1], map.imageSize) ||
          words[2].size() != 8 || !Number(words[2], map.imageCrc, 16))
        return fail("expected \"image SIZE CRC\"");
      expect = Expect::Body;
      continue;
    }
    if (ended) return fail("an entry after the end of the code");
    if (words[0] == "module") {
      std::size_t module = 0;
      std::string name;
      if (words.size() != 3 || !Number(words[1], module) || !UnescapeName(words[2], name))
        return fail("expected \"module NUMBER NAME\"");
      if (!map.entries.empty() || map.debuggable() || !map.types.empty() || !map.publics.empty())
        return fail("a module after the first entry");
      if (module != map.modules.size() + 1)
        return fail("module " + std::string(words[1]) + " where module " +
                    std::to_string(map.modules.size() + 1) + " was expected");
      map.modules.push_back(std::move(name));
      continue;
    }
    if (second && !words[0].empty() && words[0][0] >= 'a' && words[0][0] <= 'z') {
      if (!map.entries.empty()) return fail("\"" + std::string(words[0]) + "\" after the first entry");
      if (!ReadDebugLine(line, map, error)) return fail(error);
      continue;
    }
    const std::vector<std::string_view> fields = Words(line, 5);
    SourceMap::Entry entry;
    if (fields.size() < 2 || fields[0].size() < 4 || !Number(fields[0], entry.offset, 16))
      return fail("expected \"OFFSET MODULE LINE\" or \"OFFSET -\"");
    if (fields.size() == 2 && fields[1] == "-") {
      ended = true;
    } else {
      std::size_t module = 0;
      if (fields.size() != (second ? 4u : 3u) || !Number(fields[1], module) ||
          !Number(fields[2], entry.line) || (second && (!Signed(fields[3], entry.depth) || entry.depth < -1)))
        return fail(second ? "expected \"OFFSET MODULE LINE DEPTH\" or \"OFFSET -\""
                           : "expected \"OFFSET MODULE LINE\" or \"OFFSET -\"");
      if (module < 1 || module > map.modules.size())
        return fail("module " + std::string(fields[1]) + " is not declared");
      if (entry.line < 1) return fail("line numbers start at 1");
      entry.module = static_cast<int>(module - 1);
    }
    if (entry.offset >= map.imageSize && !(ended && entry.offset == map.imageSize))
      return fail("offset " + std::string(fields[0]) + " lies outside the image");
    if (!map.entries.empty() && entry.offset <= map.entries.back().offset)
      return fail("offset " + std::string(fields[0]) + " does not follow the entry before it");
    map.entries.push_back(entry);
  }
  if (expect != Expect::Body) return fail("the map ends before its image line");
  if (!map.entries.empty() && !ended) return fail("the map ends without its last entry \"OFFSET -\"");
  for (const SourceMap::Routine& r : map.routines)
    if (r.end > map.imageSize) return fail("a routine's code lies outside the image");
  return true;
}

}  // namespace zub
