/*
 * Gives forms and frames their translation life cycle, and holds the font, scaling and spin box
 * helpers that dialogs share. AfterConstruction, called by the factory or by the first Polish
 * event, translates the object and subscribes it; fLocalized makes that happen once and tells the
 * destructor whether there is anything to undo. The scaling helpers treat 96 pixels per inch as
 * 100 %.
 */
#include "foundation/gui/forms.bvbase.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFontDatabase>
#include <QLineEdit>
#include <QLocale>
#include <QPalette>
#include <QScreen>
#include <QSpinBox>

#include <cmath>

#include "platform/localization.h"

namespace qm {

// ---- TBVBaseForm ------------------------------------------------------------

TBVBaseForm::TBVBaseForm(QWidget* aOwner) : QDialog(aOwner) {}

// The subscribed callback captures this, so it has to be removed before the object is gone.
TBVBaseForm::~TBVBaseForm() {
  if (fLocalized) {
    auto& m = TLocalizationManager::Instance();
    m.UnsubscribeLangChange(this);
    m.CancelLocalization(this);
  }
}

void TBVBaseForm::AfterConstruction() {
  if (fLocalized) return;
  // Set before the work starts, so a Polish event arriving during localization does not start it
  // again.
  fLocalized = true;
  auto& m = TLocalizationManager::Instance();
  m.PerformLocalization(this);
  m.SubscribeLangChange(this, [this] {
    TLocalizationManager::Instance().PerformLocalization(this);
    // Translation works on the design caption, so a caption given at run time is put back, before
    // LanguageChanged runs. An empty one counts as not given.
    if (!fCaption.isEmpty()) setWindowTitle(fCaption);
    LanguageChanged(this);
  });
}

void TBVBaseForm::LanguageChanged(QObject*) {}

void TBVBaseForm::SetCaption(const QString& aCaption) {
  fCaption = aCaption;
  setWindowTitle(aCaption);
}

bool TBVBaseForm::event(QEvent* aEvent) {
  if (aEvent->type() == QEvent::Polish && !fLocalized) AfterConstruction();
  return QDialog::event(aEvent);
}

// ---- TBVBaseFrame -----------------------------------------------------------

TBVBaseFrame::TBVBaseFrame(QWidget* aOwner) : QFrame(aOwner) {}

TBVBaseFrame::~TBVBaseFrame() {
  if (fLocalized) {
    auto& m = TLocalizationManager::Instance();
    m.CancelLocalization(this);
    m.UnsubscribeLangChange(this);
  }
}

void TBVBaseFrame::AfterConstruction() {
  if (fLocalized) return;
  fLocalized = true;
  auto& m = TLocalizationManager::Instance();
  m.PerformLocalization(this);
  // Unlike the form, the frame is retranslated only inside the virtual LanguageChanged, so an
  // override that skips the base method keeps the old language.
  m.SubscribeLangChange(this, [this] { LanguageChanged(this); });
}

void TBVBaseFrame::LanguageChanged(QObject*) {
  auto& m = TLocalizationManager::Instance();
  m.CancelLocalization(this);
  m.PerformLocalization(this);
}

bool TBVBaseFrame::event(QEvent* aEvent) {
  if (aEvent->type() == QEvent::Polish && !fLocalized) AfterConstruction();
  return QFrame::event(aEvent);
}

// ---- fonts and scaling ------------------------------------------------------

int ScreenPPI() {
  if (QScreen* screen = QGuiApplication::primaryScreen())
    return static_cast<int>(std::lround(screen->logicalDotsPerInch()));
  return 96;
}

int FormPPI(const QWidget* aForm) { return static_cast<int>(std::lround(aForm->logicalDpiY())); }

void SetScreenMessageFont(QFont& aFont) { aFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont); }

void SetSystemMessageFont(QFont& aFont, int aPPI) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  const int screen = ScreenPPI();
  // A 9-point font for 144 on a 96 screen becomes 13.5 points. A font sized in pixels reports a
  // point size of -1 and is left as it is, as it is for a density of 0 or less.
  if (aPPI > 0 && screen > 0 && font.pointSizeF() > 0 && aPPI != screen)
    font.setPointSizeF(font.pointSizeF() * aPPI / screen);
  aFont = font;
}

void SetupFormFontAndColor(QWidget* aForm, int aPPI) {
  if (!aForm) return;
  QFont font = aForm->font();
  SetSystemMessageFont(font, aPPI > 0 ? aPPI : static_cast<int>(std::lround(aForm->logicalDpiX())));
  aForm->setFont(font);
  QPalette palette = aForm->palette();
  palette.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
  aForm->setPalette(palette);
}

namespace {
// Multiplies in 64 bits and rounds halves away from zero: 5 * 144 / 96 has quotient 7 and
// remainder 48, giving 8. The sign comes from p and c because a quotient of 0 has lost it: -1 * 48
// / 96 gives -1. A zero divisor yields -1.
int MulDivRound(int64_t a, int64_t b, int64_t c) {
  if (c == 0) return -1;
  const int64_t p = a * b;
  const int64_t q = p / c, r = p % c;
  int64_t result = q;
  if (2 * std::llabs(r) >= std::llabs(c)) result += ((p < 0) != (c < 0)) ? -1 : 1;
  return static_cast<int>(result);
}
}  // namespace

int ScaleByPPI(int aValue, int aPPI) { return MulDivRound(aValue, aPPI, 96); }
int ScaleByScreenPPI(int aValue, int aPPI) { return MulDivRound(aValue, aPPI, ScreenPPI()); }
double ScaleByPPIFloat(double aValue, int aPPI) { return aValue * aPPI / 96.0; }

void CenterHorizontally(QWidget* aControl, int aWidth) {
  if (!aControl) return;
  const int left = static_cast<int>(static_cast<unsigned>(aWidth) / 2u) -
                   static_cast<int>(static_cast<unsigned>(aControl->width()) / 2u);
  aControl->move(left, aControl->y());
}

// aMin and aMax are sizes at 96 pixels per inch, while aSize is already in pixels. At 144 with
// limits 100 and 200 the range is 150 to 300: 400 becomes 300, 75 becomes 150, and 74, below half
// the minimum, collapses to 0.
int SnapScaledSize(int aPPI, int aSize, int aMin, int aMax) {
  const int minimum = ScaleByPPI(aMin, aPPI);
  const int maximum = ScaleByPPI(aMax, aPPI);
  int size = std::min(aSize, maximum);
  if (size < minimum) size = size < minimum / 2 ? 0 : minimum;
  return size;
}

// Text that is no number yields the box's current value. With bounds 0 and 10, typing 12 returns
// 12 and leaves the box alone; typing -3 returns -3 while setValue clamps the box to 0.
double GetSpinEditValue(QDoubleSpinBox* aEdit) {
  if (!aEdit) return 0;
  bool ok = false;
  double value = QLocale().toDouble(aEdit->cleanText(), &ok);
  if (!ok) return aEdit->value();
  const bool belowMax = aEdit->maximum() == 0 || value <= aEdit->maximum();
  const bool aboveMin = aEdit->minimum() == 0 || value >= aEdit->minimum();
  if (belowMax && aboveMin) aEdit->setValue(value);
  return value;
}

int GetSpinEditValue(QSpinBox* aEdit) {
  if (!aEdit) return 0;
  bool ok = false;
  const int value = QLocale().toInt(aEdit->cleanText(), &ok);
  if (!ok) return aEdit->value();
  const bool belowMax = aEdit->maximum() == 0 || value <= aEdit->maximum();
  const bool aboveMin = aEdit->minimum() == 0 || value >= aEdit->minimum();
  if (belowMax && aboveMin) aEdit->setValue(value);
  return value;
}

}  // namespace qm
