#include "ide/run_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <array>

#include "sim/display_mix.h"

namespace zub::ide {

namespace {

// The display's four gray levels, 0 (white) to 3 (black).
constexpr std::array<QRgb, 4> kGrayLevels{qRgb(255, 255, 255), qRgb(170, 170, 170), qRgb(85, 85, 85),
                                          qRgb(0, 0, 0)};

constexpr int kScales[] = {2, 3, 4};
constexpr int kDefaultScale = 3;

// How often the window looks for a new picture and for the end of the run.
constexpr int kPollMilliseconds = 20;

struct ModelName {
  sim::Model model;
  const char* name;
};
constexpr ModelName kModelNames[] = {{sim::Model::TI89, "TI-89"}, {sim::Model::TI92Plus, "TI-92 Plus"}};

QString NameOf(sim::Model model) {
  for (const ModelName& m : kModelNames)
    if (m.model == model) return QString::fromLatin1(m.name);
  return {};
}

// "KEY89_F1" -> "F1"; a chord as "2ND+F1".
QString CalculatorKeyText(const sim::KeyBinding::Target& target) {
  const auto bare = [](const char* name) {
    QString text = QString::fromLatin1(name);
    return text.mid(text.indexOf('_') + 1);
  };
  if (!target.key) return {};
  if (!target.with) return bare(target.key);
  return bare(target.with) + "+" + bare(target.key);
}

}  // namespace

QImage FrameImage(const sim::Frame& frame, sim::Model model) {
  if (frame.level.empty()) return {};
  const sim::Frame visible = sim::VisiblePart(frame, model);
  QImage image(visible.width, visible.height, QImage::Format_RGB32);
  for (int y = 0; y < visible.height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < visible.width; ++x) row[x] = kGrayLevels[visible.at(x, y) & 3];
  }
  return image;
}

RunWindow::RunWindow(QWidget* parent)
    : QWidget(parent, Qt::Window),
      timer_(new QTimer(this)),
      picture_(new QLabel(this)),
      status_(new QLabel(this)),
      modelChoice_(new QComboBox(this)),
      scaleChoice_(new QComboBox(this)),
      keys_(new QTableWidget(this)) {
  setObjectName("frmRun");
  setWindowTitle(QStringLiteral("Run"));
  // Closing the main window ends the program: this window keeps nothing open.
  setAttribute(Qt::WA_QuitOnClose, false);
  // The window takes every key itself: its controls are used with the mouse.
  setFocusPolicy(Qt::StrongFocus);

  auto* tools = new QToolBar(this);
  tools->setObjectName("tlbRun");
  tools->setFocusPolicy(Qt::NoFocus);
  pause_ = tools->addAction(QStringLiteral("Pause"), this, &RunWindow::togglePause);
  pause_->setObjectName("mnuRunPause");
  stop_ = tools->addAction(QStringLiteral("Stop"), this, &RunWindow::stop);
  stop_->setObjectName("mnuRunStop");
  faster_ = tools->addAction(QStringLiteral("Faster"));
  faster_->setObjectName("mnuRunFaster");
  faster_->setCheckable(true);
  faster_->setToolTip(QStringLiteral("Run as fast as the PC can instead of at the calculator's speed"));
  connect(faster_, &QAction::toggled, this, [this](bool on) { run_.setSpeed(on ? 0.0 : 1.0); });
  save_ = tools->addAction(QStringLiteral("Save screen..."), this, &RunWindow::saveScreen);
  save_->setObjectName("mnuRunSave");
  for (QAction* action : tools->actions())
    if (QWidget* button = tools->widgetForAction(action)) button->setFocusPolicy(Qt::NoFocus);

  modelChoice_->setObjectName("cboModel");
  scaleChoice_->setObjectName("cboScale");
  for (int scale : kScales) scaleChoice_->addItem(QStringLiteral("x%1").arg(scale), scale);
  scaleChoice_->setCurrentIndex(scaleChoice_->findData(kDefaultScale));
  for (QComboBox* box : {modelChoice_, scaleChoice_}) box->setFocusPolicy(Qt::NoFocus);
  connect(scaleChoice_, &QComboBox::currentIndexChanged, this, [this] {
    shownSequence_ = 0;
    showFrame(run_.latestFrame());
  });
  connect(modelChoice_, &QComboBox::activated, this, [this] {
    QString error;
    if (!startChosen(error)) status_->setText(error);
  });

  picture_->setObjectName("picScreen");
  picture_->setAlignment(Qt::AlignCenter);
  picture_->setFrameShape(QFrame::Box);
  status_->setObjectName("lblStatus");
  status_->setWordWrap(true);

  keys_->setObjectName("tblKeys");
  keys_->setColumnCount(2);
  keys_->setHorizontalHeaderLabels({QStringLiteral("PC key"), QStringLiteral("Calculator key")});
  keys_->verticalHeader()->hide();
  keys_->horizontalHeader()->setStretchLastSection(true);
  keys_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  keys_->setSelectionMode(QAbstractItemView::NoSelection);
  keys_->setFocusPolicy(Qt::NoFocus);
  keys_->setMinimumWidth(220);

  auto* choices = new QHBoxLayout;
  choices->addWidget(new QLabel(QStringLiteral("Model:"), this));
  choices->addWidget(modelChoice_);
  choices->addWidget(new QLabel(QStringLiteral("Size:"), this));
  choices->addWidget(scaleChoice_);
  choices->addStretch();
  auto* left = new QVBoxLayout;
  left->addWidget(tools);
  left->addLayout(choices);
  left->addWidget(picture_, 1);
  left->addWidget(status_);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left, 1);
  layout->addWidget(keys_);

  timer_->setInterval(kPollMilliseconds);
  connect(timer_, &QTimer::timeout, this, &RunWindow::poll);
  updateControls();
}

RunWindow::~RunWindow() {
  run_.stop();
}

sim::Model RunWindow::model() const {
  const int index = modelChoice_->currentIndex();
  if (index < 0 || std::size_t(index) >= programs_.size()) return sim::Model::TI89;
  return programs_[std::size_t(index)].executable.model;
}

int RunWindow::scale() const {
  return scaleChoice_->currentData().toInt();
}

bool RunWindow::start(std::vector<RunProgram> programs, const SourceMap& map, QString& error) {
  if (programs.empty()) {
    error = QStringLiteral("no executable to run");
    return false;
  }
  const sim::Model chosen = model();
  programs_ = std::move(programs);
  map_ = map;
  modelChoice_->clear();
  for (const RunProgram& program : programs_) modelChoice_->addItem(NameOf(program.executable.model));
  // The model of the last run stays chosen while the program has it.
  for (std::size_t i = 0; i < programs_.size(); ++i)
    if (programs_[i].executable.model == chosen) modelChoice_->setCurrentIndex(int(i));
  modelChoice_->setEnabled(programs_.size() > 1);
  return startChosen(error);
}

bool RunWindow::startChosen(QString& error) {
  run_.stop();
  timer_->stop();
  // The end of a run that was replaced is not reported.
  endReported_ = true;
  const RunProgram& program = programs_.at(std::size_t(std::max(0, modelChoice_->currentIndex())));
  sim::LiveRunOptions options;
  options.model = program.executable.model;
  options.fontDir = ZUB_FONT_DIR;
  if (map_.matches(program.executable.image)) options.sourceMap = map_;
  options.speed = faster_->isChecked() ? 0.0 : 1.0;
  if (setup_) setup_(options);
  std::string why;
  if (!run_.start(program.executable, options, why)) {
    error = QString::fromStdString(why);
    updateControls();
    return false;
  }
  endReported_ = false;
  shownSequence_ = 0;
  pause_->setText(QStringLiteral("Pause"));
  setWindowTitle(QStringLiteral("Run %1 on the %2")
                     .arg(QString::fromStdString(program.executable.name), NameOf(options.model)));
  showKeys();
  updateControls();
  timer_->start();
  setFocus();
  return true;
}

void RunWindow::stop() {
  run_.stop();
  poll();
}

void RunWindow::togglePause() {
  if (run_.status() == sim::LiveRun::Status::Paused) {
    run_.resume();
    pause_->setText(QStringLiteral("Pause"));
  } else {
    run_.pause();
    pause_->setText(QStringLiteral("Resume"));
  }
  updateControls();
}

// The latest picture when it changed, and the end once the run has ended.
void RunWindow::poll() {
  if (run_.frameSequence() != shownSequence_) showFrame(run_.latestFrame());
  // The debugger pauses the run at a breakpoint or a step.
  if (run_.debugging()) {
    const bool paused = run_.status() == sim::LiveRun::Status::Paused;
    if (paused != (pause_->text() == QStringLiteral("Resume"))) {
      pause_->setText(paused ? QStringLiteral("Resume") : QStringLiteral("Pause"));
      updateControls();
    }
  }
  if (run_.status() != sim::LiveRun::Status::Ended || endReported_) return;
  endReported_ = true;
  timer_->stop();
  showFrame(run_.latestFrame());  // the run's last picture
  updateControls();
  const std::optional<sim::RunEnd> end = run_.end();
  if (!end) return;
  status_->setText(QString::fromStdString(end->message()));
  Severity severity = Severity::Info;
  if (end->how == sim::RunEnd::How::Failed)
    severity = Severity::Error;
  else if (end->blocksLeft > 0)
    severity = Severity::Warning;
  emit ended(QString::fromStdString(end->module), int(end->line), QString::fromStdString(end->text),
             severity);
}

void RunWindow::showFrame(const sim::LiveFrame& frame) {
  if (frame.sequence == 0 || frame.sequence == shownSequence_) return;
  shownSequence_ = frame.sequence;
  screen_ = FrameImage(frame.frame, model());
  const int factor = scale();
  picture_->setPixmap(QPixmap::fromImage(screen_.scaled(screen_.size() * factor)));
  picture_->setMinimumSize(screen_.size() * factor + QSize(4, 4));
}

// The PC keys of the chosen model, in the order of the key table.
void RunWindow::showKeys() {
  const sim::Model shown = model();
  keys_->setRowCount(0);
  for (const sim::KeyBinding& binding : sim::KeyBindings()) {
    const QString key = CalculatorKeyText(binding.on(shown));
    if (key.isEmpty()) continue;
    const int row = keys_->rowCount();
    keys_->insertRow(row);
    keys_->setItem(row, 0, new QTableWidgetItem(QString::fromLatin1(binding.pcName)));
    keys_->setItem(row, 1, new QTableWidgetItem(key));
  }
  keys_->resizeColumnToContents(0);
}

void RunWindow::updateControls() {
  const sim::LiveRun::Status status = run_.status();
  const bool going = status == sim::LiveRun::Status::Running || status == sim::LiveRun::Status::Paused;
  pause_->setEnabled(going);
  stop_->setEnabled(going);
  save_->setEnabled(run_.frameSequence() > 0);
  if (status == sim::LiveRun::Status::Paused)
    status_->setText(QStringLiteral("Paused"));
  else if (going)
    status_->setText(QStringLiteral("Running: the PC keys in the table press the calculator's keys"));
}

bool RunWindow::saveScreen() {
  const QString path = QFileDialog::getSaveFileName(
      this, QStringLiteral("Save screen"), QStringLiteral("screen.png"),
      QStringLiteral("PNG pictures (*.png)"), nullptr, QFileDialog::DontUseNativeDialog);
  if (path.isEmpty()) return false;
  std::string error;
  if (!run_.saveFramePng(path.toStdString(), scale(), error)) {
    status_->setText(QStringLiteral("The screen was not saved: %1").arg(QString::fromStdString(error)));
    return false;
  }
  status_->setText(QStringLiteral("Screen saved as %1").arg(path));
  return true;
}

// Key presses and releases of the PC keys in the table go to the run
// (the PC's auto-repeat aside: the key stays held down until its release,
// and the calculator repeats it), before focus changes (Tab) and shortcuts
// see them.
bool RunWindow::event(QEvent* event) {
  const QEvent::Type type = event->type();
  // Keys let go in another window never come here: a key held when the
  // window loses the keyboard is let go then.
  if (type == QEvent::WindowDeactivate) run_.releaseAllKeys();
  if (type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    const sim::LiveRun::Status status = run_.status();
    const bool going = status == sim::LiveRun::Status::Running || status == sim::LiveRun::Status::Paused;
    if (going && sim::FindKeyBinding(key->key())) {
      if (type == QEvent::ShortcutOverride) {
        event->accept();
        return true;
      }
      if (!key->isAutoRepeat()) {
        if (type == QEvent::KeyPress)
          run_.pressPcKey(key->key());
        else
          run_.releasePcKey(key->key());
      }
      event->accept();
      return true;
    }
  }
  return QWidget::event(event);
}

void RunWindow::closeEvent(QCloseEvent* event) {
  stop();
  event->accept();
}

}  // namespace zub::ide
