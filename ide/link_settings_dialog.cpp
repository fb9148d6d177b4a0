#include "ide/link_settings_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

namespace zub::ide {

namespace {

const char* const kModelKey = "Link/model";
const char* const kRunKey = "Link/runAfterSend";

}  // namespace

LinkPreferences LoadLinkPreferences(QSettings& settings) {
  LinkPreferences p;
  p.link = link::LoadLinkSettings();
  p.model = settings.value(kModelKey).toString() == "ti92p" ? link::Family::TI92Plus : link::Family::TI89;
  p.runAfterSend = settings.value(kRunKey, false).toBool();
  return p;
}

bool SaveLinkPreferences(QSettings& settings, const LinkPreferences& p, QString& error) {
  settings.setValue(kModelKey, p.model == link::Family::TI89 ? "ti89" : "ti92p");
  settings.setValue(kRunKey, p.runAfterSend);
  std::string reason;
  if (!link::SaveLinkSettings(p.link, reason)) {
    error = QString::fromStdString(reason);
    return false;
  }
  return true;
}

LinkSettingsDialog::LinkSettingsDialog(const LinkPreferences& preferences, Tester test, QWidget* parent)
    : QDialog(parent),
      tester_(std::move(test)),
      cable_(new QComboBox(this)),
      port_(new QSpinBox(this)),
      model_(new QComboBox(this)),
      runAfterSend_(new QCheckBox(QStringLiteral("&Run after sending"), this)),
      test_(new QPushButton(QStringLiteral("&Test"), this)),
      result_(new QLabel(this)) {
  setObjectName("frmLinkSettings");
  setWindowTitle(QStringLiteral("Link Settings"));
  cable_->setObjectName("cboCable");
  for (const auto& info : link::Cables()) {
    cable_->addItem(QString::fromUtf8(info.title.data(), qsizetype(info.title.size())),
                    QString::fromUtf8(info.word.data(), qsizetype(info.word.size())));
    if (info.cable == preferences.link.cable) cable_->setCurrentIndex(cable_->count() - 1);
  }
  port_->setObjectName("spnPort");
  port_->setRange(0, link::kMaxPort);
  port_->setSpecialValueText(QStringLiteral("Default"));
  port_->setValue(preferences.link.port);
  port_->setToolTip(
      QStringLiteral("1 to 4: the USB cable found first to fourth, the serial port /dev/ttyS0 to "
                     "/dev/ttyS3, or the end of an emulator's link (Default: 1; 2 for emulators)"));
  model_->setObjectName("cboModel");
  model_->addItem(QStringLiteral("TI-89 or TI-89 Titanium (.89z)"));
  model_->addItem(QStringLiteral("TI-92 Plus or Voyage 200 (.9xz)"));
  model_->setCurrentIndex(preferences.model == link::Family::TI89 ? 0 : 1);
  runAfterSend_->setObjectName("chkRunAfterSend");
  runAfterSend_->setChecked(preferences.runAfterSend);
  test_->setObjectName("cmdTest");
  result_->setObjectName("lblTestResult");
  result_->setWordWrap(true);
  result_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  result_->setMinimumWidth(360);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("&Cable:"), cable_);
  form->addRow(QStringLiteral("&Port:"), port_);
  form->addRow(QStringLiteral("&Calculator:"), model_);
  form->addRow(QString(), runAfterSend_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->addButton(test_, QDialogButtonBox::ActionRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(test_, &QPushButton::clicked, this, &LinkSettingsDialog::runTest);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(result_);
  layout->addWidget(buttons);
}

LinkPreferences LinkSettingsDialog::preferences() const {
  LinkPreferences p;
  p.link.cable =
      link::CableNamed(cable_->currentData().toString().toStdString()).value_or(link::Cable::SilverLink);
  p.link.port = port_->value();
  p.model = model_->currentIndex() == 1 ? link::Family::TI92Plus : link::Family::TI89;
  p.runAfterSend = runAfterSend_->isChecked();
  return p;
}

void LinkSettingsDialog::runTest() {
  if (!tester_) return;
  test_->setEnabled(false);
  result_->setText(QStringLiteral("Testing the link..."));
  QPointer<LinkSettingsDialog> self(this);
  tester_(preferences().link, [self](bool ok, const QString& text) {
    if (!self) return;
    self->test_->setEnabled(true);
    self->result_->setText(text);
    self->result_->setProperty("ok", ok);
  });
}

}  // namespace zub::ide
