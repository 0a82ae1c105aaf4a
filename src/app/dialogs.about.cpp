/*
 * Builds a fixed-size dialog of program and machine facts, with a credits text that is painted
 * into a picture and scrolled. The constructor makes the controls, fills in their texts and then
 * calls PlaceControls, which sets the geometry and goes on to ApplyFonts, which in turn ends in
 * DrawCredits. A change of screen enters this chain at the top, showing or clicking the dialog
 * enters it at ApplyFonts, and new credits only redraw the picture. Font sizes start from
 * fBaseFont each time, so the steps can be repeated without the text growing.
 */
#include "app/dialogs.about.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>

#include <cmath>

#include "app/datamodule.resources.h"
#include "app/module.versioninfo.h"
#include "app/sysinfo.memory.h"
#include "app/sysinfo.os.h"
#include "foundation/ravl.system.h"
#include "foundation/utils.common.h"
#include "foundation/utils.exceptionhandler.h"
#include "foundation/utils.makerpages.h"
#include "platform/localization.h"

namespace qm {

namespace {

// Runs with the program's static initialisation, so the keys exist before a dialog asks for them.
// SafeFormat fills in the %s, so a changed text has to keep it.
const bool cTexts = RegisterSnippets({
    {QStringLiteral("About.Caption"), QStringLiteral("About %s")},
    {QStringLiteral("About.Version"), QStringLiteral("Version %s")},
    {QStringLiteral("About.MemAvailable"), QStringLiteral("Physical memory available to the system:")},
    {QStringLiteral("About.Close"), QStringLiteral("Close")},
});

QString Text(const char* aKey) { return TLocalizationManager::Instance().Text(QString::fromLatin1(aKey)); }

// Gives the total physical memory, not the part that is free at the moment. A failing query
// becomes "N/A" so that the dialog still opens.
QString MemoryText() {
  try {
    return FormatByteSize(static_cast<int64_t>(TSysInfoMemory().Physical().Total));
  } catch (...) {
    return QStringLiteral("N/A");
  }
}

// Rounds halves up: 13 * 1.5 = 19.5 gives 20, 12 * 1.2 = 14.4 gives 14.
int RoundedPixels(double aValue) { return static_cast<int>(std::floor(aValue + 0.5)); }

}  // namespace

TAbstractAboutDialog::TAbstractAboutDialog(QWidget* aOwner) : TBVBaseForm(aOwner) {
  setObjectName(QStringLiteral("TAbstractAboutDialog"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  SetupFormFontAndColor(this);
  // Taken after the form's font is set up, as the unscaled start for ApplyFonts and DrawCredits.
  fBaseFont = font();

  pnlBackground = new QWidget(this);
  pnlBackground->setObjectName(QStringLiteral("pnlBackground"));
  pnlBackground->setAutoFillBackground(true);
  QPalette palette = pnlBackground->palette();
  // The panel takes the colour of text fields; DrawCredits fills its picture with the same colour
  // so that no edge shows.
  palette.setColor(QPalette::Window, palette.color(QPalette::Base));
  pnlBackground->setPalette(palette);

  imgHeader = new QLabel(pnlBackground);
  imgHeader->setObjectName(QStringLiteral("imgHeader"));
  imgHeader->setScaledContents(true);
  lblAppName = new QLabel(pnlBackground);
  lblAppName->setObjectName(QStringLiteral("lblAppName"));
  lblVersion = new QLabel(pnlBackground);
  lblVersion->setObjectName(QStringLiteral("lblVersion"));
  lblCopyright = new QLabel(pnlBackground);
  lblCopyright->setObjectName(QStringLiteral("lblCopyright"));
  llblDomainName = new QLabel(pnlBackground);
  llblDomainName->setObjectName(QStringLiteral("llblDomainName"));
  llblDomainName->setTextFormat(Qt::RichText);
  // The label must not open the link itself, as it would then not emit linkActivated, which is
  // handled below.
  llblDomainName->setOpenExternalLinks(false);
  pnlCredits = new QScrollArea(pnlBackground);
  pnlCredits->setObjectName(QStringLiteral("pnlCredits"));
  pnlCredits->setFrameShape(QFrame::Panel);
  pnlCredits->setFrameShadow(QFrame::Sunken);
  // Made without a parent because setWidget hands it to the scroll area, which then owns it.
  imgCredits = new QLabel();
  imgCredits->setObjectName(QStringLiteral("imgCredits"));
  imgCredits->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  pnlCredits->setWidget(imgCredits);
  // The label keeps the size DrawCredits gives it; a height above the viewport's is what makes the
  // area scroll.
  pnlCredits->setWidgetResizable(false);
  lblWinVersion = new QLabel(pnlBackground);
  lblWinVersion->setObjectName(QStringLiteral("lblWinVersion"));
  lblMemAvailable = new QLabel(pnlBackground);
  lblMemAvailable->setObjectName(QStringLiteral("lblMemAvailable"));
  lblMemory = new QLabel(pnlBackground);
  lblMemory->setObjectName(QStringLiteral("lblMemory"));
  lblMemory->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  sbCrash = new QPushButton(QStringLiteral("Crash"), pnlBackground);
  sbCrash->setObjectName(QStringLiteral("sbCrash"));
  sbCrash->setFlat(true);
  QFont crashFont = sbCrash->font();
  crashFont.setBold(true);
  sbCrash->setFont(crashFont);
  QPalette crashPalette = sbCrash->palette();
  crashPalette.setColor(QPalette::ButtonText, QColor(128, 0, 0));
  sbCrash->setPalette(crashPalette);
  sbCrash->hide();
  btnClose = new QPushButton(this);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  btnClose->setDefault(true);

  const TVersionInfo& version = ModuleVersionInfo();
  SetCaption(SafeFormat(Text("About.Caption"), {version.ProductName}));
  lblAppName->setText(version.ProductName);
  const TVersionRec& v = version.FileVersionEx;
  lblVersion->setText(SafeFormat(Text("About.Version"),
                                 {SafeFormat(QStringLiteral("%d.%d.%d.%d (%s)"),
                                             {v.Major, v.Minor, v.Release, v.Build, QStringLiteral("64-bit")})}));
  lblCopyright->setText(version.LegalCopyright);
  // The maker's web site, when its address is configured.
  const QString site = MakerWebPageAddress(TMakerWebPage::wpHome, false);
  // Only the host is shown, while the link carries the full address. Without an address the label
  // is hidden; it is the last of the centred labels, so no gap opens between the others.
  const QString shown = QUrl(site).host();
  llblDomainName->setText(
      site.isEmpty() ? QString()
                     : QStringLiteral("<a href=\"%1\">%2</a>").arg(site.toHtmlEscaped(), shown.toHtmlEscaped()));
  llblDomainName->setVisible(!site.isEmpty());
  lblWinVersion->setText(TSysInfoOS::OneLineDescription());
  lblMemAvailable->setText(Text("About.MemAvailable"));
  lblMemory->setText(MemoryText());
  btnClose->setText(Text("About.Close"));

  connect(btnClose, &QPushButton::clicked, this, [this] { done(static_cast<int>(QDialog::Accepted)); });
  connect(llblDomainName, &QLabel::linkActivated, this, [](const QString&) {
    OpenMakerWebPage(TMakerWebPage::wpHome, false);
  });
  connect(sbCrash, &QPushButton::clicked, this, [] {
    // The exception takes the path of every unhandled one, without leaving
    // through the event loop.
    try {
      throw Exception(QStringLiteral("We hope you enjoyed clicking this crash button"));
    } catch (...) {
      // std::current_exception() is only set inside a handler, hence the throw and catch on the
      // spot.
      TExceptionHandler::HandleApplicationException(std::current_exception());
    }
  });
  // Comes after the texts are set, because the labels are sized to their contents.
  PlaceControls();
  (void)cTexts;
}

// All measures are for 96 ppi and are scaled here: at 144 ppi the width of 556 becomes 834. The
// height of 468 is the panel's 434 plus a strip of 34 for the close button.
void TAbstractAboutDialog::PlaceControls() {
  const int ppi = FormPPI(this);
  const auto s = [ppi](int aValue) { return ScaleByPPI(aValue, ppi); };
  setFixedSize(s(556), s(468));
  pnlBackground->setGeometry(0, 0, s(556), s(434));
  imgHeader->setGeometry(0, 0, s(556), s(120));
  // Needs the geometry set just before, since the picture is requested in the label's size and at
  // the screen's pixel ratio.
  imgHeader->setPixmap(TResourceModule::HeaderPicture(imgHeader->size(), devicePixelRatioF()));
  pnlCredits->setGeometry(s(20), s(232), s(516), s(140));
  lblWinVersion->setGeometry(s(20), s(382), s(516), s(18));
  lblMemAvailable->setGeometry(s(20), s(404), s(300), s(18));
  lblMemory->setGeometry(s(320), s(404), s(216), s(18));
  sbCrash->setGeometry(s(466), s(130), s(70), s(24));
  btnClose->resize(s(75), s(25));
  // Centres the button in the strip below the panel: at 96 ppi 434 + (34 - 25) / 2 = 438. Its x
  // follows in ApplyFonts.
  btnClose->move(btnClose->x(), s(434) + (s(34) - s(25)) / 2);
  ApplyFonts();
}

void TAbstractAboutDialog::ApplyFonts() {
  // QFontInfo gives the pixel size in use even when the font was set in points, where
  // QFont::pixelSize() would answer -1.
  const int base = QFontInfo(fBaseFont).pixelSize();
  QFont name = fBaseFont;
  name.setPixelSize(RoundedPixels(base * 1.5));
  name.setBold(true);
  lblAppName->setFont(name);
  QFont larger = fBaseFont;
  larger.setPixelSize(RoundedPixels(base * 1.2));
  lblVersion->setFont(larger);
  lblCopyright->setFont(larger);
  const int ppi = FormPPI(this);
  int y = ScaleByPPI(128, ppi);
  // Stacks the labels from 128 downwards with gaps of 4, both scaled. Each is fitted to its text
  // first, since centring needs the final width.
  for (QLabel* label : {lblAppName, lblVersion, lblCopyright, llblDomainName}) {
    label->adjustSize();
    label->move(width() / 2 - label->width() / 2, y);
    y += label->height() + ScaleByPPI(4, ppi);
  }
  btnClose->move(width() / 2 - btnClose->width() / 2, btnClose->y());
  DrawCredits();
}

void TAbstractAboutDialog::SetCredits(const QString& aCredits) {
  fCredits = aCredits;
  DrawCredits();
}

void TAbstractAboutDialog::DrawCredits() {
  QFont font(QStringLiteral("Arial"));
  // Four fifths of the base size: 9 pt gives 7.2 and so 7. The lower bound of 1 matters when the
  // base font has no point size and pointSizeF() is -1.
  font.setPointSize(std::max(1, RoundedPixels(fBaseFont.pointSizeF() * 0.8)));
  font.setStyleStrategy(QFont::NoAntialias);
  const int width = pnlCredits->viewport()->width();
  const QFontMetrics metrics(font);
  const int height =
      fCredits.isEmpty() ? 0 : metrics.boundingRect(QRect(0, 0, width, 100000), Qt::AlignLeft | Qt::AlignTop, fCredits).height();
  // Nothing can be painted on a picture without an area, so empty credits clear the label instead.
  if (height <= 0 || width <= 0) {
    imgCredits->setPixmap(QPixmap());
    imgCredits->resize(width, 0);
    return;
  }
  const qreal ratio = devicePixelRatioF();
  // The picture is made in device pixels and told its ratio, so painting goes on in logical units:
  // 500 wide at ratio 1.5 holds 750 pixels.
  QPixmap picture(QSize(width, height) * ratio);
  picture.setDevicePixelRatio(ratio);
  picture.fill(pnlBackground->palette().color(QPalette::Window));
  QPainter painter(&picture);
  painter.setFont(font);
  painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
  painter.drawText(QRect(0, 0, width, height), Qt::AlignLeft | Qt::AlignTop, fCredits);
  // Painting has to end before the picture is handed to the label.
  painter.end();
  imgCredits->setPixmap(picture);
  imgCredits->resize(width, height);
}

void TAbstractAboutDialog::showEvent(QShowEvent* aEvent) {
  TBVBaseForm::showEvent(aEvent);
  ApplyFonts();
}

void TAbstractAboutDialog::mousePressEvent(QMouseEvent* aEvent) {
  TBVBaseForm::mousePressEvent(aEvent);
  ApplyFonts();
}

bool TAbstractAboutDialog::event(QEvent* aEvent) {
  const bool result = TBVBaseForm::event(aEvent);
  // Moved to a monitor of another density: fonts and credits at the new size.
  if (aEvent->type() == QEvent::ScreenChangeInternal) PlaceControls();
  return result;
}

// Counts how far the crash sequence has come: the first digit sets 1, and any other key, even one
// without text such as Shift, sets 0. So 4, 4, 2 still shows the button, but 4, 5, 2 does not. The
// test must come before the count is updated. The base class gets the key in every case, so its
// own key handling goes on.
void TAbstractAboutDialog::keyPressEvent(QKeyEvent* aEvent) {
  const QString text = aEvent->text();
  const QChar key = text.isEmpty() ? QChar() : text.front();
  if (key == QLatin1Char(cCrashSecondDigit) && fCrashCount == 1) sbCrash->show();
  fCrashCount = key == QLatin1Char(cCrashFirstDigit) ? 1 : 0;
  TBVBaseForm::keyPressEvent(aEvent);
}

}  // namespace qm
