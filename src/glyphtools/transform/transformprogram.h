#pragma once
// A transformation program: an ordered, owning list of steps, stored as a
// transform script (UTF-8 XML with a byte-order mark, root "DATA" holding
// "TransformScript"), and its run over a glyph range.
//
// The run is the model side of the glyph transformer's worker: per step it
// builds the dependency plan, resets the step, saves each glyph once through
// the caller's undo hook and performs the step in plan order; it replaces
// the range for the two range steps and leaves the steps that need the font
// manager (inserting glyphs or characters, completing composites) to the
// caller's hook, or lists them as not run. It raises no user-interface work,
// so it may run on the worker's thread.
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "fontdata/fontdata.types.h"
#include "foundation/utils.exceptions.h"
#include "glyphtools/transform/transformfeature.h"

namespace qm {

class TBaseLayer;
class TFontContainer;
class TGlyphContainer;

QM_DECLARE_EXCEPTION(ETransformProgram, Exception)

// ---- the catalogue
// A new step of the kind with its defaults; null for fNone and unknown values.
std::unique_ptr<TBaseTransformFeature> CreateTransformFeature(TFeature aFeature);
// By element name, ignoring ASCII case; null for a name of no kind.
std::unique_ptr<TBaseTransformFeature> CreateTransformFeature(const QString& aElementName);
// The element name of a kind; empty for fNone.
QString TransformFeatureElementName(TFeature aFeature);

class TTransformProgram {
 public:
  TTransformProgram() = default;
  TTransformProgram(const TTransformProgram&) = delete;
  TTransformProgram& operator=(const TTransformProgram&) = delete;

  int Count() const { return int(fSteps.size()); }
  // Raises EListError outside 0 .. Count() - 1.
  TBaseTransformFeature* Get(int aIndex) const;
  void Add(std::unique_ptr<TBaseTransformFeature> aStep);
  void Clear() { fSteps.clear(); }
  // The step taken out at aCurIndex is inserted at aNewIndex.
  void Move(int aCurIndex, int aNewIndex);
  // The first occurrence; a step not in the program is ignored.
  void Remove(const TBaseTransformFeature* aStep);

  QString ToXMLString() const;
  // Replaces the file; errors of writing propagate.
  void SaveToFile(const QString& aFileName) const;
  // Replaces the steps by those of the file. A file that cannot be read or
  // parsed raises with the steps empty; a bad setting raises with the steps
  // read before it kept.
  void LoadFromFile(const QString& aFileName);
  // The same from the bytes of a script.
  void LoadFromBytes(const QByteArray& aBytes, const QString& aSourceName = QString());

 private:
  std::vector<std::unique_ptr<TBaseTransformFeature>> fSteps;
};

// ---- running a program

struct TTransformRunOptions {
  // The starting range, in selection order.
  std::vector<int32_t> Range;
  // What the steps work on: the active layer (ActiveLayer), all master layers
  // or the visible ones.
  TSelectionTarget Target = TSelectionTarget::stAllLayers;
  const TBaseLayer* ActiveLayer = nullptr;
  // Before the first change of each glyph in the run.
  std::function<void(TGlyphContainer& aGlyph)> BeforeGlyphChange;
  // The steps that need the font manager (insert glyphs, insert characters,
  // complete composites): the hook runs them and sets the range they leave.
  // Without it they are reported as not run.
  std::function<void(const TBaseTransformFeature& aStep, std::vector<int32_t>& aRange)> WorkerStep;
  // Before each glyph of a step performed glyph by glyph: the step's place
  // in the program, the glyph's place in the step's order and the number of
  // glyphs in the range. Runs before the stop flag is checked.
  std::function<void(int aStep, int aPosition, int aRangeCount)> Progress;
  // Checked before each step and between glyphs; a set flag stops the run.
  const std::atomic<bool>* Cancel = nullptr;
};

struct TTransformRunResult {
  // The report lines, in step order.
  QStringList Lines;
  // Every glyph a step skipped, in order of skipping, without repeats.
  std::vector<int32_t> SkippedGlyphs;
  // The range the program ends with.
  std::vector<int32_t> Range;
  bool Stopped = false;
  // The angle of the program's last italic step when it asks for the font's
  // italic angle to follow (the caller applies it after a complete run).
  std::optional<double> ItalicAngle;
  // The message box text: every line, then the note on the selection.
  QString MessageText() const;
};

// Changes the document inside update and mutation brackets of its own. A
// worker thread holds the outer ones, so that the listeners hear of the
// changes when it closes them, not on its thread.
TTransformRunResult RunTransformProgram(TFontContainer& aFont, const TTransformProgram& aProgram,
                                        const TTransformRunOptions& aOptions);

// The report lines of a step's skipped glyphs (12 names at most, then
// "and %d more"), appended to aLines; the glyphs join aSkipped.
void AddSkippedReport(TFontContainer& aFont, const TBaseTransformFeature& aStep, QStringList& aLines,
                      std::vector<int32_t>& aSkipped);

}  // namespace qm
