// What the processor does that a program must learn about before it goes to
// the calculator, each run by zubsim: odd addresses, words that are no
// instruction, code changed after it ran, the step limit, the stack running
// into the system area or below address 0, and user mode.
#include <gtest/gtest.h>

#include "sim/tests/sim_test_util.h"

namespace zub::sim::test {
namespace {

ChildRun RunGnu(const std::string& source, std::vector<std::string> args = {}) {
  args.insert(args.begin(), WriteProgram("prog", GnuAssemble(source)));
  return RunZubsim(args);
}

struct FaultCase {
  const char* what;
  const char* source;
  const char* line;  // the start of the last line
};

void ExpectFaults(const FaultCase* begin, const FaultCase* end) {
  for (const FaultCase* c = begin; c != end; ++c) {
    const auto run = RunGnu(c->source, {"--max-steps", "100000"});
    EXPECT_TRUE(run.exited) << c->what;
    EXPECT_EQ(run.status, 1) << c->what << ": " << run.out;
    EXPECT_EQ(run.lastLine().rfind(c->line, 0), 0u) << c->what << ": " << run.out;
  }
}

TEST(ProcessorFaults, OddAddressesAreAddressErrors) {
  const FaultCase cases[] = {
      {"word write", "\tmove.w #0x1234,0x5C01\n\trts\n",
       "Error: address error: word write to odd address 0x005C01 at "},
      {"word read", "\tmove.w 0x5C01,d0\n\trts\n",
       "Error: address error: word read of odd address 0x005C01 at "},
      {"long write", "\tlea 0x5C03,a0\n\tmove.l d0,(a0)\n\trts\n",
       "Error: address error: long write to odd address 0x005C03 at "},
      {"long read through the index", "\tlea 0x5C00,a0\n\tmoveq #1,d1\n\tmove.l 0(a0,d1.w),d0\n\trts\n",
       "Error: address error: long read of odd address 0x005C01 at "},
      {"jump", "\tjmp 0x5C01\n", "Error: address error: execution at an odd address 0x005C01 at "},
      {"return", "\tmove.l #0x1001,-(sp)\n\trts\n",
       "Error: address error: execution at an odd address 0x001001 at "},
      {"push with an odd stack", "\tsubq.l #1,sp\n\tmove.w d0,-(sp)\n\trts\n",
       "Error: address error: word write to odd address "},
  };
  ExpectFaults(std::begin(cases), std::end(cases));
  // A byte at an odd address is fine.
  const auto run = RunGnu("\tmove.b #0x12,0x5C01\n\tmove.b 0x5C01,d0\n\trts\n");
  EXPECT_EQ(run.out, "End: program returned\n");
}

// The fault's place: the instruction, relative to the program's start.
TEST(ProcessorFaults, TheFaultNamesItsInstruction) {
  const auto run = RunGnu("\tnop\n\tnop\n\tmove.w d0,0x5C01\n\trts\n");
  EXPECT_NE(run.lastLine().find(" (program+0x4)"), std::string::npos) << run.out;
}

TEST(ProcessorFaults, LineFAndBreakpointAreIllegalInstructions) {
  const FaultCase cases[] = {
      {"line F", "\t.short 0xF2A0\n\trts\n", "Error: illegal instruction (line F) at "},
      {"line F, last word", "\t.short 0xFFFF\n\trts\n", "Error: illegal instruction (line F) at "},
      {"line A", "\t.short 0xA000\n\trts\n", "Error: illegal instruction (line A) at "},
      {"BKPT #0", "\t.short 0x4848\n\trts\n", "Error: illegal instruction at "},
      {"BKPT #7", "\t.short 0x484F\n\trts\n", "Error: illegal instruction at "},
      {"ILLEGAL", "\t.short 0x4AFC\n\trts\n", "Error: illegal instruction at "},
      {"a 68010 instruction (RTD)", "\t.short 0x4E74,0\n\trts\n", "Error: illegal instruction at "},
  };
  ExpectFaults(std::begin(cases), std::end(cases));
}

// A routine run once, then changed in place, then run again runs its new
// code: it returns 2 the second time and the program draws "OK".
TEST(ProcessorFaults, PatchedRoutineRunsAsPatched) {
  const auto run = RunGnu(
      "\tbsr.s routine\n"
      "\tcmp.w #1,d0\n"
      "\tbne.s bad\n"
      "\tlea routine(pc),a0\n"
      "\tmove.w #0x7002,(a0)\n"  // moveq #2,d0
      "\tbsr.s routine\n"
      "\tcmp.w #2,d0\n"
      "\tbne.s bad\n"
      "\tpea ok(pc)\n"
      "\tbra.s draw\n"
      "bad:\tpea no(pc)\n"
      "draw:\tmove.l (sp)+,a0\n"
      "\tmove.w #1,-(sp)\n\tmove.l a0,-(sp)\n\tclr.l -(sp)\n"
      "\tmove.l 0xc8,a4\n\tmove.l 0x6A4(a4),a4\n\tjsr (a4)\n"
      "\tlea 10(sp),sp\n"
      "\trts\n"
      "routine:\tmoveq #1,d0\n"
      "\trts\n"
      "ok:\t.asciz \"OK\"\n"
      "no:\t.asciz \"old code\"\n"
      "\t.even\n");
  EXPECT_EQ(run.out, "DrawStr 0 0 \"OK\"\nEnd: program returned\n") << run.err;
}

// Whatever the program does, the step limit ends it: loops, a word that
// branches to itself, STOP waiting with interrupts enabled, recursion
// through interrupts.
TEST(ProcessorFaults, StepLimitBoundsEveryRun) {
  const char* sources[] = {
      "loop:\tbra.s loop\n",
      "loop:\tdbra d0,loop\n\tbra.s loop\n",
      "loop:\tmove.w sr,d0\n\tnop\n\tbra.s loop\n",
      "loop:\tmovem.l d0-d7/a0-a6,-(sp)\n\tmovem.l (sp)+,d0-d7/a0-a6\n\tbra.s loop\n",
  };
  for (const char* source : sources) {
    const auto run = RunGnu(source, {"--max-steps", "30000"});
    EXPECT_TRUE(run.exited) << source;
    EXPECT_EQ(run.status, 1) << source;
    EXPECT_EQ(run.lastLine().rfind("Error: step limit reached (30000 steps)", 0), 0u) << source << run.out;
  }
}

TEST(ProcessorFaults, EndlessRecursionOverflowsTheStack) {
  const FaultCase cases[] = {
      {"bsr", "recurse:\tbsr.s recurse\n",
       "Error: stack overflow: the stack grew down into the system area at "},
      {"link", "recurse:\tlink a6,#-8\n\tbsr.s recurse\n",
       "Error: stack overflow: the stack grew down into the system area at "},
      {"movem", "recurse:\tmovem.l d0-d7/a0-a6,-(sp)\n\tbsr.s recurse\n",
       "Error: stack overflow: the stack grew down into the system area at "},
  };
  ExpectFaults(std::begin(cases), std::end(cases));
  // A write into the system area that is not the stack keeps its message.
  const auto run = RunGnu("\tmove.l d0,0x100\n\trts\n");
  EXPECT_EQ(run.lastLine().rfind("Error: write to protected memory at 0x000100 (4 bytes)", 0), 0u) << run.out;
}

// A program runs in user mode, as the calculator's operating system starts
// it: an instruction of supervisor mode ends the run there as it faults on
// the calculator (STOP included, masked or not).
TEST(ProcessorFaults, ProgramsRunInUserMode) {
  const FaultCase cases[] = {
      {"STOP masked", "\tstop #0x2700\n\trts\n", "Error: privilege violation: "},
      {"STOP", "\tstop #0x2000\n\trts\n", "Error: privilege violation: "},
      {"move to SR", "\tmove.w #0x2700,sr\n\trts\n", "Error: privilege violation: "},
      {"andi to SR", "\tandi.w #0xDFFF,sr\n\trts\n", "Error: privilege violation: "},
      {"ori to SR", "\tori.w #0x0700,sr\n\trts\n", "Error: privilege violation: "},
      {"move to USP", "\tmove.l a0,usp\n\trts\n", "Error: privilege violation: "},
      {"RTE", "\trte\n", "Error: privilege violation: "},
  };
  ExpectFaults(std::begin(cases), std::end(cases));
  for (const auto& c : cases) {
    const auto run = RunGnu(c.source);
    EXPECT_NE(run.lastLine().find("the instruction is allowed in supervisor mode only at "),
              std::string::npos)
        << c.what << ": " << run.out;
    EXPECT_EQ(run.lastLine().find("mode)"), std::string::npos) << c.what << ": " << run.out;
  }
  // What the program reads of the status register (MOVE from SR is allowed
  // in user mode on the 68000): the S bit clear, no interrupt masked.
  const auto run = RunGnu(
      "\tmove.w sr,d0\n"
      "\tandi.w #0x2700,d0\n"
      "\tbne.s bad\n"
      "\tpea ok(pc)\n"
      "\tbra.s draw\n"
      "bad:\tpea no(pc)\n"
      "draw:\tmove.l (sp)+,a0\n"
      "\tmove.w #1,-(sp)\n\tmove.l a0,-(sp)\n\tclr.l -(sp)\n"
      "\tmove.l 0xc8,a4\n\tmove.l 0x6A4(a4),a4\n\tjsr (a4)\n"
      "\tlea 10(sp),sp\n"
      "\trts\n"
      "ok:\t.asciz \"user\"\n"
      "no:\t.asciz \"supervisor\"\n"
      "\t.even\n");
  EXPECT_EQ(run.out, "DrawStr 0 0 \"user\"\nEnd: program returned\n") << run.err;
}

// A frame larger than the whole stack takes the stack pointer below
// address 0: the first push there is a stack overflow, not a write to an
// address that happens to be unmapped.
TEST(ProcessorFaults, AFrameLargerThanTheStackOverflowsIt) {
  const FaultCase cases[] = {
      {"link", "\tlink a6,#-30000\n\tmove.w d0,-(sp)\n\tunlk a6\n\trts\n",
       "Error: stack overflow: the stack grew down past address 0, to 0xFF"},
      {"lea", "\tlea -30000(sp),sp\n\tclr.l (sp)\n\tlea 30000(sp),sp\n\trts\n",
       "Error: stack overflow: the stack grew down past address 0, to 0xFF"},
      {"a local in the system area", "\tlink a6,#-30000\n\tclr.w -18000(a6)\n\tunlk a6\n\trts\n",
       "Error: stack overflow: the stack grew down past address 0, to 0xFF"},
      {"a read", "\tlink a6,#-30000\n\tmove.w -29000(a6),d0\n\tunlk a6\n\trts\n",
       "Error: stack overflow: the stack grew down past address 0, to 0xFF"},
  };
  ExpectFaults(std::begin(cases), std::end(cases));
}

}  // namespace
}  // namespace zub::sim::test
