#include "document/fontcontainer.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <unordered_set>

#include "document/documentassert.h"
#include "document/fontcontainer.parallelcopy.h"
#include "document/glyphcontainer.dependencies.h"
#include "document/zonesandstems.h"
#include "fontdata/fontdata.records.h"
#include "fontdata/fontdata.streams.h"
#include "fontdata/fontdata.text.h"
#include "fontdata/utils.unicode.blocks.h"
#include "fontdata/utils.unicode.names.h"
#include "foundation/threading.alongside.h"
#include "foundation/threading.parallel.h"
#include "foundation/utils.exceptions.h"
#include "foundation/utils.format.h"
#include "foundation/utils.garbagecollector.h"
#include "layout/featureset.copy.h"
#include "layout/featureset.h"
#include "layout/otlf.lookupclasses.h"
#include "outline/anchorclasses.h"
#include "outline/glyphedits.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/pathdecorations.h"
#include "variations/variations.masterrefs.h"

namespace qm {

using GS = TGlyphContainerState;

namespace {

// Unique within the process: the clock at the first document, counted on.
uint32_t NextFontId() {
  static const uint32_t base = static_cast<uint32_t>(QDateTime::currentMSecsSinceEpoch());
  static std::atomic<uint32_t> counter{0};
  return base + counter.fetch_add(1);
}

// Glyphs a thread of a parallel copy takes at a time.
constexpr int64_t kParallelCopyGrain = 32;

// True when the direct copy of aGlyph (TGlyphContainer::CloneFrom) reads
// and writes nothing of the copy's other glyphs, so that glyphs of this kind
// may be copied at once on several threads. What it reaches of the copy's
// other glyphs is their addresses only (components, colour layers); of the
// document, its masters and tags, read. Decorations take the name of the
// glyph they place, helper layers and smart glyphs go through stream forms
// that resolve glyphs and anchor classes: those glyphs are not of this kind.
bool CloneTouchesOnlyItself(const TGlyphContainer& aGlyph) {
  if (aGlyph.SmartAxes().Count() > 0) return false;
  for (const auto& layer : aGlyph.Layers()) {
    if (layer->LayerKind() == TGlyphLayerKind::glkHelper) return false;
    if (layer->LayerKind() != TGlyphLayerKind::glkMaster) continue;
    if (!layer->PathDecorations().IsEmpty()) return false;
    if (const TBackgroundLayer* background = layer->BackgroundIfExists())
      if (!background->PathDecorations().IsEmpty()) return false;
  }
  return true;
}

// True when every glyph of aSource is of that kind: then the glyphs' copy
// and the layout's (CopyFeatureSetContent) write nothing the other reads.
// The layout's copy reads of the copy's glyphs only their addresses by index
// and of the source's their indexes; such a glyph's copy reads of the feature
// sets only the addresses of the copy's set and class list. The other
// glyphs' stream forms resolve anchor classes by name in the copy's list,
// which the layout's copy reads and may add to.
bool EveryCloneTouchesOnlyItself(const TFontContainer& aSource) {
  for (int32_t i = 0; i < aSource.Count(); ++i)
    if (!CloneTouchesOnlyItself(*aSource.Items(i))) return false;
  return true;
}

}  // namespace

// ---- lifecycle --------------------------------------------------------------------------

TFontContainer::TFontContainer() : TGlyphListEx(true), IShapingFont(this) {
  fFontId = NextFontId();
  fEvents = std::make_unique<TFontContainerEventManager>(this);
  fCharacters = std::make_unique<TCharacterList>(this);
  fUniVarSequences = std::make_unique<TUniVarSequences>(this);
  fPalettes = std::make_unique<TPalettesList>();
  fGlobalMetrics = std::make_unique<TGlobalMetrics>();
  BoundParts().GlobalMetrics = fGlobalMetrics.get();
  fGaspRanges = std::make_unique<TGaspRanges>();
  fUnknownTables = std::make_unique<TUnknownTables>();
  fHintingTables = std::make_unique<THintingTables>();
  fIsUpdating = false;
  fTags = std::make_unique<TTagSettings>();
  BoundParts().Tags = fTags.get();
  fLayerInstance = std::make_unique<TBaseLayerInstance>();
  BoundParts().LayerInstance = fLayerInstance.get();
  fVariationAxes = std::make_unique<TVariationAxes>();
  BoundParts().Axes = fVariationAxes.get();
  fFontMasters = std::make_unique<TFontMasters>(*fVariationAxes);
  BoundParts().Masters = fFontMasters.get();
  fVarInstances = std::make_unique<TVarInstances>(*fVariationAxes);
  fStyleAttributes = std::make_unique<TStyleAttributes>(*fVariationAxes);
  fItemVariationStore = std::make_unique<TItemVariationStore>();
  BoundParts().ItemStore = fItemVariationStore.get();
  fVariableFonts = std::make_unique<TVFVariableFonts>();
  fFeatureSet = std::make_unique<TOpenTypeFeatureSet>(this);
  BoundParts().FeatureSet = fFeatureSet.get();
  fFeatureSet->SetVariationModel(fFontMasters.get(), fItemVariationStore.get());
  RegisterDefaultLookupClasses(*fFeatureSet);
  fZonesAndStems = MakeZonesAndStems(fFontMasters.get());
  if (fZonesAndStems) {
    fAlignmentMetrics = &fZonesAndStems->Zones();
    fStems = &fZonesAndStems->Stems();
  }
  fAutoUpdateLinkedMetrics = true;
}

void TFontContainer::RaiseNoZonesAndStems() {
  throw Exception(QStringLiteral("No alignment zone and stem support is installed"));
}

IZonesAndStems& TFontContainer::RequiredZonesAndStems() {
  if (!fZonesAndStems) RaiseNoZonesAndStems();
  return *fZonesAndStems;
}

TFontContainer::~TFontContainer() {
  fGlyphNameKeyMap.clear();
  fGlyphNameSearcher2.Clear();
  fTags.reset();
  // The layout refers to glyphs and masters.
  fFeatureSet.reset();
  // What refers to masters goes before the masters, and they before their axes.
  fLayerInstance.reset();
  fStems = nullptr;
  fAlignmentMetrics = nullptr;
  fZonesAndStems.reset();
  fVariableFonts.reset();
  fFontMasters.reset();
  fVarInstances.reset();
  fStyleAttributes.reset();
  fVariationAxes.reset();
  fItemVariationStore.reset();
  fHintingTables.reset();
  fUnknownTables.reset();
  fGaspRanges.reset();
  fGlobalMetrics.reset();
  fPalettes.reset();
  fUniVarSequences.reset();
  // While the glyphs are still alive: each character leaves its glyph.
  fDeletedCharacters.reset();
  fCharacters.reset();
  fDeletedGlyphList.reset();
  fEvents.reset();
  Clear();
}

void TFontContainer::ClearAll() {
  fFeatureSet->Clear(true);
  fPalettes->Clear();
  fCharacters->Clear();
  fUniVarSequences->Clear();
  fGaspRanges->Clear();
  fSourceFacts = TSourceFontFacts();
  fHintingTables->Clear();
  fUnknownTables->Clear();
  fDroppedTables.clear();
  if (fZonesAndStems) fZonesAndStems->Clear();
  fVariationAxes->Clear();
  fFontMasters->ClearFull();
  // The shown layer would otherwise point at a freed master.
  if (!fLayerInstance->OwnsLayer()) fLayerInstance->SetLayer(nullptr);
  fVarInstances->Reset();
  fStyleAttributes->Clear();
  fVariableFonts->Clear();
  fTags->Reset();
  fItemVariationStore->Clear();
  DiscardGlyphsFrom(0);
}

void TFontContainer::DiscardGlyphsFrom(int32_t aCount) {
  if (aCount >= Count()) return;
  // An open fast name search goes on answering for the glyphs that stay.
  if (fFastGlyphNameSearchCount > 0) {
    fGlyphNameSearcher2.Forget(std::vector<TGlyphContainer*>(fItems.begin() + aCount, fItems.end()));
    fGlyphNameKeyMap.clear();
    fGlyphNameKeyMapValid = false;
  }
  if (!fDeletedGlyphList) {
    CutTo(aCount);
    return;
  }
  // Inside a bracket the glyphs go the way of deleted ones: reported in
  // GlyphsDeleted and freed only after the listeners have heard of it.
  for (int32_t i = Count() - 1; i >= aCount; --i) fDeletedGlyphList->Add(fItems[static_cast<size_t>(i)]);
  fItems.resize(static_cast<size_t>(aCount));
}

void TFontContainer::Empty() {
  fFeatureSet->Clear(true);
  fPalettes->Clear();
  fCharacters->Clear();
  fUniVarSequences->Clear();
}

void TFontContainer::AssignOtherFields(const TFontContainer& aSource) {
  for (int32_t i = 0; i < Count(); ++i) Items(i)->SetOTTypeCalc(aSource.Items(i)->OTTypeCalc());
  NoteGlyphEdit();
}

void TFontContainer::Init(bool aIsSymbol, int32_t aFontEmbedding) {
  BeginUpdate();
  try {
    ClearAll();
    fIsSymbol = aIsSymbol;
    ForceDefaultInstance();

    TGlobalMetrics& metrics = *fGlobalMetrics;
    metrics.fUnitsPerEm = 2048;
    metrics.fFontRevision = TFixedRec::FromValue(0x00010000);
    // Whole seconds since 1904-01-01 00:00 UTC.
    const int64_t now = int64_t(std::llround(QDateTime::currentMSecsSinceEpoch() / 1000.0)) + 2082844800LL;
    metrics.fCreated = now;
    metrics.fModified = now;
    metrics.fFontEmbedding = aFontEmbedding;

    TVarInstance& instance = GetDefaultVarInstance();
    instance.Panose = TPanose{};
    if (aIsSymbol) {
      instance.Panose = TPanose{5, 0, 1, 0, 1, 0, 0, 0, 0, 0};
      metrics.fCodePageRange1 = 0x80000000u;
    } else {
      instance.Panose.FamilyType = 2;
    }
    metrics.fVendID = TTag("BV  ");

    TGlyphContainer* notdef = AddGlyph();
    notdef->SetName(QStringLiteral(".notdef"));
    if (TGlyphLayerMaster* layer = notdef->Layers().DefaultMaster()) layer->AddMissingGlyphOutlines(1024, 1280, 32, 180);
    TGlyphContainer* space = AddGlyph();
    space->SetName(QStringLiteral("space"));
    if (TOutlineMetrics* m = space->DefaultMetrics()) m->InitMetrics(0, 550, false);
    if (aIsSymbol) {
      AddCharacter(0xF020, space->GlyphIndex());
    } else {
      AddCharacter(0x0020, space->GlyphIndex());
      AddCharacter(0x00A0, space->GlyphIndex());
    }

    metrics.fFontName.SetDefaultName(QStringLiteral("New Font"));
    instance.StyleName.SetDefaultName(QStringLiteral("Regular"));
    fGaspRanges->AddGaspRange(65535, 10);
    fFontMasters->DefaultMaster()->Metrics().SetGasp(0, 65535);
  } catch (...) {
    EndUpdate(true);
    throw;
  }
  EndUpdate(true);
}

void TFontContainer::AssignGlyphs(TFontContainer& aSource, bool aDirect, TCloneOutlines aOutlines) {
  // Each new glyph signals a dozen edits, and the deferred-freeing thread
  // moves the same count as it frees the last copy's glyphs: they move it
  // once, when the glyphs are all copied, before anything can read them.
  const TGlyphEditsHeld held;
  // The list stands already when the layout's copy, which takes the glyphs'
  // addresses, started first.
  if (Count() != aSource.Count() || fDirtyGlyphIndexes) SetGlyphCount(aSource.Count());
  const int32_t count = Count();
  const bool pinned = GlyphsCopiedPinned();
  if (!aDirect || !(pinned || GlyphsCopiedInParallel()) || InParallelBody()) {
    for (int32_t i = 0; i < count; ++i)
      if (aDirect)
        Items(i)->CloneFrom(*aSource.Items(i), false, aOutlines);
      else
        Items(i)->AssignQM14(*aSource.Items(i), false);
    return;
  }
  // Glyphs whose copy touches only themselves are copied on several threads,
  // a run of neighbours at a time. Any other glyph finds the copy as a copy in
  // glyph order does: it is copied alone, after every glyph before it and
  // before any after it. A pinned run counts its chunks from its own start:
  // after such a glyph the later passes meet the glyphs on other threads,
  // which costs time, not correctness.
  auto cloneRun = [this, &aSource, pinned, aOutlines](int32_t aBegin, int32_t aEnd) {
    auto body = [this, &aSource, aBegin, aOutlines](int64_t aFirst, int64_t aLast) {
      const TGlyphEditsHeld held;
      for (int64_t i = aBegin + aFirst; i < aBegin + aLast; ++i) {
        const auto index = static_cast<int32_t>(i);
        Items(index)->CloneFrom(*aSource.Items(index), false, aOutlines);
      }
    };
    if (pinned)
      ParallelForPinned(aEnd - aBegin, kGlyphPassGrain, body);
    else
      ParallelFor(aEnd - aBegin, kParallelCopyGrain, body);
  };
  int32_t begin = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (CloneTouchesOnlyItself(*aSource.Items(i))) continue;
    cloneRun(begin, i);
    Items(i)->CloneFrom(*aSource.Items(i), false, aOutlines);
    begin = i + 1;
  }
  cloneRun(begin, count);
}

void TFontContainer::AssignSmartLayerAnchors(TFontContainer& aSource) {
  const int32_t count = std::min(Count(), aSource.Count());
  for (int32_t i = 0; i < count; ++i) {
    TGlyphContainer* source = aSource.Items(i);
    if (source->SmartAxes().Count() == 0) continue;
    TGlyphLayers& target = Items(i)->Layers();
    int next = 0;
    for (const auto& layer : source->Layers()) {
      auto* smart = dynamic_cast<TGlyphLayerSmart*>(layer.get());
      if (!smart || !smart->GetAnchors()) continue;
      // Each source smart layer pairs with the copy's next one.
      TGlyphLayerSmart* pair = nullptr;
      while (!pair && next < target.Count()) pair = dynamic_cast<TGlyphLayerSmart*>(target[next++]);
      if (!pair) break;
      if (!pair->GetAnchors()) continue;
      TMemoryStream stream;
      source->Layers().SaveLayerAnchors(stream, *smart->GetAnchors());
      stream.SetPosition(0);
      target.LoadLayerAnchors(stream, *pair->GetAnchors());
    }
  }
}

void TFontContainer::AssignFontContent(TFontContainer& aSource, bool aDirect, TCloneOutlines aOutlines) {
  fTags->Assign(*aSource.fTags);
  fGlobalMetrics->Assign(*aSource.fGlobalMetrics);
  // The glyphs' anchor sets find their classes by the source's ids.
  aSource.fFeatureSet->AnchorClasses().RebuildIds();
  fFeatureSet->AnchorClasses().Assign(aSource.fFeatureSet->AnchorClasses());
  // The export's copies (the only direct ones) copy the layout on a side
  // thread while this one copies the glyphs and the character map, when the
  // two share nothing they write (see EveryCloneTouchesOnlyItself): the
  // layout's copy takes the glyphs' addresses from the list made here first,
  // and the references it counts at its end from the copied glyphs, after the
  // join. Inside a parallel body or a side work it stays in order here.
  std::optional<TAlongside> layout;
  if (aDirect && !InParallelBody() && !InAlongsideWork() && EveryCloneTouchesOnlyItself(aSource)) {
    {
      const TGlyphEditsHeld held;
      SetGlyphCount(aSource.Count());
    }
    // Numbered on this thread, before the side thread reads the numbers.
    aSource.fFeatureSet->RebuildIds();
    // Ended after the join: its end counts the references.
    fFeatureSet->BeginUpdate();
    layout.emplace([this, &aSource] { CopyFeatureSetContent(*fFeatureSet, *aSource.fFeatureSet, false); });
  }
  AssignGlyphs(aSource, aDirect, aOutlines);
  fCharacters->Assign(*aSource.fCharacters);
  fUnknownTables->Assign(*aSource.fUnknownTables);
  fDroppedTables = aSource.fDroppedTables;
  fHintingTables->Assign(*aSource.fHintingTables);
  fGaspRanges->Assign(*aSource.fGaspRanges);
  fSourceFacts = aSource.fSourceFacts;
  fUniVarSequences->Assign(*aSource.fUniVarSequences);
  if (layout) {
    layout->Wait();
    fFeatureSet->EndUpdate();
  } else {
    fFeatureSet->AssignQM14(*aSource.fFeatureSet);
  }
  AssignSmartLayerAnchors(aSource);
}

void TFontContainer::AssignQM14(TFontContainer& aSource) { AssignFrom(aSource, false); }

void TFontContainer::CloneFrom(TFontContainer& aSource, TCloneOutlines aOutlines) {
  AssignFrom(aSource, true, aOutlines);
}

void TFontContainer::AssignFrom(TFontContainer& aSource, bool aDirect, TCloneOutlines aOutlines) {
  if (&aSource == this) return;
  BeginUpdate();
  try {
    ClearAll();
    fPalettes->Assign(*aSource.fPalettes);
    fFontId = aSource.fFontId;
    fIncludesVertical = aSource.fIncludesVertical;
    fIsSymbol = aSource.fIsSymbol;
    fColorPaletteIndex = aSource.fColorPaletteIndex;
    fColorPaletteEntryIndex = aSource.fColorPaletteEntryIndex;

    fVariationAxes->Assign(*aSource.fVariationAxes);
    fFontMasters->Assign(*aSource.fFontMasters);
    if (aSource.fZonesAndStems) RequiredZonesAndStems().Assign(*aSource.fZonesAndStems);
    fVarInstances->Assign(*aSource.fVarInstances);
    fStyleAttributes->Assign(*aSource.fStyleAttributes);
    fVariableFonts->Assign(*aSource.fVariableFonts);

    // The shown location: the master of the same name, else the same tuple.
    if (const TBaseLayer* shown = aSource.fLayerInstance->Layer()) {
      TFontMaster* master = nullptr;
      // A source master is the copy's master at its position (names need
      // not be unique); an interpolated location has no name and never
      // matches an unnamed master.
      for (int i = 0; i < aSource.fFontMasters->Count() && !master; ++i)
        if (aSource.fFontMasters->Items(i) == shown && i < fFontMasters->Count()) master = fFontMasters->Items(i);
      if (master || (!shown->GetName().isEmpty() && fFontMasters->FindByName(shown->GetName(), master)))
        fLayerInstance->SetLayer(master);
      else
        fLayerInstance->SetInstance(shown->GetTuple());
    } else {
      fLayerInstance->SetLayer(fFontMasters->DefaultMaster());
    }

    AssignFontContent(aSource, aDirect, aOutlines);
  } catch (...) {
    EndUpdate(false);
    throw;
  }
  EndUpdate(false);
}

void TFontContainer::InitOutlineDrawOptions(TOutlineDrawOptions& aOutlineDrawOptions, int32_t aCurrentPPI,
                                            TGlyphDrawMode aGlyphDrawMode, TGlyphOutlineMode aGlyphOutlineMode,
                                            bool aFilledOutline, bool aInEditor) {
  aOutlineDrawOptions.InitEx(aCurrentPPI);
  aOutlineDrawOptions.GlyphDrawMode = aGlyphDrawMode;
  aOutlineDrawOptions.GlyphOutlineMode = aGlyphOutlineMode;
  aOutlineDrawOptions.FillOutline = aFilledOutline;
  aOutlineDrawOptions.PaletteIndex = ColorPaletteIndex();
  if (aGlyphOutlineMode == TGlyphOutlineMode::gomOpenContours) {
    const int32_t width = fGlobalMetrics->fUnitsPerEm / (aInEditor ? 128 : 256);
    // Half away from zero, as the screen scaling rounds.
    const double scaled = std::round(width * (aCurrentPPI / 96.0));
    aOutlineDrawOptions.StrokeWidth = float(std::max(1.0, scaled));
  }
}

std::unique_ptr<TGlyphContainer> TFontContainer::CreateTempGlyph() {
  return std::make_unique<TGlyphContainer>(this, true);
}

TVarInstance& TFontContainer::GetDefaultVarInstance() {
  TVarInstance* instance = nullptr;
  if (TFontMaster* master = fFontMasters->DefaultMaster())
    if (fVarInstances->FindByCoordinates(master->Coordinates(), instance)) return *instance;
  return fVarInstances->Dummy();
}

QString TFontContainer::GetDisplayName() {
  QString result = Trim(fGlobalMetrics->fFontName.DefaultName());
  if (!IsVariable()) {
    const QString style = GetDefaultVarInstance().StyleName.DefaultName();
    // An empty style adds nothing (no trailing blank, no blank-only name).
    if (style != QLatin1String("Regular") && !Trim(style).isEmpty())
      result += (result.isEmpty() ? QString() : QStringLiteral(" ")) + Trim(style);
  }
  return result.isEmpty() ? QStringLiteral("Font") : result;
}

TGlyphOutlineMode TFontContainer::OutlineMode(TOpenContours aOpenContours, int32_t aGlyphOutlineFillMode) {
  if (aOpenContours == TOpenContours::ocSingleStroke || aOpenContours == TOpenContours::ocDoubleStroke)
    return TGlyphOutlineMode::gomOpenContours;
  return aGlyphOutlineFillMode != 0 ? TGlyphOutlineMode::gomAlternate : TGlyphOutlineMode::gomWinding;
}

void TFontContainer::DoProgress(const QString& aActivity, int32_t aPercentage) {
  if (fOnProgress) fOnProgress(this, aActivity, aPercentage, false);
}

void TFontContainer::SetAutoUpdateLinkedMetrics(bool aValue) {
  if (aValue == fAutoUpdateLinkedMetrics) return;
  fAutoUpdateLinkedMetrics = aValue;
  if (!aValue) return;
  BeginUpdate();
  try {
    for (TGlyphContainer* glyph : *this)
      glyph->ChangeStates({GS::gsChanging}, {GS::gsAutoAttachProcessed, GS::gsProcessedLinkedMetrics});
    BeginFastGlyphNameSearch();
    try {
      UpdateLinkedMetricsPass(*this);
    } catch (...) {
      EndFastGlyphNameSearch();
      throw;
    }
    EndFastGlyphNameSearch();
  } catch (...) {
    EndUpdate(true);
    throw;
  }
  EndUpdate(true);
}

// ---- glyph list -------------------------------------------------------------------------

TGlyphContainer* TFontContainer::InsertGlyph(int32_t aGlyphIndex) {
  if (aGlyphIndex < 0 || aGlyphIndex > Count()) RaiseListIndexError(aGlyphIndex);
  auto* glyph = new TGlyphContainer(this, false);
  Insert(aGlyphIndex, glyph);
  // A document that has no master yet (being filled) gives no layer.
  if (TFontMaster* master = fFontMasters->DefaultMaster()) glyph->Layers().AddMaster(master);
  if (aGlyphIndex + 1 == Count())
    glyph->fGlyphIndex = aGlyphIndex;
  else
    GlyphIndexesChanged();
  return glyph;
}

TGlyphContainer* TFontContainer::InsertGlyphEx(int32_t aGlyphIndex) {
  TGlyphContainer* glyph = InsertGlyph(aGlyphIndex);
  glyph->SetName(QStringLiteral("_") + QString::number(aGlyphIndex));
  if (TOutlineMetrics* metrics = glyph->DefaultMetrics()) metrics->InitAW(RoundToInt(fGlobalMetrics->fUnitsPerEm * 0.6));
  return glyph;
}

void TFontContainer::SetGlyphCount(int32_t aCount) {
  if (aCount < 0) aCount = 0;
  DiscardGlyphsFrom(aCount);
  Reserve(aCount);
  while (Count() < aCount) Add(new TGlyphContainer(this, false));
  // Every glyph at its position, also when the list was not empty.
  for (int32_t i = 0; i < Count(); ++i) fItems[static_cast<size_t>(i)]->fGlyphIndex = i;
  fDirtyGlyphIndexes = false;
}

void TFontContainer::MoveGlyph(int32_t aCurIndex, int32_t aNewIndex) {
  Move(aCurIndex, aNewIndex);
  fDirtyGlyphIndexes = true;
}

void TFontContainer::UpdateIndexes() {
  if (!fDirtyGlyphIndexes) return;
  fDirtyGlyphIndexes = false;
  for (int32_t i = 0; i < Count(); ++i) fItems[static_cast<size_t>(i)]->fGlyphIndex = i;
}

void TFontContainer::ClearReferences() {
  for (TGlyphContainer* glyph : *this) glyph->ClearReferences();
}

// The layout model joins here: it prepares for the removal of the marked glyphs.
void TFontContainer::PrepareForGlyphDeletion() { fFeatureSet->PrepareForGlyphDeletion(); }

void TFontContainer::DeleteMarkedGlyphs() {
  fFeatureSet->DeleteMarkedGlyphs();
  fCharacters->DeleteMarkedGlyphs();
  fUniVarSequences->DeleteMarkedGlyphs();
}

void TFontContainer::LoadUVSFromStream(TStream& aStream) {
  fUniVarSequences->Clear();
  const uint32_t count = ReadUInt32BE(aStream);
  aStream.RequireRemaining(int64_t(count) * 12, "variation sequences");
  for (uint32_t i = 0; i < count; ++i) {
    const int32_t base = int32_t(ReadUInt32BE(aStream));
    const int32_t selector = int32_t(ReadUInt32BE(aStream));
    const uint32_t glyphIndex = ReadUInt32BE(aStream);
    if (glyphIndex <= uint32_t(INT32_MAX) && ValidGlyphId(int32_t(glyphIndex)))
      fUniVarSequences->AddSequence(base, selector, Items(int32_t(glyphIndex)));
  }
}

void TFontContainer::MoveGlyphsMarkedForDeletion() {
  // Visiting from the end and moving to the end leaves the marked glyphs at
  // the end in reverse order and the others in their order; one pass.
  std::vector<TGlyphContainer*> kept;
  std::vector<TGlyphContainer*> marked;
  kept.reserve(fItems.size());
  for (auto it = fItems.rbegin(); it != fItems.rend(); ++it)
    ((*it)->HasState(GS::gsDeletePending) ? marked : kept).push_back(*it);
  if (marked.empty()) return;
  fItems.assign(kept.rbegin(), kept.rend());
  fItems.insert(fItems.end(), marked.begin(), marked.end());
  fDirtyGlyphIndexes = true;
}

void TFontContainer::DataForUndoStored() {
  MoveGlyphsMarkedForDeletion();
  for (TGlyphContainer* glyph : *this)
    if (glyph->HasState(GS::gsStoreDataForUndo)) glyph->ChangeStates({}, {GS::gsStoreDataForUndo});
  DeleteMarkedGlyphs();
  UpdateIndexes();
}

// ---- characters -------------------------------------------------------------------------

TCharacterContainer* TFontContainer::AddCharacter(int64_t aCodepoint, int32_t aGlyphIndex) {
  return fCharacters->Add(aCodepoint, aGlyphIndex);
}

void TFontContainer::AddCharacters(const TIntegerList& aCodepoints, int32_t aGlyphIndex) {
  for (int32_t cp : aCodepoints) AddCharacter(cp, aGlyphIndex);
}

TGlyphContainer* TFontContainer::AddCharacterEx(int64_t aCodepoint) {
  TGlyphContainer* glyph = AddGlyph();
  const int32_t cp = static_cast<int32_t>(aCodepoint);
  if (fIsSymbol) {
    glyph->SetName(Format(QStringLiteral("u%.4x"), {static_cast<long long>(aCodepoint)}));
  } else {
    glyph->SetName(DefaultGlyphNameOfCodepointEx(cp));
    const TUnicodeMapping* info = UnicodeNames ? UnicodeNames->GetUnicodeCodePointInfo(cp) : nullptr;
    // The first and last code points of a range without individual names
    // ("<CJK Ideograph, First>") stand for the range, not for a character.
    if (info && info->UnicodeNameUtf8().startsWith('<') &&
        (info->UnicodeNameUtf8().endsWith(", First>") || info->UnicodeNameUtf8().endsWith(", Last>")))
      info = nullptr;
    if (!info) {
      const TUnicodeBlock* block = UnicodeBlocks ? UnicodeBlocks->GetUnicodeBlock(cp) : nullptr;
      if (block && !block->HasKnownUnicodeNames && !IsUnassignedCodepoint(cp)) {
        glyph->SetOTType(TGlyphOpenTypeType::gotBase);
        if (TOutlineMetrics* metrics = glyph->DefaultMetrics()) metrics->InitAW(fGlobalMetrics->fUnitsPerEm);
      }
    } else if (info->GeneralCategory == TGeneralCategory::gcNonspacingMark) {
      glyph->SetOTType(TGlyphOpenTypeType::gotMark);
    } else {
      glyph->SetOTType(TGlyphOpenTypeType::gotBase);
      if (TOutlineMetrics* metrics = glyph->DefaultMetrics())
        metrics->InitAW(RoundToInt(fGlobalMetrics->fUnitsPerEm * 0.6));
    }
  }
  AddCharacter(aCodepoint, Count() - 1);
  return glyph;
}

void TFontContainer::RemoveCharacter(TCharacterContainer* aCharacterContainer) {
  if (!aCharacterContainer) return;
  aCharacterContainer->SetCodepoint(-1);
  std::unique_ptr<TCharacterContainer> character = fCharacters->Extract(aCharacterContainer);
  if (!character) return;
  if (DocumentAssert(fDeletedCharacters != nullptr, "RemoveCharacter needs an open update bracket!"))
    fDeletedCharacters->Add(std::move(character));
  // Without a bracket no listener can still hold it: freed here.
}

void TFontContainer::DeleteCharactersByCodepoint(const TIntegerList& aCodepoints) {
  for (int32_t cp : aCodepoints) {
    int32_t index;
    if (fCharacters->Find(cp, index)) RemoveCharacter(fCharacters->GetItem(index));
  }
}

void TFontContainer::DeleteByGlyph(TGlyphContainer* aGlyph) {
  for (const auto& c : *fCharacters)
    if (c->Glyph() == aGlyph) c->MarkForDeletion();
  // Anything left is not backed by a character (the map already left it).
  aGlyph->fCodepoints.Clear();
  fCharacters->DeleteMarkedForDeletion();
}

TCharacterContainer* TFontContainer::CharacterByCodepoint(int64_t aCodepoint) {
  int32_t index;
  return fCharacters->Find(aCodepoint, index) ? fCharacters->GetItem(index) : nullptr;
}

int32_t TFontContainer::CharacterRangeCount(int64_t aCodepointStart, int64_t aCodepointEnd) {
  if (fIsSymbol) return 0;
  const int64_t start = std::max<int64_t>(aCodepointStart, 32);
  int32_t index;
  fCharacters->Find(start, index);
  // Find lands on any one of equal code points: step back to the first.
  while (index > 0 && fCharacters->GetItem(index - 1)->Codepoint() >= start) --index;
  int32_t result = 0;
  for (; index < fCharacters->Count(); ++index) {
    TCharacterContainer* c = fCharacters->GetItem(index);
    if (c->Codepoint() > aCodepointEnd) break;
    if (!c->IsUndefined()) ++result;
  }
  return result;
}

void TFontContainer::SetIsSymbol(bool aValue) {
  if (aValue == fIsSymbol) return;
  fIsSymbol = aValue;
  fHaveGlyphIndexesChanged = true;
  for (int32_t i = fCharacters->Count() - 1; i >= 0; --i) {
    TCharacterContainer* c = fCharacters->GetItem(i);
    const int32_t cp = static_cast<int32_t>(c->Codepoint());
    const int32_t converted = aValue ? UnicodeToCharCode(cp) : CharCodeToUnicode(cp);
    if (converted <= 0) {
      RemoveCharacter(c);
    } else {
      c->SetCodepoint(converted);
      c->InvalidateStates();  // a code point the switch keeps is judged anew
    }
  }
  fHaveEncodingChanged = true;
  fCharacters->MarkUnsorted();
  fCharacters->RemoveDuplicates();
}

// ---- update brackets --------------------------------------------------------------------

void TFontContainer::BeginUpdate() {
  NoteGlyphEdit();
  if (fUpdateCount == 0) {
    fDeletedGlyphList = std::make_unique<TGlyphListEx>(true);
    fDeletedCharacters = std::make_unique<TCharacterList>(this);
  }
  ++fUpdateCount;
  fIsUpdating = true;
}

void TFontContainer::EndUpdate(bool aDispatch) {
  NoteGlyphEdit();
  if (fUpdateCount > 0) {
    --fUpdateCount;
    if (fUpdateCount > 0) return;
  } else {
    DocumentAssert(false, "EndUpdate without BeginUpdate!");
  }
  if (!fDeletedGlyphList) fDeletedGlyphList = std::make_unique<TGlyphListEx>(true);
  if (!fDeletedCharacters) fDeletedCharacters = std::make_unique<TCharacterList>(this);

  std::exception_ptr error;
  try {
    ExtractGlyphsPendingDeletion();
    UpdateIndexes();
    if (aDispatch) {
      ++fChangeSerial;
      try {
        fEvents->BeginDispatch();
        DispatchChanges(fDeletedGlyphList.get());
      } catch (...) {
        error = std::current_exception();
      }
      try {
        fEvents->EndDispatch();
      } catch (...) {
        if (!error) error = std::current_exception();
      }
    }
  } catch (...) {
    if (!error) error = std::current_exception();
  }

  // Whatever a listener did, the bracket closes: states reset, the removed
  // glyphs and characters handed over for freeing, the next bracket clean.
  ResetGlyphStates();
  std::unique_ptr<TGlyphListEx> deletedGlyphs = std::move(fDeletedGlyphList);
  std::unique_ptr<TCharacterList> deletedCharacters = std::move(fDeletedCharacters);
  if (deletedCharacters->Count() > 0)
    TGarbageCollector::Collect(std::move(deletedCharacters));
  if (deletedGlyphs->Count() > 0) TGarbageCollector::Collect(std::move(deletedGlyphs));
  fIsUpdating = false;
  if (error) std::rethrow_exception(error);
}

void TFontContainer::ExtractGlyphsPendingDeletion() {
  // Most brackets remove nothing: they read the glyphs' states and leave the
  // list as it is, where each made a copy of the whole list.
  const auto pending = [](const TGlyphContainer* aGlyph) { return aGlyph->HasState(GS::gsDeletePending); };
  if (fDeletedGlyphList->IsEmpty() && std::none_of(fItems.begin(), fItems.end(), pending)) return;
  std::vector<TGlyphContainer*> kept;
  kept.reserve(fItems.size());
  for (auto it = fItems.rbegin(); it != fItems.rend(); ++it) {
    if ((*it)->HasState(GS::gsDeletePending))
      fDeletedGlyphList->Add(*it);
    else
      kept.push_back(*it);
  }
  if (fDeletedGlyphList->IsEmpty()) return;
  fItems.assign(kept.rbegin(), kept.rend());
  fDirtyGlyphIndexes = true;
  // A caller that skipped DeleteMarkedGlyphs must not leave characters or
  // sequences on glyphs about to be freed.
  fCharacters->DeleteMarkedGlyphs();
  fUniVarSequences->DeleteMarkedGlyphs();
  ForgetFreedGlyphNames(*fDeletedGlyphList);
}

void TFontContainer::ForgetFreedGlyphNames(const TGlyphListEx& aDeleted) {
  if (fFastGlyphNameSearchCount == 0) return;
  DocumentAssert(false, "A fast glyph-name search is open while glyphs are freed!");
  fGlyphNameSearcher2.Forget(std::vector<TGlyphContainer*>(aDeleted.begin(), aDeleted.end()));
  fGlyphNameKeyMap.clear();
  fGlyphNameKeyMapValid = false;
}

void TFontContainer::ResetGlyphStates() {
  for (TGlyphContainer* glyph : *this) glyph->ResetStates();
}

void TFontContainer::DispatchChanges(TGlyphListEx* aDeleted) {
  const bool anyDeleted = aDeleted && !aDeleted->IsEmpty();
  if (anyDeleted) fEvents->DispatchGlyphsDeleted(*aDeleted);

  TGlyphListEx inserted(false), changed(false), properties(false), selection(false);
  bool usage = anyDeleted || fHaveEncodingChanged || fHaveValidationChanged || fHaveOpenTypeFeaturesChanged;
  bool layout = fHaveOpenTypeFeaturesChanged;
  bool attach = anyDeleted || fHaveOpenTypeFeaturesChanged;
  for (TGlyphContainer* glyph : *this) {
    const TLayerStates combined = glyph->Layers().CalcCombinedStates();
    if (glyph->HasState(GS::gsNew)) usage = layout = true;
    if (glyph->HasState(GS::gsPropertyChanged) || glyph->HasState(GS::gsAnchorChanged))
      usage = attach = layout = true;
    if (combined.Contains(TLayerState::lsOutlineChanged)) usage = attach = true;
  }
  if (usage) {
    UpdateUsageFlags(layout);
    // Marks the glyphs reached through their members as processed, and as
    // changed where a member changed; the answers are not needed here.
    for (TGlyphContainer* glyph : *this) (void)glyph->Layers().HasChangedDependancy();
    if (attach) {
      // Inside the bracket again, so its state changes are allowed and no
      // nested end of the bracket starts.
      ++fUpdateCount;
      struct TLeave {
        uint32_t& fCount;
        ~TLeave() { --fCount; }
      } leave{fUpdateCount};
      ProcessAutoAttach(*this);
    }
  }

  {
    // Inside the bracket again while the pass marks outlines changed.
    ++fUpdateCount;
    struct TLeave {
      uint32_t& fCount;
      ~TLeave() { --fCount; }
    } leave{fUpdateCount};
    for (TGlyphContainer* glyph : *this) {
      const TLayerStates combined = glyph->Layers().CalcCombinedStates();
      if (glyph->HasState(GS::gsNew)) {
        inserted.Add(glyph);
      } else {
        // An edited outline, or a component, colour layer or decoration whose
        // glyph changed: views redraw it, and its instances are stale.
        if (combined.Contains(TLayerState::lsOutlineChanged) || MembersChanged(*glyph)) {
          glyph->ChangeStates({GS::gsOutlineChanged}, {});
          glyph->Layers().InvalidateInstance();
          changed.Add(glyph);
        } else if (glyph->HasState(GS::gsAnchorChanged)) {
          changed.Add(glyph);
        }
        if (glyph->HasState(GS::gsPropertyChanged) || glyph->HasState(GS::gsTagChanged)) properties.Add(glyph);
      }
      if (combined.Contains(TLayerState::lsSelectionChanged) || glyph->HasState(GS::gsAnchorSelectionChanged))
        selection.Add(glyph);
    }
  }

  TFontChangeStates states;
  using FS = TFontChangeState;
  if (fHaveOptionsChanged) states += FS::fsOptions;
  if (fHaveSettingsChanged) states += FS::fsSettings;
  if (fHaveGlyphIndexesChanged) states += FS::fsIndexes;
  if (fHaveEncodingChanged) states += FS::fsEncoding;
  if (fHaveOpenTypeFeaturesChanged) states += FS::fsOpenTypeFeatures;
  if (fHaveValidationChanged) states += FS::fsValidation;
  if (fHaveMastersChanged) states += TFontChangeStates{FS::fsMasters, FS::fsSettings};
  if (fHaveAxesChanged) states += TFontChangeStates{FS::fsAxes, FS::fsSettings};
  fHaveOptionsChanged = fHaveSettingsChanged = fHaveGlyphIndexesChanged = fHaveEncodingChanged = false;
  fHaveOpenTypeFeaturesChanged = fHaveValidationChanged = fHaveMastersChanged = fHaveAxesChanged = false;
  if (!states.IsEmpty()) fEvents->DispatchFontChanged(states);

  if (!inserted.IsEmpty()) fEvents->DispatchGlyphsInserted(inserted);
  if (!changed.IsEmpty()) fEvents->DispatchGlyphsChanged(changed);
  if (!properties.IsEmpty()) fEvents->DispatchGlyphPropertiesChanged(properties);
  if (!selection.IsEmpty()) fEvents->DispatchGlyphOutlineSelectionChanged(selection);
  const bool sync = fHaveGlyphSelectionChanged;
  fHaveGlyphSelectionChanged = false;
  if (sync) fEvents->DispatchGlyphSyncSelection();
}

bool TFontContainer::MembersChanged(TGlyphContainer& aGlyph) {
  if (const TColorGlyphs* colors = aGlyph.ColorGlyphsIfExists(); colors && colors->HasMemberChanges()) return true;
  for (const auto& layer : aGlyph.Layers()) {
    if (layer->Outline().HasMemberChanges()) return true;
    // A decoration glyph later in the list is seen as it was before this pass.
    if (const TPathDecorations* decorations = layer->GetPathDecorations())
      for (int32_t i = 0; i < decorations->Count(); ++i)
        if (const TGlyphCore* used = decorations->Items(i)->Glyph; used && used->HasState(GS::gsOutlineChanged))
          return true;
  }
  return false;
}

void TFontContainer::GlyphIndexesChanged() {
  NoteGlyphEdit();
  fDirtyGlyphIndexes = true;
  fHaveGlyphIndexesChanged = true;
  if (fUpdateCount > 0) return;
  UpdateIndexes();
  ++fChangeSerial;
  std::exception_ptr error;
  try {
    fEvents->BeginDispatch();
    DispatchChanges(nullptr);
  } catch (...) {
    error = std::current_exception();
  }
  try {
    fEvents->EndDispatch();
  } catch (...) {
    if (!error) error = std::current_exception();
  }
  if (error) std::rethrow_exception(error);
}

void TFontContainer::ClearValidationIssues() {
  fHaveValidationChanged = true;
  for (TGlyphContainer* glyph : *this) glyph->SetHasValidationIssues(false);
}

void TFontContainer::ClearFlags(TGlyphContainerFlags aFlags) {
  for (TGlyphContainer* glyph : *this) {
    if (aFlags.IsEmpty())
      glyph->ClearFlags();
    else
      glyph->DoFlagChange({}, aFlags);
  }
}

}  // namespace qm
