// Source lines for machine addresses. The translator keeps, beside the
// listing text, which module and line each stretch of the listing comes
// from (ListingPlaces); the assembler turns that into a table from offsets
// of the program image to module and line (SourceMap), which zubc writes as
// a map file and zubsim reads to name the line of a fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zub {

// Where the lines of a listing come from: runs of listing text, each from
// one source line, in listing order.
struct ListingPlaces {
  struct Run {
    std::size_t from = 0;  // byte offset in the listing where the run starts
    int module = -1;       // index into `modules`; -1: no source line
    long line = 0;         // 1-based line in that module
    long depth = -1;       // stack bytes of the routine's frame in use there; -1: unknown
    bool split = false;    // a range of its own even after code of the same line
  };
  // A call of a routine of the program: the code after it is where the
  // call returns to.
  struct Call {
    std::size_t from = 0;  // byte offset in the listing just after the call
    long depth = 0;        // stack bytes of the caller's frame in use at the call
    std::string routine;   // the routine called
  };
  std::vector<std::string> modules;  // module names as messages show them
  std::vector<Run> runs;             // ascending `from`
  std::vector<Call> calls;           // ascending `from`
};

// The table from offsets of the program image to source lines.
struct SourceMap {
  struct Entry {
    std::uint32_t offset = 0;  // from the image's first byte, the first instruction
    int module = -1;           // index into `modules`; -1: no source line from here on
    long line = 0;
    // Bytes between the stack pointer and the routine's frame base when
    // the code from `offset` starts; -1: not known (maps of version 1).
    long depth = -1;
    bool operator==(const Entry&) const = default;
  };
  // A variable: a Public (offset: where its storage starts in the image),
  // or a parameter or Local of a routine (offset: from the routine's frame
  // base, the stack pointer where its first line starts). A String
  // parameter holds the address of its 50 bytes. A user-type variable's
  // members are variables of their own, named "record.member".
  struct Variable {
    std::string name;
    std::string type;  // "Integer", "Long", "String" or a user type
    long offset = 0;
    bool operator==(const Variable&) const = default;
  };
  struct Routine {
    std::string name;  // as the header writes it ("MAIN" for the main procedure)
    int module = 0;
    long firstLine = 0;                // its header
    long lastLine = 0;                 // its last line
    std::uint32_t start = 0, end = 0;  // its code: [start, end) in the image
    std::vector<Variable> params;      // from the first declared
    std::vector<Variable> locals;      // in order of declaration
    bool operator==(const Routine&) const = default;
  };
  struct Member {
    std::string name;
    std::string type;
    long offset = 0;  // from the record's first byte, as a Public lays it out
    bool operator==(const Member&) const = default;
  };
  struct UserType {
    std::string name;
    std::vector<Member> members;
    bool operator==(const UserType&) const = default;
  };
  // Where a call of a routine returns to, and the caller's frame there.
  struct Call {
    std::uint32_t offset = 0;  // the return address, from the image's first byte
    long depth = 0;            // stack bytes of the caller's frame in use at the call
    std::string routine;       // the routine called
    bool operator==(const Call&) const = default;
  };
  std::vector<std::string> modules;
  // Ascending offsets; an entry holds from its offset up to the next one.
  // The last one (module -1) ends the program's own code: the data and the
  // runtime routines after it have no source line.
  std::vector<Entry> entries;
  std::uint32_t imageSize = 0;  // the image the map belongs to
  std::uint32_t imageCrc = 0;   // its CRC-32
  // What a debugger needs (maps of version 2): the routines in order of
  // their code, the Publics, the user types, the calls in order of offset.
  std::vector<Routine> routines;
  std::vector<Variable> publics;
  std::vector<UserType> types;
  std::vector<Call> calls;
  bool operator==(const SourceMap&) const = default;

  // Whether the map carries what a debugger needs.
  bool debuggable() const { return !routines.empty(); }
  // The routine whose code holds `offset`, or nullptr.
  const Routine* routineAt(std::uint32_t offset) const;
  // The call that returns to `offset`, or nullptr.
  const Call* callReturningTo(std::uint32_t offset) const;
  // The code ranges of a line, in ascending order: [first, second).
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges(int module, long line) const;
  // The index of a module by name (as the map names it, or its file name
  // without folders), or -1.
  int moduleIndex(std::string_view name) const;

  // The entry that holds the byte at `offset`, or nullptr where no source
  // line does.
  const Entry* find(std::uint32_t offset) const;
  // "main.zub:12" for an entry with a source line.
  std::string place(const Entry& entry) const;
  // Whether the map was made for this image.
  bool matches(std::span<const std::uint8_t> image) const;
  // Code from `offset` on comes from `module`/`line` (-1: no source line);
  // offsets come in ascending order, and an entry is only added where the
  // place changes (or where `split` asks for a range of its own).
  void add(std::uint32_t offset, int module, long line, long depth = -1, bool split = false);
};

// CRC-32 (the polynomial of zip and PNG, reflected, initial and final
// value 0xFFFFFFFF).
std::uint32_t Crc32(std::span<const std::uint8_t> bytes);

// The map file: lines ended by LF.
//
//   ZUB source map 1 (or 2)
//   image SIZE CRC                 image bytes (decimal), CRC-32 (8 hex digits)
//   module NUMBER NAME             once for each module, numbered from 1; in
//                                  NAME a backslash is written \\ and a control
//                                  character \xHH
//   OFFSET NUMBER LINE [DEPTH]     code from OFFSET (hex, from the image's
//                                  first byte) up to the next entry comes from
//                                  line LINE of module NUMBER; version 2 adds
//                                  the frame's stack bytes in use there
//   OFFSET -                       the last entry: the end of the program's
//                                  own code (data and runtime routines follow)
//
// The entries are in ascending order of OFFSET, all below SIZE. Version 2
// has, between the modules and the entries (NAME and TYPE escaped as module
// names; OFFSET, START, END hex; FRAME and DEPTH signed decimal):
//
//   type NAME                      a user type, its members after it
//   member NAME TYPE OFFSET        offset from the record's start (decimal)
//   public NAME TYPE OFFSET        storage of a Public in the image
//   routine MODULE FIRST LAST START END NAME
//                                  a routine: header line, last line, code
//   param NAME TYPE FRAME          of the routine above, from its frame base
//   local NAME TYPE FRAME
//   call OFFSET DEPTH NAME         a call of routine NAME returns to OFFSET
//
// A map of version 1 is written when there is nothing of version 2 to say.
std::string WriteSourceMap(const SourceMap& map);
// Reads a map file; false with a one-line reason ("line N: ...") when the
// text is not one.
bool ReadSourceMap(std::string_view text, SourceMap& map, std::string& error);

}  // namespace zub
