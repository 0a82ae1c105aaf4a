/*
 * Keeps a list of decorations tied to outline nodes by node id, and converts between those ids and
 * the element and node positions used in streams. Saving resolves each candidate against the given
 * elements, drops those whose node is not found, and writes the count followed by the records.
 * Loading goes the other way, looking up the point at each stored position and keeping its id. The
 * elements must therefore be in place before a load, and must be the ones the decorations belong
 * to.
 */
#include "outline/pathdecorations.h"

#include "fontdata/fontdata.streams.h"
#include "fontdata/fontdata.types.h"
#include "geometry/outlinecontours.h"
#include "outline/fontcore.h"
#include "outline/glyphcore.h"
#include "outline/outlineelements.h"

namespace qm {

// A linked glyph's current name wins; the stored name serves while no glyph is linked.
QString TPathDecoration::GlyphName() const { return Glyph ? Glyph->Name() : fGlyphName; }

void TPathDecoration::Assign(const TPathDecoration& aSource) {
  DecorationType = aSource.DecorationType;
  // Goes through GlyphName(), so the copy stores the linked glyph's present name and not an
  // outdated text.
  fGlyphName = aSource.GlyphName();
  Glyph = aSource.Glyph;
  NodeId = aSource.NodeId;
  ScaleX = aSource.ScaleX;
  ScaleY = aSource.ScaleY;
  Options = aSource.Options;
  TargetNodeId = aSource.TargetNodeId;
  Stem = aSource.Stem;
}

void TPathDecoration::SaveToStream(TStream& aStream, int32_t aContourIndex, int32_t aNodeIndex,
                                   int32_t aTargetNodeIndex) const {
  WriteUInt32(aStream, uint32_t(DecorationType));
  // The glyph is stored by index, with -1 for none; its name is not written. Field order and sizes
  // must match what LoadAppendFromStream reads.
  WriteInt32(aStream, Glyph ? Glyph->GlyphIndex() : -1);
  WriteInt32(aStream, aContourIndex);
  WriteInt32(aStream, aNodeIndex);
  WriteDouble(aStream, ScaleX);
  WriteDouble(aStream, ScaleY);
  WriteInt32(aStream, Options);
  WriteInt32(aStream, aTargetNodeIndex);
  WriteInt32(aStream, Stem);
}

// ---------------------------------------------------------------------------

TPathDecoration* TPathDecorations::Items(int32_t aIndex) const {
  CheckListIndex(aIndex, Count());
  return fItems[size_t(aIndex)].get();
}

TPathDecoration* TPathDecorations::Add() {
  fItems.push_back(std::make_unique<TPathDecoration>());
  // The list keeps ownership; the pointer stays good until the entry is deleted or the list is
  // cleared.
  return fItems.back().get();
}

void TPathDecorations::Delete(int32_t aIndex) {
  CheckListIndex(aIndex, Count());
  fItems.erase(fItems.begin() + aIndex);
}

void TPathDecorations::Assign(const TPathDecorations& aSource) {
  // Without this test, Clear would empty the source before it is copied.
  if (&aSource == this) return;
  Clear();
  for (const auto& d : aSource.fItems) Add()->Assign(*d);
}

bool TPathDecorations::Resolve(const TPathDecoration* aDecoration, const TOutlineElements* aElements,
                               TContour*& aContour, int32_t& aContourIndex, int32_t& aNodeIndex) {
  aContour = nullptr;
  // aContourIndex receives the position among all elements, so components count too: a path after
  // one component yields 1.
  aContourIndex = aNodeIndex = -1;
  // Node id 0 means not attached and never matches.
  if (!aDecoration || aDecoration->NodeId == 0 || !aElements) return false;
  for (int32_t e = 0; e < aElements->Count(); ++e) {
    TOutlinePath* path = nullptr;
    if (!aElements->ElementAsPath(e, path)) continue;
    TContour& contour = path->Contour();
    for (int32_t p = 0; p < contour.Count(); ++p) {
      if (contour[p]->NodeId() != aDecoration->NodeId) continue;
      aContour = &contour;
      aContourIndex = e;
      aNodeIndex = p;
      return true;
    }
  }
  return false;
}

TPathDecoration* TPathDecorations::FindAt(const TOutlineElements* aElements, int32_t aContourIndex,
                                          int32_t aNodeIndex) const {
  for (const auto& d : fItems) {
    TContour* contour = nullptr;
    int32_t e = -1, n = -1;
    // Positions are worked out again for each entry, so the answer follows edits to the outline.
    // The first match in list order wins.
    if (Resolve(d.get(), aElements, contour, e, n) && e == aContourIndex && n == aNodeIndex) return d.get();
  }
  return nullptr;
}

bool TPathDecorations::ResolveForWriting(const TPathDecoration* aDecoration, const TOutlineElements* aElements,
                                         TResolved& aResolved) {
  TContour* contour = nullptr;
  aResolved = {aDecoration, -1, -1, -1};
  if (!Resolve(aDecoration, aElements, contour, aResolved.Element, aResolved.Node)) return false;
  // The target is searched for in the same contour only. If it is missing, Target stays -1 and the
  // decoration is still written.
  if (aDecoration->TargetNodeId != 0)
    for (int32_t p = 0; p < contour->Count(); ++p)
      if ((*contour)[p]->NodeId() == aDecoration->TargetNodeId) {
        aResolved.Target = p;
        break;
      }
  return true;
}

void TPathDecorations::WriteResolved(TStream& aStream, const std::vector<TResolved>& aList) {
  // The count precedes the records, which is why callers filter into a list first. That list
  // borrows its decorations from fItems.
  WriteUInt32(aStream, uint32_t(aList.size()));
  for (const TResolved& r : aList) r.Decoration->SaveToStream(aStream, r.Element, r.Node, r.Target);
}

void TPathDecorations::SaveToStream(TStream& aStream, const TOutlineElements* aElements) const {
  SaveSliceToStream(aStream, aElements, 0, Count());
}

void TPathDecorations::SaveSelectedToStream(TStream& aStream, const TOutlineElements* aElements,
                                            const std::vector<int32_t>& aSelectedElementIndices,
                                            const std::vector<int32_t>& aRemap) const {
  std::vector<TResolved> list;
  for (const auto& d : fItems) {
    TResolved r;
    if (!ResolveForWriting(d.get(), aElements, r)) continue;
    const bool selected =
        std::find(aSelectedElementIndices.begin(), aSelectedElementIndices.end(), r.Element) !=
        aSelectedElementIndices.end();
    // The size test guards the lookup below, which is indexed by the old element position.
    if (r.Element < 0 || !selected || size_t(r.Element) >= aRemap.size()) continue;
    // Positions change because only some elements are written: with elements 2 and 5 selected and
    // aRemap[5] equal to 1, a decoration on element 5 is stored with 1. Node and target positions
    // stay as they are.
    r.Element = aRemap[size_t(r.Element)];
    list.push_back(r);
  }
  WriteResolved(aStream, list);
}

void TPathDecorations::SaveSliceToStream(TStream& aStream, const TOutlineElements* aElements, int32_t aFromIndex,
                                         int32_t aCount) const {
  std::vector<TResolved> list;
  // Counted in 64 bits so that start plus count cannot overflow. Positions outside the list are
  // skipped: start -1 with count 3 covers entries 0 and 1.
  for (int64_t i = aFromIndex; i < int64_t(aFromIndex) + aCount; ++i) {
    if (i < 0 || i >= Count()) continue;
    TResolved r;
    if (ResolveForWriting(fItems[size_t(i)].get(), aElements, r)) list.push_back(r);
  }
  WriteResolved(aStream, list);
}

void TPathDecorations::LoadFromStream(TStream& aStream, TFontCore* aFont, const TOutlineElements* aElements,
                                      const std::vector<int32_t>& aIndexRemap, int32_t aVersion) {
  Clear();
  LoadAppendFromStream(aStream, aFont, aElements, aIndexRemap, aVersion);
}

int32_t TPathDecorations::LoadAppendFromStream(TStream& aStream, TFontCore* aFont,
                                               const TOutlineElements* aElements,
                                               const std::vector<int32_t>& aIndexRemap, int32_t aVersion) {
  const uint32_t count = ReadUInt32(aStream);
  // Four 4-byte integers, two doubles and the options make 36 bytes; target and stem add 8.
  const int64_t recordSize = aVersion >= TPathDecoration::kTargetVersion ? 44 : 36;
  // Checked before the loop, in 64 bits, so an oversized count stops here and not after many
  // entries have been added.
  aStream.RequireRemaining(int64_t(count) * recordSize, "path decorations");
  auto pointOf = [aElements](int32_t aElement, int32_t aPoint) -> const TTrueTypePoint* {
    TOutlinePath* path = nullptr;
    if (!aElements || !aElements->ElementAsPath(aElement, path)) return nullptr;
    if (aPoint < 0 || aPoint >= path->Contour().Count()) return nullptr;
    return path->Contour()[aPoint];
  };
  for (uint32_t i = 0; i < count; ++i) {
    auto d = std::make_unique<TPathDecoration>();
    const uint32_t type = ReadUInt32(aStream);
    const int32_t glyphIndex = ReadInt32(aStream);
    int32_t element = ReadInt32(aStream);
    const int32_t node = ReadInt32(aStream);
    d->ScaleX = ReadDouble(aStream);
    d->ScaleY = ReadDouble(aStream);
    d->Options = ReadInt32(aStream);
    int32_t target = -1;
    if (aVersion >= TPathDecoration::kTargetVersion) {
      target = ReadInt32(aStream);
      d->Stem = ReadInt32(aStream);
    }
    d->DecorationType = CheckedEnum<TPathDecorationType>(type, QStringLiteral("path decoration type"));
    // Must happen before pointOf, which expects positions in aElements. A position outside the
    // remap table is used unchanged.
    if (element >= 0 && size_t(element) < aIndexRemap.size()) element = aIndexRemap[size_t(element)];
    // When no such point exists the id is not set, but the entry is still added and counted.
    if (const TTrueTypePoint* p = pointOf(element, node)) d->NodeId = p->NodeId();
    if (target >= 0)
      if (const TTrueTypePoint* p = pointOf(element, target)) d->TargetNodeId = p->NodeId();
    if (aFont && aFont->ValidGlyphId(glyphIndex)) {
      d->Glyph = aFont->Items(glyphIndex);
      // Stored beside the pointer, so GlyphName() still has an answer if the link is later
      // cleared.
      d->SetGlyphName(d->Glyph->Name());
    }
    fItems.push_back(std::move(d));
  }
  // The new entries are the last ones in the list, so the caller can find them from this number.
  return int32_t(count);
}

}  // namespace qm
