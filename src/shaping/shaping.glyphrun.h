#pragma once
// A glyph run's script segments and the shaped glyphs they own: each glyph's
// character, shaping state, adjustments and links; the segment's walks, the
// navigation the lookups use, the recorders that apply and log a lookup's
// result, and the run that numbers the trace and holds the break point.
#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.scripttags.h"
#include "fontdata/fontdata.types.h"
#include "fontdata/otspec.features.h"
#include "fontdata/types.mapping.h"
#include "foundation/utils.exceptions.h"
#include "outline/fontcore.h"
#include "outline/glyphcore.h"
#include "shaping/shaping.debug.h"
#include "shaping/shaping.font.h"
#include "shaping/shaping.normalizer.h"
#include "shaping/shaping.recycler.h"
#include "shaping/shaping.shaper.h"

namespace qm {

class TBaseLayer;
class TBaseLayerInstance;
class TFontMaster;
class TFontCore;
class TMetricsInstance;
class TGlyphClass;
class TGlyphCore;
class TGlyphRun;
class TGlyphLayerNew;
class TLayerInstance;
class TOTGPOSValue;
class TScriptSegment;
class IShapingText;
class TSmartChar;
class TUnicodeMapping;
class TVariationMetrics;

// How a run is laid out: horizontal lines from the top, or columns from
// the right (top to bottom) or from the left.
enum class TWritingMode : uint8_t { wmHorizontalTB, wmVerticalRL, wmVerticalLR };
QM_ENUM_LAST(TWritingMode, wmVerticalLR)
// The alignment of a paragraph (in columns: left stands for top).
enum class TLeftRight : uint8_t { taLeftJustify, taRightJustify };
QM_ENUM_LAST(TLeftRight, taRightJustify)

// What a record takes from its glyph alone, at its segment's layer: the
// glyph's preferred code point with its Unicode data, its class, and the
// layer shown with its metrics. A glyph that needs an instance of its own
// there (NeedsInstance) gets it from SetGlyph, record by record.
struct TGlyphRecordFacts {
  int32_t CodePoint = -1;
  uint32_t Number = 0;  // the glyph's number (TScriptSegment::GlyphNumber)
  const TUnicodeMapping* Mapping = nullptr;
  TGlyphOpenTypeType OTType = TGlyphOpenTypeType::gotUnassigned;
  bool NeedsInstance = false;
  TGlyphLayerNew* ShownLayer = nullptr;
  int32_t XPlacementVal = 0;
  int32_t LeftSideBearing = 0;
  int32_t AdvanceWidth = 0;
};

// An attachment's anchors in font units: the base glyph's (for a cursive
// attachment the previous glyph's exit) and the attaching glyph's (its
// entry).
struct TAttachAnchors {
  TPoint Base;
  TPoint Attaching;
  TPoint Diff() const { return TPoint{Base.X - Attaching.X, Base.Y - Attaching.Y}; }
};

// One shaped glyph.
class TGlyphPositioning final : public TObjectEx {
  QM_OBJECTEX(TGlyphPositioning, Exception)

 public:
  QM_RECYCLED_ALLOCATION
  // A bare record (no segment, no glyph).
  TGlyphPositioning();
  TGlyphPositioning(TScriptSegment* aScriptSegment, TGlyphCore* aGlyph, TSmartChar* aSmartChar,
                    int32_t aOriginalCodepoint);
  // The same with the code point's Unicode data already looked up (nil for none).
  TGlyphPositioning(TScriptSegment* aScriptSegment, TGlyphCore* aGlyph, TSmartChar* aSmartChar,
                    int32_t aOriginalCodepoint, const TUnicodeMapping* aMapping);
  // The same with the joining type too, as JoiningTypeOf gives it.
  TGlyphPositioning(TScriptSegment* aScriptSegment, TGlyphCore* aGlyph, TSmartChar* aSmartChar,
                    int32_t aOriginalCodepoint, const TUnicodeMapping* aMapping, TOpenTypeJoiningTypes aJoiningType);
  // The joining type a record of the code point takes (aMapping: its
  // Unicode data, nil for none); undefined without Arabic shaping data.
  static TOpenTypeJoiningTypes JoiningTypeOf(int32_t aCodePoint, const TUnicodeMapping* aMapping);
  // Replaces or joins aOrg: its smart character, category, joining type,
  // bidi class and shaper state; the new glyph's preferred code point.
  TGlyphPositioning(TScriptSegment* aScriptSegment, TGlyphCore* aGlyph, const TGlyphPositioning* aOrg);
  // The same from aGlyph's facts at the segment's layer (aOrg not nil).
  TGlyphPositioning(TScriptSegment* aScriptSegment, TGlyphCore* aGlyph, const TGlyphPositioning* aOrg,
                    const TGlyphRecordFacts& aFacts);
  // The facts SetGlyph and the copy above work out for aGlyph in aScriptSegment.
  static TGlyphRecordFacts FactsOf(TScriptSegment* aScriptSegment, TGlyphCore* aGlyph);
  ~TGlyphPositioning() override;
  TGlyphPositioning(const TGlyphPositioning&) = delete;
  TGlyphPositioning& operator=(const TGlyphPositioning&) = delete;
  // Takes the glyph alone, with its number (TScriptSegment::GlyphNumber):
  // the two change together.
  void HoldGlyph(TGlyphCore* aGlyph);

  TScriptSegment* ScriptSegment() const { return fScriptSegment; }
  TGlyphCore* Glyph() const { return fGlyph; }
  TSmartChar* SmartChar() const { return fSmartChar; }
  int32_t OriginalCodepoint() const { return fOriginalCodepoint; }
  TBidiClass BidiClass() const { return fBidiClass; }
  void SetBidiClass(TBidiClass aValue) { fBidiClass = aValue; }
  TOpenTypeJoiningTypes JoiningType() const { return fJoiningType; }
  TGeneralCategory OriginalGeneralCategory() const { return fOriginalGeneralCategory; }
  // The glyph's current class.
  TGlyphOpenTypeType OrgOTTypeUsed() const;
  TGlyphOpenTypeType OrgOTTypeAtCreation() const { return fOrgOTTypeUsed; }
  TOTLFDebugActionList& Actions() { return fActions; }
  const TOTLFDebugActionList& Actions() const { return fActions; }
  TOTLFDebugActionBase* LastAction() const { return fActions.Last(); }

  // "newline" for a line break, else the glyph's name.
  QString GlyphName() const;
  bool IsSelected() const;
  bool IsPlaceholder() const;
  int32_t LeftSideBearing() const;
  int32_t AdvanceWidth() const;
  bool IsNewLine() const { return fOriginalCodepoint == 10; }
  bool IsSpaceChar() const { return fOriginalGeneralCategory == TGeneralCategory::gcSpaceSeparator; }
  bool ActsAsMark() const;
  bool ActsAsMark2() const;
  // "Unassigned", "Base", "Ligature", "Mark", "Component" or "Automatic".
  QString GlyphType() const;
  TShaperGlyphClass ShaperGlyphClass() const;
  void SetSmartCharDestination(TGlyphPositioning* aGlyphPositioning);
  // Takes the glyph and its layer instance for the segment's layer.
  void SetGlyph(TGlyphCore* aGlyph);
  // The glyph's layer at the segment's layer; nil when the glyph has none.
  TGlyphLayerNew* Layer() const { return fShownLayer; }

  // Shaper state forwarders.
  TShaperGlyphState& ShaperState() { return fShaperState; }
  const TShaperGlyphState& ShaperState() const { return fShaperState; }
  bool IsDefaultIgnorable() const { return fShaperState.IsDefaultIgnorable(); }
  bool IsHidden() const { return fShaperState.IsHidden(); }
  bool IsZWJ() const { return fShaperState.IsZWJ(); }
  bool IsZWNJ() const { return fShaperState.IsZWNJ(); }
  bool IsSubstituted() const { return fShaperState.IsSubstituted(); }
  bool IsLigated() const { return fShaperState.IsLigated(); }
  bool IsMultiplied() const { return fShaperState.IsMultiplied(); }
  bool LigatedAndDidntMultiply() const { return fShaperState.LigatedAndDidntMultiply(); }
  bool IndicIsOneOf(uint32_t aSet) const { return fShaperState.IndicIsOneOf(aSet); }
  void ClearLigatedAndMultiplied() { fShaperState.ClearLigatedAndMultiplied(); }
  void Unhide() { fShaperState.Unhide(); }
  uint8_t ShaperLigId() const { return fShaperState.LigId(); }
  uint8_t ShaperLigComp() const { return fShaperState.LigComp(); }
  uint8_t ShaperLigNumComps() const { return fShaperState.LigNumComps(ShaperGlyphClass()); }
  TShaperGlyphProps GlyphProps() const { return fShaperState.GlyphProps; }
  uint8_t IndicCategory() const { return fShaperState.IndicCategory; }
  uint8_t IndicPosition() const { return fShaperState.IndicPosition; }
  uint8_t Syllable() const { return fShaperState.Syllable; }
  TShaperMask ShaperMask() const { return fShaperState.Mask; }
  void SetShaperMask(TShaperMask aMask) { fShaperState.Mask = aMask; }
  void SetIndicCategory(uint8_t aValue) { fShaperState.IndicCategory = aValue; }
  void SetIndicPosition(uint8_t aValue) { fShaperState.IndicPosition = aValue; }
  void SetSyllable(uint8_t aValue) { fShaperState.Syllable = aValue; }

  // Positioning; adjustments add up in 32 bits.
  void SetLayoutPosValue(const TOTGPOSValue& aValue);
  // A mark is placed from aBase by the anchors' difference. A cursive
  // attachment joins the two glyphs' cells at the anchors along the
  // segment's direction (this glyph's advance and placement, and aBase's,
  // change) and hangs this glyph from aBase by their vertical difference.
  // aVerticalAdjustFirst: a cursive attachment of a right-to-left lookup,
  // whose chain hangs from its later glyph.
  void SetLayoutPosMark(TGlyphPositioning* aBase, const TAttachAnchors& aAnchors, bool aIsCursive,
                        bool aVerticalAdjustFirst);
  void SequenceNeedsCursAlignment();
  // Moves the chain's first glyph so this one sits where it was placed
  // before the chain took it (fCursiveOwnY); the chain's offsets add up in
  // 32 bits.
  void CursForceBaseline();
  void ResetPosition();
  void Scroll(double aX, double aY);
 private:
  // Links this glyph to the earlier aBase in a cursive chain and marks the
  // glyph the chain hangs from (fCursiveAdjust).
  void AttachCursive(TGlyphPositioning* aBase, bool aRightToLeft);
  // The advances and placements that meet the two glyphs at their anchors.
  void JoinCursiveCells(TGlyphPositioning* aBase, const TAttachAnchors& aAnchors);

 public:
  void Offset(double aX, double aY) { Scroll(aX, aY); }
  int32_t TotalBaseWidth() const;
  // The pen position of the drawn glyph: left edge on the baseline.
  TPointF GetGlyphDrawPos() const { return TPointF{float(fLeft), float(fBase)}; }
  // The line cell, rounded half to even.
  TRect SelectedRect() const;

  // The drawn box in pixels, computed once until the layout clears it.
  const TDoubleRect& RetrieveBoundingBox();
  // aPos: pixels divided by the run's scale. Precise tests ask the outline.
  bool GlyphAtPos(const TPointF& aPos, bool aPrecise);
  bool HasOutlines() const;
  // Hit tests on the cached drawn box (pixels) and the line cell.
  bool InBoundingBox(const TPointF& aPos) const;
  bool InCell(const TPointF& aPos) const;
  bool GlyphInRect(int32_t aLeft, int32_t aTop, int32_t aRight, int32_t aBottom) const;

  // The character ("//" for a slash), or "/" and the glyph name.
  QString ToText() const;
  QString PositioningToText() const;
  // Name, class, pen position, bearings and adjustments, for the trace.
  QString ExtendedGlyphInfo() const;

  // ---- fields (read and written by the segment, the layout and the lookups)
  // Those a pass of the lookups reads and writes come first, in the first
  // two cache lines of the record, and those of positioning next: a pass
  // touches each record of a line over and again, the layout fields once.
  TScriptSegment* fScriptSegment = nullptr;  // the segment it was made for
  TGlyphCore* fGlyph = nullptr;         // not owned
  // The smart-text character it was shaped from; several records share one
  // when a character became several glyphs (not owned).
  TSmartChar* fSmartChar = nullptr;
  int32_t fOriginalCodepoint = -1;
  // fGlyph's number, kept beside it (HoldGlyph), so the walks' array of
  // numbers is made from the records without a load through each glyph.
  uint32_t fGlyphNumber = 0;
  // fGlyph's class as it was taken, kept with it: the matcher and the
  // navigation ask it of every record they pass.
  TGlyphOpenTypeType fGlyphClass = TGlyphOpenTypeType::gotUnassigned;
  TGlyphLayerNew* fShownLayer = nullptr;
  const TUnicodeMapping* fUnicodeMapping = nullptr;
  TBidiClass fBidiClass = TBidiClass::bcUnknown;
  TOpenTypeJoiningTypes fJoiningType = TOpenTypeJoiningTypes::OTJTUndefined;
  TGlyphOpenTypeType fOrgOTTypeUsed = TGlyphOpenTypeType::gotUnassigned;
  TGeneralCategory fOriginalGeneralCategory = TGeneralCategory::gcUnassigned;
  TShaperGlyphState fShaperState;
  // In the sequence a context rule marked for its nested lookups. Inside a
  // segment the flag holds only while fSequenceStamp is the segment's
  // sequence generation, so a reset is one increment there; 0 outside a
  // segment, where the flag stands as it is. Read it through the segment.
  bool InSequence = true;
  bool IncludeGSUB = true;
  bool fIsCurrent = false;
  // The joining form the segment last worked out for the record, standing
  // while fJoiningStamp is the segment's joining generation (0: none).
  int8_t fJoiningForm = 0;
  uint32_t fSequenceStamp = 0;
  uint32_t fJoiningStamp = 0;
  int32_t fLigatureIndex = 0;
  int32_t fComponentIndex = 0;
  int32_t fXPlacementVal = 0;
  int32_t fLeftSideBearing = 0;
  int32_t fAdvanceWidth = 0;
  TOTLFDebugActionList fActions;
  std::unique_ptr<TLayerInstance> fInstanceObject;  // only for a layer the glyph does not hold
  // ---- positioning
  int32_t fXAdvance = 0;
  int32_t fYAdvance = 0;
  int32_t fXPlacementMrk = 0;
  int32_t fYPlacement = 0;
  TGlyphPositioning* fPlacementGlyphMarkPos = nullptr;
  TGlyphPositioning* fConnectGlyphCursNext = nullptr;
  TGlyphPositioning* fConnectGlyphCursPrev = nullptr;
  TGlyphPositioning* fPlacementGlyphAdjkPos = nullptr;
  // The glyph its cursive chain hangs from, when that is not the chain's
  // first: the last glyph so marked.
  bool fCursiveAdjust = false;
  bool NeedsCursAlignment = false;
  // The vertical placement the glyph had when it joined a cursive chain (0
  // once a pair attached the other way round let it go): a chain hanging
  // from it keeps it there.
  int32_t fCursiveOwnY = 0;
  // ---- layout
  TGlyphDrawMode fGlyphDrawMode = TGlyphDrawMode(0);
  bool fBoundingBoxRetrieved = false;
  int32_t fLineHeight = 0;
  double fScale = 0;
  double fLeft = 0, fRight = 0, fBase = 0, fTop = 0, fBottom = 0;
  double fPenAdvance = 0, fPenOffsetX = 0, fPenOffsetY = 0;
  TDoubleRect fOutlineBoundingBox;

 private:
  friend class TScriptSegment;
  // What a copy takes of the record it replaces (the copying constructor's
  // aOrg), read out before that record ends.
  struct TTakenOver {
    TSmartChar* SmartChar;
    TBidiClass BidiClass;
    TOpenTypeJoiningTypes JoiningType;
    TGeneralCategory Category;
    TShaperGlyphState ShaperState;
  };
  static TTakenOver TakenOverFrom(const TGlyphPositioning& aOrg) {
    return TTakenOver{aOrg.fSmartChar, aOrg.fBidiClass, aOrg.fJoiningType, aOrg.fOriginalGeneralCategory,
                      aOrg.fShaperState};
  }
  // The copying constructor's one body. A single substitution in place ends
  // the old record and makes this one in its room, so a copy made either
  // way is the same record, whatever fields the record gains. It allocates
  // nothing unless the facts need an instance.
  TGlyphPositioning(TScriptSegment* aScriptSegment, TGlyphCore* aGlyph, const TTakenOver& aOrg,
                    const TGlyphRecordFacts& aFacts);
};

// A non-owning list of glyph records.
class TGlyphPositioningList {
 public:
  int32_t Count() const { return int32_t(fItems.size()); }
  TGlyphPositioning* Items(int32_t aIndex) const { return fItems.at(size_t(aIndex)); }
  void Add(TGlyphPositioning* aItem) { fItems.push_back(aItem); }
  int32_t IndexOf(const TGlyphPositioning* aItem) const;
  // Removes the records of aOther that are in the list, appends the others.
  void Merge(const TGlyphPositioningList& aOther);

 private:
  std::vector<TGlyphPositioning*> fItems;
};

// The segment as the matcher sees it.
class TScriptSegmentShaperGlyphs final : public IShaperGlyphs {
 public:
  explicit TScriptSegmentShaperGlyphs(TScriptSegment* aSegment) : fSegment(aSegment) {}
  int32_t GlyphCount() override;
  void GetGlyph(int32_t aIndex, const IShaperMarkFilter* aMarkFilter, TShaperMatchGlyph& aGlyph) override;

 private:
  TScriptSegment* fSegment;
};

// The document as the normalizer sees it: glyphs numbered from 1 in order
// of first use, 0 for none.
class TScriptSegmentNormalizeFont : public IShaperNormalizeFont {
 public:
  explicit TScriptSegmentNormalizeFont(IShapingFont* aFont) : fFont(aFont) {}
  // The mapped glyph (symbol fonts through their code page); nil for none.
  TGlyphCore* CmapGlyph(int32_t aCodePoint) const;
  bool NominalGlyph(int32_t aCodePoint, int32_t& aGlyph) override;
  bool VariationGlyph(int32_t aCodePoint, int32_t aSelector, int32_t& aGlyph) override;
  int32_t GlyphNumber(TGlyphCore* aGlyph);
  // Numbers below 1 give the document's first glyph.
  TGlyphCore* Glyph(int32_t aNumber) const;
  // Whether the record shows its typed character (or the first glyph for a
  // character the font lacks): only such runs are normalized.
  bool StandsForCharacter(const TGlyphPositioning* aGlyphPositioning) const;

 private:
  IShapingFont* fFont;
  std::vector<TGlyphCore*> fGlyphs;
  std::map<TGlyphCore*, int32_t> fNumbers;
  // The numbers NominalGlyph gave, by code point, for the adapter's life:
  // the normalizer asks for each character of a range and for its parts,
  // and the next range asks for the same characters. A slot holds while
  // its bit in fNominalsHeld is set, so a new adapter clears one word.
  struct TNominal {
    int32_t CodePoint;
    int32_t Number;
  };
  static constexpr uint32_t kNominals = 64;
  TNominal fNominals[kNominals];
  uint64_t fNominalsHeld = 0;
  // Whether the document's glyph indexes were brought up to date: nothing
  // renumbers them while an adapter answers.
  bool fIndexesCurrent = false;
  // The thread's character-map answers, taken at the first question: the
  // normalizer and the record checks ask for every character.
  class TCmapCache;
  mutable TCmapCache* fCmapCache = nullptr;
};

// A set of glyph numbers (TScriptSegment::GlyphNumber), a bit for each: a
// walk tests a lookup's start glyphs exactly with one load, and a segment's
// glyphs meet a lookup's start glyphs or not by the words both hold.
class TGlyphNumberSet {
 public:
  // Out of every set's bits: a glyph the numbers cannot tell apart.
  static constexpr uint32_t kUnnumbered = ~uint32_t(0);
  // Empties the set and keeps its room.
  void Clear() {
    std::fill(fWords.begin(), fWords.end(), uint64_t(0));
    fLow = kNoWord;
    fHigh = 0;
    fUnnumbered = false;
  }
  void Add(uint32_t aNumber) {
    if (aNumber == kUnnumbered) {
      fUnnumbered = true;
      return;
    }
    const uint32_t word = aNumber >> 6;
    if (word >= fWords.size()) fWords.resize(size_t(word) + 1 + fWords.size() / 2);
    fWords[word] |= uint64_t(1) << (aNumber & 63);
    if (word < fLow) fLow = word;
    if (word > fHigh) fHigh = word;
  }
  // What Contains reads, copied out, so a walk keeps it in registers.
  struct TProbe {
    const uint64_t* Words = nullptr;
    uint32_t Count = 0;
    bool Unnumbered = false;
    bool Contains(uint32_t aNumber) const {
      const uint32_t word = aNumber >> 6;
      if (word < Count) return (Words[word] >> (aNumber & 63)) & 1;
      return aNumber == kUnnumbered && Unnumbered;
    }
  };
  TProbe Probe() const { return TProbe{fWords.data(), uint32_t(fWords.size()), fUnnumbered}; }
  bool Contains(uint32_t aNumber) const { return Probe().Contains(aNumber); }
  // Whether a number lies in both sets (unnumbered glyphs always may).
  bool Meets(const TGlyphNumberSet& aOther) const {
    if (fUnnumbered && aOther.fUnnumbered) return true;
    if (fLow == kNoWord || aOther.fLow == kNoWord) return false;
    const uint32_t to = std::min(fHigh, aOther.fHigh);
    for (uint32_t w = std::max(fLow, aOther.fLow); w <= to; ++w)
      if (fWords[w] & aOther.fWords[w]) return true;
    return false;
  }

 private:
  static constexpr uint32_t kNoWord = ~uint32_t(0);
  std::vector<uint64_t> fWords;
  // The first and last word with a bit (fLow kNoWord: none).
  uint32_t fLow = kNoWord;
  uint32_t fHigh = 0;
  bool fUnnumbered = false;
};

class TScriptSegment {
 public:
  // A segment outside a run (no trace).
  TScriptSegment();
  explicit TScriptSegment(TOpenTypeScriptTag aScript);
  // aLayer: the layer the glyphs are shown in (none outside a document).
  TScriptSegment(TGlyphRun* aRoot, TOpenTypeScriptTag aScript, TBidiClass aBidiClass, TBaseLayer* aLayer = nullptr);
  ~TScriptSegment();
  TScriptSegment(const TScriptSegment&) = delete;
  TScriptSegment& operator=(const TScriptSegment&) = delete;

  // ---- the glyph list
  // Takes ownership and ties the record to this segment.
  TGlyphPositioning* Add(std::unique_ptr<TGlyphPositioning> aPositioning);
  TGlyphPositioning* Add(TGlyphCore* aGlyph, TSmartChar* aSmartChar);
  // A record for the glyph and code point, appended.
  TGlyphPositioning* AddGlyph(TGlyphCore* aGlyph, int32_t aOriginalCodepoint, TSmartChar* aSmartChar = nullptr);
  TGlyphPositioning* AddGlyph(TGlyphCore* aGlyph, int32_t aOriginalCodepoint, TSmartChar* aSmartChar,
                              const TUnicodeMapping* aMapping);
  TGlyphPositioning* AddGlyphPositioning(std::unique_ptr<TGlyphPositioning> aPositioning) {
    return Add(std::move(aPositioning));
  }
  // Takes ownership and puts the record at aIndex (0 ... Count).
  TGlyphPositioning* Insert(int aIndex, std::unique_ptr<TGlyphPositioning> aPositioning);
  int Count() const { return static_cast<int>(fItems.size()); }
  // Raises EListError outside the list.
  TGlyphPositioning* Items(int aIndex) const {
    if (aIndex < 0 || aIndex >= Count()) RaiseListIndexError(aIndex);
    return fItems[size_t(aIndex)].get();
  }
  void Delete(int aIndex);
  // Takes the record out without freeing it.
  std::unique_ptr<TGlyphPositioning> Extract(int aIndex);
  int IndexOf(const TGlyphPositioning* aItem) const;
  void Clear() {
    fItems.clear();
    JoiningChanged();
    GlyphsChangedFrom(0);
  }

  // ---- the records' glyphs by index, for the walks
  // Each record's glyph in list order, as one array: a walk over a lookup's
  // start glyphs reads it where each record would cost a load more, and a
  // stretch it passes over touches no record. Brought up to date when asked:
  // every change of the list, or of the glyph of a record in it, marks the
  // array from that index on (GlyphsChangedFrom).
  TGlyphCore* const* Glyphs() {
    if (fGlyphsCurrent != Count()) RefreshGlyphs();
    return fGlyphs.data();
  }
  // The same glyphs by number (GlyphNumber), brought up to date with them.
  const uint32_t* GlyphNumbers() {
    if (fGlyphsCurrent != Count()) RefreshGlyphs();
    return fGlyphNumbers.data();
  }
  // The records from aIndex on may hold other glyphs than the array.
  void GlyphsChangedFrom(int32_t aIndex) {
    if (aIndex < fGlyphsCurrent) fGlyphsCurrent = aIndex < 0 ? 0 : aIndex;
  }
  // A glyph's number for the walks: its stable id, unique in its document
  // and never changed, where glyph indexes are renumbered and may stand
  // stale; 0 for no glyph. Ids too large for it are kUnnumbered.
  static uint32_t GlyphNumber(const TGlyphCore* aGlyph);
  // The numbers the array held since it was last made whole: a lookup
  // whose start glyphs this set does not meet starts nowhere in the
  // segment. Current after Glyphs.
  const TGlyphNumberSet& GlyphNumbersHeld() const { return fGlyphNumbersHeld; }
  // Whether the entries the array holds as current are the records' glyphs
  // with their numbers (what tests check after a pass).
  bool GlyphsMatchRecords() const;

  TGlyphRun* Root() const { return fRoot; }
  TFontCore* FontContainer() const;
  // What the segment asks of its run's font; nil outside a run.
  IShapingFont* Font() const;
  TOpenTypeScriptTag Script() const { return fScript; }
  TBidiClass BidiClass() const { return fBidiClass; }
  void SetBidiClass(TBidiClass aClass);
  void UpdateScriptAndDirection(TOpenTypeScriptTag aScript, TBidiClass aClass);
  void FixBidi();
  bool LTR() const { return fBidiClass != TBidiClass::bcRightToLeft && fBidiClass != TBidiClass::bcArabicLetter; }
  bool EndsWithNewLine() const;
  TOTLFDebugData* DebugData() const { return fDebugData; }
  TBaseLayerInstance& LayerInstance() { return *fLayerInstance; }
  // The font-wide metrics at the segment's layer; nil without a layer.
  TMetricsInstance* MetricsInstance() const { return fMetricsInstance.get(); }
  // Asked at every glyph of every lookup: inline, after TGlyphRun.
  bool AtBreakPoint() const;
  bool OutOfTime() const;
  void Start();
  void CalcComponentIndex() {}
  // A record leaving the list, a pass starting or a record's glyph
  // changing: no joining form worked out before stands.
  void JoiningChanged() {
    if (++fJoiningGeneration == 0) RestartJoiningGenerations();
  }

  // ---- character steps before the lookups
  // Plain path: mirroring, then canonical normalization.
  void ScriptShapeOpenType();
  // Plan path: mirroring, then the normalizer with the plan's mode.
  void ScriptShapeShaper(TShaperNormalization aNormalization);
  // Class warnings against the characters, each distinct glyph once.
  void ValidateGlyphType();
  // Right-to-left segments show the mirrored partner of paired characters.
  void MirrorCharacters();
  // Clusters the font has composed glyphs for become them.
  void NormalizeCanonical();
  void NormalizeRuns(TShaperNormalization aNormalization);
  // After a right-to-left cursive lookup: each chain that asked for it is
  // moved so its last marked glyph keeps the placement it had before the
  // chain took it (the baseline, unless an earlier lookup moved it).
  void AlignCursive();
  // A dotted circle before every mark with no base or one too many of its
  // kind on its base (Arabic, Hebrew, Thai, Lao); Thai and Lao AM split first.
  void CheckCombiningMarks();
  void DecomposeAm();
  bool IsBaseCharAt(int32_t aIndex) const;
  bool IsMarkCharAt(int32_t aIndex) const;

  // ---- walks of the lookups
  int32_t Depth() const { return fDepth; }
  void SetDepth(int32_t aValue) { fDepth = aValue; }
  bool RunModeIsReverse() const { return fRunModeIsReverse; }
  void SetRunMode(bool aIsReverse) { fRunModeIsReverse = aIsReverse; }
  int32_t RunIndex() const { return fRunIndex; }
  void ResetRunIndex() { fRunIndex = fRunModeIsReverse ? Count() - 1 : 0; }
  void NextRunIndex() { fRunIndex += fRunModeIsReverse ? -1 : 1; }
  bool Running() const { return fRunModeIsReverse ? fRunIndex >= 0 : fRunIndex < Count(); }
  // Moves the run index forward only; a move back is refused with a warning.
  void UpdateRunIndex(int32_t aIndex);
  int32_t OperateRangeLength() const { return fOperateRangeLength; }
  void SetOperateRangeLength(int32_t aValue) { fOperateRangeLength = aValue; }
  bool OperateRangeActive() const { return fOperateRangeLength > 0; }
  const TShaperLookupContext& ShaperLookup() const { return fShaperLookup; }
  void SetShaperLookup(const TShaperLookupContext& aValue) { fShaperLookup = aValue; }
  int32_t ShaperNext() const { return fShaperNext; }
  void SetShaperNext(int32_t aValue) { fShaperNext = aValue; }
  TScriptSegmentShaperGlyphs& ShaperGlyphs() { return *fShaperGlyphs; }
  TShaperLigIds& ShaperLigIds() { return fShaperLigIds; }
  int32_t LigatureIndex() const { return fLigatureIndex; }
  // A uniform draw from 0 to aCount - 1 (0 when aCount < 1), from the run's
  // generator.
  int32_t RandomBelow(int32_t aCount);

  // Whether the run loop applies a lookup of that feature at the glyph:
  // only the four joining forms ask the glyph.
  bool DoProcess(TOpenTypeFeatureTagRec aFeatureTag, int32_t aIndex) const {
    if (!(aFeatureTag == FeatureTag("isol") || aFeatureTag == FeatureTag("init") || aFeatureTag == FeatureTag("medi") ||
          aFeatureTag == FeatureTag("fina")))
      return true;
    return DoProcessForm(aFeatureTag, aIndex);
  }
  // Feature settings of the segment's text applied to the pass's list: the
  // list is emptied when asked, then the includes added, the excludes removed.
  void OverrideFeatureSettings(TOpenTypeFeatureTagRecList& aFeatureTags) const;
  bool ClearCurrentFeatureTags() const { return fClearCurrentFeatureTags; }
  void SetClearCurrentFeatureTags(bool aValue) { fClearCurrentFeatureTags = aValue; }
  TOpenTypeFeatureTagRecList& FeatureTagsInclude() { return fFeatureTagsInclude; }
  TOpenTypeFeatureTagRecList& FeatureTagsExclude() { return fFeatureTagsExclude; }
  bool FeatureTagsOnly() const { return fFeatureTagsOnly; }
  void SetFeatureTagsOnly(bool aValue) { fFeatureTagsOnly = aValue; }
  // 0 none, 1 non-joining, 2 isolated, 3 initial, 4 medial, 5 final.
  int32_t ArabicJoiningForm(int32_t aIndex) const;

  // ---- navigation (flags: the OpenType lookup flag)
  bool IgnoreGlyph(int32_t aIndex, uint16_t aFlags, const IShaperMarkFilter* aFilterClass) const;
  int32_t GetNextCompGlyph(int32_t aIndex, uint16_t aFlags, const IShaperMarkFilter* aFilterClass) const;
  int32_t GetPrevCompGlyph(int32_t aIndex, uint16_t aFlags, const IShaperMarkFilter* aFilterClass) const;
  int32_t GetPrecedingBaseGlyph(int32_t aIndex, uint16_t aFlags, const IShaperMarkFilter* aFilterClass,
                                int32_t aLookupType) const;
  int32_t GetBaseGlyph(int32_t aIndex, uint16_t aFlags, const IShaperMarkFilter* aFilterClass) const;
  int32_t GetLigatureGlyph(int32_t aIndex, uint16_t aFlags, const IShaperMarkFilter* aFilterClass) const;
  int32_t GetMarkGlyph(int32_t aIndex, uint16_t aFlags, const IShaperMarkFilter* aFilterClass) const;
  TGlyphPositioning* GetNonMarkGlyphPrev(int32_t aIndex) const;
  TGlyphPositioning* GetNonMarkGlyphNext(int32_t aIndex) const;
  bool ValidIndex(int32_t aIndex) const { return aIndex >= 0 && aIndex < Count(); }
  bool ValidInputCount(int32_t aCount) const;
  bool ValidInputCountExact(int32_t aCount) const;
  // Takes every record out of the sequence; records added later start in it.
  void ResetSequence();
  void InSequence(int32_t aIndex);
  bool IsInSequence(int32_t aIndex) const {
    const TGlyphPositioning* p = Items(aIndex);
    return p->InSequence && p->fSequenceStamp == fSequenceGeneration;
  }
  int32_t SequenceIndex(int32_t aSequence) const;
  static TShaperLookupProps ShaperProps(uint16_t aFlags, const IShaperMarkFilter* aFilterClass) {
    return TShaperLookupProps::Make((aFlags & 0x0002) != 0, (aFlags & 0x0004) != 0, (aFlags & 0x0008) != 0,
                                    aFilterClass);
  }
  // Asked for every glyph and lookup of a staged pass: the mask decides
  // first, and a lookup that ignores nothing needs no glyph class.
  bool ShaperCanStartAt(int32_t aIndex, uint16_t aFlags, const IShaperMarkFilter* aFilterClass) {
    if (!fShaperLookup.Mask.Covers(Items(aIndex)->fShaperState.Mask)) return false;
    if ((aFlags & 0x000E) == 0 && !aFilterClass) return true;
    return LookupMayApplyAt(*fShaperGlyphs, fShaperLookup, ShaperProps(aFlags, aFilterClass), aIndex);
  }

  // ---- changing glyphs
  TGlyphPositioning* InsertSubGlyph(int32_t aIndex, TGlyphCore* aGlyph, const TGlyphPositioning* aOrg);
  TGlyphPositioning* InsertDottedCircle(int32_t aIndex);
  void SetLigatureIndex(int32_t aIndex);
  void IncLigatureIndex() { ++fLigatureIndex; }
  void SetMarkComponentIndexAfter(const TGlyphPositioning* aGlyphPositioning, int32_t aComponentIndex);
  void MergeLigatureIds(const TGlyphPositioningList& aComponents);
  void SetLayoutPosMark(int32_t aBaseIndex, int32_t aIndex, const TAttachAnchors& aAnchors, bool aIsCursive,
                        bool aVerticalAdjustFirst);
  void SetLayoutPosValue(int32_t aIndex, const TOTGPOSValue& aValue);

  // ---- recorders: apply a lookup's result and log it
  void StoreSingle(int32_t aIndex, const TTraceObject* aItem, TGlyphCore* aGlyph,
                   const TOTGPOSValue& aValue);
  void StorePair(int32_t aIndex, int32_t aNextIndex, const TTraceObject* aItem,
                 TGlyphCore* aGlyphFirst, TGlyphCore* aGlyphSecond, const TOTGPOSValue& aValueFirst,
                 const TOTGPOSValue& aValueSecond, bool aValueFormat2IsAvailable);
  // The mark moves by the anchors' difference when both are valid. The
  // anchors are the layout model's, complete where this is called.
  template <class TAnchor>
  void StoreMark(int32_t aIndex, int32_t aNextIndex, const TGlyphClass* aBase, const TGlyphClass* aMark,
                 TGlyphCore* aGlyphFirst, TGlyphCore* aGlyphSecond, int32_t aComponentIndex,
                 const TAnchor* aAnchorFirst, const TAnchor* aAnchorSecond, bool aIsCursive,
                 bool aVerticalAdjustFirst, const TTraceObject* aItem = nullptr) {
    const bool valid = TAnchor::IsValid(aAnchorFirst) && TAnchor::IsValid(aAnchorSecond);
    StoreMarkBy(aIndex, aNextIndex, aBase, aMark, aGlyphFirst, aGlyphSecond, aComponentIndex,
                valid ? std::optional<TAttachAnchors>(
                            TAttachAnchors{TPoint{aAnchorFirst->XCoord, aAnchorFirst->YCoord},
                                           TPoint{aAnchorSecond->XCoord, aAnchorSecond->YCoord}})
                      : std::nullopt,
                aIsCursive, aVerticalAdjustFirst, aItem);
  }
  // The same by the anchors' coordinates (none: an anchor is missing).
  void StoreMarkBy(int32_t aIndex, int32_t aNextIndex, const TGlyphClass* aBase, const TGlyphClass* aMark,
                   TGlyphCore* aGlyphFirst, TGlyphCore* aGlyphSecond, int32_t aComponentIndex,
                   const std::optional<TAttachAnchors>& aAnchors, bool aIsCursive, bool aVerticalAdjustFirst,
                   const TTraceObject* aItem);
  void StoreSubstitutionSingle(int32_t aIndex, const TTraceObject* aItem, TGlyphCore* aGlyphInput,
                               TGlyphCore* aGlyphOutput);
  // The output positions given directly (each a glyph); the input the trace
  // names is the glyph at aIndex, or aInput when the lookup names one.
  void StoreSubstitutionMultiple(int32_t aIndex, const TTraceObject* aItem,
                                 const std::vector<TGlyphCore*>& aOutputs, TGlyphCore* aInput = nullptr);
  void StoreSubstitutionLigature(int32_t aIndex, const TTraceObject* aItem,
                                 const TGlyphPositioningList& aComponents, bool aIsMarkLigature,
                                 TGlyphCore* aGlyphOutput);
  // "kern value (%d)" for a pure kerning value, else the value's own text.
  QString ValueInfoText(const TOTGPOSValue& aValue) const;

  // ---- trace lines
  void StoreGlyphNames(const QString& aTitle, bool aShowOriginal);
  // "Instance: " and the name of the segment's layer.
  void StoreInstance();
  void StoreExtendedGlyphInfo();

  // ---- layout (pixels, y down; font units times the scale)
  // Lays the segment out from aCurrentPos (its Left the pen, Top the pen
  // line) and leaves the next pen rectangle in NextPos. aIsNewLine is
  // shared by the segments of one layout: the next line-breaking glyph
  // starts a line and is not tested for overflow.
  void CalcPositions(const TRect& aRect, double aScale, TPointF& aOrigin, const TDoubleRect& aCurrentPos, bool aFirst,
                     bool aSingleLine, bool aAutoWrap, TWritingMode aWritingMode, TLeftRight aAlign,
                     const TVariationMetrics& aActiveMetrics, TGlyphDrawMode aGlyphDrawMode, bool& aIsNewLine);
  const TDoubleRect& NextPos() const { return fNextPos; }
  // Left and Right: the extreme cells of the glyphs; Top and Bottom: the
  // first glyph's cell top and baseline.
  TDoubleRect RangeBounds(int32_t aFrom, int32_t aTo) const;
  void ShiftGlyphs(int32_t aFrom, int32_t aTo, double aDX, double aDY);
  // The first strong glyph decides; without one, the segment's direction.
  TLeftRight Alignment() const;
  void Scroll(double aX, double aY);
  // Moves the drawn origins only, not the cells' right edges.
  void Adjust(double aDX);
  void ResetPositions();
  void ClearBoundingBoxes();

  QString ToText() const;
  TGlyphPositioning* GetCurrent() const;
  // Marks first, then glyphs with outlines, then the cells of the others.
  TGlyphPositioning* GlyphAtPos(const TPointF& aPos, bool aPrecise);
  void AddGlyphsInRect(int32_t aLeft, int32_t aTop, int32_t aRight, int32_t aBottom, TGlyphPositioningList& aList);

 private:
  friend class TGlyphRun;
  struct TLayoutState;
  void CalcPositionsHorizontal(TLayoutState& aState, TLeftRight aAlign);
  void CalcPositionsVertical(TLayoutState& aState, TLeftRight aAlign);
  bool LineBreaking(int32_t aIndex) const;
  bool DoProcessForm(TOpenTypeFeatureTagRec aFeatureTag, int32_t aIndex) const;
  void ContinueAt(int32_t aIndex);
  bool TakesPart(int32_t aIndex) const;
  int32_t NormalizeGlyphRange(int32_t aStart, int32_t aEnd, TShaperNormalization aNormalization,
                              TScriptSegmentNormalizeFont& aFont);
  // A new copy of aOrg for aGlyph, from the glyph's facts kept for the pass.
  std::unique_ptr<TGlyphPositioning> MakeCopy(TGlyphCore* aGlyph, const TGlyphPositioning* aOrg);
  // Every record entering the list passes here: it keeps its sequence flag,
  // stamped with this segment's generation, and the joining forms are
  // worked out again.
  TGlyphPositioning* Adopt(TGlyphPositioning* aRecord) {
    aRecord->fSequenceStamp = fSequenceGeneration;
    aRecord->fJoiningStamp = 0;
    JoiningChanged();
    return aRecord;
  }
  // The same for a record taking aOld's place (a single substitution): the
  // joining forms stand when it joins as aOld did.
  TGlyphPositioning* AdoptInPlaceOf(TGlyphPositioning* aRecord, const TGlyphPositioning* aOld) {
    aRecord->fSequenceStamp = fSequenceGeneration;
    if (aRecord->fJoiningType != aOld->fJoiningType || aRecord->ActsAsMark() != aOld->ActsAsMark()) return Adopt(aRecord);
    aRecord->fJoiningForm = aOld->fJoiningForm;
    aRecord->fJoiningStamp = aOld->fJoiningStamp;
    return aRecord;
  }
  void RestartJoiningGenerations();
  // Each record reads its glyph's class again (it may have been edited
  // since the record took it).
  void ReadGlyphClasses();
  // The joining form of the record at aIndex, worked out once per joining
  // generation.
  int32_t KeptArabicJoiningForm(int32_t aIndex) const;
  // The walks' array follows an entry put in, taken out or given another
  // glyph in place, where it is current.
  void InsertIntoGlyphs(int32_t aIndex, TGlyphCore* aGlyph);
  void DeleteFromGlyphs(int32_t aIndex);
  void GlyphSetAt(int32_t aIndex, TGlyphCore* aGlyph);
  void MultiplyGlyph(int32_t aIndex, const TTraceObject* aItem, TGlyphCore* aInput,
                     const std::vector<TGlyphCore*>& aOutputs);
  void RecordSubstitution(int32_t aIndex, const TTraceObject* aItem, TGlyphCore* aGlyphInput,
                          TGlyphCore* aGlyphOutput, const QString& aInput, const QString& aOutput);

  TBidiClass fBidiClass = TBidiClass::bcUnknown;
  TGlyphRun* fRoot = nullptr;
  TOpenTypeScriptTag fScript = ScriptNone;
  int32_t fDepth = 0;
  bool fRunModeIsReverse = false;
  int32_t fRunIndex = 0;
  int32_t fOperateRangeLength = 0;
  int32_t fLigatureIndex = 1;
  // Never 0, the stamp of a record outside a segment.
  uint32_t fSequenceGeneration = 1;
  // Never 0, the stamp of a record without a joining form.
  uint32_t fJoiningGeneration = 1;
  // The facts of the glyphs substitutions made: nothing changes a glyph
  // during a pass of the lookups. The thread keeps them in one array by
  // glyph number, each entry with the stamp of the pass that made it and
  // the glyph's address, so nothing is cleared, hashed or allocated. A pass
  // takes the thread's last stamp while what the facts are drawn from
  // stands (its layer a master or none, and no edit of a character map or
  // a glyph and no load of the Unicode tables since), so they last from
  // line to line; else a new one (0: no pass started).
  const TGlyphRecordFacts& KeptGlyphFacts(TGlyphCore* aGlyph);
  uint64_t fFactsStamp = 0;
  TShaperLigIds fShaperLigIds;
  TShaperLookupContext fShaperLookup;
  int32_t fShaperNext = 0;
  std::unique_ptr<TScriptSegmentShaperGlyphs> fShaperGlyphs;
  bool fClearCurrentFeatureTags = false;
  TOpenTypeFeatureTagRecList fFeatureTagsInclude;
  TOpenTypeFeatureTagRecList fFeatureTagsExclude;
  bool fFeatureTagsOnly = false;
  TOTLFDebugData* fDebugData = nullptr;  // owned by the run's trace root
  std::unique_ptr<TBaseLayerInstance> fLayerInstance;
  std::unique_ptr<TMetricsInstance> fMetricsInstance;
  TDoubleRect fNextPos;
  std::vector<std::unique_ptr<TGlyphPositioning>> fItems;
  // The walks' copy of the records' glyphs: its first fGlyphsCurrent entries
  // are current.
  void RefreshGlyphs();
  std::vector<TGlyphCore*> fGlyphs;
  std::vector<uint32_t> fGlyphNumbers;
  int32_t fGlyphsCurrent = 0;
  TGlyphNumberSet fGlyphNumbersHeld;
};

// Characters an Indic script shares with another: kept in a segment of
// aScript although their own script differs.
bool IsIndicSharedChar(int32_t aCodepoint, TOpenTypeScriptTag aScript);

// A run of glyphs of one document: built from text (with glyph names and
// feature settings as escapes), smart text, characters or glyphs, cut into
// script segments as glyphs are added; it numbers the trace, holds the break
// point, the missing characters, the time budget and the alternates' random
// generator.
class TGlyphRun {
 public:
  // aFont: the document's font container (nil for none).
  explicit TGlyphRun(IShapingFont* aFont);
  ~TGlyphRun();
  TGlyphRun(const TGlyphRun&) = delete;
  TGlyphRun& operator=(const TGlyphRun&) = delete;

  // Seeds the alternates' generator with 123, so two fresh passes of one
  // text pick the same alternates.
  void Init();
  // Frees the segments and hands the trace to the deferred freeing.
  void ClearAndInit(bool aEnableBreakPoint);
  // The font's document, handed to the lookups.
  TFontCore* FontContainer() const { return fFont ? fFont->ShapingDocument() : nullptr; }
  IShapingFont* Font() const { return fFont; }
  TOTLFDebugRoot& DebugRoot() { return *fDebugRoot; }
  int Count() const { return int(fSegments.size()); }
  TScriptSegment* Items(int aIndex) const { return fSegments.at(size_t(aIndex)).get(); }
  // On aLayer, or on the document's shown layer when none is given.
  TScriptSegment* AddScriptSegment(TOpenTypeScriptTag aScript, TBidiClass aBidiClass, TBaseLayer* aLayer = nullptr);

  // ---- adding glyphs; each answers the record it added, or nil
  // The one entry of glyphs: picks or opens the segment by script,
  // direction, line break and layer.
  TGlyphPositioning* AddGlyph(TGlyphCore* aGlyph, TSmartChar* aSmartChar, int32_t aOriginalCodepoint,
                              bool aAllowGSUB, TBaseLayer* aLayer);
  TGlyphPositioning* AddGlyph(TGlyphCore* aGlyph, TBaseLayer* aLayer);
  // The document's first glyph for a character it lacks; nil without glyphs.
  TGlyphPositioning* AddNotdefGlyph(TSmartChar* aSmartChar, int32_t aOriginalCodepoint, TBaseLayer* aLayer);
  TGlyphPositioning* AddChar(int32_t aUCS4Char, TSmartChar* aSmartChar, TBaseLayer* aLayer);
  // Surrogate pairs combined; CR LF is one line break.
  void AddString(const QString& aText, TBaseLayer* aLayer);
  // Text with "/name", "//", "/?", "/newline" and "/otsettings..." escapes.
  void AddText(const QString& aText, TGlyphCore* aActiveGlyph, TBaseLayer* aLayer);
  // Answers the glyph of the current character, or nil.
  TGlyphPositioning* AddSmartText(IShapingText& aSmartText, TBaseLayer* aLayer);
  // An empty segment carrying "+tag", "-tag", "=tag" and "normalize" items.
  TScriptSegment* AddFeatureSettings(const QString& aSettings);
  const std::vector<int32_t>& MissingChars() const { return fMissingChars; }
  // "Missing characters: /name/name..." in the trace root.
  void AddMissingCharsToDebug();
  // Starts the budget, gives neutral segments the default script, fixes
  // their directions.
  void Prepare(int32_t aTimeout);

  int32_t BreakPointIndex() const { return fBreakPointIndex; }
  void SetBreakPoint(int32_t aIndex) { fBreakPointIndex = aIndex; }
  bool EnableBreakPoint() const { return fEnableBreakPoint; }
  int32_t LastInternalIndex() const { return fLastInternalIndex; }
  int32_t NextInternalIndex() { return ++fLastInternalIndex; }
  // The same as aCount calls of NextInternalIndex.
  void SkipInternalIndexes(int32_t aCount) { fLastInternalIndex += aCount; }
  bool AtBreakPoint() const {
    return fEnableBreakPoint && fBreakPointIndex >= 0 && fLastInternalIndex >= fBreakPointIndex;
  }
  TBreakPointState BreakPointState(int32_t aIndex) const;
  // aTimeout in milliseconds; below 1 no budget.
  void StartTimer(int32_t aTimeout);
  bool OutOfTime() const { return fTimeout > 0 && fClock() - fStartTime > fTimeout; }
  // The budget's clock in milliseconds (a steady clock unless replaced).
  using TClock = std::function<int64_t()>;
  void SetClock(TClock aClock) { fClock = std::move(aClock); }
  void SetRandomSeed(uint32_t aSeed) {
    fSeed = aSeed;
    fRandom.reset();
  }
  int32_t RandomBelow(int32_t aCount);
  void StoreExtendedGlyphInfo();
  // The first glyph of the editor's current character, over all segments.
  TGlyphPositioning* GetCurrent() const;
  // Reads back through AddText to the same glyphs.
  QString ToText() const;
  TOpenTypeScriptTag fDefaultScript = ScriptNone;

  // ---- layout and queries after it (pixels, y down)
  // Lays the whole run out in lines (or columns) inside aRect; with
  // aFixBaseLine aOrigin is the top of the first line, else its pen line.
  // A run without segments keeps its scale, origin, bottom and line count.
  void CalcPositions(const TRect& aRect, double aScale, const TPointF& aOrigin, bool aSingleLine, bool aAutoWrap,
                     TWritingMode aWritingMode, const TVariationMetrics& aActiveMetrics, bool aFixBaseLine,
                     bool aForceLeftJustify, TGlyphDrawMode aGlyphDrawMode);
  void Scroll(double aX, double aY);
  void Adjust(double aDX);
  // Clears every glyph's origin and adjustments for a new spacing pass.
  void ResetPositions();
  void ClearBoundingBoxes();
  // aX, aY in pixels.
  TGlyphPositioning* GlyphAtPos(double aX, double aY, bool aPrecise);
  // aPos in pixels divided by the scale.
  TGlyphPositioning* GlyphAtPos(const TPointF& aPos, bool aPrecise);
  void AddGlyphsInRect(const TRect& aRect, TGlyphPositioningList& aList);
  // After a spacing pass: 0 centres the digits in equal cells, 1 changes
  // nothing, 2 removes their advance adjustments. aUpemPerc widens the
  // common cell by that fraction.
  void TabularFigures(int32_t aSetting, double aUpemPerc);

  bool AllInstances() const { return fAllInstances; }
  void SetAllInstances(bool aValue) { fAllInstances = aValue; }
  bool Underline() const { return fUnderline; }
  void SetUnderline(bool aValue) { fUnderline = aValue; }
  bool StrikeThrough() const { return fStrikeThrough; }
  void SetStrikeThrough(bool aValue) { fStrikeThrough = aValue; }
  int32_t LineCount() const { return fLineCount; }
  int32_t Bottom() const { return fBottom; }
  double Scale() const { return fScale; }
  const TPointF& Origin() const { return fOrigin; }

 private:
  TScriptSegment* SegmentFor(int32_t aOriginalCodepoint, TBidiClass aClass, TBaseLayer* aLayer);
  void AddMissing(int32_t aCodepoint);
  // What AddText looks up of each distinct code point, kept for one call
  // (nil outside it); shaping.glyphrun.text.cpp has it.
  class TCodePointFacts;
  TCodePointFacts* fCodePointFacts = nullptr;

  bool fEnableBreakPoint = false;
  int32_t fBreakPointIndex = -1;
  IShapingFont* fFont;
  int32_t fLastInternalIndex = 0;
  std::vector<int32_t> fMissingChars;
  std::unique_ptr<TOTLFDebugRoot> fDebugRoot;
  int32_t fBottom = 0;
  int32_t fLineCount = 0;
  bool fAllInstances = false;
  double fScale = 1;
  TPointF fOrigin;
  TClock fClock;
  int64_t fStartTime = 0;
  int32_t fTimeout = 0;
  bool fUnderline = false;
  bool fStrikeThrough = false;
  // Seeded at its first draw: most runs draw nothing, and seeding costs
  // more than shaping a short line.
  uint32_t fSeed = 123;
  std::optional<std::mt19937> fRandom;
  std::vector<std::unique_ptr<TScriptSegment>> fSegments;
};

// "/A/V/A" for the positioned glyphs of every segment in order.
QString GlyphRunOutputText(const TGlyphRun& aRun);

inline bool TScriptSegment::AtBreakPoint() const { return fRoot && fRoot->AtBreakPoint(); }
inline bool TScriptSegment::OutOfTime() const { return fRoot && fRoot->OutOfTime(); }

}  // namespace qm
