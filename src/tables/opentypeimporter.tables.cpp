// The steps' parts that read 'cmap', 'OS/2', 'gasp' and 'meta'; each step
// takes its own tables (TImportStepTables).
#include "document/fontcontainer.h"
#include "document/characterlist.h"
#include "document/glyphcontainer.h"
#include "document/univarsequences.h"
#include "fontdata/fontdata.text.h"
#include "tables/opentypeimporter.h"
#include "tables/tablecmap.h"
#include "tables/tablegasp.h"
#include "tables/tablehead.h"
#include "tables/tablemeta.h"
#include "tables/tableos_2.h"
#include "variations/variations.instances.h"

namespace qm {

// Subtables are asked in order of preference, and each fallback runs only while the character list
// is still empty. The exceptions are (3, 10), which is added on top of (3, 1), and a few Mac
// control codes. Without a cmap the list is left as it was, since the return comes before Clear.
void TOpenTypeImporter::ImportCharacterMap(const TImportStepTables& aStep) {
  TTableCmap* cmap = aStep.Take<TTableCmap>("cmap");
  if (!cmap) return;
  TCharacterList& characters = fFontContainer.Characters();
  characters.Clear();
  // Glyph 0 is skipped when it is the missing glyph: named ".notdef" or not named.
  bool skip0 = false;
  if (fFontContainer.Count() > 0) {
    // GlyphName0 asks the post table, then CFF, so this test does not depend on names already
    // given to the glyphs.
    const QString name0 = GlyphName0();
    skip0 = name0.isEmpty() || name0 == QLatin1String(".notdef");
  }
  // Takes null, so a failed subtable look-up can be passed straight in.
  auto addAll = [&](const TCmapEncodingSubTable* aSubtable) {
    if (!aSubtable) return;
    for (const TCharacterToGlyphIndexMapping& m : aSubtable->CharacterToGlyphIndexMappings().Items())
      AddMapping(m.Character, m.GlyphIndex, skip0);
  };
  addAll(cmap->GetCmapEncodingSubTable(3, 1));
  if (const TCmapEncodingSubTable* full = cmap->GetCmapEncodingSubTable(3, 10)) {
    // Format 13 maps whole ranges of characters to one glyph, as last-resort fonts do.
    fLastResort = full->SubTableFormat() == 13;
    addAll(full);
  }
  if (characters.Count() == 0)
    if (const TCmapEncodingSubTable* symbol = cmap->GetCmapEncodingSubTable(3, 0)) {
      // The flag is set even if the symbol subtable turns out empty, and it shuts off every
      // fallback in the block below.
      fFontContainer.SetIsSymbol(true);
      addAll(symbol);
    }
  if (!fFontContainer.IsSymbol()) {
    if (characters.Count() == 0)
      for (int32_t i = 0; i < cmap->NumberOfEncodingTables(); ++i) {
        const TCmapEncodingTableEntry* entry = cmap->GetCmapEncodingTableEntry(i);
        const uint16_t e = entry->PlatformSpecificEncodingID;
        // Encodings 0, 1 and 10 were tried above, so only the other Windows encodings are left.
        if (entry->PlatFormID == 3 && e != 0 && e != 1 && e != 10) addAll(&entry->CmapEncodingSubTable);
      }
    // Taken before the loop, because the loop adds characters itself: a live count would end the
    // fallback after its first mapping.
    const bool hadCharacters = characters.Count() > 0;
    if (const TCmapEncodingSubTable* mac = cmap->GetCmapEncodingSubTable(1, 0))
      for (const TCharacterToGlyphIndexMapping& m : mac->CharacterToGlyphIndexMappings().Items()) {
        const int32_t c = m.Character;
        // These control codes are added under their own number even beside a Windows map. With
        // such a map, Mac code 13 still arrives as 13 while 0x80 is passed over; without one, 0x80
        // is converted to U+00C4.
        if (c == 0 || c == 8 || c == 9 || c == 13 || c == 29) {
          AddMapping(c, m.GlyphIndex, skip0);
        } else if (!hadCharacters) {
          const int32_t unicode = MacRomanToUnicode(c);
          if (unicode >= 0) AddMapping(unicode, m.GlyphIndex, skip0);
        }
      }
    if (characters.Count() == 0)
      for (int32_t i = 0; i < cmap->NumberOfEncodingTables(); ++i) {
        const TCmapEncodingTableEntry* entry = cmap->GetCmapEncodingTableEntry(i);
        if (entry->PlatFormID == 0) addAll(&entry->CmapEncodingSubTable);
      }
  }
  // Runs for symbol fonts too, and has to follow the mappings above, because a default sequence
  // looks up its base character.
  if (const TCmapEncodingSubTable* uvs = cmap->GetCmapEncodingSubTable(0, 5))
    for (const TVariationSequence& s : uvs->UnicodeVariationSequences().Items()) {
      // A negative index marks a default sequence, which shows the base character's ordinary
      // glyph. If the base is not mapped, the sequence is dropped.
      if (s.GlyphIndex < 0) {
        TGlyphContainer* glyph = nullptr;
        if (fFontContainer.GlyphByCodepoint(s.Base, glyph))
          fFontContainer.UniVarSequences().AddSequence(s.Base, s.Selector, glyph);
      } else if (fFontContainer.ValidGlyphId(s.GlyphIndex)) {
        fFontContainer.UniVarSequences().AddSequence(s.Base, s.Selector, fFontContainer.Items(s.GlyphIndex));
      }
    }
}
void TOpenTypeImporter::ImportGlobalMetricsOfTables(const TImportStepTables& aStep) {
  if (TTableOS_2* os2 = aStep.Take<TTableOS_2>("OS/2")) os2->GlobalMetricsImport(fFontContainer.GlobalMetrics());
}

void TOpenTypeImporter::ImportGlobalMetaOfTables(const TImportStepTables& aStep) {
  if (TTableMeta* meta = aStep.Take<TTableMeta>("meta")) meta->GlobalMetricsImport(fFontContainer.GlobalMetrics());
}

void TOpenTypeImporter::ImportInstanceOfTables(const TImportStepTables& aStep, TVarInstance& aInstance) {
  TTableOS_2* os2 = aStep.Take<TTableOS_2>("OS/2");
  // Without OS/2 the instance stays untouched, StyleFlagsStated included, even if head has style
  // bits.
  if (!os2) return;
  os2->VarInstanceImport(aInstance);
  // The style flags as the font states them, head's beside OS/2's.
  aInstance.StyleFlagsStated = true;
  aInstance.MacStyle = aStep.Take<TTableHead>("head")->MacStyle;
}

// The result tells whether OS/2 was there; on false, aMetrics is unchanged.
bool TOpenTypeImporter::ImportLineMetricsOfTables(const TImportStepTables& aStep, TVariationMetrics& aMetrics) {
  TTableOS_2* os2 = aStep.Take<TTableOS_2>("OS/2");
  if (os2) os2->VariationMetricsImport(aMetrics);
  return os2 != nullptr;
}

void TOpenTypeImporter::ImportGaspMetricsOfTables(TVariationMetrics& aMetrics) {
  if (TTableGasp* gasp = GetFontTableGasp()) gasp->VariationMetricsImport(aMetrics);
}
void TOpenTypeImporter::ImportGaspRanges(const TImportStepTables& aStep) {
  TTableGasp* gasp = aStep.Take<TTableGasp>("gasp");
  if (!gasp) return;
  // Each entry states only its upper size, so table order matters: maxima of 8 and 65535 mean up
  // to 8, then 9 and above.
  for (int32_t i = 0; i < gasp->Count(); ++i)
    fFontContainer.GaspRanges().AddGaspRange(gasp->Get(i).RangeMaxPPEM, gasp->Get(i).RangeGaspBehavior);
}

TFontLoadThread::TFontLoadThread(TStream& aStream, TFontContainer& aFontContainer, TFixGlyphNames aFixGlyphNames)
    : fStream(aStream), fOpenTypeImporter(std::make_unique<TOpenTypeImporter>(aFontContainer)) {
  fOpenTypeImporter->FixGlyphNames = aFixGlyphNames;
  // Both callbacks capture this, which holds because the thread object owns the importer that
  // calls them.
  fOpenTypeImporter->OnCheckAbortEx = [this](void*, bool& aAbort) { DoCheckAbort(nullptr, aAbort); };
  fOpenTypeImporter->OnProgress = [this](void*, const QString& aActivity, int32_t aPercentage, bool aForce) {
    UpdateProgress(aActivity, aPercentage, aForce);
  };
}

// The wait must come first: members are destroyed after this body, and a running import still uses
// the importer and calls back into this object.
TFontLoadThread::~TFontLoadThread() { TerminateAndWait(); }

void TFontLoadThread::ExecuteWork() { fOpenTypeImporter->ImportFromStream(fStream, TImportContext::Normal); }

}  // namespace qm
