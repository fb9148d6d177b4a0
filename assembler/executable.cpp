#include "assembler/executable.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace zub {
namespace {

constexpr std::size_t kNameLength = 8;
constexpr std::size_t kHeaderSize = 0x58;    // everything before the image
constexpr std::size_t kFileOverhead = 90;    // header plus checksum
constexpr std::size_t kMaxFileSize = 32767;  // the size field is read as signed 16-bit
constexpr std::size_t kMaxImageSize = kMaxFileSize - kFileOverhead;

struct ModelFile {
  CalcModel model;
  const char* signature;  // 8 characters
  const char* extension;
};

constexpr std::array<ModelFile, 2> kModelFiles = {{
    {CalcModel::TI89, "**TI89**", ".89z"},
    {CalcModel::TI92Plus, "**TI92P*", ".9xz"},
}};

const ModelFile& FileFor(CalcModel model) {
  return *std::find_if(kModelFiles.begin(), kModelFiles.end(),
                       [model](const ModelFile& file) { return file.model == model; });
}

bool IsAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}

void PutLE16(std::vector<std::uint8_t>& out, unsigned value) {
  out.push_back(value & 0xFF);
  out.push_back((value >> 8) & 0xFF);
}

void PutLE32(std::vector<std::uint8_t>& out, unsigned long value) {
  PutLE16(out, value & 0xFFFF);
  PutLE16(out, (value >> 16) & 0xFFFF);
}

void PutBE16(std::vector<std::uint8_t>& out, unsigned value) {
  out.push_back((value >> 8) & 0xFF);
  out.push_back(value & 0xFF);
}

void PutText(std::vector<std::uint8_t>& out, std::string_view text, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) out.push_back(i < text.size() ? text[i] : 0);
}

}  // namespace

bool IsValidCalcName(std::string_view name) {
  if (name.empty() || name.size() > kNameLength || !IsAsciiLetter(name.front())) return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '_'; });
}

// One single-variable file (offsets in hex, LE = low byte first):
//   00  8  signature ("**TI89**" or "**TI92P*")
//   08  2  01 00
//   0A  8  default folder "main", zero-padded
//   12 40  comment, all zero
//   3A  2  number of variables, LE: 1
//   3C  4  offset of the variable's data, LE: 0x52
//   40  8  variable name, zero-padded (cut to 8 characters)
//   48  1  type 21 (assembly program)
//   49  3  attribute and reserved: 00 00 00
//   4C  4  file size, LE: L + 90
//   50  2  A5 5A
//   52  4  00 00 00 00
//   56  2  variable size, BE: L
//   58  L  the program image
//   58+L 2 checksum, LE: sum of the two size bytes and the image, mod 65536
// An image too large for the file (L > 32677) gives an empty result.
std::vector<std::uint8_t> BuildExecutable(std::span<const std::uint8_t> image, std::string_view name,
                                          CalcModel model) {
  if (image.size() > kMaxImageSize) return {};
  std::vector<std::uint8_t> out;
  out.reserve(image.size() + kFileOverhead);
  PutText(out, FileFor(model).signature, 8);
  PutLE16(out, 1);
  PutText(out, "main", 8);
  PutText(out, "", 40);
  PutLE16(out, 1);
  PutLE32(out, 0x52);
  PutText(out, name, kNameLength);
  out.push_back(0x21);
  PutText(out, "", 3);
  PutLE32(out, image.size() + kFileOverhead);
  out.push_back(0xA5);
  out.push_back(0x5A);
  PutLE32(out, 0);
  PutBE16(out, image.size());
  out.insert(out.end(), image.begin(), image.end());
  unsigned sum = 0;
  for (std::size_t i = kHeaderSize - 2; i < out.size(); ++i) sum += out[i];
  PutLE16(out, sum & 0xFFFF);
  return out;
}

std::vector<std::filesystem::path> ExecutablePaths(const ProjectSettings& settings) {
  std::vector<std::filesystem::path> paths;
  for (const ModelFile& file : kModelFiles)
    if (file.model == CalcModel::TI89 ? settings.ti89 : settings.ti92p)
      paths.push_back(std::filesystem::path(settings.outputDir) / (settings.name + file.extension));
  return paths;
}

// The file name and the header keep the name's case as given; the calculator
// itself does not tell upper from lower case in variable names.
bool WriteExecutables(std::span<const std::uint8_t> image, const ProjectSettings& settings, MessageLog& log,
                      OutputBatch* outputs) {
  if (!IsValidCalcName(settings.name)) {
    log.error("Invalid on-calculator name \"" + settings.name +
              "\": 1 to 8 characters, a letter first, then letters, digits or _");
    return false;
  }
  if (image.size() > kMaxImageSize) {
    log.error("Program too large: " + std::to_string(image.size()) + " bytes, at most " +
              std::to_string(kMaxImageSize) + " fit in a calculator file");
    return false;
  }
  log.info("Linked");
  OutputBatch own;
  OutputBatch& batch = outputs ? *outputs : own;
  for (const ModelFile& file : kModelFiles) {
    if (!(file.model == CalcModel::TI89 ? settings.ti89 : settings.ti92p)) continue;
    const std::string name = settings.name + file.extension;
    const std::filesystem::path path = std::filesystem::path(settings.outputDir) / name;
    std::string cause = OutputPathProblem(path);
    if (cause.empty() && batch.Stage(path, BuildExecutable(image, settings.name, file.model),
                                     name + " was successfully created at " + settings.outputDir, cause))
      continue;
    log.error("Unable to write file " + name + " at " + settings.outputDir + " (" + cause + ")");
    return false;
  }
  if (outputs) return true;  // the caller commits the batch with its other files
  std::string failedPath, cause;
  if (!own.Commit(&log, failedPath, cause)) {
    log.error("Unable to write file " + std::filesystem::path(failedPath).filename().string() + " at " +
              settings.outputDir + " (" + cause + ")");
    return false;
  }
  return true;
}

}  // namespace zub
