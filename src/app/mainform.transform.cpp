/*
 * Shows the selection's metrics in the boxes and turns a committed box back into one change
 * relative to those metrics. UpdateTransformPanel measures the target about the checked position
 * button and keeps the result in fSelectionMetrics, which ShowMetrics writes out, Couple takes its
 * ratios from and ApplyBox compares the typed values with. ApplyBox does not measure again after a
 * change, so the panel has to be refilled before the next box is applied. The target passes each
 * change to the controller, as a picture or as an outline operation.
 */
#include "app/mainform.transform.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <cmath>
#include <numbers>

#include "app/utils.arithmetic.h"
#include "foundation/gui/utils.dialogs.h"
#include "glyphedit/controller.glyph.h"
#include "glyphedit/frames.glyph.h"

namespace qm {

namespace {

constexpr double kSame = 1e-7;
// The tolerance is absolute and serves font units, scale factors and radians alike.
bool SameValue(double a, double b) { return std::abs(a - b) <= kSame; }
double Degrees(double aRadians) { return aRadians * 180 / std::numbers::pi; }
double Radians(double aDegrees) { return aDegrees * std::numbers::pi / 180; }
// Halves go to the even neighbour in the default rounding mode: 2.5 gives "2" and 3.5 gives "4".
// The integer cast also drops the sign of a negative zero, so -0.3 gives "0".
QString Rounded(double aValue) { return QString::number(static_cast<qint64>(std::nearbyint(aValue))); }

// The buttons in their grid order (left to right, top to bottom) and the
// working point each chooses: y grows upwards, so the top row measures from
// the bounding box's bottom in font units.
struct TPositionButton {
  const char* Name;
  TWorkingPoint Point;
};
// The index is shared with rbPosition and fixes the grid cell (row i / 3, column i % 3). The
// centre must stay at index 4, which the constructor and SetWorkingPoint use as the default.
constexpr TPositionButton kButtons[9] = {
    {"rbPositionLeftTop", TWorkingPoint::wpLeftBottom}, {"rbPositionTop", TWorkingPoint::wpBottom},
    {"rbPositionRightTop", TWorkingPoint::wpRightBottom}, {"rbPositionLeft", TWorkingPoint::wpLeft},
    {"rbPositionMiddle", TWorkingPoint::wpCenter},        {"rbPositionRight", TWorkingPoint::wpRight},
    {"rbPositionLeftBottom", TWorkingPoint::wpLeftTop},   {"rbPositionBottom", TWorkingPoint::wpTop},
    {"rbPositionRightBottom", TWorkingPoint::wpRightTop}};

}  // namespace

QString FormatTwoDecimals(double aValue) {
  // The fixed two decimals guarantee a point in the text, so the loop below stops there and cannot
  // eat the zeros of a whole number: 100 goes "100.00", "100.", "100", and 12.5 goes "12.50",
  // "12.5".
  QString text = QString::number(std::nearbyint(aValue * 100) / 100, 'f', 2);
  while (text.endsWith(QLatin1Char('0'))) text.chop(1);
  if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  // A small negative such as -0.001 rounds to negative zero, which is shown without its sign.
  if (text == QLatin1String("-0")) text = QStringLiteral("0");
  return text;
}

// aValue is written only on success. "12,5 %" loses the sign, then the blank before it (hence the
// second trim), and reads as 12.5. A comma is a decimal separator wherever it stands, so "1,000"
// reads as 1.
bool ReadBoxNumber(const QString& aText, double& aValue) {
  QString text = aText.trimmed();
  if (text.endsWith(QLatin1Char('%')) || text.endsWith(QChar(0x00B0))) text.chop(1);
  text = text.trimmed();
  text.replace(QLatin1Char(','), QLatin1Char('.'));
  if (text.isEmpty()) return false;
  for (QChar c : text)
    if (!(c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('+'))) return false;
  bool ok = false;
  const double value = text.toDouble(&ok);
  if (!ok || !std::isfinite(value)) return false;
  aValue = value;
  return true;
}

// ---- the glyph window's selection: its outline, or the picture selected

TSelectionMetrics TGlyphWindowTransformTarget::CalcSelectionMetrics(TWorkingPoint aPoint) {
  return fFrame.ControllerGlyph().CalcSelectionMetrics(aPoint);
}

// Of aReference only the measured working point is used, as coordinates, so the change refers to
// the point the panel showed. Whether a picture is selected is asked at the time of the change;
// the other Apply methods do the same.
void TGlyphWindowTransformTarget::ApplyPosition(const TSelectionMetrics& aReference, double aX, double aY) {
  TControllerGlyph& c = fFrame.ControllerGlyph();
  if (c.SelectedArtworkItem() != nullptr)
    c.ApplyArtworkPosition(aX, aY, aReference.WorkingPoint);
  else
    c.ApplyPosition(aX, aY, aReference.WorkingPoint);
}

void TGlyphWindowTransformTarget::ApplyScale(const TSelectionMetrics& aReference, double aScaleX, double aScaleY) {
  TControllerGlyph& c = fFrame.ControllerGlyph();
  if (c.SelectedArtworkItem() != nullptr)
    c.ApplyArtworkScaleFromPanel(aScaleX, aScaleY, aReference.WorkingPoint);
  else
    c.ApplyScale(aScaleX, aScaleY, aReference.WorkingPoint);
}

void TGlyphWindowTransformTarget::ApplyRotation(const TSelectionMetrics& aReference, double aRadians) {
  TControllerGlyph& c = fFrame.ControllerGlyph();
  if (c.SelectedArtworkItem() != nullptr)
    c.ApplyArtworkRotationFromPanel(aRadians, aReference.WorkingPoint);
  else
    c.ApplyRotation(aRadians, aReference.WorkingPoint);
}

void TGlyphWindowTransformTarget::ApplySkew(const TSelectionMetrics& aReference, double aRadians) {
  TControllerGlyph& c = fFrame.ControllerGlyph();
  // The panel has a single skew box, so the second angle is always 0.
  if (c.SelectedArtworkItem() != nullptr)
    c.ApplyArtworkSkewFromPanel(aRadians, aReference.WorkingPoint);
  else
    c.ApplySkew2(aRadians, 0, aReference.WorkingPoint);
}

// ---- the panel

TTransformPanel::TTransformPanel(QWidget* aParent) : QWidget(aParent) {
  setObjectName(QStringLiteral("pnlTransform"));
  auto field = [this](const char* aName) {
    auto* box = new QLineEdit(this);
    box->setObjectName(QString::fromLatin1(aName));
    return box;
  };
  edTransformPosX = field("edTransformPosX");
  edTransformPosY = field("edTransformPosY");
  edTransformSizeH = field("edTransformSizeH");
  edTransformSizeV = field("edTransformSizeV");
  edTransformScaleH = field("edTransformScaleH");
  edTransformScaleV = field("edTransformScaleV");
  edTransformRotate = field("edTransformRotate");
  edTransformSkewH = field("edTransformSkewH");
  cbTransformLockAspectRatio = new QCheckBox(QStringLiteral("Lock aspect ratio"), this);
  cbTransformLockAspectRatio->setObjectName(QStringLiteral("cbTransformLockAspectRatio"));
  pnlPositionCorners = new QWidget(this);
  pnlPositionCorners->setObjectName(QStringLiteral("pnlPositionCorners"));
  auto* corners = new QGridLayout(pnlPositionCorners);
  corners->setContentsMargins(0, 0, 0, 0);
  for (int i = 0; i < 9; ++i) {
    // Radio buttons with the same parent exclude each other, so the corner panel as common parent
    // is what keeps a single point chosen.
    rbPosition[i] = new QRadioButton(pnlPositionCorners);
    rbPosition[i]->setObjectName(QString::fromLatin1(kButtons[i].Name));
    corners->addWidget(rbPosition[i], i / 3, i % 3);
    // clicked comes from the user and not from setChecked, so SetWorkingPoint does not run the
    // callback. It is tested at each click and may be assigned after construction.
    connect(rbPosition[i], &QRadioButton::clicked, this, [this] {
      if (OnWorkingPointChanged) OnWorkingPointChanged();
    });
  }
  rbPosition[4]->setChecked(true);

  auto* grid = new QGridLayout(this);
  // Lays out one or two captioned boxes; a null aB leaves the right half of the row empty.
  // Captions are read as UTF-8 because some are arrows outside Latin-1.
  auto row = [this, grid](int aRow, const char* aLeft, QLineEdit* aA, const char* aRight, QLineEdit* aB) {
    grid->addWidget(new QLabel(QString::fromUtf8(aLeft), this), aRow, 0);
    grid->addWidget(aA, aRow, 1);
    if (aB == nullptr) return;
    grid->addWidget(new QLabel(QString::fromUtf8(aRight), this), aRow, 2);
    grid->addWidget(aB, aRow, 3);
  };
  grid->addWidget(pnlPositionCorners, 0, 0, 1, 2);
  row(1, "X", edTransformPosX, "Y", edTransformPosY);
  row(2, "W", edTransformSizeH, "H", edTransformSizeV);
  row(3, "\u2194", edTransformScaleH, "\u2195", edTransformScaleV);
  grid->addWidget(cbTransformLockAspectRatio, 4, 0, 1, 4);
  row(5, "\u21BA", edTransformRotate, "\u2225", edTransformSkewH);
  // The empty last row takes the spare height and keeps the boxes together at the top.
  grid->setRowStretch(6, 1);

  // textEdited reports typing but not setText, so filling a box from code does not start the
  // coupling.
  for (QLineEdit* box : {edTransformScaleH, edTransformScaleV, edTransformSizeH, edTransformSizeV})
    connect(box, &QLineEdit::textEdited, this, [this, box] { Couple(box); });
  // Starts disabled and empty. This has to come last, since ShowMetrics touches all the boxes.
  UpdateTransformPanel(nullptr);
}

TWorkingPoint TTransformPanel::GetWorkingPoint() const {
  for (int i = 0; i < 9; ++i)
    if (rbPosition[i]->isChecked()) return kButtons[i].Point;
  return TWorkingPoint::wpCenter;
}

// Only the button changes: the metrics still belong to the former point until UpdateTransformPanel
// runs.
void TTransformPanel::SetWorkingPoint(TWorkingPoint aPoint) {
  int chosen = 4;
  for (int i = 0; i < 9; ++i)
    if (kButtons[i].Point == aPoint) chosen = i;
  rbPosition[chosen]->setChecked(true);
}

// Compares addresses only, so a null aControl simply gives false.
bool TTransformPanel::IsTransformBox(const QWidget* aControl) const {
  for (const QWidget* box : {edTransformPosX, edTransformPosY, edTransformSizeH, edTransformSizeV, edTransformScaleH,
                             edTransformScaleV, edTransformRotate, edTransformSkewH})
    if (aControl == box) return true;
  return false;
}

void TTransformPanel::UpdateTransformPanel(ITransformTarget* aTarget) {
  if (aTarget != nullptr)
    fSelectionMetrics = aTarget->CalcSelectionMetrics(GetWorkingPoint());
  else
    fSelectionMetrics.Init();
  ShowMetrics();
}

void TTransformPanel::ShowMetrics() {
  fUpdatingUI = true;
  const TSelectionMetrics& m = fSelectionMetrics;
  QWidget* extent[] = {pnlPositionCorners, edTransformSizeH, edTransformSizeV, edTransformScaleH, edTransformScaleV,
                       edTransformRotate, edTransformSkewH, cbTransformLockAspectRatio};
  edTransformPosX->setEnabled(m.Valid);
  edTransformPosY->setEnabled(m.Valid);
  edTransformPosX->setText(m.Valid ? Rounded(m.WorkingPoint.X) : QString());
  edTransformPosY->setText(m.Valid ? Rounded(m.WorkingPoint.Y) : QString());
  // Judged on rounded sizes: a single point or a selection of 0.4 by 0.3 has no extent and can
  // only be moved, while a vertical line of 0 by 500 keeps its boxes.
  const bool hasExtent = m.Valid && (std::nearbyint(m.Width) != 0 || std::nearbyint(m.Height) != 0);
  for (QWidget* w : extent) w->setEnabled(hasExtent);
  if (hasExtent) {
    edTransformSizeH->setText(Rounded(m.Width));
    edTransformSizeV->setText(Rounded(m.Height));
    edTransformScaleH->setText(FormatTwoDecimals(m.ScaleX * 100) + QStringLiteral(" %"));
    edTransformScaleV->setText(FormatTwoDecimals(m.ScaleY * 100) + QStringLiteral(" %"));
    edTransformRotate->setText(FormatTwoDecimals(Degrees(m.Angle)) + QStringLiteral(" \u00B0"));
    edTransformSkewH->setText(FormatTwoDecimals(Degrees(m.SkewX)) + QStringLiteral(" \u00B0"));
  } else {
    for (QLineEdit* box : {edTransformSizeH, edTransformSizeV, edTransformScaleH, edTransformScaleV,
                           edTransformRotate, edTransformSkewH})
      box->clear();
  }
  fUpdatingUI = false;
}

// Rewrites the partner box only; nothing is applied until ApplyBox reads both. The ratio comes
// from the stored metrics and not from the partner's text, so rounding does not build up while
// typing. With a size of 200 by 100, typing 300 for the width gives 100 * 300 / 200 = 150 for the
// height.
void TTransformPanel::Couple(QLineEdit* aChanged) {
  if (fUpdatingUI || !cbTransformLockAspectRatio->isEnabled() || !cbTransformLockAspectRatio->isChecked()) return;
  double value = 0;
  // Half-typed text such as "-" leaves the partner as it is, without a message.
  if (!ReadBoxNumber(aChanged->text(), value)) return;
  const TSelectionMetrics& m = fSelectionMetrics;
  fUpdatingUI = true;
  // A zero scale or size gives no ratio to divide by; the partner then gets its present value.
  if (aChanged == edTransformScaleH)
    edTransformScaleV->setText(FormatTwoDecimals(SameValue(m.ScaleX, 0) ? m.ScaleY * 100 : m.ScaleY * value / m.ScaleX) +
                               QStringLiteral(" %"));
  else if (aChanged == edTransformScaleV)
    edTransformScaleH->setText(FormatTwoDecimals(SameValue(m.ScaleY, 0) ? m.ScaleX * 100 : m.ScaleX * value / m.ScaleY) +
                               QStringLiteral(" %"));
  else if (aChanged == edTransformSizeH)
    edTransformSizeV->setText(Rounded(SameValue(m.Width, 0) ? m.Height : m.Height * value / m.Width));
  else if (aChanged == edTransformSizeV)
    edTransformSizeH->setText(Rounded(SameValue(m.Height, 0) ? m.Width : m.Width * value / m.Height));
  fUpdatingUI = false;
}

void TTransformPanel::Refuse(QLineEdit* aBox, const QString& aWhy) {
  LocalizedMessageDlg(aWhy, TMsgDlgType::mtError, Buttons({TMsgDlgBtn::mbOK}), 0);
  // Refills all the boxes, so text pending in the others is dropped too.
  ShowMetrics();
  (void)aBox;
}

// Position boxes take arithmetic expressions, the other boxes plain numbers only. The error
// position counts from 0 and is shown counting from 1.
bool TTransformPanel::ReadPosition(QLineEdit* aBox, double aShown, double& aValue) {
  const QString text = aBox->text().trimmed();
  if (text.isEmpty()) {
    aValue = aShown;
    return true;
  }
  const TArithmeticResult result = EvaluateArithmetic(text);
  if (!result.Ok) {
    Refuse(aBox, QStringLiteral("\"%1\" is not a valid position: %2 (at character %3)")
                     .arg(text, result.Error)
                     .arg(result.Position + 1));
    return false;
  }
  aValue = result.Value;
  return true;
}

// Unlike in a position box, empty text is refused here.
bool TTransformPanel::ReadNumber(QLineEdit* aBox, double& aValue) {
  if (ReadBoxNumber(aBox->text(), aValue)) return true;
  Refuse(aBox, QStringLiteral("\"%1\" is not a valid number.").arg(aBox->text().trimmed()));
  return false;
}

// False also means that nothing needed changing, in which case the target is not called. Both
// boxes of a pair are read whichever was committed, because they are applied together and Couple
// may have altered the partner.
bool TTransformPanel::ApplyBox(const QWidget* aControl, ITransformTarget& aTarget) {
  // A copy, so the reference stays fixed even if the panel is refilled while the target changes.
  const TSelectionMetrics m = fSelectionMetrics;
  if (!m.Valid) return false;
  if (aControl == edTransformPosX || aControl == edTransformPosY) {
    double x = 0, y = 0;
    if (!ReadPosition(edTransformPosX, m.WorkingPoint.X, x) || !ReadPosition(edTransformPosY, m.WorkingPoint.Y, y))
      return false;
    if (SameValue(x, m.WorkingPoint.X) && SameValue(y, m.WorkingPoint.Y)) return false;
    aTarget.ApplyPosition(m, x, y);
    return true;
  }
  // The enabled state stands for the extent test made in ShowMetrics.
  if (!edTransformSizeH->isEnabled()) return false;
  if (aControl == edTransformSizeH || aControl == edTransformSizeV) {
    double w = 0, h = 0;
    if (!ReadNumber(edTransformSizeH, w) || !ReadNumber(edTransformSizeV, h)) return false;
    if (SameValue(w, m.Width) && SameValue(h, m.Height)) return false;
    // The target wants factors: a width of 200 typed as 300 gives 1.5. A side of almost no length
    // gets 1 and stays as it is, which avoids dividing by nearly zero.
    aTarget.ApplyScale(m, m.Width < 0.001 ? 1 : w / m.Width, m.Height < 0.001 ? 1 : h / m.Height);
    return true;
  }
  if (aControl == edTransformScaleH || aControl == edTransformScaleV) {
    double sx = 0, sy = 0;
    if (!ReadNumber(edTransformScaleH, sx) || !ReadNumber(edTransformScaleV, sy)) return false;
    sx /= 100;
    sy /= 100;
    if (SameValue(sx, m.ScaleX) && SameValue(sy, m.ScaleY)) return false;
    // The box holds the total scale, the target needs the step from the present one: from 50 % to
    // 75 % is 0.75 / 0.5 = 1.5. With a present scale of 0 the typed factor is used directly.
    aTarget.ApplyScale(m, m.ScaleX == 0 ? sx : sx / m.ScaleX, m.ScaleY == 0 ? sy : sy / m.ScaleY);
    return true;
  }
  if (aControl == edTransformRotate || aControl == edTransformSkewH) {
    const bool rotate = aControl == edTransformRotate;
    double degrees = 0;
    if (!ReadNumber(rotate ? edTransformRotate : edTransformSkewH, degrees)) return false;
    const double radians = Radians(degrees);
    // Angles are totals as well, so the difference is applied: 30 degrees shown and 45 typed turns
    // the selection by 15 more.
    const double old = rotate ? m.Angle : m.SkewX;
    if (SameValue(radians, old)) return false;
    if (rotate)
      aTarget.ApplyRotation(m, radians - old);
    else
      aTarget.ApplySkew(m, radians - old);
    return true;
  }
  return false;
}

}  // namespace qm
