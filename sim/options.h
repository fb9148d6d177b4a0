// The command line of zubsim.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sim/hardware.h"
#include "sim/keyboard.h"
#include "sim/model.h"

namespace zub::sim {

struct Options {
  std::string file;
  std::optional<Model> model;  // default: the file's own model
  Generation hardware = Generation::Second;
  std::vector<int> keys;
  std::vector<KeyHold> holds;
  std::string screenPng;
  std::string planesPrefix;  // PREFIX-light.png and PREFIX-dark.png
  int scale = 4;
  std::uint64_t maxSteps = 200'000'000;
  std::uint64_t maxTranscript = 10'000'000;  // bytes
  std::string fontDir;
  std::string mapFile;  // empty: NAME.map beside the program, when there is one
  bool traceLines = false;
  bool debug = false;  // a debugging session on standard input
  std::uint64_t maxTraceLines = 1000;
  bool help = false;
  bool version = false;
};

// zubsim FILE [--keys K,K,...] [--hold NAME[@FROM-TO]]... [--model 89|92p]
//        [--hw 1|2] [--screen FILE.png] [--planes PREFIX] [--scale N]
//        [--max-steps N] [--max-transcript N] [--font-dir DIR]
//        [--map FILE] [--trace-lines] [--max-trace-lines N] [--debug]
bool ParseOptions(std::span<const std::string> args, Options& out, std::string& error);
std::string Usage();

}  // namespace zub::sim
