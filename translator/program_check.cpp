#include "translator/program_check.h"

#include "translator/item_data.h"
#include "translator/module_scanner.h"

namespace zub {

bool CheckProgram(ModuleSource& modules, const ProjectSettings& settings, MessageLog& log,
                  const ProjectItems& items) {
  CompilerState state(log, settings, items);
  ScanModules(state, GatherSource(modules));
  CheckItemNames(state);
  return !state.error;
}

}  // namespace zub
