// One compilation: module texts in, calculator executables out, every step
// reported in the message log.
#pragma once

#include <string>

#include "assembler/output_batch.h"
#include "assembler/source_map.h"
#include "translator/compiler_state.h"
#include "translator/message_log.h"
#include "translator/module_source.h"
#include "translator/project.h"

namespace zub {

class Compiler {
 public:
  explicit Compiler(MessageLog& log) : log_(log) {}

  // Translates, assembles and writes the executables that the settings ask
  // for, with the data of the project's tiles and bitmaps. True when they
  // were written. A call made while a compilation runs does nothing and
  // returns false. With `outputs`, the executables are only staged in that
  // batch, for the caller to commit with the other files of its run.
  bool Compile(ModuleSource& modules, const ProjectSettings& settings,
               const ProjectItems& items = CompilerState::NoItems(), OutputBatch* outputs = nullptr);

  // The assembly listing of the last compilation (complete once translation
  // succeeded).
  const std::string& asmListing() const { return asmListing_; }
  bool translated() const { return translated_; }
  // Where the code of the last compilation's image comes from (complete
  // once it was assembled): image offsets to modules and lines.
  const SourceMap& sourceMap() const { return sourceMap_; }

 private:
  MessageLog& log_;
  bool compiling_ = false;
  bool translated_ = false;
  std::string asmListing_;
  SourceMap sourceMap_;
};

// What is wrong with the targets: none chosen, so a compilation would
// write nothing; an empty text when there is one at least.
std::string CheckTargets(const ProjectSettings& settings);

// What is wrong with the settings (invalid name, a comment that cannot be
// stored), or an empty text when they can be used.
std::string CheckProjectSettings(const ProjectSettings& settings);

// The fixed head of every listing, with the xdef lines of the targets.
std::string ListingHead(const ProjectSettings& settings);
// The data section's fixed tail: number formats, the comment, "END".
std::string DataSectionTail(const ProjectSettings& settings);

}  // namespace zub
