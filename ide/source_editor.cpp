#include "ide/source_editor.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QTimer>
#include <QToolTip>
#include <algorithm>

#include "ide/code_assist.h"
#include "ide/line_tokens.h"
#include "ide/zub_lexer.h"

namespace zub::ide {

namespace {

// Line ends of typed text follow the text's first line end; a text without
// one gets CR LF, the line end of .zub files.
QsciScintilla::EolMode EolModeOf(const QByteArray& text) {
  const qsizetype lf = text.indexOf('\n');
  if (lf > 0 && text[lf - 1] == '\r') return QsciScintilla::EolWindows;
  if (lf >= 0) return QsciScintilla::EolUnix;
  if (text.contains('\r')) return QsciScintilla::EolMac;
  return QsciScintilla::EolWindows;
}

// The Edit commands go through the main window's actions, which keep
// their enabled state in step with the editor; the editor keeps its
// alternative keys (Shift+Delete, Ctrl+Insert, Shift+Insert, ...).
void ReleaseEditKeys(QsciCommandSet* commands) {
  for (auto command : {QsciCommand::Undo, QsciCommand::Redo, QsciCommand::SelectionCut,
                       QsciCommand::SelectionCopy, QsciCommand::Paste})
    if (QsciCommand* bound = commands->find(command)) bound->setKey(0);
}

// The margin of the error and warning markers, and their markers and
// underlines (indicators). Margin 0 holds the line numbers, margin 1 the
// breakpoints (DebugController).
constexpr int kMessageMargin = 2;
constexpr int kErrorMarker = 0;
constexpr int kWarningMarker = 1;
constexpr int kErrorIndicator = 8;
constexpr int kWarningIndicator = 9;
constexpr int kDwellMs = 500;

}  // namespace

SourceEditor::SourceEditor(QWidget* parent) : QsciScintilla(parent), lexer_(new ZubLexer(this)) {
  setObjectName("rtb");
  setUtf8(false);  // one byte, one character: the calculator's character set
  setLexer(lexer_);
  setEolMode(EolWindows);
  setTabWidth(4);
  setIndentationsUseTabs(true);
  setAutoIndent(true);
  setMarginLineNumbers(0, true);
  setMarginsFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  setMarginWidth(0, QStringLiteral("00000"));
  // The horizontal scroll bar follows the longest line shown.
  SendScintilla(SCI_SETSCROLLWIDTH, 1ul);
  SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1ul);
  setCaretLineVisible(true);
  setCaretLineBackgroundColor(QColor(245, 245, 250));
  ReleaseEditKeys(standardCommands());

  setMarginType(kMessageMargin, SymbolMargin);
  setMarginWidth(kMessageMargin, 14);
  setMarginMarkerMask(kMessageMargin, (1 << kErrorMarker) | (1 << kWarningMarker));
  markerDefine(QsciScintilla::SmallRectangle, kErrorMarker);  // breakpoints are circles
  setMarkerBackgroundColor(QColor(210, 40, 30), kErrorMarker);
  setMarkerForegroundColor(QColor(120, 0, 0), kErrorMarker);
  markerDefine(QsciScintilla::SmallRectangle, kWarningMarker);
  setMarkerBackgroundColor(QColor(240, 170, 0), kWarningMarker);
  setMarkerForegroundColor(QColor(140, 90, 0), kWarningMarker);
  for (const auto& [indicator, colour] :
       {std::pair{kErrorIndicator, QColor(220, 30, 30)}, std::pair{kWarningIndicator, QColor(230, 150, 0)}}) {
    indicatorDefine(SquiggleIndicator, indicator);
    setIndicatorForegroundColor(colour, indicator);
  }
  SendScintilla(SCI_SETMOUSEDWELLTIME, static_cast<unsigned long>(kDwellMs));
  connect(this, &QsciScintillaBase::SCN_DWELLSTART, this, [this](int, int x, int y) {
    const QString text = toolTipAt(x, y);
    if (!text.isEmpty()) QToolTip::showText(viewport()->mapToGlobal(QPoint(x, y)), text, viewport());
  });
  connect(this, &QsciScintillaBase::SCN_DWELLEND, this, [](int, int, int) { QToolTip::hideText(); });

  connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
          [this](int position, int type, const char*, int length, int, int, int, int, int, int) {
            noteModification(position, type, length);
          });
  connect(this, &QsciScintillaBase::SCN_CHARADDED, this, [this](int) { correctPendingKeywords(); });
  connect(this, &QsciScintilla::cursorPositionChanged, this, [this] {
    if (pendingFrom_ >= 0) scheduleCorrection();
  });
}

QByteArray SourceEditor::rawText() const {
  const long length = SendScintilla(SCI_GETTEXTLENGTH);
  QByteArray text(length + 1, '\0');
  SendScintilla(SCI_GETTEXT, static_cast<unsigned long>(length + 1), text.data());
  text.resize(length);
  return text;
}

void SourceEditor::setRawText(const QByteArray& text) {
  SendScintilla(SCI_BEGINUNDOACTION);
  SendScintilla(SCI_CLEARALL);
  SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(text.size()), text.constData());
  SendScintilla(SCI_ENDUNDOACTION);
}

int SourceEditor::loadText(const QByteArray& text) {
  loading_ = true;
  SendScintilla(SCI_CLEARALL);
  SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(text.size()), text.constData());
  setEolMode(EolModeOf(text));
  SendScintilla(SCI_EMPTYUNDOBUFFER);
  SendScintilla(SCI_SETSAVEPOINT);
  loading_ = false;
  pendingFrom_ = pendingTo_ = -1;
  return correctAllKeywords();
}

void SourceEditor::noteModification(int position, int type, int length) {
  if (correcting_) return;
  if (type & SC_MOD_DELETETEXT) {
    if (pendingFrom_ < 0) return;
    const auto shift = [&](long& p) {
      if (p > position) p = std::max<long>(position, p - length);
    };
    shift(pendingFrom_);
    shift(pendingTo_);
    return;
  }
  if (!(type & SC_MOD_INSERTTEXT) || loading_ || (type & (SC_PERFORMED_UNDO | SC_PERFORMED_REDO))) return;
  if (pendingFrom_ < 0) {
    pendingFrom_ = position;
    pendingTo_ = position + length;
  } else {
    if (pendingFrom_ >= position) pendingFrom_ += length;
    if (pendingTo_ >= position) pendingTo_ += length;
    pendingFrom_ = std::min<long>(pendingFrom_, position);
    pendingTo_ = std::max<long>(pendingTo_, position + length);
  }
  // Text can be changed only once the editor has finished this change.
  scheduleCorrection();
}

void SourceEditor::scheduleCorrection() {
  if (correctionQueued_) return;
  correctionQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    correctionQueued_ = false;
    correctPendingKeywords();
  });
}

void SourceEditor::correctPendingKeywords() {
  if (pendingFrom_ < 0) return;
  const long from = pendingFrom_, to = pendingTo_;
  pendingFrom_ = pendingTo_ = -1;
  correctRange(from, to, true);
}

int SourceEditor::correctAllKeywords() {
  pendingFrom_ = pendingTo_ = -1;
  return correctRange(0, SendScintilla(SCI_GETTEXTLENGTH), false);
}

// Corrects the keywords of the whole lines that hold [from, to).
int SourceEditor::correctRange(long from, long to, bool sparingCaretWord) {
  const long length = SendScintilla(SCI_GETTEXTLENGTH);
  from = std::clamp<long>(from, 0, length);
  to = std::clamp<long>(to, from, length);
  const long start = SendScintilla(SCI_POSITIONFROMLINE, SendScintilla(SCI_LINEFROMPOSITION, from));
  const long end = SendScintilla(SCI_GETLINEENDPOSITION, SendScintilla(SCI_LINEFROMPOSITION, to));
  if (end <= start) return 0;
  const QByteArray bytes = this->bytes(static_cast<int>(start), static_cast<int>(end));
  const auto words =
      MiscapitalisedKeywords(std::string_view(bytes.constData(), static_cast<std::size_t>(end - start)));
  if (words.empty()) return 0;

  // A correction keeps every length: caret and selection keep their places.
  const long anchor = SendScintilla(SCI_GETANCHOR);
  const long current = SendScintilla(SCI_GETCURRENTPOS);
  int corrected = 0;
  correcting_ = true;
  SendScintilla(SCI_BEGINUNDOACTION);
  for (const auto& word : words) {
    const long wordStart = start + static_cast<long>(word.start);
    const long wordEnd = wordStart + static_cast<long>(word.spelling.size());
    if (sparingCaretWord && anchor == current && current >= wordStart && current <= wordEnd) {
      pendingFrom_ = wordStart;
      pendingTo_ = wordEnd;
      continue;
    }
    SendScintilla(SCI_SETTARGETRANGE, static_cast<unsigned long>(wordStart), wordEnd);
    SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(word.spelling.size()), word.spelling.data());
    ++corrected;
  }
  SendScintilla(SCI_ENDUNDOACTION);
  correcting_ = false;
  SendScintilla(SCI_SETSEL, static_cast<unsigned long>(anchor), current);
  return corrected;
}

void SourceEditor::recolourAll() {
  recolor(0, -1);
}

QPair<int, int> SourceEditor::caret() const {
  int line = 0, column = 0;
  getCursorPosition(&line, &column);
  return {line, column};
}

void SourceEditor::goToLine(int line) {
  const int last = std::max(0, lines() - 1);
  const int target = std::clamp(line - 1, 0, last);
  setCursorPosition(target, 0);
  ensureLineVisible(target);
  setFocus();
}

void SourceEditor::setAssistContext(std::function<AssistContext()> context) {
  delete assist_;
  assist_ = new CodeAssist(this, std::move(context));
}

void SourceEditor::setDiagnostics(const QList<Diagnostic>& diagnostics) {
  diagnostics_ = diagnostics;
  markerDeleteAll(kErrorMarker);
  markerDeleteAll(kWarningMarker);
  const long length = SendScintilla(SCI_GETTEXTLENGTH);
  for (int indicator : {kErrorIndicator, kWarningIndicator}) {
    SendScintilla(SCI_SETINDICATORCURRENT, static_cast<unsigned long>(indicator));
    SendScintilla(SCI_INDICATORCLEARRANGE, 0ul, length);
  }
  for (const Diagnostic& diagnostic : diagnostics_) {
    const int line = diagnostic.line - 1;
    if (line < 0 || line >= lines()) continue;
    const bool error = diagnostic.severity == Severity::Error;
    markerAdd(line, error ? kErrorMarker : kWarningMarker);
    // Under the line's text, from its first character that is not a blank.
    const long start = SendScintilla(SCI_GETLINEINDENTPOSITION, static_cast<unsigned long>(line));
    const long end = SendScintilla(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
    SendScintilla(SCI_SETINDICATORCURRENT,
                  static_cast<unsigned long>(error ? kErrorIndicator : kWarningIndicator));
    if (end > start) SendScintilla(SCI_INDICATORFILLRANGE, static_cast<unsigned long>(start), end - start);
  }
}

QString SourceEditor::toolTipAt(int x, int y) const {
  QStringList parts;
  const long nearest =
      SendScintilla(SCI_POSITIONFROMPOINT, static_cast<unsigned long>(x), static_cast<long>(y));
  const int line =
      static_cast<int>(SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(nearest))) + 1;
  for (const Diagnostic& diagnostic : diagnostics_)
    if (diagnostic.line == line) parts.append(diagnostic.text);
  // Over the text itself: what the word is.
  const long exact =
      SendScintilla(SCI_POSITIONFROMPOINTCLOSE, static_cast<unsigned long>(x), static_cast<long>(y));
  if (exact >= 0 && assist_) {
    const QString hover = assist_->hoverText(exact);
    if (!hover.isEmpty()) parts.append(hover);
  }
  return parts.join(QStringLiteral("\n\n"));
}

void SourceEditor::contextMenuEvent(QContextMenuEvent* event) {
  emit editMenuRequested(event->globalPos());
  event->accept();
}

}  // namespace zub::ide
