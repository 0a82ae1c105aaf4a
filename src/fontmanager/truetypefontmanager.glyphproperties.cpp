/*
 * Gathers glyph properties for two uses: a combined view of the selected glyphs and a text export.
 * For the combined view, each selected glyph adds its own properties once and then the metrics and
 * tag of one or more layers, chosen by the auxiliary layer, the selected location and the setting
 * for editing across layers. For the export, the glyphs in scope are passed in font order to an
 * exporter, whose block and script lookups are set up first. The font and its glyphs are only
 * read.
 */
#include "fontmanager/truetypefontmanager.glyphproperties.h"

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/selectedglyphlist.h"
#include "fontdata/utils.unicode.blocks.h"
#include "fontmanager/truetypefontmanager.h"
#include "fontmanager/truetypefontmanager.requests.h"
#include "formats/glyphs/glyphproperties.h"
#include "foundation/applicationsettings.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinemetrics.h"
#include "shaping/shaping.unicodescripts.h"

namespace qm {

namespace {

// A glyph marked eoAll belongs to both the desktop and the web scope; one marked only eoWeb is
// left out of a desktop export. A scope value not listed here matches no glyph.
bool InScope(const TExportOptions& aOptions, TTrueTypeFontManager& aManager, const TGlyphContainer& aGlyph) {
  const TGlyphExportOptions flags = aGlyph.ExportOptions();
  switch (aOptions.Scope) {
    case TExportScope::esSelection: return aManager.SelectedGlyphList().GetSelected(aGlyph.GlyphIndex());
    case TExportScope::esEntireFont: return true;
    case TExportScope::esMarkedForExportDesktop:
      return flags.Contains(TGlyphExportOption::eoAll) || flags.Contains(TGlyphExportOption::eoDesktop);
    case TExportScope::esMarkedForExportWeb:
      return flags.Contains(TGlyphExportOption::eoAll) || flags.Contains(TGlyphExportOption::eoWeb);
  }
  return false;
}

// The text a metric shows: the expression in effect by its target (the
// layer's own, the glyph's), else the value itself, so that two glyphs
// without expressions but with different values do not read as agreeing.
QString MetricShown(const TGlyphLayerNew& aLayer, TExpressionDestination aMetric, int32_t aValue) {
  const TOutlineMetrics& metrics = aLayer.Metrics();
  QString text;
  // A glyph-level expression is looked up on the layer's owner. If the owner is not a glyph
  // container, or the expression is empty, the text stays empty and the number is shown instead.
  switch (metrics.Target(aMetric)) {
    case TExpressionTarget::etLayer: text = metrics.Expression(aMetric); break;
    case TExpressionTarget::etGlyph:
      if (const TGlyphContainer* glyph = AsGlyphContainer(aLayer.Glyph())) text = glyph->Expression(aMetric);
      break;
    default: break;
  }
  return text.isEmpty() ? QString::number(aValue) : text;
}

// Adds one layer's contribution to the combined result. The side bearings use their slanted
// values, and each metric is added as a pair: with a value of 50 and no expression the pair is
// "50" and 50, with an expression it is that text and 50.
void AddLayerValues(TCombinedGlyphProperties& aCombined, const TGlyphLayerNew& aLayer, bool aInterpolated) {
  aCombined.fInterpolated.Add(aInterpolated);
  aCombined.AddTagLayer(aLayer.TagObject());
  const TOutlineMetrics& m = aLayer.Metrics();
  using D = TExpressionDestination;
  const std::tuple<TCombinedPairStringInteger*, D, int32_t> rows[] = {
      {&aCombined.fLSB, D::edLSB, m.IntValueLSBSlanted()}, {&aCombined.fRSB, D::edRSB, m.IntValueRSBSlanted()},
      {&aCombined.fAW, D::edAW, m.IntValueAW()},           {&aCombined.fTSB, D::edTSB, m.IntValueTSB()},
      {&aCombined.fBSB, D::edBSB, m.IntValueBSB()},        {&aCombined.fAH, D::edAH, m.IntValueAH()}};
  for (const auto& [pair, metric, value] : rows) pair->Add(MetricShown(aLayer, metric, value), value);
}

}  // namespace

// Glyph-level values are added once per glyph, layer values once per layer used. Two glyphs with
// three masters each, edited across layers, add two notes but six left side bearings.
TCombinedGlyphProperties TGlyphPropertiesCommands::CalcCombinedGlyphProperties() const {
  TCombinedGlyphProperties combined;
  combined.Init();
  const bool acrossLayers = AppSettings().EditAcrossLayers;
  TFontContainer& font = fManager.FontContainer();
  TSelectedGlyphList& selection = fManager.SelectedGlyphList();
  TGlyphLayerNew* auxiliary = fManager.AuxiliaryLayer();
  const TBaseLayer* at = fManager.SelectedLayerInstance().Layer();
  for (int32_t i = 0; i < selection.Count(); ++i) {
    if (!font.ValidGlyphId(selection.GetItems(i))) continue;
    TGlyphContainer& glyph = *font.Items(selection.GetItems(i));
    combined.AddOTType(glyph.OTType());
    combined.fOTComp.Add(glyph.LigaCompCountUsed());
    combined.AddTagGlyph(glyph.TagObject());
    combined.fNote.Add(glyph.GlyphNote());
    // The auxiliary layer stands in for all layers of its glyph, even when editing across layers;
    // other selected glyphs are handled as usual.
    if (auxiliary != nullptr && auxiliary->Glyph() == &glyph) {
      AddLayerValues(combined, *auxiliary, false);
      continue;
    }
    TGlyphLayers& layers = glyph.Layers();
    TGlyphLayerMaster* layer = layers.FindByLayer(at);
    if (layer == nullptr) {
      // Between masters: a layer interpolated for the occasion.
      const std::unique_ptr<TLayerInstance> instance = layers.InstanceNeededEx(at);
      // The instance is held until its values have been added, because the layer passed on is a
      // reference into it. OwnsLayer decides whether the values are flagged as interpolated.
      if (instance) AddLayerValues(combined, instance->Layer(), instance->OwnsLayer());
    } else if (!acrossLayers) {
      AddLayerValues(combined, *layer, false);
    } else {
      for (int j = 0; j < layers.Count(); ++j)
        if (layers.Items(j)->LayerKind() == TGlyphLayerKind::glkMaster && dynamic_cast<TGlyphLayerMaster*>(layers.Items(j)))
          AddLayerValues(combined, *layers.Items(j), false);
    }
  }
  return combined;
}

// Every column is switched on before the dialog opens. False means that the UI service offers no
// such dialog or that the dialog was not confirmed; the text returned by the other overload is not
// used here.
bool TGlyphPropertiesCommands::ExportGlyphProperties() {
  auto* dialogs = dynamic_cast<IFontManagerDialogs*>(fManager.GivenUIService());
  TExportOptions options;
  for (int c = 0; c < EnumCount<TGlyphColumn>; ++c) options.Columns.Include(TGlyphColumn(c));
  if (!dialogs || !dialogs->ExecuteExportGlyphProperties(options)) return false;
  ExportGlyphProperties(options);
  return true;
}

QString TGlyphPropertiesCommands::ExportGlyphProperties(const TExportOptions& aOptions) {
  TGlyphPropertiesExporter exporter(aOptions);
  exporter.OnGetBlockName = [](int32_t aCodePoint) {
    // The block table may not be loaded and a code point may lie in no block; both give an empty
    // name. The script lookup below treats a missing table and an unknown code point likewise.
    const TUnicodeBlock* block = UnicodeBlocks ? UnicodeBlocks->GetUnicodeBlock(aCodePoint) : nullptr;
    return block ? block->BlockName : QString();
  };
  exporter.OnGetScriptName = [](int32_t aCodePoint) {
    QString name;
    TOpenTypeScriptTag tag;
    if (!UnicodeScripts || !UnicodeScripts->LookupScriptRange(aCodePoint, name, tag)) return QString();
    return UnicodeScriptDisplayName(name);
  };
  TFontContainer& font = fManager.FontContainer();
  for (int32_t i = 0; i < font.Count(); ++i)
    if (InScope(aOptions, fManager, *font.Items(i))) exporter.ConsiderGlyph(*font.Items(i));
  // Finish runs after the last glyph has been considered and before the text is taken.
  exporter.Finish(fManager.UI());
  return exporter.AsText();
}

}  // namespace qm
