// Assembles a generated listing close to the 32 KB program limit with our
// assembler and with GNU as (the same program in GNU syntax) and prints both
// times and their ratio. GNU as runs as a separate process, so its time
// includes process start-up.
//
// Usage: asm_bench [blocks]   (default 330 blocks, about 31 KB of image)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assembler/assembler.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Listings {
  std::string ours;  // CR LF lines, the translator's syntax
  std::string gas;   // GNU as syntax, same instructions and data
};

// Writes one instruction in both syntaxes.
void Emit(Listings& out, const std::string& ours, const std::string& gas) {
  out.ours += "\t" + ours + "\r\n";
  out.gas += "\t" + gas + "\n";
}

void EmitLabel(Listings& out, const std::string& name) {
  out.ours += name + ":\r\n";
  out.gas += name + ":\n";
}

void EmitRomCall(Listings& out, const std::string& name, const std::string& offset) {
  Emit(out, "ROM_CALL\t" + name, "movea.l 0xC8.w,a4\n\tmovea.l 0x" + offset + "(a4),a4\n\tjsr (a4)");
}

// A program made of `blocks` routines of the shapes the translator emits
// (string conversion, a copy loop, a comparison, calls, ROM calls), each
// with two labels and two absolute variable references, then the data:
// one word variable and one string per four routines.
Listings Generate(int blocks) {
  Listings out;
  out.ours = "\r\n;generated\r\n\tinclude \"os.h\"\r\n\txdef _main\r\n\txdef _nostub\r\n";
  out.gas = "\t.text\n";
  int variables = blocks / 4 + 1;
  EmitLabel(out, "_main");
  Emit(out, "movem.l d3-d7/a2-a6,-(a7)", "movem.l d3-d7/a2-a6,-(a7)");
  for (int k = 0; k < blocks; ++k) {
    std::string n = std::to_string(k);
    std::string var = "var" + std::to_string(k % variables);
    std::string str = "str" + std::to_string(k % variables);
    std::string next = "proc" + std::to_string(k + 1);
    std::string loop = "_sysloop" + n;
    if (k > 0) EmitLabel(out, "proc" + n);
    Emit(out, "move.w\t" + var + ",d1", "move.w " + var + ".l,d1");
    Emit(out, "add.w\t#3,d1", "addq.w #3,d1");
    Emit(out, "muls.w\t#10,d1", "muls.w #10,d1");
    Emit(out, "move.w\td1,-(a7)", "move.w d1,-(a7)");
    Emit(out, "pea.l\t_sysiformat(pc)", "pea _sysiformat(pc)");
    Emit(out, "move.l\ta6,-(a7)", "move.l a6,-(a7)");
    EmitRomCall(out, "sprintf", "014C");
    Emit(out, "add.l\t#10,a7", "lea 10(a7),a7");
    Emit(out, "add.l\td0,a6", "adda.l d0,a6");
    Emit(out, "lea.l\t" + str + "(pc),a4", "lea " + str + "(pc),a4");
    EmitLabel(out, loop);
    Emit(out, "move.b\t(a4)+,d1", "move.b (a4)+,d1");
    Emit(out, "move.b\td1,(a6)+", "move.b d1,(a6)+");
    Emit(out, "tst.b\t(a4)", "tst.b (a4)");
    Emit(out, "bne\t" + loop, "bne.w " + loop);
    Emit(out, "move.w\t4(a7),d5", "move.w 4(a7),d5");
    Emit(out, "cmp.w\td1,d5", "cmp.w d1,d5");
    Emit(out, "bge\t" + next, "bge.w " + next);
    Emit(out, "move.l\t#15663231,-(a7)", "move.l #15663231,-(a7)");
    Emit(out, "move.l\t#0,d0", "moveq #0,d0");
    Emit(out, "sub.l\t#1,a4", "subq.l #1,a4");
    EmitRomCall(out, "DrawStr", "06A4");
    Emit(out, "addq.l #8,a7", "addq.l #8,a7");
    Emit(out, "move.w\td1," + var, "move.w d1," + var + ".l");
    std::string callee = k < 2 ? "_main" : "proc" + std::to_string(k / 2);
    Emit(out, "bsr\t" + callee, "bsr.w " + callee);
  }
  EmitLabel(out, "proc" + std::to_string(blocks));
  Emit(out, "movem.l (a7)+,d3-d7/a2-a6", "movem.l (a7)+,d3-d7/a2-a6");
  Emit(out, "rts", "rts");
  out.ours += "\r\n;END of program\r\n";
  for (int v = 0; v < variables; ++v) {
    out.ours += "var" + std::to_string(v) + "\tdc.w\t$0000\r\n";
    out.gas += "var" + std::to_string(v) + ":\t.word 0\n";
  }
  for (int v = 0; v < variables; ++v) {
    std::string text = "Value number " + std::to_string(v) + ": ";
    out.ours += "str" + std::to_string(v) + "\tdc.b \"" + text + "\",0\r\n";
    out.gas += "str" + std::to_string(v) + ":\t.asciz \"" + text + "\"\n";
  }
  out.ours += "_sysiformat\tdc.b \"%i\",0\r\nEND";
  out.gas += "_sysiformat:\t.asciz \"%i\"\n";
  return out;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int blocks = argc > 1 ? std::atoi(argv[1]) : 330;
  Listings listings = Generate(blocks);

  zub::MemoryLog log;
  zub::AssemblyResult result = zub::Assemble(listings.ours, log);
  std::printf("listing: %zu lines, %zu bytes of text\n",
              static_cast<std::size_t>(std::count(listings.ours.begin(), listings.ours.end(), '\n')),
              listings.ours.size());
  std::printf("image: %zu bytes, %zu labels, %d errors\n", result.image.size(), result.labels.size(),
              result.errorCount);
  if (!result.ok()) {
    std::fputs(log.text().c_str(), stderr);
    return 1;
  }

  // Ours: the median of many runs, each a complete assembly.
  const int ourRuns = 200;
  std::vector<double> ours;
  for (int i = 0; i < ourRuns; ++i) {
    zub::MemoryLog runLog;
    auto start = Clock::now();
    zub::AssemblyResult r = zub::Assemble(listings.ours, runLog);
    ours.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    if (r.image.size() != result.image.size()) return 1;
  }

  // GNU as: the median of a few runs of the program, to an object file.
  auto dir = std::filesystem::temp_directory_path() / ("zub_asm_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "prog.s") << listings.gas;
  std::string command = std::string(M68K_AS) + " -m68000 --register-prefix-optional -o " +
                        (dir / "prog.o").string() + " " + (dir / "prog.s").string();
  const int gasRuns = 15;
  std::vector<double> gas;
  for (int i = 0; i < gasRuns; ++i) {
    auto start = Clock::now();
    if (std::system(command.c_str()) != 0) {
      std::fprintf(stderr, "GNU as failed: %s\n", command.c_str());
      return 1;
    }
    gas.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  // The same bytes as GNU as gives once the linker has placed the program
  // at 0 (our image adds padding, relocation table and tag after them).
  std::string as = M68K_AS;
  std::string link = as.substr(0, as.size() - 2) + "ld -Ttext=0 -e 0 --oformat=binary -o " +
                     (dir / "prog.bin").string() + " " + (dir / "prog.o").string();
  bool same = false;
  if (std::system(link.c_str()) == 0) {
    std::ifstream in(dir / "prog.bin", std::ios::binary);
    std::vector<unsigned char> reference{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
    same = !reference.empty() && reference.size() <= result.image.size() &&
           std::equal(reference.begin(), reference.end(), result.image.begin());
  }
  std::filesystem::remove_all(dir);
  std::printf("code and data identical to GNU as: %s\n", same ? "yes" : "NO");

  double ourMs = Median(ours);
  double gasMs = Median(gas);
  std::printf("ours:   %8.3f ms (median of %d)\n", ourMs, ourRuns);
  std::printf("GNU as: %8.3f ms (median of %d, process included)\n", gasMs, gasRuns);
  std::printf("ratio GNU as / ours: %.1f\n", gasMs / ourMs);
  return 0;
}
