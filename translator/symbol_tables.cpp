#include "translator/symbol_tables.h"

#include "translator/compiler_state.h"
#include "translator/text_helpers.h"

namespace zub {

const std::array<std::string_view, 88> kReservedWords = {
    "Return",      "MAIN",          "as",          "Procedure",  "Function",
    "Local",       "Public",        "If",          "Then",       "ElseIf",
    "Else",        "EndIf",         "Quit",        "For",        "To",
    "Step",        "Next",          "ExitFor",     "Do",         "Loop",
    "While",       "Type",          "EndType",     "Lbl",        "GoTo",
    "Loop",        "EndLoop",       "ExitLoop",    "Integer",    "Float",
    "Long",        "String",        "Boolean",     "Byte",       "And",
    "Or",          "Xor",           "Not",         "True",       "False",
    "Locate",      "Line",          "Font",        "ContrastUp", "ContrastDown",
    "GrayOn",      "GrayOff",       "DarkPlane",   "LightPlane", "Wait",
    "Rand",        "Message",       "WaitKey",     "GetKey",     "Clear",
    "ClearAll",    "Input",         "Left",        "Right",      "Mid",
    "ValInt",      "ValLong",       "Len",         "Input",      "PutTile",
    "PutBitmap",   "DrawBitmap",    "KEY89_UP",    "KEY89_DOWN", "KEY89_LEFT",
    "KEY89_RIGHT", "KEY89_DIAMOND", "KEY89_ALPHA", "KEY89_2ND",  "KEY89_SHIFT",
    "KEY89_ESC",   "KEY89_ENTER",   "KEY89_CLEAR", "KEY92_2ND",  "KEY92_DIAMOND",
    "KEY92_SHIFT", "KEY92_HAND",    "KEY92_LEFT",  "KEY92_UP",   "KEY92_RIGHT",
    "KEY92_DOWN",  "KEY92_ESC",     "KEY92_ENTER2"};

void SymbolTables::reset() {
  locals.clear();
  globals.clear();
  procedures.clear();
  functions.clear();
  typeMembers.clear();
}

// Appends to a table unless it is full; a full table is a message of its own.
template <typename Record>
static bool AddBounded(CompilerState& state, std::vector<Record>& table, Record record, int capacity,
                       const char* what) {
  if (static_cast<int>(table.size()) >= capacity) {
    state.Error(std::string("Too many ") + what + " (at most " + std::to_string(capacity) + ")");
    return false;
  }
  table.push_back(std::move(record));
  return true;
}

bool AddLocal(CompilerState& state, VariableRecord record) {
  return AddBounded(state, state.tables.locals, std::move(record), kMaxLocals,
                    "local variables and stack entries in one routine");
}
bool AddGlobal(CompilerState& state, VariableRecord record) {
  return AddBounded(state, state.tables.globals, std::move(record), kMaxGlobals, "global variables");
}
bool AddProcedure(CompilerState& state, RoutineRecord record) {
  if (!record.builtin) {
    record.module = state.module;
    record.line = state.line;
  }
  return AddBounded(state, state.tables.procedures, std::move(record), kMaxProcedures, "procedures");
}
bool AddFunction(CompilerState& state, RoutineRecord record) {
  if (!record.builtin) {
    record.module = state.module;
    record.line = state.line;
  }
  return AddBounded(state, state.tables.functions, std::move(record), kMaxFunctions, "functions");
}
bool AddTypeMember(CompilerState& state, TypeMember member) {
  return AddBounded(state, state.tables.typeMembers, std::move(member), kMaxTypeMembers, "type members");
}
bool AddParameter(CompilerState& state, RoutineRecord& routine, VariableRecord param) {
  return AddBounded(state, routine.params, std::move(param), kMaxParameters, "parameters in one routine");
}

const VariableRecord* FindVariable(const SymbolTables& tables, std::string_view name) {
  for (const auto* table : {&tables.locals, &tables.globals})
    for (const auto& v : *table)
      if (EqualsIgnoreCase(v.name, name)) return &v;
  return nullptr;
}

static const RoutineRecord* FindRoutineIgnoringCase(const std::vector<RoutineRecord>& table,
                                                    std::string_view name) {
  for (const auto& r : table)
    if (r.name.size() == name.size() + 1 && r.name.back() == ':' &&
        EqualsIgnoreCase(std::string_view(r.name).substr(0, name.size()), name))
      return &r;
  return nullptr;
}

const RoutineRecord* FindFunction(const SymbolTables& tables, std::string_view name) {
  return FindRoutineIgnoringCase(tables.functions, name);
}
const RoutineRecord* FindProcedure(const SymbolTables& tables, std::string_view name) {
  return FindRoutineIgnoringCase(tables.procedures, name);
}

const RoutineRecord* FindRoutineExact(const std::vector<RoutineRecord>& table, std::string_view storedName) {
  for (const auto& r : table)
    if (r.name == storedName) return &r;
  return nullptr;
}

int FindTypeStart(const SymbolTables& tables, std::string_view typeName) {
  for (std::size_t i = 0; i < tables.typeMembers.size(); ++i)
    if (tables.typeMembers[i].owner == typeName) return static_cast<int>(i);
  return -1;
}

void CheckVariableDefinition(CompilerState& state, std::string_view name) {
  for (const auto& v : state.tables.locals)
    if (EqualsIgnoreCase(v.name, name)) {
      state.Error("Multiple definition of variable:" + std::string(name));
      return;
    }
}

// The message names the routine as the listing labels it ("_main:"); the
// note names it as the program writes it, and where it was defined first
// (often another module, another window of the desktop environment).
static void CheckRoutineDefinition(CompilerState& state, const std::vector<RoutineRecord>& table,
                                   std::string_view storedName, const char* message, const char* kind) {
  for (const auto& r : table)
    if (EqualsIgnoreCase(r.name, storedName)) {
      state.Error(message + std::string(storedName));
      std::string name = r.name == "_main:" ? "MAIN" : r.name;
      if (name.ends_with(":")) name.pop_back();
      if (r.builtin)
        state.Note(name + " is a built-in " + kind + ": give yours another name");
      else if (!r.module.empty())
        state.Note(name + " is already defined in " + r.module + " at line " + NumText(r.line));
      return;
    }
}

void CheckProcedureDefinition(CompilerState& state, std::string_view storedName) {
  CheckRoutineDefinition(state, state.tables.procedures, storedName,
                         "Multiple definition of procedure:", "procedure");
}
void CheckFunctionDefinition(CompilerState& state, std::string_view storedName) {
  CheckRoutineDefinition(state, state.tables.functions, storedName,
                         "Multiple definition of function:", "function");
}

bool IsReservedWord(std::string_view name) {
  for (auto word : kReservedWords)
    if (EqualsIgnoreCase(word, name)) return true;
  // The empty slots of the table match an empty name.
  return name.empty();
}

void CheckReservedWord(CompilerState& state, std::string_view name) {
  if (IsReservedWord(name))
    state.Error("Unacceptable variable name: " + std::string(1, Q) + std::string(name) + Q +
                " is a reserved word");
}

}  // namespace zub
