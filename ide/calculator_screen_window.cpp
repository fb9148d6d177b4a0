#include "ide/calculator_screen_window.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "send/screen_png.h"

namespace zub::ide {

namespace {

constexpr int kZoom = 3;

}  // namespace

QImage ScreenImage(const link::Screenshot& screen) {
  QImage image(screen.width, screen.height, QImage::Format_Grayscale8);
  for (int y = 0; y < screen.height; ++y)
    for (int x = 0; x < screen.width; ++x)
      image.setPixel(x, y, screen.isDark(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
  return image;
}

CalculatorScreenWindow::CalculatorScreenWindow(QWidget* parent)
    : QDialog(parent), picture_(new QLabel(this)), where_(new QLabel(this)), save_(new QPushButton(this)) {
  setObjectName("frmCalcScreen");
  setWindowTitle(QStringLiteral("Calculator Screen"));
  picture_->setObjectName("imgScreen");
  picture_->setFrameShape(QFrame::Box);
  where_->setObjectName("lblSavedAs");
  where_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  where_->setWordWrap(true);
  save_->setObjectName("cmdSaveAs");
  save_->setText(QStringLiteral("&Save As..."));
  connect(save_, &QPushButton::clicked, this, &CalculatorScreenWindow::saveAs);
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  connect(close, &QPushButton::clicked, this, &QDialog::close);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(save_);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(picture_, 0, Qt::AlignCenter);
  layout->addWidget(where_);
  layout->addLayout(buttons);
}

void CalculatorScreenWindow::show(const link::Screenshot& screen, const QString& savedAs) {
  image_ = ScreenImage(screen);
  savedAs_ = savedAs;
  picture_->setPixmap(QPixmap::fromImage(
      image_.scaled(image_.size() * kZoom, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
  where_->setText(savedAs.isEmpty() ? QStringLiteral("Not saved.")
                                    : QStringLiteral("Saved as %1").arg(savedAs));
  adjustSize();
  QDialog::show();
  raise();
  activateWindow();
}

void CalculatorScreenWindow::saveAs() {
  if (image_.isNull()) return;
  const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save the Calculator Screen"),
                                                    savedAs_, QStringLiteral("PNG pictures (*.png)"));
  if (path.isEmpty()) return;
  link::Screenshot screen;
  screen.width = image_.width();
  screen.height = image_.height();
  for (int y = 0; y < screen.height; ++y)
    for (int x = 0; x < screen.width; ++x) screen.dark.push_back(qGray(image_.pixel(x, y)) < 128);
  std::string error;
  if (!link::WriteScreenPng(path.toStdString(), screen, error)) {
    QMessageBox::critical(this, windowTitle(), QString::fromStdString(error));
    return;
  }
  savedAs_ = path;
  where_->setText(QStringLiteral("Saved as %1").arg(path));
}

}  // namespace zub::ide
