// Which source line each stretch of code comes from. The translators return
// code as text that the statements around them combine in any order (a
// loop's test after its body), so the source line travels in the text: a
// mark line before the code of a source line. The compile driver takes the
// marks out of the finished listing and keeps them beside it, as the
// ListingPlaces the assembler turns into the program's source map; the
// listing itself stays as it always was.
//
// Marks are written only while state.markSourceLines is on, so the code of
// a translator called on its own (by a test, say) holds none.
#pragma once

#include <string>

#include "assembler/source_map.h"
#include "translator/compiler_state.h"

namespace zub {

// A mark line: the byte 01, the module's number in state.markModules, a
// blank, the line number, a blank, the frame's stack bytes in use (see
// FrameDepth), then " +" when `split` asks for a code range of its own
// even right after code of the same line (a loop's test, which the loop
// jumps back to), CR LF. No line of generated code starts with that byte:
// names are letters, digits and "_", and source text only ever follows an
// instruction's TAB or a data line's name.
std::string SourceMark(CompilerState& state, const SourceLine& line, bool split = false);

// A call mark, right after the call of a routine of the program: the byte
// 02, the frame's stack bytes in use at the call, a blank, the routine's
// name, CR LF.
std::string CallMark(CompilerState& state, std::string_view routine);

// The bytes of the current routine's frame on the stack below its frame
// base: the Locals and the stack markers after the return address (all of
// the local table when the routine has no return-address entry).
long FrameDepth(const CompilerState& state);

// Takes every mark line out of `listing` and returns the places of the
// rest: each mark starts a run of the listing at the offset where the mark
// was; each call mark is a call at that offset.
ListingPlaces TakeSourceMarks(std::string& listing, const std::vector<std::string>& modules);

}  // namespace zub
