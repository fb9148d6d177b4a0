/*
 * Reads a single-variable TI-89 or TI-92 Plus file and checks its header, lengths and checksum
 * before filling a SendFile. ReadSendFile loads the bytes through ReadInputFile with a size limit
 * and turns each input problem into a message. It then hands the bytes to ParseSendFile and
 * finally checks that the extension names the same model as the signature. Each refusal is one
 * message naming the file, and most end with kRedo's advice.
 */
#include "send/send_file.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

#include "translator/input_file.h"

namespace zub::link {

const char* FamilyName(Family family) {
  return family == Family::TI89 ? "TI-89" : "TI-92 Plus";
}

const char* ProgramExtension(Family family) {
  return family == Family::TI89 ? ".89z" : ".9xz";
}

namespace {

struct Signature {
  const char* text;
  Family family;
};
constexpr Signature kSignatures[] = {{"**TI89**", Family::TI89}, {"**TI92P*", Family::TI92Plus}};

// These are byte offsets into the header. kSmallest comes to 0x56 + 2 + 2 = 0x5A (90) bytes, a
// file whose variable is empty.
constexpr std::size_t kFolderAt = 0x0A;
constexpr std::size_t kCountAt = 0x3A;
constexpr std::size_t kOffsetAt = 0x3C;
constexpr std::size_t kNameAt = 0x40;
constexpr std::size_t kTypeAt = 0x48;
constexpr std::size_t kAttrAt = 0x49;
constexpr std::size_t kFileSizeAt = 0x4C;
constexpr std::size_t kMarkAt = 0x50;
constexpr std::size_t kDataAt = 0x52;
constexpr std::size_t kVarAt = kDataAt + 4;
constexpr std::size_t kSmallest = kVarAt + 2 + 2;  // an empty variable and its checksum

// The least significant byte comes first, so bytes 52 00 00 00 read as 0x52; ParseSendFile checks
// the size before each read.
std::uint32_t Le16(std::span<const std::uint8_t> b, std::size_t at) {
  return b[at] | b[at + 1] << 8;
}
std::uint32_t Le32(std::span<const std::uint8_t> b, std::size_t at) {
  return Le16(b, at) | std::uint32_t(Le16(b, at + 2)) << 16;
}

// A zero-padded text field: the bytes before the first zero.
std::string Field(std::span<const std::uint8_t> b, std::size_t at, std::size_t size) {
  std::string s;
  // Stops at the first zero or after `size` bytes, so an eight-character name needs no terminator.
  for (std::size_t i = at; i < at + size && b[i] != 0; ++i) s += char(b[i]);
  return s;
}

std::string Hex4(std::uint32_t v) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", unsigned(v));
  return text;
}

const std::string kRedo = " (compile it again, or copy it again from where it was made)";

}  // namespace

bool ParseSendFile(std::span<const std::uint8_t> b, const std::string& shown, SendFile& out,
                   std::string& error) {
  // Cleared first, so a refused file leaves `out` empty and not half filled.
  out = SendFile{};
  const Signature* signature = nullptr;
  for (const auto& s : kSignatures)
    if (b.size() >= 8 && std::memcmp(b.data(), s.text, 8) == 0) signature = &s;
  if (!signature) {
    error = shown + " is not a TI-89 or TI-92 Plus file: it does not begin with **TI89** or **TI92P*";
    return false;
  }
  // Checked before any offset is read, so the reads below, up to kVarAt + 1, stay inside the
  // bytes.
  if (b.size() < kSmallest) {
    error = shown + " is cut short: " + std::to_string(b.size()) + " bytes, too few for a calculator file" +
            kRedo;
    return false;
  }
  if (const auto count = Le16(b, kCountAt); count != 1) {
    error = shown + " holds " + std::to_string(count) +
            " entries: zubsend sends files of one variable (ungroup it with the link software first)";
    return false;
  }
  if (Le32(b, kOffsetAt) != kDataAt || b[kMarkAt] != 0xA5 || b[kMarkAt + 1] != 0x5A) {
    error = shown + " has a damaged header" + kRedo;
    return false;
  }
  const std::uint32_t fileSize = Le32(b, kFileSizeAt);
  if (b.size() < fileSize) {
    error = shown + " is cut short: its header says " + std::to_string(fileSize) + " bytes, the file has " +
            std::to_string(b.size()) + kRedo;
    return false;
  }
  if (b.size() > fileSize) {
    error = shown + " is longer than its header says (" + std::to_string(b.size()) + " bytes, not " +
            std::to_string(fileSize) + ")" + kRedo;
    return false;
  }
  // The variable's size is stored most significant byte first, unlike the header. A length of 16
  // needs 0x56 + 2 + 16 + 2 = 106 bytes in all: the header, the size bytes, the contents and the
  // checksum.
  const std::size_t length = std::size_t(b[kVarAt]) << 8 | b[kVarAt + 1];
  if (kVarAt + 2 + length + 2 != b.size()) {
    error = shown + " is damaged: its variable of " + std::to_string(length) +
            " bytes does not fill the file" + kRedo;
    return false;
  }
  std::uint32_t sum = 0;
  // The sum covers the two size bytes and the contents, kept to 16 bits: size bytes 00 02 and
  // contents FF 01 add up to 0x0102.
  for (std::size_t i = kVarAt; i < kVarAt + 2 + length; ++i) sum += b[i];
  sum &= 0xFFFF;
  const std::uint32_t stored = Le16(b, kVarAt + 2 + length);
  if (sum != stored) {
    error = shown + " is damaged: its checksum is " + Hex4(stored) + " but its bytes add up to " + Hex4(sum) +
            kRedo;
    return false;
  }
  out.name = Field(b, kNameAt, 8);
  if (out.name.empty()) {
    error = shown + " names no variable" + kRedo;
    return false;
  }
  out.family = signature->family;
  out.folder = Field(b, kFolderAt, 8);
  if (out.folder.empty()) out.folder = "main";
  out.type = b[kTypeAt];
  out.attr = b[kAttrAt];
  // `data` keeps the size bytes with the contents, but not the checksum.
  out.data.assign(b.begin() + kVarAt, b.begin() + kVarAt + 2 + length);
  return true;
}

bool ReadSendFile(const std::string& path, SendFile& out, std::string& error) {
  namespace fs = std::filesystem;
  // Only a regular file is read: a pipe would hold the command up for ever.
  const InputFile file = ReadInputFile(path, kMaxSendFileSize);
  switch (file.problem) {
    case InputProblem::kNone:
      break;
    case InputProblem::kFolder:
      error = path + " is a folder, not a calculator file";
      return false;
    case InputProblem::kNotRegular:
      error = path + " is " + file.kind + ", not a calculator file";
      return false;
    case InputProblem::kMissing:
      error = "cannot read " + path + ": no such file";
      return false;
    case InputProblem::kUnreadable:
      error = "cannot read " + path + ": " + file.cause;
      return false;
    case InputProblem::kTooLarge:
      error = path + " is larger than any calculator program file (" + std::to_string(kMaxSendFileSize) +
              " bytes at most)";
      return false;
  }
  const std::vector<std::uint8_t> bytes(file.bytes.begin(), file.bytes.end());
  if (!ParseSendFile(bytes, path, out, error)) return false;
  out.path = path;
  // The extension names the model too: a .89z holding a TI-92 Plus file
  // (or the other way round) is a mix-up worth stopping at.
  std::string ext = fs::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  // Only four-character extensions are judged, after lowering. ".89Z" and ".89p" say TI-89, and
  // ".9xz" and ".v2z" say TI-92 Plus. Any other name passes whatever its signature.
  const bool says89 = ext.size() == 4 && ext.starts_with(".89");
  const bool says92 = ext.size() == 4 && (ext.starts_with(".9x") || ext.starts_with(".v2"));
  if ((says89 && out.family != Family::TI89) || (says92 && out.family != Family::TI92Plus)) {
    error = path + " holds a " + FamilyName(out.family) + " file under a " +
            (says89 ? "TI-89" : "TI-92 Plus") + " name: rename it to " + ProgramExtension(out.family) +
            " or compile it again";
    return false;
  }
  return true;
}

}  // namespace zub::link
