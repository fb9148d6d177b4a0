#include "sim/loader.h"

#include <array>
#include <cerrno>
#include <cstring>

#include "translator/input_file.h"

namespace zub::sim {
namespace {

constexpr std::size_t kHeaderSize = 0x58;
constexpr std::size_t kSizeWordOffset = 0x56;
constexpr std::uint8_t kAsmTag = 0xF3;
constexpr std::uint8_t kAsmProgramType = 0x21;
static_assert(kMaxExecutableFileSize == kHeaderSize + 0xFFFF + 2);

struct Signature {
  const char* text;
  Model model;
};
constexpr std::array<Signature, 2> kSignatures{{{"**TI89**", Model::TI89}, {"**TI92P*", Model::TI92Plus}}};

unsigned Le16(std::span<const std::uint8_t> b, std::size_t at) {
  return b[at] | (b[at + 1] << 8);
}
unsigned Be16(std::span<const std::uint8_t> b, std::size_t at) {
  return (b[at] << 8) | b[at + 1];
}
std::uint32_t Le32(std::span<const std::uint8_t> b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}

}  // namespace

bool ParseExecutable(std::span<const std::uint8_t> file, Executable& out, std::string& error) {
  if (file.empty()) {
    error = "empty file";
    return false;
  }
  if (file.size() < kHeaderSize + 2) {
    error = "not a calculator program file: too short (" + std::to_string(file.size()) + " bytes)";
    return false;
  }
  const Signature* signature = nullptr;
  for (const auto& s : kSignatures) {
    if (std::memcmp(file.data(), s.text, 8) == 0) signature = &s;
  }
  if (!signature) {
    error = "not a TI-89 or TI-92 Plus file: unknown signature";
    return false;
  }
  if (Le16(file, 0x3A) != 1) {
    error = "not a single-variable file: it holds " + std::to_string(Le16(file, 0x3A)) + " variables";
    return false;
  }
  if (Le32(file, 0x3C) != 0x52 || file[0x50] != 0xA5 || file[0x51] != 0x5A) {
    error = "malformed file header";
    return false;
  }
  if (file[0x48] != kAsmProgramType) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    error = std::string("not an assembly program variable (type 0x") + kHex[file[0x48] >> 4] +
            kHex[file[0x48] & 15] + ")";
    return false;
  }
  const std::size_t size = Be16(file, kSizeWordOffset);
  if (Le32(file, 0x4C) != file.size() || kHeaderSize + size + 2 != file.size()) {
    error = "truncated or malformed file: sizes do not match its length (" + std::to_string(file.size()) +
            " bytes, variable of " + std::to_string(size) + " bytes)";
    return false;
  }
  unsigned sum = 0;
  for (std::size_t i = kSizeWordOffset; i < kHeaderSize + size; ++i) sum += file[i];
  const unsigned stored = Le16(file, kHeaderSize + size);
  if ((sum & 0xFFFF) != stored) {
    error = "bad checksum";
    return false;
  }
  if (size < 3 || file[kHeaderSize + size - 1] != kAsmTag) {
    error = "not an assembly program: the variable does not end with the tag F3";
    return false;
  }
  out.model = signature->model;
  out.name.clear();
  for (std::size_t i = 0x40; i < 0x48 && file[i] != 0; ++i) out.name += char(file[i]);
  out.image.assign(file.begin() + kHeaderSize, file.begin() + kHeaderSize + size);
  return true;
}

bool ReadExecutableFile(const std::string& path, std::vector<std::uint8_t>& out, std::string& error) {
  out.clear();
  const InputFile file = ReadInputFile(path, kMaxExecutableFileSize);
  switch (file.problem) {
    case InputProblem::kNone:
      out.assign(file.bytes.begin(), file.bytes.end());
      return true;
    case InputProblem::kMissing:
      error = std::string("cannot open the file: ") + std::strerror(ENOENT);
      break;
    case InputProblem::kFolder:
      error = "is a folder, not a program file";
      break;
    case InputProblem::kNotRegular:
      error = "is " + file.kind + ", not a program file";
      break;
    case InputProblem::kUnreadable:
      error = (file.opened ? "cannot read the file: " : "cannot open the file: ") + file.cause;
      break;
    case InputProblem::kTooLarge:
      error = "too long for a calculator program file (more than " + std::to_string(kMaxExecutableFileSize) +
              " bytes)";
      break;
  }
  return false;
}

bool ReadRelocations(std::span<const std::uint8_t> image, std::vector<Relocation>& out, std::string& error) {
  out.clear();
  if (image.empty() || image.back() != kAsmTag) {
    error = "the program does not end with the tag F3";
    return false;
  }
  std::size_t end = image.size() - 1;  // the table's entries lie before `end`
  while (true) {
    if (end < 2) {
      error = "relocation table without end marker";
      return false;
    }
    if (Be16(image, end - 2) == 0) break;
    if (end < 6) {  // an entry, and the end marker before it
      error = "relocation table without end marker";
      return false;
    }
    out.push_back({std::uint16_t(Be16(image, end - 4)), std::uint16_t(Be16(image, end - 2))});
    end -= 4;
  }
  const std::size_t codeEnd = end - 2;
  for (const auto& r : out) {
    if (std::size_t(r.fieldOffset) + 4 > codeEnd || r.target > codeEnd) {
      error = "relocation outside the program (field at " + std::to_string(r.fieldOffset) + ")";
      return false;
    }
  }
  return true;
}

void ApplyRelocations(std::span<std::uint8_t> image, std::span<const Relocation> relocations,
                      std::uint32_t base) {
  for (const auto& r : relocations) {
    std::uint8_t* p = image.data() + r.fieldOffset;
    std::uint32_t v = (std::uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
    v += base;
    p[0] = v >> 24;
    p[1] = v >> 16;
    p[2] = v >> 8;
    p[3] = v;
  }
}

}  // namespace zub::sim
