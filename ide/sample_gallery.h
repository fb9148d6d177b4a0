// The samples to start from: the Welcome window shows them as a gallery,
// each with the screen it shows (made by zubsim at build time), a line of
// what it shows and a button that opens it. Samples stay as shipped:
// opening one offers to copy it into a folder of the user's (at first
// ~/Documents/ZUB) and opens the copy.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

namespace zub::ide {

class MainWindow;

struct SampleInfo {
  QString id;  // the name of its screen picture, ID.png
  QString title;
  QString path;  // below the samples folder: a module, a project file, or a folder of modules
  QString line;  // what it shows
};

const QList<SampleInfo>& Samples();

// The screen picture of the sample `id` made at build time; null when
// there is none.
QImage SampleScreen(const QString& id);

// Copies the sample at `path` (below the samples folder) into `into`: a
// module alone as a file, one that lives in a folder of its own with that
// whole folder. A name taken already gets "-2", "-3"... What to open in
// the copy (module, project file or folder), or an empty text with `error`.
QString CopySample(const QString& samples, const QString& path, const QString& into, QString& error);

// Offers the copy (the folder can be chosen), then opens it: a project
// with its modules, a folder's modules in order, or the module. False when
// cancelled or failed (after saying why).
bool OpenSampleCopy(MainWindow& window, const QString& path);

class SampleGallery : public QWidget {
  Q_OBJECT

 public:
  explicit SampleGallery(QWidget* parent = nullptr);

 signals:
  // The button of a sample: its path below the samples folder.
  void sampleChosen(const QString& path);
};

}  // namespace zub::ide
