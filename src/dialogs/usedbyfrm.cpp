/*
 * Shows a list of glyphs as drawn rows and records which one the user picks. The constructor adds
 * one item per entry of fUsers, in the same order, so a list row is also a position in fUsers.
 * Each item stores its glyph's address, which the delegate turns back into a pointer when it
 * paints; the form does not own the glyphs, so they have to outlive it. Row changes go through
 * RowChanged into NewSelectedGlyph, and Chosen turns that glyph index back into a position.
 */
#include "dialogs/usedbyfrm.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontdata.geometry.h"
#include "foundation/gui/forms.help.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"

namespace qm {

namespace {

// The item data under this role is the glyph's address as a quintptr; the constructor writes it
// and paint reads it, so both must use the same type.
constexpr int kGlyphRole = Qt::UserRole + 1;

// Draws a row: the glyph in the first column, its index and its name in the others.
class TUsedByDelegate : public QStyledItemDelegate {
 public:
  TUsedByDelegate(QListWidget* aList, const TBaseLayer* aLayer) : QStyledItemDelegate(aList), fList(aList), fLayer(aLayer) {}
  QSize sizeHint(const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override {
    return {QStyledItemDelegate::sizeHint(aOption, aIndex).width(),
            ScaleByPPI(TUsedByForm::kRowHeight, FormPPI(fList))};
  }
  void paint(QPainter* aPainter, const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override {
    QStyleOptionViewItem option = aOption;
    initStyleOption(&option, aIndex);
    // With the text emptied, the style draws just the row's background and selection. Otherwise
    // the item's text would show beneath the drawn columns.
    option.text.clear();
    fList->style()->drawControl(QStyle::CE_ItemViewItem, &option, aPainter, fList);
    const int ppi = FormPPI(fList);
    const QRect row = aOption.rect;
    const bool selected = aOption.state & QStyle::State_Selected;
    const QColor text = aOption.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    auto* glyph = reinterpret_cast<TGlyphContainer*>(aIndex.data(kGlyphRole).value<quintptr>());
    // An item without a stored address reads as 0 and gets its background only.
    if (!glyph) return;
    aPainter->save();
    aPainter->setPen(text);
    const QFontMetrics metrics(option.font);
    const int textTop = row.top() + ScaleByPPI(TUsedByForm::kTextTop, ppi);
    // drawText takes the baseline, so the font's ascent is added to the wanted top of the text.
    aPainter->drawText(row.left() + ScaleByPPI(TUsedByForm::kIndexLeft, ppi), textTop + metrics.ascent(),
                       QString::number(glyph->GlyphIndex()));
    // The name may use what is left of the visible width after 148, which is kNameLeft plus 4. At
    // 96 pixels per inch a viewport 340 wide leaves 192; one 200 wide leaves 52, and the minimum
    // of 64 applies.
    const QString name =
        TUsedByForm::FitName(glyph->Name(), metrics, fList->viewport()->width() - ScaleByPPI(148, ppi),
                             ScaleByPPI(64, ppi));
    aPainter->drawText(row.left() + ScaleByPPI(TUsedByForm::kNameLeft, ppi), textTop + metrics.ascent(), name);
    for (int x : {TUsedByForm::kFirstLine, TUsedByForm::kSecondLine}) {
      const int at = row.left() + ScaleByPPI(x, ppi);
      aPainter->drawLine(at, row.top(), at, row.bottom());
    }
    // The picture comes last because it sets a clip to the first column, which would cut off the
    // text and lines. The restore below removes that clip.
    DrawPicture(*aPainter, *glyph, fLayer, QRect(row.left(), row.top(), ScaleByPPI(TUsedByForm::kFirstLine, ppi), row.height()),
                text);
    aPainter->restore();
  }

 private:
  static void DrawPicture(QPainter& aPainter, TGlyphContainer& aGlyph, const TBaseLayer* aLayer, const QRect& aBox,
                          const QColor& aColor) {
    TFontContainer* font = aGlyph.FontContainer();
    const int em = font ? font->GlobalMetrics().fUnitsPerEm : 0;
    // The em size is a divisor further down, so zero or less draws no picture.
    if (em <= 0 || !aGlyph.Layers().DefaultMaster()) return;
    // The glyph at the dialog's layer: its own there, or interpolated.
    const std::unique_ptr<TLayerInstance> instance = aGlyph.Layers().InstanceNeededEx(aLayer);
    if (!instance) return;
    QPainterPath closed, open;
    instance->Layer().Outline().Elements().AddToPath(closed, open, TOutlineDrawOptions{}, MatrixIdentity());
    // Open contours are added to the closed ones so that they show in the picture too.
    closed.addPath(open);
    if (closed.isEmpty()) return;
    // In a row 40 high with 1000 units per em the scale is 0.7 * 40 / 1000 = 0.028, so an em is 28
    // pixels high. The baseline lies 0.78 * 40 = 31.2 below the row's top.
    const double scale = 0.7 * aBox.height() / em;
    const QRectF ink = closed.boundingRect();
    QTransform place;
    // Points are scaled first and then moved, so the ink's centre is multiplied by the scale here
    // to land on the box's centre. The negative vertical scale turns the font's upward axis into
    // the screen's downward one.
    place.translate(aBox.center().x() - ink.center().x() * scale, aBox.top() + 0.78 * aBox.height());
    place.scale(scale, -scale);
    aPainter.setRenderHint(QPainter::Antialiasing);
    aPainter.setClipRect(aBox);
    aPainter.fillPath(place.map(closed), aColor);
  }

  QListWidget* fList;
  const TBaseLayer* fLayer;
};

}  // namespace

TUsedByForm::TUsedByForm(QWidget* aOwner, const std::vector<TGlyphContainer*>& aUsers, const TBaseLayer* aLayer)
    : TBVBaseForm(aOwner), fUsers(aUsers), fLayer(aLayer) {
  setObjectName(QStringLiteral("UsedByForm"));
  setWindowTitle(QStringLiteral("Used By"));
  resize(360, 420);
  auto* layout = new QVBoxLayout(this);
  lbGlyphs = new QListWidget(this);
  lbGlyphs->setObjectName(QStringLiteral("lbGlyphs"));
  lbGlyphs->setItemDelegate(new TUsedByDelegate(lbGlyphs, fLayer));
  lbGlyphs->setUniformItemSizes(true);
  for (TGlyphContainer* glyph : fUsers) {
    // The text is what screen readers say; the row is drawn by the delegate.
    auto* item = new QListWidgetItem(QStringLiteral("%1 (%2)").arg(glyph->Name()).arg(glyph->GlyphIndex()), lbGlyphs);
    item->setData(kGlyphRole, QVariant::fromValue(reinterpret_cast<quintptr>(glyph)));
  }
  layout->addWidget(lbGlyphs);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  btnOK = new QPushButton(QStringLiteral("OK"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnHelp = new QPushButton(QStringLiteral("&Help"), this);
  btnHelp->setObjectName(QStringLiteral("btnHelp"));
  btnHelp->setAutoDefault(false);
  for (QPushButton* button : {btnOK, btnCancel, btnHelp}) buttons->addWidget(button);
  layout->addLayout(buttons);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnHelp, &QPushButton::clicked, this, [] { OpenHelpTopic(HelpContext); });
  connect(lbGlyphs, &QListWidget::currentRowChanged, this, [this](int aRow) { RowChanged(aRow); });
  connect(lbGlyphs, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* aItem) {
    // The clicked row is recorded before the dialog closes, so the result does not depend on the
    // current row having changed.
    RowChanged(lbGlyphs->row(aItem));
    accept();
  });
  SetupFormFontAndColor(this);
  // The first row is chosen as it is shown: OK at once goes to it.
  if (lbGlyphs->count() > 0) lbGlyphs->setCurrentRow(0);
}

// The list reports row -1 when it has no current item, which gives -1 here as well.
void TUsedByForm::RowChanged(int aRow) {
  NewSelectedGlyph = aRow >= 0 && aRow < int(fUsers.size()) ? fUsers[size_t(aRow)]->GlyphIndex() : -1;
}

// Searches by glyph index, so a glyph listed twice gives its first position.
int TUsedByForm::Chosen() const {
  for (size_t i = 0; i < fUsers.size(); ++i)
    if (fUsers[i]->GlyphIndex() == NewSelectedGlyph) return int(i);
  return -1;
}

// Characters are cut from the end one at a time with no ellipsis; the result is empty if not even
// one fits.
QString TUsedByForm::FitName(const QString& aName, const QFontMetrics& aMetrics, int aWidth, int aMinWidth) {
  const int width = std::max(aWidth, aMinWidth);
  QString name = aName;
  while (!name.isEmpty() && aMetrics.horizontalAdvance(name) > width) name.chop(1);
  return name;
}

}  // namespace qm
