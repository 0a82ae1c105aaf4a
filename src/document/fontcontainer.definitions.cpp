// Glyph definitions against the document: how many entries of a typed list
// are new or exist, and a glyph created or rebuilt from "name=a+b".
#include "document/fontcontainer.h"
#include "document/glyphcontainer.dependencies.h"
#include "document/glyphnameanalysis.h"
#include "document/utils.loop.h"
#include "fontdata/adobeglyphlistunit.h"
#include "fontdata/fontdata.text.h"
#include "fontdata/fontdata.geometry.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/outlinemetrics.h"

namespace qm {

// Returns how many entries match the mode asked for. With aKeepMissing set, an entry counts when
// GlyphByName does not find its glyph, otherwise when it does.
int32_t TFontContainer::CheckGlyphDefinitions(QStringList& aStrings, bool aUpdateInput, bool aKeepMissing,
                                              bool aRanges) {
  QStringList entries;
  // The count below goes by the parsed entries in either case. Only the caller's text differs,
  // replaced by one string rebuilt from those entries.
  if (!GlyphNamesFromText(aStrings, entries, aRanges) && aUpdateInput) aStrings = QStringList{GlyphNamesToText(entries)};
  int32_t count = 0;
  for (const QString& entry : entries) {
    const TLigatureDefinition definition(entry);
    // An entry without a glyph name counts in both modes, so the two counts can add up to more
    // than the number of entries.
    if (definition.GlyphName().isEmpty()) {
      ++count;
      continue;
    }
    TGlyphContainer* glyph = nullptr;
    if (GlyphByName(definition.GlyphName(), glyph) != aKeepMissing) ++count;
  }
  return count;
}

// With aNew a glyph is inserted at aIndex and named. Without it the glyph at aIndex is rebuilt and
// the name in the definition is ignored.
void TFontContainer::DoAddGlyphByDefinition(const QString& aDefinition, int32_t aIndex, bool aNew,
                                            TComponentBoundCheck* aBound) {
  const TLigatureDefinition definition(aDefinition);
  BeginUpdate();
  try {
    TGlyphContainer* glyph = nullptr;
    if (aNew) {
      glyph = InsertGlyph(aIndex);
      glyph->SetName(definition.GlyphName());
      glyph->SetAutoAttach(!definition.Components().isEmpty());
      const int32_t codepoint = DefaultGlyphNames ? DefaultGlyphNames->GetUnicodeValue(definition.GlyphName()) : -1;
      // The code point is taken only while no other glyph holds it. Without a name list the value
      // is -1 and the glyph stays unencoded.
      if (codepoint >= 0 && GlyphIndexByCodepoint(codepoint) == -1) {
        glyph->SetName(DefaultGlyphNameOfCodepointEx(codepoint, glyph->Name()));
        AddCharacter(codepoint, aIndex);
      }
    } else {
      glyph = Items(aIndex);
    }

    if (TGlyphLayerMaster* master = glyph->Layers().DefaultMaster()) {
      TOutlineBase& outline = master->Outline();
      // Cleared even when the definition has no components, so rebuilding from a bare name empties
      // the default master.
      outline.Elements().Clear();
      if (!definition.Components().isEmpty()) {
        for (const QString& text : definition.Components()) {
          TGlyphContainer* component = nullptr;
          // A part that yields no glyph is left out and the composite is built from the rest.
          if (GlyphFromDefinition(text, component)) outline.AddGlyphMember(component, aBound);
        }
        // The type comes from the members, so they must all be added by now.
        glyph->SetOTType2BasedOnCompositeMembers();
        DoPositionGlyphMembers(*glyph);
        UpdateGlyphLinkedMetrics(*glyph, false);
      }
    }

    TOutlineBase* main = glyph->MainOutline();
    // Only an outline without composites gets the default width: at 1000 units per em, 800 for a
    // base glyph or ligature.
    if (main && !main->HasComposites()) {
      glyph->InitOTTypeCalc(true);
      const TGlyphOpenTypeType used = glyph->OTTypeUsed();
      if (used == TGlyphOpenTypeType::gotBase || used == TGlyphOpenTypeType::gotLigature)
        if (TOutlineMetrics* metrics = glyph->DefaultMetrics()) metrics->InitAW(RoundToInt(fGlobalMetrics->fUnitsPerEm * 0.8));
    }
  } catch (...) {
    // Closes the bracket on failure too, or the update count would stay raised.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

}  // namespace qm
