#pragma once
// "Artwork Properties": the name, opacity, visibility, lock and single-colour
// tint of one reference picture. The dialog works on its own fields and
// writes them to the item only on OK.
#include <QString>

#include "fontdata/utils.colors.h"
#include "foundation/gui/forms.bvbase.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace qm {

class TReferenceArtworkItem;

class TArtworkPropertiesForm : public TBVBaseForm {
 public:
  explicit TArtworkPropertiesForm(QWidget* aOwner);
  // The item's values into the fields.
  void Initialize(const TReferenceArtworkItem& aItem);
  // The fields into the item.
  void Finalize(TReferenceArtworkItem& aItem) const;
  QLineEdit& EdName() const { return *fName; }
  QSpinBox& EdOpacity() const { return *fOpacity; }
  QCheckBox& CbVisible() const { return *fVisible; }
  QCheckBox& CbLocked() const { return *fLocked; }
  QCheckBox& CbSingleColor() const { return *fSingleColor; }
  TAlphaColor SingleColor() const { return fColor; }
  void SetSingleColor(TAlphaColor aColor);

 private:
  QLineEdit* fName;
  QSpinBox* fOpacity;  // percent
  QCheckBox *fVisible, *fLocked, *fSingleColor;
  QPushButton* fColorButton;
  TAlphaColor fColor = 0xFF000000;
};

// True on OK, the item then holds the entered values.
bool ExecuteArtworkPropertiesDialog(QWidget* aOwner, TReferenceArtworkItem& aItem);

}  // namespace qm
