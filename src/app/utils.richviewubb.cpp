/*
 * Turns text with square-bracket tags into lines of styled items, links, rules and controls. Parse
 * scans once: at "[" it takes the text collected so far, and at "]" it opens or closes an element.
 * Text inside an open element waits in fBuffer until its closing tag decides the style. Line
 * breaks are lazy: fNeedNewline is only noted, and the next item added starts the line.
 */
#include "app/utils.richviewubb.h"

#include <QUrl>

namespace qm {

// ---- TRichContent -----------------------------------------------------------

void TRichContent::Clear() {
  fLines.clear();
  fLinkCount = 0;
}

TRichLine& TRichContent::Current(bool aNewLine) {
  // Empty content gets a first line even when none was asked for, so last() is valid. The
  // reference holds only until another line is appended.
  if (aNewLine || fLines.isEmpty()) fLines.append(TRichLine());
  return fLines.last();
}

void TRichContent::AddText(const QString& aText, int aStyle, bool aNewLine, int aLinkNo) {
  TRichItem item;
  item.Text = aText;
  item.Style = aStyle;
  item.LinkNo = aLinkNo;
  Current(aNewLine).Items.append(item);
}

void TRichContent::AddRule() {
  TRichItem item;
  item.Kind = TRichItem::ikRule;
  Current(true).Items.append(item);
}

void TRichContent::AddControl(QWidget* aControl, bool aNewLine) {
  TRichItem item;
  item.Kind = TRichItem::ikControl;
  item.Control = aControl;
  Current(aNewLine).Items.append(item);
}

QStringList TRichContent::PlainLines() const {
  // Gives one string per line, so indexes match fLines; a line holding just a control becomes an
  // empty string.
  QStringList lines;
  for (const TRichLine& line : fLines) {
    QString text;
    for (const TRichItem& item : line.Items) {
      if (item.Kind == TRichItem::ikText) text += item.Text;
      if (item.Kind == TRichItem::ikRule) text += QStringLiteral("----");
    }
    lines << text;
  }
  return lines;
}

// ---- TRichUBBParser ---------------------------------------------------------

void TRichUBBParser::AddText(const QString& aText, int aStyle, int aLinkNo) {
  // Must return before fNeedNewline is cleared, or an empty text would swallow a pending line
  // break.
  if (aText.isEmpty()) return;
  const bool newLine = fNeedNewline;
  fNeedNewline = false;
  fRichView.AddText(aText, aStyle, newLine, aLinkNo);
}

void TRichUBBParser::OpenElement(const QString& aTag) {
  // Lower case is used only to recognise tags with a value; the value is cut from aTag, so a link
  // target keeps its case. Tags without a value must be in lower case.
  const QString lower = aTag.toLower();
  if (lower.startsWith(QLatin1String("a="))) {
    // The target goes below the tag name, and CloseElement relies on that order when it pops the
    // name first.
    fStack.Push(aTag.mid(2));
    fStack.Push(QStringLiteral("a"));
    fElemOpen = true;
  } else if (lower.startsWith(QLatin1String("j="))) {
    // The "$" tells these targets from URLs; IsAllowedLinkTarget tests for it.
    fStack.Push(QLatin1Char('$') + aTag.mid(2));
    fStack.Push(QStringLiteral("j"));
    fElemOpen = true;
  } else if (lower.startsWith(QLatin1String("control="))) {
    if (OnNeedControl) {
      if (QWidget* control = OnNeedControl(aTag.mid(8))) {
        fRichView.AddControl(control, fNeedNewline);
        fNeedNewline = false;
      }
    }
  } else if (aTag == QLatin1String("br")) {
    // A break already pending means an empty line, which needs an item to exist. "a[br][br]b"
    // gives the lines "a", " " and "b".
    if (fNeedNewline) AddText(QStringLiteral(" "), 0);
    fNeedNewline = true;
  } else if (aTag == QLatin1String("li")) {
    fNeedNewline = true;
    AddText(QStringLiteral("\u2022 "), 0);
  } else if (aTag == QLatin1String("hr")) {
    fRichView.AddRule();
    fNeedNewline = true;
  } else {
    fStack.Push(aTag);
    fElemOpen = true;
  }
}

void TRichUBBParser::CloseElement(const QString& aTag) {
  fElemOpen = false;
  if (aTag == QLatin1String("a") || aTag == QLatin1String("j")) {
    fStack.Pop();
    const QString target = fStack.Pop();
    // Read once, so the text item and OnRegisterURL get the same number; TakeLinkNo comes after
    // both.
    const int linkNo = fRichView.NextLinkNo();
    AddText(fBuffer, 4, linkNo);
    if (OnRegisterURL) OnRegisterURL(linkNo, target);
    fRichView.TakeLinkNo();
  } else if (aTag == QLatin1String("h1") || aTag == QLatin1String("h2")) {
    AddText(fBuffer, aTag == QLatin1String("h1") ? 1 : 2);
    fStack.Pop();
  }
}

void TRichUBBParser::Parse() {
  fRichView.Clear();
  fStack.Clear();
  fBuffer.clear();
  fElemOpen = false;
  QString content = fContent;
  // The pair has to be replaced before the single "\n", or a stray "\r" would remain in the text.
  content.replace(QStringLiteral("\r\n"), QStringLiteral("[br]"));
  content.replace(QStringLiteral("\n"), QStringLiteral("[br]"));
  fNeedNewline = true;
  qsizetype textStart = 0;
  for (qsizetype i = 0; i < content.size(); ++i) {
    const QChar c = content[i];
    if (c == QLatin1Char('[')) {
      fBuffer = content.mid(textStart, i - textStart);
      // For "[h1]Hi[/h1]", "Hi" is held back here, and CloseElement adds it with style 1.
      if (!fElemOpen) AddText(fBuffer, 0);
      // Points at the bracket itself, so a tag that is never closed ends up in rest and is shown
      // as text.
      textStart = i;
    } else if (c == QLatin1Char(']')) {
      const QString tag = content.mid(textStart + 1, i - textStart - 1);
      if (tag.startsWith(QLatin1Char('/')))
        CloseElement(tag.mid(1));
      else
        OpenElement(tag);
      textStart = i + 1;
    }
  }
  const QString rest = content.mid(textStart);
  if (!rest.trimmed().isEmpty()) AddText(rest, 0);
}

bool IsAllowedLinkTarget(const QString& aTarget) {
  // A "$" target needs at least one character after the sign. Other targets must be a mailto with
  // an address part, or http or https with a host; relative links have no scheme and are refused.
  if (aTarget.startsWith(QLatin1Char('$'))) return aTarget.size() > 1;
  const QUrl url(aTarget, QUrl::StrictMode);
  if (!url.isValid()) return false;
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("mailto")) return !url.path().isEmpty();
  return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

}  // namespace qm
