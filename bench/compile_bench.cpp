// Benchmark (not a test): compiles a generated program near the 32 KB image
// limit end to end with zubc, and assembles its listing with GNU as for
// m68k, in the same run; then the same for a program half that size, to
// show how compile time grows with the program.
//
//   build/compile_bench [procedures]     (default: as many as fit)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "assembler/encoder_tables.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// A program of `procedures` routines, each with a nested loop, Long and
// String expressions, a condition and a call; MAIN calls them all.
std::string Program(int procedures) {
  std::ostringstream s;
  s << "Public counter as Long\r\n";
  s << "Function Mix(a as Long, b as Long) as Long\r\n"
       "  Return a * 3 + b / 2 - (a - 7) * 2\r\n";
  for (int i = 0; i < procedures; ++i) {
    s << "Procedure Work" << i << "(n as Long, name as String)\r\n"
      << "  Local j as Long\r\n  Local k as Long\r\n  Local t as String\r\n"
      << "  For j = 1 To n\r\n"
      << "    k = 0\r\n"
      << "    Do While k < 3\r\n"
      << "      counter = counter + Mix(j, " << i << ") * (k + 1)\r\n"
      << "      k = k + 1\r\n"
      << "    Loop\r\n"
      << "  Next\r\n"
      << "  t = name & \" \" & counter & \"/\" & k\r\n"
      << "  If counter > 1000 And k = 3 Then\r\n"
      << "    Locate 1, 1, t, 1\r\n"
      << "  EndIf\r\n";
  }
  s << "Procedure MAIN:\r\n  counter = 0\r\n";
  for (int i = 0; i < procedures; ++i) s << "  Work" << i << " 2, \"w" << i << "\"\r\n";
  return s.str();
}

// The listing in GNU as syntax: the same instructions and data.
std::string ToGas(const std::string& listing) {
  std::istringstream in(listing);
  std::ostringstream out;
  out << "\t.text\n";
  std::string line;
  auto replaceAll = [](std::string text, const std::string& from, const std::string& to) {
    for (std::size_t p = 0; (p = text.find(from, p)) != std::string::npos; p += to.size())
      text.replace(p, from.size(), to);
    return text;
  };
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';' || line == "END") continue;
    if (line[0] != '\t') {
      const auto blank = line.find_first_of(" \t");
      if (blank == std::string::npos) {
        out << line << "\n";  // a label line
        continue;
      }
      std::string name = line.substr(0, blank);
      std::string rest = line.substr(line.find_first_not_of(" \t", blank));
      if (rest.starts_with("ds")) rest = ".space " + rest.substr(rest.find_first_not_of(" \t", 2));
      out << name << ":\t" << rest << "\n";
      continue;
    }
    std::string text = line.substr(1);
    if (text.starts_with("include") || text.starts_with("xdef")) continue;
    const auto end = text.find_first_of(" \t");
    std::string mnemonic = text.substr(0, end);
    std::string operands = end == std::string::npos ? "" : text.substr(text.find_first_not_of(" \t", end));
    if (mnemonic == "ROM_CALL") {
      out << "\tmove.l 0xC8.w,a4\n\tmove.l 0x" << std::string(*zub::RomCallOffset(operands))
          << "(a4),a4\n\tjsr (a4)\n";
      continue;
    }
    operands = replaceAll(operands, "$", "0x");
    if (mnemonic == "pea.l" && operands.find('(') == std::string::npos) operands += ".w";
    if (mnemonic == "pea.l" || mnemonic == "lea.l") mnemonic.resize(3);
    if (mnemonic == "swap.w") mnemonic = "swap";
    static const char* kBranches[] = {"bra", "bsr", "bne", "beq", "bge", "blt", "bgt", "ble"};
    for (const char* b : kBranches)
      if (mnemonic == b) mnemonic += ".w";
    out << "\t" << mnemonic << " " << operands << "\n";
  }
  return out.str();
}

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

int Run(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str());
}

struct Measure {
  int procedures;
  std::size_t sourceBytes;
  std::uintmax_t fileBytes;
  double zubc;
  double gas;
};

// Best of `runs` for each command: the least disturbed by other work.
Measure Bench(const fs::path& dir, int procedures, int runs) {
  const std::string source = Program(procedures);
  std::ofstream(dir / "big.zub", std::ios::binary) << source;
  const std::string zubc = std::string(ZUB_BINARY_DIR) + "/zubc -q --no-ti92p -o " + dir.string() + " -S " +
                           (dir / "big.asm").string() + " " + (dir / "big.zub").string();
  const std::string gas = std::string(M68K_AS) + " -m68000 --register-prefix-optional -o " +
                          (dir / "big.o").string() + " " + (dir / "big.s").string();
  Measure m{procedures, source.size(), 0, 1e9, 1e9};
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    if (Run(zubc) != 0) {
      std::fprintf(stderr, "zubc failed on %d procedures:\n", procedures);
      std::system((zubc + " 2>&1 | tail -5").c_str());
      std::exit(1);
    }
    m.zubc = std::min(m.zubc, Seconds(start));
  }
  std::ifstream listing(dir / "big.asm", std::ios::binary);
  std::stringstream text;
  text << listing.rdbuf();
  std::ofstream(dir / "big.s") << ToGas(text.str());
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    if (Run(gas) != 0) {
      std::fprintf(stderr, "GNU as failed on the converted listing %s\n", (dir / "big.s").c_str());
      std::exit(1);
    }
    m.gas = std::min(m.gas, Seconds(start));
  }
  m.fileBytes = fs::file_size(dir / "myprojct.89z");
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  const int procedures = argc > 1 ? std::atoi(argv[1]) : 50;
  const fs::path dir = fs::temp_directory_path() / "zub_compile_bench";
  fs::create_directories(dir);
  std::printf("%12s %12s %12s %12s %12s %8s\n", "procedures", "source B", ".89z B", "zubc ms", "GNU as ms",
              "as/zubc");
  for (int n : {procedures / 2, procedures}) {
    const Measure m = Bench(dir, n, 7);
    std::printf("%12d %12zu %12ju %12.2f %12.2f %8.2f\n", m.procedures, m.sourceBytes, m.fileBytes,
                m.zubc * 1e3, m.gas * 1e3, m.gas / m.zubc);
  }
  std::printf("(zubc: whole compilation, process included; GNU as: its listing only)\n");
  if (std::getenv("ZUB_BENCH_KEEP"))
    std::printf("files kept in %s\n", dir.c_str());
  else
    fs::remove_all(dir);
  return 0;
}
