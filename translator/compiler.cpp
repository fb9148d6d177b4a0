#include "translator/compiler.h"

#include <vector>

#include "assembler/assembler.h"
#include "assembler/executable.h"
#include "translator/compiler_state.h"
#include "translator/debug_tables.h"
#include "translator/item_data.h"
#include "translator/module_scanner.h"
#include "translator/source_marks.h"
#include "translator/text_helpers.h"

namespace zub {

std::string ListingHead(const ProjectSettings& settings) {
  std::string head;
  head += "\r\n\r\n;Made with ZUB\r\n\r\n";
  head += "\tinclude \"os.h\"\r\n";
  head += "\txdef _main\r\n";
  head += "\txdef _nostub\r\n";
  if (settings.ti89) head += "\txdef _ti89\r\n";
  if (settings.ti92p) head += "\txdef _ti92plus\r\n";
  head += "\r\n\r\n";
  head += "\r\n\r\n;beginning of program\r\n\r\n";
  return head;
}

std::string DataSectionTail(const ProjectSettings& settings) {
  std::string tail;
  tail += "\r\n\r\n";
  tail += "_sysiformat\tdc.b \"%i\",0\r\n";
  tail += "_syslformat\tdc.b \"%li\",0\r\n";
  tail += "_comment\tdc.b \"" + settings.comment + "\",0";
  tail += "\r\nEND";
  return tail;
}

std::string CheckProjectSettings(const ProjectSettings& settings) {
  if (!IsValidCalcName(settings.name))
    return "Invalid on-calculator name \"" + settings.name +
           "\": use 1 to 8 characters, a letter first, then letters, digits or _";
  // The comment goes into a "dc.b" string line: a double quote or a line
  // break would end the string early or break the line.
  if (settings.comment.find_first_of("\"\r\n") != std::string::npos)
    return "The comment may not contain a double quote or a line break";
  return {};
}

namespace {

// The modules of a program without a second copy of any: a module listed
// twice would define every routine twice. Each copy left out is reported
// once, naming the module.
class ModulesOnce : public ModuleSource {
 public:
  ModulesOnce(ModuleSource& modules, CompilerState& state) : modules_(modules) {
    for (std::size_t i = 0; i < modules.count(); ++i) {
      const std::string name = modules.name(i);
      bool seen = false;
      for (std::size_t kept : kept_) seen = seen || modules.name(kept) == name;
      if (!seen) {
        kept_.push_back(i);
        continue;
      }
      state.module = name;
      state.line = 0;
      state.Error("Module listed twice: " + name + " (a program lists each of its modules once)");
    }
    state.module.clear();
  }
  std::size_t count() const override { return kept_.size(); }
  std::string name(std::size_t index) const override { return modules_.name(kept_[index]); }
  void beforeRead(std::size_t index) override { modules_.beforeRead(kept_[index]); }
  std::string text(std::size_t index) override { return modules_.text(kept_[index]); }
  void afterRead(std::size_t index) override { modules_.afterRead(kept_[index]); }

 private:
  ModuleSource& modules_;
  std::vector<std::size_t> kept_;
};

}  // namespace

std::string CheckTargets(const ProjectSettings& settings) {
  if (settings.ti89 || settings.ti92p) return {};
  return "No target: choose the TI-89, the TI-92 Plus or both, or nothing would be written";
}

bool Compiler::Compile(ModuleSource& modules, const ProjectSettings& settings, const ProjectItems& items,
                       OutputBatch* outputs) {
  if (compiling_) return false;
  log_.clear();
  translated_ = false;
  asmListing_.clear();
  sourceMap_ = {};
  log_.info("Compiling...");
  compiling_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{compiling_};

  if (const std::string problem = CheckProjectSettings(settings); !problem.empty()) {
    log_.error(problem);
    log_.error("Compilation FAILED..");
    return false;
  }

  CompilerState state(log_, settings, items);
  state.asmListing = ListingHead(settings);
  state.markSourceLines = true;
  state.dataListing = "\r\n\r\n";
  ModulesOnce once(modules, state);
  ScanModules(state, GatherSource(once));
  CheckItemNames(state);

  if (state.error) {
    log_.error("Compilation FAILED..");
    log_.flush();
    return false;
  }
  state.asmListing += "\r\n\r\n;END of program\r\n";
  state.dataListing += ItemDataLines(items);
  state.dataListing += DataSectionTail(settings);
  state.asmListing += state.dataListing;
  const ListingPlaces places = TakeSourceMarks(state.asmListing, state.markModules);
  asmListing_ = std::move(state.asmListing);
  translated_ = true;

  log_.info("COMPILATION SUCCEED");
  log_.flush();
  log_.info("Linking..");
  AssemblyResult assembly = Assemble(asmListing_, places, log_);
  log_.flush();
  sourceMap_ = std::move(assembly.sourceMap);
  AddDebugTables(state, assembly.labels, sourceMap_);
  if (!assembly.ok()) {
    log_.error("Assembly FAILED: " + std::to_string(assembly.errorCount) + " error(s), no file written");
    return false;
  }
  return WriteExecutables(assembly.image, settings, log_, outputs);
}

}  // namespace zub
