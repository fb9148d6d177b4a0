#include "sim/machine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sim/os_calls.h"
#include "sim/source_lines.h"
#include "sim/transcript.h"
#include "translator/message_log.h"

namespace zub::sim {
namespace {

// The display mixes what it showed over the last 96 auto-interrupts 1: a
// whole number of the cycles that flip planes every one, two, three or four
// interrupts between two or three pictures. The first generation's frames
// each last four interrupts.
constexpr std::size_t kMixedInterrupts = 96;
constexpr std::size_t kInterruptsPerFirstFrame = 4;
// How long a person takes to press a key: longer than the mix, so that the
// picture of a wait is what the display shows during it.
constexpr std::uint64_t kKeyWaitPerSecond = 2;  // half a second
constexpr std::uint16_t kRts = 0x4E75, kRte = 0x4E73, kBraSelf = 0x60FE;
// A program starts in user mode with every interrupt enabled.
constexpr std::uint16_t kUserMode = 0x0000;
// How close to the stack pointer a fault in protected memory counts as the
// stack running into it (a push, an exception frame, MOVEM to -(A7)).
constexpr std::uint32_t kStackReach = 128;
// Stack pointers from here up are a stack taken below address 0: nothing
// of the calculator lies in the top half of the address space.
constexpr std::uint32_t kWrappedStack = 0x800000;

// What ends the run for each exception the program causes.
struct ExceptionName {
  int vector;
  const char* text;
};
constexpr ExceptionName kExceptionNames[] = {
    {m68k::vector::kIllegal, "illegal instruction"},
    {m68k::vector::kZeroDivide, "divide by zero"},
    {m68k::vector::kChk, "CHK out of bounds"},
    {m68k::vector::kTrapv, "TRAPV overflow"},
    {m68k::vector::kTrace, "trace exception"},
    {m68k::vector::kLineA, "illegal instruction (line A)"},
    {m68k::vector::kLineF, "illegal instruction (line F)"},
};

std::string Hex(std::uint64_t value) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "0x%06llX", static_cast<unsigned long long>(value));
  return buffer;
}

void PutBe16(std::uint8_t* p, std::uint16_t v) {
  p[0] = v >> 8;
  p[1] = std::uint8_t(v);
}
void PutBe32(std::uint8_t* p, std::uint32_t v) {
  PutBe16(p, std::uint16_t(v >> 16));
  PutBe16(p + 2, std::uint16_t(v));
}

std::uint8_t* AllocatePages(std::size_t size) {
  void* p = std::aligned_alloc(4096, size);
  if (p) std::memset(p, 0, size);
  return static_cast<std::uint8_t*>(p);
}

}  // namespace

void Machine::Free::operator()(std::uint8_t* p) const {
  std::free(p);
}

Machine::Machine(const RunOptions& options, std::ostream& transcript)
    : options_(options),
      transcript_(transcript),
      ram_(AllocatePages(kRamSize)),
      rom_(AllocatePages(kRomSize)),
      screen_(std::span<std::uint8_t>(ram_.get(), kRamSize), fonts_),
      heap_(kHeapBegin, kHeapEnd),
      keyboard_(options.model, options.holds, options.keys),
      osCalls_(kJumpTableEntries, nullptr),
      timing_(TimingOf(options.hardware)),
      mix_(options.hardware == Generation::First ? kMixedInterrupts / kInterruptsPerFirstFrame
                                                 : kMixedInterrupts) {
  if (!options_.fontDir.empty()) {
    std::vector<std::string> errors;
    fonts_.load(options_.fontDir, errors);
    for (const auto& e : errors) std::fprintf(stderr, "zubsim: warning: %s\n", e.c_str());
  }
  for (const auto& call : OsCalls()) osCalls_[call.offset / 4] = &call;
  setUp();
}

Machine::~Machine() = default;

bool Machine::ready(std::string& error) const {
  error = setupError_;
  return setupError_.empty();
}

void Machine::setUp() {
  if (!ram_ || !rom_) {
    setupError_ = "out of host memory";
    return;
  }
  std::uint8_t* ram = ram_.get();
  std::uint8_t* rom = rom_.get();
  // The vector table: every vector at the default handler, then the jump
  // table's address at 0xC8.
  for (std::uint32_t v = 0; v < 0x100; v += 4) PutBe32(ram + v, kDefaultInterruptHandler);
  PutBe32(ram + kJumpTablePointer, kJumpTable);
  for (std::uint32_t i = 0; i < kJumpTableEntries; ++i) {
    PutBe32(rom + (kJumpTable - kRomBase) + 4 * i, kStubBase + 2 * i);
    PutBe16(rom + (kStubBase - kRomBase) + 2 * i, kRts);
  }
  PutBe16(rom + (kExitStub - kRomBase), kBraSelf);
  PutBe16(rom + (kKeyWaitLoop - kRomBase), kBraSelf);
  PutBe16(rom + (kKeyWaitReturn - kRomBase), kRts);
  PutBe16(rom + (kDefaultInterruptHandler - kRomBase), kRte);
  WriteHardwareParmBlock(std::span<std::uint8_t>(rom, kRomSize), kRomBase, options_.model, options_.hardware);
  io_[kPortScreenBase] = (kScreenAddress / 8) >> 8;
  io_[kPortScreenBase + 1] = std::uint8_t(kScreenAddress / 8);
  io_[kPortKeyRows] = io_[kPortKeyRows + 1] = 0xFF;
  io2_[kPortFrameToggle] = 0x06;

  // RAM (its first page read-only but through the ghost window), the ROM
  // with the OS stubs hooked; the ports and everything else come to read()
  // and write().
  cpu_.setHost(this);
  cpu_.map(0, kProtectedEnd, ram, m68k::Access::ReadOnly);
  cpu_.map(kProtectedEnd, kRamSize - kProtectedEnd, ram + kProtectedEnd, m68k::Access::ReadWrite);
  cpu_.map(kGhostBase, kRamSize, ram, m68k::Access::ReadWrite);
  cpu_.map(kRomBase, kRomSize, rom, m68k::Access::ReadOnly);
  cpu_.addHook(kStubBase, kHookedEnd);
}

bool Machine::load(const Executable& program, std::string& error) {
  std::vector<Relocation> relocations;
  if (!ReadRelocations(program.image, relocations, error)) return false;
  const auto block = heap_.allocate(std::uint32_t(program.image.size()) + 2);
  if (!block) {
    error = "the program does not fit into memory";
    return false;
  }
  programBlock_ = *block;
  programBase_ = *block + 2;
  programSize_ = std::uint32_t(program.image.size());
  std::uint8_t* at = ram_.get() + *block;
  PutBe16(at, std::uint16_t(programSize_));
  if (programSize_ != 0) std::memcpy(at + 2, program.image.data(), programSize_);
  ApplyRelocations(std::span<std::uint8_t>(at + 2, programSize_), relocations, programBase_);
  // Tracing sees every instruction of the program's own code, through the
  // hook the OS stubs use.
  if (options_.traceLines && options_.sourceMap && !options_.sourceMap->entries.empty()) {
    traceEnd_ = programBase_ + options_.sourceMap->entries.back().offset;
    cpu_.addHook(programBase_, traceEnd_);
  }
  return true;
}

std::uint32_t Machine::reg(Reg r) const {
  const int n = int(r);
  if (r == Reg::PC) return cpu_.pc();
  if (r == Reg::SR) return cpu_.sr();
  return n < 8 ? cpu_.d(n) : cpu_.a(n - 8);
}

void Machine::setReg(Reg r, std::uint32_t value) {
  const int n = int(r);
  if (r == Reg::PC)
    cpu_.setPc(value);
  else if (r == Reg::SR)
    cpu_.setSr(std::uint16_t(value));
  else if (n < 8)
    cpu_.setD(n, value);
  else
    cpu_.setA(n - 8, value);
}

const std::uint8_t* Machine::hostRead(std::uint32_t address, std::size_t size) const {
  const std::uint64_t end = std::uint64_t(address) + size;
  if (end <= kRamSize) return ram_.get() + address;
  if (address >= kGhostBase && end <= kGhostBase + kRamSize) return ram_.get() + (address - kGhostBase);
  if (address >= kRomBase && end <= kRomBase + kRomSize) return rom_.get() + (address - kRomBase);
  return nullptr;
}

bool Machine::readable(std::uint32_t address, std::size_t size) const {
  return hostRead(address, size) != nullptr;
}

bool Machine::writable(std::uint32_t address, std::size_t size) const {
  const std::uint64_t end = std::uint64_t(address) + size;
  return (address >= kProtectedEnd && end <= kRamSize) ||
         (address >= kGhostBase && end <= kGhostBase + kRamSize);
}

bool Machine::read8(std::uint32_t address, std::uint8_t& value) const {
  const std::uint8_t* p = hostRead(address, 1);
  if (p) value = *p;
  return p != nullptr;
}

bool Machine::read16(std::uint32_t address, std::uint16_t& value) const {
  const std::uint8_t* p = hostRead(address, 2);
  if (p) value = std::uint16_t((p[0] << 8) | p[1]);
  return p != nullptr;
}

bool Machine::read32(std::uint32_t address, std::uint32_t& value) const {
  const std::uint8_t* p = hostRead(address, 4);
  if (p) value = (std::uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
  return p != nullptr;
}

bool Machine::readString(std::uint32_t address, std::string& out, std::size_t limit) const {
  out.clear();
  for (std::size_t i = 0; i <= limit; ++i) {
    std::uint8_t c;
    if (!read8(address + std::uint32_t(i), c)) return false;
    if (c == 0) return true;
    out += char(c);
  }
  return false;
}

bool Machine::writeBytes(std::uint32_t address, const std::uint8_t* data, std::size_t size) {
  if (!writable(address, size)) return false;
  if (size == 0) return true;
  std::memcpy(ram_.get() + (address >= kGhostBase ? address - kGhostBase : address), data, size);
  return true;
}

bool Machine::write16(std::uint32_t address, std::uint16_t value) {
  std::uint8_t b[2];
  PutBe16(b, value);
  return writeBytes(address, b, 2);
}

bool Machine::write32(std::uint32_t address, std::uint32_t value) {
  std::uint8_t b[4];
  PutBe32(b, value);
  return writeBytes(address, b, 4);
}

std::string Machine::where(std::uint32_t pc) const {
  std::string text = Hex(pc);
  if (pc >= programBase_ && pc < programBase_ + programSize_) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, " (program+0x%X)", pc - programBase_);
    text += buffer;
  }
  return text;
}

SourceLocation Machine::locate(std::uint32_t pc, bool returnAddress) const {
  SourceLocation location;
  if (!options_.sourceMap) return location;
  const SourceMap& map = *options_.sourceMap;
  if (returnAddress) location.entry = CallerOf(map, programBase_, pc);
  if (!location.entry)
    location =
        LocateSource(map, programBase_, pc, cpu_.a(7), kStackTop,
                     [this](std::uint32_t address, std::uint16_t& value) { return read16(address, value); });
  return location;
}

std::string Machine::whereInSource(std::uint32_t pc, bool returnAddress) const {
  const SourceLocation location = locate(pc, returnAddress);
  if (!location.entry) return where(pc);
  // The module names come from a file: shown as the compiler shows them.
  std::string text = ShowControls(options_.sourceMap->place(*location.entry)) + " (pc " + Hex(pc);
  if (pc >= programBase_ && pc < programBase_ + programSize_) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, ", program+0x%X", pc - programBase_);
    text += buffer;
  }
  if (location.called) text += ", in a routine called from that line";
  return text + ")";
}

void Machine::fail(const std::string& message) {
  // Inside an OS routine the return address on the stack shows the caller.
  std::uint32_t returnAddress = 0;
  if (read32(reg(Reg::A7), returnAddress) && returnAddress >= programBase_ &&
      returnAddress < programBase_ + programSize_)
    failAt(message, returnAddress, true);
  else
    failAt(message, reg(Reg::PC));
}

void Machine::failAt(const std::string& message, std::uint32_t pc, bool returnAddress) {
  if (state_ != State::Running) return;
  state_ = State::Failed;
  message_ = message + " at " + whereInSource(pc, returnAddress);
  faultReason_ = message;
  if (const SourceLocation location = locate(pc, returnAddress); location.entry) {
    const SourceMap& map = *options_.sourceMap;
    const auto& entry = *location.entry;
    faultPlace_ = FaultPlace{entry.module >= 0 && std::size_t(entry.module) < map.modules.size()
                                 ? map.modules[std::size_t(entry.module)]
                                 : std::string(),
                             entry.line, location.called};
  }
  // A program runs in user mode; supervisor mode means an interrupt or
  // exception handler of the program was running.
  if (cpu_.sr() & m68k::sr::kS) message_ += " (in supervisor mode)";
  cpu_.requestStop();
}

// The ports answer at kIoBase (and at kIo2Base on the second generation);
// a read of the key columns gives the keys held down in the selected rows
// now.
bool Machine::read(std::uint32_t address, int size, std::uint32_t& value) {
  if (options_.hardware == Generation::Second && address >= kIo2Base &&
      address + size <= kIo2Base + kIo2Size) {
    value = 0;
    for (int i = 0; i < size; ++i) value = (value << 8) | io2_[address - kIo2Base + std::uint32_t(i)];
    return true;
  }
  if (address < kIoBase || address + size > kIoBase + kIoSize) return false;
  value = 0;
  for (int i = 0; i < size; ++i) {
    const std::uint32_t at = address - kIoBase + std::uint32_t(i);
    std::uint8_t byte = at < io_.size() ? io_[at] : 0xFF;
    if (at == kPortKeyColumns) byte = keyboard_.readColumns(ticks());
    value = (value << 8) | byte;
  }
  return true;
}

bool Machine::write(std::uint32_t address, int size, std::uint32_t value) {
  if (options_.hardware == Generation::Second && address >= kIo2Base &&
      address + size <= kIo2Base + kIo2Size) {
    for (int i = 0; i < size; ++i)
      io2_[address - kIo2Base + std::uint32_t(i)] = std::uint8_t(value >> (8 * (size - 1 - i)));
    return true;
  }
  if (address < kIoBase || address + size > kIoBase + kIoSize) return false;
  for (int i = 0; i < size; ++i) {
    const std::uint32_t at = address - kIoBase + std::uint32_t(i);
    if (at < io_.size()) io_[at] = std::uint8_t(value >> (8 * (size - 1 - i)));
  }
  keyboard_.selectRows(std::uint16_t((io_[kPortKeyRows] << 8) | io_[kPortKeyRows + 1]));
  return true;
}

// The line that ends the run for a bus or address error.
std::string Machine::faultText(const m68k::ExceptionInfo& info) const {
  const std::string size = " (" + std::to_string(info.size) + " bytes)";
  const std::string address = Hex(info.address & m68k::kAddressMask);
  if (info.vector == m68k::vector::kAddressError) {
    if (info.instructionFetch) return "address error: execution at an odd address " + address;
    return std::string("address error: ") + (info.size == 4 ? "long" : "word") +
           (info.write ? " write to odd address " : " read of odd address ") + address;
  }
  if (info.instructionFetch) return "bus error: execution at unmapped address " + address;
  const std::uint32_t at = info.address & m68k::kAddressMask;
  const std::uint32_t sp = cpu_.a(7) & m68k::kAddressMask;
  // A stack pointer taken below address 0 (a frame larger than the whole
  // stack) wraps to the top of the address space: the frame's accesses
  // land there or in the system area.
  if (sp >= kWrappedStack && (at + kStackReach >= sp || at < kProtectedEnd))
    return "stack overflow: the stack grew down past address 0, to " + Hex(sp) +
           " (endless recursion, or too many locals)";
  if (!info.write) return "bus error: read of unmapped address " + address + size;
  const bool inRam = at < kRamSize || (at >= kRomBase && at < kRomBase + kRomSize);
  if (!inRam) return "bus error: write to unmapped address " + address + size;
  if (at < kProtectedEnd && at + kStackReach >= sp && at < sp + kStackReach)
    return "stack overflow: the stack grew down into the system area at " + address +
           " (endless recursion, or too many locals)";
  return "write to protected memory at " + address + size;
}

Machine::Action Machine::exception(m68k::Cpu& cpu, const m68k::ExceptionInfo& info) {
  using namespace m68k::vector;
  if (info.vector >= kAutoVector1 && info.vector < kAutoVector1 + 7) return Action::Take;
  std::string text = "exception " + std::to_string(info.vector);
  if (info.vector == kBusError || info.vector == kAddressError)
    text = faultText(info);
  else if (info.vector >= kTrap0 && info.vector < kTrap0 + 16)
    text = "unsupported trap #" + std::to_string(info.vector - kTrap0);
  else if (info.vector == kPrivilege)
    text = "privilege violation: the instruction is allowed in supervisor mode only";
  for (const auto& e : kExceptionNames)
    if (e.vector == info.vector) text = e.text;
  (void)cpu;
  failAt(text, info.pc);
  return Action::Stop;
}

// The OS stubs: the exit stub ends the run; every other stub runs its
// routine, then its rts returns to the caller.
void Machine::hook(m68k::Cpu& cpu, std::uint32_t pc) {
  if (pc >= programBase_ && pc < traceEnd_) {
    traceLine(pc);
    return;
  }
  if (pc == kExitStub) {
    if (state_ == State::Running && checkReturn()) state_ = State::Returned;
    cpu.requestStop();
    return;
  }
  if (pc == kKeyWaitLoop) {
    keyWaitStep(cpu);
    return;
  }
  const std::uint32_t entry = (pc - kStubBase) / 2;
  const OsCall* call = entry < osCalls_.size() ? osCalls_[entry] : nullptr;
  if (!call) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "unsupported OS call (jump table offset 0x%03X)", entry * 4);
    fail(buffer);
    return;
  }
  call->handler(*this);
}

// A line of the transcript when the instruction at `pc` starts another
// source line than the one traced last.
void Machine::traceLine(std::uint32_t pc) {
  if (tracedLines_ > options_.maxTraceLines || state_ != State::Running) return;
  const SourceMap& map = *options_.sourceMap;
  const SourceMap::Entry* entry = map.find(pc - programBase_);
  if (!entry || (traced_ && traced_->module == entry->module && traced_->line == entry->line)) return;
  traced_ = entry;
  std::string line = "At " + ShowControls(map.place(*entry)) + "\n";
  if (++tracedLines_ > options_.maxTraceLines)
    line = "Trace stopped after " + std::to_string(options_.maxTraceLines) +
           " lines (--max-trace-lines raises the limit)\n";
  transcript_ << line;
  if (!transcript_) fail(TranscriptFailure(transcript_));
}

void Machine::waitForKey() {
  waitingForKey_ = true;
  // Keys given while the program runs come when the person presses them:
  // no time of its own for the wait then.
  keyWaitEnd_ = cpu_.cycles() + (options_.liveKeys ? 0 : timing_.clock / kKeyWaitPerSecond);
  cpu_.setPc(kKeyWaitLoop);
}

// The wait loop: until the wait is over, time passes to the next event (an
// interrupt the program's handlers see, a frame); then the display is
// noted and the key handed out.
void Machine::keyWaitStep(m68k::Cpu& cpu) {
  const std::uint64_t now = cpu.cycles();
  if (!waitingForKey_) {
    fail("the processor ran into the operating system's key wait");
    return;
  }
  if (now < keyWaitEnd_) {
    const std::uint64_t next = std::min({keyWaitEnd_, nextInterrupt_, nextFrame_});
    if (next > now) cpu.addCycles(next - now);
    cpu.requestStop();
    return;
  }
  waitingForKey_ = false;
  displayAtKeyWait_ = display();
  const auto key = keyboard_.nextKey();
  if (!key && options_.liveKeys) {
    // No key yet: the wait goes on until the host gives one.
    waitingForKey_ = true;
    const std::uint64_t next = std::min(nextInterrupt_, nextFrame_);
    if (next > now) cpu.addCycles(next - now);
    cpu.requestStop();
    return;
  }
  if (!key) {
    fail("the program waited for a key and no more keys were given (--keys)");
    return;
  }
  cpu.setD(0, std::uint32_t(*key) & 0xFFFF);
  cpu.setPc(kKeyWaitReturn);
}

// A program that returns leaves the calculator to the operating system:
// the interrupt vectors must lead to the system's handlers again (the
// program's memory is freed and reused), and on the first generation the
// display must show the screen memory again.
bool Machine::checkReturn() {
  for (int level = 1; level <= 7; ++level) {
    std::uint32_t vector = 0;
    read32(kAutoInt1Vector + 4 * std::uint32_t(level - 1), vector);
    if (vector == kDefaultInterruptHandler) continue;
    state_ = State::Failed;
    message_ = "the program returned with auto-interrupt " + std::to_string(level) + " still going to " +
               where(vector) + ": the calculator would run it after the program's memory is freed";
    return false;
  }
  if (options_.hardware == Generation::First && displayedAddress() != kScreenAddress) {
    state_ = State::Failed;
    message_ = "the program returned with the display showing " + Hex(displayedAddress()) +
               " (port 0x600010) instead of the screen memory at 0x004C00";
    return false;
  }
  return true;
}

bool Machine::grayscaleActive() const {
  std::uint32_t vector = 0;
  read32(kAutoInt1Vector, vector);
  return vector != kDefaultInterruptHandler;
}

// What the display shows: the first generation the memory at the address
// in port 0x600010, the second its copy of the range port 0x700017 selects.
std::uint32_t Machine::displayedAddress() const {
  if (options_.hardware == Generation::Second) return kScreenAddress + 0x1000u * (io2_[kPortSnoopRange] & 3);
  return ((io_[kPortScreenBase] << 8) | io_[kPortScreenBase + 1]) * 8u;
}

// A new LCD frame. The first generation latches the address in port
// 0x600010 and shows that memory for the whole frame; the second toggles
// the frame bit of port 0x70001D.
void Machine::frameStarts() {
  if (options_.hardware == Generation::Second) {
    io2_[kPortFrameToggle] ^= 0x80;
    return;
  }
  if (!grayscaleActive()) {
    mix_.clear();
    return;
  }
  if (const std::uint8_t* shown = hostRead(displayedAddress(), kScreenBytes)) mix_.add(shown);
}

// Auto-interrupt 1. On the second generation what the display showed since
// the last one is mixed in first: a handler that copies planes to the
// screen changes the picture only on interrupts.
void Machine::interrupt1Due() {
  if (options_.hardware == Generation::Second) {
    if (!grayscaleActive())
      mix_.clear();
    else if (const std::uint8_t* shown = hostRead(displayedAddress(), kScreenBytes))
      mix_.add(shown);
  }
  cpu_.interrupt(1);
}

void Machine::deliverDueEvents() {
  for (;;) {
    const std::uint64_t now = cpu_.cycles();
    if (nextFrame_ <= now && nextFrame_ <= nextInterrupt_) {
      frameStarts();
      nextFrame_ += timing_.frame;
    } else if (nextInterrupt_ <= now) {
      interrupt1Due();
      nextInterrupt_ += timing_.interrupt1;
    } else {
      return;
    }
  }
}

Frame Machine::display() const {
  if (!grayscaleActive() || mix_.empty()) {
    const std::span<const std::uint8_t> ram(ram_.get(), kRamSize);
    const std::uint32_t shown = displayedAddress();
    return Screen::Capture(ram, shown + kScreenBytes <= kRamSize ? shown : kScreenAddress);
  }
  return mix_.mixed();
}

bool Machine::begin() {
  if (!setupError_.empty() || programBase_ == 0) {
    setupFailure_ = setupError_.empty() ? "no program loaded" : setupError_;
    return false;
  }
  // Called as the OS calls a program: user mode, interrupts enabled, the
  // return address on the user stack; interrupts take the supervisor stack.
  cpu_.setSsp(kSupervisorStackTop);
  cpu_.setSr(kUserMode);
  cpu_.setUsp(kStackTop - 4);
  PutBe32(ram_.get() + kStackTop - 4, kExitStub);
  cpu_.setPc(programBase_);
  // The first generation's frames start halfway between two interrupts, so
  // that a handler that moves port 0x600010 on an interrupt changes the
  // next frame.
  nextInterrupt_ = cpu_.cycles() + timing_.interrupt1;
  nextFrame_ = cpu_.cycles() + timing_.interrupt1 / 2;
  return true;
}

void Machine::setBreakpoints(std::vector<std::uint32_t> addresses) {
  cpu_.setBreakpoints(std::move(addresses));
}

void Machine::breakpoint(m68k::Cpu&, std::uint32_t) {
  atBreak_ = true;
}

bool Machine::step() {
  if (state_ != State::Running) return false;
  cpu_.passBreakpoint(cpu_.pc());
  atBreak_ = false;
  const std::uint64_t steps = cpu_.instructions();
  if (steps >= options_.maxSteps) {
    failAt("step limit reached (" + std::to_string(options_.maxSteps) + " steps)", cpu_.pc());
    return false;
  }
  deliverDueEvents();
  const std::uint64_t next = std::min(nextInterrupt_, nextFrame_);
  const m68k::StopReason why = cpu_.run(
      {.cycles = std::max<std::uint64_t>(1, next - std::min(next, cpu_.cycles())), .instructions = 1});
  if (state_ != State::Running) return false;
  if (why == m68k::StopReason::Halted) {
    failAt("the processor halted: a bus or address error while it handled another", cpu_.pc());
    return false;
  }
  deliverDueEvents();
  return cpu_.instructions() > steps;
}

void Machine::runFor(std::uint64_t cycles) {
  const std::uint64_t end = cpu_.cycles() + cycles;
  if (atBreak_) cpu_.passBreakpoint(cpu_.pc());
  atBreak_ = false;
  while (state_ == State::Running && cpu_.cycles() < end) {
    const std::uint64_t steps = cpu_.instructions();
    if (steps >= options_.maxSteps) {
      failAt("step limit reached (" + std::to_string(options_.maxSteps) + " steps)", cpu_.pc());
      break;
    }
    const std::uint64_t next = std::min({nextInterrupt_, nextFrame_, end});
    const m68k::StopReason why =
        cpu_.run({.cycles = next - std::min(next, cpu_.cycles()), .instructions = options_.maxSteps - steps});
    if (state_ != State::Running) break;
    if (why == m68k::StopReason::Halted) {
      failAt("the processor halted: a bus or address error while it handled another", cpu_.pc());
      break;
    }
    if (atBreak_) break;
    // Auto-interrupt 1 waits while the mask is 1 or more.
    deliverDueEvents();
    if (cpu_.sleeping() && ((cpu_.sr() >> 8) & 7) >= 1) {
      failAt("STOP with interrupts masked (level " + std::to_string((cpu_.sr() >> 8) & 7) +
                 "): the processor waits for an interrupt that never comes",
             cpu_.pc() - 4);
      break;
    }
  }
}

void Machine::interrupt(const std::string& message) {
  failAt(message, cpu_.pc());
}

RunResult Machine::result() const {
  RunResult result;
  if (!setupFailure_.empty()) {
    result.message = setupFailure_;
    return result;
  }
  result.returned = state_ == State::Returned;
  result.message = result.returned ? "program returned" : message_;
  if (result.returned) {
    for (const auto& [address, size] : heap_.blocks()) {
      if (address == programBlock_) continue;
      ++result.blocksLeft;
      result.bytesLeft += size;
    }
  }
  result.steps = cpu_.instructions();
  result.cycles = cpu_.cycles();
  return result;
}

RunResult Machine::run() {
  if (!begin()) return result();
  while (state_ == State::Running) runFor(UINT64_MAX - cpu_.cycles());
  return result();
}

}  // namespace zub::sim
