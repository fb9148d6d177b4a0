// A calculator file to send: one variable of a TI-89 (.89?) or TI-92 Plus
// (.9x?) file, read and checked by our own reader so that a damaged file
// never reaches the link libraries (whose reader crashes on some).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zub::link {

// The calculator families that share a file format and a link protocol:
// TI-89 and TI-89 Titanium; TI-92 Plus and Voyage 200.
enum class Family { TI89, TI92Plus };

// "TI-89" or "TI-92 Plus".
const char* FamilyName(Family family);
// The extension of a program file for the family: ".89z" or ".9xz".
const char* ProgramExtension(Family family);

struct SendFile {
  std::string path;  // as given, for messages
  Family family = Family::TI89;
  std::string folder;              // the file's folder ("main" when it names none)
  std::string name;                // on-calculator variable name
  std::uint8_t type = 0;           // variable type (0x21 assembly program)
  std::uint8_t attr = 0;           // attribute byte of the file's entry
  std::vector<std::uint8_t> data;  // the variable as stored: size (2 bytes, BE) and contents
};

// The variable type of an assembly program and of a TI-BASIC program.
constexpr std::uint8_t kAsmProgramType = 0x21;
constexpr std::uint8_t kBasicProgramType = 0x12;

// The largest single-variable file: header (0x58 bytes), a variable of
// 0xFFFF bytes and the checksum.
constexpr std::size_t kMaxSendFileSize = 0x58 + 0xFFFF + 2;

// File layout (offsets in bytes, LE = least significant byte first):
//   0x00 signature "**TI89**" or "**TI92P*"   0x08 01 00
//   0x0A folder name (8)   0x12 comment (40)   0x3A variable count LE
//   0x3C data offset LE (0x52)   0x40 variable name (8)   0x48 type
//   0x49 attribute   0x4C file size LE   0x50 A5 5A
//   0x52 00 00 00 00   0x56 size BE = L   0x58 contents (L bytes)
//   0x58+L checksum LE: the sum of the two size bytes and the contents
// Only files of one variable are accepted. `shownName` names the file in
// the one-line reason given (with what to do) when the bytes are not such
// a file.
bool ParseSendFile(std::span<const std::uint8_t> bytes, const std::string& shownName, SendFile& out,
                   std::string& error);

// Reads and parses the file at `path` (a folder, an unreadable file or one
// larger than kMaxSendFileSize is refused without reading it all).
bool ReadSendFile(const std::string& path, SendFile& out, std::string& error);

}  // namespace zub::link
