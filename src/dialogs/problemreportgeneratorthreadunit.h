#pragma once
// The font validation run: on its own thread it optionally fixes every
// glyph the builder can repair, recording each glyph's or layer's state
// before its fix, then reports every glyph into the wizard's tree. On the
// main thread afterwards the recorded states become one "Font Validation"
// undo step (also for a run that was stopped or failed part way) and the
// glyphs the report names are flagged. From creation to destruction the
// document stays inside one update and one mutation bracket, so the windows
// read nothing the run changes; its listeners hear of the run when it is freed.
#include <QString>

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "foundation/classes.streams.h"
#include "foundation/threading.progressthread.h"
#include "foundation/utils.format.h"
#include "glyphtools/validation/problemreportunit.h"

namespace qm {

class TFontContainer;
class TGlyphContainer;
class TGlyphLayerNew;
class TTrueTypeFontManager;

// The run's and the wizard's texts ("Validation.Progress" and the rest),
// looked up now and filled with aArgs; a translation that does not fit its
// arguments gives the English text. The counted form picks by aArgs' first.
QString ValidationText(const char* aKey, std::initializer_list<TFormatArg> aArgs = {});
QString ValidationCountText(const char* aKey, int aCount);

class TProblemReportGeneratorThreadEx : public TProgressThreadEx {
 public:
  // Main thread: reads the redundant-point settings into the builder and
  // opens the document's brackets. The report root belongs to the caller
  // and outlives the worker.
  TProblemReportGeneratorThreadEx(TTrueTypeFontManager& aFontManager, TRecurReportList& aProblemReportList);
  // Finishes when the caller did not, then closes the brackets, dispatching
  // the change events.
  ~TProblemReportGeneratorThreadEx() override;

  // Its options are set before the run.
  TProblemReportBuilder& ProblemReportBuilder() { return fProblemReportBuilder; }
  // Glyphs a fix changed.
  int32_t FixCount() const { return fFixGlyphs.load(); }
  // Before-images recorded so far.
  int32_t RecordCount() const { return fRecordCount.load(); }

  // Main thread, once the worker ended however it ended: the recorded fixes
  // become one undo step (none when nothing was fixed), the report ends with
  // the glyphs whose fixes fell on helper, smart or intermediate layers
  // (kept whole for the undo), and the glyphs the report names are flagged
  // as having issues.
  void Finish();
  // The report's closing node naming those glyphs; its glyph index is -1, so
  // it is no glyph with problems.
  static QString WholeGlyphsCaption(int aCount);

  // Whether the replay of a layer record finds this layer again: only a
  // master's own layer; any other layer is saved with its whole glyph.
  static bool LayerRecordFindsItBack(TFontContainer& aFont, TGlyphLayerNew* aLayer);

 protected:
  void ExecuteWork() override;
  // Asked before every glyph of both passes.
  virtual bool StopRequested() { return Terminated() || Aborted(); }

 private:
  void FixingPass();
  void FixGlyph(TGlyphContainer* aGlyph);
  void ReportPass(bool aAfterFixing);
  // Appends a before-image made in fTemporary.
  void AppendRecord();
  void FlagValidationIssues();

  TTrueTypeFontManager& fFontManager;
  TRecurReportList& fProblemReportList;
  TProblemReportBuilder fProblemReportBuilder;
  TMemoryStream fRecords;    // the records, without their count; worker, then main thread
  TMemoryStream fTemporary;  // worker only
  std::atomic<int32_t> fRecordCount{0};
  std::atomic<int32_t> fFixGlyphs{0};
  // Glyphs fixed on a layer a layer record cannot name; worker, then main thread.
  std::vector<int32_t> fWholeGlyphs;
  bool fFinished = false;  // main thread
};

}  // namespace qm
