// The stream forms of one layer: its outline records, the layer record of
// project files (precise or universal outlines), the universal record with
// its offset header, and the background form; and the anchor copies between
// a layer's master and its helper layers.
#include <QBuffer>

#include <memory>

#include "fontdata/fontdata.streams.h"
#include "foundation/applicationsettings.h"
#include "foundation/utils.numbers.h"
#include "outline/fontcore.h"
#include "outline/glyphanchors.h"
#include "outline/glyphcore.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/layersidedata.h"
#include "outline/outlineencodings.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// The precise (or universal) record of an outline with no elements and no
// instructions: what a missing background is written as.
void SaveEmptyOutlineRecord(TStream& aStream, bool aUniversal) {
  // A list with no owner and a blank instruction stream go through the ordinary encoder, so an
  // absent background fills its place in the layer record. The record has no flag for it, and the
  // reader expects an outline there in every record from version 10 on.
  const TOutlineElements elements(nullptr);
  const TMemoryStream instructions;
  if (aUniversal)
    outlineencoding::SaveUniversalRecord(elements, instructions, aStream);
  else
    outlineencoding::SavePreciseRecord(elements, instructions, aStream);
}

// Gives null when the layer has no font or glyph, or when the font's anchor table has no entry for
// the glyph. The result is the font's own list, not a copy: a deletion through it changes the
// glyph's anchors.
TVarAnchorSetList* GlyphAnchorSets(TBaseGlyphLayer& aLayer) {
  TFontCore* font = aLayer.Font();
  TGlyphCore* glyph = aLayer.Glyph();
  if (!font || !glyph) return nullptr;
  TVarAnchorSetList* list = nullptr;
  return font->GlyphAnchors().FindByGlyph(glyph, list) ? list : nullptr;
}

// Copies the anchor layer of aMaster of every set of aSource that has one
// into the matching sets of aTarget (made when missing).
template <typename ForceSet>
void CopyMasterAnchors(const TVarAnchorSetList& aSource, TFontMaster* aMaster, ForceSet aForceSet) {
  // The caller's aForceSet decides where the copies land: in a helper layer's list or in the
  // font's table for the glyph. The master is the key on both sides, so anchors of other masters
  // in the same set are not copied.
  for (const auto& set : aSource) {
    const TVarAnchorLayerPrimary* layer = set->AnchorsLayers().FindByLayer(aMaster);
    // The target set is looked up by class and mark flag, so a set without a class has nothing to
    // be matched by.
    if (!layer || !set->AnchorClass) continue;
    TVarAnchorSet* target = aForceSet(set->AnchorClass, set->Mark);
    if (!target) continue;
    target->AnchorsLayers().ForceMaster(aMaster)->Anchors().Assign(layer->Anchors());
  }
}

// A layer's own anchor list, bound to the layer's font first.
void LoadOwnAnchors(TBaseGlyphLayer& aLayer, TStream& aStream, TVarAnchorSetList& aAnchors) {
  if (aLayer.Owner()) {
    aLayer.Owner()->LoadLayerAnchors(aStream, aAnchors);
    return;
  }
  // Even without a font the list is still read, which moves the stream past it for whatever
  // follows.
  if (TFontCore* font = aLayer.Font()) aAnchors.SetFeatureSet(&font->AnchorsOwner(), &font->AnchorClasses());
  aAnchors.LoadFromStreamQM14(aStream);
}

}  // namespace

// ---------------------------------------------------------------------------
// TOutlineData

void TOutlineData::SaveToUniversalStream(TStream& aStream) const { fOutline->SaveToUniversalStream(aStream); }

void TOutlineData::LoadFromUniversalStream(TStream& aStream, bool aSameFont, double aScale) {
  fOutline->LoadFromUniversalStream(aStream, aScale);
  // TrueType instructions use functions and control values by number from their own font's tables,
  // so in another font the same numbers mean something else. They sit inside the outline record
  // and are dropped after the whole of it has been read.
  if (!aSameFont) fOutline->RemoveHintingData();
}

// ---------------------------------------------------------------------------
// TBaseGlyphLayer

void TBaseGlyphLayer::SaveOutlineToStream(TStream& aStream) const { Outline().PreciseSaveToStreamEx(aStream); }

void TBaseGlyphLayer::LoadOutlineFromStream(TStream& aStream, int aVersion) {
  Outline().PreciseLoadFromStreamEx(aStream, aVersion);
  // A selection made on the old outline says nothing about the one just read.
  ClearOwnSelection();
}

void TBaseGlyphLayer::SaveOutlineToUniversalStream(TStream& aStream) const {
  Outline().SaveToUniversalStream(aStream);
}

void TBaseGlyphLayer::LoadOutlineFromUniversalStream(TStream& aStream, double aScale) {
  Outline().LoadFromUniversalStream(aStream, aScale);
  Selection().Clear();
}

// This plain form writes tag, outline and metrics back to back without offsets, so a reader has to
// take them in the same order. TGlyphLayerNew's version puts an offset header in front and adds
// further parts.
void TBaseGlyphLayer::SaveToUniversalStream(TStream& aStream) {
  fTagObject.SaveToStream(aStream);
  fMain.SaveToUniversalStream(aStream);
  Metrics().SaveToUniversalStream(aStream);
}

void TBaseGlyphLayer::SaveToStreamTTF(TStream& aStream, bool aIncludeHinting) {
  // The option is tested first, so the intersection check is asked for only when the export wants
  // overlap information.
  const bool overlap = AppSettings().FontExportCalcOverlap && Issues().Whole().IntersectingElements().Count() > 0;
  Outline().SaveToStreamTTF(aStream, overlap, aIncludeHinting, false);
}

// ---------------------------------------------------------------------------
// TGlyphLayerNew: anchors

void TGlyphLayerNew::CopyMainAnchorsToHelperLayer(TGlyphLayerDesignHelper* aHelper, bool aClear) {
  if (!aHelper || !aHelper->GetAnchors()) return;
  TVarAnchorSetList& target = *aHelper->GetAnchors();
  // Clearing comes before the tests for a source, so with aClear the helper ends up empty when the
  // glyph has no anchors to give.
  if (aClear) target.Clear();
  const TVarAnchorSetList* source = GlyphAnchorSets(*this);
  if (!source || !fMasterRef) return;
  CopyMasterAnchors(*source, fMasterRef,
                    [&target](TAnchorClass* aClass, bool aMark) { return target.ForceAnchorSet(aClass, aMark); });
}

// For a background layer Background() is null, and the called method then returns without doing
// anything.
void TGlyphLayerNew::CopyMainAnchorsToBackground(bool aClear) { CopyMainAnchorsToHelperLayer(Background(), aClear); }

// Exchanges the two sides in four steps: keep the helper's anchors aside, overwrite the helper
// with the master's, delete the master's, then copy the kept ones in. With "top" on the master and
// "bottom" on the helper, the master ends with "bottom" and the helper with "top".
void TGlyphLayerNew::SwapMainAnchorsWithHelperLayer(TGlyphLayerDesignHelper* aHelper) {
  if (!aHelper || !aHelper->GetAnchors()) return;
  TFontCore* font = Font();
  TGlyphCore* glyph = Glyph();
  // A copy, not the project form: that leaves out the anchors' contour points.
  std::unique_ptr<TVarAnchorSetList> helperSets;
  if (font) {
    helperSets = std::make_unique<TVarAnchorSetList>(&font->AnchorsOwner(), &font->AnchorClasses());
    helperSets->Assign(*aHelper->GetAnchors());
  }
  // This has to follow the copy above, because it clears the helper's list before filling it.
  CopyMainAnchorsToHelperLayer(aHelper, true);
  // Deleting comes after the helper has received these anchors and before the kept ones go in.
  // Without it, a class that only the master had would stay on both sides.
  if (TVarAnchorSetList* sets = GlyphAnchorSets(*this)) sets->DeleteMaster(fMasterRef);
  // Without a font helperSets was never made, so this return also guards the dereference below.
  if (!font || !glyph || !fMasterRef) return;
  TGlyphAnchors& anchors = font->GlyphAnchors();
  CopyMasterAnchors(*helperSets, fMasterRef, [&anchors, glyph](TAnchorClass* aClass, bool aMark) {
    return anchors.ForceAnchorSet(glyph, aClass, aMark);
  });
}

// ---------------------------------------------------------------------------
// TGlyphLayerNew: the layer record

void TGlyphLayerNew::SaveLayerRecord(TStream& aStream, bool aUniversal) {
  // The record is tag, outline, background outline, metrics and decorations, with no lengths or
  // offsets between them. LoadLayerRecord has to read the parts in exactly this order; aUniversal
  // changes only how the two outlines are encoded.
  fTagObject.SaveToStream(aStream);
  if (aUniversal)
    SaveOutlineToUniversalStream(aStream);
  else
    SaveOutlineToStream(aStream);
  if (fBackgroundLayer) {
    if (aUniversal)
      fBackgroundLayer->SaveOutlineToUniversalStream(aStream);
    else
      fBackgroundLayer->SaveOutlineToStream(aStream);
  } else {
    SaveEmptyOutlineRecord(aStream, aUniversal);
  }
  Metrics().SaveToStreamQM14(aStream);
  // Decorations are written against the outline's elements, so the reader needs the outline in
  // place before it can resolve them.
  fPathDecorations.SaveToStream(aStream, &Outline().ElementsToRead());
}

void TGlyphLayerNew::LoadBackgroundRecord(TStream& aStream, int aVersion, bool aUniversal, double aScale) {
  auto read = [&](TBaseGlyphLayer& aLayer) {
    if (aUniversal)
      aLayer.LoadOutlineFromUniversalStream(aStream, aScale);
    else
      aLayer.LoadOutlineFromStream(aStream, aVersion);
  };
  // An existing background takes whatever the record holds, even an empty outline. It is refilled
  // in place, so pointers to the layer stay valid.
  if (fBackgroundLayer) {
    read(*fBackgroundLayer);
    return;
  }
  // A background layer has no background; others get one only when the
  // record draws something.
  auto candidate = std::make_unique<TBackgroundLayer>(fOwner, fMasterRef);
  // The record is read before deciding whether to keep it, because the metrics follow directly and
  // the stream must stand past the background either way.
  read(*candidate);
  const bool isBackground = dynamic_cast<TBackgroundLayer*>(this) != nullptr;
  // Hinting data alone is enough to keep the background, even with zero elements.
  if (!isBackground && (candidate->Outline().Elements().Count() > 0 || candidate->Outline().HasHintingData()))
    fBackgroundLayer = std::move(candidate);
}

void TGlyphLayerNew::LoadLayerRecord(TStream& aStream, int aVersion, bool aUniversal, double aScale) {
  fTagObject.LoadFromStream(aStream);
  if (aUniversal)
    LoadOutlineFromUniversalStream(aStream, aScale);
  else
    LoadOutlineFromStream(aStream, aVersion);
  ClearOwnSelection();
  // The version decides which parts are present: a version 9 record goes from outline straight to
  // metrics, version 10 to 13 adds the background, and version 14 adds the decorations at the end.
  // Reading a part that is not there would shift everything after it.
  if (aVersion >= 10) LoadBackgroundRecord(aStream, aVersion, aUniversal, aScale);
  Metrics().LoadFromStreamQM14(aStream, aVersion);
  if (aVersion >= 14) fPathDecorations.LoadFromStream(aStream, Font(), &Outline().Elements(), {}, aVersion);
}

void TGlyphLayerNew::SaveToStreamQM14(TStream& aStream) { SaveLayerRecord(aStream, false); }

void TGlyphLayerNew::LoadFromStreamQM14(TStream& aStream, int aVersion) {
  // The scale applies only to universal outlines, so the 1.0 has no effect here.
  LoadLayerRecord(aStream, aVersion, false, 1.0);
}

void TGlyphLayerNew::SaveToStreamQM14Universal(TStream& aStream) { SaveLayerRecord(aStream, true); }

void TGlyphLayerNew::LoadFromStreamQM14Universal(TStream& aStream, int aVersion, double aScale) {
  LoadLayerRecord(aStream, aVersion, true, aScale);
}

// ---------------------------------------------------------------------------
// TGlyphLayerNew: the universal record

void TGlyphLayerNew::SaveToUniversalStream(TStream& aStream) {
  // Offsets count from the record's own start, so a record can stand anywhere in a longer stream.
  const int64_t start = aStream.Position();
  // Six offsets of four bytes make 24. Zeros hold the place until the parts are written and their
  // positions known.
  const uint8_t header[24] = {};
  aStream.WriteBuffer(header, sizeof header);
  uint32_t offsets[6];
  auto note = [&](int aField) { offsets[aField] = static_cast<uint32_t>(aStream.Position() - start); };

  note(0);
  fTagObject.SaveToStream(aStream);
  note(1);
  fMain.SaveToUniversalStream(aStream);
  // Each part's tail lies before the next part's offset, where readers that
  // do not know it never look.
  layersidedata::SaveTail(Outline().ElementsToRead(), nullptr, aStream);
  if (Outline().HasComposites()) {
    note(2);
    // Decomposing happens on a temporary copy, so the layer keeps its components. The plain
    // outline is there for readers that ask for it or cannot take the composite form.
    TOutlineBase decomposed(this);
    decomposed.CopyFromEx(Outline());
    decomposed.Decompose();
    decomposed.SaveToUniversalStream(aStream);
    layersidedata::SaveTail(decomposed.Elements(), nullptr, aStream);
  } else {
    // Without composites both fields name the same outline, so a reader asking for the decomposed
    // form still finds one.
    offsets[2] = offsets[1];
  }
  // The offset is noted even when there is no background. It then equals the next one, and that
  // empty span is how the loader knows.
  note(3);
  if (fBackgroundLayer) {
    fBackgroundLayer->SaveOutlineToUniversalStream(aStream);
    if (const TVarAnchorSetList* anchors = fBackgroundLayer->GetAnchors())
      anchors->SaveToProjectStream(aStream);
    else
      WriteUInt32(aStream, 0);
    fBackgroundLayer->PathDecorations().SaveToStream(aStream, &fBackgroundLayer->Outline().Elements());
    layersidedata::SaveTail(fBackgroundLayer->Outline().Elements(), fBackgroundLayer->GetAnchors(), aStream);
  }
  note(4);
  Metrics().SaveToUniversalStream(aStream);
  note(5);
  fPathDecorations.SaveToStream(aStream, &Outline().ElementsToRead());

  const int64_t end = aStream.Position();
  uint8_t patched[24];
  // Each offset is stored lowest byte first: 300 is 0x12C and becomes 2C 01 00 00.
  for (int i = 0; i < 6; ++i)
    for (int b = 0; b < 4; ++b) patched[i * 4 + b] = static_cast<uint8_t>(offsets[i] >> (8 * b));
  StreamWriteAt(aStream, patched, sizeof patched, start);
  // The header was written back at the start, so the position returns to the record's end for the
  // next writer.
  aStream.SetPosition(end);
}

void TGlyphLayerNew::LoadFromUniversalStream(TStream& aStream, bool aSameFont, double aScale,
                                             TGlyphPropertyFlags aGlyphPropertyFlags,
                                             TMetricsPropertyFlags aMetricsPropertyFlags) {
  using F = TGlyphPropertyFlag;
  const int64_t start = aStream.Position();
  aStream.RequireRemaining(24, "layer record header");
  uint32_t offsets[6];
  for (uint32_t& o : offsets) o = ReadUInt32(aStream);
  // Offsets climb in the order of the parts and stay inside the stream.
  const int64_t available = aStream.Size() - start;
  // Offsets 24, 40, 40, 200, 200, 230 pass in a stream that is long enough: equal neighbours are
  // allowed, for an outline without composites and for a missing background. With 24, 40, 30 the
  // third fails and is reported as field 3 at start + 8.
  for (int i = 0; i < 6; ++i) {
    if (offsets[i] < 24 || int64_t(offsets[i]) > available || (i > 0 && offsets[i] < offsets[i - 1]))
      RaiseError(QStringLiteral("Invalid layer record offset %1 (field %2) at stream position %3")
                     .arg(offsets[i])
                     .arg(i + 1)
                     .arg(start + 4 * i));
  }
  auto seek = [&](int aField) { aStream.SetPosition(start + offsets[aField]); };
  // Where a part ends: at the first later offset past its own.
  auto partEnd = [&](int aField) {
    // With offsets 24, 40, 40, 200, 200, 230 the part at index 1 ends at 200, not at its equal
    // neighbour 40. The last part has no later offset and runs to the end of the stream.
    for (int i = aField + 1; i < 6; ++i)
      if (offsets[i] > offsets[aField]) return start + offsets[i];
    return aStream.Size();
  };

  if (aGlyphPropertyFlags.Contains(F::gpNoteTagExport)) {
    seek(0);
    TFontCore* font = Font();
    TTagObject tag(font ? &font->Tags() : nullptr);
    tag.LoadFromStream(aStream);
    // An index tag is taken over by its colour, not its number: ForceColor turns the colour into
    // an index of this font's tag list. Colour 0 becomes no tag at all.
    if (font && tag.TagType() == TTagType::ttIndex) {
      const TAlphaColor color = tag.TagColor();
      if (color != 0)
        fTagObject.SetTagIndex(font->Tags().ForceColor(color));
      else
        fTagObject.SetTagType(TTagType::ttNone);
    } else {
      fTagObject.Assign(tag);
    }
  }
  if (aGlyphPropertyFlags.Contains(F::gpOutline)) {
    bool decomposed = aGlyphPropertyFlags.Contains(F::gpOutlineDecomposed);
    if (!decomposed) {
      seek(1);
      fMain.LoadFromUniversalStream(aStream, aSameFont, aScale);
      // When the list reports rejected elements, the composite outline just read is incomplete.
      // The decomposed one then replaces it, and the first part's tail is left unread because it
      // describes the discarded outline.
      decomposed = Outline().Elements().LastLoadRejectedCount() > 0;
      if (!decomposed) layersidedata::LoadTail(Outline().Elements(), nullptr, aStream, partEnd(1));
    }
    if (decomposed) {
      seek(2);
      fMain.LoadFromUniversalStream(aStream, aSameFont, aScale);
      layersidedata::LoadTail(Outline().Elements(), nullptr, aStream, partEnd(2));
    }
    Selection().Clear();
  }
  // Equal offsets mean the record holds no background, and the layer's present one is left as it
  // is.
  if (aGlyphPropertyFlags.Contains(F::gpBackground) && offsets[3] < offsets[4]) {
    seek(3);
    if (TBackgroundLayer* background = Background()) {
      background->Main().LoadFromUniversalStream(aStream, aSameFont, aScale);
      background->ClearOwnSelection();
      const int64_t limit = start + offsets[4];
      // Anchors and decorations may be absent from the span. A background part that ends right
      // after its outline leaves the present anchors alone; they are cleared only when a list
      // follows to replace them.
      if (aStream.Position() < limit && background->GetAnchors()) {
        background->GetAnchors()->Clear();
        LoadOwnAnchors(*this, aStream, *background->GetAnchors());
      }
      if (aStream.Position() < limit)
        background->PathDecorations().LoadFromStream(aStream, Font(), &background->Outline().Elements(), {},
                                                     TGlyphLayers::kLayerVersion);
      layersidedata::LoadTail(background->Outline().Elements(), background->GetAnchors(), aStream, limit);
    }
  }
  // The jump is absolute, so it does not matter which parts above were skipped or how much of them
  // was read. Both flag sets go along, which leaves the choice of values to the metrics.
  seek(4);
  Metrics().LoadFromUniversalStream(aStream, aScale, aGlyphPropertyFlags, aMetricsPropertyFlags);
  if (aGlyphPropertyFlags.Contains(F::gpPathDecorations) && offsets[5] > 0) {
    seek(5);
    // Decorations are resolved against the current elements, so this comes after the outline has
    // been loaded.
    fPathDecorations.LoadFromStream(aStream, Font(), &Outline().Elements(), {}, TGlyphLayers::kLayerVersion);
  }
}

// ---------------------------------------------------------------------------
// TGlyphLayerNew: the background form

void TGlyphLayerNew::SaveBackgroundToStream(TStream& aStream) {
  // The form is a flag, then the precise outline, the anchors and a tail. Decorations are not part
  // of it.
  WriteBoolean(aStream, fBackgroundLayer != nullptr);
  if (!fBackgroundLayer) return;
  fBackgroundLayer->SaveOutlineToStream(aStream);
  if (const TVarAnchorSetList* anchors = fBackgroundLayer->GetAnchors())
    anchors->SaveToProjectStream(aStream);
  else
    WriteUInt32(aStream, 0);
  layersidedata::SaveTail(fBackgroundLayer->Outline().Elements(), fBackgroundLayer->GetAnchors(), aStream);
}

void TGlyphLayerNew::LoadBackgroundFromStream(TStream& aStream) {
  if (!ReadBoolean(aStream)) {
    // The state before the background existed: an empty one.
    ClearBackground();
    return;
  }
  TBackgroundLayer* background = Background();
  if (!background) {
    // A background layer's own background: read and dropped.
    TBackgroundLayer skipped(fOwner, fMasterRef);
    // Reading into a temporary moves the stream past the data, so the next layer's form is found
    // where it starts.
    skipped.LoadOutlineFromStream(aStream, TGlyphLayers::kContainerVersion);
    LoadOwnAnchors(*this, aStream, *skipped.GetAnchors());
    layersidedata::LoadTail(skipped.Outline().Elements(), skipped.GetAnchors(), aStream, aStream.Size());
    return;
  }
  // The form stores no version number of its own, so the container's constant decides how the
  // outline is read.
  background->LoadOutlineFromStream(aStream, TGlyphLayers::kContainerVersion);
  background->GetAnchors()->Clear();
  LoadOwnAnchors(*this, aStream, *background->GetAnchors());
  // A tail, when there is one, comes before the next layer's form, which
  // starts with a flag byte: no tag looks like it.
  layersidedata::LoadTail(background->Outline().Elements(), background->GetAnchors(), aStream, aStream.Size());
}

}  // namespace qm
