// Helpers for tests that run programs: building calculator files from
// listings (the project's assembler) or from GNU as sources, and running
// zubsim on them in a child process, so that an emulator abort fails one
// test instead of the whole test program.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace zub::sim::test {

struct ChildRun {
  bool exited = false;  // false: killed by a signal
  int status = -1;      // exit status when exited
  std::string out;      // standard output
  std::string err;      // standard error
  // The transcript's lines.
  std::vector<std::string> lines() const;
  std::string lastLine() const;
  // The line that says how the run ended ("End: ..." or "Error: ..."; the
  // call stack of a fault follows it).
  std::string endLine() const;
};

// Runs build/zubsim with `args`. A `fileSizeLimit` above 0 lets it write no
// file past that many bytes, as on a full disk. `input`: a file for its
// standard input.
ChildRun RunZubsim(const std::vector<std::string>& args, std::uint64_t fileSizeLimit = 0,
                   const std::string& input = "");

// The path of `name` in the test's temporary folder.
std::string TempPath(const std::string& name);

// An assembly listing from its lines, each ended with CR LF.
std::string Listing(std::initializer_list<std::string_view> lines);

// The program image of a listing, by the project's assembler; the test
// fails when the assembler reports errors.
std::vector<std::uint8_t> AssembleListing(const std::string& listing);

// The image of a GNU as source (68000, registers without %) with an empty
// relocation table appended: code, padding to even, 00 00, F3.
std::vector<std::uint8_t> GnuAssemble(const std::string& source);

// Writes `bytes` to a fresh file in the test's temporary folder.
std::string WriteTempFile(const std::string& name, const std::vector<std::uint8_t>& bytes);
// Writes the image as a TI-89 (.89z) or TI-92 Plus (.9xz) program file.
std::string WriteProgram(const std::string& name, const std::vector<std::uint8_t>& image, bool ti92 = false);

}  // namespace zub::sim::test

namespace zub::sim::test {

struct PngImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> gray;  // 8-bit gray, row by row
  int at(int x, int y) const { return gray[std::size_t(y) * width + x]; }
};

// Reads a gray PNG with libpng; an empty image when it cannot.
PngImage ReadPng(const std::string& path);
// The gray value of display pixel (x, y) in a PNG written with scale 4.
int ReadPngLevel(const std::string& path, int x, int y);

}  // namespace zub::sim::test
