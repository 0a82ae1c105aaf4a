/*
 * Changes the colour forms of glyphs, which are the list of colour members and the SVG document,
 * and takes the changes back. Each perform method records what it is about to alter before
 * altering it. The undo methods exchange: they write the present state to one stream and load the
 * recorded state from the other. Colorize and decolorize record both forms, members first and then
 * SVG, while the two SVG actions record the document alone and the monochrome conversion records
 * the complete layers.
 */
#include "actions/fontactions.color.h"

#include "document/colorglyphs.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontdata.streams.h"
#include "foundation/debug.logging.h"
#include "outline/componentdepth.h"
#include "outline/glyphlayers.h"

namespace qm {

void SaveColorData(TGlyphContainer* aGlyph, TStream& aStream) {
  const TColorGlyphs& members = aGlyph->ColorGlyphs();
  WriteInt32(aStream, members.Count());
  for (const TColorGlyph& c : members) {
    // A member without a glyph is written as -1, which keeps the count and the number of pairs
    // equal.
    WriteInt32(aStream, c.fGlyph ? c.fGlyph->GlyphIndex() : -1);
    WriteInt32(aStream, c.fPaletteEntryIndex);
  }
}

void LoadColorData(TGlyphContainer* aGlyph, TStream& aStream) {
  TFontContainer* font = aGlyph->FontContainer();
  const int32_t count = ReadInt32(aStream);
  if (count < 0)
    throw FontException(QStringLiteral("Glyph %1: damaged colour member count %2").arg(aGlyph->GlyphIndex()).arg(count));
  aStream.RequireRemaining(int64_t(count) * 8, "colour members");
  // The old members are cleared only after the count has passed its checks, so a damaged count
  // throws with the list intact.
  TColorGlyphs& members = aGlyph->EditColorGlyphs();
  members.Clear();
  for (int32_t i = 0; i < count; ++i) {
    // Both numbers are read before they are judged, so a dropped pair still uses up its 8 bytes
    // and the next pair starts in the right place.
    const int32_t glyph = ReadInt32(aStream);
    const int32_t entry = ReadInt32(aStream);
    if (font->ValidGlyphId(glyph) && font->ValidPaletteId(entry)) {
      members.Add(font->Items(glyph), entry);
    } else {
      TLogCollector::LogWarning(QStringLiteral("Glyph %s: colour member %d (glyph %d, palette entry %d) is gone and was dropped"),
                          {aGlyph->Name(), i, glyph, entry});
    }
  }
}

namespace {

// The selection refers to members of the list being replaced, so it is cleared along with it.
void ClearMemberSelection(TGlyphContainer* aGlyph) { aGlyph->Layers().ColorGlyphSelection().Clear(); }

// Both colour forms, written then replaced by the record's.
void ExchangeColor(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) {
  // Both forms are written before either is loaded, and loaded in the order they were written.
  SaveColorData(aGlyph, aStreamOut);
  aGlyph->ColorSVGDocumentToStreamEx(aStreamOut);
  LoadColorData(aGlyph, aStreamIn);
  aGlyph->ColorSVGDocumentFromStreamEx(aStreamIn);
  ClearMemberSelection(aGlyph);
}

void ExchangeSVG(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) {
  aGlyph->ColorSVGDocumentToStreamEx(aStreamOut);
  aGlyph->ColorSVGDocumentFromStreamEx(aStreamIn);
}

}  // namespace

// ---- TActionGlyphColorize

bool TActionGlyphColorize::IncludeGlyph(TGlyphContainer* aGlyph) {
  const TColorGlyphs& layers = aGlyph->ColorGlyphs();
  // The count is tested before Items(0), so an empty list is never indexed. An SVG document alone
  // is enough to include the glyph, as colorizing removes it.
  return aGlyph->HasColorSVG() || layers.Count() != 1 || layers.Items(0).fGlyph != aGlyph ||
         layers.Items(0).fPaletteEntryIndex != fFontContainer->ColorPaletteEntryIndex();
}

bool TActionGlyphColorize::PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) {
  // Both forms are saved first because ClearColor removes them.
  SaveColorData(aGlyph, aStream);
  aGlyph->ColorSVGDocumentToStreamEx(aStream);
  aGlyph->ClearColor();
  ClearMemberSelection(aGlyph);
  aGlyph->EditColorGlyphs().Add(aGlyph, fFontContainer->ColorPaletteEntryIndex());
  return true;
}

void TActionGlyphColorize::UndoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) {
  ExchangeColor(aGlyph, aStreamIn, aStreamOut);
}

// ---- TActionGlyphDecolorize

bool TActionGlyphDecolorize::IncludeGlyph(TGlyphContainer* aGlyph) { return aGlyph->HasColor(); }

bool TActionGlyphDecolorize::PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) {
  SaveColorData(aGlyph, aStream);
  aGlyph->ColorSVGDocumentToStreamEx(aStream);
  aGlyph->ClearColor();
  ClearMemberSelection(aGlyph);
  return true;
}

void TActionGlyphDecolorize::UndoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) {
  ExchangeColor(aGlyph, aStreamIn, aStreamOut);
}

// ---- TActionGlyphCOLRtoSVG

bool TActionGlyphCOLRtoSVG::IncludeGlyph(TGlyphContainer* aGlyph) { return !aGlyph->ColorGlyphs().IsEmpty(); }

bool TActionGlyphCOLRtoSVG::PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) {
  aGlyph->ColorSVGDocumentToStreamEx(aStream);
  // The third argument is the em size divided by 32 in whole numbers: 1000 units give 31, 2048
  // give 64.
  aGlyph->ConvertCOLRtoSVG(true, SingleLine, int32_t(fFontContainer->GlobalMetrics().fUnitsPerEm) / 32,
                           fFontContainer->ColorPaletteIndex());
  return true;
}

void TActionGlyphCOLRtoSVG::UndoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) {
  ExchangeSVG(aGlyph, aStreamIn, aStreamOut);
}

// ---- TActionGlyphCOLRtoMono

bool TActionGlyphCOLRtoMono::IncludeGlyph(TGlyphContainer* aGlyph) { return !aGlyph->ColorGlyphs().IsEmpty(); }

bool TActionGlyphCOLRtoMono::PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) {
  aGlyph->Layers().SaveCompleteToStream(aStream);
  // The refusal counts are taken before the conversion, so that those of this glyph can be told
  // from those counted earlier.
  const int32_t depth = BoundCheck().Refused(TComponentBound::cbDepth);
  const int32_t points = BoundCheck().Refused(TComponentBound::cbPoints);
  aGlyph->ConvertCOLRtoMono(&BoundCheck());
  DeferRefusedSince(depth, points, aGlyph->Name());
  return true;
}

void TActionGlyphCOLRtoMono::UndoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) {
  // The layers are exchanged as a whole, because the conversion puts components into the master
  // layers.
  aGlyph->Layers().SaveCompleteToStream(aStreamOut);
  aGlyph->Layers().LoadCompleteFromStream(aStreamIn);
}

// ---- TActionGlyphColorSVGFromStream

bool TActionGlyphColorSVGFromStream::PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) {
  aGlyph->ColorSVGDocumentToStreamEx(aStream);
  if (Stream) {
    // The same stream serves every glyph of the action, and reading it for one leaves it at
    // another position, so it is rewound each time.
    Stream->SetPosition(0);
    aGlyph->ColorSVGDocumentFromStream(*Stream, Stream->Size());
  } else {
    // Without a stream a document of zero bytes is passed; aStream is there only to fill the
    // argument.
    aGlyph->ColorSVGDocumentFromStream(aStream, 0);
  }
  return true;
}

void TActionGlyphColorSVGFromStream::UndoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) {
  ExchangeSVG(aGlyph, aStreamIn, aStreamOut);
}

}  // namespace qm
