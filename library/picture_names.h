// What a tile or a bitmap may be called: its name makes the labels of its
// data (NAME_light, NAME_dark, NAME_mask), so it must be a name of the
// language that reads as nothing of the machine.
#pragma once

#include <optional>
#include <string>

namespace zub {

// Why `name` cannot name a picture of `kind` ("tile" or "bitmap"), as
// zubc says it; nothing when it can. Whether another item has the name is
// the caller's to check (ignoring case).
std::optional<std::string> PictureNameProblem(const std::string& kind, const std::string& name);

}  // namespace zub
