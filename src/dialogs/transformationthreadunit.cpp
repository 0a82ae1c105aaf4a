/*
 * Runs a transform program over a font's glyphs on a worker thread and leaves behind an undo
 * image, a report and the glyphs to select. TTransformationRun fills the worker's settings from
 * the font manager; ExecuteWork then sets up the recorder, hands callbacks to RunTransformProgram
 * and applies the closing changes if the run was not stopped. The recorder must see a glyph before
 * it changes, and its image is finished on success, stop and error alike. Cancelling goes through
 * the atomic fStop, which the program runner also watches.
 */
#include "dialogs/transformationthreadunit.h"

#include <cmath>
#include <optional>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontdata.conversions.h"
#include "fontdata/fontdata.text.h"
#include "fontmanager/truetypefontmanager.h"
#include "fontmanager/truetypefontmanager.transformer.h"
#include "fontmanager/truetypefontmanager.transformstep.h"
#include "glyphtools/transform/transformprogram.h"
#include "glyphtools/transform/transformsteps.h"
#include "platform/localization.h"
#include "variations/variations.instances.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

QString Text(const char* aKey, const char* aDefault) {
  return TLocalizationManager::Instance().Text(QLatin1String(aKey), QLatin1String(aDefault));
}

}  // namespace

TTransformationThread::TTransformationThread(TTrueTypeFontManager& aManager) : fFontManager(aManager) {
  fFontManager.FontContainer().BeginUpdate();
  fFontManager.FontContainer().BeginMutation();
}

// The worker is stopped and waited for first, while its members and the document's brackets still
// exist. The brackets then close in the reverse order of the constructor.
TTransformationThread::~TTransformationThread() {
  TerminateAndWait();
  fFontManager.FontContainer().EndMutation();
  try {
    fFontManager.FontContainer().EndUpdate(true);
  } catch (...) {
    // A listener's fault must not leave the destructor.
  }
}

QString TTransformationThread::ReportText() const { return fReportText; }

std::vector<int32_t> TTransformationThread::MastersInScope() {
  TFontMasters& masters = fFontManager.FontContainer().FontMasters();
  std::vector<int32_t> indexes;
  switch (Target) {
    case TSelectionTarget::stActiveLayer: {
      TFontMaster* master = nullptr;
      // The layer leads to its master, and the loop turns that master into its index. Without a
      // layer, or with one that belongs to no master, the scope is empty.
      if (Layer && masters.FindByLayer(Layer, master))
        for (int i = 0; i < masters.Count(); ++i)
          if (masters[i] == master) indexes.push_back(i);
      break;
    }
    case TSelectionTarget::stAllLayers:
      for (int i = 0; i < masters.Count(); ++i) indexes.push_back(i);
      break;
    case TSelectionTarget::stVisibleLayers:
      for (int i = 0; i < masters.Count(); ++i)
        if (masters[i]->Visible()) indexes.push_back(i);
      break;
    default: break;
  }
  return indexes;
}

void TTransformationThread::ApplyItalicSettings(const std::vector<int32_t>& aMasters, double aAngle) {
  TFontContainer& font = fFontManager.FontContainer();
  TGlyphContainer* capitalI = nullptr;
  if (!font.GlyphByCodepoint(0x49, capitalI)) capitalI = nullptr;
  for (int32_t index : aMasters) {
    TFontMaster* master = font.FontMasters()[index];
    // Italic angle, caret slope and caret offset are set from the primary master only, while every
    // master in scope gets an italic name. The caret offset also needs the glyph of 0x49, the
    // letter I. A named instance at the same coordinates as a master is renamed with it.
    if (master->IsPrimary()) {
      master->MetricsEx().ItalicAngle = aAngle;
      ItalicAngleToCaretSlope(aAngle, font.GlobalMetrics().fUnitsPerEm, master->Metrics().CaretSlopeRise,
                              master->Metrics().CaretSlopeRun);
      if (capitalI) font.CalcCaretOffset(master, capitalI);
    }
    master->SetName(ItalicStyleName(master->Name()));
    TVarInstance* instance = nullptr;
    if (font.VarInstances().FindByCoordinates(master->Coordinates(), instance) && instance)
      instance->StyleName.SetDefaultName(ItalicStyleName(instance->StyleName.DefaultName()));
  }
}

void TTransformationThread::ExecuteWork() {
  fSuccess = false;
  TFontContainer& font = fFontManager.FontContainer();
  const int32_t countBefore = font.Count();
  std::optional<TTransformUndoRecorder> recorder;
  // The image is finished also when a step raises, so that the manager can
  // take the run back.
  auto finish = [&] {
    if (!recorder) return;
    recorder->SetAddedGlyphCount(font.Count() - countBefore);
    recorder->Finish(fStream, fSelectedGlyphList);
  };
  try {
    const std::vector<int32_t> masters = MastersInScope();
    // The recorder is created before any step runs, as it has to hold the state to go back to.
    recorder.emplace(font, masters, fSelectedGlyphList);

    std::vector<int32_t> range;
    if (UseRangeSelection) {
      for (int32_t i = 0; i < fSelectedGlyphList.Count(); ++i) range.push_back(fSelectedGlyphList.GetItems(i));
    } else {
      for (int32_t i = 0; i < font.Count(); ++i) range.push_back(i);
    }
    UpdateProgress(Text("Transform.Progress.Preparing", "Preparing the glyphs"), 0, true);

    const int steps = TransformProgram ? TransformProgram->Count() : 0;
    const QString transforming = Text("Transform.Progress.Transforming", "Transforming glyphs");
    TTransformRunOptions options;
    options.Range = range;
    options.Target = Target;
    options.ActiveLayer = Layer;
    options.Cancel = &fStop;
    // The glyphs the run appends are saved whole when it is undone.
    options.BeforeGlyphChange = [&](TGlyphContainer& aGlyph) {
      // Glyphs at or above countBefore were added by this run and have no earlier state to record.
      if (aGlyph.GlyphIndex() < countBefore) recorder->TouchGlyph(&aGlyph);
    };
    options.Progress = [&](int aStep, int aPosition, int aCount) {
      // Progress counts whole steps plus the part of the current one: in step 1 of 4, at glyph 50
      // of 200, it is 100 * (1 * 200 + 50) / (4 * 200) = 31.25, shown as 31. An empty range would
      // divide by zero and is passed over.
      if (aCount > 0)
        UpdateProgress(transforming, int(std::nearbyint(100.0 * (double(aStep) * aCount + aPosition) /
                                                        (double(steps) * aCount))));
      if (StopRequested()) fStop = true;
    };
    options.WorkerStep = [&](const TBaseTransformFeature& aStep, std::vector<int32_t>& aRange) {
      if (StopRequested()) {
        fStop = true;
        return;
      }
      TTransformerCommands commands(fFontManager);
      // Counted anew for each step, so that appended() finds only this step's glyphs: if a font of
      // 200 glyphs gains 3, the new range is 200, 201 and 202.
      const int32_t count = font.Count();
      auto appended = [&] {
        aRange.clear();
        for (int32_t i = count; i < font.Count(); ++i) aRange.push_back(i);
      };
      switch (aStep.Feature()) {
        case TFeature::fGlyphInsertGlyphs:
          aRange.clear();
          commands.TransformGlyphInsertGlyphs(static_cast<const TTransformFeatureGlyphInsertGlyphs&>(aStep));
          appended();
          break;
        case TFeature::fGlyphInsertCharacters: {
          const auto& step = static_cast<const TTransformFeatureGlyphInsertCharacters&>(aStep);
          // Without OverrideRange the following steps go on with the old range, and the inserted
          // characters are not part of it.
          if (step.OverrideRange) aRange.clear();
          commands.TransformGlyphInsertCharacters(step);
          if (step.OverrideRange) appended();
          break;
        }
        case TFeature::fGlyphCompleteComposites:
          // The composer may change any glyph, not only the range's.
          for (int32_t i = 0; i < countBefore && i < font.Count(); ++i) recorder->TouchGlyph(font.Items(i));
          commands.TransformCompleteComposites(static_cast<const TTransformFeatureGlyphCompleteComposites&>(aStep),
                                               aRange);
          break;
        default: break;
      }
    };
    if (StopRequested()) fStop = true;
    TTransformProgram empty;
    const TTransformRunResult result = RunTransformProgram(font, TransformProgram ? *TransformProgram : empty, options);
    const bool stopped = result.Stopped || fStop.load() || StopRequested();

    fReport = result.Lines;
    fReportText = result.Lines.isEmpty() ? QString() : result.MessageText();
    fSkippedGlyphs.Clear();
    for (int32_t index : result.SkippedGlyphs) fSkippedGlyphs.SetSelected(index, true);
    // A stopped run leaves the selection, the italic settings and the font's notifications alone
    // and reports no success. Otherwise the skipped glyphs become the selection if there are any,
    // or else the range the program ended with.
    if (!stopped) {
      fSelectedGlyphList.Clear();
      if (!result.SkippedGlyphs.empty()) {
        fSelectedGlyphList.Assign(fSkippedGlyphs);
      } else {
        for (int32_t index : result.Range) fSelectedGlyphList.SetSelected(index, true);
      }
      // The angle as the user entered it; the step keeps it negated.
      if (result.ItalicAngle) ApplyItalicSettings(masters, -*result.ItalicAngle);
      font.FontSettingsChanged();
      font.ForceSyncSelection();
    }
    fSuccess = !stopped;
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

TTransformationRun::TTransformationRun(TTrueTypeFontManager& aManager, const TTransformProgram& aProgram,
                                       bool aUseRangeSelection, TSelectionTarget aTarget, std::shared_ptr<void> aOwner)
    : TTransformationRun(std::make_unique<TTransformationThread>(aManager), aManager, aProgram, aUseRangeSelection,
                         aTarget, std::move(aOwner)) {}

TTransformationRun::TTransformationRun(std::unique_ptr<TTransformationThread> aThread, TTrueTypeFontManager& aManager,
                                       const TTransformProgram& aProgram, bool aUseRangeSelection,
                                       TSelectionTarget aTarget, std::shared_ptr<void> aOwner)
    : fOwner(std::move(aOwner)), fThread(std::move(aThread)) {
  // Only the address is kept, so the program must outlive the worker; fOwner can hold its owner
  // for that long.
  fThread->TransformProgram = &aProgram;
  fThread->SelectedGlyphList().Assign(aManager.SelectedGlyphList());
  fThread->UseRangeSelection = aUseRangeSelection;
  fThread->Target = aTarget;
  fThread->Layer = aManager.SelectedLayerInstance().Layer();
}

void TTransformationThread::Abort() {
  TProgressThreadEx::Abort();
  // RunTransformProgram watches this flag through options.Cancel. It is atomic because the
  // cancelling thread is not the one that runs the steps.
  fStop = true;
}

}  // namespace qm
