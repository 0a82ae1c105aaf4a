/*
 * Frames the undo records of outline edits so that a replayed step leaves a record for the
 * opposite direction. The glyph level reserves a table of layer offsets, lets the master layers
 * write their parts and then goes back to fill the table in; undo and redo share one routine that
 * reads such a record and writes its counterpart. The layer level puts the outline's left edge and
 * the path decorations in front of a concrete change. Whole-glyph edits store the glyph and its
 * anchors instead. Layers are matched by position among the masters, so a replay needs them in the
 * order they had when the step was made.
 */
#include "actions/fontactions.outline.h"

#include <cmath>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontdata.streams.h"
#include "foundation/applicationsettings.h"
#include "geometry/geometry.contourlist.h"
#include "layout/featureset.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "variations/variations.masters.h"

namespace qm {

std::vector<TGlyphLayerNew*> GlyphMasterLayers(TGlyphContainer* aGlyph) {
  // The pointers are borrowed from the glyph's layer list and must not outlive it. Their order
  // decides which entry of a record's offset table belongs to which layer.
  std::vector<TGlyphLayerNew*> result;
  for (const auto& item : aGlyph->Layers())
    if (item->LayerKind() == TGlyphLayerKind::glkMaster) result.push_back(item.get());
  return result;
}

// ---- TActionOutlineBase

TAutoSelect TActionOutlineBase::GetAutoSelectAll() const {
  return {TElementSelectionMode::smElement, TElementSelectionMode::smPoint, TElementSelectionMode::smColorCOLR};
}

void TActionOutlineBase::PrepareGlyph(TGlyphContainer* aGlyph) {
  for (TGlyphLayerNew* layer : GlyphMasterLayers(aGlyph)) MarkRemoveHinting(layer);
}

void TActionOutlineBase::PrepareLayer(TGlyphLayerNew* aLayer) { MarkRemoveHinting(aLayer); }

bool TActionOutlineBase::PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) {
  const std::vector<TGlyphLayerNew*> masters = GlyphMasterLayers(aGlyph);
  const int64_t start = aStream.Position();
  // Offsets start at zero, so the layers not reached after an abort keep 0, which the replay takes
  // as no record.
  std::vector<int32_t> offsets(masters.size(), 0);
  WriteInt32(aStream, int32_t(masters.size()));
  for (size_t i = 0; i < masters.size(); ++i) WriteInt32(aStream, 0);
  bool goOn = true;
  for (size_t i = 0; i < masters.size() && goOn; ++i) {
    // Counted from the start of this glyph's record, not of the stream: with three masters the
    // table takes 4 + 3 * 4 = 16 bytes, so the first layer has offset 16.
    offsets[i] = int32_t(aStream.Position() - start);
    PerformLayer(masters[i], aStream);
    goOn = !Aborted();
  }
  // Filling the table moves the position back past the count, so the end is kept and restored; the
  // next data must follow this record, not overwrite it.
  const int64_t end = aStream.Position();
  aStream.SetPosition(start + 4);
  for (int32_t offset : offsets) WriteInt32(aStream, offset);
  aStream.SetPosition(end);
  return goOn;
}

void TActionOutlineBase::UndoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) {
  ReplayGlyph(aGlyph, aStreamIn, aStreamOut, true);
}

void TActionOutlineBase::RedoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) {
  ReplayGlyph(aGlyph, aStreamIn, aStreamOut, false);
}

void TActionOutlineBase::ReplayGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut, bool aUndo) {
  const int64_t recordIn = aStreamIn.Position();
  const int64_t recordOut = aStreamOut.Position();
  const int32_t count = ReadInt32(aStreamIn);
  if (count < 0) throw FontException(QStringLiteral("Glyph %1: damaged layer table (count %2)").arg(aGlyph->GlyphIndex()).arg(count));
  aStreamIn.RequireRemaining(int64_t(count) * 4, "layer offsets");
  const std::vector<TGlyphLayerNew*> masters = GlyphMasterLayers(aGlyph);
  // A glyph with more masters than the record is accepted and the surplus layers stay untouched.
  // More records than masters would index past the list below.
  if (count > int32_t(masters.size()))
    throw FontException(QStringLiteral("Glyph %1 (%2): the step holds %3 master layers, the glyph has %4")
                            .arg(aGlyph->GlyphIndex())
                            .arg(aGlyph->Name())
                            .arg(count)
                            .arg(masters.size()));
  std::vector<int32_t> offsets(static_cast<size_t>(count), 0);
  for (int32_t& offset : offsets) {
    offset = ReadInt32(aStreamIn);
    // Checked for the whole table before the first layer changes, so an offset beyond the stream
    // fails while the glyph is still as it was.
    if (offset >= 1 && recordIn + offset >= aStreamIn.Size())
      throw FontException(
          QStringLiteral("Glyph %1: layer offset %2 lies beyond the step").arg(aGlyph->GlyphIndex()).arg(offset));
  }
  WriteInt32(aStreamOut, count);
  for (int32_t i = 0; i < count; ++i) WriteInt32(aStreamOut, 0);
  std::vector<int32_t> newOffsets(size_t(count), 0);
  for (int32_t i = 0; i < count; ++i) {
    // Skipped layers keep 0 in the new table too, so the opposite replay passes over the same
    // ones.
    if (offsets[size_t(i)] < 1) continue;
    // Seeking to the stored offset makes the layers independent of how much of its record the
    // previous one consumed.
    aStreamIn.SetPosition(recordIn + offsets[size_t(i)]);
    newOffsets[size_t(i)] = int32_t(aStreamOut.Position() - recordOut);
    if (aUndo)
      UndoLayer(masters[size_t(i)], aStreamIn, aStreamOut);
    else
      RedoLayer(masters[size_t(i)], aStreamIn, aStreamOut);
  }
  const int64_t end = aStreamOut.Position();
  aStreamOut.SetPosition(recordOut + 4);
  for (int32_t offset : newOffsets) WriteInt32(aStreamOut, offset);
  aStreamOut.SetPosition(end);
}

void TActionOutlineBase::FitVectorImage(TOutlineContours& aContours) {
  TAppSettings& settings = AppSettings();
  const double unitsPerEm = fFontContainer->GlobalMetrics().fUnitsPerEm;
  // A setting of zero would divide by zero and stands for scale 1. With 1000 units per em and 512
  // pixels the scale is about 1.95.
  double scale = settings.VectorImageEPSPixelsPerEm != 0 ? unitsPerEm / settings.VectorImageEPSPixelsPerEm : 1.0;
  if (settings.VectorImageEPSReset) {
    settings.VectorImageEPSReset = false;
    settings.VectorImageEPSPixelsPerEm = 512;
    settings.VectorImageEPSOriginX = 100;
    settings.VectorImageEPSOriginY = 600;
    scale = unitsPerEm / settings.VectorImageEPSPixelsPerEm;
    const TDoubleRect box = aContours.CalculateContourVisualBoundings();
    const double height = box.Bottom - box.Top;
    TFontMaster* master = fFontContainer->FontMasters().DefaultMaster();
    if (height >= 1 && master) {
      scale = master->Metrics().CapHeight / height;
      if (std::fabs(scale) > 1e-4) {
        // Kept as pixels per em so that later imports arrive at the same scale: a cap height of
        // 700 over artwork 350 high gives 2, stored as 1000 / 2 = 500.
        settings.VectorImageEPSPixelsPerEm = unitsPerEm / scale;
        settings.VectorImageEPSOriginX = box.Left;
        settings.VectorImageEPSOriginY = box.Top;
      }
    }
  }
  TCM matrix = MatrixIdentity();
  MatrixScale(matrix, scale, scale);
  MatrixTranslate(matrix, -settings.VectorImageEPSOriginX, -settings.VectorImageEPSOriginY);
  aContours.TransMatrix(matrix);
  if (settings.VectorImageEPSForceRepositioning) {
    // Measured anew because the contours have just been transformed; the second move brings the
    // box's Left and Top to 0 whatever the origin settings did.
    const TDoubleRect box = aContours.CalculateContourVisualBoundings();
    TCM move = MatrixIdentity();
    MatrixTranslate(move, -box.Left, -box.Top);
    aContours.TransMatrix(move);
  }
}

// ---- TActionOutlineBaseEx

void TActionOutlineBaseEx::PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) {
  // The two edges are placeholders, since the second is known only after the change; both are
  // overwritten below.
  const int64_t start = aStream.Position();
  WriteDouble(aStream, 0);
  WriteDouble(aStream, 0);
  SavePathDecorationsBlock(aLayer, aStream);
  const double leftBefore = aLayer->Outline().BoundingBox().Left;
  PerformLayerChange(aLayer, aStream);
  const double leftAfter = aLayer->Outline().BoundingBox().Left;
  const int64_t end = aStream.Position();
  aStream.SetPosition(start);
  WriteDouble(aStream, leftBefore);
  WriteDouble(aStream, leftAfter);
  aStream.SetPosition(end);
}

void TActionOutlineBaseEx::UndoLayer(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) {
  ReplayLayer(aLayer, aStreamIn, aStreamOut, true);
}

void TActionOutlineBaseEx::RedoLayer(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) {
  ReplayLayer(aLayer, aStreamIn, aStreamOut, false);
}

void TActionOutlineBaseEx::ReplayLayer(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut,
                                       bool aUndo) {
  const double leftBefore = ReadDouble(aStreamIn);
  const double leftAfter = ReadDouble(aStreamIn);
  // The edges go out swapped. A redo swaps them again, so the next undo finds the edge left by the
  // change in second place once more.
  WriteDouble(aStreamOut, leftAfter);
  WriteDouble(aStreamOut, leftBefore);
  SavePathDecorationsBlock(aLayer, aStreamOut);
  // Taken off the input here because the change record follows it, but applied only after the
  // outline is restored.
  std::unique_ptr<TMemoryStream> decorations = ReadSizedStream(aStreamIn);
  if (aUndo) {
    // A metrics update may have moved the outline since: it goes back to
    // where the change left it, so that the restored outline fits.
    const double left = aLayer->Outline().BoundingBox().Left;
    if (left != leftAfter) aLayer->Outline().MoveOutline(leftAfter - left, 0);
    UndoLayerChange(aLayer, aStreamIn, aStreamOut);
  } else {
    RedoLayerChange(aLayer, aStreamIn, aStreamOut);
  }
  LoadPathDecorationsBlock(aLayer, *decorations, fFontContainer);
}

// ---- TActionGlyphBase

namespace {

void ClearDefaultMasterSelection(TGlyphContainer* aGlyph) {
  if (TGlyphLayerMaster* layer = aGlyph->Layers().DefaultMaster()) layer->ClearOwnSelection();
}

}  // namespace

bool TActionGlyphBase::PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) {
  // Both parts are saved before ChangeGlyph runs, in the order in which UndoGlyph reads them.
  aGlyph->SaveGlyphToStreamQM14(aStream);
  fFontContainer->FeatureSet().Anchors().SaveToUniversalStream(aStream, aGlyph);
  ChangeGlyph(aGlyph);
  ClearDefaultMasterSelection(aGlyph);
  return true;
}

void TActionGlyphBase::UndoGlyph(TGlyphContainer* aGlyph, TStream& aStreamIn, TStream& aStreamOut) {
  // The present state of each part goes out before the stored one is loaded over it, which makes
  // the output a record for the way back.
  aGlyph->SaveGlyphToStreamQM14(aStreamOut);
  aGlyph->LoadGlyphFromStreamQM14(aStreamIn, int(TFontContainer::kGlyphOutlinesVersion));
  TGlyphAnchors& anchors = fFontContainer->FeatureSet().Anchors();
  anchors.SaveToUniversalStream(aStreamOut, aGlyph);
  anchors.LoadFromUniversalStream(aStreamIn, aGlyph, 1.0);
  ClearDefaultMasterSelection(aGlyph);
}

}  // namespace qm
