/*
 * Validates a font's glyphs on a worker thread, repairing them first if asked, and turns the
 * repairs into a single undo step. The worker writes a before-image to fTemporary and moves it to
 * fRecords once a fix changed something or raised; afterwards Finish hands those records to the
 * undo store and flags the reported glyphs. The records and the report pass between the threads
 * without a lock, so Finish must not run until the worker has ended. The destructor waits for the
 * worker, calls Finish if nobody did, and closes the document's brackets in reverse order.
 */
#include "dialogs/problemreportgeneratorthreadunit.h"

#include <cmath>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontdata.streams.h"
#include "fontmanager/truetypefontmanager.h"
#include "fontmanager/truetypefontmanager.outlinecommands.h"
#include "foundation/applicationsettings.h"
#include "foundation/utils.exceptions.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "platform/localization.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// Each text once: the table registers them, a failed translation falls back to them.
#define QM_VALIDATION_TEXTS(X)                                                 \
  X("Validation.Generating", "Generating font validation report")              \
  X("Validation.Progress", "Validating glyph with index %d out of %d glyphs")  \
  X("Validation.ProblemsNone", "Congratulations! No problems were found.")     \
  X("Validation.FixedNone", "No glyphs have been fixed.")                      \
  X("Validation.FixedNumber", "%d glyphs have been (partially) fixed.")        \
  X("Validation.ProblemsRemaining", "%d glyphs still have problems.")
constexpr const char* kProblemsOne = "%d glyph has problems.";
constexpr const char* kProblemsOther = "%d glyphs have problems.";

// Built on first use, so it does not depend on the order of static initialization. The macro turns
// each row of the text list into a key and text pair.
TTextTable& Texts() {
#define QM_SNIPPET(aKey, aText) {aKey, aText},
  static TTextTable table({QM_VALIDATION_TEXTS(QM_SNIPPET)},
                          {TTextTable::OneOther("Validation.ProblemsNumber", kProblemsOne, kProblemsOther)});
#undef QM_SNIPPET
  return table;
}

// The fallback text for a key. Only a count of exactly 1 picks the singular, so 0 reads "0 glyphs
// have problems."; an unknown key comes back as itself.
QString English(const char* aKey, int aCount) {
  if (qstrcmp(aKey, "Validation.ProblemsNumber") == 0)
    return QString::fromLatin1(aCount == 1 ? kProblemsOne : kProblemsOther);
#define QM_ENGLISH(aKey2, aText) \
  if (qstrcmp(aKey, aKey2) == 0) return QStringLiteral(aText);
  QM_VALIDATION_TEXTS(QM_ENGLISH)
#undef QM_ENGLISH
  return QString::fromLatin1(aKey);
}

// aCount serves only to choose the fallback's singular or plural; ValidationText passes 0 because
// its texts are not counted.
QString Filled(const QString& aFormat, const char* aKey, int aCount, std::initializer_list<TFormatArg> aArgs) {
  try {
    return Format(aFormat, aArgs);
  } catch (const EConvertError&) {
    return SafeFormat(English(aKey, aCount), aArgs);
  }
}

// Index 25 of 200 with a span of 50 gives 6.25, shown as 6. Converting to double first avoids
// integer division, and an empty font gives 0 instead of dividing by zero. Halves round to the
// even number in the default rounding mode.
int32_t Percent(int32_t aIndex, int32_t aCount, int32_t aSpan) {
  return aCount > 0 ? static_cast<int32_t>(std::nearbyint(double(aIndex) / aCount * aSpan)) : 0;
}

}  // namespace

QString ValidationText(const char* aKey, std::initializer_list<TFormatArg> aArgs) {
  return Filled(Texts().Text(QLatin1String(aKey)), aKey, 0, aArgs);
}

// The count both selects the form and fills its placeholder.
QString ValidationCountText(const char* aKey, int aCount) {
  return Filled(Texts().CountText(QLatin1String(aKey), aCount), aKey, aCount, {aCount});
}

TProblemReportGeneratorThreadEx::TProblemReportGeneratorThreadEx(TTrueTypeFontManager& aFontManager,
                                                                 TRecurReportList& aProblemReportList)
    : fFontManager(aFontManager), fProblemReportList(aProblemReportList) {
  // The settings are read here, on the main thread, which alone writes them.
  const TAppSettings& settings = AppSettings();
  fProblemReportBuilder.FontContainer = &fFontManager.FontContainer();
  fProblemReportBuilder.AllowOnCurveDiagonals = settings.DiagonalRedundantOnCurvePointsDetection;
  fProblemReportBuilder.AllowOffCurveDiagonals = settings.DiagonalRedundantOffCurvePointsDetection;
  fProblemReportBuilder.TheMaximumRedundantOnCurvePointDistance = settings.MaximumRedundantOnCurvePointsDistance;
  fProblemReportBuilder.TheMaximumRedundantOffCurvePointDistance = settings.MaximumRedundantOffCurvePointsDistance;
  // The brackets open last: if an earlier step raised, the destructor would not run and nothing
  // would close them.
  fFontManager.FontContainer().BeginUpdate();
  fFontManager.FontContainer().BeginMutation();
}

// Waiting comes first because the worker uses this object's members and Finish reads what it
// wrote. Both catch blocks make sure the remaining brackets are still closed.
TProblemReportGeneratorThreadEx::~TProblemReportGeneratorThreadEx() {
  TerminateAndWait();
  try {
    Finish();
  } catch (...) {
    // A fault of the undo store must not leave the destructor.
  }
  fFontManager.FontContainer().EndMutation();
  try {
    fFontManager.FontContainer().EndUpdate(true);
  } catch (...) {
    // A listener's fault must not leave the destructor.
  }
}

bool TProblemReportGeneratorThreadEx::LayerRecordFindsItBack(TFontContainer& aFont, TGlyphLayerNew* aLayer) {
  const TBaseLayer* base = aLayer->BaseLayer();
  // The base layer's index selects a master, and the glyph's layer for that master must be this
  // very object. A layer without a base gets -1 and fails the range check.
  const int32_t index = base ? base->ItemIndex() : -1;
  TFontMasters& masters = aFont.FontMasters();
  if (index < 0 || index >= masters.Count()) return false;
  TGlyphContainer* glyph = aFont.Items(aLayer->GlyphIndex());
  return glyph->Layers().FindByMaster(masters[index]) == aLayer;
}

// Reporting follows fixing, so the report lists what is left after the repairs. The flag is read
// once, so the progress split matches the passes that really run.
void TProblemReportGeneratorThreadEx::ExecuteWork() {
  fProblemReportBuilder.FontContainer = &fFontManager.FontContainer();
  const bool fixing = fProblemReportBuilder.FixValidations;
  if (fixing) FixingPass();
  ReportPass(fixing);
}

void TProblemReportGeneratorThreadEx::FixingPass() {
  TFontContainer& font = fFontManager.FontContainer();
  const int32_t count = font.Count();
  // The stop request is looked at between glyphs, not inside one, so stopping does not leave a
  // glyph half repaired.
  for (int32_t i = 0; i < count && !StopRequested(); ++i) {
    UpdateProgress(QStringLiteral("Preparing glyph with index %1 out of %2 glyphs").arg(i).arg(count),
                   Percent(i, count, 50));
    FixGlyph(font.Items(i));
  }
}

// Works in up to three stages: kinks under a whole-glyph image; then, if a fixable layer cannot be
// named by a layer record, all fixable layers under one whole-glyph image; otherwise layer by
// layer with an image each. The image must be written before its fix runs.
void TProblemReportGeneratorThreadEx::FixGlyph(TGlyphContainer* aGlyph) {
  TFontContainer& font = fFontManager.FontContainer();
  TProblemReportBuilder& builder = fProblemReportBuilder;
  bool glyphChanged = false;
  // Once the glyph's record holds every layer as it was, its layers need
  // no record of their own.
  bool glyphSaved = false;
  // Runs a fix whose before-image is in fTemporary; a fix that raises part
  // way keeps its image, so the undo takes back what it did.
  auto fix = [this](auto&& aRun) {
    try {
      return aRun();
    } catch (...) {
      AppendRecord();
      throw;
    }
  };
  if (builder.TestInterpolationKinks) {
    fTemporary.Clear();
    TOutlineCommands::WriteValidationGlyphRecord(fTemporary, aGlyph);
    if (fix([&] { return builder.FixKinks(aGlyph); })) {
      glyphChanged = glyphSaved = true;
      AppendRecord();
    }
  }
  // A layer that a layer record cannot name (a helper, a smart or an
  // intermediate layer) has its glyph saved whole before any fix.
  if (!glyphSaved && builder.FixValidations) {
    bool wholeGlyph = false;
    // Only layers with something to fix count, so an untouched helper layer does not force the
    // whole glyph to be saved.
    for (const auto& owned : aGlyph->Layers())
      if (!LayerRecordFindsItBack(font, owned.get()) && builder.HasFixableIssuesOnLayer(owned.get())) {
        wholeGlyph = true;
        break;
      }
    if (wholeGlyph) {
      fTemporary.Clear();
      TOutlineCommands::WriteValidationGlyphRecord(fTemporary, aGlyph);
      // One image covers all layers fixed in this loop. If the second fix raises, the appended
      // image still dates from before the first, so undo takes back both.
      bool changed = false;
      for (const auto& owned : aGlyph->Layers()) {
        TGlyphLayerNew* layer = owned.get();
        if (!builder.HasFixableIssuesOnLayer(layer)) continue;
        if (fix([&] { return builder.FixLayer(layer); })) changed = true;
        layer->ClearOwnSelection();
      }
      if (changed) {
        AppendRecord();
        fFixGlyphs.fetch_add(1);
        fWholeGlyphs.push_back(aGlyph->GlyphIndex());
      }
      // Leaves here because every fixable layer has been handled; the loop below would record and
      // count the glyph again.
      return;
    }
  }
  for (const auto& owned : aGlyph->Layers()) {
    TGlyphLayerNew* layer = owned.get();
    if (!builder.HasFixableIssuesOnLayer(layer)) continue;
    // Drops the image of an earlier fix that changed nothing. If the glyph is already saved the
    // buffer stays empty, and a fix that raises then appends no second record.
    fTemporary.Clear();
    if (!glyphSaved) TOutlineCommands::WriteValidationLayerRecord(fTemporary, layer);
    if (fix([&] { return builder.FixLayer(layer); })) {
      glyphChanged = true;
      if (!glyphSaved) AppendRecord();
    }
    layer->ClearOwnSelection();
  }
  // Counts glyphs, not layers: three layers repaired with their own images add three to
  // fRecordCount but one here.
  if (glyphChanged) fFixGlyphs.fetch_add(1);
}

// Writing and counting belong together, since Finish puts the count in front of the records. The
// counter is atomic because RecordCount() can be read while the worker runs.
void TProblemReportGeneratorThreadEx::AppendRecord() {
  if (fTemporary.Size() == 0) return;
  fRecords.WriteBuffer(fTemporary.Memory(), fTemporary.Size());
  fTemporary.Clear();
  fRecordCount.fetch_add(1);
}

void TProblemReportGeneratorThreadEx::ReportPass(bool aAfterFixing) {
  TFontContainer& font = fFontManager.FontContainer();
  const int32_t count = font.Count();
  for (int32_t i = 0; i < count && !StopRequested(); ++i) {
    // After a fixing pass this pass fills the upper half: glyph 100 of 200 shows 75, but 50 when
    // only reporting.
    const int32_t percent = aAfterFixing ? Percent(i, count, 50) + 50 : Percent(i, count, 100);
    UpdateProgress(ValidationText("Validation.Progress", {i, count}), percent);
    fProblemReportBuilder.AddGlyphReport(font.Items(i), &fProblemReportList);
  }
}

void TProblemReportGeneratorThreadEx::Finish() {
  if (fFinished) return;
  // Set before the work, so if something below raises, the destructor does not try a second time.
  fFinished = true;
  if (fRecordCount.load() > 0) {
    TOutlineCommands commands(fFontManager);
    TMemoryStream& step = commands.BeginValidationStep();
    try {
      // The step holds the number of records, then the records in the order they were made.
      WriteInt32(step, fRecordCount.load());
      step.WriteBuffer(fRecords.Memory(), fRecords.Size());
    } catch (...) {
      // The step is closed on failure too, before the error goes on to the caller.
      fFontManager.EndUndoStep();
      throw;
    }
    fFontManager.EndUndoStep();
  }
  if (!fWholeGlyphs.empty()) {
    TFontContainer& font = fFontManager.FontContainer();
    // The -1 keeps FlagValidationIssues from flagging this node, and as that method walks only the
    // top level, the glyphs listed beneath it are not flagged through it either.
    TRecurReportList* node = fProblemReportList.Add(-1, WholeGlyphsCaption(int(fWholeGlyphs.size())),
                                                    TValidationReportType::vrtNone);
    for (int32_t index : fWholeGlyphs)
      if (index >= 0 && index < font.Count())
        node->Add(index, QStringLiteral("Glyph index: %1 - Name: %2").arg(index).arg(font.Items(index)->Name()),
                  TValidationReportType::vrtNone);
  }
  FlagValidationIssues();
}

QString TProblemReportGeneratorThreadEx::WholeGlyphsCaption(int aCount) {
  return QStringLiteral("Fixed on helper, smart or intermediate layers, each restored whole by Undo (%1 %2)")
      .arg(aCount)
      .arg(aCount == 1 ? QStringLiteral("glyph") : QStringLiteral("glyphs"));
}

// Old flags are cleared first, so a glyph that no longer appears in the report loses its mark. The
// update bracket is closed on both paths, since it must balance before the error travels on.
void TProblemReportGeneratorThreadEx::FlagValidationIssues() {
  TFontContainer& font = fFontManager.FontContainer();
  font.BeginUpdate();
  try {
    font.ClearValidationIssues();
    for (const auto& node : fProblemReportList.TheList)
      if (node->GlyphIndex >= 0 && node->GlyphIndex < font.Count()) font.Items(node->GlyphIndex)->SetHasValidationIssues(true);
  } catch (...) {
    font.EndUpdate(true);
    throw;
  }
  font.EndUpdate(true);
}

}  // namespace qm
