/*
 * Paints the rows of a list of glyphs, glyph classes, class pairs or substitution rules as images
 * made on demand. The list view knows just a row count; its model and delegate hand row numbers to
 * the attached painter, which loads the row into its own fields through LoadItem and then draws,
 * captions, describes or matches from those fields. One row is therefore current at a time, and
 * LoadItem has to come first. Glyphs are drawn in the pixels of an image that may be enlarged,
 * captions afterwards in logical pixels on the final row. A painter attaches itself to the view
 * when built and detaches when destroyed.
 */
#include "designer/glyphpainters.h"

#include <QApplication>
#include <QPainter>
#include <QPolygon>

#include <cmath>

#include "designer/activedata.h"
#include "designer/featuretree.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontdata.records.h"
#include "fontdata/utils.colors.h"
#include "geometry/geometry.composites.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/otlf.gpos.pair.h"
#include "outline/bitmappool.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinemetrics.h"
#include "variations/variations.layers.h"

namespace qm {

namespace {

// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
int Rnd(double aValue) { return int(std::nearbyint(aValue)); }

// Decides the colour in the painters below: a single-glyph class is drawn like plain text, other
// classes in an accent colour.
bool IsSingleSource(const TGlyphClass* aClass) { return aClass->Source() == TGlyphClassSource::gcsSingle; }

// The -1 for a missing glyph equals no QChar value, so such a row never answers a key. Code points
// above 0xFFFF cannot match either.
int FirstCode(const TGlyphContainer* aGlyph) { return aGlyph ? aGlyph->FirstCodePoint() : -1; }

QString ClassNames(const TGlyphClassReferenceList& aList, int aFrom, const QString& aSeparator) {
  QStringList names;
  for (int i = aFrom; i < aList.Count(); ++i) names << aList.Items(i)->DisplayName();
  return names.join(aSeparator);
}

}  // namespace

// ---- the list

class TGlyphPainterListView::TModel : public QAbstractListModel {
 public:
  explicit TModel(TGlyphPainterListView& aView) : QAbstractListModel(&aView), fView(aView) {}
  // A flat list has to report no children for a valid parent.
  int rowCount(const QModelIndex& aParent = QModelIndex()) const override { return aParent.isValid() ? 0 : fCount; }
  QVariant data(const QModelIndex& aIndex, int aRole) const override {
    // Asking for a tooltip loads that row into the painter and replaces the one loaded before. The
    // other roles stay empty because the delegate paints the whole row.
    if (aRole == Qt::ToolTipRole && fView.Painter() && aIndex.isValid()) return fView.Painter()->Hint(aIndex.row());
    return QVariant();
  }
  void SetCount(int aCount) {
    // The reset runs even if the count is unchanged; it makes the view lay its rows out again and
    // drops the current selection.
    beginResetModel();
    fCount = std::max(0, aCount);
    endResetModel();
  }
  int fCount = 0;

 private:
  TGlyphPainterListView& fView;
};

class TGlyphPainterListView::TDelegate : public QStyledItemDelegate {
 public:
  explicit TDelegate(TGlyphPainterListView& aView) : QStyledItemDelegate(&aView), fView(aView) {}
  void paint(QPainter* aPainter, const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override {
    if (!fView.Painter()) return;
    const int state = (aOption.state & QStyle::State_Selected) ? 1 : 0;
    const QImage row =
        fView.Painter()->PaintRow(aIndex.row(), aOption.rect.size(), fView.devicePixelRatioF(), state);
    // The image carries its device pixel ratio, so it covers the logical size of the rectangle
    // although it may hold more pixels.
    aPainter->drawImage(aOption.rect.topLeft(), row);
  }
  QSize sizeHint(const QStyleOptionViewItem& aOption, const QModelIndex&) const override {
    return QSize(aOption.rect.width(), fView.RowHeight());
  }

 private:
  TGlyphPainterListView& fView;
};

TGlyphPainterListView::TGlyphPainterListView(QWidget* aParent)
    : QListView(aParent), fModel(new TModel(*this)), fDelegate(new TDelegate(*this)) {
  // Model and delegate are children of this view and die with it; neither setter takes ownership.
  setModel(fModel);
  setItemDelegate(fDelegate);
  // The view takes one row's size hint for all rows, so every row must have the same height.
  setUniformItemSizes(true);
}

TGlyphPainterListView::~TGlyphPainterListView() = default;

void TGlyphPainterListView::SetPainter(TAbstractGlyphPainter* aPainter) {
  fPainter = aPainter;
  // Just asks for a repaint. The row count does not follow the painter and has to be set
  // separately.
  viewport()->update();
}

int TGlyphPainterListView::Count() const { return fModel->fCount; }
void TGlyphPainterListView::SetCount(int aCount) { fModel->SetCount(aCount); }

void TGlyphPainterListView::SetRowHeight(int aHeight) {
  fRowHeight = std::max(1, aHeight);
  // Setting the same count again resets the model, which makes the view ask for the new row
  // height.
  fModel->SetCount(fModel->fCount);
}

void TGlyphPainterListView::keyboardSearch(const QString& aSearch) {
  if (aSearch.isEmpty() || !fPainter) return;
  // Just the first character counts, and just ASCII letters and digits. The search starts at row 0
  // each time, so pressing the same key again finds the same row.
  const QChar c = aSearch.at(0);
  const bool counts = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                      (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
  if (!counts) return;
  for (int row = 0; row < Count(); ++row)
    if (fPainter->Matches(row, c)) {
      const QModelIndex index = fModel->index(row);
      setCurrentIndex(index);
      // setCurrentIndex does not emit clicked, so it is sent here for listeners to treat the found
      // row like one chosen with the mouse.
      emit clicked(index);
      return;
    }
  QApplication::beep();
}

// ---- the painters' base

TAbstractGlyphPainter::TAbstractGlyphPainter(TGlyphPainterListView* aListBox, TFontContainer* aFontContainer,
                                             TBaseLayer* aLayer)
    : fListBox(aListBox), fFontContainer(aFontContainer), fLayerInstance(std::make_unique<TBaseLayerInstance>()) {
  // Both checks come before SetPainter, so a constructor that throws leaves no dangling painter in
  // the view.
  if (!aListBox) throw Exception(QStringLiteral("aListBox is nil"));
  if (!aFontContainer) throw Exception(QStringLiteral("aFont is nil"));
  fLayerInstance->SetLayer(aLayer);
  // The derived painter is not yet constructed here. That is no problem because SetPainter only
  // schedules a repaint and calls nothing on the painter.
  aListBox->SetPainter(this);
}

TAbstractGlyphPainter::~TAbstractGlyphPainter() {
  // Another painter may have taken over the view since; it must not be detached by this one.
  if (fListBox && fListBox->Painter() == this) fListBox->SetPainter(nullptr);
}

TBaseLayer* TAbstractGlyphPainter::Layer() const { return fLayerInstance->Layer(); }
void TAbstractGlyphPainter::SetLayer(TBaseLayer* aLayer) { fLayerInstance->SetLayer(aLayer); }
void TAbstractGlyphPainter::AssignLayer(const TBaseLayerInstance& aInstance) { fLayerInstance->Assign(aInstance); }

double TAbstractGlyphPainter::ScaleFor(int aHeight) const {
  const int upm = fFontContainer->GlobalMetrics().fUnitsPerEm;
  // The em takes 65% of the row height: 40 pixels and 1000 units give 0.026 pixels per unit. A
  // font without a valid em size gets scale 0 instead of a division by zero.
  return upm > 0 ? aHeight * 0.65 / upm : 0;
}

// Loads the row, sets the state and scale fields that the drawing methods read, draws the glyphs,
// shrinks the image if it was enlarged, and adds the caption last.
QImage TAbstractGlyphPainter::PaintRow(int aIndex, QSize aLogical, double aRatio, int aState) {
  LoadItem(aIndex);
  fState = aState;
  fItemTextColor = ItemTextColor(aState);
  const double ppi = 96.0 * aRatio;
  fRatio = aRatio;
  // Below 144 ppi the glyphs are drawn three times larger and smoothed down. Ratio 1 gives 96 ppi
  // and factor 3; ratio 1.5 gives exactly 144 and factor 1.
  fFactor = aLogical.width() > 0 && aLogical.height() > 0 && ppi >= 1 && ppi < 144 ? 3 : 1;
  // At least one pixel each way, as an image of zero size could not be painted on. A 200 x 40 row
  // at ratio 1.25 becomes 250 x 50, and 750 x 150 while enlarged.
  const QSize device(std::max(1, Rnd(aLogical.width() * aRatio)), std::max(1, Rnd(aLogical.height() * aRatio)));
  QImage smooth(device * fFactor, kDrawImageFormat);
  smooth.fill(ItemBackgroundColor(aState));
  try {
    // The height passed is that of the enlarged image, so positions derived from it grow with the
    // factor.
    DrawItemGlyphs(smooth, smooth.height());
  } catch (const std::exception&) {
    // A row that cannot be drawn keeps what it has.
  }
  QImage row = fFactor == 3 ? smooth.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation) : smooth;
  // Must precede the caption: from here a painter on this image works in logical pixels, which is
  // what DrawItemCaption is given. Text is added after the shrinking and so is not resampled.
  row.setDevicePixelRatio(aRatio);
  if (ShowCaption) {
    QPainter painter(&row);
    DrawItemCaption(painter, aLogical.height());
  }
  return row;
}

QString TAbstractGlyphPainter::Hint(int aIndex) {
  LoadItem(aIndex);
  return GetItemHint();
}

// Like Hint, this leaves its own row loaded, which is why PaintRow loads again instead of relying
// on the fields.
bool TAbstractGlyphPainter::Matches(int aIndex, QChar aChar) {
  LoadItem(aIndex);
  return ItemMatchesChar(aChar);
}

void TAbstractGlyphPainter::DrawGlyph(QImage& aImage, TGlyphContainer* aGlyph, double aX, double aY, double aScale,
                                      const QColor& aFill) {
  if (!aGlyph) return;
  // The instance owns access to the layer used below and has to live until the drawing is done.
  std::unique_ptr<TLayerInstance> instance = aGlyph->Layers().InstanceNeededEx(Layer());
  TOutlineDrawOptions o;
  fFontContainer->InitOutlineDrawOptions(o, Rnd(96.0 * fRatio), TGlyphDrawMode::gdmColorIfAvailable,
                                         TGlyphOutlineMode::gomWinding, true, false);
  o.SuperSample = false;
  o.LineColor = 0xFF000000u;
  o.FillColor = Opaque(aFill.rgb());
  o.PenWidth = 1.0f;
  o.DrawLine = false;
  o.FillOutline = true;
  TOutlinePositionScaleTransformData d;
  d.Layer = Layer();
  d.Scale = aScale;
  d.Origin = TPointF{float(aX), float(aY)};
  instance->Layer().DrawFlattenedAlpha(aImage, o, d);
}

void TAbstractGlyphPainter::DrawCentred(QImage& aImage, TGlyphContainer* aGlyph, int aHeight, const QColor& aFill) {
  if (!aGlyph) return;
  const double s = ScaleFor(aHeight);
  std::unique_ptr<TLayerInstance> instance = aGlyph->Layers().InstanceNeededEx(Layer());
  const TDoubleRect box = instance->Layer().BoundingBoxByMode(TGlyphDrawMode::gdmColorIfAvailable);
  // Centres the bounding box in a square as wide as the row is high, with the baseline at 70%. For
  // height 120 and 1000 units the scale is 0.078; a box from 100 to 500 has its middle at 23
  // pixels, so the origin goes to x = 60 - 23 = 37 and the baseline to 84.
  DrawGlyph(aImage, aGlyph, aHeight / 2 - Rnd(s * (box.Left + box.Right) / 2), Rnd(aHeight * 0.7), s, aFill);
}

void TAbstractGlyphPainter::Caption(QPainter& aPainter, const QString& aText, int aX, int aY, int aHeight,
                                    bool aColored) {
  QFont font = fListBox->font();
  // A 40 pixel row gives 11 pixel text. The lower limit is needed because Qt rejects a pixel size
  // of 0.
  font.setPixelSize(std::max(1, Rnd(aHeight * 0.275)));
  aPainter.setFont(font);
  aPainter.setPen(aColored ? ItemAccentColor(fState, 0) : fItemTextColor);
  // The very wide rectangle keeps long names from being cut by it; the edge of the image ends
  // them.
  aPainter.drawText(QRect(aX, aY, 100000, aHeight), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, aText);
}

// ---- one glyph

void TListBoxGlyphPainterSingle::LoadItem(int aIndex) {
  fGlyph = nullptr;
  fValue = TOTGPOSValue();
  if (!OnGetSingle) {
    // Without a callback the row number is the glyph's index in the font.
    fValid = aIndex >= 0 && aIndex < int(FontContainer()->Count());
    if (fValid) fGlyph = FontContainer()->Items(aIndex);
    return;
  }
  // A callback that succeeds but gives no glyph counts as invalid, so the methods below can test
  // fValid alone.
  fValid = OnGetSingle(aIndex, fGlyph, fValue) && fGlyph;
}

void TListBoxGlyphPainterSingle::DrawItemGlyphs(QImage& aImage, int aHeight) {
  if (fValid) DrawCentred(aImage, fGlyph, aHeight, fItemTextColor);
}

void TListBoxGlyphPainterSingle::DrawItemCaption(QPainter& aPainter, int aHeight) {
  // Starts just right of the square that DrawCentred fills: x = 44 and y = 15 in a 40 pixel row.
  if (fValid) Caption(aPainter, fGlyph->Name(), Rnd(aHeight * 1.1), Rnd(aHeight * 0.375), aHeight, false);
}

QString TListBoxGlyphPainterSingle::GetItemHint() { return fValid ? fGlyph->Name() : QString(); }

bool TListBoxGlyphPainterSingle::ItemMatchesChar(QChar aChar) { return fValid && FirstCode(fGlyph) == aChar.unicode(); }

// ---- one class

void TListBoxGlyphPainterSingleGroup::LoadItem(int aIndex) {
  fGroup = nullptr;
  fValid = OnGetSingleGroup && OnGetSingleGroup(aIndex, fGroup) && fGroup;
}

void TListBoxGlyphPainterSingleGroup::DrawItemGlyphs(QImage& aImage, int aHeight) {
  // A system class shows its name without a glyph, and for the same reason ItemMatchesChar never
  // matches it.
  if (!fValid || fGroup->Source() == TGlyphClassSource::gcsSystem) return;
  TGlyphContainer* glyph = ClassPrimaryGlyph(fGroup);
  if (glyph) DrawCentred(aImage, glyph, aHeight, IsSingleSource(fGroup) ? fItemTextColor : ItemAccentColor(fState, 0));
}

void TListBoxGlyphPainterSingleGroup::DrawItemCaption(QPainter& aPainter, int aHeight) {
  if (fValid)
    Caption(aPainter, fGroup->DisplayName(), Rnd(aHeight * 1.1), Rnd(aHeight * 0.375), aHeight, !IsSingleSource(fGroup));
}

QString TListBoxGlyphPainterSingleGroup::GetItemHint() { return fValid ? fGroup->DisplayName() : QString(); }

bool TListBoxGlyphPainterSingleGroup::ItemMatchesChar(QChar aChar) {
  return fValid && fGroup->Source() != TGlyphClassSource::gcsSystem &&
         FirstCode(ClassPrimaryGlyph(fGroup)) == aChar.unicode();
}

// ---- a pair of classes

void TListBoxGlyphPainterPairGroup::LoadItem(int aIndex) {
  fGPOSPair = nullptr;
  fRTL = false;
  // Both classes are checked here because the other methods use them on the strength of fValid.
  fValid = OnGetPairGroup && OnGetPairGroup(aIndex, fGPOSPair, fRTL) && fGPOSPair && fGPOSPair->ClassFirst() &&
           fGPOSPair->ClassSecond();
}

void TListBoxGlyphPainterPairGroup::DrawItemGlyphs(QImage& aImage, int aHeight) {
  if (!fValid) return;
  TGlyphContainer* left = ClassPrimaryGlyph(fGPOSPair->ClassFirst());
  TGlyphContainer* right = ClassPrimaryGlyph(fGPOSPair->ClassSecond());
  // From here left and right mean places on screen: in right-to-left text the first class stands
  // on the right. The values are exchanged in the same way below.
  if (fRTL) std::swap(left, right);
  if (!left || !right) return;
  const double s = ScaleFor(aHeight);
  const int m = Rnd(aHeight * 0.2), b = Rnd(aHeight * 0.7);
  std::unique_ptr<TLayerInstance> leftLayer = left->Layers().InstanceNeededEx(Layer());
  // Yields a default value if there are no layers or no instance for the current layer. The cast
  // relies on these lists holding TGPOSValueLayerMaster layers.
  const auto valueOf = [this](TGPOSValueLayers& aLayers) {
    TOTGPOSValue value;
    if (aLayers.Count() > 0) {
      std::unique_ptr<TGPOSLayerInstance> instance = aLayers.InstanceNeededEx(Layer());
      if (instance && instance->Layer()) value = static_cast<const TGPOSValueLayerMaster*>(instance->Layer())->Value();
    }
    return value;
  };
  const TOTGPOSValue first = valueOf(fGPOSPair->LayersFirst()), second = valueOf(fGPOSPair->LayersSecond());
  const TOTGPOSValue& leftValue = fRTL ? second : first;
  const TOTGPOSValue& rightValue = fRTL ? first : second;
  TGlyphLayerNew& layer = leftLayer->Layer();
  const double inkLeft = layer.Outline().BoundingBoxInk().Left;
  const int lsb = layer.Metrics().IntValueLSB(), aw = layer.Metrics().IntValueAW();
  // The correction inkLeft - lsb puts the ink at the margin plus the left side bearing, even if
  // the outline is shifted against its metrics. With ink at 70, bearing 50 and scale 0.078 the
  // origin moves 2 pixels left.
  const int leftX = m - Rnd((inkLeft - lsb) * s) + Rnd(leftValue.XPlacement * s);
  const int leftY = b - Rnd(leftValue.YPlacement * s);
  // The pen position after the left glyph. With margin 24, advance 600, XAdvance -50 and scale
  // 0.078 it is 24 + 47 - 4 = 67.
  const int p = m + Rnd(aw * s) + Rnd(leftValue.XAdvance * s);
  const int rightX = p + Rnd(rightValue.XPlacement * s), rightY = b - Rnd(rightValue.YPlacement * s);
  // Stays 0 unless the pair is a plain horizontal kern, so zero and more complex values share
  // accent kind 1; negative kerns get 2 and positive ones 3. Right to left, a plain kern has equal
  // XPlacement and XAdvance on the first class: -50 in both gives k = -50 and kind 2.
  int k = 0;
  if (!fRTL) {
    if (rightValue.Empty() && leftValue.XPlacement == 0 && leftValue.YAdvance == 0 && leftValue.YPlacement == 0)
      k = leftValue.XAdvance;
  } else if (leftValue.Empty() && rightValue.XAdvance == rightValue.XPlacement && rightValue.YAdvance == 0 &&
             rightValue.YPlacement == 0) {
    k = rightValue.XAdvance;
  }
  fLastAccentKind = k == 0 ? 1 : k < 0 ? 2 : 3;
  const QColor fill = ItemAccentColor(fState, fLastAccentKind);
  DrawGlyph(aImage, left, leftX, leftY, s, fill);
  DrawGlyph(aImage, right, rightX, rightY, s, fill);
}

void TListBoxGlyphPainterPairGroup::DrawItemCaption(QPainter& aPainter, int aHeight) {
  if (!fValid) return;
  // Two lines beside the pair; a 40 pixel row puts them at x = 64, y = 6 and y = 22.
  const int x = Rnd(aHeight * 1.6);
  Caption(aPainter, fGPOSPair->ClassFirst()->DisplayName(), x, Rnd(aHeight * 0.15), aHeight,
          !IsSingleSource(fGPOSPair->ClassFirst()));
  Caption(aPainter, fGPOSPair->ClassSecond()->DisplayName(), x, Rnd(aHeight * 0.55), aHeight,
          !IsSingleSource(fGPOSPair->ClassSecond()));
}

QString TListBoxGlyphPainterPairGroup::GetItemHint() {
  if (!fValid) return QString();
  return fGPOSPair->ClassFirst()->DisplayName() + QStringLiteral("\r\n") + fGPOSPair->ClassSecond()->DisplayName();
}

bool TListBoxGlyphPainterPairGroup::ItemMatchesChar(QChar aChar) {
  // Keys match the first class, also in right-to-left pairs where it is drawn on the right.
  return fValid && fGPOSPair->ClassFirst()->Source() != TGlyphClassSource::gcsSystem &&
         FirstCode(ClassPrimaryGlyph(fGPOSPair->ClassFirst())) == aChar.unicode();
}

// ---- a substitution rule

void TListBoxGlyphPainterSubSingle::LoadItem(int aIndex) {
  fGlyphClassRef1 = fGlyphClassRef2 = nullptr;
  fRightToLeft = false;
  fValid = OnGetSubSingle && OnGetSubSingle(aIndex, fGlyphClassRef1, fGlyphClassRef2, fRightToLeft) &&
           fGlyphClassRef1 && fGlyphClassRef2;
}

void TListBoxGlyphPainterSubSingle::DrawItemGlyphs(QImage& aImage, int aHeight) {
  if (!fValid) return;
  std::vector<TGlyphClass*> in, out;
  const TGlyphClassReferenceList& input = *fGlyphClassRef1;
  const TGlyphClassReferenceList& output = *fGlyphClassRef2;
  // Chooses which classes are drawn: 11 the first of both lists, 12 the first input and all
  // outputs, 13 the first input alone, 14 all inputs and the first output. Other values draw
  // nothing.
  switch (LookupType) {
    case 11:
      if (input.Count() > 0) in.push_back(input.First());
      if (output.Count() > 0) out.push_back(output.First());
      break;
    case 12:
      if (input.Count() > 0) in.push_back(input.First());
      out = output.List();
      break;
    case 13:
      if (input.Count() > 0) in.push_back(input.First());
      break;
    case 14:
      in = input.List();
      if (output.Count() > 0) out.push_back(output.First());
      break;
    default:
      break;
  }
  const double s = ScaleFor(aHeight);
  const int upm = FontContainer()->GlobalMetrics().fUnitsPerEm;
  int cursor = Rnd(aHeight * 0.2);
  const int baseline = Rnd(aHeight * 0.7);
  // Draws one class at the cursor and moves on. A class without a primary glyph leaves the cursor
  // where it is, so no gap appears.
  const auto drawClass = [&](TGlyphClass* aClass) {
    const QColor fill = IsSingleSource(aClass) ? fItemTextColor : ItemAccentColor(fState, 0);
    TGlyphContainer* glyph = ClassPrimaryGlyph(aClass);
    if (!glyph) return;
    std::unique_ptr<TLayerInstance> instance = glyph->Layers().InstanceNeededEx(Layer());
    const int lsb = instance->Layer().Metrics().IntValueLSB();
    const TDoubleRect box = instance->Layer().BoundingBoxByMode(TGlyphDrawMode::gdmColorIfAvailable);
    // Subtracting the bearing makes the ink start at the cursor. The step is then ink width plus a
    // tenth of an em: 400 units at scale 0.078 and 1000 units per em move it 31 + 8 = 39 pixels.
    DrawGlyph(aImage, glyph, cursor - Rnd(lsb * s), baseline, s, fill);
    cursor += Rnd((box.Right - box.Left) * s) + Rnd(upm * 0.1 * s);
  };
  const auto arrow = [&](bool aLeft) {
    // Lives within this lambda, so it has released the image before the next glyph is drawn into
    // it.
    QPainter painter(&aImage);
    painter.setPen(fItemTextColor);
    painter.setBrush(fItemTextColor);
    const int c = aImage.height() / 2, x0 = cursor;
    QPolygon polygon;
    if (!aLeft)
      polygon << QPoint(x0, c - 1) << QPoint(x0 + 6, c - 1) << QPoint(x0 + 6, c - 3) << QPoint(x0 + 10, c)
              << QPoint(x0 + 6, c + 3) << QPoint(x0 + 6, c + 1) << QPoint(x0, c + 1);
    else
      polygon << QPoint(x0 + 10, c - 1) << QPoint(x0 + 4, c - 1) << QPoint(x0 + 4, c - 3) << QPoint(x0, c)
              << QPoint(x0 + 4, c + 3) << QPoint(x0 + 4, c + 1) << QPoint(x0 + 10, c + 1);
    painter.drawPolygon(polygon);
    // The arrow is 10 pixels wide, which leaves a gap of 4.
    cursor += 14;
  };
  if (!fRightToLeft) {
    for (TGlyphClass* c : in) drawClass(c);
    if (!out.empty()) {
      arrow(false);
      for (TGlyphClass* c : out) drawClass(c);
    }
  } else {
    // Mirrors the rule: outputs in reverse, an arrow pointing left, then inputs in reverse, so it
    // reads in order from the right.
    for (auto it = out.rbegin(); it != out.rend(); ++it) drawClass(*it);
    if (!in.empty()) {
      arrow(true);
      for (auto it = in.rbegin(); it != in.rend(); ++it) drawClass(*it);
    }
  }
  // In the caption's logical pixels.
  fOffsetX = int((cursor + Rnd(aHeight * 0.2)) / (std::max(1, fFactor) * fRatio));
}

QStringList TListBoxGlyphPainterSubSingle::CaptionLines(int aIndex, int* aX, int aHeight) {
  // A negative index means the row already loaded, which DrawItemCaption uses to avoid a second
  // load.
  if (aIndex >= 0) LoadItem(aIndex);
  if (!fValid) return {};
  const TGlyphClassReferenceList& input = *fGlyphClassRef1;
  const TGlyphClassReferenceList& output = *fGlyphClassRef2;
  QString line1 = input.Count() > 0 ? input.First()->DisplayName() : QStringLiteral("<empty>");
  QString line2 = output.Count() > 0 ? output.First()->DisplayName() : QStringLiteral("<empty>");
  int x = 0;
  switch (LookupType) {
    case 11:
      x = 2 * aHeight;
      break;
    case 12:
      x = 3 * aHeight;
      // Starts at 1 because the first name is already in the line; the same holds for the cases
      // below.
      if (output.Count() > 1) line2 += QLatin1Char(' ') + ClassNames(output, 1, QStringLiteral(" "));
      break;
    case 13:
      x = Rnd(aHeight * 1.25);
      if (output.Count() > 1) line2 += QStringLiteral(", ") + ClassNames(output, 1, QStringLiteral(", "));
      break;
    case 14:
      x = 3 * aHeight;
      if (input.Count() > 1) line1 += QLatin1Char(' ') + ClassNames(input, 1, QStringLiteral(" "));
      break;
    default:
      break;
  }
  // The text moves right if the glyphs reach further than the usual column. A 40 pixel row at
  // factor 3 and ratio 1 with the cursor at 330 gives (330 + 24) / 3 = 118, which beats the 80 of
  // type 11. fOffsetX comes from DrawItemGlyphs, so the glyphs must be drawn first.
  if (aX) *aX = std::max(x, fOffsetX);
  return {line1, line2};
}

void TListBoxGlyphPainterSubSingle::DrawItemCaption(QPainter& aPainter, int aHeight) {
  int x = 0;
  const QStringList lines = CaptionLines(-1, &x, aHeight);
  // An invalid row returns no lines and gets no caption.
  if (lines.size() != 2) return;
  Caption(aPainter, lines[0], x, Rnd(aHeight * 0.15), aHeight, false);
  Caption(aPainter, lines[1], x, Rnd(aHeight * 0.55), aHeight, false);
}

QString TListBoxGlyphPainterSubSingle::GetItemHint() {
  if (!fValid) return QString();
  const TGlyphClassReferenceList& input = *fGlyphClassRef1;
  const TGlyphClassReferenceList& output = *fGlyphClassRef2;
  const QString firstIn = input.Count() > 0 ? input.First()->DisplayName() : QStringLiteral("<empty>");
  const QString firstOut = output.Count() > 0 ? output.First()->DisplayName() : QStringLiteral("<empty>");
  QString in = firstIn, out = firstOut;
  switch (LookupType) {
    case 12:
      // The hint lists the full output, and an empty one is worded as a deletion for this type.
      out = output.Count() > 0 ? ClassNames(output, 0, QStringLiteral(" ")) : QStringLiteral("<delete>");
      break;
    case 13:
      out = output.Count() > 0 ? ClassNames(output, 0, QStringLiteral(", ")) : QStringLiteral("<empty>");
      break;
    case 14:
      in = input.Count() > 0 ? ClassNames(input, 0, QStringLiteral(" ")) : QStringLiteral("<empty>");
      break;
    default:
      break;
  }
  return in + QStringLiteral("\r\n") + out;
}

bool TListBoxGlyphPainterSubSingle::ItemMatchesChar(QChar aChar) {
  // The count is tested before First() is called, as an input list may be empty. Later input
  // classes are not searched.
  return fValid && fGlyphClassRef1->Count() > 0 && FirstCode(ClassPrimaryGlyph(fGlyphClassRef1->First())) == aChar.unicode();
}

}  // namespace qm
