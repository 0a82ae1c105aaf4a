/*
 * Widens a combo box's list beyond the box, puts the caret at the start on focus, and fills and
 * draws the two-column vendor rows. FillVendorIds stores the ID as the row's text and the name
 * under a separate role, and the delegate reads both back when painting.
 */
#include "uicommon/advanced.combobox.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>

#include "fontdata/fontvendors.h"
#include "foundation/gui/forms.bvbase.h"

namespace qm {

namespace {

// Kept apart from the display text, so the box itself shows the bare ID.
constexpr int kVendorNameRole = Qt::UserRole;

// A vendor row: the ID 2 pixels in, the vendor's name 60 pixels right of
// the ID's start (96-dpi pixels), one line, centred, no mnemonics.
class TVendorDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* aPainter, const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override {
    QStyleOptionViewItem option = aOption;
    initStyleOption(&option, aIndex);
    const QString id = option.text;
    // With the text emptied, the style draws just the row's background and selection. The ID,
    // saved above, is drawn by hand below.
    option.text.clear();
    if (QStyle* style = option.widget != nullptr ? option.widget->style() : nullptr)
      style->drawControl(QStyle::CE_ItemViewItem, &option, aPainter, option.widget);
    aPainter->save();
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    const bool enabled = (option.state & QStyle::State_Enabled) != 0;
    aPainter->setPen(option.palette.color(enabled ? QPalette::Active : QPalette::Disabled,
                                          selected ? QPalette::HighlightedText : QPalette::Text));
    const int ppi = option.widget != nullptr ? FormPPI(option.widget) : 96;
    const Qt::Alignment align = Qt::AlignVCenter | QStyle::visualAlignment(option.direction, Qt::AlignLeft);
    // At 96 ppi the ID starts 2 + 2 = 4 pixels from the row's left edge and the name at 4 + 60 =
    // 64.
    QRect r = option.rect.adjusted(2 + ScaleByPPI(2, ppi), 0, 0, 0);
    aPainter->drawText(r, int(align) | Qt::TextSingleLine, id);
    r.setLeft(r.left() + ScaleByPPI(60, ppi));
    aPainter->drawText(r, int(align) | Qt::TextSingleLine, aIndex.data(kVendorNameRole).toString());
    aPainter->restore();
  }
};

}  // namespace

TComboBoxAdv::TComboBoxAdv(QWidget* aParent) : QComboBox(aParent) {}

void TComboBoxAdv::SetDroppedWidth(int aDroppedWidth) {
  if (aDroppedWidth == fDroppedWidth) return;
  fDroppedWidth = aDroppedWidth;
  ApplyDroppedWidth();
}

int TComboBoxAdv::DropDownWidth() const {
  // At 96 ppi a dropped width of 300 gives 300 for a box 120 wide and 400 for one 400 wide. 0
  // gives the box's width.
  return std::max(width(), ScaleByPPI(fDroppedWidth, FormPPI(this)));
}

void TComboBoxAdv::ApplyDroppedWidth() { view()->setMinimumWidth(DropDownWidth()); }

void TComboBoxAdv::showPopup() {
  // The box may have been resized since the width was set.
  ApplyDroppedWidth();
  QComboBox::showPopup();
}

void TComboBoxAdv::focusInEvent(QFocusEvent* aEvent) {
  QComboBox::focusInEvent(aEvent);
  // Tabbing in selects the whole text; the caret goes to the start instead,
  // once the focus handling is over.
  if (lineEdit() == nullptr) return;
  // The line edit can be gone before the timer fires, for instance when the box stops being
  // editable, so the pointer is guarded. With the box as context, the call is dropped if the box
  // itself goes.
  QPointer<QLineEdit> edit = lineEdit();
  QTimer::singleShot(0, this, [edit] {
    if (edit) {
      edit->deselect();
      edit->setCursorPosition(0);
    }
  });
}

void FillVendorIds(QComboBox& aBox) {
  // Starting empty keeps row i equal to vendor i, which setItemData below relies on.
  aBox.clear();
  if (FontVendorList != nullptr)
    for (int i = 0; i < FontVendorList->Count(); ++i) {
      const TFontVendor& vendor = FontVendorList->Get(i);
      aBox.addItem(vendor.Id);
      aBox.setItemData(i, vendor.Name, kVendorNameRole);
    }
  // Filling the same box again keeps its delegate. The box is the delegate's parent and deletes
  // it.
  if (dynamic_cast<TVendorDelegate*>(aBox.itemDelegate()) == nullptr) aBox.setItemDelegate(new TVendorDelegate(&aBox));
}

}  // namespace qm
