// Where things live in the emulated calculator's address space, and the
// calculator clock.
#pragma once

#include <cstdint>

namespace zub::sim {

// RAM: 256 KB at 0, seen a second time at 0x40000 (the "ghost" window through
// which the vector table may be written).
constexpr std::uint32_t kRamSize = 0x40000;
constexpr std::uint32_t kGhostBase = 0x40000;
// The first page (vector table and system data) is read-only for direct
// accesses; only the ghost window writes it.
constexpr std::uint32_t kProtectedEnd = 0x1000;
constexpr std::uint32_t kJumpTablePointer = 0x00C8;
constexpr std::uint32_t kAutoInt1Vector = 0x0064;

// The LCD memory: 240 x 128 pixels, one bit a pixel, 30 bytes a row.
constexpr std::uint32_t kScreenAddress = 0x4C00;
constexpr int kScreenWidth = 240;
constexpr int kScreenHeight = 128;
constexpr int kScreenRowBytes = 30;
constexpr std::uint32_t kScreenBytes = kScreenRowBytes * kScreenHeight;  // 3840

// A program runs in user mode, as the operating system starts it: its
// stack (the user stack) grows down from the LCD memory.
constexpr std::uint32_t kStackTop = kScreenAddress;
// The heap: from just after the LCD memory to the end of RAM.
constexpr std::uint32_t kHeapBegin = 0x5C00;
// The supervisor stack, which interrupts and exceptions use: the 256 bytes
// between the LCD memory and the heap, out of the user stack's way.
constexpr std::uint32_t kSupervisorStackTop = kHeapBegin;
constexpr std::uint32_t kHeapEnd = kRamSize;

// The operating system's stand-in: a read-only area holding the jump table
// and one two-byte stub (rts) per jump table entry. Reaching a stub runs the
// routine's handler. Its first bytes hold what the boot code keeps there:
// the hardware parameter block and its address (sim/hardware.h).
constexpr std::uint32_t kRomBase = 0x200000;
constexpr std::uint32_t kRomSize = 0x20000;
constexpr std::uint32_t kJumpTable = kRomBase + 0x10000;
constexpr std::uint32_t kJumpTableEntries = 0x400;  // table offsets 0 to 0xFFC
constexpr std::uint32_t kStubBase = kRomBase + 0x11000;
constexpr std::uint32_t kExitStub = kStubBase + 2 * kJumpTableEntries;  // where the program returns to
// Where ngetchx waits for a key: a loop the processor runs while interrupts
// go on, then an rts back to the caller.
constexpr std::uint32_t kKeyWaitLoop = kExitStub + 2;
constexpr std::uint32_t kKeyWaitReturn = kKeyWaitLoop + 2;
constexpr std::uint32_t kHookedEnd = kKeyWaitLoop + 2;
constexpr std::uint32_t kDefaultInterruptHandler = kRomBase + 0x12000;  // rte

// Memory-mapped ports.
constexpr std::uint32_t kIoBase = 0x600000;
constexpr std::uint32_t kIoSize = 0x1000;
constexpr std::uint32_t kPortScreenBase = 0x10;  // word: LCD address / 8 (first generation)
constexpr std::uint32_t kPortKeyRows = 0x18;     // word: rows to scan, 0 bits select
constexpr std::uint32_t kPortKeyColumns = 0x1B;  // byte: 0 bits for keys held down
// The second generation's ports.
constexpr std::uint32_t kIo2Base = 0x700000;
constexpr std::uint32_t kIo2Size = 0x20;
constexpr std::uint32_t kPortSnoopRange = 0x17;   // bits 0-1: the display copies 0x4C00 + 0x1000 n
constexpr std::uint32_t kPortFrameToggle = 0x1D;  // bit 7 toggles at every LCD frame

// The calculator clock: time is counted in clock periods of the 68000; the
// rates of each hardware generation are in sim/hardware.h.

}  // namespace zub::sim
