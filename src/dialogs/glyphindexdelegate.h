#pragma once
// A glyph list's first column: the glyph's default master drawn small in the
// row's text colour, its ink 8 pixels from the cell's left, then the cell's
// text (the glyph's index) to the right of it. Rows are the given height.
#include <QStyledItemDelegate>

class QTreeWidget;
class QTreeWidgetItem;

namespace qm {

class TGlyphContainer;

class TGlyphIndexDelegate : public QStyledItemDelegate {
 public:
  TGlyphIndexDelegate(QTreeWidget* aTree, int aRowHeight, int aUnitsPerEm);
  // The glyph a row draws in aColumn.
  static void SetGlyph(QTreeWidgetItem* aItem, int aColumn, const TGlyphContainer* aGlyph);

  QSize sizeHint(const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override;
  void paint(QPainter* aPainter, const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override;

 private:
  QTreeWidget* fTree;
  int fRowHeight;
  int fUnitsPerEm;
};

}  // namespace qm
