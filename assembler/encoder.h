// The 68000 instruction encoder: one instruction line of the listing to
// machine code as upper-case hexadecimal text.
#pragma once

#include <string>
#include <string_view>

#include "assembler/asm_state.h"

namespace zub {

// Encodes one instruction line (the text after its leading TAB) at
// state.address and sets state.instructionSize to half the length of the
// returned text.
//
// First pass: digits of displacements and addresses that depend on labels are
// "?" placeholders, and the usage flags of the runtime routines are set (bsr
// rand; bsr GrayOn or GrayOff; move from __D_plane(pc) or __L_plane(pc)).
// Second pass: labels are looked up, relocation entries are appended, and
// errors are reported. A line is encoded in both passes, so every error is
// reported in the second pass only; a line with a form error yields no code,
// and a missing label keeps its field (zero bytes) so the size stays the same.
std::string Encode(std::string_view line, AsmState& state);

}  // namespace zub
