// Section E's anchors with their labels and the anchor cloud: the marks that
// could attach at a base anchor, drawn faintly where they would sit.
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "foundation/applicationsettings.h"
#include "glyphedit/glyphedit.painter.h"
#include "glyphedit/glyphedit.painterlabels.h"
#include "glyphtools/anchors/cloudsource.h"
#include "layout/featureset.h"
#include "outline/effectiveanchors.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/otlf.gpos.anchors.h"

namespace qm {

namespace {

constexpr int kIndicatorAnchor = 0;
constexpr int kIndicatorAnchorSelected = 1;
constexpr TAlphaColor kLabelGrey = 0xFF808080u;

QFont CanvasFont(double aPixelSize) {
  QFont font = QGuiApplication::font();
  // Rounds to the nearest whole pixel, 13.6 to 14, and never goes below 1, since QFont does not
  // accept a pixel size of zero or less.
  font.setPixelSize(std::max(1, static_cast<int>(aPixelSize + 0.5)));
  return font;
}

QString LabelText(const QString& aClassName, int32_t aComponentIndex, TAnchorType aType) {
  QString text = aClassName;
  // Index 0 gets no number, so a mark anchor of a class "top" reads "top [M]", and with index 2
  // "top 2 [M]".
  if (aComponentIndex > 0) text += QLatin1Char(' ') + QString::number(aComponentIndex);
  switch (aType) {
    case TAnchorType::atEntry: text += QStringLiteral(" [Entry]"); break;
    case TAnchorType::atExit: text += QStringLiteral(" [Exit]"); break;
    case TAnchorType::atMark: text += QStringLiteral(" [M]"); break;
    default: break;
  }
  return text;
}

}  // namespace

// Spreads labels that would cover their neighbour, and leaves the vector sorted from top to
// bottom, then left to right. Starting again from vPointOrg keeps shifts from adding up when it is
// called repeatedly on the same labels.
void RepositionLabels(std::vector<TAnchorLabel>& aLabels, double aLineHeight) {
  for (TAnchorLabel& label : aLabels) label.vPointUse = label.vPointOrg;
  // The stable sort keeps labels at the very same point in the order in which they were added.
  // Coordinates are compared exactly, as a tolerance here would not give a consistent ordering.
  std::stable_sort(aLabels.begin(), aLabels.end(), [](const TAnchorLabel& a, const TAnchorLabel& b) {
    if (a.vPointUse.y() != b.vPointUse.y()) return a.vPointUse.y() < b.vPointUse.y();
    return a.vPointUse.x() < b.vPointUse.x();
  });
  const double step = std::nearbyint(1.25 * aLineHeight);
  for (size_t i = 1; i < aLabels.size(); ++i) {
    const TAnchorLabel& a = aLabels[i - 1];
    TAnchorLabel& b = aLabels[i];
    // Each label is compared with its predecessor as already moved, and shifts down by at most one
    // step. With a line height of 12 the step is 15, so of two labels at the same x and at y 100
    // and 104 the second goes to 119.
    if (std::abs(a.vPointUse.y() - b.vPointUse.y()) < aLineHeight &&
        std::abs(a.vPointUse.x() - b.vPointUse.x()) < std::max(a.vTextWidth, b.vTextWidth))
      b.vPointUse.ry() += step;
  }
}

double TGlyphEditPainter::AnchorLabelLineHeight() const {
  // Measured in the same font and size as the labels are drawn in, on a sample with tall letters
  // and descenders.
  const QFontMetricsF metrics(CanvasFont(fSizes.DPIValue10));
  return std::nearbyint(metrics.boundingRect(QStringLiteral("WinYAJpg-H")).height()) - fSizes.DPIValue2;
}

TCoordinatePoint TGlyphEditPainter::AnchorDragDelta() const {
  // The offset counts only in the two move modes; the drag data may also exist for other gestures,
  // which must not displace the anchors on screen.
  if (fDragData &&
      (fGlyphMode == TGlyphMode::GM_MoveElementsStarted || fGlyphMode == TGlyphMode::GM_MoveAnchorStarted))
    return {double(fDragData->DiffUnits().X), double(fDragData->DiffUnits().Y)};
  return {};
}

// Draws the indicators at once but only collects the labels, because RepositionLabels needs the
// full set before any text can be placed. The anchors of the background layer join the same list,
// so their labels also make room for those of the active layer.
void TGlyphEditPainter::DrawAnchors() {
  if (!AppSettings().ShowAnchors || !fGlyph || !fActiveLayer) return;
  TFontContainer* font = Font();
  if (!font) return;
  TGlyphLayerNew* layerNew = dynamic_cast<TGlyphLayerNew*>(fActiveLayer);
  TBackgroundLayer* background = !fEditingAuxiliary && fActiveLayer->IsMaster() && AppSettings().ShowBackground &&
                                         layerNew
                                     ? layerNew->BackgroundIfExists()
                                     : nullptr;
  const TEffectiveAnchors anchors(font->FeatureSet().Anchors(), fGlyph, fActiveLayer, fLayer);
  // A glyph without effective anchors still goes on when it has a background, whose anchors are
  // drawn further down.
  if (anchors.Count() == 0 && !background) return;
  fFill = kLabelGrey;
  const double h = AnchorLabelLineHeight();
  const QFontMetricsF metrics(CanvasFont(fSizes.DPIValue10));
  const TCoordinatePoint delta = AnchorDragDelta();
  const TAnchorSelection& selection = fGlyph->Layers().AnchorSelection();
  std::vector<TAnchorLabel> labels;
  auto add = [&](QPointF aAt, bool aSelected, const QString& aText) {
    // Only the indicator depends on the point being inside the canvas; the label is added in
    // either case.
    if (InsideCanvas(aAt))
      fSurface->Indicator(aAt, aSelected ? kIndicatorAnchorSelected : kIndicatorAnchor, fSizes.IndicatorSizeDiv2, 1);
    TAnchorLabel label;
    label.vPointOrg = QPointF(aAt.x() - fSizes.DPIValue2, aAt.y() - h);
    label.vAnchorName = aText;
    label.vTextWidth = std::nearbyint(metrics.horizontalAdvance(aText)) + fSizes.DPIValue4;
    labels.push_back(label);
  };
  for (const auto& anchor : anchors) {
    const bool selected = selection.AnchorSelectionExists(anchor->ClassId, anchor->Mark, anchor->ComponentIndex);
    double x = anchor->X, y = anchor->Y;
    // Previews the drag on local copies, leaving the anchor itself unchanged. Anchors that attach
    // automatically or are not editable stay in place even when selected.
    if (selected && !anchor->AutoAttach && anchor->Editable()) {
      x += delta.X;
      y += delta.Y;
    }
    add(QPointF(ToCanvasX(x), ToCanvasY(y)), selected,
        LabelText(anchor->AnchorClass ? anchor->AnchorClass->Name() : QString(), anchor->ComponentIndex,
                  anchor->AnchorType));
  }
  if (background && background->GetAnchors()) {
    for (const auto& set : *background->GetAnchors()) {
      const TVarAnchorLayerPrimary* layer = set->AnchorsLayers().FindByLayer(background->BaseLayer());
      if (!layer) continue;
      // Background anchors are shown at their stored positions, never as selected and without the
      // drag offset. The loop index serves as the component index in the label.
      for (int32_t i = 0; i < layer->Anchors().Count(); ++i) {
        const TOTGPOSAnchor* a = layer->Anchors().Item(i);
        if (!TOTGPOSAnchor::IsValid(a)) continue;
        const QPointF at(ToCanvasX(a->XCoord), ToCanvasY(a->YCoord));
        if (InsideCanvas(at)) fSurface->Indicator(at, kIndicatorAnchor, fSizes.IndicatorSizeDiv2, 1);
        TAnchorLabel label;
        label.vPointOrg = QPointF(at.x() - fSizes.DPIValue2, at.y() - h);
        label.vAnchorName = LabelText(set->AnchorClass ? set->AnchorClass->Name() : QString(), i, set->AnchorType());
        label.vTextWidth = std::nearbyint(metrics.horizontalAdvance(label.vAnchorName)) + fSizes.DPIValue4;
        labels.push_back(label);
      }
    }
  }
  RepositionLabels(labels, h);
  for (const TAnchorLabel& label : labels) {
    const QPointF p = label.vPointUse;
    // The rectangle is 400 high and centred on p.y, so the text is centred vertically there: for y
    // 300 it spans 100 to 500. The height only has to exceed that of the text.
    FillTextInRect(fSizes.DPIValue10, QRectF(QPointF(p.x(), p.y() - 200), QPointF(fRect.right(), p.y() + 200)),
                   label.vAnchorName, Qt::AlignLeft | Qt::AlignVCenter, 1);
  }
}

// For each base anchor of the glyph, draws the marks of its class as faint ghosts, placed so that
// the mark's anchor meets the base anchor. Some anchor must be selected for the cloud to appear,
// but the selection does not limit which base anchors get one; it decides which of them follow the
// drag.
void TGlyphEditPainter::DrawAnchorCloud() {
  const TAppSettings& settings = AppSettings();
  if (!settings.ShowAnchorCloud || !settings.ShowAnchors || fEditingAuxiliary || !fGlyph || !fActiveLayer) return;
  const TAnchorSelection& selection = fGlyph->Layers().AnchorSelection();
  TFontContainer* font = Font();
  if (!font || selection.Count() == 0) return;
  const TAnchorContainer* container = font->FeatureSet().Anchors().ByGlyph(fGlyph);
  if (!container) return;
  const TCoordinatePoint delta = AnchorDragDelta();
  const int32_t components = fGlyph->LigaCompCountUsed();
  std::vector<TGlyphContainer*> marks;
  for (const auto& set : container->VarAnchorSetList()) {
    if (set->Mark || set->AnchorType() != TAnchorType::atBase || !set->AnchorClass) continue;
    if (TSACloudSource::MarksForAnchor(fAnchorData, font, fGlyph, set->AnchorClass, marks) == TSACloudOrigin::coNone)
      continue;
    // The instance is owned here and has to live through the inner loop, which reads its anchors.
    const std::unique_ptr<TVarAnchorLayerInstance> at = set->AnchorsLayers().InstanceNeededEx(fLayer);
    if (!at) continue;
    for (int32_t k = 0; k < at->Anchors().Count(); ++k) {
      // Component 0 is drawn even if the count is 0; a count of 3 allows the indexes 0, 1 and 2,
      // and anchors beyond that are left out.
      if (k > 0 && k >= components) break;
      const TOTGPOSAnchor* anchor = at->ValidAnchor(k);
      if (!anchor) continue;
      double bx = anchor->XCoord, by = anchor->YCoord;
      // The false matches the sets let through above, which are never those of marks, so a
      // selected mark anchor of the same class does not move the cloud.
      if (selection.AnchorSelectionExists(set->AnchorClass->Id, false, k)) {
        bx += delta.X;
        by += delta.Y;
      }
      for (TGlyphContainer* mark : marks) {
        // The glyph being edited is not drawn as a ghost over itself.
        if (mark == fGlyph) continue;
        const TAnchorContainer* markContainer = font->FeatureSet().Anchors().ByGlyph(mark);
        TVarAnchorSet* markSet =
            markContainer ? markContainer->VarAnchorSetList().FindAnchorSet(set->AnchorClass, true) : nullptr;
        if (!markSet) continue;
        const std::unique_ptr<TVarAnchorLayerInstance> markAt = markSet->AnchorsLayers().InstanceNeededEx(fLayer);
        const TOTGPOSAnchor* markAnchor = markAt ? markAt->ValidAnchor(0) : nullptr;
        if (!markAnchor) continue;
        TOutlineDrawOptions options;
        InitGhostDrawOptions(options);
        options.FillOutline = true;
        // An alpha of 0x20 is 32 of 255, about an eighth, so the outline below stays visible
        // through several overlapping marks.
        options.FillColor = WithAlpha(settings.KerningColorAnchorCloud, 0x20);
        options.LineColor = 0xFF000080u;
        const TLayerInstance instance(mark->Layers(), fLayer);
        const QPointF saved = fOrigin;
        // Moves the origin to where the mark's own (0, 0) belongs: with the base anchor at (300,
        // 700) and the mark's at (120, 500) that is (180, 200), which puts the mark's anchor on
        // (300, 700).
        fOrigin = QPointF(ToCanvasX(bx - markAnchor->XCoord), ToCanvasY(by - markAnchor->YCoord));
        DrawLayerItself(instance.Layer(), options);
        // Has to be restored after each mark, as the rest of the painting relies on the edited
        // glyph's origin.
        fOrigin = saved;
      }
    }
  }
}

}  // namespace qm
