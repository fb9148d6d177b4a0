#include "sim/machine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sim/os_calls.h"

namespace zub::sim {
namespace {

constexpr std::uint32_t kNeverReached = 0xFFFFFFFF;  // uc_emu_start's "until": an odd address
constexpr std::size_t kGraySamples = 24;             // interrupts whose frames the display mixes
constexpr std::uint16_t kRts = 0x4E75, kRte = 0x4E73, kBraSelf = 0x60FE;
constexpr std::uint16_t kSupervisor = 0x2000;

// Exceptions as Unicorn reports them for the 68000.
constexpr std::uint32_t kExceptionReturn = 0x100;  // rte, carried out here
struct ExceptionName {
  std::uint32_t number;
  const char* text;
};
constexpr ExceptionName kExceptionNames[] = {
    {2, "bus error"},
    {3, "address error"},
    {4, "illegal instruction"},
    {5, "divide by zero"},
    {6, "CHK out of bounds"},
    {7, "TRAPV overflow"},
    {8, "privilege violation"},
    {9, "trace exception"},
    {10, "illegal instruction (line A)"},
    {11, "illegal instruction (line F)"},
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
      blockSizes_(kRamSize, 0) {
  if (!options_.fontDir.empty()) {
    std::vector<std::string> errors;
    fonts_.load(options_.fontDir, errors);
    for (const auto& e : errors) std::fprintf(stderr, "zubsim: warning: %s\n", e.c_str());
  }
  for (const auto& call : OsCalls()) osCalls_[call.offset / 4] = &call;
  setUp();
}

Machine::~Machine() {
  if (uc_) uc_close(uc_);
}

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
  PutBe16(rom + (kDefaultInterruptHandler - kRomBase), kRte);
  // move.w sr,-(a7); ori.w #$0100,sr; move.l ($0064).w,-(a7); rts
  constexpr std::uint16_t kEntry[] = {0x40E7, 0x007C, 0x0100, 0x2F38, std::uint16_t(kAutoInt1Vector), kRts};
  for (std::size_t i = 0; i < std::size(kEntry); ++i)
    PutBe16(rom + (kInterruptEntry - kRomBase) + 2 * i, kEntry[i]);
  io_[kPortScreenBase] = (kScreenAddress / 8) >> 8;
  io_[kPortScreenBase + 1] = std::uint8_t(kScreenAddress / 8);
  io_[kPortKeyRows] = io_[kPortKeyRows + 1] = 0xFF;

  uc_err err = uc_open(UC_ARCH_M68K, UC_MODE_BIG_ENDIAN, &uc_);
  if (err != UC_ERR_OK) {
    uc_ = nullptr;
    setupError_ = std::string("cannot start the 68000 emulator: ") + uc_strerror(err);
    return;
  }
  // No UC_HOOK_CODE, not even for a small range: while one exists, Unicorn
  // does not put the program counter back when uc_emu_stop ends a run
  // between two blocks, and run() would go on at a stale address. The OS
  // stubs are found by the block hook instead.
  uc_hook hook;
  const bool ok =
      uc_ctl_set_cpu_model(uc_, UC_CPU_M68K_M68000) == UC_ERR_OK &&
      uc_mem_map_ptr(uc_, 0, kProtectedEnd, UC_PROT_READ | UC_PROT_EXEC, ram) == UC_ERR_OK &&
      uc_mem_map_ptr(uc_, kProtectedEnd, kRamSize - kProtectedEnd, UC_PROT_ALL, ram + kProtectedEnd) ==
          UC_ERR_OK &&
      uc_mem_map_ptr(uc_, kGhostBase, kRamSize, UC_PROT_ALL, ram) == UC_ERR_OK &&
      uc_mem_map_ptr(uc_, kRomBase, kRomSize, UC_PROT_READ | UC_PROT_EXEC, rom) == UC_ERR_OK &&
      uc_mmio_map(uc_, kIoBase, kIoSize, OnIoRead, this, OnIoWrite, this) == UC_ERR_OK &&
      uc_hook_add(uc_, &hook, UC_HOOK_BLOCK, reinterpret_cast<void*>(OnBlock), this, 1, 0) == UC_ERR_OK &&
      uc_hook_add(uc_, &hook, UC_HOOK_INTR, reinterpret_cast<void*>(OnException), this, 1, 0) == UC_ERR_OK &&
      uc_hook_add(uc_, &hook, UC_HOOK_MEM_INVALID, reinterpret_cast<void*>(OnBadAccess), this, 1, 0) ==
          UC_ERR_OK;
  if (!ok) setupError_ = "cannot set up the 68000 emulator";
}

bool Machine::load(const Executable& program, std::string& error) {
  std::vector<Relocation> relocations;
  if (!ReadRelocations(program.image, relocations, error)) return false;
  const auto block = heap_.allocate(std::uint32_t(program.image.size()) + 2);
  if (!block) {
    error = "the program does not fit into memory";
    return false;
  }
  programBase_ = *block + 2;
  programSize_ = std::uint32_t(program.image.size());
  std::uint8_t* at = ram_.get() + *block;
  PutBe16(at, std::uint16_t(programSize_));
  std::memcpy(at + 2, program.image.data(), programSize_);
  ApplyRelocations(std::span<std::uint8_t>(at + 2, programSize_), relocations, programBase_);
  return true;
}

std::uint32_t Machine::reg(int id) const {
  std::uint32_t value = 0;
  uc_reg_read(uc_, id, &value);
  return value;
}

void Machine::setReg(int id, std::uint32_t value) {
  uc_reg_write(uc_, id, &value);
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

void Machine::fail(const std::string& message) {
  // Inside an OS routine the return address on the stack shows the caller.
  std::uint32_t returnAddress = 0;
  if (read32(reg(UC_M68K_REG_A7), returnAddress) && returnAddress >= programBase_ &&
      returnAddress < programBase_ + programSize_)
    failAt(message, returnAddress);
  else
    failAt(message, reg(UC_M68K_REG_PC));
}

void Machine::failAt(const std::string& message, std::uint32_t pc) {
  if (state_ != State::Running) return;
  state_ = State::Failed;
  message_ = message + " at " + where(pc);
  uc_emu_stop(uc_);
}

// Instructions in the translated block at `address`, asked of Unicorn once
// and then kept (blocks in RAM by address, keyed with their size so that a
// block changed in place is counted anew).
std::uint32_t Machine::instructionsIn(std::uint64_t address, std::uint32_t size) {
  std::uint32_t* cached = address < 2 * kRamSize ? &blockSizes_[address / 2] : nullptr;
  if (cached && *cached >> 16 == size && size != 0) return *cached & 0xFFFF;
  uc_tb tb{};
  std::uint32_t count = size / 2;
  if (uc_ctl_request_cache(uc_, address, &tb) == UC_ERR_OK && tb.icount > 0) count = tb.icount;
  if (cached) *cached = (size << 16) | count;
  return count;
}

void Machine::OnBlock(uc_engine* uc, std::uint64_t address, std::uint32_t size, void* data) {
  auto* m = static_cast<Machine*>(data);
  if (address & 1) {
    m->failAt("address error: execution at an odd address", std::uint32_t(address));
    return;
  }
  m->steps_ += m->instructionsIn(address, size);
  if (m->steps_ >= m->stopAt_) uc_emu_stop(uc);
  // Each stub is a block of its own (one rts, or the exit's bra to itself).
  if (address >= kStubBase && address < kHookedEnd) OnStub(uc, address, size, data);
}

void Machine::OnStub(uc_engine* uc, std::uint64_t address, std::uint32_t, void* data) {
  auto* m = static_cast<Machine*>(data);
  if (address == kExitStub) {
    if (m->state_ == State::Running) m->state_ = State::Returned;
    uc_emu_stop(uc);
    return;
  }
  const std::uint32_t entry = std::uint32_t(address - kStubBase) / 2;
  const OsCall* call = entry < m->osCalls_.size() ? m->osCalls_[entry] : nullptr;
  if (!call) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "unsupported OS call (jump table offset 0x%03X)", entry * 4);
    m->fail(buffer);
    return;
  }
  call->handler(*m);
}

void Machine::OnException(uc_engine*, std::uint32_t number, void* data) {
  auto* m = static_cast<Machine*>(data);
  if (number == kExceptionReturn) {
    m->returnFromException();
    return;
  }
  std::string text = "exception " + std::to_string(number);
  if (number >= 32 && number < 48) text = "unsupported trap #" + std::to_string(number - 32);
  for (const auto& e : kExceptionNames)
    if (e.number == number) text = e.text;
  m->failAt(text, m->reg(UC_M68K_REG_PC));
}

bool Machine::OnBadAccess(uc_engine*, uc_mem_type type, std::uint64_t address, int size, std::int64_t,
                          void* data) {
  auto* m = static_cast<Machine*>(data);
  std::string text;
  switch (type) {
    case UC_MEM_READ_UNMAPPED:
      text = "bus error: read of unmapped address ";
      break;
    case UC_MEM_WRITE_UNMAPPED:
      text = "bus error: write to unmapped address ";
      break;
    case UC_MEM_FETCH_UNMAPPED:
      text = "bus error: execution at unmapped address ";
      break;
    case UC_MEM_WRITE_PROT:
      text = "write to protected memory at ";
      break;
    default:
      text = "bus error: forbidden access to ";
      break;
  }
  m->failAt(text + Hex(address) + " (" + std::to_string(size) + " bytes)", m->reg(UC_M68K_REG_PC));
  return false;
}

std::uint64_t Machine::OnIoRead(uc_engine*, std::uint64_t offset, unsigned size, void* data) {
  auto* m = static_cast<Machine*>(data);
  std::uint64_t value = 0;
  for (unsigned i = 0; i < size; ++i) {
    const std::uint64_t at = offset + i;
    std::uint8_t byte = at < m->io_.size() ? m->io_[at] : 0xFF;
    if (at == kPortKeyColumns) byte = m->keyboard_.readColumns(m->ticks());
    value = (value << 8) | byte;
  }
  return value;
}

void Machine::OnIoWrite(uc_engine*, std::uint64_t offset, unsigned size, std::uint64_t value, void* data) {
  auto* m = static_cast<Machine*>(data);
  for (unsigned i = 0; i < size; ++i) {
    const std::uint64_t at = offset + i;
    if (at < m->io_.size()) m->io_[at] = std::uint8_t(value >> (8 * (size - 1 - i)));
  }
  m->keyboard_.selectRows(std::uint16_t((m->io_[kPortKeyRows] << 8) | m->io_[kPortKeyRows + 1]));
}

// rte: pops the status register and the program counter (the 68000's
// six-byte frame).
void Machine::returnFromException() {
  const std::uint32_t sp = reg(UC_M68K_REG_A7);
  std::uint16_t sr = 0;
  std::uint32_t pc = 0;
  if (!read16(sp, sr) || !read32(sp + 2, pc)) {
    failAt("bus error: rte with the stack at " + Hex(sp), reg(UC_M68K_REG_PC));
    return;
  }
  setReg(UC_M68K_REG_A7, sp + 6);
  setReg(UC_M68K_REG_SR, sr);
  setReg(UC_M68K_REG_PC, pc);
}

// Auto-interrupt 1: the frame (status register, program counter) on the
// supervisor stack, the interrupt mask raised to 1, on to the vector at 0x64.
// Unicorn keeps the condition codes apart from the status register it lets
// us read and write, so the status register is pushed by the emulated
// "move.w sr,-(a7)" at kInterruptEntry: the frame then holds the flags of
// the interrupted code (flags set at the end of one block may be tested in
// the next), and the rte restores them.
void Machine::deliverAutoInterrupt1() {
  const std::uint32_t pc = reg(UC_M68K_REG_PC);
  const std::uint32_t sp = reg(UC_M68K_REG_A7) - 4;
  if (!writable(sp - 6, 10) || !write32(sp, pc)) {
    failAt("stack overflow: no room for an interrupt frame at " + Hex(sp - 2), pc);
    return;
  }
  setReg(UC_M68K_REG_A7, sp);
  setReg(UC_M68K_REG_PC, kInterruptEntry);
}

bool Machine::grayscaleActive() const {
  std::uint32_t vector = 0;
  read32(kAutoInt1Vector, vector);
  return vector != kDefaultInterruptHandler;
}

std::uint32_t Machine::displayedAddress() const {
  return ((io_[kPortScreenBase] << 8) | io_[kPortScreenBase + 1]) * 8u;
}

void Machine::sampleDisplay() {
  if (!grayscaleActive()) {
    graySamples_.clear();
    return;
  }
  const std::uint8_t* shown = hostRead(displayedAddress(), kScreenBytes);
  if (!shown) return;
  graySamples_.emplace_back(shown, shown + kScreenBytes);
  if (graySamples_.size() > kGraySamples) graySamples_.pop_front();
}

Frame Machine::display() const {
  const std::span<const std::uint8_t> ram(ram_.get(), kRamSize);
  if (!grayscaleActive() || graySamples_.empty()) {
    const std::uint32_t shown = displayedAddress();
    return Screen::Capture(ram, shown + kScreenBytes <= kRamSize ? shown : kScreenAddress, options_.model);
  }
  // Grayscale flips planes faster than the LCD follows: each pixel shows
  // how often it was dark over the last frames, in four levels.
  Frame f{VisibleWidth(options_.model), VisibleHeight(options_.model), {}};
  f.level.assign(std::size_t(f.width) * f.height, 0);
  const std::size_t n = graySamples_.size();
  for (int y = 0; y < f.height; ++y) {
    for (int x = 0; x < f.width; ++x) {
      std::size_t dark = 0;
      for (const auto& s : graySamples_) dark += (s[y * kScreenRowBytes + x / 8] >> (7 - x % 8)) & 1;
      f.level[std::size_t(y) * f.width + x] = std::uint8_t((3 * dark + n / 2) / n);
    }
  }
  return f;
}

RunResult Machine::run() {
  RunResult result;
  if (!setupError_.empty() || programBase_ == 0) {
    result.message = setupError_.empty() ? "no program loaded" : setupError_;
    return result;
  }
  // Called as the OS calls a program: supervisor mode, interrupts enabled,
  // the return address on the stack.
  setReg(UC_M68K_REG_SR, kSupervisor);
  setReg(UC_M68K_REG_A7, kStackTop - 4);
  PutBe32(ram_.get() + kStackTop - 4, kExitStub);
  std::uint32_t pc = programBase_;
  nextInterrupt_ = kStepsPerInterrupt;
  while (state_ == State::Running) {
    stopAt_ = std::min(nextInterrupt_, options_.maxSteps);
    const uc_err err = uc_emu_start(uc_, pc, kNeverReached, 0, 0);
    pc = reg(UC_M68K_REG_PC);
    if (state_ != State::Running) break;
    if (err != UC_ERR_OK) {
      failAt(std::string("emulation stopped: ") + uc_strerror(err), pc);
      break;
    }
    if (steps_ >= options_.maxSteps) {
      failAt("step limit reached (" + std::to_string(options_.maxSteps) + " steps)", pc);
      break;
    }
    if (steps_ < nextInterrupt_) {
      failAt("execution stopped at an unreachable address", pc);
      break;
    }
    while (steps_ >= nextInterrupt_) {
      sampleDisplay();
      interruptPending_ = true;
      nextInterrupt_ += kStepsPerInterrupt;
    }
    if (interruptPending_ && ((reg(UC_M68K_REG_SR) >> 8) & 7) < 1) {
      interruptPending_ = false;
      deliverAutoInterrupt1();
      pc = reg(UC_M68K_REG_PC);
    }
  }
  result.returned = state_ == State::Returned;
  result.message = result.returned ? "program returned" : message_;
  result.steps = steps_;
  return result;
}

}  // namespace zub::sim
