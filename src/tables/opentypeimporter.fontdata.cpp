// The import steps of font-wide data: characters, global metrics, instance
// properties, the default master's line metrics, italic angles and names.
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontglobalmetrics.h"
#include "tables/tablename.h"
#include "layout/featureset.featureparams.h"
#include "layout/featureset.h"
#include "tables/opentypeimporter.h"
#include "tables/tablehead.h"
#include "tables/tablehhea.h"
#include "tables/tablemaxp.h"
#include "tables/tablepost.h"
#include "tables/tablevhea.h"
#include "variations/variations.axes.h"
#include "variations/variations.instances.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"
#include "variations/variations.stat.h"

namespace qm {

// Fills the document's font-wide data from the loaded tables: character mappings, global metrics,
// instance properties, line metrics, italic angles and names. The steps get their tables through
// TImportStepTables and write into fFontContainer, on which later steps build.
// ImportDefaultMasterMetrics needs the units per em from the global metrics, the instance and name
// steps need the instances and axes in place, and ImportItalicAngles needs the masters with their
// coordinates.
void TOpenTypeImporter::AddMapping(int64_t aCodepoint, int32_t aGlyphIndex, bool aSkipGlyph0) {
  if (aSkipGlyph0 && aGlyphIndex == 0) return;
  int32_t index = 0;
  // The first mapping of a codepoint stays; a later one to another glyph is ignored, so the order
  // in which callers add mappings decides.
  if (fFontContainer.Characters().Find(aCodepoint, index)) return;
  fFontContainer.AddCharacter(aCodepoint, aGlyphIndex);
}

void TOpenTypeImporter::ImportGlobalMetrics(const TImportStepTables& aStep) {
  TGlobalMetrics& metrics = fFontContainer.GlobalMetrics();
  // head, hhea and maxp are there: the import checked them first.
  aStep.Take<TTableHead>("head")->GlobalMetricsImport(metrics);
  ImportGlobalMetricsOfTables(aStep);
  if (TTableMaxp* maxp = aStep.Take<TTableMaxp>("maxp")) maxp->GlobalMetricsImport(metrics);
  ImportGlobalMetaOfTables(aStep);
  // Sets bit 14 (0x4000) and leaves the other flags alone. It stands last so that the table
  // imports above cannot overwrite it.
  if (fLastResort) metrics.fFlags |= 1 << 14;
}

void TOpenTypeImporter::ImportInstanceProperties(const TImportStepTables& aStep) {
  TVarInstances& instances = fFontContainer.VarInstances();
  TVarInstance& def = fFontContainer.GetDefaultVarInstance();
  // The default instance must be filled before the loop, which copies its classes and Panose to
  // the others.
  ImportInstanceOfTables(aStep, def);
  for (int i = 0; i < instances.Count(); ++i) {
    TVarInstance* instance = instances.Items(i);
    // The default instance is itself in the list and is recognised by its address.
    if (instance == &def) continue;
    instance->WeightClass = def.WeightClass;
    instance->WidthClass = def.WidthClass;
    instance->FamilyClass = def.FamilyClass;
    instance->Panose = def.Panose;
    // The classes follow the instance's location. The default instance
    // keeps what OS/2 states, which the export writes back.
    fFontContainer.UpdateAxisValues(*instance);
  }
}

void TOpenTypeImporter::ImportDefaultMasterMetrics(const TImportStepTables& aStep) {
  TFontMaster* master = fFontContainer.FontMasters().DefaultMaster();
  if (!master) return;
  TVariationMetrics& m = master->Metrics();
  TMetricsExtended& e = master->MetricsEx();
  const int32_t unitsPerEm = fFontContainer.GlobalMetrics().fUnitsPerEm;
  // Fills e as well as m, and the fallbacks below draw on e, so this has to stay ahead of them.
  aStep.Take<TTableHhea>("hhea")->VariationMetricsImport(m, e);
  TTablePost* post = aStep.Take<TTablePost>("post");
  if (post) post->GlobalMetricsImport(e);
  if (TTableVhea* vhea = aStep.Take<TTableVhea>("vhea")) {
    fFontContainer.SetIncludesVertical(true);
    vhea->VariationMetricsImport(m);
  } else {
    // Zero counts as not set, here and for the heights below. Without vhea a font of 1000 units
    // gets 500 and -500, half an em either side of the centre; values already there are kept.
    if (m.VertTypoAscender == 0) m.VertTypoAscender = RoundToInt(unitsPerEm * 0.5);
    if (m.VertTypoDescender == 0) m.VertTypoDescender = -RoundToInt(unitsPerEm * 0.5);
  }
  // Without OS/2 the typographic and Windows values all come from the ascender, descender and line
  // gap in e.
  if (!ImportLineMetricsOfTables(aStep, m)) {
    m.TypoAscender = e.Ascender;
    m.TypoDescender = e.Descender;
    m.TypoLineGap = e.LineGap;
    m.WinAscent = e.Ascender;
    m.WinDescent = e.Descender;
  }
  // Both being zero is taken as no statement by the font; a single zero is kept as a real value.
  if (m.WinAscent == 0 && m.WinDescent == 0) {
    m.WinAscent = e.Ascender;
    m.WinDescent = e.Descender;
  }
  if (m.xHeight == 0) m.xHeight = RoundToInt(unitsPerEm * 0.5);
  // With 2048 units per em this gives 1434, from 1433.6, and the x-height above 1024.
  if (m.CapHeight == 0) m.CapHeight = RoundToInt(unitsPerEm * 0.7);
  // The second part of post waits until the fallbacks are done, so that none of them replaces what
  // it writes.
  if (post) post->VariationMetricsImport(m);
  ImportGaspMetricsOfTables(m);
}

void TOpenTypeImporter::ImportItalicAngles(const TImportStepTables& aStep) {
  TFontMasters& masters = fFontContainer.FontMasters();
  TVariationAxes& axes = fFontContainer.VariationAxes();
  bool slanted = false;
  for (int i = 0; i < masters.Count(); ++i) {
    TFontMaster* master = masters.Items(i);
    // Masters that are not primary keep the angle they have.
    if (!master->IsPrimary()) continue;
    for (int a = 0; a < axes.Count(); ++a) {
      const TVariationAxis* axis = axes.Items(a);
      if (!axis->axisUsed || !SameTag(axis->AxisTag, "slnt")) continue;
      const int location = axis->LocationIndex();
      // The axis' place in a master's coordinates is LocationIndex, not its index a in the list,
      // and it may be negative or past the end. With location 1 and coordinates 400 and -12 the
      // italic angle becomes -12.
      if (location >= 0 && location < master->Coordinates().Count()) {
        master->MetricsEx().ItalicAngle = master->Coordinates()[location];
        slanted = true;
      }
    }
  }
  // The font's hhea (and MVAR's hcof) state its caret offsets, zero
  // included: a computed one would replace them. Only a font without
  // caret data of its own has them derived from the slant.
  if (slanted && !aStep.Take<TTableHhea>("hhea")) fFontContainer.CalcCaretOffsets();
}

void TOpenTypeImporter::ImportNames(const TImportStepTables& aStep) {
  TTableName* name = aStep.Take<TTableName>("name");
  // Without a name table the closing steps, DropSameStatNames and FixFontNames, are skipped as
  // well.
  if (!name) return;
  const bool symbol = fFontContainer.IsSymbol();
  TGlobalMetrics& g = fFontContainer.GlobalMetrics();
  TVarInstance& d = fFontContainer.GetDefaultVarInstance();
  // Pairs each name ID with the list it fills: g holds what the whole font shares, d what belongs
  // to the default instance. The typographic family (16) is thus font-wide, while the typographic
  // subfamily (17) is the instance's style name. ID 15 is reserved in OpenType and has no entry.
  const struct {
    uint16_t Id;
    TSingleNameList* List;
  } lists[] = {
      {0, &g.fNameCopyright},     {1, &d.NameFontFamily},
      {2, &d.NameFontSubfamily},  {3, &d.NameUniqueFontID},
      {4, &d.NameFullFontName},   {5, &d.NameVersion},
      {6, &d.NamePostScript},     {7, &g.fNameTrademark},
      {8, &g.fNameVendor},        {9, &g.fNameDesigner},
      {10, &g.fNameDescription},  {11, &g.fNameVendorURL},
      {12, &g.fNameDesignerURL},  {13, &g.fNameLicense},
      {14, &g.fNameLicenseURL},   {16, &g.fFontName},
      {17, &d.StyleName},         {18, &d.NameCompatibleFull},
      {19, &g.fNameSample},       {20, &d.NamePostScriptCIDFindfontName},
      {21, &d.NameWWSFamily},     {22, &d.NameWWSSubfamily},
      {23, &g.fNamePaletteBackgroundLight}, {24, &g.fNamePaletteBackgroundDark},
      {25, &g.fNameVarPostScriptPrefix},
  };
  for (const auto& entry : lists) name->FillSingleNameList(*entry.List, entry.Id, symbol);
  // Platform 3 is Windows, where encoding 0 is symbol and 1 is Unicode BMP. Names stored under
  // other platforms or encodings do not reach the loop.
  if (TNamePlatformList* windows = name->GetPlatform(3, symbol ? 0 : 1))
    for (int l = 0; l < windows->Count(); ++l) {
      const TNameLanguageList* language = windows->Get(l);
      for (int f = 0; f < language->Count(); ++f) {
        const TNameField* field = language->Get(f);
        // Features, axes, instances and style attributes refer to names by ID. Each record is
        // offered to all four without filtering here, so one ID can serve several of them.
        fFontContainer.FeatureSet().FeatureParams().ProcessNaming(language->LanguageID, field->NameID,
                                                                  field->NameString());
        fFontContainer.VariationAxes().ProcessNaming(language->LanguageID, field->NameID, field->NameString());
        fFontContainer.VarInstances().ProcessNaming(language->LanguageID, field->NameID, field->NameString());
        fFontContainer.StyleAttributes().ProcessNaming(language->LanguageID, field->NameID, field->NameString());
      }
    }
  // Has to follow the loop, since the axis and style names it works on arrive there.
  fFontContainer.VariationAxes().DropSameStatNames();
  fFontContainer.FixFontNames();
}

}  // namespace qm
