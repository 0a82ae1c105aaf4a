#pragma once
// The glyph transformer command: the dialog composes a program, a worker
// runs it behind the progress dialog, and the run becomes one undo step
// "Glyph Transformer", or is taken back at once when it failed or was
// cancelled. The dialog and the worker belong to the dialogs folder; the
// window's UI service offers them through IGlyphTransformerDialog. The three
// steps that need the manager (inserting glyphs or characters, completing
// composites) call back into TTransformerCommands from the worker.
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/classes.streams.h"

namespace qm {

class TProgressThreadEx;
class TSelectedGlyphList;
class TTransformFeatureGlyphCompleteComposites;
class TTransformFeatureGlyphInsertCharacters;
class TTransformFeatureGlyphInsertGlyphs;
class TTrueTypeFontManager;

// A prepared run of the dialog's program: the worker, not started, and what
// it hands back. Freeing it frees the worker (which dispatches the
// document's change events), then the dialog.
class ITransformationRun {
 public:
  virtual ~ITransformationRun() = default;
  virtual TProgressThreadEx& Thread() = 0;
  // The run went to its end: neither stopped nor failed.
  virtual bool Success() const = 0;
  // The undo image of the run.
  virtual TMemoryStream& Stream() = 0;
  // The selection the run ends with (the skipped glyphs when some were).
  virtual const TSelectedGlyphList& SelectedGlyphList() const = 0;
  // The report box text; empty when there is nothing to report.
  virtual QString ReportText() const = 0;
};

class IGlyphTransformerDialog {
 public:
  virtual ~IGlyphTransformerDialog() = default;
  // The transformer dialog for the manager's font, modal: null when it was
  // cancelled, else the run of its program over its range.
  virtual std::unique_ptr<ITransformationRun> ShowGlyphTransformer(TTrueTypeFontManager& aManager) = 0;
};

class TTransformerCommands {
 public:
  explicit TTransformerCommands(TTrueTypeFontManager& aManager) : fManager(aManager) {}

  // The whole command; nothing without the dialog or when it is cancelled.
  void Transform();
  // An information box with the text; none for an empty text.
  void ShowTransformReport(const QString& aText);

  // For the worker's steps (no undo; the worker records the state).
  // Adds a character with a new glyph for each code point of the step that
  // no glyph maps yet.
  void TransformGlyphInsertCharacters(const TTransformFeatureGlyphInsertCharacters& aStep);
  // Appends a glyph for each definition of the step whose name is not empty
  // and not in the font yet.
  void TransformGlyphInsertGlyphs(const TTransformFeatureGlyphInsertGlyphs& aStep);
  // Completes the composites of the range by the step's mechanism.
  void TransformCompleteComposites(const TTransformFeatureGlyphCompleteComposites& aStep,
                                   const std::vector<int32_t>& aRange);

 private:
  TTrueTypeFontManager& fManager;
};

}  // namespace qm
