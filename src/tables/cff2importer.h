#pragma once
// Reads a 'CFF2' table into the document: masters at the variation regions
// of its item variation store, every glyph's charstring evaluated at each
// master (blends resolved while the charstring runs, so every master layer
// holds absolute coordinates), and the first Private DICT's hinting values
// as the font's zones and stems per primary master.
//
// The table's own small structures (INDEX, DICTs with blends, the Font DICT
// select) live in qm::cff2; the 'CFF ' classes are not used. A damaged
// header, INDEX or DICT raises Exception and fails the import; a charstring
// that cannot be run leaves that glyph's layer empty with a warning.
#include <QByteArray>
#include <QString>
#include <QVector>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/classes.streams.h"
#include "foundation/utils.exceptions.h"
#include "tables/cff.charstrings.h"
#include "variations/variations.itemstore.h"

namespace qm {

class TFontContainer;
class TFontMaster;

namespace cff2 {

struct TIndexItemInfo {
  int32_t Position = 0;  // in the INDEX's data, from 0
  int32_t Length = 0;
};

// A CFF2 INDEX: a 32-bit count, the offset size and count + 1 offsets.
class TIndex : public TObjectEx {
 public:
  // Counts, offset sizes and offsets are checked against the bytes there
  // are before anything is allocated: offSize 1 to 4, offsets from 1 on,
  // never falling, the last within the stream.
  void LoadFromStream(TStream& aStream);
  int32_t GetCount() const { return fOffsets.empty() ? 0 : int32_t(fOffsets.size()) - 1; }
  // Raises EListError outside the INDEX.
  TIndexItemInfo GetItemInfo(int32_t aIndex) const;
  TIndexItemInfo GetSubrInfo(int32_t aIndex) const { return GetItemInfo(aIndex + fBias); }
  int32_t Bias() const { return fBias; }
  const QByteArray& Data() const { return fData; }

 private:
  std::vector<uint32_t> fOffsets;
  QByteArray fData;
  int32_t fBias = 0;
};

// The operand stack of DICTs and charstrings: 1025 entries at most.
class TDictStack {
 public:
  static constexpr int32_t kCapacity = 1025;
  void Clear() { fNumberOfItems = 0; }
  int32_t Count() const { return fNumberOfItems; }
  void Push(int32_t aValue);
  void Push(double aValue);
  double PopFloat();
  // A real entry (also a blend result) raises "Stack contains float, expect Integer".
  int32_t PopInteger();
  double At(int32_t aIndex) const { return fItems[size_t(aIndex)].Value; }

 private:
  struct TEntry {
    bool IsReal = false;
    int32_t Integer = 0;
    double Value = 0;
  };
  void CheckIndex(int32_t aIndex) const;
  std::array<TEntry, kCapacity> fItems{};
  int32_t fNumberOfItems = 0;
};

// Operands and operators of a DICT or charstring.
class TDataBlock : public TObjectEx {
 public:
  ~TDataBlock() override = default;

 protected:
  // Answers true when the operator was used; false clears the stack.
  virtual bool HandleOperator(TStream& aStream, int32_t aOperator) = 0;
  // Takes n entries off the stack (all of them for n < 0), in the order
  // they were pushed.
  std::vector<double> MoveOperands(int32_t aCount);

  TDictStack fStack;
};

class TDICT : public TDataBlock {
 public:
  void LoadFromStream(TStream& aStream, int64_t aSize);
};

class TTopDICT : public TDICT {
 public:
  int32_t fCharStringINDEXOffset = 0;
  int32_t fVariationStoreOffset = 0;
  int32_t fFontDICTINDEXOffset = 0;
  int32_t fFontDICTSelectOffset = 0;

 protected:
  bool HandleOperator(TStream& aStream, int32_t aOperator) override;
};

class TFontDICT : public TDICT {
 public:
  int32_t fPrivateDICTSize = 0;
  int32_t fPrivateDICTOffset = 0;

 protected:
  bool HandleOperator(TStream& aStream, int32_t aOperator) override;
};

class TPrivateDICT : public TDICT {
 public:
  // The region count of a variation data subtable (the deltas per blended
  // value); without it, or for -1, blend takes what the stack leaves, which
  // misreads an array blended only in part.
  std::function<int32_t(int32_t aVariationStoreIndex)> RegionCount;
  TIndex fLocalSubrINDEX;
  int32_t fLocalSubrINDEXOffset = 0;
  int32_t fVariationStoreIndex = 0;
  // As stored: the delta-encoded arrays stay delta-encoded. A value's delta
  // set is kept only when every value of its array was blended.
  QVector<double> fBlueValues, fOtherBlues, fStdHW, fStdVW, fStemSnapH, fStemSnapV;
  std::vector<TDeltaSet> fBlueValueDeltas, fOtherBlueDeltas, fStdHWDeltas, fStdVWDeltas, fStemSnapHDeltas,
      fStemSnapVDeltas;
  double fBlueScale = 0.039625;
  double fBlueShift = 7;
  double fBlueFuzz = 1;

 protected:
  bool HandleOperator(TStream& aStream, int32_t aOperator) override;

 private:
  void TakeArray(QVector<double>& aValues, std::vector<TDeltaSet>& aDeltas);
  void DropPending();
  std::vector<TDeltaSet> fPendingDeltas;
  int32_t fSettled = 0;
};

class TFontDICTSelect : public TObjectEx {
 public:
  explicit TFontDICTSelect(int32_t aNumGlyphs) : fNumGlyphs(aNumGlyphs) {}
  void LoadFromStream(TStream& aStream);
  int32_t GetFontDICTIndex(int32_t aGlyphIndex) const;

 private:
  struct TRange {
    int64_t First = 0;
    int32_t FontDICTID = 0;
  };
  uint8_t fFormat = 0;
  int32_t fNumGlyphs = 0;
  std::vector<uint8_t> fMappings;
  std::vector<TRange> fRanges;
  int64_t fSentinel = 0;
};

// The charstring interpreter of one glyph at one master: blends resolve to
// the master's values, the outline is collected as contours.
class TCharString : public TDataBlock {
 public:
  const TIndex* GlobalSubrINDEX = nullptr;
  const TPrivateDICT* PrivateDICT = nullptr;
  const TItemVariationStore* ItemVariationStore = nullptr;
  const TFontMaster* FontMaster = nullptr;

  // Runs aSize bytes from the stream position; shares the operation and
  // point budgets of the Type 2 reader.
  TCFFGlyphOutline LoadFromStream(TStream& aStream, int64_t aSize);
  // What the last LoadFromStream spent, also when it failed.
  int64_t OperationsDone() const { return fOperations; }
  int64_t PointsDone() const { return fPoints; }

 protected:
  bool HandleOperator(TStream& aStream, int32_t aOperator) override;

 private:
  void Parse(TStream& aStream, int64_t aEnd);
  void CallSubroutine(const TIndex& aIndex);
  void MoveTo(double dx, double dy);
  void LineTo(double dx, double dy);
  void CurveTo(double dxa, double dya, double dxb, double dyb, double dxc, double dyc);
  void AddPoint(double x, double y, bool aOnCurve);
  void CloseContour();

  TCFFGlyphOutline fOutline;
  TCFFContour fContour;
  bool fContourOpen = false;
  double fX = 0, fY = 0;
  int32_t fSubrDepth = 0;
  int32_t fNumStems = 0;
  int32_t fVariationStoreIndex = 0;
  int64_t fOperations = 0;
  int64_t fPoints = 0;
};

}  // namespace cff2

class TCFF2Importer : public TObjectEx {
  QM_OBJECTEX(TCFF2Importer, Exception)

 public:
  explicit TCFF2Importer(TFontContainer& aFontContainer);
  ~TCFF2Importer() override;

  // Reads the table from the stream position; the document's axes and its
  // default master layers must exist.
  void LoadFromCFF2Table(TStream& aStream);

  // Spent by every glyph at every master; past it the import stops.
  TCFFFontBudget CharStringBudget;

 private:
  void ImportCharStrings();
  void ImportPrivateBlueValues();
  void ImportPrivateStems();
  // The default master first, then every other primary master.
  std::vector<TFontMaster*> HintingMasters() const;

  TFontContainer& fFontContainer;
  cff2::TTopDICT fTopDICT;
  cff2::TIndex fGlobalSubrINDEX;
  cff2::TIndex fCharStringINDEX;
  std::unique_ptr<cff2::TFontDICTSelect> fFontDICTSelect;
  cff2::TIndex fFontDICTINDEX;
  std::vector<std::unique_ptr<cff2::TPrivateDICT>> fPrivateDICTs;
  TItemVariationStore fItemVariationStore;
};

}  // namespace qm
