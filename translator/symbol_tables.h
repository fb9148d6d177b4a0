// The symbol tables of one compilation: local and global variables,
// procedures, functions, user type members, and the reserved words.
// Tables have fixed capacities; adding past one is refused with a message.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace zub {

struct CompilerState;

// One variable, parameter, frame entry or stack marker.
struct VariableRecord {
  std::string name;       // "var.member" for members of a user-type variable
  int size = 0;           // bytes on the stack or in data; 0 for a user-type variable itself
  std::string typeName;   // "Integer", "Long", "String", "Boolean", a user type,
                          // "bsr" (return address), "@res" (String result), "system" (marker)
  bool frame = false;     // declared with Local: freed when the routine ends
  bool indirect = false;  // the slot holds the address of the value
};

// A procedure or function. Parameter 1 is the LAST parameter declared.
struct RoutineRecord {
  std::string name;  // with ":"; the main procedure is "_main:"
  std::vector<VariableRecord> params;
  int resultSize = 0;      // functions: 2 Integer, 4 Long or String
  std::string resultType;  // functions only
  bool builtin = false;
  int stringParams = 0;
  // The header was refused (a parameter or result it cannot have): the
  // body is not translated and calls are not checked, so that the one
  // message about the header is not buried under its consequences.
  bool rejected = false;
  // Where the source declares it (empty and 0 for the built-ins).
  std::string module = {};
  long line = 0;
};

struct TypeMember {
  std::string name;
  std::string typeName;
  std::string owner;  // the user type it belongs to
};

inline constexpr int kMaxLocals = 300;
inline constexpr int kMaxGlobals = 300;
inline constexpr int kMaxProcedures = 5000;
inline constexpr int kMaxFunctions = 5000;
inline constexpr int kMaxTypeMembers = 500;
inline constexpr int kMaxParameters = 50;
inline constexpr int kReservedWordSlots = 100;

// The reserved words; the table has 100 slots, those not listed are empty.
extern const std::array<std::string_view, 88> kReservedWords;

struct SymbolTables {
  std::vector<VariableRecord> locals;
  std::vector<VariableRecord> globals;
  std::vector<RoutineRecord> procedures;
  std::vector<RoutineRecord> functions;
  std::vector<TypeMember> typeMembers;

  void reset();
};

// Adding entries. Each refuses (message, error flag, false) at capacity.
bool AddLocal(CompilerState& state, VariableRecord record);
bool AddGlobal(CompilerState& state, VariableRecord record);
bool AddProcedure(CompilerState& state, RoutineRecord record);
bool AddFunction(CompilerState& state, RoutineRecord record);
bool AddTypeMember(CompilerState& state, TypeMember member);
bool AddParameter(CompilerState& state, RoutineRecord& routine, VariableRecord param);

// Searches, first match from entry 1. nullptr when absent.
// A variable by name ignoring case: locals first, then globals.
const VariableRecord* FindVariable(const SymbolTables& tables, std::string_view name);
// A function by name (without ":") ignoring case.
const RoutineRecord* FindFunction(const SymbolTables& tables, std::string_view name);
// A procedure by name (without ":") ignoring case.
const RoutineRecord* FindProcedure(const SymbolTables& tables, std::string_view name);
// A routine by its stored name (with ":"), exactly.
const RoutineRecord* FindRoutineExact(const std::vector<RoutineRecord>& table, std::string_view storedName);
// Index of the first member of a user type (exact), or -1.
int FindTypeStart(const SymbolTables& tables, std::string_view typeName);

// The definition checks: each reports and sets the error flag, nothing else.
void CheckVariableDefinition(CompilerState& state, std::string_view name);
void CheckProcedureDefinition(CompilerState& state, std::string_view storedName);
void CheckFunctionDefinition(CompilerState& state, std::string_view storedName);
void CheckReservedWord(CompilerState& state, std::string_view name);
bool IsReservedWord(std::string_view name);

}  // namespace zub
