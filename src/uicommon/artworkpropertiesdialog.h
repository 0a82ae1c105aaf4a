#pragma once
// "Artwork Properties": the name, opacity and single-colour tint of one
// reference picture. The dialog works on its own controls and writes them to
// the item only on OK. Visibility and lock have their own switches (the
// layers panel's eye and lock, the editor's context menu).
#include <QColor>
#include <QString>

#include "fontdata/utils.colors.h"
#include "foundation/gui/forms.bvbase.h"

class QCheckBox;
class QColorDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace qm {

class TReferenceArtworkItem;

class TFormArtworkProperties : public TBVBaseForm {
 public:
  explicit TFormArtworkProperties(QWidget* aOwner);
  // The item's values into the controls.
  void LoadFromItem(const TReferenceArtworkItem& aItem);
  // The controls into the item.
  void SaveToItem(TReferenceArtworkItem& aItem) const;
  // "Choose...": the colour dialog on the panel's colour; on OK the panel shows the choice.
  void ChooseColorClick();
  QColor PanelColor() const;
  void SetPanelColor(const QColor& aColor);

  QLabel* lblName;
  QLineEdit* edName;
  QLabel* lblOpacity;
  QSlider* trbOpacity;
  QLabel* lblOpacityValue;
  QCheckBox* cbUseSingleColor;
  QFrame* pnlColor;
  QPushButton* btnChooseColor;
  QPushButton* btnOK;
  QPushButton* btnCancel;
  QColorDialog* fColorDialog;
};

// True on OK, the item then holds the entered values.
bool ExecuteArtworkPropertiesDialog(QWidget* aOwner, TReferenceArtworkItem& aItem);

}  // namespace qm
