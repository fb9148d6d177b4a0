#include "sim/m68k/cpu.h"

#include <algorithm>

#include "sim/m68k/exceptions.h"
#include "sim/m68k/memory.h"
#include "sim/m68k/state.h"

namespace zub::m68k {

using detail::BusFault;
using detail::State;

bool Host::read(std::uint32_t, int, std::uint32_t&) {
  return false;
}
bool Host::write(std::uint32_t, int, std::uint32_t) {
  return false;
}
Host::Action Host::exception(Cpu&, const ExceptionInfo&) {
  return Action::Take;
}
void Host::hook(Cpu&, std::uint32_t) {}
void Host::breakpoint(Cpu&, std::uint32_t) {}
void Host::reset(Cpu&) {}

namespace detail {

[[noreturn]] void Fault(State&, int vector, std::uint32_t address, bool write, bool fetch, int size) {
  throw BusFault{vector, address, write, fetch, std::uint8_t(size)};
}

std::uint32_t SlowRead(State& s, std::uint32_t address, int size, bool fetch) {
  std::uint32_t v = 0;
  if (s.host && s.host->read(address, size, v)) return v & (size == 1 ? 0xFFu : 0xFFFFu);
  Fault(s, vector::kBusError, address, false, fetch, size);
}

void SlowWrite(State& s, std::uint32_t address, int size, std::uint32_t value) {
  if (s.host && s.host->write(address, size, value)) return;
  Fault(s, vector::kBusError, address, true, false, size);
}

std::uint32_t SlowRead32(State& s, std::uint32_t address) {
  try {
    const std::uint32_t high = Read16(s, address);
    return high << 16 | Read16(s, (address + 2) & kAddressMask);
  } catch (BusFault& fault) {
    fault.size = 4;
    throw;
  }
}

void SlowWrite32(State& s, std::uint32_t address, std::uint32_t value) {
  try {
    Write16(s, address, value >> 16);
    Write16(s, (address + 2) & kAddressMask, value & 0xFFFF);
  } catch (BusFault& fault) {
    fault.size = 4;
    throw;
  }
}

std::uint32_t SlowFetch16(State& s, std::uint32_t address) {
  if (const std::uint8_t* p = s.readPage[address >> kPageBits]) return Be16(p + (address & kOffsetMask));
  return SlowRead(s, address, 2, true);
}

namespace {

bool InHook(const State& s, std::uint32_t pc) {
  for (const HookRange& h : s.hooks)
    if (pc >= h.begin && pc < h.end) return true;
  return false;
}

// One instruction where the fast path cannot fetch: unmapped pages (the
// host's memory, or a bus error) and hooked pages, where the host's hook
// runs first. Returns the instructions executed (0 or 1), or -1 when the run
// loop is to stop.
int SlowStep(State& s) {
  const std::uint32_t pc = s.pc & kAddressMask;
  if (s.hooked[pc >> kPageBits] && InHook(s, pc)) {
    if (s.host) s.host->hook(*s.cpu, pc);
    if (s.stopRequested || s.exceptionStop) return -1;
    if ((s.pc & kAddressMask) != pc) return 0;
  }
  s.instrPc = s.pc;
  const std::uint32_t op = SlowFetch16(s, pc);
  s.ir = std::uint16_t(op);
  s.pc = pc + 2;
  s.table[op](s, op);
  return 1;
}

// Instructions until a limit or something needs attention. The count is
// kept in a register and added to the state when the loop ends, before the
// host's hooks, and when an instruction faults.
void RunFast(State& s) {
  const Handler* const table = s.table;
  std::uint64_t done = 0;
  std::uint64_t left = s.instructionLimit - s.instructions;
  try {
    while (s.cycles < s.cycleTarget && done < left) {
      const std::uint32_t pc = s.pc & kAddressMask;
      const std::uint8_t* page = s.fetchPage[pc >> kPageBits];
      if (!page) [[unlikely]] {
        s.instructions += done;
        left -= done;
        done = 0;
        const int n = SlowStep(s);
        if (n < 0) break;
        done = std::uint64_t(n);
        continue;
      }
      const std::uint32_t op = Be16(page + (pc & kOffsetMask));
      s.instrPc = pc;
      s.ir = std::uint16_t(op);
      s.pc = pc + 2;
      table[op](s, op);
      ++done;
    }
  } catch (...) {
    s.instructions += done + 1;  // the instruction that faulted
    throw;
  }
  s.instructions += done;
}

// One instruction with the trace bit set, then the trace exception (not
// after an instruction that ended in a group 0 or 1 exception).
void RunTraced(State& s) {
  s.noTrace = false;
  s.cycleTarget = ~std::uint64_t(0);
  const std::uint64_t limit = s.instructionLimit;
  s.instructionLimit = s.instructions + 1;
  try {
    RunFast(s);
  } catch (...) {
    s.instructionLimit = limit;
    throw;
  }
  s.instructionLimit = limit;
  if (!s.noTrace && !s.exceptionStop && !s.stopRequested) detail::TakeTrace(s);
}

// The opcode a breakpoint puts into the copy of its page: ILLEGAL, so that
// a program that has it there for real still gets its exception.
constexpr std::uint16_t kBreakOpcode = 0x4AFC;

void BreakHandler(State& s, std::uint32_t op) {
  const std::uint32_t pc = s.instrPc & kAddressMask;
  if (s.passBreak != pc && std::binary_search(s.breakpoints.begin(), s.breakpoints.end(), pc)) {
    s.pc = s.instrPc;
    --s.instructions;  // it did not run: the run loop counts it
    s.stopRequested = true;
    s.attention();
    if (s.host) s.host->breakpoint(*s.cpu, pc);
    return;
  }
  s.passBreak = 1;
  // The instruction that is really there.
  if (const std::uint8_t* page = s.readPage[pc >> kPageBits]) op = Be16(page + (pc & kOffsetMask));
  s.ir = std::uint16_t(op);
  DecodeTable()[op](s, op);
}

std::uint64_t Limit(std::uint64_t now, std::uint64_t budget) {
  return budget > ~std::uint64_t(0) - now ? ~std::uint64_t(0) : now + budget;
}

}  // namespace
}  // namespace detail

Cpu::Cpu() : s_(std::make_unique<State>()) {
  s_->cpu = this;
  s_->table = detail::DecodeTable();
}

Cpu::~Cpu() = default;

void Cpu::setHost(Host* host) {
  s_->host = host;
}

void Cpu::map(std::uint32_t base, std::uint32_t size, std::uint8_t* memory, Access access) {
  for (std::uint32_t off = 0; off < size; off += kPageSize) {
    const std::uint32_t page = ((base + off) & kAddressMask) >> kPageBits;
    s_->readPage[page] = memory + off;
    s_->writePage[page] = access == Access::ReadWrite ? memory + off : nullptr;
    s_->fetchPage[page] = s_->hooked[page] ? nullptr : memory + off;
  }
}

void Cpu::unmap(std::uint32_t base, std::uint32_t size) {
  for (std::uint32_t off = 0; off < size; off += kPageSize) {
    const std::uint32_t page = ((base + off) & kAddressMask) >> kPageBits;
    s_->readPage[page] = s_->writePage[page] = nullptr;
    s_->fetchPage[page] = nullptr;
  }
}

void Cpu::addHook(std::uint32_t begin, std::uint32_t end) {
  s_->hooks.push_back({begin & kAddressMask, end & kAddressMask});
  for (std::uint32_t a = begin & ~(kPageSize - 1); a < end; a += kPageSize) {
    const std::uint32_t page = (a & kAddressMask) >> kPageBits;
    s_->hooked[page] = true;
    s_->fetchPage[page] = nullptr;
  }
}

void Cpu::setBreakpoints(std::vector<std::uint32_t> addresses) {
  State& s = *s_;
  for (const auto& [page, copy] : s.breakPages)
    s.fetchPage[page] = s.hooked[page] ? nullptr : s.readPage[page];
  s.breakPages.clear();
  for (auto& a : addresses) a &= kAddressMask;
  std::sort(addresses.begin(), addresses.end());
  addresses.erase(std::unique(addresses.begin(), addresses.end()), addresses.end());
  s.breakpoints = std::move(addresses);
  if (s.breakpoints.empty()) {
    s.table = detail::DecodeTable();
    return;
  }
  if (!s.breakTable) {
    s.breakTable = std::make_unique<detail::Handler[]>(0x10000);
    std::copy(detail::DecodeTable(), detail::DecodeTable() + 0x10000, s.breakTable.get());
    s.breakTable[detail::kBreakOpcode] = detail::BreakHandler;
  }
  s.table = s.breakTable.get();
  for (const std::uint32_t address : s.breakpoints) {
    const std::uint32_t page = address >> kPageBits;
    if (!s.readPage[page] || s.hooked[page] || address % 2 != 0) continue;
    auto& copy = s.breakPages[page];
    if (!copy) {
      copy = std::make_unique<std::uint8_t[]>(kPageSize);
      std::copy(s.readPage[page], s.readPage[page] + kPageSize, copy.get());
      s.fetchPage[page] = copy.get();
    }
    copy[address & detail::kOffsetMask] = detail::kBreakOpcode >> 8;
    copy[(address & detail::kOffsetMask) + 1] = detail::kBreakOpcode & 0xFF;
  }
}

void Cpu::passBreakpoint(std::uint32_t address) {
  s_->passBreak = address & kAddressMask;
}

void Cpu::reset() {
  State& s = *s_;
  s.setSr(sr::kS | sr::kMask);
  std::uint32_t ssp = 0, pc = 0;
  peek32(0, ssp);
  peek32(4, pc);
  s.r[15] = ssp;
  s.pc = pc;
  s.halted = s.sleeping = false;
  s.pendingLevel = 0;
  s.nmiPending = false;
}

StopReason Cpu::run(const Budget& budget) {
  State& s = *s_;
  s.cycleLimit = detail::Limit(s.cycles, budget.cycles);
  s.instructionLimit = detail::Limit(s.instructions, budget.instructions);
  s.stopRequested = s.exceptionStop = false;
  for (;;) {
    if (s.halted) return StopReason::Halted;
    if (s.stopRequested) {
      s.stopRequested = false;
      return StopReason::Requested;
    }
    if (s.exceptionStop) {
      s.exceptionStop = false;
      return StopReason::Exception;
    }
    try {
      const int level = s.pendingLevel;
      if (level && (level > s.mask() || (level == 7 && s.nmiPending))) {
        detail::TakeInterrupt(s, level);
        continue;
      }
      if (s.sleeping) {
        if (budget.cycles == Budget::kNone) return StopReason::Idle;
        if (s.cycles < s.cycleLimit) s.cycles = s.cycleLimit;
        return StopReason::Cycles;
      }
      if (s.cycles >= s.cycleLimit) return StopReason::Cycles;
      if (s.instructions >= s.instructionLimit) return StopReason::Instructions;
      if (s.srHigh & sr::kT) {
        detail::RunTraced(s);
      } else {
        s.cycleTarget = s.cycleLimit;
        detail::RunFast(s);
      }
    } catch (const BusFault& fault) {
      if (!detail::TakeGroup0(s, fault)) s.halted = true;
    }
  }
}

void Cpu::requestStop() {
  s_->stopRequested = true;
  s_->attention();
}

void Cpu::interrupt(int level) {
  if (level < 1 || level > 7) return;
  if (level == 7 && s_->pendingLevel != 7) s_->nmiPending = true;
  if (level > s_->pendingLevel) s_->pendingLevel = level;
  s_->attention();
}

void Cpu::clearInterrupt() {
  s_->pendingLevel = 0;
  s_->nmiPending = false;
}

int Cpu::pendingInterrupt() const {
  return s_->pendingLevel;
}
bool Cpu::sleeping() const {
  return s_->sleeping;
}
std::uint64_t Cpu::cycles() const {
  return s_->cycles;
}
std::uint64_t Cpu::instructions() const {
  return s_->instructions;
}
void Cpu::addCycles(std::uint64_t n) {
  s_->cycles += n;
}
const ExceptionInfo& Cpu::lastException() const {
  return s_->lastException;
}

std::uint32_t Cpu::d(int n) const {
  return s_->r[n & 7];
}
std::uint32_t Cpu::a(int n) const {
  return s_->r[8 + (n & 7)];
}
void Cpu::setD(int n, std::uint32_t v) {
  s_->r[n & 7] = v;
}
void Cpu::setA(int n, std::uint32_t v) {
  s_->r[8 + (n & 7)] = v;
}
std::uint32_t Cpu::pc() const {
  return s_->pc;
}
void Cpu::setPc(std::uint32_t v) {
  s_->pc = v;
}
std::uint16_t Cpu::sr() const {
  return s_->sr();
}
void Cpu::setSr(std::uint16_t v) {
  s_->setSr(v);
}
std::uint32_t Cpu::usp() const {
  return s_->supervisor() ? s_->otherSp : s_->r[15];
}
std::uint32_t Cpu::ssp() const {
  return s_->supervisor() ? s_->r[15] : s_->otherSp;
}
void Cpu::setUsp(std::uint32_t v) {
  (s_->supervisor() ? s_->otherSp : s_->r[15]) = v;
}
void Cpu::setSsp(std::uint32_t v) {
  (s_->supervisor() ? s_->r[15] : s_->otherSp) = v;
}

Registers Cpu::registers() const {
  Registers r;
  for (int i = 0; i < 8; ++i) r.d[i] = s_->r[i];
  for (int i = 0; i < 7; ++i) r.a[i] = s_->r[8 + i];
  r.usp = usp();
  r.ssp = ssp();
  r.pc = s_->pc;
  r.sr = sr();
  return r;
}

void Cpu::setRegisters(const Registers& r) {
  for (int i = 0; i < 8; ++i) s_->r[i] = r.d[i];
  for (int i = 0; i < 7; ++i) s_->r[8 + i] = r.a[i];
  setSr(r.sr);
  setUsp(r.usp);
  setSsp(r.ssp);
  s_->pc = r.pc;
}

bool Cpu::peek8(std::uint32_t address, std::uint8_t& v) const {
  address &= kAddressMask;
  if (const std::uint8_t* p = s_->readPage[address >> kPageBits]) {
    v = p[address & detail::kOffsetMask];
    return true;
  }
  std::uint32_t value = 0;
  if (!s_->host || !s_->host->read(address, 1, value)) return false;
  v = std::uint8_t(value);
  return true;
}

bool Cpu::peek16(std::uint32_t address, std::uint16_t& v) const {
  std::uint8_t hi, lo;
  if (!peek8(address, hi) || !peek8(address + 1, lo)) return false;
  v = std::uint16_t(hi << 8 | lo);
  return true;
}

bool Cpu::peek32(std::uint32_t address, std::uint32_t& v) const {
  std::uint16_t hi, lo;
  if (!peek16(address, hi) || !peek16(address + 2, lo)) return false;
  v = std::uint32_t(hi) << 16 | lo;
  return true;
}

bool Cpu::poke8(std::uint32_t address, std::uint8_t v) {
  address &= kAddressMask;
  if (std::uint8_t* p = s_->writePage[address >> kPageBits]) {
    p[address & detail::kOffsetMask] = v;
    return true;
  }
  return s_->host && s_->host->write(address, 1, v);
}

bool Cpu::poke16(std::uint32_t address, std::uint16_t v) {
  return poke8(address, std::uint8_t(v >> 8)) && poke8(address + 1, std::uint8_t(v));
}

bool Cpu::poke32(std::uint32_t address, std::uint32_t v) {
  return poke16(address, std::uint16_t(v >> 16)) && poke16(address + 2, std::uint16_t(v));
}

}  // namespace zub::m68k
