/*
 * Inserts glyphs into the font and keeps the records that let the step be undone and redone. The
 * PerformFont methods run their insertions inside RecordAdded and report each new glyph through
 * Added, which writes its index, counts it and selects it. UndoFont reads that short record,
 * writes a fuller one with the glyphs' data and deletes the glyphs; RedoFont reads the fuller one
 * and writes the short form again. Insertions at a chosen place are followed by UpdateIndexes
 * before a glyph index is read. The formula rebuild at the end changes a glyph in place and adds
 * nothing to these records.
 */
#include "actions/fontactions.addglyphs.h"

#include <QLocale>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/selectedglyphlist.h"
#include "fontdata/fontdata.streams.h"
#include "foundation/lists.integerlist.h"
#include "outline/componentdepth.h"
#include "outline/glyphlayers.h"
#include "outline/outlinemetrics.h"

namespace qm {

namespace {

// Turns an index from a record or a caller into a glyph, or raises with aWhat naming the source,
// so that Items() is not reached with an index the font does not have.
TGlyphContainer* CheckedGlyph(TFontContainer& aFont, int32_t aIndex, const char* aWhat) {
  if (!aFont.ValidGlyphId(aIndex))
    throw FontException(QStringLiteral("%1: glyph index %2 is outside the font's %3 glyphs")
                            .arg(QLatin1String(aWhat))
                            .arg(aIndex)
                            .arg(aFont.Count()));
  return aFont.Items(aIndex);
}

int32_t CheckedCount(TStream& aStream) {
  const int32_t count = ReadInt32(aStream);
  if (count < 0) throw FontException(QStringLiteral("Added glyphs: damaged count %1").arg(count));
  // Each entry is a four-byte index. The product is taken in 64 bits so that a huge damaged count
  // cannot wrap round and pass, and the check comes before the caller reads the list.
  aStream.RequireRemaining(int64_t(count) * 4, "added glyphs");
  return count;
}

}  // namespace

void TActionFontAddGlyphs::Added(TGlyphContainer* aGlyph, TStream& aStream) {
  WriteInt32(aStream, aGlyph->GlyphIndex());
  ++fAdded;
  if (fSelectedGlyphList) fSelectedGlyphList->SetSelected(aGlyph->GlyphIndex(), true);
}

void TActionFontAddGlyphs::RecordAdded(TStream& aStream, const std::function<void()>& aInsert) {
  const int64_t start = aStream.Position();
  // Holds the place of the count, which is known only after aInsert has run. With three glyphs and
  // a start of 100, the indexes fill 104 to 115, then patch writes 3 at 100 and returns to 116.
  WriteInt32(aStream, 0);
  fAdded = 0;
  auto patch = [&] {
    const int64_t end = aStream.Position();
    aStream.SetPosition(start);
    WriteInt32(aStream, fAdded);
    aStream.SetPosition(end);
  };
  try {
    aInsert();
  } catch (...) {
    // With no glyph reported, the stream is cut back to where it began, leaving no trace of the
    // record. Otherwise the count is completed, so the glyphs added before the error can still be
    // undone. The error goes on to the caller in both cases.
    if (fAdded == 0) {
      aStream.SetSize(start);
      aStream.SetPosition(start);
    } else {
      patch();
    }
    throw;
  }
  patch();
  // Nothing to insert (no glyph selected to insert at, a count of 0, an
  // empty list): no step.
  SetChangedNothing(fAdded == 0);
}

void TActionFontAddGlyphs::UndoFont(TStream& aStreamIn, TStream& aStreamOut) {
  const int32_t count = CheckedCount(aStreamIn);
  std::vector<TGlyphContainer*> glyphs;
  // All indexes become pointers before the first glyph is marked, so a damaged index raises while
  // the font is still whole.
  for (int32_t i = 0; i < count; ++i) glyphs.push_back(CheckedGlyph(*fFontContainer, ReadInt32(aStreamIn), "Added glyphs"));
  WriteInt32(aStreamOut, count);
  for (TGlyphContainer* glyph : glyphs) {
    // The glyphs are deleted together after the loop, so each index written here still counts all
    // the added glyphs. RedoFont relies on this when it inserts them one by one in the same order.
    WriteInt32(aStreamOut, glyph->GlyphIndex());
    glyph->MarkForDeletion();
    glyph->SaveGlyphDataToStream(aStreamOut);
    glyph->Layers().SaveCompleteToStream(aStreamOut);
  }
  fFontContainer->DeleteMarkedGlyphs();
  if (fSelectedGlyphList) fSelectedGlyphList->Clear();
}

void TActionFontAddGlyphs::RedoFont(TStream& aStreamIn, TStream& aStreamOut) {
  if (fSelectedGlyphList) fSelectedGlyphList->Clear();
  const int32_t count = ReadInt32(aStreamIn);
  if (count < 0) throw FontException(QStringLiteral("Removed glyphs: damaged count %1").arg(count));
  WriteInt32(aStreamOut, count);
  const TGlyphPropertyFlags all{TGlyphPropertyFlag::gpfName, TGlyphPropertyFlag::gpNoteTagExport,
                                TGlyphPropertyFlag::gpType, TGlyphPropertyFlag::gpAllLayers,
                                TGlyphPropertyFlag::gpExpressions};
  // Components name their glyphs by index: the layers are read again once
  // every glyph is back in its place, or a member inserted after the glyph
  // that uses it would be found at its old index.
  std::vector<std::pair<TGlyphContainer*, int64_t>> layers;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t index = ReadInt32(aStreamIn);
    // An index equal to Count() is allowed, as it appends. The limit grows with each glyph put
    // back: in a font of 10, indexes 10 and 11 are both accepted in turn.
    if (index < 0 || index > fFontContainer->Count())
      throw FontException(QStringLiteral("Removed glyphs: glyph index %1 is outside the font's %2 glyphs")
                              .arg(index)
                              .arg(fFontContainer->Count()));
    TGlyphContainer* glyph = fFontContainer->InsertGlyph(index);
    fFontContainer->UpdateIndexes();
    glyph->LoadGlyphDataFromStream(aStreamIn, all, {}, TCharacterPropertyFlag::cpfOverrule);
    // Remembers where this glyph's layers begin, for the second pass. The load that follows is
    // still needed to move the stream on to the next glyph.
    layers.emplace_back(glyph, aStreamIn.Position());
    glyph->Layers().LoadCompleteFromStream(aStreamIn);
    Added(glyph, aStreamOut);
  }
  // A single glyph was already read with the font complete, so it needs no second pass.
  if (layers.size() > 1) {
    const int64_t end = aStreamIn.Position();
    for (auto& [glyph, at] : layers) {
      aStreamIn.SetPosition(at);
      glyph->Layers().LoadCompleteFromStream(aStreamIn);
    }
    // Leaves the stream behind the last record, not behind the layers read last out of order.
    aStreamIn.SetPosition(end);
  }
}

void TActionFontGlyphNew::PerformFont(TStream& aStream) {
  // The old selection is copied because Added puts the new glyphs into the list it came from.
  // Without a list the copy stays empty, and inserting before or after selected glyphs then adds
  // nothing.
  TSelectedGlyphList selected;
  if (fSelectedGlyphList) selected.Assign(*fSelectedGlyphList);
  if (fSelectedGlyphList) fSelectedGlyphList->Clear();
  auto insertRun = [&](int32_t aFirst) {
    for (int32_t k = 0; k < Count; ++k) {
      TGlyphContainer* glyph = fFontContainer->InsertGlyphEx(aFirst + k);
      fFontContainer->UpdateIndexes();
      // Glyphs moved on keep their "_<index>" names: the new one takes a free name.
      glyph->SetName(fFontContainer->ForceUniqueGlyphName(glyph, glyph->Name()));
      Added(glyph, aStream);
    }
  };
  RecordAdded(aStream, [&] {
    if (InsertGlyphTarget == TInsertGlyphTarget::igtFirst || InsertGlyphTarget == TInsertGlyphTarget::igtLast) {
      insertRun(InsertGlyphTarget == TInsertGlyphTarget::igtFirst ? 0 : fFontContainer->Count());
      return;
    }
    for (int32_t i = 0; i < selected.Count(); ++i) {
      const int32_t at = selected.GetItems(i) + (InsertGlyphTarget == TInsertGlyphTarget::igtAfter ? 1 : 0);
      // Each earlier run has moved the later glyphs on by Count places. With glyphs 3 and 7
      // selected, Count 2 and igtAfter, the runs start at 4 and at 8 + 2 = 10. This needs the
      // selection in ascending order.
      insertRun(at + i * Count);
    }
  });
}

bool TActionFontAddCharacters::Perform() {
  // Picks its source as PerformFont does: a non-empty Members wins over CodePoints. The sum is
  // 64-bit; a font of 65000 glyphs can take 535 more, but not 536.
  const int64_t adding = Members && !Members->empty() ? int64_t(Members->size()) : CodePoints ? CodePoints->Count() : 0;
  const int64_t now = fFontContainer->Count();
  if (now + adding <= kMaxGlyphs) return true;
  const QLocale english(QLocale::English);
  DeferMessage(QStringLiteral("%1 would add %2 glyphs to the %3 the font has, more than the %4 a font can hold. "
                              "Nothing was added.")
                   .arg(Name(), english.toString(adding), english.toString(now), english.toString(kMaxGlyphs)),
               TMsgDlgType::mtError);
  return false;
}

void TActionFontAddCharacters::PerformFont(TStream& aStream) {
  if (fSelectedGlyphList) fSelectedGlyphList->Clear();
  RecordAdded(aStream, [&] {
    if (Members && !Members->empty()) {
      for (const TMissingMember& member : *Members) {
        TGlyphContainer* glyph = nullptr;
        // A negative code point marks a member known only by name. It gets a free name, the base
        // type and a width of 0.6 em, which is 600 at 1000 units per em.
        if (member.Codepoint < 0) {
          glyph = fFontContainer->AddGlyph();
          glyph->SetName(fFontContainer->ForceUniqueGlyphName(glyph, member.GlyphName));
          glyph->SetOTType(TGlyphOpenTypeType::gotBase);
          if (TOutlineMetrics* metrics = glyph->DefaultMetrics())
            metrics->InitAW(RoundToInt(fFontContainer->GlobalMetrics().fUnitsPerEm * 0.6));
        } else {
          glyph = fFontContainer->AddCharacterEx(member.Codepoint);
        }
        Added(glyph, aStream);
      }
      return;
    }
    const int32_t count = CodePoints ? CodePoints->Count() : 0;
    for (int32_t i = 0; i < count; ++i) Added(fFontContainer->AddCharacterEx(CodePoints->Items(i)), aStream);
  });
}

void TActionFontFormulaNew::PerformFont(TStream& aStream) {
  if (fSelectedGlyphList) fSelectedGlyphList->Clear();
  const int32_t count = Formulas ? int32_t(Formulas->size()) : 0;
  RecordAdded(aStream, [&] {
    for (int32_t i = 0; i < count; ++i) {
      const int32_t index = StartIndex + i;
      // The refusal counts are read before the glyph is built, so that DeferRefusedSince reports
      // only what this formula added to them.
      const int32_t depth = BoundCheck().Refused(TComponentBound::cbDepth);
      const int32_t points = BoundCheck().Refused(TComponentBound::cbPoints);
      fFontContainer->DoAddGlyphByDefinition(Formulas->at(i), index, true, &BoundCheck());
      fFontContainer->UpdateIndexes();
      // Confirms that the index now lies within the font. If not, this raises inside RecordAdded,
      // which keeps the glyphs from the earlier formulas as an undoable step.
      TGlyphContainer* added = CheckedGlyph(*fFontContainer, index, "Insert Glyphs by Name");
      DeferRefusedSince(depth, points, added->Name());
      Added(added, aStream);
    }
  });
}

void TActionGlyphCustomFormula::ChangeGlyph(TGlyphContainer* aGlyph) {
  const int32_t depth = BoundCheck().Refused(TComponentBound::cbDepth);
  const int32_t points = BoundCheck().Refused(TComponentBound::cbPoints);
  // A definition has the form "name=parts" and Formula holds only the parts, so a placeholder name
  // is put in front. The index is that of the existing glyph, and the flag is false where new
  // glyphs pass true.
  fFontContainer->DoAddGlyphByDefinition(QStringLiteral("dummy=") + Formula, aGlyph->GlyphIndex(), false,
                                         &BoundCheck());
  DeferRefusedSince(depth, points, aGlyph->Name());
  aGlyph->ClearColor();
}

}  // namespace qm
