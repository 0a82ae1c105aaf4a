#pragma once
// The font-level actions that add glyphs: empty glyphs at a chosen place,
// glyphs for characters or for named missing members, glyphs built from
// formulas; and the per-glyph rebuild of existing glyphs from a formula.
//
// Added-glyph record (every PerformFont and RedoFont): Int32 count, then the
// Int32 glyph indexes in the order they were inserted. Removed-glyph record
// (UndoFont): Int32 count, then per glyph its Int32 index, its glyph data and
// its complete layer record.
#include <QStringList>

#include <functional>
#include <vector>

#include "actions/fontactions.outline.h"
#include "document/missingmember.h"

namespace qm {

class TIntegerList;

class TActionFontAddGlyphs : public TActionBase {
  QM_OBJECTEX(TActionFontAddGlyphs, Exception)

 public:
  using TActionBase::TActionBase;
  // Removes the recorded glyphs, keeping all their data in the inverse record.
  void UndoFont(TStream& aStreamIn, TStream& aStreamOut) override;
  // Inserts them again at their indexes.
  void RedoFont(TStream& aStreamIn, TStream& aStreamOut) override;

 protected:
  // Writes the index and selects the glyph.
  void Added(TGlyphContainer* aGlyph, TStream& aStream);
  // The added-glyph record around aInsert, which calls Added for each glyph:
  // the count is that of the glyphs added, also when aInsert raises part-way,
  // so the step undoes what happened; with none added the record is taken
  // back whole and the engine keeps no step.
  void RecordAdded(TStream& aStream, const std::function<void()>& aInsert);

 private:
  int32_t fAdded = 0;
};

class TActionFontGlyphNew : public TActionFontAddGlyphs {
  QM_OBJECTEX(TActionFontGlyphNew, Exception)

 public:
  using TActionFontAddGlyphs::TActionFontAddGlyphs;
  TInsertGlyphTarget InsertGlyphTarget = TInsertGlyphTarget::igtLast;
  int32_t Count = 1;
  void PerformFont(TStream& aStream) override;
};

class TActionFontAddCharacters : public TActionFontAddGlyphs {
  QM_OBJECTEX(TActionFontAddCharacters, Exception)

 public:
  using TActionFontAddGlyphs::TActionFontAddGlyphs;
  // The caller's: one of them is set before the run.
  const TIntegerList* CodePoints = nullptr;
  const std::vector<TMissingMember>* Members = nullptr;
  // Refuses, with a message saying how many glyphs it would add, a request
  // that takes the font past kMaxGlyphs: no font format holds more.
  bool Perform() override;
  void PerformFont(TStream& aStream) override;
  static constexpr int32_t kMaxGlyphs = 65535;
};

class TActionFontFormulaNew : public TActionFontAddGlyphs {
  QM_OBJECTEX(TActionFontFormulaNew, Exception)

 public:
  using TActionFontAddGlyphs::TActionFontAddGlyphs;
  int32_t StartIndex = 0;
  // "name=part+part", the caller's.
  const QStringList* Formulas = nullptr;
  void PerformFont(TStream& aStream) override;
};

class TActionGlyphCustomFormula : public TActionGlyphBase {
  QM_OBJECTEX(TActionGlyphCustomFormula, Exception)

 public:
  using TActionGlyphBase::TActionGlyphBase;
  // The part after "=".
  QString Formula;
  void ChangeGlyph(TGlyphContainer* aGlyph) override;
};

}  // namespace qm
