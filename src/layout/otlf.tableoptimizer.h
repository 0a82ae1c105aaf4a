#pragma once
// The packer through which every writer of layout tables stores the tables
// below the one it writes: the writer puts a placeholder into each offset
// field, the packer keeps the child table as an entry and, in ProcessAll,
// places every entry behind the written data, shares equal ones and patches
// the offsets, checking that each fits its field.
//
// Tables that hold offsets themselves (recursive entries) are shared when
// they are stored and equal to an earlier one. Plain tables are shared by
// placement when FontExportCompressOTLF is on: each overlaps as much as it can
// with the end of what was placed before, and one that occurs there whole is
// not copied at all. Packing depends only on the content and the order of the
// store calls.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "fontdata/fontdata.types.h"
#include "foundation/classes.streams.h"
#include "foundation/utils.exceptions.h"

namespace qm {

class TAnchorClass;
class TGlyphClass;
class TGlyphCore;
class TMarkBaseSetAnchorPairList;
class TOTGPOSAnchor;
class TOTGPOSAnchorList;
class TOpenTypeCoverageTable;
class TOpenTypeFeatureSet;
class TVarAnchorSet;
class TOTClassDef;
class TGSUBSimpleItem;
class TGSUBSimpleReferenceList;
class TOpenTypeFeature;
class TOpenTypeFeatureVariation;

// The layout writers' field helpers: a big-endian 16-bit value at the end of
// aBlock, and a count that must fit 16 bits (raises naming aWhat when not).
inline void PutBigEndianWord(QByteArray& aBlock, uint16_t aValue) {
  aBlock.append(char(aValue >> 8));
  aBlock.append(char(aValue & 0xFF));
}
uint16_t CheckedWordCount(size_t aCount, const char* aWhat);

struct TDeltaSetIndex;

QM_DECLARE_EXCEPTION(TableOptimizerOffsetException, Exception)

namespace tableoptimizer {
// What a store operation answers for the offset field until ProcessAll
// overwrites it.
inline constexpr uint16_t kPlaceholder16 = 0x7337;
inline constexpr uint32_t kPlaceholder32 = 0x19730810;
// The bytes of a VariationIndex table.
QByteArray VariationIndexBytes(const TDeltaSetIndex& aIndex);
}  // namespace tableoptimizer

// What an overflow message names as the place of the entries stored while
// it is the packer's context: a text, or what makes it. Only an overflow
// reads it, so a writer passes the maker and the text is made on that read.
class TTableOptimizerContext {
 public:
  explicit TTableOptimizerContext(QString aText) : fText(std::move(aText)) {}
  explicit TTableOptimizerContext(std::function<QString()> aMake) : fMake(std::move(aMake)) {}

  const QString& Text() const;

 private:
  mutable std::function<QString()> fMake;
  mutable QString fText;
};

// One stored table. A plain entry keeps its bytes: a short table (an
// anchor, a VariationIndex) in the entry itself, where a block of its own
// and its shared count cost more than the table.
class TTableOptimizerBase : public TObjectEx {
 public:
  explicit TTableOptimizerBase(TOffsetFormat aOffsetFormat) : fOffsetFormat(aOffsetFormat) {}

  // Valid while the entry lives and its bytes are not set again.
  QByteArrayView Bytes() const {
    return fInlineSize ? QByteArrayView(fInline, fInlineSize) : QByteArrayView(fStoredBytes);
  }
  void SetBytes(const QByteArray& aBytes);
  void SetBytes(const char* aData, int64_t aSize);
  TOffsetFormat OffsetFormat() const { return fOffsetFormat; }
  // Where the offset field that refers to this entry stands.
  int64_t Position() const { return fPosition; }
  // The entry's own place once it is placed.
  int64_t Offset() const { return fOffset; }
  // The earlier equal entry whose place this one takes.
  TTableOptimizerBase* Use() const { return fUse; }
  void SetUse(TTableOptimizerBase* aEntry);
  // True until the entry is written, placed or shared.
  bool RegularCandidate() const { return fRegularCandidate; }
  // The packer's context when the entry was stored or taken.
  const QString& Context() const;
  // Where this entry's bytes, or those of the entry it shares, stand.
  int64_t Target() const;
  bool Placed() const { return fPlaced; }

  // The same bytes.
  virtual bool Matches(const TTableOptimizerBase& aEntry) const;
  virtual bool IsRecursive() const { return false; }

 protected:
  friend class TTableOptimizer;
  friend class TTableOptimizerRecursive;
  friend class TTableOptimizerRefs;
  friend class TTableOptimizerAnchorTable;

  static constexpr int kInline = 8;
  QByteArray fStoredBytes;
  char fInline[kInline];
  uint8_t fInlineSize = 0;
  TOffsetFormat fOffsetFormat;
  int64_t fPosition = 0;
  // The start of the referring table; without one the packer's Offset.
  int64_t fSubOffset = 0;
  bool fHasBase = false;
  int64_t fOffset = 0;
  TTableOptimizerBase* fUse = nullptr;
  bool fRegularCandidate = true;
  bool fPlaced = false;
  bool fResolved = false;
  // Made as the child of another entry: it stands behind its parent.
  bool fChild = false;
  // Owned by the packer that holds the entry; null for none.
  const TTableOptimizerContext* fContext = nullptr;
};

// An entry whose table holds offsets to other entries: it writes itself when
// the packer places it, with placeholders for its children, and tells each
// child where its offset field and its base stand.
class TTableOptimizerRecursive : public TTableOptimizerBase {
 public:
  TTableOptimizerRecursive(TOffsetFormat aOffsetFormat, bool aComplex)
      : TTableOptimizerBase(aOffsetFormat), fComplex(aComplex) {}

  bool Complex() const { return fComplex; }
  bool IsRecursive() const override { return true; }
  // Writes at the stream's position, which becomes the entry's Offset.
  void SaveToStream(TStream& aStream);

  virtual void WriteContent(TStream& aStream) = 0;
  // Structural equality.
  virtual bool SameEx(const TTableOptimizerRecursive& aEntry) const = 0;
  // The entries stored for this one, freed with it when it is shared.
  virtual const std::vector<TTableOptimizerBase*>& Children() const;
  // The entry is shared and its children are freed: it drops every pointer
  // to them.
  virtual void ForgetChildren() {}

 protected:
  // Records the child's field and base and writes its placeholder.
  static void WriteChildOffset(TStream& aStream, TTableOptimizerBase* aChild, int64_t aBase);

 private:
  bool fComplex;
};

// A count, then one offset per child, each of the child's own width.
class TTableOptimizerRefs : public TTableOptimizerRecursive {
 public:
  explicit TTableOptimizerRefs(TOffsetFormat aOffsetFormat) : TTableOptimizerRecursive(aOffsetFormat, false) {}

  std::vector<TTableOptimizerBase*>& BaseRefs() { return fBaseRefs; }
  const std::vector<TTableOptimizerBase*>& Children() const override { return fBaseRefs; }
  void ForgetChildren() override { fBaseRefs.clear(); }
  void WriteContent(TStream& aStream) override;
  // The same kind, the same number of children, each matching.
  bool SameEx(const TTableOptimizerRecursive& aEntry) const override;

 private:
  std::vector<TTableOptimizerBase*> fBaseRefs;  // owned by the packer
};

// A LigatureSet: its children are the Ligature tables.
class TTableOptimizerLigatureSet : public TTableOptimizerRefs {
 public:
  using TTableOptimizerRefs::TTableOptimizerRefs;
};

// An Anchor table in format 3: the coordinates and a VariationIndex table
// for each coordinate that varies.
class TTableOptimizerAnchorFmt3 : public TTableOptimizerRecursive {
 public:
  TTableOptimizerAnchorFmt3(TOffsetFormat aOffsetFormat, int16_t aX, int16_t aY)
      : TTableOptimizerRecursive(aOffsetFormat, false), fXCoord(aX), fYCoord(aY) {}

  // Either may be null (a NULL device offset).
  void SetVariations(TTableOptimizerBase* aX, TTableOptimizerBase* aY);
  void WriteContent(TStream& aStream) override;
  // The same coordinates and byte-identical VariationIndex tables.
  bool SameEx(const TTableOptimizerRecursive& aEntry) const override;
  const std::vector<TTableOptimizerBase*>& Children() const override { return fDevices; }
  void ForgetChildren() override;

 private:
  int16_t fXCoord, fYCoord;
  TTableOptimizerBase* fVariationX = nullptr;  // owned by the packer
  TTableOptimizerBase* fVariationY = nullptr;  // owned by the packer
  std::vector<TTableOptimizerBase*> fDevices;
  // The devices' bytes, compared by SameEx: they outlive the devices.
  std::optional<QByteArray> fBytesX, fBytesY;
};

// A CaretValue in format 3: the coordinate and its VariationIndex table.
class TTableOptimizerCaretFmt3 : public TTableOptimizerRecursive {
 public:
  // aVariation is not null.
  TTableOptimizerCaretFmt3(TOffsetFormat aOffsetFormat, int16_t aCoord, TTableOptimizerBase* aVariation)
      : TTableOptimizerRecursive(aOffsetFormat, false),
        fCoord(aCoord),
        fDevices{aVariation},
        fBytes(aVariation->Bytes().toByteArray()) {}

  void WriteContent(TStream& aStream) override;
  bool SameEx(const TTableOptimizerRecursive& aEntry) const override;
  const std::vector<TTableOptimizerBase*>& Children() const override { return fDevices; }
  void ForgetChildren() override { fDevices.clear(); }

 private:
  int16_t fCoord;
  std::vector<TTableOptimizerBase*> fDevices;  // the one VariationIndex table, owned by the packer
  // Its bytes, compared by SameEx: they outlive the device.
  QByteArray fBytes;
};

// One mark of a MarkArray: the glyph, the anchor class it attaches by, that
// class's number in the subtable (-1 when the subtable lacks it) and the
// glyph's anchors of the class (none: it attaches at (0, 0)).
struct TMarkRecord {
  const TGlyphCore* Glyph = nullptr;
  const TAnchorClass* AnchorClass = nullptr;
  int32_t AnchorClassId = -1;
  const TVarAnchorSet* Anchors = nullptr;
  // The same glyph and class number with the same anchors on every master,
  // whichever anchor class holds them: subtables read from a font each
  // have classes of their own.
  bool operator==(const TMarkRecord& aOther) const;
};

// The tables whose children are anchors (or carets) of the glyphs: each
// compares the glyphs and classes it was made of before any child is
// stored, so an equal table stores none. A null child is a NULL offset.
class TTableOptimizerAnchorTable : public TTableOptimizerRecursive {
 public:
  explicit TTableOptimizerAnchorTable(TOffsetFormat aOffsetFormat) : TTableOptimizerRecursive(aOffsetFormat, true) {}

  std::vector<TTableOptimizerBase*>& BaseRefs() { return fBaseRefs; }
  const std::vector<TTableOptimizerBase*>& Children() const override { return fBaseRefs; }
  void ForgetChildren() override { fBaseRefs.clear(); }

 protected:
  // The children's offsets in order, from this table's start.
  void WriteRefs(TStream& aStream);

  std::vector<TTableOptimizerBase*> fBaseRefs;  // owned by the packer
};

// MarkArray: markCount, then per mark its class and the offset of its anchor.
class TTableOptimizerMarkArrayTable : public TTableOptimizerAnchorTable {
 public:
  TTableOptimizerMarkArrayTable(TOffsetFormat aOffsetFormat, std::vector<TMarkRecord> aRecords)
      : TTableOptimizerAnchorTable(aOffsetFormat), fRecords(std::move(aRecords)) {}

  const std::vector<TMarkRecord>& Records() const { return fRecords; }
  void WriteContent(TStream& aStream) override;
  // The same marks with the same anchor classes and class numbers.
  bool SameEx(const TTableOptimizerRecursive& aEntry) const override;

 private:
  std::vector<TMarkRecord> fRecords;
};

// BaseArray (or Mark2Array): baseCount, then the anchor offsets glyph by
// glyph, class by class.
class TTableOptimizerBaseArrayTable : public TTableOptimizerAnchorTable {
 public:
  TTableOptimizerBaseArrayTable(TOffsetFormat aOffsetFormat, std::vector<const TGlyphCore*> aGlyphs,
                                std::vector<const TAnchorClass*> aRefAnchors)
      : TTableOptimizerAnchorTable(aOffsetFormat), fGlyphs(std::move(aGlyphs)), fRefAnchors(std::move(aRefAnchors)) {}

  void WriteContent(TStream& aStream) override;
  // The same glyphs and the same anchor classes.
  bool SameEx(const TTableOptimizerRecursive& aEntry) const override;

 private:
  std::vector<const TGlyphCore*> fGlyphs;
  std::vector<const TAnchorClass*> fRefAnchors;
};

// LigatureAttach: componentCount, then the anchor offsets component by
// component, class by class.
class TTableOptimizerLigatureAttach : public TTableOptimizerAnchorTable {
 public:
  TTableOptimizerLigatureAttach(TOffsetFormat aOffsetFormat, int32_t aComponentCount,
                                std::vector<const TVarAnchorSet*> aInternalList)
      : TTableOptimizerAnchorTable(aOffsetFormat),
        fComponentCount(aComponentCount),
        fInternalList(std::move(aInternalList)) {}

  void WriteContent(TStream& aStream) override;
  // The same component count and, class by class, equal anchors on every
  // master (or no anchors on both sides).
  bool SameEx(const TTableOptimizerRecursive& aEntry) const override;

 private:
  int32_t fComponentCount;
  std::vector<const TVarAnchorSet*> fInternalList;  // per class, null without anchors
};

// LigGlyph of GDEF: caretCount, then one offset per CaretValue.
class TTableOptimizerLigatureGlyph : public TTableOptimizerAnchorTable {
 public:
  TTableOptimizerLigatureGlyph(TOffsetFormat aOffsetFormat, const TVarAnchorSet* aVarAnchorSet);

  void WriteContent(TStream& aStream) override;
  // The same carets on the same masters, as they are written: the valid
  // anchors of each layer in caret order.
  bool SameEx(const TTableOptimizerRecursive& aEntry) const override;
  // The caret order of a layer's anchors: the valid ones by increasing X,
  // or as they stand when one names a contour point; anchor indexes.
  static std::vector<int32_t> CaretOrder(const TOTGPOSAnchorList& aAnchors);

 private:
  struct TCaretKey {
    const void* Master;
    std::vector<std::pair<int16_t, int32_t>> Carets;  // coordinate, contour point
    bool operator==(const TCaretKey&) const = default;
  };
  std::vector<TCaretKey> fKey;
};

// Where a packer's entries live until no packer holds any of them: plain
// entries in blocks, one heap object each for the others. A packer that
// takes entries of another keeps that one's store as well.
class TTableOptimizerStore {
 public:
  TTableOptimizerStore() = default;
  ~TTableOptimizerStore();
  TTableOptimizerStore(const TTableOptimizerStore&) = delete;
  TTableOptimizerStore& operator=(const TTableOptimizerStore&) = delete;

  TTableOptimizerBase* NewPlain(TOffsetFormat aOffsetFormat);
  TTableOptimizerBase* Keep(std::unique_ptr<TTableOptimizerBase> aEntry);

 private:
  static constexpr size_t kBlock = 64;
  struct TBlock {
    alignas(TTableOptimizerBase) unsigned char Bytes[kBlock * sizeof(TTableOptimizerBase)];
  };
  std::vector<std::unique_ptr<TBlock>> fBlocks;
  size_t fUsed = kBlock;  // in the last block
  std::vector<std::unique_ptr<TTableOptimizerBase>> fOthers;
};

// One Ligature table as the packer writes it.
struct TLigatureGlyphs {
  uint16_t LigatureGlyph = 0;
  // Every component, the first (covered) one included.
  std::vector<uint16_t> Components;
};

class TTableOptimizer : public TObjectEx {
  QM_OBJECTEX(TTableOptimizer, Exception)

 public:
  // aStream is the destination; without one the packer takes parts from any
  // stream. aOffset is the default base of offsets.
  explicit TTableOptimizer(TStream* aStream = nullptr, int64_t aOffset = 0);
  ~TTableOptimizer() override;
  TTableOptimizer(const TTableOptimizer&) = delete;
  TTableOptimizer& operator=(const TTableOptimizer&) = delete;

  int64_t Offset() const { return fOffset; }
  void SetOffset(int64_t aOffset) { fOffset = aOffset; }
  // The base of the entries stored from now on: the start of the subtable
  // being written; 0 stands for Offset.
  int64_t SubOffset() const { return fSubOffset; }
  void SetSubOffset(int64_t aSubOffset) { fSubOffset = aSubOffset; }
  // Names the lookup and subtable being written in an overflow message, for
  // the entries stored from now on. The maker is called only when a message
  // needs the text, while the packer is processed: what it reads must live
  // as long.
  const QString& Context() const;
  void SetContext(const QString& aContext);
  void SetContext(std::function<QString()> aMake);
  // Places everything but patches no offset and checks no limit.
  bool DummyMode() const { return fDummyMode; }
  void SetDummyMode(bool aDummyMode) { fDummyMode = aDummyMode; }

  int32_t Count() const { return int32_t(fEntries.size()); }
  TTableOptimizerBase* Entry(int32_t aIndex) const;

  // Each store operation takes the stream the caller writes, the position of
  // the offset field and its width, and answers the value to put there now.
  // A plain table of these bytes.
  uint32_t OptStoreTable(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat, const QByteArray& aBytes);
  uint32_t OptStoreCoverage(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                            const TOpenTypeCoverageTable& aCoverage);
  uint32_t OptStoreClassDefinition(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                                   TOTClassDef& aClassDef);
  // A VariationIndex table: deltaSetOuterIndex, deltaSetInnerIndex,
  // deltaFormat 0x8000.
  uint32_t OptStoreVariationIndex(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                                  const TDeltaSetIndex& aIndex);
  // A Sequence or AlternateSet: a glyph count, then the glyphs.
  uint32_t OptStoreGlyphArray(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                              const std::vector<uint16_t>& aGlyphs);
  // A LigatureSet with one Ligature table per entry, in order; equal sets
  // are stored once.
  uint32_t OptStoreLigatureSetGlyphs(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                                     const std::vector<TLigatureGlyphs>& aLigatures);
  // A Sequence: glyphCount = the rule's output positions, then the first
  // glyph of each (0 for an empty class).
  uint32_t OptStoreSequence(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                            const TGSUBSimpleItem& aItem);
  // An AlternateSet: every glyph of every output class, position by position.
  uint32_t OptStoreAlternateSet(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                                const TGSUBSimpleItem& aItem);
  // A LigatureSet of the rules: ligatureGlyph = the first glyph of the first
  // output class, the components the first glyphs of the input classes. A
  // rule without an output position raises the list's index error.
  uint32_t OptStoreLigatureSet(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                               const TGSUBSimpleReferenceList& aItems);
  // The anchor of the glyph for the class and side, component
  // aComponentIndex of the default master: format 1 (format 2 with a contour
  // point), or in a variable font format 3 with the deltas stored in the
  // set's item variation store. Without an anchor, aAllowNull stores
  // nothing and answers 0; otherwise an anchor at (0, 0) is stored.
  uint32_t OptStoreAnchorEx(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                            const TOpenTypeFeatureSet& aFeatureSet, const TGlyphCore* aGlyph,
                            const TAnchorClass* aAnchorClass, bool aMark, int32_t aComponentIndex, bool aAllowNull);
  // The same for the glyph's set of the class and side, found by the caller
  // (null: the glyph has none): a caller that stores every class of a glyph
  // looks its sets up once.
  uint32_t OptStoreAnchorSet(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                             const TOpenTypeFeatureSet& aFeatureSet, const TVarAnchorSet* aSet,
                             int32_t aComponentIndex, bool aAllowNull);
  // The bytes OptStoreAnchorEx stores for the anchor, found without storing
  // it: 0 for a NULL offset, -1 for one that may vary (format 3, whose
  // deltas enter the item variation store as it is stored).
  static int64_t AnchorSize(const TOpenTypeFeatureSet& aFeatureSet, const TGlyphCore* aGlyph,
                            const TAnchorClass* aAnchorClass, bool aMark, int32_t aComponentIndex, bool aAllowNull);
  // The same for a set found by the caller (null: none).
  static int64_t AnchorSetSize(const TOpenTypeFeatureSet& aFeatureSet, const TVarAnchorSet* aSet,
                               int32_t aComponentIndex, bool aAllowNull);
  // A MarkArray of the glyphs, each with the anchor class aPairs gives it
  // and that class's position in aRefAnchors; a mark without its anchor
  // attaches at (0, 0).
  uint32_t OptStoreMarkArray(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                             const TOpenTypeFeatureSet& aFeatureSet, const TMarkBaseSetAnchorPairList& aPairs,
                             const std::vector<TGlyphCore*>& aGlyphs,
                             const std::vector<TAnchorClass*>& aRefAnchors);
  // A BaseArray (Mark2Array) of the glyphs' base anchors for the classes;
  // an anchor a glyph lacks is a NULL offset.
  uint32_t OptStoreBaseArray(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                             const TOpenTypeFeatureSet& aFeatureSet, const std::vector<TGlyphCore*>& aGlyphs,
                             const std::vector<TAnchorClass*>& aRefAnchors);
  // The LigatureAttach of a ligature: its components in use (never fewer
  // than its anchors name), per component the base anchor of each class or
  // a NULL offset.
  uint32_t OptStoreLigatureAttach(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                                  const TOpenTypeFeatureSet& aFeatureSet, const TGlyphCore* aGlyph,
                                  const std::vector<TAnchorClass*>& aAnchorClasses);
  // The LigGlyph of a glyph's caret anchors: the valid anchors of the
  // default master in increasing X order (file order when one names a
  // contour point), each a CaretValue of format 1, 2 (contour point) or, in
  // a variable font, 3.
  uint32_t OptStoreLigatureGlyph(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat,
                                 const TOpenTypeFeatureSet& aFeatureSet, const TVarAnchorSet& aVarAnchorSet);
  // The same at the stream's position, the 16-bit field written too.
  void OptStoreInstantCoverage(TStream& aStream, const TOpenTypeCoverageTable& aCoverage);
  void OptStoreInstantClassDefinition(TStream& aStream, TOTClassDef& aClassDef);
  // The ConditionSet of a feature variation (32-bit field): one Condition
  // table per condition, equal sets stored once.
  uint32_t OptStoreFeatVarConditionSet(TStream& aStream, int64_t aPosition,
                                       const TOpenTypeFeatureVariation& aVariation);
  // The FeatureTableSubstitution of a feature variation (32-bit field), its
  // substitutions sorted and freed of duplicates first; one that replaces
  // the same features by the same tables as an earlier one is stored once.
  uint32_t OptStoreFeatVarFeatureSubst(TStream& aStream, int64_t aPosition, TOpenTypeFeatureVariation& aVariation);

  // For the store operations of the table kinds: a new entry for the field
  // at aPosition, owned by the packer.
  template <class T, class... A>
  T* AddEntry(TStream& aStream, int64_t aPosition, TOffsetFormat aOffsetFormat, A&&... aArgs) {
    CheckStream(aStream);
    T* result;
    if constexpr (std::is_same_v<T, TTableOptimizerBase> && sizeof...(A) == 0)
      result = fStore->NewPlain(aOffsetFormat);
    else
      result = static_cast<T*>(fStore->Keep(std::make_unique<T>(aOffsetFormat, std::forward<A>(aArgs)...)));
    Adopt(result, aPosition);
    return result;
  }
  // A plain child of a recursive entry; its field and base are set when the
  // parent writes itself.
  TTableOptimizerBase* AddChild(TTableOptimizerRefs* aParent, TOffsetFormat aOffsetFormat, const QByteArray& aBytes);
  // The same for a parent that keeps its children itself.
  TTableOptimizerBase* AddChild(TOffsetFormat aOffsetFormat, const QByteArray& aBytes);
  TTableOptimizerBase* AddChild(TOffsetFormat aOffsetFormat, const char* aData, int64_t aSize);
  // Shares the entry with the first earlier equal one, freeing the children
  // stored for it; answers whether it did. An earlier entry already placed
  // before the new one's base is never taken: its offset would be negative.
  bool ShareRecursive(TTableOptimizerRecursive* aEntry);
  static uint32_t Placeholder(TOffsetFormat aOffsetFormat);

  // Places every entry not yet placed behind the destination's data and
  // patches the offsets; raises TableOptimizerOffsetException when one does
  // not fit its field. The stream is left at its end.
  void ProcessAll(TStream& aStreamDest, int64_t aOffset = 0);
  // Forgets every entry: later ones are not compared with earlier ones.
  void ClearFull();
  // The bytes ProcessAll would append. Every entry is left as it was
  // stored, so the packer can still be processed or its entries taken.
  int64_t StreamSize();
  // Takes over entries aFirst up to aLast (not included) of aFrom, which
  // its store calls made for one subtable written at the start of a stream
  // of its own (aFrom's Offset 0), as if those calls were made here for the
  // same bytes written at aShift, with SubOffset aShift and this packer's
  // Context. Takes nothing and answers false when a table among them that
  // aFrom did not share equals one stored here: the calls made here would
  // have shared it. aFrom keeps empty places for the entries taken, raises
  // when asked for them again and is never processed after. The entries
  // stay in aFrom's store, which this packer keeps alive: either may be
  // freed first.
  bool TakeEntries(TTableOptimizer& aFrom, int32_t aFirst, int32_t aLast, int64_t aShift);

 private:
  void CheckStream(TStream& aStream) const;
  // Raises when another packer took entries of this one.
  void CheckWhole() const;
  // An anchor entry that its parent will position (null with aAllowNull
  // and no anchor).
  TTableOptimizerBase* NewAnchor(const TOpenTypeFeatureSet& aFeatureSet, const TVarAnchorSet* aSet,
                                 int32_t aComponentIndex, bool aAllowNull);
  // A plain or format-3 table for one anchor.
  TTableOptimizerBase* NewAnchorTable(const TOpenTypeFeatureSet& aFeatureSet, const TVarAnchorSet* aSet,
                                      const TOTGPOSAnchor& aAnchor, int32_t aComponentIndex);
  TTableOptimizerBase* NewCaret(const TOpenTypeFeatureSet& aFeatureSet, const TVarAnchorSet& aSet,
                                const TOTGPOSAnchor& aAnchor, int32_t aComponentIndex);
  // A plain child entry without bytes yet.
  TTableOptimizerBase* NewChild(TOffsetFormat aOffsetFormat);
  // Takes a child entry; a recursive one joins the recursive list.
  TTableOptimizerBase* AdoptChild(std::unique_ptr<TTableOptimizerBase> aEntry);
  // Positions an entry made as a child at the field and the packer's base.
  void PlaceAt(TTableOptimizerBase* aEntry, int64_t aPosition, TOffsetFormat aOffsetFormat);
  void Adopt(TTableOptimizerBase* aEntry, int64_t aPosition);
  void PlacePlain(TStream& aDest, bool aCompress);
  // Patches the entry's field: in aData (the bytes of aDest, aSize of them)
  // when it lies there, else through the stream, which clears aData.
  void StoreOffset(TStream& aDest, TTableOptimizerBase& aEntry, bool aCompress, uint8_t*& aData, int64_t aSize);
  int64_t BaseOf(const TTableOptimizerBase& aEntry) const;
  void RemoveEntry(TTableOptimizerBase* aEntry);

  // The entries in store order; a taken one leaves a null place behind.
  std::vector<TTableOptimizerBase*> fEntries;
  // Owns what this packer made; the stores of the packers it took from
  // keep the entries it took.
  std::shared_ptr<TTableOptimizerStore> fStore = std::make_shared<TTableOptimizerStore>();
  std::vector<std::shared_ptr<TTableOptimizerStore>> fTakenStores;
  // Another packer took some of the entries.
  bool fGaveEntries = false;
  std::vector<TTableOptimizerRecursive*> fRecursiveRefs;
  TStream* fStreamDest;
  int64_t fOffset;
  int64_t fSubOffset = 0;
  bool fDummyMode = false;
  // Every context set, for the entries that name them; the last is current.
  std::vector<std::unique_ptr<TTableOptimizerContext>> fContexts;
  const TTableOptimizerContext* fContext = nullptr;
};

}  // namespace qm
