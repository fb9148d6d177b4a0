#include "expressions/name_lookup.h"

#include <cctype>

namespace zub {

namespace {

char Folded(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Folded(a[i]) != Folded(b[i])) return false;
  return true;
}

// A stored routine name is the routine's name followed by ":".
bool SameRoutineName(std::string_view stored, std::string_view name) {
  return stored.size() == name.size() + 1 && stored.back() == ':' &&
         SameName(stored.substr(0, name.size()), name);
}

bool Named(const VariableRecord& v) {
  return !v.name.empty() && v.typeName != "system";
}

}  // namespace

std::optional<std::size_t> FindLocalVariable(const CompilerState& state, std::string_view name) {
  const auto& locals = state.tables.locals;
  for (std::size_t i = 0; i < locals.size(); ++i)
    if (Named(locals[i]) && SameName(locals[i].name, name)) return i;
  return std::nullopt;
}

const VariableRecord* FindGlobalVariable(const CompilerState& state, std::string_view name) {
  for (const auto& v : state.tables.globals)
    if (Named(v) && SameName(v.name, name)) return &v;
  return nullptr;
}

const std::string* VariableType(const CompilerState& state, std::string_view name) {
  if (auto index = FindLocalVariable(state, name)) return &state.tables.locals[*index].typeName;
  if (const VariableRecord* global = FindGlobalVariable(state, name)) return &global->typeName;
  return nullptr;
}

std::string FunctionNameOf(std::string_view term) {
  const std::size_t open = term.find('(');
  if (open != std::string_view::npos) return std::string(term.substr(0, open));
  return std::string(term.substr(0, term.empty() ? 0 : term.size() - 1));
}

const RoutineRecord* FindStringFunction(const CompilerState& state, std::string_view name) {
  for (const auto& f : state.tables.functions)
    if (f.resultType == "String" && SameRoutineName(f.name, name)) return &f;
  return nullptr;
}

std::string CallName(const RoutineRecord& routine) {
  std::string name = routine.name;
  if (!name.empty() && name.back() == ':') name.pop_back();
  return name;
}

}  // namespace zub
