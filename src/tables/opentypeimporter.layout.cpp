// The layout steps: GDEF, GSUB and GPOS into the document's feature set, the
// set prepared for editing, and a legacy 'kern' table as GPOS kerning.
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "tables/tablekern.h"
#include "fontdata/unitwarningcollector.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.scripts.h"
#include "layout/otlf.featurearray.h"
#include "layout/otlf.lookuptypes.h"
#include "layout/otlf.reader.gdef.h"
#include "layout/otlf.reader.h"
#include "outline/anchorclasses.h"
#include "tables/kernconverter.h"
#include "tables/opentypeimporter.h"
#include "tables/tableotbase.h"
#include "tables/voltcompiler.interface.h"
#include "variations/variations.itemstore.h"

namespace qm {

namespace {

// The feature set's update bracket, closed on every way out.
class TSetBracket {
 public:
  explicit TSetBracket(TOpenTypeFeatureSet& aSet) : fSet(aSet) { fSet.BeginUpdate(); }
  ~TSetBracket() {
    try {
      fSet.EndUpdate();
    } catch (...) {
      // An end that fails must not replace the step's own exception.
    }
  }
  TSetBracket(const TSetBracket&) = delete;
  TSetBracket& operator=(const TSetBracket&) = delete;

 private:
  TOpenTypeFeatureSet& fSet;
};

}  // namespace

void TOpenTypeImporter::ImportOpenTypeFeatures(const TImportStepTables& aStep) {
  TOpenTypeFeatureSet& set = fFontContainer.FeatureSet();
  set.Clear(true);
  // The glyphs are new, and a new glyph's count of components is no word of
  // the font: the mark-to-ligature records raise the counts from none, so a
  // record of one component gives one (SettleLigatureComponentCounts ends it).
  ClearLigatureComponentCounts();
  // GDEF first: the readers of GSUB and GPOS name its mark classes and sets.
  TTableOTBase* const tables[] = {aStep.Take<TTableGDEF>("GDEF"), aStep.Take<TTableGSUB>("GSUB"),
                                  aStep.Take<TTableGPOS>("GPOS")};
  bool skipped[3] = {false, false, false};
  for (;;) {
    int failed = -1;
    QString message;
    for (int i = 0; i < 3 && failed < 0; ++i) {
      if (!tables[i] || tables[i]->IsEmpty() || skipped[i]) continue;
      TMemoryStream stream(tables[i]->Data().Bytes());
      try {
        if (i == 0) {
          TGDEFOpenTypeFeatureSetReader reader(&set);
          reader.LoadFromStream(stream);
        } else if (i == 1) {
          TGSUBOpenTypeFeatureSetReader reader(&set);
          reader.LoadFromStream(stream);
        } else {
          TGPOSOpenTypeFeatureSetReader reader(&set);
          reader.LoadFromStream(stream);
        }
      } catch (const Exception& e) {
        failed = i;
        message = e.Message();
      }
    }
    if (failed < 0) break;
    // A damaged table is left out as a whole: the others are read again into
    // an empty set, so nothing half-read of it stays behind.
    TWarningCollector::AddFmt(QStringLiteral("Font table %s is ignored: %s"),
                              {TagToString(tables[failed]->TableTag()), message});
    skipped[failed] = true;
    set.Clear(true);
    ClearLigatureComponentCounts();  // what the left-out table's records gave
    // GDEF's item variation store is read again with it (or left out).
    if (TItemVariationStore* store = set.ItemVariationStore()) store->Clear();
    if (failed == 0)
      for (int32_t g = 0; g < fFontContainer.Count(); ++g)
        fFontContainer.Items(g)->SetOTType(TGlyphOpenTypeType::gotAuto);
  }
  // The tables' copies are read for good: they go before the later steps
  // make their own objects.
  for (TTableOTBase* table : tables)
    if (table) table->Data().Clear();
  if (!fFontContainer.IsReadOnly()) PrepareFeatureSetAfterLoad();
  SettleLigatureComponentCounts();
}

void TOpenTypeImporter::ClearLigatureComponentCounts() {
  for (TGlyphContainer* glyph : fFontContainer) glyph->SetLigaCompCount(0);
}

void TOpenTypeImporter::SettleLigatureComponentCounts() {
  // A ligature takes the components its mark-to-ligature records give it, as
  // the font wrote them: a record of two for a ligature its rule joins of
  // three letters places the third letter's marks on the second, and an
  // export of three would place them nowhere. Where no record speaks of it,
  // the components its substitutions join (the calculated count), or none
  // (one in use). A glyph of another class has the count a new glyph starts
  // with, or the more a record gave it.
  for (TGlyphContainer* glyph : fFontContainer) {
    if (glyph->OTType() == TGlyphOpenTypeType::gotLigature) {
      if (glyph->LigaCompCount() == 0) glyph->SetLigaCompCount(glyph->LigaCompCountCalc());
    } else if (glyph->LigaCompCount() < TGlyphContainer::kNewLigaCompCount) {
      glyph->SetLigaCompCount(TGlyphContainer::kNewLigaCompCount);
    }
  }
}

void TOpenTypeImporter::PrepareFeatureSetAfterLoad() {
  TOpenTypeFeatureSet& set = fFontContainer.FeatureSet();
  set.PrepareAfterLoad();
  set.AnchorClasses().RebuildIds();
  {
    TSetBracket bracket(set);
    set.CreatePrettyNamesEx(false, true);
  }
  set.MarkGlyphFlags(true);
}

void TOpenTypeImporter::ImportKernTable(const TImportStepTables& aStep) {
  auto* kern = aStep.Take<TTableKern>("kern");
  if (!kern) return;
  fLegacyKern = true;
  TKerningConverter::KernToGPOS(fFontContainer.FeatureSet(), *kern);
}

void TOpenTypeImporter::ResolveKernTableLookup() {
  TOpenTypeFeatureSet& set = fFontContainer.FeatureSet();
  const QString name = QString::fromLatin1(kKerningFromKernTable);
  TAbstractFeatureSetLookup* converted = set.Lookups().FindByName(name);
  if (!converted) return;
  TOpenTypeFeatureArray kerning(&set);
  kerning.RemoveGSUB();
  kerning.RemoveAllFeaturesExcept(FeatureTag("kern"));
  kerning.RemoveAllGPOSLookupsExcept(lookuptype::PairAdjustment);
  if (!kerning.IsEmpty()) {
    // The font's own GPOS kerning wins over the legacy table, which the
    // export then names as left out.
    set.DeleteLookup(converted);
    if (!fFontContainer.DroppedTables().contains(QStringLiteral("kern")))
      fFontContainer.DroppedTables() << QStringLiteral("kern");
    return;
  }
  TOpenTypeFeatureScript* latin = set.Scripts().ForceByEnum(ScriptTag("latn"));
  TOpenTypeFeatureLanguage* language = latin->ForceLanguage(DefaultLanguageTag);
  TOpenTypeFeature* feature = set.AddFeature(FeatureTag("kern"));
  feature->SetName(name);
  language->Features().Add(feature);
  feature->Lookups().Add(converted);
}

void TOpenTypeImporter::ImportTSIV(const TImportStepTables& aStep) {
  const auto* tsiv = aStep.Take<TTableTSIV>("TSIV");
  if (!tsiv) return;
  TOpenTypeFeatureSet& set = fFontContainer.FeatureSet();
  std::unique_ptr<IVOLTCompiler> compiler = CreateVOLTCompiler(set);
  if (!compiler) return;
  compiler->fVOLTOptions = TVOLTParserOptions{TVOLTParserOption::vpoUseGlyphIds, TVOLTParserOption::vpoCopyGlyphNames};
  std::unique_ptr<TOpenTypeFeatureSet> compiled = compiler->CompileFeatureSet(tsiv->Data().join(QLatin1Char('\n')));
  // A failed compile keeps the layout read from GSUB and GPOS.
  if (compiler->Status() == TCompileStatus::csSucceeded && compiled && compiled->Scripts().Count() > 0) {
    compiler->ApplyDocumentChanges(fFontContainer);
    set.AssignQM14(*compiled);
  }
}

}  // namespace qm
