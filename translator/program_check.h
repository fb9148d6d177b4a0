// Checking a program without building it: the translation alone, with all
// its errors and warnings, and nothing written. The desktop environment
// runs it in the background as the user types.
#pragma once

#include "translator/compiler_state.h"
#include "translator/message_log.h"
#include "translator/module_source.h"
#include "translator/project.h"

namespace zub {

// Translates the modules and reports every message of the translation to
// `log` (no "Compiling..." line, no summary). True when it found no error.
// Touches no file and no state outside its arguments: it may run on any
// thread.
bool CheckProgram(ModuleSource& modules, const ProjectSettings& settings, MessageLog& log,
                  const ProjectItems& items = CompilerState::NoItems());

}  // namespace zub
