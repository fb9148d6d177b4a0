#include "sim/source_lines.h"

#include <filesystem>
#include <iterator>

#include "translator/input_file.h"

namespace zub::sim {
namespace {

// A map is a few lines for each source line of a program of at most 64 KB:
// anything this long is something else.
constexpr std::uintmax_t kMaxMapFileSize = 4 << 20;

// How far up the stack the return addresses are looked for.
constexpr std::uint32_t kStackSearch = 0x4000;

struct CallShape {
  int length;           // bytes of the instruction: the return address minus its start
  std::uint16_t first;  // its first word, from
  std::uint16_t last;   // to (inclusive)
};
// The 68000's subroutine calls by the length they take before their return
// address: jsr (An); bsr.s; bsr.w; jsr d16(An), d8(An,Xn), abs.w, d16(PC),
// d8(PC,Xn); jsr abs.l.
constexpr CallShape kCalls[] = {
    {2, 0x4E90, 0x4E97}, {2, 0x6101, 0x61FE}, {4, 0x6100, 0x6100},
    {4, 0x4EA8, 0x4EB8}, {4, 0x4EBA, 0x4EBB}, {6, 0x4EB9, 0x4EB9},
};

bool FollowsCall(std::uint32_t returnAddress, const ReadWord& read) {
  for (const CallShape& call : kCalls) {
    std::uint16_t word = 0;
    if (read(returnAddress - std::uint32_t(call.length), word) && word >= call.first && word <= call.last)
      return true;
  }
  return false;
}

// The end of the program's own code: the offset of the map's last entry.
std::uint32_t CodeEnd(const SourceMap& map) {
  return map.entries.empty() ? 0 : map.entries.back().offset;
}

}  // namespace

std::string MapBeside(const std::string& program) {
  return std::filesystem::path(program).replace_extension(".map").string();
}

bool LoadSourceMap(const std::string& path, std::span<const std::uint8_t> image, SourceMap& map,
                   std::string& error) {
  const InputFile file = ReadInputFile(path, kMaxMapFileSize);
  switch (file.problem) {
    case InputProblem::kNone:
      break;
    case InputProblem::kFolder:
      error = path + ": is a folder";
      return false;
    case InputProblem::kNotRegular:
      error = path + ": is " + file.kind + ", not a map file";
      return false;
    case InputProblem::kMissing:
    case InputProblem::kUnreadable:
      error = path + ": cannot be read";
      return false;
    case InputProblem::kTooLarge:
      error = path + ": too long for a source map";
      return false;
  }
  const std::string& text = file.bytes;
  if (!ReadSourceMap(text, map, error)) {
    error = path + ": " + error;
    return false;
  }
  if (!map.matches(image)) {
    error = path + ": the map of another program, or of another build of this one";
    map = {};
    return false;
  }
  return true;
}

const SourceMap::Entry* CallerOf(const SourceMap& map, std::uint32_t base, std::uint32_t returnAddress) {
  // Any byte of the call instruction will do: the last one before the
  // return address lies inside it.
  if (returnAddress <= base) return nullptr;
  return map.find(returnAddress - 1 - base);
}

SourceLocation LocateSource(const SourceMap& map, std::uint32_t base, std::uint32_t pc, std::uint32_t sp,
                            std::uint32_t stackTop, const ReadWord& read) {
  if (pc >= base)
    if (const SourceMap::Entry* entry = map.find(pc - base)) return {entry, false};
  const std::uint32_t codeEnd = base + CodeEnd(map);
  const std::uint32_t limit = std::min<std::uint64_t>(stackTop, std::uint64_t(sp) + kStackSearch);
  for (std::uint32_t at = sp & ~1u; at + 4 <= limit; at += 2) {
    std::uint16_t high = 0, low = 0;
    if (!read(at, high) || !read(at + 2, low)) break;
    const std::uint32_t value = std::uint32_t(high) << 16 | low;
    if (value % 2 != 0 || value <= base || value > codeEnd || !FollowsCall(value, read)) continue;
    if (const SourceMap::Entry* entry = CallerOf(map, base, value)) return {entry, true};
  }
  return {};
}

}  // namespace zub::sim
