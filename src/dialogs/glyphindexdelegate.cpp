/*
 * Paints a list cell as a small glyph picture followed by the cell's own text. SetGlyph puts the
 * glyph's address into the item's data, and paint reads it back through the model index. The
 * outline and the text offset share one scale, taken from the cell height and the font's units per
 * em.
 */
#include "dialogs/glyphindexdelegate.h"

#include <QPainter>
#include <QPainterPath>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>

#include "document/glyphcontainer.h"
#include "fontdata/fontdata.records.h"
#include "foundation/gui/forms.bvbase.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlinemetrics.h"

namespace qm {

namespace {
constexpr int kGlyphRole = Qt::UserRole + 1;
}

TGlyphIndexDelegate::TGlyphIndexDelegate(QTreeWidget* aTree, int aRowHeight, int aUnitsPerEm)
    : QStyledItemDelegate(aTree), fTree(aTree), fRowHeight(aRowHeight), fUnitsPerEm(aUnitsPerEm) {}

void TGlyphIndexDelegate::SetGlyph(QTreeWidgetItem* aItem, int aColumn, const TGlyphContainer* aGlyph) {
  // The row keeps a bare address and owns nothing, so the glyph must outlive the row or be set
  // again before the next paint.
  aItem->setData(aColumn, kGlyphRole, QVariant::fromValue(reinterpret_cast<quintptr>(aGlyph)));
}

QSize TGlyphIndexDelegate::sizeHint(const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const {
  return {QStyledItemDelegate::sizeHint(aOption, aIndex).width(), fRowHeight};
}

void TGlyphIndexDelegate::paint(QPainter* aPainter, const QStyleOptionViewItem& aOption,
                                const QModelIndex& aIndex) const {
  QStyleOptionViewItem option = aOption;
  initStyleOption(&option, aIndex);
  const QString index = option.text;
  // Without this the style would draw the index as well, under the picture.
  option.text.clear();
  // The background and selection only; the picture and index are drawn here.
  fTree->style()->drawControl(QStyle::CE_ItemViewItem, &option, aPainter, fTree);
  const int ppi = FormPPI(fTree);
  const QRect cell = aOption.rect.adjusted(ScaleByPPI(2, ppi), 0, -ScaleByPPI(2, ppi), 0);
  const bool selected = (aOption.state & QStyle::State_Selected) && fTree->hasFocus();
  const QColor text = aOption.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
  auto* glyph = reinterpret_cast<TGlyphContainer*>(aIndex.data(kGlyphRole).value<quintptr>());
  TGlyphLayerMaster* layer = glyph ? glyph->Layers().DefaultMaster() : nullptr;
  int textLeft = cell.left();
  aPainter->save();
  if (layer && fUnitsPerEm > 0) {
    // An em takes three quarters of the cell: 28 pixels and 1000 units give 0.021 pixels per unit,
    // with the baseline 19.6 pixels down.
    const double scale = 0.75 * cell.height() / fUnitsPerEm;
    QPainterPath closed, open;
    layer->Outline().Elements().AddToPath(closed, open, TOutlineDrawOptions{}, MatrixIdentity());
    closed.addPath(open);
    const double inkLeft = closed.isEmpty() ? 0 : closed.boundingRect().left();
    QTransform place;
    place.translate(cell.left() + ScaleByPPI(8, ppi) - inkLeft * scale, cell.top() + 0.7 * cell.height());
    // Outline y grows upwards and the painter's downwards, hence the negative factor.
    place.scale(scale, -scale);
    aPainter->setRenderHint(QPainter::Antialiasing);
    aPainter->fillPath(place.map(closed), text);
    // At that scale an advance of 600 needs 13 + 4 pixels, so the minimum of 32 wins and short
    // glyphs keep their indexes aligned; 2000 gives 42 + 4 = 46.
    textLeft +=
        std::max(ScaleByPPI(32, ppi), int(std::lround(layer->Metrics().ValueAW() * scale)) + ScaleByPPI(4, ppi));
  }
  aPainter->setPen(text);
  aPainter->drawText(QRect(textLeft, cell.top(), cell.right() - textLeft, cell.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, index);
  aPainter->restore();
}

}  // namespace qm
