// The instruction encoder against GNU as: every form the encoder knows is
// assembled by both, and every word we emit must disassemble as valid 68000
// code.
#include "assembler/encoder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "assembler/asm_state.h"
#include "assembler/assembler.h"
#include "assembler/hex_text.h"

namespace zub {
namespace {

namespace fs = std::filesystem;

// A temporary directory per test, removed afterwards.
class TempDir {
 public:
  TempDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = fs::temp_directory_path() / ("zub_" + std::string(info->test_suite_name()) + "_" + info->name() +
                                         "_" + std::to_string(getpid()));
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

// A tool of the m68k binutils next to the assembler (…-as → …-ld).
std::string Tool(const std::string& name) {
  std::string as = M68K_AS;
  return as.substr(0, as.size() - 2) + name;
}

std::string RunCommand(const std::string& command) {
  std::string output;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return "popen failed";
  char buffer[4096];
  while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  int status = pclose(pipe);
  if (status != 0) output = "exit status " + std::to_string(status) + ": " + output;
  return output;
}

std::vector<std::uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Hex(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t count) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = from; i < from + count && i < bytes.size(); ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

// Assembles GNU syntax at address 0 and returns the bytes of .text, labels
// resolved by the linker (absolute addresses are offsets from 0, as ours).
std::vector<std::uint8_t> GnuAssemble(const TempDir& dir, const std::string& source, std::string& error) {
  std::ofstream(dir / "gas.s") << source;
  std::string out = RunCommand(std::string(M68K_AS) + " -m68000 --register-prefix-optional -o " +
                               (dir / "gas.o").string() + " " + (dir / "gas.s").string());
  out += RunCommand(Tool("ld") + " -Ttext=0 -e 0 --oformat=binary -o " + (dir / "gas.bin").string() + " " +
                    (dir / "gas.o").string());
  error = out;
  return ReadFile(dir / "gas.bin");
}

// One instruction in our syntax and the same instruction for GNU as. A gas
// text starting with "hex:" gives the expected code instead, where GNU as
// would pick another form (it turns move.l #9,d1 into moveq).
struct Case {
  const char* ours;
  const char* gas;
};

// Labels around the cases: "back" before them, "fwd" after them, and the
// data label "total" after all code. GNU as needs ".l" on an absolute label
// (it would turn a source into a PC-relative one), "0x" for "$", and ".w" on
// an absolute short address.
const Case kCases[] = {
    // Fixed movem forms.
    {"movem.l d3-d7/a2-a6,-(a7)", "movem.l d3-d7/a2-a6,-(a7)"},
    {"movem.l (a7)+,d3-d7/a2-a6", "movem.l (a7)+,d3-d7/a2-a6"},
    {"movem.l\ta2-a5,-(sp)", "movem.l a2-a5,-(sp)"},
    {"movem.l\t(sp)+,a2-a5", "movem.l (sp)+,a2-a5"},
    {"movem.l\td3-d5/a2-a5,-(sp)", "movem.l d3-d5/a2-a5,-(sp)"},
    {"movem.l\t(sp)+,d3-d5/a2-a5", "movem.l (sp)+,d3-d5/a2-a5"},
    // Fixed whole lines.
    {"lea.l 12(a7),a7", "lea 12(a7),a7"},
    {"lea.l\t20(sp),a1", "lea 20(sp),a1"},
    {"lea.l\t32(sp),a5", "lea 32(sp),a5"},
    {"lea.l\t30(a0),a0", "lea 30(a0),a0"},
    {"lea.l\t30(a1),a1", "lea 30(a1),a1"},
    {"lsl.w\t#4,d1", "lsl.w #4,d1"},
    {"lsl.w\td1,d0", "lsl.w d1,d0"},
    {"lsr.w\t#4,d2", "lsr.w #4,d2"},
    {"lsr.w\t#4,d3", "lsr.w #4,d3"},
    {"lsl.l\td1,d0", "lsl.l d1,d0"},
    {"lsl.l\td1,d3", "lsl.l d1,d3"},
    {"lsr.l\td1,d0", "lsr.l d1,d0"},
    {"rol.w\td1,d0", "rol.w d1,d0"},
    {"rol.l\td1,d0", "rol.l d1,d0"},
    {"ror.l\td1,d0", "ror.l d1,d0"},
    {"move.l\t#-1,d0", "moveq #-1,d0"},
    {"move.l\t#0,d0", "moveq #0,d0"},
    {"move.l\t#16,d1", "moveq #16,d1"},
    {"move.l\t#8,d1", "moveq #8,d1"},
    {"move.w\t24(sp),d2", "move.w 24(sp),d2"},
    {"move.w\t#65534,d0", "move.w #65534,d0"},
    {"move.w\td0,($600018)", "move.w d0,(0x600018).l"},
    {"move.b\t($60001B),d7", "move.b (0x60001B).l,d7"},
    {"move.b\t($60001B),d0", "move.b (0x60001B).l,d0"},
    {"swap.w\td0", "swap d0"},
    {"neg.w\td1", "neg.w d1"},
    {"not.l\td4", "not.l d4"},
    {"and.l\td0,(a1)", "and.l d0,(a1)"},
    {"and.l\td0,(a0)", "and.l d0,(a0)"},
    {"and.l\td3,d0", "and.l d3,d0"},
    {"and.w\td0,(a0)", "and.w d0,(a0)"},
    {"and.w\td0,(a1)", "and.w d0,(a1)"},
    {"and.w\td3,d0", "and.w d3,d0"},
    {"and.w\td4,d5", "and.w d4,d5"},
    {"and.w\td5,(a0)+", "and.w d5,(a0)+"},
    {"and.w\td5,(a1)+", "and.w d5,(a1)+"},
    {"or.l\td0,(a1)", "or.l d0,(a1)"},
    {"or.l\td0,(a0)", "or.l d0,(a0)"},
    {"or.l\td4,d0", "or.l d4,d0"},
    {"or.w\td0,(a0)", "or.w d0,(a0)"},
    {"or.w\td0,(a1)", "or.w d0,(a1)"},
    {"or.w\td3,d5", "or.w d3,d5"},
    {"or.w\td5,-(a0)", "or.w d5,-(a0)"},
    {"or.w\td5,-(a1)", "or.w d5,-(a1)"},
    {"sub.l\t#1,a4", "subq.l #1,a4"},
    {"sub.l\t#2,a4", "subq.l #2,a4"},
    {"sub.l\t#1,4(a7)", "subq.l #1,4(a7)"},
    {"sub.w\t#1,6(a7)", "subq.w #1,6(a7)"},
    {"sub.w\t#1,4(a7)", "subq.w #1,4(a7)"},
    {"tst.l\t4(a7)", "tst.l 4(a7)"},
    {"tst.l\t16(a7)", "tst.l 16(a7)"},
    {"tst.l\t12(a7)", "tst.l 12(a7)"},
    {"tst.w\t4(a7)", "tst.w 4(a7)"},
    {"tst.w\t6(a7)", "tst.w 6(a7)"},
    {"tst.b\t(a0)", "tst.b (a0)"},
    {"tst.b\t(a4)", "tst.b (a4)"},
    {"tst.b\td0", "tst.b d0"},
    {"tst.b\t(a4)+", "tst.b (a4)+"},
    {"muls.w\t#10,d0", "muls.w #10,d0"},
    {"addq.l #8,a7", "addq.l #8,a7"},
    {"addq.l #4,a7", "addq.l #4,a7"},
    {"cmp.w\td1,d5", "cmp.w d1,d5"},
    {"cmp.w\t#1,d0", "cmpi.w #1,d0"},
    {"cmp.l\td1,d5", "cmp.l d1,d5"},
    {"cmp.l\td4,d3", "cmp.l d4,d3"},
    {"cmp.b\td1,d2", "cmp.b d1,d2"},
    {"nop", "nop"},
    {"rts", "rts"},
    // dbra, pea, tst.
    {"dbra\td1,back", "dbra d1,back"},
    {"dbra\td2,fwd", "dbra d2,fwd"},
    {"pea.l\tfwd(pc)", "pea fwd(pc)"},
    {"pea.l\tback(pc)", "pea back(pc)"},
    {"pea.l\t$4C00", "pea 0x4C00.w"},
    {"pea.l 3840", "pea 3840.w"},
    {"tst.w\td3", "tst.w d3"},
    {"tst.l\t(a2)", "tst.l (a2)"},
    {"tst.b\td7", "tst.b d7"},
    // ext: sign extension before a word division.
    {"ext.l\td1", "ext.l d1"},
    {"ext.l\td2", "ext.l d2"},
    {"ext.w\td5", "ext.w d5"},
    // ROM calls: load the jump table address, the entry, call it.
    {"ROM_CALL\tDrawStr", "movea.l 0xC8.w,a4\n\tmovea.l 0x06A4(a4),a4\n\tjsr (a4)"},
    {"ROM_CALL HeapAllocPtr", "movea.l 0xC8.w,a4\n\tmovea.l 0x0288(a4),a4\n\tjsr (a4)"},
    {"ROM_CALL\tOSContrastDn", "movea.l 0xC8.w,a4\n\tmovea.l 0x0A5C(a4),a4\n\tjsr (a4)"},
    // Branches, backward and forward, always with a 16-bit displacement.
    {"bra\tback", "bra.w back"},
    {"bra\tfwd", "bra.w fwd"},
    {"bsr\tfwd", "bsr.w fwd"},
    {"bsr\tback", "bsr.w back"},
    {"bne\tback", "bne.w back"},
    {"beq\tfwd", "beq.w fwd"},
    {"bge\tfwd", "bge.w fwd"},
    {"blt\tback", "blt.w back"},
    {"bgt\tfwd", "bgt.w fwd"},
    {"ble\tback", "ble.w back"},
    {"bvs\tfwd", "bvs.w fwd"},
    {"bvc\tback", "bvc.w back"},
    // and, rol, lea.
    {"and.b\t#1,d0", "andi.b #1,d0"},
    {"and.w\t#255,d1", "andi.w #255,d1"},
    {"and.l\t#65535,d3", "andi.l #65535,d3"},
    {"rol.w\t#1,d0", "rol.w #1,d0"},
    {"rol.l\t#7,d2", "rol.l #7,d2"},
    {"rol.b\t#3,d5", "rol.b #3,d5"},
    {"lea.l\tfwd(pc),a0", "lea fwd(pc),a0"},
    {"lea.l\tback(pc),a4", "lea back(pc),a4"},
    // move: every operand form, labels absolute and PC-relative.
    {"move.l\t#9,d1", "hex:223C00000009"},
    {"move.w\td1,total", "move.w d1,total.l"},
    {"move.l\ta0,d4", "move.l a0,d4"},
    {"move.l\ta7,a6", "movea.l a7,a6"},
    {"move.l\td4,-(a7)", "move.l d4,-(a7)"},
    {"move.l\t(a7)+,d4", "move.l (a7)+,d4"},
    {"move.l\t(a7),a6", "movea.l (a7),a6"},
    {"move.b\t(a4)+,d1", "move.b (a4)+,d1"},
    {"move.b\td1,(a6)+", "move.b d1,(a6)+"},
    {"move.w\t4(a7),d0", "move.w 4(a7),d0"},
    {"move.w\t-4(a6),d2", "move.w -4(a6),d2"},
    {"move.l\t0(a7),d1", "move.l (a7),d1"},
    {"move.b\t#65,(a6)+", "move.b #65,(a6)+"},
    {"move.w\t#-3,d2", "move.w #-3,d2"},
    {"move.w\t#6,-(a7)", "move.w #6,-(a7)"},
    {"move.l\t#15663231,-(a7)", "move.l #15663231,-(a7)"},
    {"move.l\tfwd(pc),-(a7)", "move.l fwd(pc),-(a7)"},
    {"move.l\tback(pc),a1", "movea.l back(pc),a1"},
    {"move.w\ttotal,-(a7)", "move.w total.l,-(a7)"},
    {"move.w\ttotal,d1", "move.w total.l,d1"},
    // move with extension words on both sides: source's first.
    {"move.l\ttotal,8(a7)", "move.l total.l,8(a7)"},
    {"move.l\t#5,total", "move.l #5,total.l"},
    {"move.w\t#300,2(a0)", "move.w #300,2(a0)"},
    {"move.w\tfwd(pc),total", "move.w fwd(pc),total.l"},
    {"move.l\tback(pc),4(a7)", "move.l back(pc),4(a7)"},
    {"move.w\t4(a7),6(a6)", "move.w 4(a7),6(a6)"},
    {"move.l\ttotal,total", "move.l total.l,total.l"},
    // muls, divs.
    {"muls.w\td2,d1", "muls.w d2,d1"},
    {"muls.w\t4(a7),d3", "muls.w 4(a7),d3"},
    {"muls.w\ttotal,d1", "muls.w total.l,d1"},
    {"divs.w\td1,d0", "divs.w d1,d0"},
    {"divs.w\t#7,d2", "divs.w #7,d2"},
    {"divs.w\tfwd(pc),d0", "divs.w fwd(pc),d0"},
    // add and sub to an address register: quick, lea, long immediate, register.
    {"add.l\t#1,a7", "addq.l #1,a7"},
    {"add.l\t#8,a0", "addq.l #8,a0"},
    {"sub.l\t#7,a3", "subq.l #7,a3"},
    {"add.w\t#2,a5", "addq.l #2,a5"},
    {"sub.l\t#20,a7", "lea -20(a7),a7"},
    {"add.l\t#50,a0", "lea 50(a0),a0"},
    {"sub.l\t#100,a7", "lea -100(a7),a7"},
    {"add.l\t#32767,a2", "lea 32767(a2),a2"},
    {"add.l\t#40000,a1", "adda.l #40000,a1"},
    {"add.l\t#-5,a3", "adda.l #-5,a3"},
    {"sub.l\t#0,a2", "suba.l #0,a2"},
    {"add.w\td1,a6", "adda.w d1,a6"},
    {"add.l\td0,a6", "adda.l d0,a6"},
    {"sub.l\td1,a4", "suba.l d1,a4"},
    // add and sub to a data register: register, quick, immediate, stack, label.
    {"add.w\td2,d1", "add.w d2,d1"},
    {"sub.l\td0,d3", "sub.l d0,d3"},
    {"add.b\td1,d2", "add.b d1,d2"},
    {"add.w\t#8,d1", "addq.w #8,d1"},
    {"sub.l\t#3,d0", "subq.l #3,d0"},
    {"add.b\t#1,d7", "addq.b #1,d7"},
    {"add.w\t#9,d1", "addi.w #9,d1"},
    {"sub.l\t#48,d0", "subi.l #48,d0"},
    {"add.w\t#-1,d3", "addi.w #-1,d3"},
    {"sub.b\t#10,d6", "subi.b #10,d6"},
    {"add.w\t#0,d1", "addi.w #0,d1"},
    {"add.l\t(a7),d1", "add.l (a7),d1"},
    {"add.l\t0(a7),d2", "add.l (a7),d2"},
    {"add.l\t16(a7),d4", "add.l 16(a7),d4"},
    {"sub.w\t2(a7),d1", "sub.w 2(a7),d1"},
    {"add.w\ttotal,d1", "add.w total.l,d1"},
    {"sub.l\ttotal,d5", "sub.l total.l,d5"},
};

std::string GasLine(const Case& c) {
  std::string gas = c.gas;
  if (!gas.starts_with("hex:")) return gas;
  std::string words = ".word ";
  for (std::size_t i = 4; i + 4 <= gas.size(); i += 4) words += (i > 4 ? ",0x" : "0x") + gas.substr(i, 4);
  return words;
}

TEST(Encoder, EveryFormMatchesGnuAs) {
  TempDir dir;
  std::string ours = "back:\r\n\tnop\r\n";
  std::string gas = "\t.text\nback:\n\tnop\n";
  for (const Case& c : kCases) {
    ours += std::string("\t") + c.ours + "\r\n";
    gas += "\t" + GasLine(c) + "\n";
  }
  ours += "fwd:\r\n\tnop\r\ntotal\tdc.w\t$0000\r\n";
  gas += "fwd:\n\tnop\ntotal:\t.word 0\n";

  MemoryLog log;
  AssemblyResult result = Assemble(ours, log);
  ASSERT_EQ(result.errorCount, 0) << log.text();
  std::string error;
  std::vector<std::uint8_t> reference = GnuAssemble(dir, gas, error);
  ASSERT_GE(reference.size(), 6u) << error;

  // Compare case by case at the offsets our first pass gives.
  MemoryLog sizeLog;
  AsmState sizing(sizeLog);
  std::size_t offset = 2;
  for (const Case& c : kCases) {
    std::size_t size = Encode(c.ours, sizing).size() / 2;
    EXPECT_EQ(Hex(result.image, offset, size), Hex(reference, offset, size))
        << "line: " << c.ours << "\ngas:  " << GasLine(c);
    offset += size;
  }
  // Both placed the labels after the cases alike.
  EXPECT_EQ(reference.size(), offset + 4);
  EXPECT_EQ(Hex(result.image, offset, 4), "4E710000");
}

// Every word we emit for the cases above decodes as a 68000 instruction.
TEST(Encoder, EmittedCodeDisassemblesWithoutBadWords) {
  TempDir dir;
  std::string listing = "back:\r\n";
  for (const Case& c : kCases) listing += std::string("\t") + c.ours + "\r\n";
  listing += "fwd:\r\n\tnop\r\n";
  MemoryLog log;
  AssemblyResult result = Assemble(listing + "total\tdc.w\t$0000\r\n", log);
  ASSERT_EQ(result.errorCount, 0) << log.text();
  // The code alone: everything before the data word, the padding and the
  // relocation table.
  AsmState sizing(log);
  std::size_t codeSize = 2;
  for (const Case& c : kCases) codeSize += Encode(c.ours, sizing).size() / 2;
  std::vector<std::uint8_t> code(result.image.begin(), result.image.begin() + static_cast<long>(codeSize));
  std::ofstream(dir / "code.bin", std::ios::binary)
      .write(reinterpret_cast<const char*>(code.data()), static_cast<std::streamsize>(code.size()));
  std::string listingText =
      RunCommand(std::string(M68K_OBJDUMP) + " -D -b binary -m m68k:68000 " + (dir / "code.bin").string());
  EXPECT_EQ(listingText.find("(bad)"), std::string::npos) << listingText;
  EXPECT_NE(listingText.find("rts"), std::string::npos) << listingText;  // it did disassemble
}

// First pass: placeholders for label-dependent digits, and the usage flags.
TEST(Encoder, FirstPassUsesPlaceholdersAndSetsUsageFlags) {
  struct FirstPassCase {
    const char* line;
    const char* code;
    bool rand;
    bool gray;
  };
  const FirstPassCase cases[] = {
      {"bra\tlater", "6000????", false, false},
      {"bsr\trand", "6100????", true, false},
      {"bsr\tGrayOn", "6100????", false, true},
      {"bsr\tGrayOff", "6100????", false, true},
      {"move.l\t__D_plane(pc),-(a7)", "2F3A????", false, true},
      {"move.l\t__L_plane(pc),a0", "207A????", false, true},
      {"move.w\td1,total", "33C1????????", false, false},
      {"move.l\t#5,total", "23FC00000005????????", false, false},
      {"add.w\ttotal,d1", "D279????????", false, false},
      {"lea.l\tlater(pc),a0", "41FA????", false, false},
      {"\t ", "", false, false},  // a line of blanks
  };
  for (const auto& c : cases) {
    MemoryLog log;
    AsmState state(log);
    EXPECT_EQ(Encode(c.line, state), c.code) << c.line;
    EXPECT_EQ(state.instructionSize, static_cast<int>(std::string(c.code).size() / 2)) << c.line;
    EXPECT_EQ(state.randUsed, c.rand) << c.line;
    EXPECT_EQ(state.grayUsed, c.gray) << c.line;
    EXPECT_TRUE(state.relocations.empty()) << c.line;
    EXPECT_TRUE(log.messages.empty()) << c.line;
  }
}

// Second pass: displacements from the extension word, absolute addresses
// with relocation entries at the field's own offset.
TEST(Encoder, SecondPassResolvesLabelsAndRecordsRelocations) {
  struct SecondPassCase {
    const char* line;
    int address;
    const char* code;
    std::vector<Relocation> relocations;
  };
  const SecondPassCase cases[] = {
      {"bra\tback", 0x1C, "6000FFF4", {}},  // the label 10 bytes before the instruction
      {"move.w\td1,total", 0x10, "33C100000040", {{0x40, 0x12}}},
      {"move.l\ttotal,8(a7)", 0x20, "2F79000000400008", {{0x40, 0x22}}},
      {"move.l\t#5,total", 0x20, "23FC0000000500000040", {{0x40, 0x26}}},
      {"move.w\tback(pc),total", 0x20, "33FAFFF000000040", {{0x40, 0x24}}},
      {"move.l\ttotal,total", 0x20, "23F90000004000000040", {{0x40, 0x22}, {0x40, 0x26}}},
      {"sub.l\ttotal,d5", 0x30, "9AB900000040", {{0x40, 0x32}}},
  };
  for (const auto& c : cases) {
    MemoryLog log;
    AsmState state(log);
    DefineLabel(state, "back", 0x12);
    DefineLabel(state, "total", 0x40);
    state.pass = Pass::Second;
    state.address = c.address;
    EXPECT_EQ(Encode(c.line, state), c.code) << c.line;
    ASSERT_EQ(state.relocations.size(), c.relocations.size()) << c.line;
    for (std::size_t i = 0; i < c.relocations.size(); ++i) {
      EXPECT_EQ(state.relocations[i].target, c.relocations[i].target) << c.line;
      EXPECT_EQ(state.relocations[i].field, c.relocations[i].field) << c.line;
    }
    EXPECT_TRUE(log.messages.empty()) << log.text();
  }
}

// Each error is one line, reported in the second pass only; a form error
// yields no code, a missing label keeps the instruction's size.
TEST(Encoder, ErrorsAreReportedOnceWithTheLine) {
  struct ErrorCase {
    const char* line;
    const char* message;
    int size;
  };
  const ErrorCase cases[] = {
      {"foo", "instruction Inconnu:foo", 0},
      {"bhi\tback", "instruction Inconnu:bhi\tback", 0},
      {"movem.l\td0-d7,-(sp)", "instruction Inconnu:movem.l\td0-d7,-(sp)", 0},
      {"move\td0,d1", "instruction Inconnu:move\td0,d1", 0},
      {"and.w\td1,d0", "MA inconnu:and.w\td1,d0", 0},
      {"rol.w\td1,d2", "MA inconnu:rol.w\td1,d2", 0},
      {"rol.w\t#9,d2", "MA inconnu:rol.w\t#9,d2", 0},
      {"lea.l\tback,a0", "MA inconnu:lea.l\tback,a0", 0},
      {"lea.l\tback(pc),a1", "Lea bulamadi", 0},
      {"muls.w\td1,a0", "MA inconnu:muls.w\td1,a0", 0},
      {"move.b\ta0,d1", "MA inconnu:move.b\ta0,d1", 0},
      {"move.w\td1,#4", "MA inconnu:move.w\td1,#4", 0},
      {"tst.w\t-(a1)", "MA inconnu:tst.w\t-(a1)", 0},
      {"add.w\t(a0)+,d1", "MA:inconnu:add.w\t(a0)+,d1", 0},
      {"add.b\td1,a0", "MA:inconnu:add.b\td1,a0", 0},
      {"sub.w\td1,(a0)", "MA: inconnu:sub.w\td1,(a0)", 0},
      {"dbra\td3,back", "operande inconnu: dbra\td3,back", 0},
      {"ROM_CALL\tNoSuchCall", "Unknown ROM call: ROM_CALL\tNoSuchCall", 0},
      {"bra\tnowhere", "Symbol bulunamadi:bra\tnowhere", 4},
      {"lea.l\tnowhere(pc),a4", "Symbol bulunamadi:lea.l\tnowhere(pc),a4", 4},
      {"move.w\tnowhere,d1", "Symbol bulunamadi:move.w\tnowhere,d1", 6},
      {"divs.w\tnowhere(pc),d1", "Symbol bulunamadi:divs.w\tnowhere(pc),d1", 4},
      {"dbra\td1,nowhere", "Symbol bulunamadi!!: dbra\td1,nowhere", 4},
      {"pea.l\tnowhere(pc)", "PEA Symbol bulunamadi!!: pea.l\tnowhere(pc)", 4},
      {"add.w\tnowhere,d1", "MA:inconnu:add.w\tnowhere,d1", 6},
  };
  for (const auto& c : cases) {
    MemoryLog log;
    AsmState state(log);
    DefineLabel(state, "back", 0);
    Encode(c.line, state);
    EXPECT_EQ(state.instructionSize, c.size) << c.line;
    EXPECT_TRUE(log.messages.empty()) << "first pass reported: " << log.text();
    state.pass = Pass::Second;
    Encode(c.line, state);
    EXPECT_EQ(state.instructionSize, c.size) << c.line;
    ASSERT_EQ(log.messages.size(), 1u) << c.line << "\n" << log.text();
    EXPECT_EQ(log.messages[0].text, c.message);
    EXPECT_EQ(log.messages[0].severity, Severity::Error);
    EXPECT_EQ(state.errorCount, 1);
    EXPECT_TRUE(state.relocations.empty()) << c.line;
  }
}

TEST(HexText, Conversions) {
  EXPECT_EQ(HexToBytes("4E75A?F"), (std::vector<std::uint8_t>{0x4E, 0x75, 0xA0}));
  EXPECT_EQ(BitsToHex("0001111000011110"), "1E1E");
  EXPECT_EQ(BitsToHex("1111101"), "F");  // a short last group gives nothing
  EXPECT_EQ(BitsToHex("11x10000"), "0");
  EXPECT_EQ(ValToHex("-2", 4), "FFFE");
  EXPECT_EQ(ValToHex("12", 4), "000C");
  EXPECT_EQ(ValToHex("-1", 8), "FFFFFFFF");
  EXPECT_EQ(ValToHex("65536", 4), "0000");
  EXPECT_EQ(ValToHex(15663231, 8), "00EF007F");
  EXPECT_EQ(DigitToBits('5'), "101");
  EXPECT_EQ(DigitToBits('8'), "");
}

}  // namespace
}  // namespace zub
