#pragma once
// The step-by-step trace of a shaping pass: per script segment the script
// and language, each feature, lookup and subtable applied, the context rules
// that matched with their nested lookups, every recorded action and the
// information lines of the shaper's own steps. Every node takes the run's
// next number, and a break point on a number stops the lookups there.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "fontdata/fontdata.scripttags.h"
#include "fontdata/otspec.features.h"
#include "foundation/utils.exceptions.h"
#include "shaping/shaping.recycler.h"

namespace qm {

class TGlyphClass;
class TGlyphCore;
class TGlyphRun;

// What a trace line points at: an item of the layout model (a feature,
// script, language, lookup, subtable, rule or variation), whose common base
// this is, so the items carry no second table pointer. The trace keeps it
// unowned and asks for its name only when the line is shown.
class TTraceObject : public TObjectEx {
 public:
  virtual QString TraceName() const = 0;
  // A lookup's type in words and its image index; none for other items.
  virtual QString TraceLookupType() const { return QString(); }
  virtual int32_t TraceLookupIcon() const { return -1; }
};

// The OpenType pictures start at 180 in the shared image list: the trace,
// the lookup kinds and the designer's trees show them.
constexpr int32_t OpenTypeImageIndex(int8_t aIconNumber) { return int32_t(aIconNumber) + 180; }

enum class TOTLFDebugMessageType : uint8_t { dmtPlain, dmtInfo, dmtHint, dmtWarning, dmtError };
enum class TBreakPointState : uint8_t { bpsNone, bpsProcessed, bpsAtBreakPoint, bpsIgnored };

// A layout-model object the trace names (a feature, script, language,
// lookup, subtable, rule or variation) with the tag it stands for (a tag's
// signature: first character in the low byte).
struct TOTLFDebugRef {
  const TTraceObject* Object = nullptr;  // not owned
  uint32_t Tag = 0;
  bool operator==(const TOTLFDebugRef&) const = default;
  // The object's display name, else aFallback.
  QString NameOr(const QString& aFallback) const;
};

class TOTLFDebugBase : public TObjectEx {
  QM_OBJECTEX(TOTLFDebugBase, Exception)

 public:
  QM_RECYCLED_ALLOCATION
  // With a root the node takes the root's next number.
  TOTLFDebugBase(TGlyphRun* aRoot, TOTLFDebugBase* aParent);
  ~TOTLFDebugBase() override = default;

  TGlyphRun* Root() const { return fRoot; }
  TOTLFDebugBase* Parent() const { return fParent; }
  int32_t InternalIndex() const { return fInternalIndex; }
  TBreakPointState BreakPointState() const;

  // A node made after its step began takes the number reserved then.
  void TakeNumber(TGlyphRun* aRoot, int32_t aIndex) {
    fRoot = aRoot;
    fInternalIndex = aIndex;
  }

  virtual QString DisplayName() const = 0;
  virtual bool IsEmpty() const = 0;
  virtual void RemoveUnused() = 0;
  virtual int32_t GetIcon() const { return -1; }

 protected:
  TGlyphRun* fRoot;
  TOTLFDebugBase* fParent;
  int32_t fInternalIndex = 0;
};

// A node class that owns nothing outside its trace's arena (its members
// plain values, pointers and arena lists) says so with
// `using TArenaOnly = <the class itself>;`, and its nodes are never destroyed
// one by one. A derived class that adds members does not inherit the promise.
template <class T>
constexpr bool IsArenaOnlyNode() {
  if constexpr (requires { typename T::TArenaOnly; })
    return std::is_same_v<typename T::TArenaOnly, T>;
  else
    return false;
}

// The memory of one trace: its nodes and their child lists, taken from
// blocks and given back with them. A line's trace has a node for every
// subtable that did something, and freeing them one by one walked the cold
// memory of the previous line. Nodes that own memory outside are listed and
// destroyed with the arena. Used by one thread at a time.
class TOTLFDebugArena {
 public:
  TOTLFDebugArena() = default;
  ~TOTLFDebugArena();
  TOTLFDebugArena(const TOTLFDebugArena&) = delete;
  TOTLFDebugArena& operator=(const TOTLFDebugArena&) = delete;

  // Room for aSize bytes, aligned for a node.
  void* Allocate(size_t aSize) {
    aSize = (aSize + kAlign - 1) & ~(kAlign - 1);
    if (size_t(fEnd - fNext) < aSize) return AllocateSlowly(aSize);
    void* at = fNext;
    fNext += aSize;
    recycler::MarkBlock<false>(at, aSize);
    return at;
  }
  // aKeep false: the caller knows this node owns nothing outside (its
  // strings empty or static).
  template <class T, class... TArgs>
  T* Make(bool aKeep, TArgs&&... aArgs) {
    static_assert(alignof(T) <= kAlign);
    T* node = ::new (Allocate(sizeof(T))) T(std::forward<TArgs>(aArgs)...);
    if (!IsArenaOnlyNode<T>() && aKeep) Keep(node, false);
    return node;
  }
  // A node made on the heap, deleted with the arena.
  void Adopt(TOTLFDebugBase* aNode) { Keep(aNode, true); }
  // A heap arena holding everything this one held; this one starts empty.
  std::unique_ptr<TOTLFDebugArena> TakeAll();
  bool IsEmpty() const { return fBlocks == nullptr && fKept == nullptr; }

  // Storage for a child list of aCapacity entries (a power of two, at
  // least 4); outgrown storage comes back for the next list of its size.
  TOTLFDebugBase** AllocateList(uint32_t aCapacity);
  void FreeList(TOTLFDebugBase** aList, uint32_t aCapacity);

  // For tests.
  size_t BlockCount() const;
  size_t KeptCount() const;

 private:
  static constexpr size_t kAlign = 8;
  struct TBlock {
    TBlock* Next;
    size_t Size;
  };
  // A node to destroy (or delete) with the arena.
  struct TKept {
    TOTLFDebugBase* Node;
    TKept* Next;
    bool Delete;
  };
  struct TFreeList {
    TFreeList* Next;
  };
  void* AllocateSlowly(size_t aSize);
  void Keep(TOTLFDebugBase* aNode, bool aDelete);

  char* fNext = nullptr;
  char* fEnd = nullptr;
  TBlock* fBlocks = nullptr;
  TKept* fKept = nullptr;
  TFreeList* fFreeLists[24] = {};
};

// A node's children, in order, stored in the trace's arena.
class TOTLFDebugBases {
 public:
  using value_type = TOTLFDebugBase*;
  TOTLFDebugBase* const* begin() const { return fItems; }
  TOTLFDebugBase* const* end() const { return fItems + fCount; }
  size_t size() const { return fCount; }
  bool empty() const { return fCount == 0; }
  TOTLFDebugBase* operator[](size_t aIndex) const { return fItems[aIndex]; }
  // Bad indexes throw std::out_of_range.
  TOTLFDebugBase* at(size_t aIndex) const;
  TOTLFDebugBase* back() const { return fItems[fCount - 1]; }

  void push_back(TOTLFDebugArena& aArena, TOTLFDebugBase* aNode) {
    if (fCount == fCapacity) Grow(aArena);
    fItems[fCount++] = aNode;
  }
  void push_front(TOTLFDebugArena& aArena, TOTLFDebugBase* aNode);
  // The node stays in the arena.
  void erase(size_t aIndex);
  // Forgets the children; their storage stays in the arena.
  void clear() {
    fItems = nullptr;
    fCount = fCapacity = 0;
  }

 private:
  void Grow(TOTLFDebugArena& aArena);
  TOTLFDebugBase** fItems = nullptr;
  uint32_t fCount = 0;
  uint32_t fCapacity = 0;
};

class TOTLFDebugActions : public TOTLFDebugBase {
 public:
  using TArenaOnly = TOTLFDebugActions;
  TOTLFDebugActions(TGlyphRun* aRoot, TOTLFDebugBase* aParent);
  ~TOTLFDebugActions() override;

  const TOTLFDebugBases& Actions() const { return fActions; }
  int32_t Count() const { return int32_t(fActions.size()); }
  TOTLFDebugBase* Items(int32_t aIndex) const { return fActions.at(size_t(aIndex)); }
  bool IsEmpty() const override;
  void RemoveUnused() override;
  // Starts an empty list. A node that keeps its own arena hands it, with
  // every node of the old tree, to the deferred freeing.
  void Clear();
  class TOTLFDebugInfo* StoreInformation(const QString& aInfo, TOTLFDebugMessageType aMessageType,
                                         bool aInsert = false);
  class TOTLFDebugInfo* StoreRootPlain(const QString& aInfo);
  // Appends a line made elsewhere (a deferred one); the trace deletes it.
  class TOTLFDebugInfo* AddInformation(std::unique_ptr<class TOTLFDebugInfo> aInfo);
  // Appends a line T made in the trace from the root, this node and aArgs.
  template <class T, class... TArgs>
  T* MakeInformation(TArgs&&... aArgs) {
    return Make<T>(fRoot, this, std::forward<TArgs>(aArgs)...);
  }
  // The arena the node's children are made in: the trace's, or one of its
  // own for a node made on its own.
  TOTLFDebugArena& Arena() const { return fArena ? *fArena : OwnArena(); }

 protected:
  // Makes a child T in the trace's arena and appends it.
  template <class T, class... TArgs>
  T* Make(TArgs&&... aArgs) {
    return MakeKept<T>(true, std::forward<TArgs>(aArgs)...);
  }
  // The same; aKeep false for a node the caller knows owns nothing outside.
  template <class T, class... TArgs>
  T* MakeKept(bool aKeep, TArgs&&... aArgs) {
    TOTLFDebugArena& arena = Arena();
    T* node = arena.Make<T>(aKeep, std::forward<TArgs>(aArgs)...);
    if constexpr (std::is_base_of_v<TOTLFDebugActions, T>) static_cast<TOTLFDebugActions*>(node)->fArena = &arena;
    fActions.push_back(arena, node);
    return node;
  }
  // Makes the node's children in aArena, which outlives them.
  void UseArena(TOTLFDebugArena& aArena) { fArena = &aArena; }
  // Appends a node made on the heap; the trace deletes it.
  template <class T>
  T* Append(std::unique_ptr<T> aNode) {
    T* node = aNode.release();
    TOTLFDebugArena& arena = Arena();
    arena.Adopt(node);
    if constexpr (std::is_base_of_v<TOTLFDebugActions, T>)
      if (!static_cast<TOTLFDebugActions*>(node)->fOwnArena) static_cast<TOTLFDebugActions*>(node)->fArena = &arena;
    fActions.push_back(arena, node);
    return node;
  }

 private:
  TOTLFDebugArena& OwnArena() const;
  TOTLFDebugBases fActions;
  mutable TOTLFDebugArena* fArena = nullptr;
  // Only a node made on its own has one: nodes of a trace live in its root's.
  mutable std::unique_ptr<TOTLFDebugArena> fOwnArena;
};

class TOTLFDebugRoot : public TOTLFDebugActions {
 public:
  explicit TOTLFDebugRoot(TGlyphRun* aRoot) : TOTLFDebugActions(aRoot, nullptr) { UseArena(fTrace); }
  ~TOTLFDebugRoot() override;
  QString DisplayName() const override { return QStringLiteral("Glyph Run"); }
  // Takes a node made on the heap as a child.
  void AddChild(std::unique_ptr<TOTLFDebugBase> aNode) { Append(std::move(aNode)); }
  // A new segment's data node, as a child.
  class TOTLFDebugData* AddSegment();
  // Starts an empty trace; the old one's nodes go to the deferred freeing.
  void Clear();

 private:
  // Held in place: a run is made and dropped per line, and a separate
  // arena was one more trip to the heap each time.
  TOTLFDebugArena fTrace;
};

class TOTLFDebugInfo : public TOTLFDebugBase {
 public:
  TOTLFDebugInfo(TGlyphRun* aRoot, TOTLFDebugBase* aParent, const QString& aInfo, TOTLFDebugMessageType aType)
      : TOTLFDebugBase(aRoot, aParent), fInfo(aInfo), fMessageType(aType) {}
  // A deferred line's text is made at its first reading.
  const QString& Info() const;
  TOTLFDebugMessageType MessageType() const { return fMessageType; }
  QString DisplayName() const override;
  bool IsEmpty() const override { return false; }
  void RemoveUnused() override {}
  int32_t GetIcon() const override;

 protected:
  // A deferred line: most lines of a pass are never read, so a line written
  // for most glyphs keeps what it names and MakeInfo builds its text.
  TOTLFDebugInfo(TGlyphRun* aRoot, TOTLFDebugBase* aParent, TOTLFDebugMessageType aType)
      : TOTLFDebugBase(aRoot, aParent), fMessageType(aType), fDeferred(true) {}
  virtual QString MakeInfo() const { return QString(); }

 private:
  mutable QString fInfo;
  TOTLFDebugMessageType fMessageType;
  mutable bool fDeferred = false;
};

class TOTLFDebugGeneric : public TOTLFDebugActions {
 public:
  TOTLFDebugGeneric(TGlyphRun* aRoot, TOTLFDebugBase* aParent, const QString& aDisplayName)
      : TOTLFDebugActions(aRoot, aParent), fDisplayName(aDisplayName) {}
  QString DisplayName() const override { return fDisplayName; }

 private:
  QString fDisplayName;
};

// ---- recorded actions

class TOTLFDebugActionBase : public TOTLFDebugBase {
 public:
  using TOTLFDebugBase::TOTLFDebugBase;
  bool IsEmpty() const override { return false; }
  void RemoveUnused() override {}
};

class TOTLFDebugActionSingle : public TOTLFDebugActionBase {
 public:
  using TOTLFDebugActionBase::TOTLFDebugActionBase;
  QString DisplayName() const override;
  const TTraceObject* fGPOSSingle = nullptr;
  TGlyphCore* fGlyph = nullptr;
  QString fInfo;
  int32_t fIndex = 0;
};

class TOTLFDebugActionPair : public TOTLFDebugActionBase {
 public:
  using TOTLFDebugActionBase::TOTLFDebugActionBase;
  QString DisplayName() const override;
  const TTraceObject* fGPOSPair = nullptr;
  TGlyphCore* fGlyphFirst = nullptr;
  TGlyphCore* fGlyphSecond = nullptr;
  QString fInfo;
  int32_t fIndex = 0;
  int32_t fNextIndex = 0;
};

class TOTLFDebugActionMark : public TOTLFDebugActionBase {
 public:
  using TOTLFDebugActionBase::TOTLFDebugActionBase;
  QString DisplayName() const override;
  const TTraceObject* fGPOSPair = nullptr;
  const TGlyphClass* fGroupFirst = nullptr;
  const TGlyphClass* fGroupSecond = nullptr;
  TGlyphCore* fGlyphFirst = nullptr;
  TGlyphCore* fGlyphSecond = nullptr;
  int32_t fComponentIndex = 0;
  QString fInfo;
  int32_t fIndex = 0;
  int32_t fNextIndex = 0;
};

class TOTLFDebugActionSubstitution : public TOTLFDebugActionBase {
 public:
  using TOTLFDebugActionBase::TOTLFDebugActionBase;
  QString DisplayName() const override;
  const TTraceObject* fGSUBSimpleItem = nullptr;
  TGlyphCore* fGlyphInput = nullptr;  // either may be nil
  TGlyphCore* fGlyphOutput = nullptr;
  QString fInput;
  QString fOutput;
  int32_t fIndex = 0;
};

class TOTLFDebugActionRuleMatch : public TOTLFDebugActions {
 public:
  TOTLFDebugActionRuleMatch(TGlyphRun* aRoot, TOTLFDebugBase* aParent, const QString& aInfo)
      : TOTLFDebugActions(aRoot, aParent), fInfo(aInfo) {}
  QString DisplayName() const override { return fInfo; }
  bool IsEmpty() const override { return false; }
  class TOTLFDebugLookup* StoreLookup(const TOTLFDebugRef& aLookup, int32_t aSequence);

 private:
  QString fInfo;
};

// ---- structure nodes

class TOTLFDebugContextRule;

class TOTLFDebugLookupSub : public TOTLFDebugActions {
 public:
  using TArenaOnly = TOTLFDebugLookupSub;
  TOTLFDebugLookupSub(TGlyphRun* aRoot, TOTLFDebugBase* aParent, const TOTLFDebugRef& aLookupSub)
      : TOTLFDebugActions(aRoot, aParent), fLookupSub(aLookupSub) {}
  const TOTLFDebugRef& LookupSub() const { return fLookupSub; }
  QString DisplayName() const override { return fLookupSub.NameOr(QStringLiteral("LookupSub")); }

  TOTLFDebugContextRule* StoreBeginContextRule(const TOTLFDebugRef& aContextRule);
  TOTLFDebugContextRule* StoreBeginContextRuleRev();
  // A rule whose node is made late, with the number it reserved.
  TOTLFDebugContextRule* StoreContextRule(const TOTLFDebugRef& aContextRule, bool aReverse, int32_t aNumber);
  TOTLFDebugActionSingle* StoreSingle(int32_t aIndex, const TTraceObject* aItem, TGlyphCore* aGlyph,
                                      const QString& aInfo);
  TOTLFDebugActionPair* StorePair(int32_t aIndex, int32_t aNextIndex, const TTraceObject* aItem,
                                  TGlyphCore* aGlyphFirst, TGlyphCore* aGlyphSecond, const QString& aInfo);
  TOTLFDebugActionMark* StoreMark(int32_t aIndex, int32_t aNextIndex, const TTraceObject* aItem,
                                  const TGlyphClass* aGroupFirst, const TGlyphClass* aGroupSecond,
                                  TGlyphCore* aGlyphFirst, TGlyphCore* aGlyphSecond, int32_t aComponentIndex,
                                  const QString& aInfo);
  TOTLFDebugActionSubstitution* StoreSubstitution(int32_t aIndex, const TTraceObject* aItem,
                                                  TGlyphCore* aGlyphInput, TGlyphCore* aGlyphOutput,
                                                  const QString& aInput, const QString& aOutput);

 private:
  TOTLFDebugRef fLookupSub;
};

class TOTLFDebugLookup : public TOTLFDebugActions {
 public:
  using TArenaOnly = TOTLFDebugLookup;
  TOTLFDebugLookup(TGlyphRun* aRoot, TOTLFDebugBase* aParent, const TOTLFDebugRef& aLookup, int32_t aSequence);
  const TOTLFDebugRef& Lookup() const { return fLookup; }
  int32_t Sequence() const { return fSequence; }
  QString DisplayName() const override;
  // The picture of the lookup's type.
  int32_t GetIcon() const override;
  TOTLFDebugLookupSub* StoreLookupSub(const TOTLFDebugRef& aLookupSub);
  // The same, made late, with the number it reserved.
  TOTLFDebugLookupSub* StoreLookupSub(const TOTLFDebugRef& aLookupSub, int32_t aNumber);

 private:
  TOTLFDebugRef fLookup;
  int32_t fSequence;
};

class TOTLFDebugContextRule : public TOTLFDebugActions {
 public:
  using TArenaOnly = TOTLFDebugContextRule;
  TOTLFDebugContextRule(TGlyphRun* aRoot, TOTLFDebugBase* aParent, const TOTLFDebugRef& aContextRule, bool aReverse)
      : TOTLFDebugActions(aRoot, aParent), fFromReverse(aReverse), fContextRule(aContextRule) {}
  bool FromReverse() const { return fFromReverse; }
  const TOTLFDebugRef& ContextRule() const { return fContextRule; }
  QString DisplayName() const override;
  TOTLFDebugLookup* LastLookup() const { return fLastLookup; }
  TOTLFDebugLookupSub* LastLookupSub() const { return fLastLookupSub; }
  TOTLFDebugActionRuleMatch* LastRuleMatch() const { return fLastRuleMatch; }

  TOTLFDebugActionRuleMatch* StoreRuleMatch(const QString& aInfo);
  // Only under a stored match; the new lookup becomes current.
  TOTLFDebugLookup* StoreLookup(const TOTLFDebugRef& aLookup, int32_t aSequence);
  TOTLFDebugLookupSub* StoreLookupSub(const TOTLFDebugRef& aLookupSub);
  void StoreLookupDone() {
    fLastLookup = nullptr;
    fLastLookupSub = nullptr;
  }

 private:
  bool fFromReverse;
  TOTLFDebugRef fContextRule;
  TOTLFDebugLookup* fLastLookup = nullptr;
  TOTLFDebugLookupSub* fLastLookupSub = nullptr;
  TOTLFDebugActionRuleMatch* fLastRuleMatch = nullptr;
};

class TOTLFDebugFeature : public TOTLFDebugActions {
 public:
  using TArenaOnly = TOTLFDebugFeature;
  using TOTLFDebugActions::TOTLFDebugActions;
  const TOTLFDebugRef& SourceFeature() const { return fSourceFeature; }
  const TOTLFDebugRef& TargetFeature() const { return fTargetFeature; }
  // A set feature whose tag is not registered, or deprecated, is warned about.
  void SetSourceFeature(const TOTLFDebugRef& aFeature);
  void SetTargetFeature(const TOTLFDebugRef& aFeature);
  QString DisplayName() const override;
  int32_t GetIcon() const override;
  TOTLFDebugLookup* StoreLookup(const TOTLFDebugRef& aLookup, int32_t aSequence);

 private:
  TOTLFDebugRef fSourceFeature;
  TOTLFDebugRef fTargetFeature;
};

class TOTLFDebugVariationSubstitution : public TOTLFDebugBase {
 public:
  using TArenaOnly = TOTLFDebugVariationSubstitution;
  TOTLFDebugVariationSubstitution(TGlyphRun* aRoot, TOTLFDebugBase* aParent, const TOTLFDebugRef& aFrom,
                                  const TOTLFDebugRef& aTo)
      : TOTLFDebugBase(aRoot, aParent), fFeatureFrom(aFrom), fFeatureTo(aTo) {}
  QString DisplayName() const override;
  bool IsEmpty() const override { return false; }
  void RemoveUnused() override {}

 private:
  TOTLFDebugRef fFeatureFrom;
  TOTLFDebugRef fFeatureTo;
};

class TOTLFDebugVariation : public TOTLFDebugActions {
 public:
  // aConditions: the display text of the variation's conditions.
  TOTLFDebugVariation(TGlyphRun* aRoot, TOTLFDebugBase* aParent, const TOTLFDebugRef& aVariation,
                      const QString& aConditions)
      : TOTLFDebugActions(aRoot, aParent), fVariation(aVariation), fConditions(aConditions) {}
  const TOTLFDebugRef& Variation() const { return fVariation; }
  QString DisplayName() const override;
  void StoreSubstitution(const TOTLFDebugRef& aFeatureFrom, const TOTLFDebugRef& aFeatureTo);

 private:
  TOTLFDebugRef fVariation;
  QString fConditions;
};

// One segment's pass.
class TOTLFDebugData : public TOTLFDebugActions {
 public:
  // Created with the run but without a number; Start gives it one.
  explicit TOTLFDebugData(TGlyphRun* aRoot);

  void Start();
  const TOTLFDebugRef& Script() const { return fScript; }
  const TOTLFDebugRef& Language() const { return fLanguage; }
  // A script or language without an object counts as not set.
  void StoreScriptLanguage(const TOTLFDebugRef& aScript, const TOTLFDebugRef& aLanguage,
                           TOpenTypeScriptTag aClusterScript);
  void StoreFeature(const TOTLFDebugRef& aSourceFeature, const TOTLFDebugRef& aTargetFeature);
  void StoreLookup(const TOTLFDebugRef& aLookup, int32_t aSequence);
  void StoreLookupDone();
  // Asked for every subtable at every glyph: mostly it is the subtable the
  // last glyph tried, and nothing changes.
  void StoreLookupSub(const TOTLFDebugRef& aLookupSub) {
    if (!fPendingContextRule.Active && !fLastContextRule &&
        ((fLastLookupSub && fLastLookupSub->LookupSub() == aLookupSub) ||
         (fPendingLookupSub.Lookup && fPendingLookupSub.LookupSub == aLookupSub)))
      return;
    ChangeLookupSub(aLookupSub);
  }
  // The same from the layout model's script, language and feature objects
  // (nil for none), tags taken from the objects, whose types are complete
  // where these are called.
  template <class TScript, class TLanguage>
  void StoreScriptLanguage(const TScript* aScript, const TLanguage* aLanguage, TOpenTypeScriptTag aClusterScript) {
    StoreScriptLanguage(TOTLFDebugRef{aScript, aScript ? aScript->Tag().Signature : 0},
                        TOTLFDebugRef{aLanguage, aLanguage ? aLanguage->Tag().Signature : 0}, aClusterScript);
  }
  template <class TFeature>
  void StoreFeature(const TFeature* aSourceFeature, const std::type_identity_t<TFeature>* aTargetFeature) {
    StoreFeature(TOTLFDebugRef{aSourceFeature, aSourceFeature ? aSourceFeature->Tag().Signature : 0},
                 TOTLFDebugRef{aTargetFeature, aTargetFeature ? aTargetFeature->Tag().Signature : 0});
  }
  void StoreLookup(const TTraceObject* aLookup, int32_t aSequence) {
    StoreLookup(TOTLFDebugRef{aLookup, 0}, aSequence);
  }
  void StoreLookupSub(const TTraceObject* aLookupSub) { StoreLookupSub(TOTLFDebugRef{aLookupSub, 0}); }
  // True when StoreLookupSub(aLookupSub) would change nothing now.
  bool StoresNothingForLookupSub(const TOTLFDebugRef& aLookupSub) const;
  bool StoresNothingForLookupSub(const TTraceObject* aLookupSub) const {
    return StoresNothingForLookupSub(TOTLFDebugRef{aLookupSub, 0});
  }
  // The same as aRounds rounds of StoreLookupSub for aCount different
  // subtables in turn, aLast the last of them, each call followed by
  // StoreSkippedContextRules of the rules that subtable counts (aRules over
  // the round, aLastRules after aLast). Done at once, and true, while the
  // trace is at aLast outside any context rule, as a lookup leaves it after
  // one such round; false, changing nothing, elsewhere.
  bool StoreLookupSubRounds(const TOTLFDebugRef& aLast, int32_t aCount, int32_t aRules, int32_t aLastRules,
                            int32_t aRounds);
  void StoreBeginContextRule(const TTraceObject* aContextRule) {
    StoreBeginContextRule(TOTLFDebugRef{aContextRule, 0});
  }
  void StoreBeginContextRule(const TOTLFDebugRef& aContextRule);
  void StoreBeginContextRuleRev();
  void StoreEndContextRule();
  // The same as aCount rules begun and ended without a match, in one go.
  void StoreSkippedContextRules(int32_t aCount);
  void StoreRuleMatch(const QString& aInfo);
  TOTLFDebugActionSingle* StoreSingle(int32_t aIndex, const TTraceObject* aItem, TGlyphCore* aGlyph,
                                      const QString& aInfo);
  TOTLFDebugActionPair* StorePair(int32_t aIndex, int32_t aNextIndex, const TTraceObject* aItem,
                                  TGlyphCore* aGlyphFirst, TGlyphCore* aGlyphSecond, const QString& aInfo);
  TOTLFDebugActionMark* StoreMark(int32_t aIndex, int32_t aNextIndex, const TTraceObject* aItem,
                                  const TGlyphClass* aGroupFirst, const TGlyphClass* aGroupSecond,
                                  TGlyphCore* aGlyphFirst, TGlyphCore* aGlyphSecond, int32_t aComponentIndex,
                                  const QString& aInfo);
  TOTLFDebugActionSubstitution* StoreSubstitution(int32_t aIndex, const TTraceObject* aItem,
                                                  TGlyphCore* aGlyphInput, TGlyphCore* aGlyphOutput,
                                                  const QString& aInput, const QString& aOutput);
  void StoreInfo(const QString& aInfo) { Message(aInfo, TOTLFDebugMessageType::dmtInfo); }
  void StoreWarning(const QString& aInfo) { Message(aInfo, TOTLFDebugMessageType::dmtWarning); }
  void StoreError(const QString& aInfo) { Message(aInfo, TOTLFDebugMessageType::dmtError); }
  void StorePlain(const QString& aInfo) { Message(aInfo, TOTLFDebugMessageType::dmtPlain); }
  // A deferred line T (a TOTLFDebugInfo made from the root, its parent and
  // aArgs) where StoreInfo would put its line.
  template <class T, class... TArgs>
  void StoreDeferredInfo(TArgs&&... aArgs) {
    CurrentNode()->template MakeInformation<T>(std::forward<TArgs>(aArgs)...);
  }
  void StoreNormalization(const QString& aInfo);
  void StoreInvalidCombiningMarks(const QString& aInfo);
  void StoreCharacterLevelMirroring(const QString& aInfo);
  TOTLFDebugGeneric* StoreShaperStep(const QString& aDisplayName);
  void StoreVariation(const TOTLFDebugRef& aVariation, const QString& aConditions);
  void StoreVariationSubstitution(const TOTLFDebugRef& aFeatureFrom, const TOTLFDebugRef& aFeatureTo);
  TOpenTypeFeatureTagRec GetLastFeatureTag() const {
    return TOpenTypeFeatureTagRec{fLastFeature ? fLastFeature->SourceFeature().Tag : 0};
  }

  QString DisplayName() const override;
  int32_t GetIcon() const override;
  // Where message lines go.
  TOTLFDebugActions* CurrentNode() const;
  TOTLFDebugLookupSub* CurrentLookupSub() const;
  TOTLFDebugFeature* LastFeature() const { return fLastFeature; }
  TOTLFDebugLookup* LastLookup() const { return fLastLookup; }
  TOTLFDebugContextRule* OpenContextRule() const;

 private:
  // Most subtables and context rules tried record nothing: their nodes are
  // made only when something is stored under them (or they are asked for),
  // with the number they reserved when they began, so the tree and its
  // numbers read as if they had been made at once, less the empty nodes.
  struct TPendingLookupSub {
    TOTLFDebugLookup* Lookup = nullptr;  // none: nothing pending
    TOTLFDebugRef LookupSub;
    int32_t Number = 0;
  };
  struct TPendingContextRule {
    bool Active = false;
    TOTLFDebugLookupSub* Parent = nullptr;  // nil: under the pending subtable
    TOTLFDebugRef ContextRule;
    bool Reverse = false;
    int32_t Number = 0;
  };
  int32_t ReserveNumber() const;
  TOTLFDebugLookupSub* MakeLookupSub() const;
  TOTLFDebugContextRule* MakeContextRule() const;
  void ForgetLookupSub() {
    fLastLookupSub = nullptr;
    fPendingLookupSub = TPendingLookupSub{};
  }
  void BeginContextRule(const TOTLFDebugRef& aContextRule, bool aReverse);
  void ChangeLookupSub(const TOTLFDebugRef& aLookupSub);

  void Message(const QString& aInfo, TOTLFDebugMessageType aType);
  void GenericLine(TOTLFDebugGeneric*& aNode, const char* aName, const QString& aInfo);

  TOTLFDebugRef fScript;
  TOTLFDebugRef fLanguage;
  TOpenTypeScriptTag fClusterScript = ScriptNone;
  TOTLFDebugFeature* fLastFeature = nullptr;
  TOTLFDebugLookup* fLastLookup = nullptr;
  mutable TOTLFDebugLookupSub* fLastLookupSub = nullptr;
  mutable TOTLFDebugContextRule* fLastContextRule = nullptr;
  mutable TPendingLookupSub fPendingLookupSub;
  mutable TPendingContextRule fPendingContextRule;
  TOTLFDebugVariation* fLastVariation = nullptr;
  TOTLFDebugGeneric* fNormalization = nullptr;
  TOTLFDebugGeneric* fInvalidCombiningMarks = nullptr;
  TOTLFDebugGeneric* fCharacterLevelMirroring = nullptr;
  std::vector<TOTLFDebugContextRule*> fStack;
};

// The actions that touched one glyph (not owned).
class TOTLFDebugActionList {
 public:
  int32_t Count() const { return int32_t(fItems.size()); }
  TOTLFDebugActionBase* Items(int32_t aIndex) const { return fItems.at(size_t(aIndex)); }
  // Room for four at the first: a glyph is mostly touched by a few.
  void Add(TOTLFDebugActionBase* aAction) {
    if (fItems.capacity() == 0) fItems.reserve(4);
    fItems.push_back(aAction);
  }
  void AddList(const TOTLFDebugActionList& aOther) {
    fItems.insert(fItems.end(), aOther.fItems.begin(), aOther.fItems.end());
  }
  TOTLFDebugActionBase* Last() const { return fItems.empty() ? nullptr : fItems.back(); }
  // Whether an action of the list has the node's number.
  bool Involve(const TOTLFDebugBase* aNode) const;

 private:
  // Every record that an action touches holds one.
  std::vector<TOTLFDebugActionBase*, TRecycledAllocator<TOTLFDebugActionBase*>> fItems;
};

}  // namespace qm
