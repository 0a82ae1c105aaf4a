/*
 * Shows one row per used axis and turns an edited row back into a property change. SetAxes must
 * come first, since SetAxesLocation only fills rows that exist; both return at once while
 * fUpdateStatus says an update is running. Rows are reused or hidden, not deleted, and a row's
 * position in fAxisPanels is the axis's location index, which DetermineChangedFontData hands out
 * as Index.
 */
#include "panels/axislocation.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "fontdata/fontdata.records.h"
#include "foundation/texts.global.h"
#include "foundation/utils.numbers.h"
#include "variations/variations.axes.h"

namespace qm {

TAxisPanel::TAxisPanel(TAxisLocationBox& aBox, QWidget* aParent) : QWidget(aParent) {
  (void)aBox;
  setFixedHeight(kHeight);
  fLabel = new QLabel(this);
  fLabel->setObjectName(QStringLiteral("Label"));
  fLabel->setGeometry(8, 4, 164, 21);
  fLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  fEdit = new QLineEdit(this);
  fEdit->setObjectName(QStringLiteral("Edit"));
  fEdit->setGeometry(180, 4, 85, 23);
  fEdit->setAlignment(Qt::AlignRight);
  fEdit->installEventFilter(this);
}

// Takes Enter before the line edit sees it, even with no callback set. Returning true ends the
// event, so neither the field's returnPressed nor a default button of the window reacts.
bool TAxisPanel::eventFilter(QObject* aWatched, QEvent* aEvent) {
  if (aWatched == fEdit && aEvent->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(aEvent)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (OnForceValueChanged) OnForceValueChanged(*this);
      return true;
    }
  }
  return QWidget::eventFilter(aWatched, aEvent);
}

void TAxisPanel::SetAxis(const TVariationAxis& aVariationAxis) {
  setVisible(true);
  fLabel->setText(aVariationAxis.Names.DefaultName());
}

void TAxisPanel::SetAxisValue(const TCombinedDouble& aValue) {
  switch (aValue.fCombined) {
    case TCombinedProperty::cpNone:
      fEdit->setEnabled(false);
      fEdit->clear();
      fEdit->setPlaceholderText(QString());
      break;
    case TCombinedProperty::cpSingle:
    case TCombinedProperty::cpSame:
      fEdit->setEnabled(true);
      fEdit->setText(FloatToStrLocal(aValue.fValue, true));
      fEdit->setPlaceholderText(QString());
      break;
    // The field is emptied because the hint shows only while there is no text.
    case TCombinedProperty::cpMultiple:
      fEdit->setEnabled(true);
      fEdit->clear();
      fEdit->setPlaceholderText(GlobalText(GlobalTexts::Multiple));
      break;
  }
}

TAxisLocationBox::TAxisLocationBox(QWidget* aParent) : QWidget(aParent) {
  setObjectName(QStringLiteral("AxisLocationBox"));
  fMainPanel = new QWidget(this);
  fMainPanel->setObjectName(QStringLiteral("MainPanel"));
  setFixedHeight(7);
}

void TAxisLocationBox::SetAxes(const TVariationAxes* aVariationAxes) {
  if (fUpdateStatus != TUpdateStatus::usIdle) return;
  fUpdateStatus = TUpdateStatus::usUpdatingUI;
  int used = 0;
  if (aVariationAxes != nullptr) {
    for (int i = 0; i < aVariationAxes->Count(); ++i) {
      const TVariationAxis& axis = *aVariationAxes->Items(i);
      if (!axis.axisUsed) continue;
      const int index = axis.LocationIndex();
      // The loop copes with axes in any order: location index 2 met first makes rows 0, 1 and 2 at
      // once. fMainPanel owns the rows as their parent.
      while (static_cast<int>(fAxisPanels.size()) <= index) {
        auto* row = new TAxisPanel(*this, fMainPanel);
        // The box's callback is looked up at the moment of the call, so it may be set after the
        // rows were made.
        row->OnForceValueChanged = [this](TAxisPanel& aRow) {
          if (OnForceValueChanged) OnForceValueChanged(aRow);
        };
        fAxisPanels.push_back(row);
      }
      fAxisPanels[index]->SetAxis(axis);
      ++used;
    }
  }
  // Hiding starts at the number of used axes, so their location indices must run from 0 without
  // gaps.
  for (int i = used; i < static_cast<int>(fAxisPanels.size()); ++i) fAxisPanels[i]->hide();
  int top = 0;
  // isHidden tells whether the row itself was hidden; isVisible would also be false while the
  // window is not shown yet, and then no row would be placed.
  for (TAxisPanel* row : fAxisPanels)
    if (!row->isHidden()) {
      row->setGeometry(0, top, std::max(width(), 280), TAxisPanel::kHeight);
      top += TAxisPanel::kHeight;
    }
  // Three used axes give 7 + 26 * 3 = 85 pixels; none leaves the 7 set in the constructor.
  const int height = 7 + TAxisPanel::kHeight * used;
  fMainPanel->setGeometry(0, 0, std::max(width(), 280), height);
  setFixedHeight(height);
  fUpdateStatus = TUpdateStatus::usIdle;
}

void TAxisLocationBox::SetAxesLocation(const TAxesLocation& aAxesLocation) {
  if (fUpdateStatus != TUpdateStatus::usIdle) return;
  fUpdateStatus = TUpdateStatus::usUpdatingUI;
  for (size_t i = 0; i < aAxesLocation.size() && i < fAxisPanels.size(); ++i) fAxisPanels[i]->SetAxisValue(aAxesLocation[i]);
  fUpdateStatus = TUpdateStatus::usIdle;
}

// The row is found by comparing field pointers, so a control outside the visible rows gives false.
// aChangedFontData is reset first, also when the answer is false.
bool TAxisLocationBox::DetermineChangedFontData(const QWidget* aControl, TChangedFontData& aChangedFontData) const {
  aChangedFontData.Init();
  for (size_t i = 0; i < fAxisPanels.size(); ++i) {
    const TAxisPanel& row = *fAxisPanels[i];
    if (row.isHidden() || &row.Edit() != aControl) continue;
    double value = 0;
    if (!TryStrToFloatLocal(row.Edit().text(), value)) return false;
    aChangedFontData.ValueDouble = value;
    aChangedFontData.PropertyType = TFontPropertyType::fptFloat;
    aChangedFontData.Index = static_cast<int32_t>(i);
    return true;
  }
  return false;
}

}  // namespace qm
