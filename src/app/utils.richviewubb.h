#pragma once
// The small square-bracket markup of the program's formatted texts (the
// welcome text): [br], [li], [hr], [h1]..[/h1], [h2]..[/h2], [a=target]..[/a],
// [j=name]..[/j] (a jump to one of the program's own commands, target
// "$name") and [control=name]. The parser fills a TRichContent, which a
// dialog turns into its view.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace qm {

class TStringStack {
 public:
  void Push(const QString& aItem) { fItems.append(aItem); }
  // The top item, removed; empty when the stack is empty.
  QString Pop() { return fItems.isEmpty() ? QString() : fItems.takeLast(); }
  QString Peek() const { return fItems.isEmpty() ? QString() : fItems.last(); }
  bool Empty() const { return fItems.isEmpty(); }
  void Clear() { fItems.clear(); }

 private:
  QStringList fItems;
};

// One piece of a line: text in a style (a link when LinkNo >= 0), a rule, or
// an embedded control.
struct TRichItem {
  enum TKind { ikText, ikRule, ikControl };
  TKind Kind = ikText;
  QString Text;
  int Style = 0;
  int LinkNo = -1;
  QWidget* Control = nullptr;
};

struct TRichLine {
  QList<TRichItem> Items;
};

// What the parser builds: lines of items, and the running link number.
class TRichContent {
 public:
  void Clear();
  // A new line (true) or the current one continued.
  void AddText(const QString& aText, int aStyle, bool aNewLine, int aLinkNo = -1);
  void AddRule();
  void AddControl(QWidget* aControl, bool aNewLine);

  const QList<TRichLine>& Lines() const { return fLines; }
  // The lines as plain text, one per line (tests and accessibility).
  QStringList PlainLines() const;
  // Every link's text and number, in order.
  int LinkCount() const { return fLinkCount; }
  int NextLinkNo() const { return fLinkCount; }
  void TakeLinkNo() { ++fLinkCount; }

 private:
  TRichLine& Current(bool aNewLine);
  QList<TRichLine> fLines;
  int fLinkCount = 0;
};

class TRichUBBParser {
 public:
  using TOnNeedControl = std::function<QWidget*(const QString& aName)>;
  using TOnRegisterURL = std::function<void(int aLinkNo, const QString& aTarget)>;

  explicit TRichUBBParser(TRichContent& aView) : fRichView(aView) {}

  void LoadFromString(const QString& aMarkup) { fContent = aMarkup; }
  void Parse();

  TOnNeedControl OnNeedControl;
  TOnRegisterURL OnRegisterURL;

 private:
  void AddText(const QString& aText, int aStyle, int aLinkNo = -1);
  void OpenElement(const QString& aTag);
  void CloseElement(const QString& aTag);

  TRichContent& fRichView;
  QString fContent;
  TStringStack fStack;
  QString fBuffer;
  bool fElemOpen = false;
  bool fNeedNewline = true;
};

// Whether a link target may be opened: http, https and mailto addresses,
// and the program's own jumps ("$name").
bool IsAllowedLinkTarget(const QString& aTarget);

}  // namespace qm
