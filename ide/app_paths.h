// Where zubide finds the files it ships with: the samples folder and the
// language guide that the quick-start page shows. Looked for relative to the
// program itself: in the installed tree (PREFIX/share/zub-basic beside
// PREFIX/bin), then in a build folder (BUILD/share/zub-basic), so a copied or
// installed zubide never reads the tree it was built from.
#pragma once

#include <QString>

namespace zub::ide {

// The "samples" folder, or an empty text when there is none.
QString SamplesFolder();
// docs/guide.md, or an empty text when it is missing.
QString GuideFile();

}  // namespace zub::ide
