# cmake -DSOURCE=<assembly source> -DOBJECT=<assembled object> -DOBJDUMP=<m68k objdump>
#       -DINPUT=<raw bytes> -DOUTPUT=<C++ file> -DACCESSOR=<function name>
#       -DSIZE=<expected size> -P embed_routine.cmake
#
# Writes a C++ source that defines
#   std::span<const std::uint8_t> zub::<ACCESSOR>()
# returning the bytes of INPUT, after checking that there are exactly SIZE
# and that OBJECT has no relocations (the routine is appended anywhere in a
# program image, so it may only address itself PC-relative).

execute_process(COMMAND ${OBJDUMP} -r ${OBJECT} OUTPUT_VARIABLE relocations RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${OBJDUMP} -r ${OBJECT} failed")
endif()
if(relocations MATCHES "R_68K_")
  message(FATAL_ERROR "${SOURCE} is not position-independent:\n${relocations}")
endif()

file(SIZE ${INPUT} actual)
if(NOT actual EQUAL SIZE)
  message(FATAL_ERROR "${INPUT}: ${actual} bytes, the routine must be exactly ${SIZE}")
endif()

file(READ ${INPUT} hex HEX)
# Sixteen bytes (32 hex digits) per line.
set(bytes "")
string(LENGTH "${hex}" digits)
foreach(start RANGE 0 ${digits} 32)
  string(SUBSTRING "${hex}" ${start} 32 line)
  if(line)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1, " line "${line}")
    string(STRIP "${line}" line)
    string(APPEND bytes "    ${line}\n")
  endif()
endforeach()

file(WRITE ${OUTPUT} "// Assembled from ${SOURCE} at build time; do not edit.
#include <array>
#include <cstdint>
#include <span>

#include \"assembler/runtime_routines.h\"

namespace zub {
namespace {
constexpr std::array<std::uint8_t, ${SIZE}> kBytes = {
${bytes}};
}  // namespace

std::span<const std::uint8_t> ${ACCESSOR}() { return kBytes; }

}  // namespace zub
")
