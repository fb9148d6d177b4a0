/*
 * Maps exact instruction texts, ROM routine names and branch condition names to fixed encodings
 * held in constant tables of string pairs. Movem forms, ROM call offsets and conditions are found
 * by a linear scan through Lookup, where the first matching key wins. Whole instruction lines go
 * through a hash map that is built once, on first use. Every result is a view into a string
 * literal, so it stays valid for the whole run. Matching compares the text exactly: case, spacing
 * and the TAB after the mnemonic all count.
 */
#include "assembler/encoder_tables.h"

#include <iterator>
#include <unordered_map>
#include <utility>

namespace zub {

namespace {

using Entry = std::pair<std::string_view, std::string_view>;

// Text after "movem."; the first two have a space after the size letter.
constexpr Entry kMovemForms[] = {
    {"l d3-d7/a2-a6,-(a7)", "48E71F3E"},  {"l (a7)+,d3-d7/a2-a6", "4CDF7CF8"},
    {"l\ta2-a5,-(sp)", "48E7003C"},       {"l\t(sp)+,a2-a5", "4CDF3C00"},
    {"l\td3-d5/a2-a5,-(sp)", "48E71C3C"}, {"l\t(sp)+,d3-d5/a2-a5", "4CDF3C38"},
};

// Whole lines: mnemonic, TAB, operands; "lea.l 12(a7),a7" and the two addq
// lines have a space instead of the TAB.
constexpr Entry kLineForms[] = {
    {"lea.l 12(a7),a7", "4FEF000C"},
    {"lea.l\t20(sp),a1", "43EF0014"},
    {"lea.l\t32(sp),a5", "4BEF0020"},
    {"lea.l\t30(a0),a0", "41E8001E"},
    {"lea.l\t30(a1),a1", "43E9001E"},
    {"lsl.w\t#4,d1", "E949"},
    {"lsl.w\td1,d0", "E368"},
    {"lsr.w\t#4,d2", "E84A"},
    {"lsr.w\t#4,d3", "E84B"},
    {"lsl.l\td1,d0", "E3A8"},
    {"lsl.l\td1,d3", "E3AB"},
    {"lsr.l\td1,d0", "E2A8"},
    {"rol.w\td1,d0", "E378"},
    {"rol.l\td1,d0", "E3B8"},
    {"ror.l\td1,d0", "E2B8"},
    {"move.l\t#-1,d0", "70FF"},
    {"move.l\t#0,d0", "7000"},
    {"move.l\t#16,d1", "7210"},
    {"move.l\t#8,d1", "7208"},
    {"move.w\t24(sp),d2", "342F0018"},
    {"move.w\t#65534,d0", "303CFFFE"},
    {"move.w\td0,($600018)", "33C000600018"},
    {"move.b\t($60001B),d7", "1E390060001B"},
    {"move.b\t($60001B),d0", "10390060001B"},
    {"swap.w\td0", "4840"},
    {"neg.w\td1", "4441"},
    {"not.l\td4", "4684"},
    {"and.l\td0,(a1)", "C191"},
    {"and.l\td0,(a0)", "C190"},
    {"and.l\td3,d0", "C083"},
    {"and.w\td0,(a0)", "C150"},
    {"and.w\td0,(a1)", "C151"},
    {"and.w\td3,d0", "C043"},
    {"and.w\td4,d5", "CA44"},
    {"and.w\td5,(a0)+", "CB58"},
    {"and.w\td5,(a1)+", "CB59"},
    {"or.l\td0,(a1)", "8191"},
    {"or.l\td0,(a0)", "8190"},
    {"or.l\td4,d0", "8084"},
    {"or.w\td0,(a0)", "8150"},
    {"or.w\td0,(a1)", "8151"},
    {"or.w\td3,d5", "8A43"},
    {"or.w\td5,-(a0)", "8B60"},
    {"or.w\td5,-(a1)", "8B61"},
    {"sub.l\t#1,a4", "538C"},
    {"sub.l\t#2,a4", "558C"},
    {"sub.l\t#1,4(a7)", "53AF0004"},
    {"sub.w\t#1,6(a7)", "536F0006"},
    {"sub.w\t#1,4(a7)", "536F0004"},
    {"tst.l\t4(a7)", "4AAF0004"},
    {"tst.l\t16(a7)", "4AAF0010"},
    {"tst.l\t12(a7)", "4AAF000C"},
    {"tst.w\t4(a7)", "4A6F0004"},
    {"tst.w\t6(a7)", "4A6F0006"},
    {"tst.b\t(a0)", "4A10"},
    {"tst.b\t(a4)", "4A14"},
    {"tst.b\td0", "4A00"},
    {"tst.b\t(a4)+", "4A1C"},
    {"muls.w\t#10,d0", "C1FC000A"},
    {"addq.l #8,a7", "508F"},
    {"addq.l #4,a7", "588F"},
    {"cmp.w\td1,d5", "BA41"},
    {"cmp.w\t#1,d0", "0C400001"},
    {"cmp.l\td1,d5", "BA81"},
    {"cmp.l\td4,d3", "B684"},
    {"cmp.b\td1,d2", "B401"},
    {"nop", "4E71"},
};

// AMS jump table (its address is at 0x00C8): byte offset of each entry.
constexpr Entry kRomCalls[] = {
    {"ScreenClear", "0678"},     {"ngetchx", "0144"},        {"HeapAllocPtr", "0288"},
    {"memcpy", "09A8"},          {"DrawStr", "06A4"},        {"HeapFreePtr", "028C"},
    {"sprintf", "014C"},         {"DrawLine", "069C"},       {"ST_helpMsg", "0398"},
    {"FontSetSys", "063C"},      {"PortSet", "0688"},        {"OSFreeTimer", "03C4"},
    {"OSRegisterTimer", "03C0"}, {"OSTimerExpired", "03CC"}, {"OSContrastUp", "0A58"},
    {"OSContrastDn", "0A5C"},
};

// Each condition name maps to one hexadecimal digit, returned as a character rather than a number.
constexpr std::pair<std::string_view, char> kConditions[] = {
    {"ne", '6'}, {"eq", '7'}, {"ge", 'C'}, {"lt", 'D'}, {"gt", 'E'},
    {"le", 'F'}, {"vc", '8'}, {"vs", '9'},  // overflow: the end of a For loop at the end of its type
};

// Value is taken from the table's element type, so one template serves both the string_view tables
// and the char table. remove_cvref_t strips the const and reference that decltype of the indexed
// member carries.
template <typename Table, typename Value = decltype(std::declval<Table>()[0].second)>
std::optional<std::remove_cvref_t<Value>> Lookup(const Table& table, std::string_view key) {
  // The value is copied into the optional. The tables hold at most 16 entries, so no index is
  // built for them.
  for (const auto& [k, v] : table)
    if (k == key) return v;
  return std::nullopt;
}

}  // namespace

// Only the text after "movem." is compared, byte for byte: "l\ta2-a5,-(sp)" is found, but the same
// text with a space instead of the TAB is not.
std::optional<std::string_view> FixedMovemCode(std::string_view afterMovem) {
  return Lookup(kMovemForms, afterMovem);
}

// Every instruction line is looked up here first: hash the whole table once.
std::optional<std::string_view> FixedLineCode(std::string_view line) {
  // The map is built from kLineForms on the first call and kept for the rest of the run. Static
  // local initialisation is thread-safe in C++, and the keys view string literals, so they stay
  // valid.
  static const std::unordered_map<std::string_view, std::string_view> forms(std::begin(kLineForms),
                                                                            std::end(kLineForms));
  // The whole line must match: "lsl.w\t#4,d1" finds "E949", while "lsl.w\t#4,d2" or a trailing
  // blank finds nothing.
  const auto it = forms.find(line);
  if (it == forms.end()) return std::nullopt;
  return it->second;
}

// The offset comes back as four hex digits of text, not a number. A name that differs only in
// case, such as "drawstr", gives no value.
std::optional<std::string_view> RomCallOffset(std::string_view name) {
  return Lookup(kRomCalls, name);
}

// Eight names are known, "vc" and "vs" among them; any other text, such as "cs" or an upper-case
// "NE", gives no value.
std::optional<char> ConditionDigit(std::string_view condition) {
  return Lookup(kConditions, condition);
}

}  // namespace zub
