#pragma once
// The program's multi-line text boxes. Qt 6.4's text control dies on a paste
// of mime data without a single format (X11's clipboard with no owner, an
// empty primary selection under the middle button): every paste (the keys,
// the context menu, the middle button) ends in insertFromMimeData, which
// these refuse such data. Each box the program makes is one of these or
// derives from one.
#include <QPlainTextEdit>
#include <QTextBrowser>

class QMimeData;

namespace qm {

// Whether a paste of aSource has anything a text box could insert.
bool HasPasteContent(const QMimeData* aSource);

class TPlainTextBox : public QPlainTextEdit {
  Q_OBJECT

 public:
  using QPlainTextEdit::QPlainTextEdit;

 protected:
  void insertFromMimeData(const QMimeData* aSource) override;
};

// A read-only browser takes no paste anyway; it is guarded all the same, so
// that no text box of the program is left open to it once it is made
// editable.
class TTextBrowserBox : public QTextBrowser {
  Q_OBJECT

 public:
  using QTextBrowser::QTextBrowser;

 protected:
  void insertFromMimeData(const QMimeData* aSource) override;
};

}  // namespace qm
