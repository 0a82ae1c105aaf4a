/*
 * Writes and reads the tagged tail that carries component flags, miter limits and anchor points
 * beside a layer's main record. Saving walks the elements and anchors and collects entries in
 * three counted records, which are joined into one body. Loading goes through the sub-records by
 * tag and length and applies the entries whose indexes still fit, so the elements and anchors must
 * be in place before it runs. The helper form wraps up to two such tails, each after a byte
 * telling the background from the layer itself, and a per-thread counter can switch its writing
 * off.
 */
#include "outline/layersidedata.h"

#include <array>

#include "fontdata/fontdata.streams.h"
#include "foundation/utils.exceptions.h"
#include "outline/glyphanchors.h"
#include "outline/outlineelements.h"
#include "outline/sidedatarecords.h"

namespace qm::layersidedata {

namespace {

using TTag = sidedata::TRecordTag;
using sidedata::kComponentFlags;
using sidedata::kMiterLimits;
using sidedata::TRecord;
using sidedata::ReadTailHeader;
using sidedata::WriteTail;

// These tags are part of the stored form: changing one makes tails already written unrecognisable
// to the loader.
constexpr TTag kTail{'L', 'S', 'I', 'D'};
constexpr TTag kAnchorPoints{'A', 'P', 'N', 'T'};
// A helper layer's tails in the helper-layer form: its own, then its
// background's, each after a byte naming which.
constexpr TTag kHelperTail{'H', 'S', 'I', 'D'};

// A counter rather than a flag, so nested TBareRecords objects work: the tail comes back when the
// outermost one is gone.
thread_local int tBareRecords = 0;

// An element entry names the list's length too: a list that changed since
// takes none of the entries.
TOutlineElement* ReadElement(TOutlineElements& aElements, TStream& aStream) {
  // Both numbers are read before either is checked, so a refused entry still moves the stream past
  // them and the caller's next field lines up.
  const uint32_t count = ReadUInt32(aStream), element = ReadUInt32(aStream);
  if (count != uint32_t(aElements.Count()) || element >= count) return nullptr;
  return aElements.Items(int32_t(element));
}

void LoadComponentFlags(TOutlineElements& aElements, TStream& aStream, uint32_t aCount) {
  for (uint32_t i = 0; i < aCount; ++i) {
    TOutlineElement* element = ReadElement(aElements, aStream);
    // The remaining fields are read even when the element was refused; skipping them would shift
    // every later entry in the record.
    const uint16_t bits = ReadUInt16(aStream);
    const int8_t match1 = ReadInt8(aStream), match2 = ReadInt8(aStream);
    TOutlineComponent* component = element ? element->AsComponent() : nullptr;
    if (!component) continue;
    TCompositeMember& member = component->Component();
    sidedata::SetMemberBits(member, bits);
    member.Match1 = match1;
    member.Match2 = match2;
  }
}

void LoadMiterLimits(TOutlineElements& aElements, TStream& aStream, uint32_t aCount) {
  for (uint32_t i = 0; i < aCount; ++i) {
    TOutlineElement* element = ReadElement(aElements, aStream);
    const double limit = ReadDouble(aStream);
    if (!element || !element->IsStroked()) continue;
    // The attributes are copied, changed and set as a whole, so the stroke's other values stay as
    // they are.
    TStrokeAttrs attrs = element->StrokeAttrs();
    attrs.MiterLimit = limit;
    element->SetStrokeAttrs(attrs);
  }
}

// An entry finds its anchor by set, layer and index, and the set's Mark must agree too, so a list
// whose mark and base sets changed places does not take the wrong points. All five fields are read
// before any test, to keep the entries aligned.
void LoadAnchorPoints(TVarAnchorSetList* aAnchors, TStream& aStream, uint32_t aCount) {
  for (uint32_t i = 0; i < aCount; ++i) {
    const uint32_t set = ReadUInt32(aStream);
    const bool mark = ReadBoolean(aStream);
    const uint32_t layer = ReadUInt32(aStream), index = ReadUInt32(aStream);
    const uint16_t point = ReadUInt16(aStream);
    if (!aAnchors || set >= uint32_t(aAnchors->Count()) || aAnchors->Items(int32_t(set))->Mark != mark) continue;
    const TVarAnchorLayers& layers = aAnchors->Items(int32_t(set))->AnchorsLayers();
    if (layer >= uint32_t(layers.Count())) continue;
    const TOTGPOSAnchorList& list = layers.Items(int32_t(layer))->Anchors();
    if (!list.ValidIndex(int32_t(index))) continue;
    TOTGPOSAnchor* anchor = list.Item(int32_t(index));
    // An anchor marked IsNULL is left alone: a stored point does not bring it back.
    if (anchor && !anchor->IsNULL) anchor->AnchorPoint = point;
  }
}

}  // namespace

// The fields of each entry must keep the order and widths the matching Load function reads, as
// entries carry no length of their own. Counted() follows once per entry, because the loader takes
// the number of entries from the start of the record.
void SaveTail(const TOutlineElements& aElements, const TVarAnchorSetList* aAnchors, TStream& aStream) {
  TRecord flags, miters, points;
  // Taken from a default-constructed TStrokeAttrs, so the test for a needed entry follows the
  // default if that changes.
  const double defaultMiter = TStrokeAttrs().MiterLimit;
  const int count = aElements.Count();
  for (int e = 0; e < count; ++e) {
    const TOutlineElement* element = aElements.Items(e);
    if (const TOutlineComponent* component = element->AsComponent()) {
      const TCompositeMember& member = component->Component();
      if (sidedata::MemberNeedsEntry(member)) {
        // The list's length goes into each entry and is what ReadElement compares: an entry saved
        // from 5 elements is refused by a list of 6.
        WriteUInt32(flags.Stream(), uint32_t(count));
        WriteUInt32(flags.Stream(), uint32_t(e));
        WriteUInt16(flags.Stream(), sidedata::MemberBits(member));
        WriteInt8(flags.Stream(), member.Match1);
        WriteInt8(flags.Stream(), member.Match2);
        flags.Counted();
      }
    }
    if (element->IsStroked() && element->StrokeAttrs().MiterLimit != defaultMiter) {
      WriteUInt32(miters.Stream(), uint32_t(count));
      WriteUInt32(miters.Stream(), uint32_t(e));
      WriteDouble(miters.Stream(), element->StrokeAttrs().MiterLimit);
      miters.Counted();
    }
  }
  if (aAnchors)
    for (int32_t s = 0; s < aAnchors->Count(); ++s) {
      const TVarAnchorSet* set = aAnchors->Items(s);
      const TVarAnchorLayers& layers = set->AnchorsLayers();
      for (int32_t l = 0; l < layers.Count(); ++l) {
        const TOTGPOSAnchorList& list = layers.Items(l)->Anchors();
        for (int32_t a = 0; a < list.Count(); ++a) {
          const TOTGPOSAnchor* anchor = list.Item(a);
          // A negative point means the anchor has none, and the stored field has 16 bits, so just
          // 0 to 65535 are written.
          if (!anchor || anchor->AnchorPoint < 0 || anchor->AnchorPoint > 0xFFFF) continue;
          TStream& out = points.Stream();
          WriteUInt32(out, uint32_t(s));
          WriteBoolean(out, set->Mark);
          WriteUInt32(out, uint32_t(l));
          WriteUInt32(out, uint32_t(a));
          WriteUInt16(out, uint16_t(anchor->AnchorPoint));
          points.Counted();
        }
      }
    }
  TMemoryStream body;
  flags.WriteTo(body, kComponentFlags);
  miters.WriteTo(body, kMiterLimits);
  points.WriteTo(body, kAnchorPoints);
  WriteTail(aStream, kTail, body);
}

void LoadTail(TOutlineElements& aElements, TVarAnchorSetList* aAnchors, TStream& aStream, int64_t aEnd) {
  // A negative end means that no tail of this kind starts here, and nothing is applied.
  const int64_t end = ReadTailHeader(aStream, kTail, aEnd);
  if (end < 0) return;
  TTag tag;
  // A sub-record starts with 8 bytes, a 4-byte tag and a 4-byte length; fewer left cannot hold
  // another.
  while (end - aStream.Position() >= 8) {
    aStream.ReadBuffer(tag.data(), 4);
    const uint32_t size = ReadUInt32(aStream);
    // A length that runs past the tail ends the walk; the sub-records before it have already been
    // applied.
    if (int64_t(size) > end - aStream.Position()) break;
    const int64_t next = aStream.Position() + size;
    // Each sub-record is read from a copy of its own bytes: a damaged one
    // cannot read past them.
    TMemoryStream record;
    // A count of 0 asks CopyFrom for the whole source, as the helper tail's copies do, so an empty
    // sub-record must not reach it.
    if (size > 0) record.CopyFrom(aStream, size);
    record.SetPosition(0);
    try {
      const uint32_t count = size >= 4 ? ReadUInt32(record) : 0;
      if (tag == kComponentFlags)
        LoadComponentFlags(aElements, record, count);
      else if (tag == kMiterLimits)
        LoadMiterLimits(aElements, record, count);
      else if (tag == kAnchorPoints)
        LoadAnchorPoints(aAnchors, record, count);
    } catch (const Exception&) {
      // A damaged sub-record leaves the values its fields gave.
    }
    // Goes to the next sub-record whatever was read, which also steps over unknown tags and the
    // rest of a damaged one.
    aStream.SetPosition(next);
  }
  aStream.SetPosition(end);
}

TBareRecords::TBareRecords() { ++tBareRecords; }
TBareRecords::~TBareRecords() { --tBareRecords; }
bool TBareRecords::Active() { return tBareRecords > 0; }

void SaveHelperTail(const TOutlineElements& aElements, const TVarAnchorSetList* aAnchors,
                    const TOutlineElements* aBackground, const TVarAnchorSetList* aBackgroundAnchors,
                    TStream& aStream) {
  // Nothing is written at all, not even an empty header; LoadHelperTail copes with that by leaving
  // the position where it was.
  if (TBareRecords::Active()) return;
  TMemoryStream body;
  for (const bool background : {false, true}) {
    const TOutlineElements* elements = background ? aBackground : &aElements;
    if (!elements) continue;
    TMemoryStream tail;
    SaveTail(*elements, background ? aBackgroundAnchors : aAnchors, tail);
    // A part without values gets no naming byte either, so a helper with plain values and a plain
    // background adds nothing to the stream.
    if (tail.Size() == 0) continue;
    WriteBoolean(body, background);
    tail.SetPosition(0);
    body.CopyFrom(tail, 0);
  }
  if (body.Size() == 0) return;
  aStream.WriteBuffer(kHelperTail.data(), 4);
  WriteUInt32(aStream, uint32_t(body.Size()));
  // The copy reads from the start, and writing the body left its position at the end.
  body.SetPosition(0);
  aStream.CopyFrom(body, 0);
}

void LoadHelperTail(TOutlineElements& aElements, TVarAnchorSetList* aAnchors, TOutlineElements* aBackground,
                    TVarAnchorSetList* aBackgroundAnchors, TStream& aStream, int64_t aEnd) {
  const int64_t at = aStream.Position();
  if (aEnd - at < 8) return;
  TTag tag;
  aStream.ReadBuffer(tag.data(), 4);
  const uint32_t length = ReadUInt32(aStream);
  if (tag != kHelperTail || int64_t(length) > aEnd - aStream.Position()) {
    // The bytes belong to whatever follows the layer, so the position goes back for the caller to
    // read them.
    aStream.SetPosition(at);
    return;
  }
  const int64_t end = aStream.Position() + length;
  // The smallest part is 9 bytes: one naming the owner and 8 for the header of its tail.
  while (end - aStream.Position() >= 9) {
    const bool background = ReadBoolean(aStream);
    const int64_t before = aStream.Position();
    if (background && aBackground)
      LoadTail(*aBackground, aBackgroundAnchors, aStream, end);
    else if (!background)
      LoadTail(aElements, aAnchors, aStream, end);
    else {
      // A background the layer no longer has: its tail is stepped over.
      TOutlineElements none(nullptr);
      // With an empty element list and no anchors every entry is refused, so this just moves the
      // stream to the next part.
      LoadTail(none, nullptr, aStream, end);
    }
    if (aStream.Position() == before) break;  // not a tail: the rest is unknown
  }
  // Leaves the stream after the whole helper tail even when the loop stopped early, so the
  // caller's next read is in step.
  aStream.SetPosition(end);
}

}  // namespace qm::layersidedata
