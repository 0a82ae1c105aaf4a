/*
 * Changes side bearings and advances of the selected glyphs as one undoable step, from typed
 * values, fixed settings or optical measurement. The derived actions set GlyphProperty and supply
 * ApplyLayerMetric, while PerformSelectionMetrics measures the glyphs, orders the work and writes
 * the record. GlyphProperty must be set before that call, since it decides whether the horizontal
 * or the vertical metrics are recorded. The glyph states gsChanging and gsChanged carry the
 * progress, so that a composite is handled after the components it depends on. UndoFont reads the
 * whole record and measures the present state before it applies anything, and writes a record of
 * the same layout. TActionLayerAutoMetrics stands apart: it works on a single layer and stores the
 * metrics in their universal stream form.
 */
#include "actions/fontactions.metrics.h"
#include "foundation/applicationsettings.h"
#include "platform/localization.h"

#include <cmath>
#include <vector>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/selectedglyphlist.h"
#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.streams.h"
#include "metrics/autometrics.engine.h"
#include "metrics/autometrics.thread.h"
#include "outline/basicexpression.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/outlinemetrics.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

using D = TExpressionDestination;
using GS = TGlyphContainerState;

// The direction a record covers. The metrics of one direction depend on each other, so they are
// saved and restored together even when one of them is edited.
enum class TMetricGroup { mgNone, mgHorizontal, mgVertical };

// A property that is no side bearing or advance gives mgNone, for which no layer state is written,
// read or applied.
TMetricGroup GroupOf(TGlyphProperty aProperty) {
  switch (aProperty) {
    case TGlyphProperty::gpLSB:
    case TGlyphProperty::gpRSB:
    case TGlyphProperty::gpAW:
      return TMetricGroup::mgHorizontal;
    case TGlyphProperty::gpTSB:
    case TGlyphProperty::gpBSB:
    case TGlyphProperty::gpAH:
      return TMetricGroup::mgVertical;
    default:
      return TMetricGroup::mgNone;
  }
}

// The index is taken as 64 bits so that an unsigned value from a record cannot turn negative on
// the way: 4294967295 stays that large and is refused against the glyph count.
TGlyphContainer* CheckedMetricsGlyph(TFontContainer& aFont, int64_t aIndex, const QString& aName) {
  if (aIndex < 0 || aIndex >= int64_t(aFont.Count()))
    throw FontException(QStringLiteral("Undo step %1: glyph index %2 is outside the font's %3 glyphs")
                            .arg(aName)
                            .arg(aIndex)
                            .arg(aFont.Count()));
  return aFont.Items(int32_t(aIndex));
}

// An em step of the quick layer metrics: rounded once it is over 5 units.
double EmStep(double aValue) { return aValue > 5 ? double(RoundToInt(aValue)) : aValue; }

}  // namespace

// ---- TActionFontBaseMetrics

void TActionFontBaseMetrics::PrepareGlyph(TGlyphContainer* aGlyph) {
  // An auxiliary layer is no master: no instructions go with its change.
  if (fAuxiliaryLayer) return;
  // These are the layers ChangedLayers picks when there is no auxiliary layer: the master layers,
  // or the glyph's layer of the shown master. The two choices must stay in step, or a changed
  // layer would miss its mark.
  if (fEditAcrossLayers) {
    for (TGlyphLayerNew* layer : GlyphMasterLayers(aGlyph)) MarkRemoveHinting(layer);
  } else if (fSelectedLayerInstance) {
    if (TGlyphLayerNew* layer = aGlyph->Layers().FindByLayer(fSelectedLayerInstance->Layer())) MarkRemoveHinting(layer);
  }
}

// Keeps the near side bearing and the advance as numbers; the far bearing follows from them and
// the outline. With a bearing of 50, ink 400 wide and an advance of 500, the right bearing is
// again 50.
TActionFontBaseMetrics::TLayerMetricsState TActionFontBaseMetrics::MeasureLayerMetrics(TGlyphLayerNew* aLayer,
                                                                                     TGlyphProperty aProperty) {
  TLayerMetricsState state;
  state.Group = int(GroupOf(aProperty));
  const TOutlineMetrics& m = aLayer->Metrics();
  const bool vertical = GroupOf(aProperty) == TMetricGroup::mgVertical;
  // The order near side, far side, advance gives the indexes of Targets and Expressions their
  // meaning, and ApplyLayerMetrics uses the same one.
  const D metrics[3] = {vertical ? D::edTSB : D::edLSB, vertical ? D::edBSB : D::edRSB, vertical ? D::edAH : D::edAW};
  for (int i = 0; i < 3; ++i) {
    state.Targets[i] = m.Target(metrics[i]);
    state.Expressions[i] = m.Expression(metrics[i]);
  }
  state.Bearing = vertical ? m.ValueTSB() : m.ValueLSB();
  state.Advance = vertical ? m.ValueAH() : m.ValueAW();
  return state;
}

// The field order is a stream format shared with ReadLayerMetrics: the bearing follows the first
// expression and the advance comes last. The group is not written, so the reader has to know the
// property.
void TActionFontBaseMetrics::WriteLayerMetrics(TStream& aStream, const TLayerMetricsState& aState) {
  if (aState.Group == int(TMetricGroup::mgNone)) return;
  WriteUInt32(aStream, uint32_t(aState.Targets[0]));
  WriteUnicodeString(aStream, aState.Expressions[0]);
  WriteDouble(aStream, aState.Bearing);
  WriteUInt32(aStream, uint32_t(aState.Targets[1]));
  WriteUnicodeString(aStream, aState.Expressions[1]);
  WriteUInt32(aStream, uint32_t(aState.Targets[2]));
  WriteUnicodeString(aStream, aState.Expressions[2]);
  WriteDouble(aStream, aState.Advance);
}

TActionFontBaseMetrics::TLayerMetricsState TActionFontBaseMetrics::ReadLayerMetrics(TStream& aStream,
                                                                                  TGlyphProperty aProperty) {
  TLayerMetricsState state;
  // Derived from the property, because the record does not hold it. For mgNone nothing is
  // consumed, just as nothing was written.
  state.Group = int(GroupOf(aProperty));
  if (state.Group == int(TMetricGroup::mgNone)) return state;
  auto target = [&] { return CheckedEnum<TExpressionTarget>(ReadUInt32(aStream), QStringLiteral("metric target")); };
  state.Targets[0] = target();
  state.Expressions[0] = ReadUnicodeString(aStream);
  state.Bearing = ReadDouble(aStream);
  state.Targets[1] = target();
  state.Expressions[1] = ReadUnicodeString(aStream);
  state.Targets[2] = target();
  state.Expressions[2] = ReadUnicodeString(aStream);
  state.Advance = ReadDouble(aStream);
  return state;
}

// Serves both undo and the roll-back of a glyph that failed halfway. Targets and expressions go in
// before the numbers, so the stored bearing and advance are what is set last.
void TActionFontBaseMetrics::ApplyLayerMetrics(TGlyphLayerNew* aLayer, const TLayerMetricsState& aState) {
  if (aState.Group == int(TMetricGroup::mgNone)) return;
  TOutlineMetrics& m = aLayer->Metrics();
  const bool vertical = aState.Group == int(TMetricGroup::mgVertical);
  const D metrics[3] = {vertical ? D::edTSB : D::edLSB, vertical ? D::edBSB : D::edRSB, vertical ? D::edAH : D::edAW};
  for (int i = 0; i < 3; ++i) {
    m.SetTarget(metrics[i], aState.Targets[i]);
    m.SetExpression(metrics[i], aState.Expressions[i]);
  }
  if (vertical)
    m.InitVerticalMetrics(aState.Bearing, aState.Advance);
  else
    m.InitMetrics(aState.Bearing, aState.Advance, false);
}

void TActionFontBaseMetrics::SaveLayerMetrics(TStream& aStream, TGlyphLayerNew* aLayer, TGlyphProperty aProperty) {
  WriteLayerMetrics(aStream, MeasureLayerMetrics(aLayer, aProperty));
}

// aProperty must be of the same direction as when the layer was saved; nothing in the bytes would
// reveal a mismatch.
void TActionFontBaseMetrics::LoadLayerMetrics(TStream& aStream, TGlyphLayerNew* aLayer, TGlyphProperty aProperty) {
  ApplyLayerMetrics(aLayer, ReadLayerMetrics(aStream, aProperty));
}

void TActionFontBaseMetrics::ClearChanging() {
  // A glyph whose chain never settled keeps no stale state that would hold
  // back its composites in a later run.
  if (!fSelectedGlyphList) return;
  for (int32_t i = 0; i < fSelectedGlyphList->Count(); ++i) {
    const int32_t index = fSelectedGlyphList->GetItems(i);
    // This also runs while an exception is on its way, so an index outside the font is passed over
    // here instead of being refused with a second exception.
    if (fFontContainer->ValidGlyphId(index)) fFontContainer->Items(index)->ChangeStates({}, {GS::gsChanging});
  }
}

// Fills aLayers and returns the position that goes into the glyph's record. The result is -1 for
// an edit across layers, and also when the glyph has no fitting layer; aLayers is then empty and
// the glyph is recorded without any layer state.
int TActionFontBaseMetrics::ChangedLayers(TGlyphContainer* aGlyph, std::vector<TGlyphLayerNew*>& aLayers) const {
  aLayers.clear();
  if (fEditAcrossLayers) {
    aLayers = GlyphMasterLayers(aGlyph);
    return -1;
  }
  // The auxiliary layer belongs to one glyph: the others use their layer of
  // the shown master.
  int position = -1;
  TGlyphLayers& layers = aGlyph->Layers();
  if (fAuxiliaryLayer)
    for (int i = 0; i < layers.Count(); ++i)
      if (layers[i] == fAuxiliaryLayer) position = i;
  if (position < 0 && fSelectedLayerInstance) position = layers.IndexByLayer(fSelectedLayerInstance->Layer());
  if (position >= 0) aLayers.push_back(layers[position]);
  return position;
}

void TActionFontBaseMetrics::PerformSelectionMetrics(TStream& aStream) {
  // An auxiliary layer overrides editing across layers, and this must be settled before the flag
  // is written, because undo reads the record's layout from it.
  if (fAuxiliaryLayer) fEditAcrossLayers = false;
  WriteUInt32(aStream, uint32_t(GlyphProperty));
  WriteBoolean(aStream, fEditAcrossLayers);
  // The number of records is not known until the passes end, so a zero holds its place and patch()
  // fills it in.
  const int64_t countAt = aStream.Position();
  WriteUInt32(aStream, 0);

  // The state from before is taken of every glyph before any changes: a
  // composite's side bearings move with the glyphs it is built from.
  struct TEntry {
    TGlyphContainer* Glyph;
    int Position;
    std::vector<TGlyphLayerNew*> Layers;
    // Runs parallel to Layers: Before[i] is the state of Layers[i].
    std::vector<TLayerMetricsState> Before;
  };
  std::vector<TEntry> entries;
  for (int32_t i = 0; i < fSelectedGlyphList->Count(); ++i) {
    TEntry entry;
    entry.Glyph = CheckedMetricsGlyph(*fFontContainer, fSelectedGlyphList->GetItems(i), Name());
    entry.Position = ChangedLayers(entry.Glyph, entry.Layers);
    for (TGlyphLayerNew* layer : entry.Layers) entry.Before.push_back(MeasureLayerMetrics(layer, GlyphProperty));
    entries.push_back(std::move(entry));
  }
  // Marked in a loop of its own, so that the first pass sees the whole selection as pending.
  // Marked one by one during the work, a composite could be handled before a component further
  // down the list.
  for (TEntry& entry : entries) entry.Glyph->MarkChanging();

  uint32_t records = 0;
  // Writes the count into its reserved place and returns to the end, where the stream has to stand
  // for whatever is written next.
  auto patch = [&] {
    const int64_t end = aStream.Position();
    aStream.SetPosition(countAt);
    WriteUInt32(aStream, records);
    aStream.SetPosition(end);
  };
  try {
    int processed = 0;
    // Repeats until a pass settles nothing more. With a composite listed before its base, the
    // first pass skips the composite and changes the base, the second changes the composite and
    // the third finds nothing and ends the loop. Glyphs that wait on each other in a circle are
    // left unchanged and get no record.
    do {
      processed = 0;
      for (TEntry& entry : entries) {
        TGlyphContainer* glyph = entry.Glyph;
        if (!glyph->States().Contains(GS::gsChanging)) continue;
        const TGlyphContainerStates dependencies = glyph->Layers().HasChangingDependancy();
        if (dependencies.Contains(GS::gsChanging)) continue;
        const bool componentsChanged = dependencies.Contains(GS::gsChanged);
        const int64_t recordStart = aStream.Position();
        size_t applied = 0;
        try {
          WriteUInt32(aStream, uint32_t(glyph->GlyphIndex()));
          if (!fEditAcrossLayers) WriteInt32(aStream, entry.Position);
          // The state measured at the start is written, not the present one, which may already
          // have moved with a changed component.
          for (const TLayerMetricsState& state : entry.Before) WriteLayerMetrics(aStream, state);
          for (TGlyphLayerNew* layer : entry.Layers) {
            // Counted before the call, so that a layer failing halfway is restored too: an error
            // in the second of three layers gives 2, and the first two are put back.
            ++applied;
            // The components have new metrics by now, so the composite's outline is told of the
            // change before its own metric is applied to it.
            if (componentsChanged) layer->Outline().Changed();
            ApplyLayerMetric(layer);
          }
        } catch (...) {
          // The glyph is put back and its record goes.
          try {
            // A failure in here is swallowed, so that the partial record is still cut off and the
            // first exception is the one passed on.
            for (size_t i = 0; i < applied; ++i) ApplyLayerMetrics(entry.Layers[i], entry.Before[i]);
          } catch (...) {
          }
          // Leaves complete records only; a partial one at the end would not be covered by the
          // count.
          aStream.SetSize(recordStart);
          aStream.SetPosition(recordStart);
          throw;
        }
        glyph->MarkChanged();
        ++records;
        ++processed;
      }
    } while (processed > 0);
  } catch (...) {
    // Glyphs finished before the failure keep their new metrics and their records, so the count
    // must include them for undo to reach them.
    patch();
    ClearChanging();
    throw;
  }
  patch();
  ClearChanging();
}

// Sets GlyphProperty and fEditAcrossLayers from the record first, as both decide how the rest of
// the bytes are read.
void TActionFontBaseMetrics::UndoFont(TStream& aStreamIn, TStream& aStreamOut) {
  const QString name = Name();
  GlyphProperty = CheckedEnum<TGlyphProperty>(ReadUInt32(aStreamIn), QStringLiteral("glyph property"));
  fEditAcrossLayers = ReadBoolean(aStreamIn);
  const uint32_t count = ReadUInt32(aStreamIn);
  // Each record holds at least its glyph index.
  aStreamIn.RequireRemaining(int64_t(count) * 4, "metric glyph records");

  // Everything is read and the present state taken before anything changes.
  struct TRecord {
    uint32_t Index;
    TGlyphContainer* Glyph;
    int32_t Position = -1;
    std::vector<TGlyphLayerNew*> Layers;
    // Both run parallel to Layers: Saved is applied to the glyph, Now goes into the record for the
    // opposite direction.
    std::vector<TLayerMetricsState> Saved, Now;
  };
  std::vector<TRecord> records;
  for (uint32_t r = 0; r < count; ++r) {
    TRecord record;
    record.Index = ReadUInt32(aStreamIn);
    record.Glyph = CheckedMetricsGlyph(*fFontContainer, record.Index, name);
    // The record stores no layer positions in this mode, so states are matched by order; the glyph
    // needs the same master layers in the same order as when it was recorded.
    if (fEditAcrossLayers) {
      record.Layers = GlyphMasterLayers(record.Glyph);
    } else {
      record.Position = ReadInt32(aStreamIn);
      // There is no lower bound here because a negative position is valid: it marks a glyph that
      // had no layer to change, and no state follows it.
      if (record.Position >= record.Glyph->Layers().Count())
        throw FontException(QStringLiteral("Undo step %1: glyph %2 (%3) has no layer %4")
                                .arg(name)
                                .arg(record.Index)
                                .arg(record.Glyph->Name())
                                .arg(record.Position));
      if (record.Position >= 0) record.Layers.push_back(record.Glyph->Layers()[record.Position]);
    }
    for (TGlyphLayerNew* layer : record.Layers) {
      record.Saved.push_back(ReadLayerMetrics(aStreamIn, GlyphProperty));
      record.Now.push_back(MeasureLayerMetrics(layer, GlyphProperty));
    }
    records.push_back(std::move(record));
  }

  // Same header and record order as in PerformSelectionMetrics, so this method can read its own
  // output. The count is known here and needs no patching.
  WriteUInt32(aStreamOut, uint32_t(GlyphProperty));
  WriteBoolean(aStreamOut, fEditAcrossLayers);
  WriteUInt32(aStreamOut, count);
  for (const TRecord& record : records) {
    WriteUInt32(aStreamOut, record.Index);
    if (!fEditAcrossLayers) WriteInt32(aStreamOut, record.Position);
    for (const TLayerMetricsState& state : record.Now) WriteLayerMetrics(aStreamOut, state);
  }

  if (fSelectedGlyphList)
    for (int32_t i = 0; i < fSelectedGlyphList->Count(); ++i)
      CheckedMetricsGlyph(*fFontContainer, fSelectedGlyphList->GetItems(i), name)->MarkChanging();
  try {
    // One pass is enough: the records were written in the order the glyphs settled, which puts a
    // component before the composites that waited for it.
    for (const TRecord& record : records) {
      // Asked for at this glyph's turn, so that components restored earlier in the loop are seen
      // as changed.
      const bool componentsChanged = record.Glyph->Layers().HasChangingDependancy().Contains(GS::gsChanged);
      for (size_t i = 0; i < record.Layers.size(); ++i) {
        if (componentsChanged) record.Layers[i]->Outline().Changed();
        ApplyLayerMetrics(record.Layers[i], record.Saved[i]);
      }
      record.Glyph->MarkChanged();
    }
  } catch (...) {
    ClearChanging();
    throw;
  }
  ClearChanging();
}

// ---- TActionFontAutoMetrics

TActionFontAutoMetrics::TActionFontAutoMetrics(TFontContainer* aFontContainer, TActionType aActionType,
                                               TSelectionTarget aTarget)
    : TActionFontBaseMetrics(aFontContainer, aActionType, aTarget),
      fCharMetricsList(std::make_unique<TCharMetricsObjectList>()) {}

QString TActionFontAutoMetrics::GetName() const {
  return fName.isEmpty() ? QStringLiteral("Auto Metrics") : fName;
}

// With WholeFont the selection is replaced by every glyph of the font; otherwise the user's
// selection stands.
void TActionFontAutoMetrics::Prepare() {
  if (!WholeFont || !fSelectedGlyphList) return;
  fSelectedGlyphList->Clear();
  for (int32_t i = 0; i < int32_t(fFontContainer->Count()); ++i) fSelectedGlyphList->SetSelected(i, true);
}

bool TActionFontAutoMetrics::Perform() {
  if (AutoMetricsOption != TAutoMetricsOption::amoOpticalMetrics) return true;
  // Measures the shown master if there is one, else the default master.
  const TBaseLayer* layer = SelectedLayerInstance() ? SelectedLayerInstance()->Layer() : nullptr;
  if (!layer) layer = fFontContainer->FontMasters().DefaultMaster();
  IUIService* ui = UIService();
  if (!layer || !ui) {
    DeferMessage(QStringLiteral("Optical metrics cannot be generated: the font has no master to measure."),
                 TMsgDlgType::mtError);
    return false;
  }
  // The bearings are computed on a worker that only reads the document; a
  // cancelled run records nothing.
  // The factor and the figures are what the automatic metrics dialog stored.
  const auto& settings = AppSettings();
  TOpticalMetrics engine(*fFontContainer, layer);
  // The setting is a percentage here, so 25 becomes 0.25; the fault factor below takes the same
  // setting undivided.
  engine.SetUpemPerc(settings.AutoMetricsOpticalFactor / 100.0);
  engine.SetFaultFactor1(settings.AutoMetricsOpticalFactor);
  engine.Figures = settings.AutoMetricsOpticalFigures;
  // Results of an earlier run must not mix with the new ones, since ApplyOpticalMetrics looks up
  // whatever the list holds.
  fCharMetricsList->Clear();
  // The thread borrows the engine and the list. The engine lives in this method, so the thread has
  // to be finished before the method returns.
  TOpticalMetricsThread thread;
  thread.OpticalMetrics = &engine;
  thread.vCharMetricsList = fCharMetricsList.get();
  const QString caption = TLocalizationManager::Instance().Text(QStringLiteral("Metrics.GeneratingMetrics"),
                                                                QStringLiteral("Generating metrics"));
  return ui->RunWithProgress(thread, caption).IsSuccess();
}

void TActionFontAutoMetrics::PerformFont(TStream& aStream) {
  // Only the direction matters here: gpTSB makes the record cover the three vertical metrics,
  // gpLSB the three horizontal ones.
  GlyphProperty = AutoMetricsOption == TAutoMetricsOption::amoFixedHeight ? TGlyphProperty::gpTSB : TGlyphProperty::gpLSB;
  PerformSelectionMetrics(aStream);
}

void TActionFontAutoMetrics::ApplyLayerMetric(TGlyphLayerNew* aLayer) {
  if (AutoMetricsOption == TAutoMetricsOption::amoOpticalMetrics)
    ApplyOpticalMetrics(aLayer, fCharMetricsList.get());
  else
    ApplyFixedMetrics(aLayer);
}

void TActionFontAutoMetrics::ApplyFixedMetrics(TGlyphLayerNew* aLayer) {
  TOutlineMetrics& m = aLayer->Metrics();
  // Turns the three horizontal metrics into plain values, so that a reset or expression target
  // left on one of them does not stay beside the fixed numbers.
  auto valuesHorizontal = [&] {
    m.SetTarget(D::edLSB, TExpressionTarget::etValue);
    m.SetTarget(D::edRSB, TExpressionTarget::etValue);
    m.SetTarget(D::edAW, TExpressionTarget::etValue);
  };
  switch (AutoMetricsOption) {
    case TAutoMetricsOption::amoFixedBearings:
      valuesHorizontal();
      m.InitSB(AutoMetricsData.LeftSideBearing, AutoMetricsData.RightSideBearing);
      break;
    case TAutoMetricsOption::amoFixedWidth: {
      // Centred in the new width; the half is truncated towards zero.
      const int lsb = m.IntValueLSB() + (AutoMetricsData.AdvanceWidth - m.IntValueAW()) / 2;
      valuesHorizontal();
      m.InitMetrics(lsb, AutoMetricsData.AdvanceWidth, false);
      break;
    }
    case TAutoMetricsOption::amoFixedHeight:
      m.SetTarget(D::edTSB, TExpressionTarget::etValue);
      m.SetTarget(D::edBSB, TExpressionTarget::etValue);
      m.SetTarget(D::edAH, TExpressionTarget::etValue);
      m.InitVerticalMetricsOffset(AutoMetricsData.VerticalOffset, AutoMetricsData.AdvanceHeight);
      break;
    // ApplyLayerMetric sends this option to ApplyOpticalMetrics, so the case has nothing to do
    // here.
    case TAutoMetricsOption::amoOpticalMetrics:
      break;
  }
}

// Looks the glyph up by its preferred code point. Without a code point, a list or an entry in it,
// the layer keeps its metrics, although PerformSelectionMetrics still writes a record for the
// glyph.
void ApplyOpticalMetrics(TGlyphLayerNew* aLayer, const TCharMetricsObjectList* aList) {
  TGlyphContainer* glyph = AsGlyphContainer(aLayer->Glyph());
  if (!glyph || !aList) return;
  const int32_t codePoint = glyph->PreferredCodePoint();
  const TCharMetrics* found = codePoint >= 0 ? aList->CharMetricsByCodePoint(codePoint) : nullptr;
  if (!found) return;
  TOutlineMetrics& m = aLayer->Metrics();
  // Done after the lookup, so expressions are dropped only when measured bearings take their
  // place.
  m.ClearExpressions();
  m.InitSB(found->lsb, found->rsb);
}

// ---- TActionFontOpticalMetrics

void TActionFontOpticalMetrics::Prepare() {
  // Unlike TActionFontAutoMetrics this takes the whole font without a flag; without a selection
  // list there is nothing to fill.
  if (!fSelectedGlyphList) return;
  fSelectedGlyphList->Clear();
  for (int32_t i = 0; i < int32_t(fFontContainer->Count()); ++i) fSelectedGlyphList->SetSelected(i, true);
}

void TActionFontOpticalMetrics::PerformFont(TStream& aStream) {
  GlyphProperty = TGlyphProperty::gpLSB;
  PerformSelectionMetrics(aStream);
}

// CharMetricsList may be null, in which case ApplyOpticalMetrics leaves the layer as it is.
void TActionFontOpticalMetrics::ApplyLayerMetric(TGlyphLayerNew* aLayer) { ApplyOpticalMetrics(aLayer, CharMetricsList); }

// ---- TActionLayerAutoMetrics

void TActionLayerAutoMetrics::PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) {
  TOutlineMetrics& m = aLayer->Metrics();
  // Saved before the expressions are cleared, as undo has to bring them back.
  m.SaveToUniversalStream(aStream);
  m.ClearExpressions();
  // An em of 1000 gives a step of 5 and bearings of 20; an em of 2048 gives 10.24, rounded to 10,
  // and bearings of 40. An em of 500 keeps its step of 2.5 unrounded, for bearings of 10.
  const double step = EmStep(fFontContainer->GlobalMetrics().fUnitsPerEm / 200.0);
  TGlyphContainer* glyph = AsGlyphContainer(aLayer->Glyph());
  if (glyph && glyph->IsMarkEx()) {
    const TDoubleRect ink = aLayer->Outline().BoundingBoxInk();
    // A mark gets no advance and sits wholly left of the origin: with ink 300 wide and a step of 5
    // the bearing is -300 - 50 = -350, so the ink runs from -350 to -50.
    m.InitMetrics(-(ink.Right - ink.Left) - step * 10, 0, false);
  } else {
    const int bearing = RoundToInt(EmStep(step * 4));
    m.InitSB(bearing, bearing);
  }
}

void TActionLayerAutoMetrics::UndoLayer(TGlyphLayerNew* aLayer, TStream& aStreamIn, TStream& aStreamOut) {
  TOutlineMetrics& m = aLayer->Metrics();
  m.SaveToUniversalStream(aStreamOut);
  // The change moves the outline and sets the width: those come back, with
  // the expressions and their targets.
  m.LoadFromUniversalStream(aStreamIn, 1.0, {TGlyphPropertyFlag::gpMetrics, TGlyphPropertyFlag::gpExpressions},
                            {TMetricsPropertyFlag::mpLSB, TMetricsPropertyFlag::mpAW});
}

// ---- TActionLayerPropertyChange

QString TActionLayerPropertyChange::GetName() const {
  if (!fName.isEmpty()) return fName;
  switch (GlyphProperty) {
    case TGlyphProperty::gpLSB: return QStringLiteral("Set Left Side-bearing");
    case TGlyphProperty::gpRSB: return QStringLiteral("Set Right Side-bearing");
    case TGlyphProperty::gpAW: return QStringLiteral("Set Advance Width");
    case TGlyphProperty::gpTSB: return QStringLiteral("Set Top Side-bearing");
    case TGlyphProperty::gpBSB: return QStringLiteral("Set Bottom Side-bearing");
    case TGlyphProperty::gpAH: return QStringLiteral("Set Advance Height");
    default: return QStringLiteral("Set Layer Property");
  }
}

void TActionLayerPropertyChange::PerformFont(TStream& aStream) {
  fValueInt = 0;
  bool isNumber = false;
  // The text is classified once for all layers: "#" resets the metric, a whole number such as 120
  // becomes a value, and other text such as "12.5" or "H+10" is stored as an expression.
  const int number = ValueStr.toInt(&isNumber);
  if (ValueStr == QStringLiteral("#")) {
    fExpressionTarget = TExpressionTarget::etReset;
  } else if (isNumber) {
    fExpressionTarget = TExpressionTarget::etValue;
    fValueInt = number;
  } else {
    fExpressionTarget = TExpressionTarget::etLayer;
  }
  PerformSelectionMetrics(aStream);
}

void TActionLayerPropertyChange::ApplyLayerMetric(TGlyphLayerNew* aLayer) {
  TOutlineMetrics& m = aLayer->Metrics();
  const bool expression = fExpressionTarget == TExpressionTarget::etLayer;
  const bool value = fExpressionTarget == TExpressionTarget::etValue;
  // Sets the target and then what belongs to it, an expression or a number. A reset sets the
  // target alone.
  auto single = [&](D aMetric, auto aSetValue) {
    m.SetTarget(aMetric, fExpressionTarget);
    if (expression) m.SetExpression(aMetric, ValueStr);
    if (value) aSetValue();
  };
  switch (GlyphProperty) {
    case TGlyphProperty::gpLSB:
      single(D::edLSB, [&] { m.SetLSBValueQM14(fValueInt); });
      break;
    case TGlyphProperty::gpRSB:
      // With the left bearing and the ink fixed, the right bearing and the width determine each
      // other, so the width gives up its expression target. A left bearing of 50, ink of 400 and a
      // right bearing of 60 mean a width of 510.
      m.SetTarget(D::edAW, TExpressionTarget::etValue);
      single(D::edRSB, [&] { m.SetRSBValueQM14(fValueInt); });
      break;
    case TGlyphProperty::gpAW:
      // The reverse case: the right bearing has to follow the new width, so it cannot stay bound
      // to an expression.
      m.SetTarget(D::edRSB, TExpressionTarget::etValue);
      single(D::edAW, [&] { m.InitAW(fValueInt); });
      break;
    case TGlyphProperty::gpTSB:
      single(D::edTSB, [&] { m.SetTSBValueQM14(fValueInt); });
      break;
    case TGlyphProperty::gpBSB:
      single(D::edBSB, [&] { m.SetBSBValueQM14(fValueInt); });
      break;
    case TGlyphProperty::gpAH:
      single(D::edAH, [&] { m.InitAH(fValueInt); });
      break;
    default:
      break;
  }
}

}  // namespace qm
