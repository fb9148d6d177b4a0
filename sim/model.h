// The two calculator models a program can run on.
#pragma once

namespace zub::sim {

enum class Model { TI89, TI92Plus };

// The part of the LCD memory that the model's display shows.
inline int VisibleWidth(Model model) {
  return model == Model::TI89 ? 160 : 240;
}
inline int VisibleHeight(Model model) {
  return model == Model::TI89 ? 100 : 128;
}

}  // namespace zub::sim
