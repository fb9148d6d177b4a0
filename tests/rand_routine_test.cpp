// The rand routine run on an emulated 68000: its results, its seed and the
// registers it may touch, against a C++ model of the generator.
#include <gtest/gtest.h>
#include <unicorn/unicorn.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "assembler/runtime_routines.h"

namespace {

// The generator as documented: seed = seed * 0x41C64E6D + 12345 (mod 2^32),
// result = (seed >> 8) & 0x7FFF.
std::uint32_t NextSeed(std::uint32_t seed) {
  return seed * 0x41C64E6Du + 12345u;
}
int ResultOf(std::uint32_t seed) {
  return (seed >> 8) & 0x7FFF;
}

constexpr std::uint32_t kSeedOffset = 50;
constexpr std::uint32_t kMemorySize = 0x10000;
constexpr std::uint32_t kStackTop = 0xF000;
constexpr std::uint32_t kReturnAddress = 0xE000;  // never executed: the run stops there

constexpr std::array<int, 8> kDataRegs = {UC_M68K_REG_D0, UC_M68K_REG_D1, UC_M68K_REG_D2, UC_M68K_REG_D3,
                                          UC_M68K_REG_D4, UC_M68K_REG_D5, UC_M68K_REG_D6, UC_M68K_REG_D7};
constexpr std::array<int, 8> kAddressRegs = {UC_M68K_REG_A0, UC_M68K_REG_A1, UC_M68K_REG_A2, UC_M68K_REG_A3,
                                             UC_M68K_REG_A4, UC_M68K_REG_A5, UC_M68K_REG_A6, UC_M68K_REG_A7};

struct Registers {
  std::array<std::uint32_t, 8> d{};
  std::array<std::uint32_t, 8> a{};
};

// A 68000 with the routine loaded at `base`; Call() does what "bsr rand"
// does: pushes a return address and runs until the routine returns there.
class RandMachine {
 public:
  explicit RandMachine(std::uint32_t base) : base_(base) {
    EXPECT_EQ(uc_open(UC_ARCH_M68K, UC_MODE_BIG_ENDIAN, &uc_), UC_ERR_OK);
    EXPECT_EQ(uc_ctl_set_cpu_model(uc_, UC_CPU_M68K_M68000), UC_ERR_OK);
    EXPECT_EQ(uc_mem_map(uc_, 0, kMemorySize, UC_PROT_ALL), UC_ERR_OK);
    auto bytes = zub::RandRoutine();
    EXPECT_EQ(uc_mem_write(uc_, base_, bytes.data(), bytes.size()), UC_ERR_OK);
  }
  ~RandMachine() { uc_close(uc_); }

  // Runs one call with the given registers (a7 is set by the call) and
  // returns the registers afterwards.
  Registers Call(Registers in) {
    in.a[7] = kStackTop - 4;
    const std::uint8_t ret[4] = {kReturnAddress >> 24, (kReturnAddress >> 16) & 0xFF,
                                 (kReturnAddress >> 8) & 0xFF, kReturnAddress & 0xFF};
    EXPECT_EQ(uc_mem_write(uc_, in.a[7], ret, 4), UC_ERR_OK);
    for (int i = 0; i < 8; ++i) {
      uc_reg_write(uc_, kDataRegs[i], &in.d[i]);
      uc_reg_write(uc_, kAddressRegs[i], &in.a[i]);
    }
    EXPECT_EQ(uc_emu_start(uc_, base_, kReturnAddress, 0, 1000), UC_ERR_OK);
    Registers out;
    for (int i = 0; i < 8; ++i) {
      uc_reg_read(uc_, kDataRegs[i], &out.d[i]);
      uc_reg_read(uc_, kAddressRegs[i], &out.a[i]);
    }
    std::uint32_t pc = 0;
    uc_reg_read(uc_, UC_M68K_REG_PC, &pc);
    EXPECT_EQ(pc, kReturnAddress);
    return out;
  }

  int Rand() { return Call({}).d[0] & 0xFFFF; }

  std::vector<std::uint8_t> Memory(std::uint32_t offset, std::uint32_t size) {
    std::vector<std::uint8_t> out(size);
    EXPECT_EQ(uc_mem_read(uc_, base_ + offset, out.data(), size), UC_ERR_OK);
    return out;
  }

  std::uint32_t Seed() {
    auto b = Memory(kSeedOffset, 4);
    return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
  }

 private:
  uc_engine* uc_ = nullptr;
  std::uint32_t base_;
};

TEST(RandRoutine, LayoutHasSeedOneAtOffset50) {
  auto bytes = zub::RandRoutine();
  ASSERT_EQ(bytes.size(), static_cast<std::size_t>(zub::kRandRoutineSize));
  ASSERT_EQ(bytes.size(), 56u);
  // zero word, seed 1 (big-endian), two bytes of padding
  const std::vector<std::uint8_t> tail = {0, 0, 0, 0, 0, 1, 0, 0};
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 48, bytes.end()), tail);
}

TEST(RandRoutine, DisassemblesAs68000Code) {
  auto bytes = zub::RandRoutine();
  auto path = std::filesystem::temp_directory_path() / ("zub_rand_" + std::to_string(getpid()) + ".bin");
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::string command = std::string(M68K_OBJDUMP) + " -D -b binary -m m68k:68000 " + path.string();
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string listing;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe)) listing += buffer;
  EXPECT_EQ(pclose(pipe), 0);
  std::filesystem::remove(path);
  EXPECT_NE(listing.find("rts"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("(bad)"), std::string::npos) << listing;
}

// The first results after loading, at several load addresses: the routine
// must find its seed relative to where it runs.
TEST(RandRoutine, FirstResultsAfterLoadAtAnyAddress) {
  for (std::uint32_t base : {0x1000u, 0x2346u, 0x8000u}) {
    SCOPED_TRACE(base);
    RandMachine machine(base);
    std::uint32_t seed = NextSeed(1);
    EXPECT_EQ(machine.Rand(), 18046);
    EXPECT_EQ(machine.Seed(), seed);
    seed = NextSeed(seed);
    EXPECT_EQ(machine.Rand(), 32432);
    EXPECT_EQ(machine.Seed(), seed);
  }
}

TEST(RandRoutine, ChangesOnlyD0D1D2A0) {
  RandMachine machine(0x1000);
  Registers in;
  for (int i = 0; i < 8; ++i) {
    in.d[i] = 0xD0D0D0D0u + 0x01010101u * i;
    in.a[i] = 0xA0A0A0A0u + 0x01010101u * i;
  }
  for (int call = 0; call < 3; ++call) {
    Registers out = machine.Call(in);
    for (int i = 3; i < 8; ++i) EXPECT_EQ(out.d[i], in.d[i]) << "d" << i;
    for (int i = 1; i < 7; ++i) EXPECT_EQ(out.a[i], in.a[i]) << "a" << i;
    EXPECT_EQ(out.a[7], kStackTop) << "the stack is balanced after the return";
  }
}

TEST(RandRoutine, SequenceMatchesTheGenerator) {
  RandMachine machine(0x1000);
  const auto code = machine.Memory(0, kSeedOffset);
  std::uint32_t seed = 1;
  for (int i = 0; i < 1000; ++i) {
    seed = NextSeed(seed);
    const int result = machine.Rand();
    ASSERT_EQ(result, ResultOf(seed)) << "call " << i;
    ASSERT_GE(result, 0);
    ASSERT_LE(result, 32767);
  }
  EXPECT_EQ(machine.Seed(), seed);
  EXPECT_EQ(machine.Memory(0, kSeedOffset), code) << "only the seed is written";
  EXPECT_EQ(machine.Memory(kSeedOffset + 4, 2), std::vector<std::uint8_t>(2, 0));
}

}  // namespace
