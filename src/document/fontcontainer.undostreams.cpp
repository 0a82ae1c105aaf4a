// The document's own undo streams: characters, the data of glyphs marked
// for deletion, glyph names and order, palettes, axis and master data and
// the colour data of all glyphs. They carry no version: each reader expects
// what its writer wrote for the same glyphs, and a stream that ends early
// raises the project exception instead of reading zeros.
#include <QtGlobal>

#include <algorithm>
#include <utility>
#include <vector>

#include "document/characterlist.h"
#include "document/fontcontainer.h"
#include "document/quillmarkprojectfile.h"
#include "document/zonesandstems.h"
#include "fontdata/fontdata.streams.h"
#include "foundation/utils.exceptions.h"
#include "foundation/utils.numbers.h"
#include "layout/featureset.h"
#include "layout/featureset.variations.h"
#include "outline/glyphlayers.h"
#include "variations/variations.axes.h"

namespace qm {

namespace {

using GS = TGlyphContainerState;

// Fills in a count that was unknown when its place was written. Callers note the end of the stream
// beforehand and set the position back to it afterwards.
void WriteUInt32BEAt(TStream& aStream, uint32_t aValue, int64_t aPosition) {
  const uint8_t bytes[4] = {uint8_t(aValue >> 24), uint8_t(aValue >> 16), uint8_t(aValue >> 8), uint8_t(aValue)};
  StreamWriteAt(aStream, bytes, 4, aPosition);
}

// Runs aRead; a failure (a short stream most of all) leaves as the project
// exception naming the stream and where it began.
template <class F>
void UndoGuarded(const char* aStream, TStream& aSource, F&& aRead) {
  // Taken before the read, so the message gives the start of the stream's data and not the point
  // of failure.
  const int64_t at = aSource.Position();
  try {
    aRead();
  } catch (const EQuillmarkProjectException&) {
    // Project exceptions, such as those for a bad character, pass unchanged, so their own message
    // and position are not wrapped in a second one.
    throw;
  } catch (const Exception& e) {
    throw EQuillmarkProjectException(QStringLiteral("Undo stream \"%1\" at position %2: %3")
                                         .arg(QLatin1String(aStream))
                                         .arg(at)
                                         .arg(e.Message()));
  }
}

}  // namespace

// ---- characters -----------------------------------------------------------------------------

void TFontContainer::SaveCharactersToStream(TStream& aStream) {
  // The count is followed by 8 bytes per character, code point and glyph index, the layout
  // LoadChararactersUndo expects.
  WriteUInt32BE(aStream, uint32_t(fCharacters->Count()));
  for (const auto& c : *fCharacters) {
    WriteInt32BE(aStream, int32_t(c->Codepoint()));
    WriteInt32BE(aStream, c->Glyph() ? c->Glyph()->GlyphIndex() : -1);
  }
}

void TFontContainer::LoadChararactersFromStream(TStream& aStream) {
  // Clearing is what sets this apart from LoadChararactersUndo, which adds to the characters
  // already there and so can bring back those of deleted glyphs alone.
  fCharacters->Clear();
  LoadChararactersUndo(aStream);
}

void TFontContainer::LoadChararactersUndo(TStream& aStream) {
  UndoGuarded("characters", aStream, [&] {
    const uint32_t count = ReadUInt32BE(aStream);
    // Multiplied in 64 bits, so no 32-bit count can wrap. A damaged count of 0xFFFFFFFF asks for
    // some 34 GB and fails here, before the loop adds a character.
    aStream.RequireRemaining(int64_t(count) * 8, "characters");
    // The stream names glyphs by index, so the indexes must be current and the glyphs back in
    // their places before this runs.
    if (fDirtyGlyphIndexes) UpdateIndexes();
    for (uint32_t i = 0; i < count; ++i) {
      const int64_t at = aStream.Position();
      const int32_t codepoint = ReadInt32BE(aStream);
      const int32_t glyph = ReadInt32BE(aStream);
      // A negative value stands for a removed character in the map: it
      // can only come from damage, as can one beyond Unicode.
      if (codepoint < 0 || codepoint > 0x10FFFF)
        throw EQuillmarkProjectException(
            QStringLiteral("Character %1 at position %2 is not a Unicode code point").arg(codepoint).arg(at));
      if (!ValidGlyphId(glyph))
        throw EQuillmarkProjectException(
            QStringLiteral("Character %1 at position %2 maps to glyph %3; the font has %4 glyphs")
                .arg(codepoint)
                .arg(at)
                .arg(glyph)
                .arg(Count()));
      AddCharacter(codepoint, glyph);
    }
  });
}

void TFontContainer::SaveCharactersMarkedForDeletion(TStream& aStream) {
  const int64_t at = aStream.Position();
  // Holds the place of the count, which is known only after the marked glyphs' characters are
  // written. With two of them and a start at 100, the records end at 120, the 2 goes to 100 and
  // the position returns to 120, so that later data follows the records.
  WriteUInt32BE(aStream, 0);
  uint32_t count = 0;
  for (int32_t i = fCharacters->Count() - 1; i >= 0; --i) {
    const TCharacterContainer* c = fCharacters->GetItem(i);
    if (!c->Glyph() || !c->Glyph()->HasState(GS::gsStoreDataForUndo)) continue;
    WriteInt32BE(aStream, int32_t(c->Codepoint()));
    WriteInt32BE(aStream, c->Glyph()->GlyphIndex());
    ++count;
  }
  const int64_t end = aStream.Position();
  WriteUInt32BEAt(aStream, count, at);
  aStream.SetPosition(end);
}

// ---- layout data and variation sequences of deleted glyphs ----------------------------------

void TFontContainer::SaveOTLFMarkedForDeletion(TStream& aStream) { fFeatureSet->SaveToUndoStream(aStream); }

// Reads back the feature set's whole undo stream as written by SaveOTLFMarkedForDeletion, not
// kerning alone.
void TFontContainer::LoadKerningPairsUndo(TStream& aStream) {
  UndoGuarded("layout data", aStream, [&] { fFeatureSet->LoadFromUndoStream(aStream); });
}

void TFontContainer::SaveUVSMarkedForDeletion(TStream& aStream) {
  const int64_t at = aStream.Position();
  WriteUInt32BE(aStream, 0);
  uint32_t count = 0;
  for (int32_t i = 0; i < fUniVarSequences->Count(); ++i) {
    const TUniVarSequence* s = fUniVarSequences->Get(i);
    // Only sequences whose glyph is marked for undo are written, 12 bytes each; the default ones
    // without a glyph are passed over.
    if (!s->Glyph || !s->Glyph->HasState(GS::gsStoreDataForUndo)) continue;
    WriteUInt32BE(aStream, uint32_t(s->Base));
    WriteUInt32BE(aStream, uint32_t(s->Selector));
    WriteUInt32BE(aStream, uint32_t(s->Glyph->GlyphIndex()));
    ++count;
  }
  const int64_t end = aStream.Position();
  WriteUInt32BEAt(aStream, count, at);
  aStream.SetPosition(end);
}

void TFontContainer::LoadUVSUndo(TStream& aStream) {
  UndoGuarded("variation sequences", aStream, [&] {
    const uint32_t count = ReadUInt32BE(aStream);
    aStream.RequireRemaining(int64_t(count) * 12, "variation sequences");
    if (fDirtyGlyphIndexes) UpdateIndexes();
    for (uint32_t i = 0; i < count; ++i) {
      const int32_t base = int32_t(ReadUInt32BE(aStream));
      const int32_t selector = int32_t(ReadUInt32BE(aStream));
      const uint32_t glyph = ReadUInt32BE(aStream);
      // A sequence whose glyph does not exist is skipped, where LoadChararactersUndo would raise.
      // The comparison with INT32_MAX comes first because a larger value would not keep its
      // meaning in the cast.
      if (glyph <= uint32_t(INT32_MAX) && ValidGlyphId(int32_t(glyph)))
        fUniVarSequences->AddSequence(base, selector, Items(int32_t(glyph)));
    }
  });
}

// ---- glyph names and order ------------------------------------------------------------------

void TFontContainer::SaveGlyphNamesToStream(TStream& aStream) {
  for (TGlyphContainer* glyph : fItems) {
    // Checked before the name is written, but the names of earlier glyphs are in the stream by
    // then, so after a throw its contents are incomplete.
    if (glyph->Name().size() > kMaxGlyphTextLength)
      throw EQuillmarkProjectException(
          QStringLiteral("Glyph %1: the name is longer than %2 characters").arg(glyph->DisplayName()).arg(kMaxGlyphTextLength));
    WriteUTF16BEString(aStream, glyph->Name());
  }
}

void TFontContainer::LoadGlyphNamesFromStream(TStream& aStream) {
  UndoGuarded("glyph names", aStream, [&] {
    // No count or index is stored: names are matched to glyphs by place alone, so the font needs
    // the same glyphs in the same order as at the save.
    for (TGlyphContainer* glyph : fItems) glyph->SetName(ReadUTF16BEString(aStream));
  });
}

void TFontContainer::SaveGlyphOrderToStream(TStream& aStream) {
  // Writes the stored field without an UpdateIndexes first, so the stream holds the numbers the
  // glyphs were last given, listed by their present places.
  for (TGlyphContainer* glyph : fItems) WriteUInt32(aStream, uint32_t(glyph->fGlyphIndex));
}

void TFontContainer::RestoreGlyphOrderFromStream(TStream& aStream) {
  UndoGuarded("glyph order", aStream, [&] {
    aStream.RequireRemaining(int64_t(Count()) * 4, "glyph order");
    // Moves no glyph: the values become reorder indexes, and SortGlyphs with gsbGlyphReorderIndex
    // applies them. If the glyphs X, Y, Z read 2, 0, 1, that sort gives Y, Z, X.
    for (TGlyphContainer* glyph : fItems) glyph->fGlyphReorderIndex = int32_t(ReadUInt32(aStream));
  });
}

// ---- palettes -------------------------------------------------------------------------------

void TFontContainer::SavePalettesToStream(TStream& aStream) { fPalettes->SaveToStream(aStream); }

void TFontContainer::LoadPalettesFromStream(TStream& aStream, int32_t aFormatVersion) {
  // The palette list's own forms: 20 and above the current one.
  UndoGuarded("palettes", aStream, [&] { fPalettes->LoadFromStream(aStream, aFormatVersion > 1 ? 20 : 19); });
  // Not reached when the load throws, so the selection is reset only after the palettes were read.
  ResetColorPaletteSelection();
}

// ---- axis and master data -------------------------------------------------------------------

namespace {

// The names STAT gives the axes close the axis stream behind a tag and a
// byte length: a stream without them reads as before.
constexpr char kStatNamesTag[4] = {'S', 'A', 'X', 'N'};

void SaveStatAxisNames(const TVariationAxes& aAxes, TStream& aStream) {
  // Collected in memory first because the byte length goes ahead of the data. A font without axes
  // still writes the tag, a length of 4 and a count of 0.
  TMemoryStream body;
  WriteUInt32(body, uint32_t(aAxes.Count()));
  for (int i = 0; i < aAxes.Count(); ++i) {
    const TVariationAxis& axis = *aAxes.Items(i);
    WriteUInt16(body, axis.statAxisNameID);
    axis.StatNames.SaveToStream(body);
  }
  aStream.WriteBuffer(kStatNamesTag, 4);
  WriteUInt32(aStream, uint32_t(body.Size()));
  body.SetPosition(0);
  aStream.CopyFrom(body, 0);
}

void LoadStatAxisNames(TVariationAxes& aAxes, TStream& aStream) {
  // Fewer than 8 bytes cannot hold the tag and the length, so the stream is taken to have no names
  // and the axes keep theirs.
  if (aStream.Remaining() < 8) return;
  const int64_t at = aStream.Position();
  char tag[4];
  aStream.ReadBuffer(tag, 4);
  if (!std::equal(tag, tag + 4, kStatNamesTag)) {
    // Another tag means the bytes belong to someone else, so they are given back unread.
    aStream.SetPosition(at);
    return;
  }
  const uint32_t length = ReadUInt32(aStream);
  aStream.RequireRemaining(length, "STAT axis names");
  const int64_t end = aStream.Position() + length;
  const uint32_t count = ReadUInt32(aStream);
  // An axis added or removed since: the names belong to other axes.
  if (count == uint32_t(aAxes.Count())) {
    // Everything is read into a temporary list first: a short or overlong record throws before any
    // axis is changed. The size is bounded, as count equals the number of axes here.
    std::vector<std::pair<uint16_t, TSingleNameList>> names(count);
    for (auto& [id, list] : names) {
      id = ReadUInt16(aStream);
      list.LoadFromStream(aStream);
    }
    if (aStream.Position() > end) throw EReadError(QStringLiteral("STAT axis names run past their record"));
    for (uint32_t i = 0; i < count; ++i) {
      TVariationAxis& axis = *aAxes.Items(int(i));
      axis.statAxisNameID = names[i].first;
      axis.StatNames.Assign(names[i].second);
    }
  }
  // Also steps over the names when the axis count differs, leaving the stream at the end of the
  // record either way.
  aStream.SetPosition(end);
}

}  // namespace

// The parts follow each other with nothing between them, so LoadFromUndoStreamAxis has to read
// them in this very order. The axis names come last because their reader accepts that they are
// absent.
void TFontContainer::SaveToUndoStreamAxis(TStream& aStream) {
  fFontMasters->SaveToUndoStreamAxis(aStream);
  fVarInstances->SaveToUndoStreamAxis(aStream);
  fStyleAttributes->StatAxisValues.SaveToUndoStreamAxis(aStream);
  fFeatureSet->Variations().SaveToUndoStreamAxis(aStream);
  SaveStatAxisNames(VariationAxes(), aStream);
}

void TFontContainer::LoadFromUndoStreamAxis(TStream& aStream) {
  UndoGuarded("axis data", aStream, [&] {
    fFontMasters->LoadFromUndoStreamAxis(aStream);
    fVarInstances->LoadFromUndoStreamAxis(aStream);
    fStyleAttributes->StatAxisValues.LoadFromUndoStreamAxis(aStream);
    fFeatureSet->Variations().LoadFromUndoStreamAxis(aStream);
    LoadStatAxisNames(VariationAxes(), aStream);
  });
}

void TFontContainer::SaveToUndoStreamMasters(TStream& aStream) {
  // The glyphs' layers come first, without a count, so the load needs the same glyphs in the same
  // order.
  for (TGlyphContainer* glyph : fItems) glyph->Layers().SaveToUndoStreamMasters(aStream);
  fFeatureSet->SaveToUndoStreamMasters(aStream);
  // The zones and stems by master position: a deleted master's values come
  // back with it.
  if (fZonesAndStems) {
    fZonesAndStems->SaveZonesToProjectStream(aStream);
    fZonesAndStems->SaveStemsToProjectStream(aStream);
  }
}

void TFontContainer::LoadFromUndoStreamMasters(TStream& aStream) {
  UndoGuarded("master data", aStream, [&] {
    for (TGlyphContainer* glyph : fItems) glyph->Layers().LoadFromUndoStreamMasters(aStream);
    fFeatureSet->LoadFromUndoStreamMasters(aStream);
    // The stream does not say whether zones and stems were written, so fZonesAndStems must be set
    // or unset just as it was at the save; otherwise what follows is read from the wrong place.
    if (fZonesAndStems) {
      fZonesAndStems->LoadZonesFromProjectStream(aStream);
      fZonesAndStems->LoadStemsFromProjectStream(aStream);
    }
  });
}

// ---- colour data of all glyphs --------------------------------------------------------------

void TFontContainer::SaveGlyphColorToStream(TStream& aStream) {
  for (TGlyphContainer* glyph : fItems) glyph->SaveColorDataToStream(aStream);
}

void TFontContainer::LoadGlyphColorFromStream(TStream& aStream, int32_t aGlyphCount) {
  // The save writes no count, so the caller has to pass it. Too large a number raises before
  // anything is read and outside UndoGuarded, so it is not reported as a stream error; a smaller
  // one leaves the remaining glyphs as they are.
  if (aGlyphCount > Count()) RaiseListIndexError(Count());
  UndoGuarded("colour layers", aStream, [&] {
    for (int32_t i = 0; i < aGlyphCount; ++i) Items(i)->LoadColorDataFromStream(aStream);
  });
}

void TFontContainer::SaveGlyphColorSVGToStream(TStream& aStream) {
  for (TGlyphContainer* glyph : fItems) glyph->ColorSVGDocumentToStreamEx(aStream);
}

void TFontContainer::LoadGlyphColorSVGFromStream(TStream& aStream, int32_t aGlyphCount) {
  if (aGlyphCount > Count()) RaiseListIndexError(Count());
  UndoGuarded("SVG documents", aStream, [&] {
    for (int32_t i = 0; i < aGlyphCount; ++i) Items(i)->ColorSVGDocumentFromStreamEx(aStream);
  });
}

}  // namespace qm
