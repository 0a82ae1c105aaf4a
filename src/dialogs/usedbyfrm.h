#pragma once
// The "Used By" dialog: the glyphs that use the selected glyphs as
// components, by name and index; the user picks one to go to.
#include <vector>

#include "foundation/gui/forms.bvbase.h"

class QListWidget;
class QPushButton;

namespace qm {

class TGlyphContainer;

class TUsedByForm : public TBVBaseForm {
 public:
  TUsedByForm(QWidget* aOwner, const std::vector<TGlyphContainer*>& aUsers);
  QListWidget* List() const { return fList; }
  QPushButton* GoButton() const { return fGo; }
  // The row chosen, -1 when none.
  int Chosen() const;

 private:
  QListWidget* fList;
  QPushButton* fGo;
};

}  // namespace qm
