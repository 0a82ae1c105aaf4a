#pragma once
// A dialog around a formatted text of the program's markup: it builds the
// view from the markup, sizes itself to the content and follows the links.
// Links open only http, https and mailto targets and the program's own jumps.
#include <QStringList>

#include "app/utils.richviewubb.h"
#include "foundation/gui/forms.bvbase.h"

class QLabel;
class QTextBrowser;
class QVBoxLayout;

namespace qm {

class TRichViewDialog : public TBVBaseForm {
  Q_OBJECT

 public:
  explicit TRichViewDialog(QWidget* aOwner = nullptr);

  // Opens a web or mail address with the desktop; other targets are refused.
  virtual void OpenURL(const QString& aTarget);
  // The program's own jumps; nothing here.
  virtual void JumpTo(const QString& aName);
  // The markup; nothing here.
  virtual void GetContent(QString& aMarkup);

  void LanguageChanged(QObject* aSender) override;

  // Rebuilds the view from GetContent.
  void BuildContent();
  // A used link: below the count of targets and not empty, "$name" goes to
  // JumpTo, anything else to OpenURL.
  void LinkUsed(int aLinkNo);

  const QStringList& URLs() const { return fURLs; }
  const TRichContent& Content() const { return fContent; }
  QTextBrowser* View() const { return rvContent; }

  // The view's HTML for a content (styles from the resource module, scaled by
  // aScale).
  static QString ContentHtml(const TRichContent& aContent, double aScale);

 protected:
  void showEvent(QShowEvent* aEvent) override;
  bool event(QEvent* aEvent) override;
  void FitHeight();

  QWidget* pnlBackground = nullptr;
  QLabel* imgHeader = nullptr;
  QTextBrowser* rvContent = nullptr;
  QVBoxLayout* fBottom = nullptr;

 private:
  QStringList fURLs;
  TRichContent fContent;
  bool fFitted = false;
};

}  // namespace qm
