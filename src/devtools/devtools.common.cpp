/*
 * Gives the developer tools their number formatting, output folder, text file writing, Esc check
 * and busy cursor. Both SaveUtf8 overloads and SaveAnsi end in SaveBytes, so text is encoded in
 * memory first and written in one go. EscapeCheck returns a function that a tool calls between
 * units of work and that throws when Esc was pressed.
 */
#include "devtools/devtools.common.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>

#include "foundation/utils.ansi.h"
#include "foundation/utils.safefile.h"
#include "platform/folders.h"

namespace qm::devtools {

QString FormatInvariant(const char* aFormat, std::initializer_list<TFormatArg> aArgs) {
  return Format(QString::fromLatin1(aFormat), aArgs, InvariantFormatSettings());
}

QString TimeStamp(const QDateTime& aTime) { return aTime.toString(QStringLiteral("yyyyMMdd-HHmmss")); }

QString OutputFolder(const QString& aSub) {
  // Private to the user: reports name fonts and folders of their work.
  QString folder = QDir(platform::StateHome()).filePath(QStringLiteral("quillmark/devtools"));
  // aSub is appended before the folder is created, so the private folder check applies to the full
  // path.
  if (!aSub.isEmpty()) folder = QDir(folder).filePath(aSub);
  if (!platform::EnsurePrivateFolder(folder))
    throw Exception(QStringLiteral("The folder %1 cannot be created as a private folder.").arg(folder));
  return folder;
}

namespace {

void SaveBytes(const QString& aFileName, const QByteArray& aBytes) {
  SaveFileSafely(aFileName, [&](TStream& aStream) { aStream.WriteBuffer(aBytes.constData(), aBytes.size()); });
}

// The last line gets a line feed too: "a" and "b" give "a\nb\n", and an empty list gives an empty
// text.
QString JoinText(const QStringList& aLines) {
  QString text;
  for (const QString& line : aLines) text += line + QLatin1Char('\n');
  return text;
}

// Notes Esc and swallows every other user input while a tool runs.
class TEscapeFilter : public QObject {
 public:
  bool Escaped = false;

 protected:
  // Returning true stops the event here. The key is only noted, because an exception must not pass
  // through Qt's event delivery; EscapeCheck throws once processEvents has returned.
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override {
    switch (aEvent->type()) {
      case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(aEvent)->key() == Qt::Key_Escape) Escaped = true;
        return true;
      case QEvent::KeyRelease:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::Shortcut:
      case QEvent::ShortcutOverride:
        return true;
      // Paint, timer and other events go through, which keeps the window drawn during a run.
      default:
        return QObject::eventFilter(aWatched, aEvent);
    }
  }
};

}  // namespace

void SaveUtf8(const QString& aFileName, const QString& aText) {
  SaveBytes(aFileName, QByteArray("\xEF\xBB\xBF") + aText.toUtf8());
}

void SaveUtf8(const QString& aFileName, const QStringList& aLines) { SaveUtf8(aFileName, JoinText(aLines)); }

void SaveAnsi(const QString& aFileName, const QStringList& aLines) {
  SaveBytes(aFileName, StringToAnsi(JoinText(aLines)));
}

TCheckAbort EscapeCheck() {
  return [] {
    // The filter lives for this one call and is removed before the throw, so input works normally
    // again after an abort.
    TEscapeFilter filter;
    qApp->installEventFilter(&filter);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    qApp->removeEventFilter(&filter);
    if (filter.Escaped) throw EDevToolAbort(QStringLiteral("Aborted"));
  };
}

// Qt keeps override cursors on a stack, so nested objects work as long as each push has its pop; a
// copy would pop twice.
TBusyCursor::TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
TBusyCursor::~TBusyCursor() { QApplication::restoreOverrideCursor(); }

}  // namespace qm::devtools
