#include "ide/welcome_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ide/sample_gallery.h"

namespace zub::ide {

namespace {

struct WelcomeButton {
  const char* name;
  const char* caption;
  void (WelcomeDialog::*action)();
};

const WelcomeButton kButtons[] = {
    {"Command1", "See samples", &WelcomeDialog::seeSamples},
    {"Command2", "Frequently asked questions", &WelcomeDialog::showQuickStart},
    {"Command3", "Open an existing file", &WelcomeDialog::openExistingFile},
    {"Command4", "Open a Hello world project", &WelcomeDialog::openHelloWorld},
    {"Command5", "Open an empty project", &WelcomeDialog::openEmptyProject},
};

}  // namespace

WelcomeDialog::WelcomeDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("frmWelcome");
  setWindowTitle(QStringLiteral("Welcome"));
  setModal(false);

  auto* layout = new QVBoxLayout(this);
  auto* title = new QLabel(QStringLiteral("ZUB-Basic Compiler"), this);
  QFont font = title->font();
  font.setPointSizeF(font.pointSizeF() * 1.6);
  font.setBold(true);
  title->setFont(font);
  layout->addWidget(title);
  layout->addWidget(new QLabel(
      QStringLiteral("Basic compiler for Texas Instruments' (R) 89,92+ and V200 calculators"), this));
  layout->addSpacing(8);
  layout->addWidget(new QLabel(QStringLiteral("Please select an action:"), this));
  for (const WelcomeButton& entry : kButtons) {
    auto* button = new QPushButton(QString::fromLatin1(entry.caption), this);
    button->setObjectName(entry.name);
    connect(button, &QPushButton::clicked, this, [this, action = entry.action] {
      // Closed first: the action may open a modal file dialog.
      close();
      (this->*action)();
    });
    layout->addWidget(button);
  }
  layout->addSpacing(8);
  layout->addWidget(new QLabel(QStringLiteral("Or start from a sample (a copy opens):"), this));
  auto* gallery = new SampleGallery(this);
  connect(gallery, &SampleGallery::sampleChosen, this, [this](const QString& path) {
    close();
    emit sampleChosen(path);
  });
  layout->addWidget(gallery);
}

}  // namespace zub::ide
