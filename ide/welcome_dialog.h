// frmWelcome: shown without blocking at start-up and by Help, Welcome
// window; each button starts one way into the program and closes it.
#pragma once

#include <QDialog>

namespace zub::ide {

class WelcomeDialog : public QDialog {
  Q_OBJECT

 public:
  explicit WelcomeDialog(QWidget* parent = nullptr);

 signals:
  void seeSamples();
  void showQuickStart();
  void openExistingFile();
  void openHelloWorld();
  void openEmptyProject();
  // A sample of the gallery (its path below the samples folder).
  void sampleChosen(const QString& path);
};

}  // namespace zub::ide
