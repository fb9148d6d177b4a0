/*
 * Lists the shipped samples, finds each one's screen picture near the application, and copies a
 * chosen sample into a folder the user picks before opening the copy. SampleGallery builds one
 * card per entry of Samples() in a three-column grid and emits sampleChosen with that entry's
 * path. OpenSampleCopy takes such a path, asks for a target folder, and calls CopySample, which
 * picks a name with FreeName and copies with CopyFolder or QFile::copy. It then opens the result
 * as a project, as every module of a copied folder, or as a single module.
 */
#include "ide/sample_gallery.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "ide/app_paths.h"
#include "ide/build_commands.h"
#include "ide/file_commands.h"
#include "ide/main_window.h"
#include "ide/project_commands.h"

namespace zub::ide {

namespace {

// Copies the folder `from` into `to` (made), with everything in it.
bool CopyFolder(const QString& from, const QString& to, QString& error) {
  // mkpath also succeeds when the folder exists already. Files already there still make
  // QFile::copy fail, since it does not overwrite.
  if (!QDir().mkpath(to)) {
    error = QStringLiteral("%1 cannot be made.").arg(to);
    return false;
  }
  const QDir source(from);
  // Hidden brings dot files along. NoDotAndDotDot keeps the recursion from entering the folder
  // itself or its parent.
  for (const QFileInfo& entry :
       source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
    const QString target = QDir(to).filePath(entry.fileName());
    // The check comes before isDir because a link to a folder also reports isDir, and following it
    // could copy files from outside the sample.
    if (entry.isSymLink()) continue;  // only what the sample holds itself
    if (entry.isDir()) {
      // The first failure anywhere below stops the whole copy. What was copied so far stays, and
      // `error` names the innermost path that failed.
      if (!CopyFolder(entry.filePath(), target, error)) return false;
    } else if (!QFile::copy(entry.filePath(), target)) {
      error = QStringLiteral("%1 cannot be copied to %2.").arg(entry.filePath(), target);
      return false;
    } else {
      // A shipped file may be read-only; the copy is the user's to change.
      QFile(target).setPermissions(QFile(target).permissions() | QFileDevice::WriteOwner);
    }
  }
  return true;
}

// `name` in `folder` when free, else name-2, name-3... (before the extension).
QString FreeName(const QString& folder, const QString& name) {
  // completeBaseName keeps everything before the last dot: "GuessNumber.zub" gives base
  // "GuessNumber" and suffix ".zub". A folder name without a dot, such as "SpriteGame", gets an
  // empty suffix.
  const QFileInfo info(name);
  const QString base = info.completeBaseName(),
                suffix = info.suffix().isEmpty() ? QString() : "." + info.suffix();
  QString candidate = name;
  // The bare name is tried first, and n is used only once it is taken. QFileInfo::exists sees
  // files and folders alike: with "GuessNumber.zub" taken this yields "GuessNumber-2.zub", and
  // "SpriteGame" becomes "SpriteGame-2".
  for (int n = 2; QFileInfo::exists(QDir(folder).filePath(candidate)); ++n)
    candidate = QStringLiteral("%1-%2%3").arg(base).arg(n).arg(suffix);
  // Returns the full path in `folder`, not just the chosen name.
  return QDir(folder).filePath(candidate);
}

}  // namespace

const QList<SampleInfo>& Samples() {
  // The fields are id, title, path and line, in that order. A path is a lone module, a bare folder
  // of modules ("Scoreboard") or a project file inside its own folder.
  static const QList<SampleInfo> samples = {
      {"HelloWorld", "Hello World", "HelloWorld.zub",
       "The smallest program: a text on the screen, then a key."},
      {"GuessNumber", "Guess a number", "GuessNumber.zub",
       "GetKey, Random, loops and functions: guess a digit in few tries."},
      {"StringDemo", "Texts", "StringDemo.zub", "Joining and taking texts apart, and reading a typed line."},
      {"LoopsAndKeys", "Loops and keys", "LoopsAndKeys.zub",
       "For and Do loops, lines, and keys tested while held down."},
      {"Scoreboard", "Scoreboard", "Scoreboard",
       "A program of three modules sharing types, Public variables and routines."},
      {"SpriteGame", "Sprite game", "SpriteGame/game.zubproj",
       "A project: a title picture, then a sprite moved over tiles, in four gray levels."},
      {"CatchGame", "Catch the stars", "CatchGame/catch.zubproj",
       "A whole game: a menu, gray pictures, tiles, arrow keys held down and a score."},
  };
  return samples;
}

QImage SampleScreen(const QString& id) {
  const QString app = QCoreApplication::applicationDirPath();
  // The roots are tried in order and the first existing file wins. An unreadable file still ends
  // the search, with a null image.
  for (const QString& root : {app, app + "/..", app + "/../share/zub-basic"}) {
    const QString file = QDir(root).filePath(QStringLiteral("sample-screens/%1.png").arg(id));
    if (QFileInfo(file).isFile()) return QImage(file);
  }
  return {};
}

QString CopySample(const QString& samples, const QString& path, const QString& into, QString& error) {
  const QFileInfo sample(QDir(samples).filePath(path));
  if (!sample.exists()) {
    error = QStringLiteral("The sample %1 is missing.").arg(sample.filePath());
    return {};
  }
  if (!QDir().mkpath(into)) {
    error = QStringLiteral("%1 cannot be made.").arg(into);
    return {};
  }
  // A sample that is a folder, or a file in a folder of its own below the
  // samples folder, goes with its whole folder.
  const QString relative = QDir(samples).relativeFilePath(sample.absoluteFilePath());
  const QString top = relative.section('/', 0, 0);
  // The whole top folder is copied, for example to into/SpriteGame-2, and
  // into/SpriteGame-2/game.zubproj is returned. For the folder sample "Scoreboard", section 1 is
  // empty, so the copied folder itself is returned.
  if (sample.isDir() || relative.contains('/')) {
    const QString folder = FreeName(into, top);
    if (!CopyFolder(QDir(samples).filePath(top), folder, error)) return {};
    return QDir(folder).filePath(relative.section('/', 1));
  }
  const QString copy = FreeName(into, sample.fileName());
  if (!QFile::copy(sample.filePath(), copy)) {
    error = QStringLiteral("%1 cannot be copied to %2.").arg(sample.filePath(), copy);
    return {};
  }
  // The copy may keep a read-only mode from the shipped file, so owner write is added.
  QFile(copy).setPermissions(QFile(copy).permissions() | QFileDevice::WriteOwner);
  return copy;
}

bool OpenSampleCopy(MainWindow& window, const QString& path) {
  const QString samples = SamplesFolder();
  if (samples.isEmpty()) {
    QMessageBox::warning(&window, QStringLiteral("Open"), QStringLiteral("The samples folder is missing."));
    return false;
  }
  QDialog dialog(&window);
  dialog.setObjectName("dlgCopySample");
  dialog.setWindowTitle(QStringLiteral("Open a sample"));
  auto* text =
      new QLabel(QStringLiteral("The samples stay as they were shipped: %1 is copied into this folder, "
                                "and the copy opens, yours to change and compile.")
                     .arg(path),
                 &dialog);
  text->setWordWrap(true);
  auto* folder = new QLineEdit(UnsavedProgramFolder(), &dialog);
  folder->setObjectName("txtFolder");
  auto* browse = new QPushButton(QStringLiteral("Browse..."), &dialog);
  // The lambda keeps a reference to the dialog and a pointer to the line edit. Both live as long
  // as exec below runs, which is the only time the button can be clicked.
  QObject::connect(browse, &QPushButton::clicked, &dialog, [&dialog, folder] {
    QFileDialog chooser(&dialog, QStringLiteral("Copy the sample into"), folder->text());
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setFileMode(QFileDialog::Directory);
    chooser.setOption(QFileDialog::ShowDirsOnly);
    if (chooser.exec() == QDialog::Accepted && !chooser.selectedFiles().isEmpty())
      folder->setText(chooser.selectedFiles().first());
  });
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, &dialog);
  // AcceptRole makes the box emit accepted, which is tied to accept below.
  QPushButton* copy = buttons->addButton(QStringLiteral("Copy and open"), QDialogButtonBox::AcceptRole);
  copy->setObjectName("cmdCopy");
  copy->setDefault(true);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* row = new QHBoxLayout;
  row->addWidget(folder, 1);
  row->addWidget(browse);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(text);
  layout->addLayout(row);
  layout->addWidget(buttons);
  if (dialog.exec() != QDialog::Accepted) return false;

  QString error;
  const QString opened = CopySample(samples, path, folder->text().trimmed(), error);
  if (opened.isEmpty()) {
    QMessageBox::warning(&window, QStringLiteral("Open"), error);
    return false;
  }
  // A project file goes to the project commands. Anything else is opened as files.
  if (opened.endsWith(QStringLiteral(".zubproj"))) return window.projectCommands().openProject(opened);
  if (QFileInfo(opened).isDir()) {
    bool any = false;
    // Modules open in name order.
    for (const QString& module : QDir(opened).entryList({QStringLiteral("*.zub")}, QDir::Files, QDir::Name))
      any = window.fileCommands().openFile(QDir(opened).filePath(module)) || any;
    return any;
  }
  // openFile returns a pointer, and null means the module did not open.
  return window.fileCommands().openFile(opened) != nullptr;
}

SampleGallery::SampleGallery(QWidget* parent) : QWidget(parent) {
  setObjectName("galSamples");
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  int index = 0;
  for (const SampleInfo& sample : Samples()) {
    auto* card = new QWidget(this);
    card->setObjectName("card" + sample.id);
    auto* layout = new QVBoxLayout(card);
    auto* screen = new QLabel(card);
    screen->setObjectName("img" + sample.id);
    const QImage image = SampleScreen(sample.id);
    if (image.isNull()) {
      screen->setText(QStringLiteral("(no screen)"));
      screen->setFixedSize(160, 100);
    } else {
      // Only the top-left 160 by 100 pixels are shown, the size of the placeholder above.
      screen->setPixmap(QPixmap::fromImage(image.copy(0, 0, 160, 100)));
    }
    screen->setFrameShape(QFrame::Box);
    auto* title = new QLabel("<b>" + sample.title.toHtmlEscaped() + "</b>", card);
    auto* line = new QLabel(sample.line, card);
    line->setWordWrap(true);
    line->setFixedWidth(170);
    auto* open = new QPushButton(QStringLiteral("Open a copy"), card);
    open->setObjectName("cmdSample" + sample.id);
    // The path is captured by value, so each button emits its own sample's path.
    connect(open, &QPushButton::clicked, this, [this, path = sample.path] { emit sampleChosen(path); });
    layout->addWidget(screen);
    layout->addWidget(title);
    layout->addWidget(line, 1);
    layout->addWidget(open);
    // Three cards a row: index 3 lands at row 1, column 0.
    grid->addWidget(card, index / 3, index % 3);
    ++index;
  }
}

}  // namespace zub::ide
