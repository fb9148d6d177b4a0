// The calculator executable files: one assembly-program variable in the
// folder "main", as .89z (TI-89) or .9xz (TI-92 Plus).
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "assembler/output_batch.h"
#include "translator/message_log.h"
#include "translator/project.h"

namespace zub {

enum class CalcModel { TI89, TI92Plus };

// A valid on-calculator variable name: 1 to 8 characters, a letter first,
// then letters, digits or '_'.
bool IsValidCalcName(std::string_view name);

// The whole file for one model.
std::vector<std::uint8_t> BuildExecutable(std::span<const std::uint8_t> image, std::string_view name,
                                          CalcModel model);

// The files that the settings' target flags ask for: settings.outputDir /
// NAME.89z and NAME.9xz.
std::vector<std::filesystem::path> ExecutablePaths(const ProjectSettings& settings);

// Writes the files that the settings' target flags ask for into
// settings.outputDir, all or none; false (with a message in the log) when
// one failed. With `outputs`, the files are only staged in that batch,
// which the caller commits with the other files of its run.
bool WriteExecutables(std::span<const std::uint8_t> image, const ProjectSettings& settings, MessageLog& log,
                      OutputBatch* outputs = nullptr);

}  // namespace zub
