/*
 * Turns markup into HTML for a text browser and fits the dialog's height to the result.
 * BuildContent asks the virtual GetContent for the markup, parses it into fContent and collects
 * the link targets in fURLs. The HTML holds only link numbers, so a click comes back as a number,
 * and LinkUsed looks up the target and passes it to JumpTo or OpenURL. The constructor does not
 * build the content; a derived class calls BuildContent when its GetContent is ready.
 */
#include "app/dialogs.richview.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QtMath>

#include "app/datamodule.resources.h"
#include "foundation/ravl.system.h"
#include "platform/widgets/textboxes.h"

namespace qm {

namespace {

// Links are written as this scheme and a number, such as "qmlink:3"; the click handler ignores
// anchors of other schemes.
constexpr const char* cLinkScheme = "qmlink";

// Sizes are rounded to whole points: 9 pt at scale 1.25 is 11.25 and becomes 11. "none" is written
// out because links would otherwise get the view's own underline.
QString StyleCss(const TRichTextStyle& aStyle, double aScale) {
  QString css = QStringLiteral("font-size:%1pt;color:%2;").arg(qRound(aStyle.Size * aScale)).arg(aStyle.Color.name());
  if (!aStyle.FontName.isEmpty()) css += QStringLiteral("font-family:'%1';").arg(aStyle.FontName.toHtmlEscaped());
  if (aStyle.Bold) css += QStringLiteral("font-weight:bold;");
  if (aStyle.Italic) css += QStringLiteral("font-style:italic;");
  css += aStyle.Underline ? QStringLiteral("text-decoration:underline;") : QStringLiteral("text-decoration:none;");
  return css;
}

// Works without a resource module by using a default one. An index out of range falls back to
// style 0, so the list must hold at least one style.
TRichTextStyle StyleOf(int aIndex) {
  static const TResourceModule fallback;
  const TResourceModule* module = ResourceModule() ? ResourceModule() : &fallback;
  if (aIndex < 0 || aIndex >= static_cast<int>(module->rvStyleGlobal.TextStyles.size())) aIndex = 0;
  return module->rvStyleGlobal.TextStyles[static_cast<size_t>(aIndex)];
}

}  // namespace

TRichViewDialog::TRichViewDialog(QWidget* aOwner) : TBVBaseForm(aOwner) {
  setObjectName(QStringLiteral("TRichViewDialog"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  SetupFormFontAndColor(this);
  const int ppi = FormPPI(this);
  resize(ScaleByPPI(560, ppi), ScaleByPPI(472, ppi));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  pnlBackground = new QWidget(this);
  pnlBackground->setObjectName(QStringLiteral("pnlBackground"));
  pnlBackground->setAutoFillBackground(true);
  QPalette palette = pnlBackground->palette();
  palette.setColor(QPalette::Window, palette.color(QPalette::Base));
  pnlBackground->setPalette(palette);
  auto* inner = new QVBoxLayout(pnlBackground);
  inner->setContentsMargins(0, 0, 0, 0);
  imgHeader = new QLabel(pnlBackground);
  imgHeader->setObjectName(QStringLiteral("imgHeader"));
  imgHeader->setFixedHeight(ScaleByPPI(120, ppi));
  imgHeader->setScaledContents(true);
  imgHeader->setPixmap(TResourceModule::HeaderPicture(QSize(ScaleByPPI(560, ppi), ScaleByPPI(120, ppi)),
                                                      devicePixelRatioF()));
  inner->addWidget(imgHeader);
  rvContent = new TTextBrowserBox(pnlBackground);
  rvContent->setObjectName(QStringLiteral("rvContent"));
  // Keeps the browser from loading the link as a document; the click only arrives as
  // anchorClicked.
  rvContent->setOpenLinks(false);
  rvContent->setOpenExternalLinks(false);
  rvContent->setFrameShape(QFrame::NoFrame);
  // Without a scroll bar the viewport keeps its full width, on which FitHeight bases the line
  // breaks.
  rvContent->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  rvContent->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  rvContent->document()->setDocumentMargin(ScaleByPPI(10, ppi));
  inner->addWidget(rvContent, 1);
  layout->addWidget(pnlBackground, 1);
  // Left empty here, for derived classes to add their controls below the text.
  fBottom = new QVBoxLayout();
  fBottom->setContentsMargins(ScaleByPPI(8, ppi), ScaleByPPI(6, ppi), ScaleByPPI(8, ppi), ScaleByPPI(8, ppi));
  layout->addLayout(fBottom);
  connect(rvContent, &QTextBrowser::anchorClicked, this, [this](const QUrl& aUrl) {
    if (aUrl.scheme() == QLatin1String(cLinkScheme)) LinkUsed(aUrl.path().toInt());
  });
}

void TRichViewDialog::OpenURL(const QString& aTarget) {
  // Targets with "$" are the program's own jumps and are kept from the desktop even when OpenURL
  // is called directly.
  if (!IsAllowedLinkTarget(aTarget) || aTarget.startsWith(QLatin1Char('$'))) return;
  TSystemUtils::LaunchFile(aTarget);
}

void TRichViewDialog::JumpTo(const QString&) {}

void TRichViewDialog::GetContent(QString& aMarkup) { aMarkup.clear(); }

void TRichViewDialog::LanguageChanged(QObject* aSender) {
  TBVBaseForm::LanguageChanged(aSender);
  BuildContent();
}

QString TRichViewDialog::ContentHtml(const TRichContent& aContent, double aScale) {
  QString html = QStringLiteral("<html><body style=\"%1\">").arg(StyleCss(StyleOf(0), aScale));
  for (const TRichLine& line : aContent.Lines()) {
    // A rule counts only when it is alone on its line; beside other items it is skipped below.
    if (line.Items.size() == 1 && line.Items.first().Kind == TRichItem::ikRule) {
      html += QStringLiteral("<hr/>");
      continue;
    }
    html += QStringLiteral("<p style=\"margin:0; white-space:pre-wrap\">");
    for (const TRichItem& item : line.Items) {
      if (item.Kind != TRichItem::ikText) continue;
      // A blank line keeps its height.
      const QString text = item.Text.trimmed().isEmpty() ? QStringLiteral("&nbsp;") : item.Text.toHtmlEscaped();
      // The two values go in with one arg() call, so a "%2" in the text itself is not taken for a
      // place to fill. The link below adds the finished span last for the same reason.
      const QString span = QStringLiteral("<span style=\"%1\">%2</span>").arg(StyleCss(StyleOf(item.Style), aScale), text);
      // A negative number means plain text. The anchor repeats the style so that the link shows
      // its colour instead of the default one.
      if (item.LinkNo >= 0)
        html += QStringLiteral("<a href=\"%1:%2\" style=\"%3\">%4</a>")
                    .arg(QLatin1String(cLinkScheme)).arg(item.LinkNo).arg(StyleCss(StyleOf(item.Style), aScale), span);
      else
        html += span;
    }
    html += QStringLiteral("</p>");
  }
  html += QStringLiteral("</body></html>");
  return html;
}

void TRichViewDialog::BuildContent() {
  fURLs.clear();
  fContent.Clear();
  TRichUBBParser parser(fContent);
  // The position in fURLs must equal the link number. If the first number reported is 2, two empty
  // entries go in before it; LinkUsed ignores those.
  parser.OnRegisterURL = [this](int aLinkNo, const QString& aTarget) {
    while (fURLs.size() < aLinkNo) fURLs.append(QString());
    fURLs.insert(aLinkNo, aTarget);
  };
  try {
    QString markup;
    GetContent(markup);
    parser.LoadFromString(markup);
    parser.Parse();
  } catch (...) {
    // What was parsed is shown all the same.
  }
  const int screenPPI = ScreenPPI();
  // Only the ratio of the form's density to the screen's counts: 144 against 96 gives 1.5. An
  // unknown screen density leaves the sizes unscaled.
  const double scale = screenPPI > 0 ? static_cast<double>(FormPPI(this)) / screenPPI : 1.0;
  rvContent->setHtml(ContentHtml(fContent, scale));
  // A hidden dialog is fitted in showEvent; a visible one at once.
  fFitted = false;
  if (isVisible()) FitHeight();
}

void TRichViewDialog::LinkUsed(int aLinkNo) {
  if (aLinkNo < 0 || aLinkNo >= fURLs.size()) return;
  // The "$" is cut off before the jump, so "$help" reaches JumpTo as "help".
  const QString target = fURLs[aLinkNo];
  if (target.isEmpty()) return;
  if (target.startsWith(QLatin1Char('$')))
    JumpTo(target.mid(1));
  else
    OpenURL(target);
}

void TRichViewDialog::showEvent(QShowEvent* aEvent) {
  TBVBaseForm::showEvent(aEvent);
  if (!fFitted) FitHeight();
}

bool TRichViewDialog::event(QEvent* aEvent) {
  const bool result = TBVBaseForm::event(aEvent);
  // Another density: the styles are scaled again and the content rebuilt.
  if (aEvent->type() == QEvent::ScreenChangeInternal &&
      isVisible())
    BuildContent();
  return result;
}

// Searches for the height in steps of 10 and then adds 20 for room. With a height of 472, 140 of
// it outside the viewport, and content of 400, it grows to 542 and ends at 562. With content of
// 200 it shrinks to 332, one step too far, and the second loop takes it back to 342, so 362.
// Because the flag is set here, showing the dialog again does not resize it until the content is
// rebuilt.
void TRichViewDialog::FitHeight() {
  fFitted = true;
  const int ppi = FormPPI(this);
  const int minimum = ScaleByPPI(300, ppi);
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  const int maximum = screen ? screen->availableGeometry().height() - 100 : 2000;
  // The height the content needs beside what the rest of the dialog takes.
  rvContent->document()->setTextWidth(rvContent->viewport()->width());
  const int needed = qCeil(rvContent->document()->size().height());
  // What the header, the bottom row and the margins take; it stays the same while the height
  // changes.
  const int chrome = height() - rvContent->viewport()->height();
  int target = height();
  while (needed <= target - chrome && target > minimum) target -= 10;
  while (needed > target - chrome && target < maximum) target += 10;
  target += 20;
  resize(width(), target);
}

}  // namespace qm
