#pragma once
// The "Used By" dialog: the glyphs that use the selected glyphs as
// components, one owner-drawn row each (picture, index, name); the user
// picks one to go to.
#include <QString>

#include <vector>

#include "foundation/gui/forms.bvbase.h"

class QFontMetrics;
class QListWidget;
class QPushButton;

namespace qm {

class TBaseLayer;
class TGlyphContainer;

class TUsedByForm : public TBVBaseForm {
 public:
  static constexpr int HelpContext = 170;
  // Row height and the columns at 96 pixels per inch.
  static constexpr int kRowHeight = 40;
  static constexpr int kIndexLeft = 64;
  static constexpr int kTextTop = 16;
  static constexpr int kNameLeft = 144;
  static constexpr int kFirstLine = 60;
  static constexpr int kSecondLine = 140;

  // Each glyph drawn at aLayer (null: the default master).
  TUsedByForm(QWidget* aOwner, const std::vector<TGlyphContainer*>& aUsers, const TBaseLayer* aLayer = nullptr);
  QListWidget* List() const { return lbGlyphs; }
  // The position of the row chosen, -1 when none.
  int Chosen() const;
  // The glyph index of the row chosen, -1 for none.
  int NewSelectedGlyph = -1;
  const std::vector<TGlyphContainer*>& Users() const { return fUsers; }
  const TBaseLayer* Layer() const { return fLayer; }
  // aName without as many characters at its end as it takes to fit aWidth
  // (at least aMinWidth) in aMetrics.
  static QString FitName(const QString& aName, const QFontMetrics& aMetrics, int aWidth, int aMinWidth);

  QListWidget* lbGlyphs;
  QPushButton* btnOK;
  QPushButton* btnCancel;
  QPushButton* btnHelp;

 private:
  void RowChanged(int aRow);

  std::vector<TGlyphContainer*> fUsers;
  const TBaseLayer* fLayer;
};

}  // namespace qm
