// Values as TOML text, for the files the programs write.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zub {

// A TOML basic string: quotes, backslashes and control characters escaped.
std::string TomlString(std::string_view text);

// A TOML list of basic strings on one line: ["a", "b"].
std::string TomlStringList(const std::vector<std::string>& items);

}  // namespace zub
