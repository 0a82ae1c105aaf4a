#pragma once
// The glyph transformer's worker: runs the dialog's program over the range
// on its own thread, recording before every change what the run changes
// (the masters in scope with every instance's style names, the character
// map, the range, and each touched glyph's master layers and anchors), and
// at its end assembles the undo image the font manager keeps or replays.
// From creation to destruction the document stays inside one update and
// one mutation bracket; its listeners hear of the run when it is freed.
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "document/selectedglyphlist.h"
#include "fontdata/fontdata.types.h"
#include "fontmanager/truetypefontmanager.transformer.h"
#include "foundation/classes.streams.h"
#include "foundation/threading.progressthread.h"

namespace qm {

class TBaseLayer;
class TTransformProgram;
class TTrueTypeFontManager;

class TTransformationThread : public TProgressThreadEx {
 public:
  // Main thread: opens the document's brackets.
  explicit TTransformationThread(TTrueTypeFontManager& aManager);
  // Closes the brackets, dispatching the change events.
  ~TTransformationThread() override;

  // Set before the run.
  const TTransformProgram* TransformProgram = nullptr;
  bool UseRangeSelection = false;
  const TBaseLayer* Layer = nullptr;
  TSelectionTarget Target = TSelectionTarget::stActiveLayer;

  bool Success() const { return fSuccess; }
  // The range: filled by the caller, replaced by range steps, and at the end
  // the selection to show.
  TSelectedGlyphList& SelectedGlyphList() { return fSelectedGlyphList; }
  const TSelectedGlyphList& SelectedGlyphList() const { return fSelectedGlyphList; }
  TMemoryStream& Stream() { return fStream; }
  const QStringList& Report() const { return fReport; }
  const TSelectedGlyphList& SkippedGlyphs() const { return fSkippedGlyphs; }
  // The report box text: the report's lines and, after skipped glyphs, the
  // note that they are selected; empty without lines.
  QString ReportText() const;
  // The progress dialog's Cancel: the run stops before its next step or glyph.
  void Abort() override;

 protected:
  void ExecuteWork() override;
  // Whether the run is to stop; asked before every step and glyph.
  virtual bool StopRequested() { return Terminated(); }

 private:
  std::vector<int32_t> MastersInScope();
  void ApplyItalicSettings(const std::vector<int32_t>& aMasters, double aAngle);

  TTrueTypeFontManager& fFontManager;
  bool fSuccess = false;
  TSelectedGlyphList fSelectedGlyphList;
  TMemoryStream fStream;
  QStringList fReport;
  QString fReportText;
  TSelectedGlyphList fSkippedGlyphs;
  std::atomic<bool> fStop{false};
};

// The run the command starts: a worker over the manager's selection and
// current layer, for a program the owner keeps (the dialog) alive.
class TTransformationRun : public ITransformationRun {
 public:
  TTransformationRun(TTrueTypeFontManager& aManager, const TTransformProgram& aProgram, bool aUseRangeSelection,
                     TSelectionTarget aTarget, std::shared_ptr<void> aOwner = nullptr);
  // A worker of the caller's making (tests stop it part way).
  TTransformationRun(std::unique_ptr<TTransformationThread> aThread, TTrueTypeFontManager& aManager,
                     const TTransformProgram& aProgram, bool aUseRangeSelection, TSelectionTarget aTarget,
                     std::shared_ptr<void> aOwner = nullptr);

  TTransformationThread& Worker() { return *fThread; }
  TProgressThreadEx& Thread() override { return *fThread; }
  bool Success() const override { return fThread->Success(); }
  TMemoryStream& Stream() override { return fThread->Stream(); }
  const TSelectedGlyphList& SelectedGlyphList() const override { return fThread->SelectedGlyphList(); }
  QString ReportText() const override { return fThread->ReportText(); }

 private:
  std::shared_ptr<void> fOwner;  // freed after the worker
  std::unique_ptr<TTransformationThread> fThread;
};

}  // namespace qm
