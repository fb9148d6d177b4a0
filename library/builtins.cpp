#include "library/builtins.h"

#include <vector>

#include "translator/routine_headers.h"
#include "translator/text_helpers.h"

namespace zub {

namespace {

struct Prototype {
  std::string_view text;
  bool function;
};

// Fed to the header declarations exactly as if the program had written
// "Procedure " or "Function " before them.
constexpr Prototype kPrototypes[] = {
    {"Locate(x as Integer,y as Integer,str as String,d as Integer)", false},
    {"Line(x1 as Integer,y1 as Integer,x2 as Integer,y2 as Integer,att as Integer)", false},
    {"SaveScreen", false},
    {"RestoreScreen", false},
    {"ContrastUp", false},
    {"ContrastDown", false},
    {"Wait (delay as Long)", false},
    {"Message (a as String)", false},
    {"Font (a as Integer)", false},
    {"WaitKey", false},
    {"GrayOn", false},
    {"GrayOff", false},
    {"DarkPlane", false},
    {"LightPlane", false},
    {"Clear", false},
    {"ClearAll", false},
    {"Left (a as String,b as Integer) as String", true},
    {"Right (a as String,b as Integer) as String", true},
    {"Mid (a as String,debut as Integer,len as Integer) as String", true},
    {"ValInt (a as String) as Integer", true},
    {"ValLong (a as String) as Long", true},
    {"Len (a as String) as Integer", true},
    {"GetKey () as Integer", true},
    {"Rand () as Integer", true},
    {"Random (n as Integer) as Integer", true},
    {"InputString (x as Integer,y as Integer) as String", true},
    {"ReadKeys (a as Integer)", false},
};

// Templates without labels: one instruction text per line ("mnemonic",
// TAB, operands; ROM calls as "ROM_CALL", TAB, name).
struct FixedTemplate {
  std::string_view name;
  std::vector<std::string_view> lines;
};

const std::vector<FixedTemplate>& FixedTemplates() {
  static const std::vector<FixedTemplate> templates = {
      {"Locate", {"ROM_CALL\tDrawStr"}},
      {"Line", {"ROM_CALL\tDrawLine"}},
      {"Font", {"ROM_CALL\tFontSetSys"}},
      {"ContrastUp", {"move.l\td4,-(a7)", "ROM_CALL\tOSContrastUp", "move.l\t(a7)+,d4"}},
      {"ContrastDown", {"move.l\td4,-(a7)", "ROM_CALL\tOSContrastDn", "move.l\t(a7)+,d4"}},
      {"Message", {"ROM_CALL\tST_helpMsg"}},
      {"WaitKey", {"ROM_CALL\tngetchx"}},
      {"GetKey", {"ROM_CALL\tngetchx"}},
      {"Clear", {"ROM_CALL\tScreenClear"}},
      {"GrayOn", {"bsr\tGrayOn"}},
      {"GrayOff", {"bsr\tGrayOff"}},
      {"Rand", {"move.l\t#0,d0", "bsr\trand"}},
      {"DarkPlane",
       {"move.l\t#15663231,-(a7)", "move.l\t__D_plane(pc),-(a7)", "ROM_CALL\tPortSet", "addq.l #8,a7"}},
      {"LightPlane",
       {"move.l\t#15663231,-(a7)", "move.l\t__L_plane(pc),-(a7)", "ROM_CALL\tPortSet", "addq.l #8,a7"}},
      {"ReadKeys",
       {"move.w\t#65534,d0", "move.b\t(a7),d1", "rol.w\td1,d0", "move.w\td0,($600018)", "nop", "nop", "nop",
        "nop", "move.b\t($60001B),d0"}},
  };
  return templates;
}

std::string Lines(const std::vector<std::string_view>& lines) {
  std::string code;
  for (auto line : lines) {
    code += TAB;
    code += line;
    code += CRLF;
  }
  return code;
}

// Keeps the registers and the screen in a heap block whose address stays
// in d4; without memory it leaves through nomem1.
std::string SaveScreenCode() {
  return Lines({"movem.l d3-d7/a2-a6,-(a7)", "pea.l 3840", "ROM_CALL HeapAllocPtr", "move.l a0,d4",
                "tst.l d4", "beq nomem1", "move.l #3840,(a7)", "pea.l $4C00", "move.l d4,-(a7)",
                "ROM_CALL memcpy", "lea.l 12(a7),a7"}) +
         std::string(CRLF);
}

// Copies the screen back, frees the block, restores the registers and
// returns from the routine.
std::string RestoreScreenCode(CompilerState& state) {
  const std::string nomem = "nomem" + NumText(++state.counters.library);
  return Lines({"pea.l 3840", "move.l d4,-(a7)", "pea.l $4C00", "ROM_CALL memcpy", "addq.l #8,a7",
                "move.l d4,(a7)", "ROM_CALL HeapFreePtr"}) +
         LabelLine(nomem) + Lines({"addq.l #4,a7", "movem.l (a7)+,d3-d7/a2-a6", "rts"});
}

// Waits for `delay` ticks of timer 6 (the Long argument lies on the stack).
std::string WaitCode(CompilerState& state) {
  const std::string loop = "_sysloop" + NumText(++state.counters.loop);
  return Lines({"move.w\t#6,-(a7)", "ROM_CALL\tOSFreeTimer", "add.l\t#2,a7", "move.w\t#6,-(a7)",
                "ROM_CALL\tOSRegisterTimer", "add.l\t#2,a7"}) +
         LabelLine(loop) +
         Lines({"move.w\t#6,-(a7)", "ROM_CALL\tOSTimerExpired", "add.l\t#2,a7", "cmp.w\t#1,d0"}) +
         Instr("bne", loop);
}

}  // namespace

void DeclareBuiltins(CompilerState& state) {
  for (const auto& p : kPrototypes) {
    const std::string line = std::string(p.function ? "Function " : "Procedure ") + std::string(p.text);
    auto& table = p.function ? state.tables.functions : state.tables.procedures;
    const std::size_t before = table.size();
    if (p.function)
      DeclareFunctionHeader(state, line);
    else
      DeclareProcedureHeader(state, line);
    if (table.size() > before) table.back().builtin = true;
  }
}

std::string BuiltinCode(CompilerState& state, std::string_view name) {
  if (name == "SaveScreen") return SaveScreenCode();
  if (name == "RestoreScreen") return RestoreScreenCode(state);
  if (name == "Wait") return WaitCode(state);
  for (const auto& t : FixedTemplates())
    if (t.name == name) return Lines(t.lines);
  return {};
}

}  // namespace zub
