#include "library/picture_names.h"

#include <string_view>

#include "translator/name_rules.h"

namespace zub {

namespace {

// The labels an item's data takes: NAME followed by each of these.
constexpr std::string_view kLabelSuffixes[] = {"_light", "_dark", "_mask"};

}  // namespace

std::optional<std::string> PictureNameProblem(const std::string& kind, const std::string& name) {
  if (!IsNameShape(name))
    return "the " + kind + " name \"" + name +
           "\" is not a valid name: a letter or \"_\" followed by letters, digits or \"_\"";
  if (const auto reason = MachineNameReason(name))
    return "the " + kind + " name \"" + name + "\" " + std::string(*reason);
  for (const auto suffix : kLabelSuffixes)
    if (const auto reason = MachineNameReason(name + std::string(suffix)))
      return "the " + kind + " name \"" + name + "\" makes the label " + name + std::string(suffix) +
             ", which " + std::string(*reason);
  return std::nullopt;
}

}  // namespace zub
