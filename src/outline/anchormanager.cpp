#include "outline/anchormanager.h"

#include <vector>

#include "document/fontcontainer.h"
#include "fontdata/fontdata.streams.h"
#include "layout/otlf.common.anchors.h"
#include "outline/glyphanchors.h"

namespace qm {

namespace {

struct TEntry {
  TGlyphContainer* Glyph = nullptr;
  TAnchorClass* Class = nullptr;
  bool Mark = false;
  TOTGPOSAnchorList Anchors;
};

}  // namespace

void TAnchorManager::LoadFromStream(TStream& aStream) {
  const int32_t version = ReadInt32(aStream);
  if (version != 1 && version != 2) RaiseError(QStringLiteral("Unsupported anchor format %.8x"), {uint32_t(version)});
  TAnchorClassList& classes = fGlyphAnchors.Classes();
  classes.LoadFromStreamQM13(aStream);
  TFontContainer* font = fGlyphAnchors.FontContainer();
  if (!font) RaiseError(QStringLiteral("Anchors read without a font"));
  auto glyphAt = [font](int32_t aIndex) {
    CheckListIndex(aIndex, font->Count());
    return font->Items(aIndex);
  };

  const int32_t count = ReadInt32(aStream);
  // An entry takes at least a glyph index, one anchor, a class and flags.
  if (count > 0) aStream.RequireRemaining(int64_t(count) * 14, "anchor entries");
  std::vector<std::unique_ptr<TEntry>> entries;
  for (int32_t i = 0; i < count; ++i) {
    auto entry = std::make_unique<TEntry>();
    if (version == 1) {
      const int32_t first = ReadInt32(aStream);
      if (first == -2) {
        entry->Glyph = glyphAt(ReadInt32(aStream));
        entry->Anchors.LoadFromStreamLegacyV2(aStream);
      } else {
        entry->Glyph = glyphAt(first);
        entry->Anchors.LoadFromStreamLegacyV1(aStream);
      }
    } else {
      entry->Glyph = glyphAt(ReadInt32(aStream));
      entry->Anchors.LoadFromStream(aStream);
    }
    const int32_t classNumber = ReadInt32(aStream);
    if (classNumber == 0) {
      entry->Class = &classes.EntryExitClass();
    } else {
      CheckListIndex(int64_t(classNumber) - 1, classes.Count());
      entry->Class = classes.Items(classNumber - 1);
    }
    entry->Mark = (ReadInt32(aStream) & 1) != 0;
    entries.push_back(std::move(entry));
  }
  for (const auto& entry : entries) {
    TOTGPOSAnchorList& target = fGlyphAnchors.ForceAnchors(entry->Glyph, entry->Class, entry->Mark, nullptr);
    if (target.Count() == 0) target.Assign(entry->Anchors);
  }
}

}  // namespace qm
