// The direct copy of a glyph's master and helper layers into a glyph of
// another font with the same masters and glyph order (the export's private
// copy). The copy is what writing the source's master and helper sections
// and reading them back gives, down to what those forms leave out: points
// are new nodes without flags, values stored at single precision come back
// at single precision, a background is kept only when it draws something.
// Components keep their placement and, unlike the stream forms, their
// TrueType flags, which the export writes as the font stated them.
// Decorations and the helpers' own anchor lists, which few glyphs have,
// still go through their stream forms. The export's snapshot and copies
// share the master layers' elements with their source where they can
// (TCloneOutlines::coShare).
#include "fontdata/fontdata.geometry.h"
#include "foundation/classes.streams.h"
#include "outline/fontcore.h"
#include "outline/glyphanchors.h"
#include "outline/glyphcore.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// The decorations of aSource as written against its outline's elements,
// read back against aOutline's (which are then its own).
void CopyDecorations(const TPathDecorations& aSource, const TOutlineBase& aSourceOutline, TPathDecorations& aTarget,
                     TFontCore* aFont, const TOutlineBase& aOutline) {
  if (aSource.IsEmpty()) {
    aTarget.Clear();
    return;
  }
  TMemoryStream stream;
  aSource.SaveToStream(stream, &aSourceOutline.ElementsToRead());
  stream.SetPosition(0);
  aTarget.LoadFromStream(stream, aFont, &aOutline.Elements(), {}, TGlyphLayers::kLayerVersion);
}

// A stroke as the element's stream form keeps it: the miter limit is not
// stored, so the copy's stays at the default.
void CopyStroke(const TStrokeAttrs& aSource, TElementStrokeAttrs& aTarget) {
  if (!aSource.IsStroked()) return;
  TStrokeAttrs target = aTarget;
  target.Width = aSource.Width;
  target.Height = aSource.Height;
  target.Pos = aSource.Pos;
  target.CapStart = aSource.CapStart;
  target.CapEnd = aSource.CapEnd;
  target.Fill = aSource.Fill;
  aTarget = target;
}

}  // namespace

// ---------------------------------------------------------------------------
// Elements, outline and metrics

void TOutlineElements::CloneFrom(const TOutlineElements& aSource) {
  if (&aSource == this) return;
  Clear();
  // The elements go straight into the list, which signals its change once,
  // when the copy ends (also when it fails part way).
  fItems.reserve(static_cast<size_t>(aSource.Count()));
  // The font the members' glyph indexes name, found on the first member.
  TFontCore* font = nullptr;
  bool fontKnown = false;
  try {
    for (const TOutlineElement* e : aSource) {
      if (const TOutlinePath* source = e->AsPath()) {
        const TContour& from = source->Contour();
        auto contour = std::make_unique<TContour>(from.BezierCurve());
        contour->SetClosed(from.Closed());
        contour->AddNewPointsOf(from);
        auto path = std::make_unique<TOutlinePath>(this, std::move(contour));
        path->fMask = source->fMask;
        CopyStroke(source->fStrokeAttrs, path->fStrokeAttrs);
        fItems.push_back(path.release());
        continue;
      }
      const TOutlineComponent* source = e->AsComponent();
      if (!source) continue;
      const TCompositeMember& from = source->Component();
      auto component = std::make_unique<TOutlineComponent>(this);
      TCompositeMember& member = component->Component();
      member.Assign(from);
      member.AssignFlags(from);
      // The member names its glyph by index.
      member.GlyphIndexOrg = from.Glyph() ? static_cast<uint32_t>(from.Glyph()->GlyphIndex()) : from.GlyphIndexOrg;
      if (!fontKnown) {
        TGlyphCore* glyph = Glyph();
        font = glyph ? glyph->FontContainer() : nullptr;
        fontKnown = true;
      }
      if (font) {
        if (member.GlyphIndexOrg >= static_cast<uint32_t>(font->Count())) RaiseListIndexError(member.GlyphIndexOrg);
        member.SetGlyph(font->Items(member.GlyphIndexOrg));
      }
      component->fMask = source->fMask;
      CopyStroke(source->fStrokeAttrs, component->fStrokeAttrs);
      fItems.push_back(component.release());
      ++fComponentCount;
    }
  } catch (...) {
    if (!fItems.empty()) Changed();
    throw;
  }
  if (!fItems.empty()) Changed();
}

void TOutlineBase::CloneFrom(const TOutlineBase& aSource, TCloneOutlines aOutlines) {
  if (&aSource == this) return;
  if (aOutlines != TCloneOutlines::coShare || !ShareElementsOf(aSource)) {
    Clear();
    Elements().CloneFrom(aSource.ReadList());
  }
  // As a block read from a stream: the position stands at its end.
  AssignInstructions(aSource);
  if (fInstructions) fInstructions->SetPosition(fInstructions->Size());
}

void TOutlineMetrics::CloneFrom(const TOutlineMetrics& aSource) {
  if (&aSource == this) return;
  // As the project's stream keeps them.
  ShiftOutline(RoundToSingle(aSource.fHorizontalOffset));
  fAdvanceWidth = RoundToSingle(aSource.fAdvanceWidth);
  fVerticalOffset = RoundToSingle(aSource.fVerticalOffset);
  fAdvanceHeight = RoundToSingle(aSource.fAdvanceHeight);
  fExpressions = aSource.fExpressions;
  fTargets = aSource.fTargets;
}

// ---------------------------------------------------------------------------
// One layer

void TGlyphLayerNew::CloneRecordFrom(TGlyphLayerNew& aSource, TCloneOutlines aOutlines) {
  fTagObject.Assign(aSource.fTagObject);
  // Decorations name their nodes in the copy's own elements.
  Outline().CloneFrom(aSource.Outline(), aSource.fPathDecorations.IsEmpty() ? aOutlines : TCloneOutlines::coCopy);
  ClearOwnSelection();
  const TBackgroundLayer* sourceBackground = aSource.BackgroundIfExists();
  if (fBackgroundLayer) {
    if (sourceBackground)
      fBackgroundLayer->Outline().CloneFrom(sourceBackground->Outline());
    else
      fBackgroundLayer->Outline().Clear();
    fBackgroundLayer->ClearOwnSelection();
  } else if (sourceBackground && !dynamic_cast<TBackgroundLayer*>(this)) {
    // A background is made only when the source's draws something.
    TOutlineBase& outline = sourceBackground->Outline();
    if (outline.ElementsToRead().Count() > 0 || outline.HasHintingData()) {
      auto background = std::make_unique<TBackgroundLayer>(fOwner, fMasterRef);
      background->Outline().CloneFrom(outline);
      background->ClearOwnSelection();
      fBackgroundLayer = std::move(background);
    }
  }
  Metrics().CloneFrom(aSource.Metrics());
  CopyDecorations(aSource.fPathDecorations, aSource.Outline(), fPathDecorations, Font(), Outline());
}

// ---------------------------------------------------------------------------
// The layer list

void TGlyphLayers::CloneMastersFrom(TGlyphLayers& aSource, TCloneOutlines aOutlines) {
  Clear();
  // The source's masters in their order, without a list of them: most
  // glyphs have one, and the list was an allocation for each.
  auto nextMaster = [&aSource](size_t& aIndex) -> TGlyphLayerNew* {
    for (; aIndex < aSource.fItems.size(); ++aIndex)
      if (aSource.fItems[aIndex]->LayerKind() == TGlyphLayerKind::glkMaster) return aSource.fItems[aIndex++].get();
    return nullptr;
  };
  size_t at = 0;
  while (TGlyphLayerNew* source = nextMaster(at))
    AddMaster(MasterAtIndexChecked(MasterIndexOf(source->MasterRef())))->CloneRecordFrom(*source, aOutlines);
  // The backgrounds' decorations, master by master.
  at = 0;
  TGlyphLayerNew* sourceMaster = nextMaster(at);
  for (const auto& layer : fItems) {
    if (layer->LayerKind() != TGlyphLayerKind::glkMaster || !sourceMaster) continue;
    TBackgroundLayer* source = sourceMaster->BackgroundIfExists();
    sourceMaster = nextMaster(at);
    if (!source || source->PathDecorations().IsEmpty()) {
      if (TBackgroundLayer* background = layer->BackgroundIfExists()) background->PathDecorations().Clear();
      continue;
    }
    TMemoryStream stream;
    source->PathDecorations().SaveToStream(stream, &source->Outline().ElementsToRead());
    stream.SetPosition(0);
    // An empty list needs no background to hold it.
    if (!layer->BackgroundIfExists() && PeekAnchorSetCount(stream) == 0) continue;
    TBackgroundLayer* background = layer->Background();
    background->PathDecorations().LoadFromStream(stream, FontObject(), &background->Outline().Elements(), {},
                                                 kLayerVersion);
  }
  InvalidateCompatibility();
  InvalidateInstance();
}

void TGlyphLayers::CloneHelpersFrom(TGlyphLayers& aSource) {
  RemoveHelperLayers();
  std::vector<TGlyphLayerDesignHelper*> helpers;
  for (const auto& layer : aSource.fItems)
    if (layer->LayerKind() == TGlyphLayerKind::glkHelper)
      if (auto* helper = dynamic_cast<TGlyphLayerDesignHelper*>(layer.get())) helpers.push_back(helper);
  for (TGlyphLayerDesignHelper* source : helpers) {
    // A helper without master stays without one.
    auto helper = std::make_unique<TGlyphLayerDesignHelper>(
        this, MasterAtIndex(source->MasterRef() ? source->MasterRef()->ItemIndex() : -1));
    helper->SetName(source->Name());
    helper->SetLayerVisible(source->LayerVisible());
    helper->SetLayerLocked(source->LayerLocked());
    helper->SetLayerColor(source->LayerColor());
    helper->SetLayerOpacity(source->LayerOpacity());
    helper->CloneRecordFrom(*source);
    {
      TMemoryStream stream;
      aSource.SaveLayerAnchors(stream, *source->GetAnchors());
      stream.SetPosition(0);
      LoadLayerAnchors(stream, *helper->GetAnchors());
    }
    const TBackgroundLayer* background = source->BackgroundIfExists();
    if (background && background->GetAnchors() && !background->GetAnchors()->IsEmpty()) {
      TMemoryStream stream;
      aSource.SaveLayerAnchors(stream, *background->GetAnchors());
      stream.SetPosition(0);
      LoadLayerAnchors(stream, *helper->Background()->GetAnchors());
    }
    Add(std::move(helper));
  }
}

}  // namespace qm
