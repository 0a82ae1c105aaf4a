#pragma once
// Combo boxes whose drop-down list can be wider than the box, and whose
// text is not left selected when the box takes the focus; and the vendor
// ID box's rows (the ID, then the vendor's name) shared by every vendor box.
#include <QComboBox>

namespace qm {

class TComboBoxAdv : public QComboBox {
 public:
  explicit TComboBoxAdv(QWidget* aParent = nullptr);

  // The least width of the drop-down list in 96-dpi pixels, 0 for none.
  // The list is never narrower than the box itself.
  int DroppedWidth() const { return fDroppedWidth; }
  void SetDroppedWidth(int aDroppedWidth);
  // The width the list opens with.
  int DropDownWidth() const;

  void showPopup() override;

 protected:
  void focusInEvent(QFocusEvent* aEvent) override;

 private:
  void ApplyDroppedWidth();
  int fDroppedWidth = 0;
};

// Fills aBox with every vendor ID of the vendor list, in list order, each
// row carrying the vendor's name, and draws the rows in two columns.
void FillVendorIds(QComboBox& aBox);

}  // namespace qm
