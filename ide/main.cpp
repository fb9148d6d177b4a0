// zubide: the desktop environment.
//
//   zubide [FILE.zub | FILE.zubproj]...
//
// Opens the files it is given; without any, it greets the user with the
// welcome dialog.
#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QIcon>
#include <QSettings>
#include <string_view>

#include "ide/file_commands.h"
#include "ide/help_commands.h"
#include "ide/main_window.h"
#include "zub_version.h"

namespace {

void DescribeCommandLine(QCommandLineParser& parser) {
  parser.setApplicationDescription(QStringLiteral("The ZUB-Basic desktop environment."));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("files"),
                               QStringLiteral("Modules (.zub) or projects (.zubproj) to open."),
                               QStringLiteral("[FILE...]"));
}

void NameApplication() {
  QCoreApplication::setOrganizationName(QStringLiteral("ZUB"));
  QCoreApplication::setApplicationName(QStringLiteral("zubide"));
  QCoreApplication::setApplicationVersion(QStringLiteral(ZUB_VERSION));
}

// --help and --version answer without a display.
bool AsksForText(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-h" || arg == "--help" || arg == "--help-all" || arg == "-v" || arg == "--version")
      return true;
  }
  return false;
}

// The program's icon at the sizes built into it (none when the build had no
// SVG converter), and the desktop entry whose theme icon desktops show.
void SetWindowIcon(QApplication& app) {
  QIcon icon;
  for (int size : {16, 32, 48, 64, 128, 256}) {
    const QString file = QStringLiteral(":/icon/%1x%1/apps/zubide.png").arg(size);
    if (QFile::exists(file)) icon.addFile(file);
  }
  if (!icon.isNull()) app.setWindowIcon(icon);
  app.setDesktopFileName(QStringLiteral(ZUB_APP_ID));
}

}  // namespace

int main(int argc, char** argv) {
  QCommandLineParser parser;
  DescribeCommandLine(parser);
  if (AsksForText(argc, argv)) {
    QCoreApplication text(argc, argv);
    NameApplication();
    parser.process(text);  // prints, then ends the program
    return 0;
  }

  QApplication app(argc, argv);
  NameApplication();
  SetWindowIcon(app);
  parser.process(app);

  QSettings settings;
  zub::ide::MainWindow window(settings);
  window.show();
  const QStringList files = parser.positionalArguments();
  if (files.isEmpty())
    window.helpCommands().welcome();
  else
    window.fileCommands().openPaths(files);
  return app.exec();
}
