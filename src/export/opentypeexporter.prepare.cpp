// The private copy of one output: the content of the source at one master,
// instance or location (or the variable design), only the glyphs of this
// export, composites without missing bases, names and automatic values
// brought up to date.
#include "document/fontcontainer.h"
#include "export/opentypeexporter.h"
#include "fontdata/fontdata.streams.h"
#include "foundation/utils.format.h"
#include "foundation/applicationsettings.h"
#include "layout/featureset.h"
#include "layout/featureset.scripts.h"
#include "layout/featureset.variations.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "variations/variations.instances.h"
#include "variations/variations.masters.h"
#include "variations/variations.vfdefinitions.h"

namespace qm {

namespace {

bool HasScaledComponent(TGlyphContainer& aGlyph) {
  TGlyphLayers& layers = aGlyph.Layers();
  for (int32_t l = 0; l < layers.Count(); ++l) {
    for (const TOutlineElement* e : layers.Items(l)->Outline().Elements()) {
      const TOutlineComponent* component = e->AsComponent();
      if (!component) continue;
      const TCompositeMember& m = component->Component();
      if (m.xScale != 1 || m.yScale != 1 || m.scale01 != 0 || m.scale10 != 0) return true;
    }
  }
  return false;
}

}  // namespace

bool TOpenTypeExporter::IsGlyphExported(const TGlyphContainer& aGlyph) const {
  const TGlyphExportOptions flags = aGlyph.ExportOptions();
  if (flags.Contains(TGlyphExportOption::eoAll)) return true;
  return Ord(fOptions.ExportOption) <= 15 && flags.Contains(fOptions.ExportOption);
}

void TOpenTypeExporter::PrepareFontCopy() {
  CheckAbort();
  DoProgress(QStringLiteral("Preparing font for export..."), 1);
  fMasterDst = nullptr;
  fFontContainer = std::make_unique<TFontContainer>();
  fFontContainer->AssignQM14(fFontContainerOrg);
  if (fFontContainer->Count() == 0) throw FontException(QStringLiteral("Can't save font files with zero glyphs."));
  if (AppSettings().FontExportForceNotdef) ForceNotdef();
}

void TOpenTypeExporter::ForceNotdef() {
  TFontContainer& copy = *fFontContainer;
  copy.BeginUpdate();
  TGlyphContainer* notdef = nullptr;
  const int32_t named = copy.GlyphIndexByName(QStringLiteral(".notdef"));
  if (named >= 0 && IsGlyphExported(*copy.Items(named))) {
    notdef = copy.Items(named);
    if (named != 0) copy.MoveGlyph(named, 0);
  } else if (!copy.Items(0)->IsMapped() && IsGlyphExported(*copy.Items(0))) {
    // Only an unencoded glyph may stand in: an encoded one keeps its characters.
    notdef = copy.Items(0);
  } else {
    notdef = copy.InsertGlyph(0);
    // A new glyph is empty; it takes half an em on every master.
    TFontMasters& masters = copy.FontMasters();
    for (int32_t m = 0; m < masters.Count(); ++m)
      if (TGlyphLayerMaster* layer = notdef->Layers().ForceMaster(masters.Items(m), false))
        layer->Metrics().InitAW(copy.GlobalMetrics().fUnitsPerEm / 2);
  }
  notdef->SetName(QStringLiteral(".notdef"));
  copy.UpdateIndexes();
  copy.EndUpdate(false);
}

void TOpenTypeExporter::PrepareVariableFont(int32_t aIndex) {
  PrepareFontCopy();
  TFontContainer& copy = *fFontContainer;
  if (aIndex < 0)
    copy.TruncateVariableFont();
  else
    copy.SubSet(*fFontContainerOrg.VariableFonts().Items(aIndex));
  fMasterDst = copy.FontMasters().DefaultMaster();
  copy.FontMasters().SortByTags();
  copy.VarInstances().SortByTags();
  PrepareFont();
}

void TOpenTypeExporter::PrepareStaticSingle() {
  fNumberOfExports = 1;
  PrepareFontCopy();
  TFontContainer& copy = *fFontContainer;
  // The layer the font window shows, when it is a master, else the default master.
  TFontMaster* shown = nullptr;
  if (fFontContainerOrg.FontMasters().FindByLayer(fFontContainerOrg.LayerInstance().Layer(), shown) && shown) {
    TVarTuple tuple = shown->GetTuple();
    fMasterDst = copy.FontMasters().ForceMaster(tuple, false);
  }
  if (!fMasterDst) fMasterDst = copy.FontMasters().DefaultMaster();
  if (!fMasterDst) throw FontException(QStringLiteral("The font has no master to export."));
  PrepareFont();
}

void TOpenTypeExporter::PrepareMaster(TFontMaster& aMaster) {
  PrepareFontCopy();
  TFontMaster* master = nullptr;
  if (!fFontContainer->FontMasters().FindByName(aMaster.Name(), master) || !master)
    throw FontException(QStringLiteral("The master \"%1\" is not in the export copy.").arg(aMaster.Name()));
  fMasterDst = master;
  PrepareFont();
}

void TOpenTypeExporter::PrepareInstance(TVarInstance& aInstance) {
  PrepareFontCopy();
  TFontContainer& copy = *fFontContainer;
  TFontMaster* master = nullptr;
  if (!copy.FontMasters().FindByCoordinates(aInstance.Coordinates, master) || !master) {
    TVarTuple tuple;
    copy.VariationAxes().SetTuple(tuple, aInstance.Coordinates);
    master = copy.FontMasters().ForceMaster(tuple, false);
  }
  if (!master) throw FontException(QStringLiteral("No master at the instance's location."));
  fMasterDst = master;
  if (copy.VarInstances().FindByCoordinates(aInstance.Coordinates) < 0) {
    TVarInstance* added = copy.AddVarInstance();
    added->Assign(aInstance);
  }
  PrepareFont();
}

void TOpenTypeExporter::RemoveExcludedGlyphs() {
  TFontContainer& copy = *fFontContainer;
  copy.BeginUpdate();
  bool any = false;
  for (TGlyphContainer* glyph : copy)
    if (!IsGlyphExported(*glyph)) {
      glyph->MarkForDeletion();
      any = true;
    }
  if (any) {
    // A composite keeps its outline when its base leaves the font.
    for (TGlyphContainer* glyph : copy)
      if (!glyph->HasState(TGlyphContainerState::gsDeletePending)) glyph->Layers().DecomposedComponentsMarkedForDeletion();
    copy.RemoveDeletedGlyphsFromColor();
    copy.PrepareForGlyphDeletion();
    copy.DeleteMarkedGlyphs();
  }
  copy.EndUpdate(false);
}

void TOpenTypeExporter::PrepareFont() {
  CheckAbort();
  DoProgress(QStringLiteral("Preparing font for export..."), 3);
  TFontContainer& copy = *fFontContainer;
  copy.VariationAxes().FixOrder();
  const bool isStatic = fOptions.ExportVar != TExportVar::evVariable;
  copy.BeginUpdate();
  copy.ForceDefault(fMasterDst);
  if (isStatic) {
    copy.ApplyVariations(fMasterDst);
    TOpenTypeFeatureSet& features = copy.FeatureSet();
    while (features.Variations().Count() > 0) features.DeleteVariation(features.Variations().Items(features.Variations().Count() - 1));
    for (int32_t i = features.Features().Count() - 1; i >= 0; --i)
      if (features.Features().Items(i)->Tag() == FeatureTag("rvrn")) features.DeleteFeature(features.Features().Items(i));
    copy.ForceSingleInstance();
  }
  copy.EndUpdate(false);

  // Colour glyphs as the colour format asks.
  const TColorFormat color = fOptions.ColorFormat;
  copy.BeginUpdate();
  if (color == TColorFormat::cfBoth || color == TColorFormat::cfSVGCPAL || color == TColorFormat::cfSVG)
    copy.ConvertCOLRtoSVG(color == TColorFormat::cfSVGCPAL, fOptions.OpenContours == TOpenContours::ocSingleStroke ||
                                                               fOptions.OpenContours == TOpenContours::ocDoubleStroke);
  if (color != TColorFormat::cfBoth && color != TColorFormat::cfCOLR) copy.ClearColorGlyphs();
  copy.EndUpdate(false);

  // Decomposing can make more glyphs unused or leave bases behind: until stable.
  int32_t before = -1;
  while (before != copy.Count()) {
    before = copy.Count();
    RemoveExcludedGlyphs();
  }
  if (copy.Count() == 0)
    throw FontException(
        QStringLiteral("There are no glyphs included for this export. Can't save font files without glyphs."));
  if (copy.Count() > 65535) throw FontException(QStringLiteral("Can't save font files with more than 65535 glyphs."));

  CheckAbort();
  copy.BeginUpdate();
  DoProgress(QStringLiteral("Processing components..."), 6);
  const TComponentAction action = fOptions.ComponentAction;
  for (TGlyphContainer* glyph : copy) {
    const bool all = action == TComponentAction::comDecomposeAll;
    const bool scaled = (action == TComponentAction::comDecomposeScaled ||
                         action == TComponentAction::comDecomposeOverScal) &&
                        HasScaledComponent(*glyph);
    if (all || scaled) glyph->Layers().Decompose();
  }
  if (fOptions.AutoCalcs.Contains(TExportAutoCalc::eacModified))
    copy.GlobalMetrics().fModified = DateTimeToLongDateTime(LocalToUTCDateTime(NowDateTime()));
  if (!fOptions.FontFamily.isEmpty()) copy.SetFontTestName(fOptions.FontFamily);
  copy.ReplaceNameVariables();
  copy.AutoCalcNaming(!isStatic, fOptions.AutoCalcs.Contains(TExportAutoCalc::eacFamilyNames),
                      fOptions.AutoCalcs.Contains(TExportAutoCalc::eacExtendedNames));
  copy.EndUpdate(false);
  DoProgressStep(9);
}

}  // namespace qm
