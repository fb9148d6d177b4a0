// frmLinkSettings (Tools, Link Settings): the cable and port, the model the
// programs are sent for, whether to start a program after sending it, and a
// Test button that checks that a calculator answers on the cable.
#pragma once

#include <QDialog>
#include <functional>

#include "send/link_settings.h"
#include "send/send_file.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSettings;
class QSpinBox;

namespace zub::ide {

struct LinkPreferences {
  link::LinkSettings link;                  // kept in link.conf, shared with zubsend
  link::Family model = link::Family::TI89;  // which executable Send takes
  bool runAfterSend = false;
  bool operator==(const LinkPreferences&) const = default;
};

// The cable and port from link.conf, the rest from the group "Link" of `settings`.
LinkPreferences LoadLinkPreferences(QSettings& settings);
// False (with the reason) when link.conf cannot be written.
bool SaveLinkPreferences(QSettings& settings, const LinkPreferences& preferences, QString& error);

class LinkSettingsDialog : public QDialog {
  Q_OBJECT

 public:
  // `test` checks the link of the settings given and calls back (on the
  // user-interface thread) with the result's text and whether it worked.
  using Tester = std::function<void(const link::LinkSettings&, std::function<void(bool, const QString&)>)>;
  LinkSettingsDialog(const LinkPreferences& preferences, Tester test, QWidget* parent = nullptr);

  LinkPreferences preferences() const;

  QComboBox* cableBox() const { return cable_; }
  QSpinBox* portBox() const { return port_; }
  QComboBox* modelBox() const { return model_; }
  QCheckBox* runAfterSendBox() const { return runAfterSend_; }
  QPushButton* testButton() const { return test_; }
  QLabel* testResult() const { return result_; }

 private:
  void runTest();

  Tester tester_;
  QComboBox* cable_;
  QSpinBox* port_;
  QComboBox* model_;
  QCheckBox* runAfterSend_;
  QPushButton* test_;
  QLabel* result_;
};

}  // namespace zub::ide
