// frmCalcScreen (Tools, Calculator Screen): the calculator's screen as it
// was read over the link, three times its size, with where it was saved and
// a button to save it elsewhere.
#pragma once

#include <QDialog>
#include <QImage>

#include "send/calculator.h"

class QLabel;
class QPushButton;

namespace zub::ide {

// Black where the screen is dark, white elsewhere.
QImage ScreenImage(const link::Screenshot& screen);

class CalculatorScreenWindow : public QDialog {
  Q_OBJECT

 public:
  explicit CalculatorScreenWindow(QWidget* parent = nullptr);

  // Shows `screen`, saved at `savedAs` (empty: not saved).
  void show(const link::Screenshot& screen, const QString& savedAs);
  const QImage& image() const { return image_; }
  QString savedAs() const { return savedAs_; }
  // Asks where to save the picture (PNG) and saves it there.
  void saveAs();

 private:
  QImage image_;
  QString savedAs_;
  QLabel* picture_;
  QLabel* where_;
  QPushButton* save_;
};

}  // namespace zub::ide
