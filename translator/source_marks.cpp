#include "translator/source_marks.h"

#include <algorithm>
#include <charconv>

#include "translator/text_helpers.h"

namespace zub {

namespace {

constexpr char kMark = '\x01';
constexpr char kCallMark = '\x02';

// "module line depth [+]" of a mark line's text after its first byte.
bool ReadMark(std::string_view text, ListingPlaces::Run& run) {
  run.split = text.ends_with(" +");
  if (run.split) text.remove_suffix(2);
  const char* at = text.data();
  const char* last = text.data() + text.size();
  auto [end1, ec1] = std::from_chars(at, last, run.module);
  if (ec1 != std::errc() || end1 == last || *end1 != ' ') return false;
  auto [end2, ec2] = std::from_chars(end1 + 1, last, run.line);
  if (ec2 != std::errc() || end2 == last || *end2 != ' ') return false;
  auto [end3, ec3] = std::from_chars(end2 + 1, last, run.depth);
  return ec3 == std::errc() && end3 == last;
}

// "depth routine" of a call mark's text after its first byte.
bool ReadCallMark(std::string_view text, ListingPlaces::Call& call) {
  const std::size_t blank = text.find(' ');
  if (blank == std::string_view::npos || blank + 1 >= text.size()) return false;
  const char* end = text.data() + blank;
  if (std::from_chars(text.data(), end, call.depth).ptr != end) return false;
  call.routine = std::string(text.substr(blank + 1));
  return true;
}

}  // namespace

long FrameDepth(const CompilerState& state) {
  const auto& locals = state.tables.locals;
  std::size_t first = 0;
  for (std::size_t i = locals.size(); i-- > 0;)
    if (locals[i].typeName == "bsr" && !locals[i].frame) {
      first = i + 1;
      break;
    }
  long depth = 0;
  for (std::size_t i = first; i < locals.size(); ++i) depth += locals[i].size;
  return depth;
}

std::string SourceMark(CompilerState& state, const SourceLine& line, bool split) {
  if (!state.markSourceLines) return {};
  auto& modules = state.markModules;
  const auto found = std::find(modules.begin(), modules.end(), line.module);
  const auto number = found - modules.begin();
  if (found == modules.end()) modules.push_back(line.module);
  return kMark + std::to_string(number) + " " + std::to_string(line.line) + " " +
         std::to_string(FrameDepth(state)) + (split ? " +" : "") + std::string(CRLF);
}

std::string CallMark(CompilerState& state, std::string_view routine) {
  if (!state.markSourceLines) return {};
  return kCallMark + std::to_string(FrameDepth(state)) + " " + std::string(routine) + std::string(CRLF);
}

ListingPlaces TakeSourceMarks(std::string& listing, const std::vector<std::string>& modules) {
  ListingPlaces places;
  places.modules = modules;
  std::string out;
  out.reserve(listing.size());
  std::size_t start = 0;
  while (start < listing.size()) {
    std::size_t end = listing.find(CRLF, start);
    end = end == std::string::npos ? listing.size() : end + CRLF.size();
    const std::string_view line = std::string_view(listing).substr(start, end - start);
    ListingPlaces::Run run;
    ListingPlaces::Call call;
    if (line.front() == kMark && line.ends_with(CRLF) &&
        ReadMark(line.substr(1, line.size() - 1 - CRLF.size()), run) && run.module >= 0 &&
        static_cast<std::size_t>(run.module) < modules.size()) {
      run.from = out.size();
      places.runs.push_back(run);
    } else if (line.front() == kCallMark && line.ends_with(CRLF) &&
               ReadCallMark(line.substr(1, line.size() - 1 - CRLF.size()), call)) {
      call.from = out.size();
      places.calls.push_back(std::move(call));
    } else {
      out += line;
    }
    start = end;
  }
  listing = std::move(out);
  return places;
}

}  // namespace zub
