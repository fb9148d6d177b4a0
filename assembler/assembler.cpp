#include "assembler/assembler.h"

#include <cstdint>
#include <string>
#include <vector>

#include "assembler/asm_state.h"
#include "assembler/encoder.h"
#include "assembler/hex_text.h"
#include "assembler/runtime_routines.h"

namespace zub {

namespace {

// Everything before the relocation table must be addressable with the
// signed 16-bit offsets the program uses.
constexpr int kMaxImageBeforeRelocations = 32767;
// AMS 2.04 and later refuse assembly programs over 24 KB unless patched.
constexpr int kAmsProgramLimit = 24576;
constexpr long long kMaxSpaceCount = 1 << 20;

// Lines end at CR (an LF right after it is skipped) or at a lone LF.
std::vector<std::string_view> SplitLines(std::string_view listing) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < listing.size()) {
    std::size_t end = start;
    while (end < listing.size() && listing[end] != '\r' && listing[end] != '\n') ++end;
    if (end == listing.size()) {
      lines.push_back(listing.substr(start));
      break;
    }
    lines.push_back(listing.substr(start, end - start));
    start = end + 1;
    if (listing[end] == '\r' && start < listing.size() && listing[start] == '\n') ++start;
  }
  return lines;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// A TAB first and not "dc." as characters 4 to 6 (continuation lines of data
// tables start with three TABs).
bool IsInstructionLine(std::string_view line) {
  return !line.empty() && line[0] == '\t' && !(line.size() >= 6 && line.substr(3, 3) == "dc.");
}

// The run of characters before the first TAB or space.
std::string_view LeadingName(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && !IsBlank(line[i])) ++i;
  return line.substr(0, i);
}

std::string_view SkipBlanks(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  return s.substr(i);
}

std::string_view UpToBlank(std::string_view s) {
  return LeadingName(s);
}

struct Assembly {
  explicit Assembly(MessageLog& log) : state(log) {}
  AsmState state;
  std::vector<std::uint8_t> code;
  std::vector<std::uint8_t> data;
  std::vector<int> firstPassSizes;  // one per instruction line
  SourceMap map;
  // The instruction line whose code passes the address range, if one does
  // (not data or the runtime routines).
  const char* passedAt = nullptr;
};

// A data line:
//   [name[":"]] blanks "dc." size blanks value
//   [name[":"]] blanks "ds" blanks count
// value: "text"...          the characters and a zero byte
//        %binary[,...]      the first value, four binary digits per hex digit
//        $hex[,$hex...]     every value, two hex digits per byte
//        anything else      nothing
// The address advances by the bytes added. False when the line is no such
// directive, or one that adds nothing and defines nothing.
bool DataLine(Assembly& a, std::string_view line) {
  std::string_view name = LeadingName(line);
  if (name.size() == line.size()) return false;
  std::string_view directive = SkipBlanks(line.substr(name.size()));
  if (name.ends_with(":")) name.remove_suffix(1);
  AsmState& st = a.state;
  std::size_t before = a.data.size();
  bool defines = false;  // a directive that defines its name and may add bytes
  if (directive.size() > 2 && directive.starts_with("ds") && IsBlank(directive[2])) {
    std::string_view countText = UpToBlank(SkipBlanks(directive.substr(2)));
    // Anything over the program limit is reported when the image is built;
    // the cap only keeps a wild count from exhausting memory.
    long long count = 0;
    bool valid = !countText.empty();
    for (char c : countText) {
      if (c < '0' || c > '9' || count > kMaxSpaceCount) valid = false;
      if (!valid) break;
      count = count * 10 + (c - '0');
    }
    if (!valid) {
      ReportError(st, "Invalid space count: " + std::string(line));
      count = 0;
    }
    a.data.resize(before + static_cast<std::size_t>(count), 0);
    defines = true;
  } else if (directive.size() >= 4 && directive.starts_with("dc.") &&
             (directive[3] == 'b' || directive[3] == 'w' || directive[3] == 'l')) {
    std::string_view value = SkipBlanks(directive.substr(4));
    if (value.starts_with("\"")) {
      std::size_t close = value.find('"', 1);
      std::string_view text = value.substr(1, close == std::string_view::npos ? close : close - 1);
      a.data.insert(a.data.end(), text.begin(), text.end());
      a.data.push_back(0);
      defines = true;
    } else if (value.starts_with("%")) {
      std::string_view digits = value.substr(1, value.find_first_of(", \t") - 1);
      AppendHexBytes(BitsToHex(digits), a.data);
      defines = true;
    } else if (value.starts_with("$")) {
      std::string_view list = UpToBlank(value);
      while (!list.empty()) {
        std::size_t comma = list.find(',');
        std::string_view item = list.substr(0, comma);
        if (item.starts_with("$")) item.remove_prefix(1);
        AppendHexBytes(item, a.data);
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
      }
      defines = true;
    }
  }
  if (!defines) return false;
  if (!name.empty()) DefineLabel(st, name, st.address);
  st.address += static_cast<int>(a.data.size() - before);
  return true;
}

// Labels get their addresses, data is collected, instructions are sized.
// Past the address range the pass goes on quietly, to learn the program's
// size.
void FirstPass(Assembly& a, const std::vector<std::string_view>& lines) {
  AsmState& st = a.state;
  bool dataSeen = false;
  for (std::string_view line : lines) {
    if (IsInstructionLine(line)) {
      Encode(line.substr(1), st);
      if (dataSeen && st.instructionSize > 0)
        ReportError(st, "Instruction after the data section: " + std::string(line.substr(1)));
      a.firstPassSizes.push_back(st.instructionSize);
      st.address += st.instructionSize;
    } else if (line.empty() || line[0] == ';') {
      continue;
    } else if (LeadingName(line).size() == line.size() && line.size() > 1 && line.ends_with(":")) {
      DefineLabel(st, line.substr(0, line.size() - 1), st.address);
    } else if (DataLine(a, line)) {
      dataSeen = true;
    }
    if (!st.silent && st.address > kMaxImageBeforeRelocations) {
      if (IsInstructionLine(line)) a.passedAt = line.data();
      st.silent = true;
    }
  }
}

// "Program too large", once, at the source line whose code passes the
// address range (no place when data or the runtime routines pass it).
void ReportTooLarge(Assembly& a, std::string_view listing, const ListingPlaces& places) {
  AsmState& st = a.state;
  st.silent = false;
  std::string module;
  long line = 0;
  if (a.passedAt) {
    const auto at = static_cast<std::size_t>(a.passedAt - listing.data());
    for (const ListingPlaces::Run& run : places.runs) {
      if (run.from > at) break;
      module = run.module >= 0 && run.module < static_cast<int>(places.modules.size())
                   ? places.modules[static_cast<std::size_t>(run.module)]
                   : std::string();
      line = run.module >= 0 ? run.line : 0;
    }
  }
  if (module.empty()) line = 0;
  st.log.add({"Program too large: " + std::to_string(st.address) +
                  " bytes before the relocation table, the limit is " +
                  std::to_string(kMaxImageBeforeRelocations),
              module, line, Severity::Error});
  ++st.errorCount;
}

// Word-aligns, then aligns to 4 bytes (matching the image padding), and
// places the runtime routines' labels.
void PlaceRuntimeRoutines(AsmState& st) {
  if (st.address % 2 != 0) st.address += 1;
  if (st.address % 4 != 0) st.address += 2;
  if (st.randUsed) {
    DefineLabel(st, "rand", st.address);
    st.address += kRandRoutineSize;
  }
  if (st.grayUsed) {
    DefineLabel(st, "GrayOn", st.address + kGrayOnOffset);
    DefineLabel(st, "__L_plane", st.address + kGrayLightPlaneOffset);
    DefineLabel(st, "__D_plane", st.address + kGrayDarkPlaneOffset);
    DefineLabel(st, "GrayOff", st.address + kGrayOffOffset);
    st.address += kGrayRoutineSize;
  }
  if (st.longMulUsed) {
    DefineLabel(st, kLongMulLabel, st.address);
    st.address += kLongMulRoutineSize;
  }
  if (st.longDivUsed) {
    DefineLabel(st, kLongDivLabel, st.address);
    st.address += kLongDivRoutineSize;
  }
  for (std::size_t i = 0; i < std::size(kSpriteRoutines); ++i)
    if (st.spritesUsed[i]) {
      DefineLabel(st, kSpriteRoutines[i].label, st.address);
      st.address += kSpriteRoutines[i].size;
    }
}

// The instructions are encoded with all labels known; each one's offset
// in the code goes into the source map with the place of its line.
void SecondPass(Assembly& a, const std::vector<std::string_view>& lines, std::string_view listing,
                const ListingPlaces& places) {
  AsmState& st = a.state;
  st.pass = Pass::Second;
  st.address = 0;
  std::size_t index = 0;
  std::size_t nextRun = 0;
  std::size_t nextCall = 0;
  ListingPlaces::Run place;
  bool split = false;
  // A call returns to the first instruction after its mark.
  auto callsBefore = [&](std::size_t at) {
    for (; nextCall < places.calls.size() && places.calls[nextCall].from <= at; ++nextCall) {
      const ListingPlaces::Call& call = places.calls[nextCall];
      const auto offset = static_cast<std::uint32_t>(a.code.size());
      if (a.map.calls.empty() || a.map.calls.back().offset < offset)
        a.map.calls.push_back({offset, call.depth, call.routine});
    }
  };
  for (std::string_view line : lines) {
    if (!IsInstructionLine(line)) continue;
    const auto at = static_cast<std::size_t>(line.data() - listing.data());
    callsBefore(at);
    while (nextRun < places.runs.size() && places.runs[nextRun].from <= at) {
      place = places.runs[nextRun++];
      split = split || place.split;
    }
    const auto offset = static_cast<std::uint32_t>(a.code.size());
    std::string code = Encode(line.substr(1), st);
    AppendHexBytes(code, a.code);
    if (a.code.size() > offset) {
      a.map.add(offset, place.module, place.line, place.depth, split);
      split = false;
    }
    int firstSize = a.firstPassSizes[index++];
    if (firstSize != st.instructionSize)
      ReportError(st, "Instruction size differs between the passes (" + std::to_string(firstSize) + " then " +
                          std::to_string(st.instructionSize) +
                          " bytes), the labels after it are wrong: " + std::string(line.substr(1)));
    st.address += st.instructionSize;
  }
  callsBefore(listing.size());
}

void AppendWord(std::vector<std::uint8_t>& image, int value) {
  image.push_back(static_cast<std::uint8_t>(value >> 8 & 0xFF));
  image.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

// Code, data, padding to 4 bytes, the runtime routines, the relocation table
// (00 00, then the entries from the last created to the first), the tag F3.
std::vector<std::uint8_t> BuildImage(Assembly& a) {
  AsmState& st = a.state;
  std::vector<std::uint8_t> image = std::move(a.code);
  image.insert(image.end(), a.data.begin(), a.data.end());
  if (image.size() % 2 != 0) image.push_back(0x00);
  if (image.size() % 4 != 0) AppendWord(image, 0x4E71);
  if (st.randUsed) {
    auto rand = RandRoutine();
    image.insert(image.end(), rand.begin(), rand.end());
  }
  if (st.grayUsed) {
    auto gray = GrayscaleRoutine();
    image.insert(image.end(), gray.begin(), gray.end());
  }
  if (st.longMulUsed) {
    auto mul = LongMulRoutine();
    image.insert(image.end(), mul.begin(), mul.end());
  }
  if (st.longDivUsed) {
    auto div = LongDivRoutine();
    image.insert(image.end(), div.begin(), div.end());
  }
  for (std::size_t i = 0; i < std::size(kSpriteRoutines); ++i)
    if (st.spritesUsed[i]) {
      auto sprite = kSpriteRoutines[i].bytes();
      image.insert(image.end(), sprite.begin(), sprite.end());
    }
  AppendWord(image, 0);
  for (auto it = st.relocations.rbegin(); it != st.relocations.rend(); ++it) {
    AppendWord(image, it->target);
    AppendWord(image, it->field);
  }
  image.push_back(0xF3);
  if (static_cast<int>(image.size()) > kAmsProgramLimit)
    st.log.warning("Program is " + std::to_string(image.size()) +
                   " bytes: AMS 2.04 and later refuse to run assembly programs over 24 KB unless the "
                   "calculator is patched");
  return image;
}

}  // namespace

AssemblyResult Assemble(std::string_view listing, MessageLog& log) {
  return Assemble(listing, ListingPlaces{}, log);
}

AssemblyResult Assemble(std::string_view listing, const ListingPlaces& places, MessageLog& log) {
  std::vector<std::string_view> lines = SplitLines(listing);
  Assembly a(log);
  FirstPass(a, lines);
  PlaceRuntimeRoutines(a.state);
  if (a.state.address > kMaxImageBeforeRelocations) {
    // The one limit of a program's size: nothing after it is reported, no
    // image is built.
    ReportTooLarge(a, listing, places);
    AssemblyResult result;
    result.errorCount = a.state.errorCount;
    result.labels = std::move(a.state.labels);
    return result;
  }
  SecondPass(a, lines, listing, places);
  a.map.modules = places.modules;
  a.map.add(static_cast<std::uint32_t>(a.code.size()), -1, 0);
  AssemblyResult result;
  result.image = BuildImage(a);
  a.map.imageSize = static_cast<std::uint32_t>(result.image.size());
  a.map.imageCrc = Crc32(result.image);
  result.sourceMap = std::move(a.map);
  result.errorCount = a.state.errorCount;
  result.randUsed = a.state.randUsed;
  result.grayUsed = a.state.grayUsed;
  result.longMulUsed = a.state.longMulUsed;
  result.longDivUsed = a.state.longDivUsed;
  result.spritesUsed = a.state.spritesUsed;
  result.labels = std::move(a.state.labels);
  return result;
}

}  // namespace zub
