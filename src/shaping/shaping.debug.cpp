/*
 * Records what a shaping pass did as a tree of nodes: segment, feature, lookup, subtable, context
 * rule and action. TOTLFDebugData takes the pass's calls in order and keeps the open feature,
 * lookup, subtable and rule, under which the next line goes. Subtables and rules are held back as
 * pending, with only a number reserved, until something is stored in them. Nodes live in arenas
 * made of blocks that the thread reuses, and texts are mostly put together only when DisplayName
 * is asked. Clearing hands whole arenas to the garbage collector.
 */
#include "shaping/shaping.debug.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <stdexcept>

#include "foundation/utils.format.h"
#include "foundation/utils.garbagecollector.h"
#include "shaping/shaping.glyphrun.h"

namespace qm {

namespace {

QString DebugNameOf(const TGlyphCore* aGlyph) { return aGlyph ? aGlyph->Name() : QString(); }

// Whether a node holding aText must be destroyed: a static text (a
// literal) or none owns nothing to free.
bool OwnsText(const QString& aText) { return const_cast<QString&>(aText).data_ptr().d_ptr() != nullptr; }

}  // namespace

// The fallback serves both a reference without an object and an object whose name is empty.
QString TOTLFDebugRef::NameOr(const QString& aFallback) const {
  const QString name = Object ? Object->TraceName() : QString();
  return name.isEmpty() ? aFallback : name;
}

// ---- the arena

namespace {

// A line's trace mostly fits one block. Larger pieces (a long child list)
// get a block of their own.
constexpr size_t kBlockSize = 8 * 1024;
// 8192 / 4 = 2048 bytes: in AllocateSlowly a piece of 2048 still starts a shared block, one of
// 2049 gets its own.
constexpr size_t kLargePiece = kBlockSize / 4;

// The blocks of arenas gone on this thread, for the next arena: the next
// line's trace takes the memory the last one left, still in the cache,
// where a fresh block was a trip to the heap. Plain data, as the
// recycler's shelves, with an owner that frees them when the thread ends.
struct TBlockShelf {
  // The shelved blocks form a list through themselves: the first word of each holds the address of
  // the next.
  void* Head = nullptr;
  size_t Count = 0;
  // Set once the thread's TBlockShelfOwner exists. Blocks are shelved only after that, since
  // nothing else would free them at the thread's end.
  bool OwnerMade = false;
  bool Gone = false;  // later blocks go straight back to the heap
};
// Needs neither a constructor nor a destructor to run, so an arena that dies late in the thread's
// end, after the owner, can still read Gone here.
constinit thread_local TBlockShelf tBlockShelf;
// At 8 KB a block, a thread holds back at most 128 KB.
constexpr size_t kShelvedBlocks = 16;

// Empties the shelf when the thread ends. The link is read before the block is freed, and the mark
// GiveBlock left is taken off before the memory returns to the heap. Gone then sends blocks that
// come still later straight to the heap.
struct TBlockShelfOwner {
  ~TBlockShelfOwner() {
    while (tBlockShelf.Head) {
      void* block = tBlockShelf.Head;
      tBlockShelf.Head = *static_cast<void**>(block);
      recycler::MarkBlock<false>(block, kBlockSize);
      ::operator delete(block);
    }
    tBlockShelf.Count = 0;
    tBlockShelf.Gone = true;
  }
};

// A block from the shelf is still marked behind its first word, and its contents are those of the
// last arena. The caller unmarks what it uses.
void* TakeBlock() {
  TBlockShelf& shelf = tBlockShelf;
  if (void* block = shelf.Head) {
    shelf.Head = *static_cast<void**>(block);
    --shelf.Count;
    return block;
  }
  return ::operator new(kBlockSize);
}

// Takes any block of exactly kBlockSize bytes. It goes on the shelf while there is an owner and
// room, otherwise back to the heap.
void GiveBlock(void* aBlock) {
  TBlockShelf& shelf = tBlockShelf;
  if (!shelf.OwnerMade && !shelf.Gone) {
    // The first block given on a thread makes the owner. When that throws, OwnerMade stays false:
    // this block is freed and the next call tries again, so that the arena's destructor does not
    // throw.
    try {
      thread_local TBlockShelfOwner owner;
      (void)owner;
      shelf.OwnerMade = true;
    } catch (...) {
    }
  }
  if (shelf.OwnerMade && !shelf.Gone && shelf.Count < kShelvedBlocks) {
    // Poisoned but for the link: a node of the gone arena still used shows.
    *static_cast<void**>(aBlock) = shelf.Head;
    shelf.Head = aBlock;
    ++shelf.Count;
    recycler::MarkBlock<true>(static_cast<char*>(aBlock) + sizeof(void*), kBlockSize - sizeof(void*));
    return;
  }
  ::operator delete(aBlock);
}

}  // namespace

// Kept nodes are destroyed first and the blocks go after them, because the TKept records, and the
// nodes not made on the heap, lie in those very blocks. Nodes that were not kept get no destructor
// call; their memory just goes with its block.
TOTLFDebugArena::~TOTLFDebugArena() {
  for (TKept* kept = fKept; kept; kept = kept->Next) {
    if (kept->Delete)
      delete kept->Node;
    else
      kept->Node->~TOTLFDebugBase();
  }
  while (fBlocks) {
    TBlock* block = fBlocks;
    fBlocks = block->Next;
    // Read before the block is given away, since GiveBlock writes its link over the header. The
    // size alone decides: a large piece's block that comes to exactly 8192 bytes is shelved too,
    // which fits.
    const size_t size = block->Size;
    recycler::MarkBlock<false>(block, size);
    if (size == kBlockSize)
      GiveBlock(block);
    else
      ::operator delete(block);
  }
}

// Finds memory for a piece in a new block. A small piece starts a new shared block and gives up
// what was left of the old one; a large piece leaves the shared block in use.
void* TOTLFDebugArena::AllocateSlowly(size_t aSize) {
  constexpr size_t header = sizeof(TBlock);
  static_assert(header % kAlign == 0);
  if (aSize > kLargePiece) {
    // A block of its own, behind the one being filled.
    auto* block = static_cast<TBlock*>(::operator new(header + aSize));
    // The block joins the list only to be freed with the others. fNext and fEnd stay as they are,
    // so the next small piece goes on filling the earlier block, even though that is no longer the
    // first of the list.
    block->Next = fBlocks;
    block->Size = header + aSize;
    fBlocks = block;
    return reinterpret_cast<char*>(block) + header;
  }
  auto* block = static_cast<TBlock*>(TakeBlock());
  recycler::MarkBlock<false>(block, header);
  block->Next = fBlocks;
  block->Size = kBlockSize;
  fBlocks = block;
  fNext = reinterpret_cast<char*>(block) + header;
  fEnd = reinterpret_cast<char*>(block) + kBlockSize;
  recycler::MarkBlock<true>(fNext, size_t(fEnd - fNext));
  // A piece that comes here is at most 2048 bytes and the fresh block has nearly 8192, so this
  // second try finds room.
  return Allocate(aSize);
}

// Registers a node whose destructor must run when the arena goes. aDelete tells that the node came
// from the heap and must be deleted; without it only the destructor is called. The record itself
// takes arena memory and needs no freeing.
void TOTLFDebugArena::Keep(TOTLFDebugBase* aNode, bool aDelete) {
  fKept = ::new (Allocate(sizeof(TKept))) TKept{aNode, fKept, aDelete};
}

namespace {

// The free list of a capacity: 4 is the first, each next one doubles.
size_t ListClass(uint32_t aCapacity) {
  size_t c = 0;
  for (uint32_t at = 4; at < aCapacity; at *= 2) ++c;
  return c;
}

}  // namespace

TOTLFDebugBase** TOTLFDebugArena::AllocateList(uint32_t aCapacity) {
  const size_t c = ListClass(aCapacity);
  if (c < std::size(fFreeLists) && fFreeLists[c]) {
    TFreeList* list = fFreeLists[c];
    // The whole list is unmarked before its link is read and before the caller fills it. Its old
    // entries are still there, so only what the caller has written counts.
    recycler::MarkBlock<false>(list, aCapacity * sizeof(TOTLFDebugBase*));
    fFreeLists[c] = list->Next;
    return reinterpret_cast<TOTLFDebugBase**>(list);
  }
  return static_cast<TOTLFDebugBase**>(Allocate(aCapacity * sizeof(TOTLFDebugBase*)));
}

void TOTLFDebugArena::FreeList(TOTLFDebugBase** aList, uint32_t aCapacity) {
  const size_t c = ListClass(aCapacity);
  // A list too large for the free lists is left where it is; its memory comes back with the arena.
  if (c >= std::size(fFreeLists)) return;
  auto* list = reinterpret_cast<TFreeList*>(aList);
  // The link lies in the list's own first bytes, for which even the smallest capacity of four
  // pointers has room. Those bytes stay unmarked, because AllocateList finds the next list through
  // them.
  list->Next = fFreeLists[c];
  fFreeLists[c] = list;
  recycler::MarkBlock<true>(reinterpret_cast<char*>(aList) + sizeof(TFreeList),
                           aCapacity * sizeof(TOTLFDebugBase*) - sizeof(TFreeList));
}

// Swaps the contents with a new, empty arena. No node moves, so pointers to nodes hold as long as
// the returned arena lives, and this one can be filled again at once. The free lists must go
// along, since they point into the blocks that leave.
std::unique_ptr<TOTLFDebugArena> TOTLFDebugArena::TakeAll() {
  auto taken = std::make_unique<TOTLFDebugArena>();
  std::swap(taken->fNext, fNext);
  std::swap(taken->fEnd, fEnd);
  std::swap(taken->fBlocks, fBlocks);
  std::swap(taken->fKept, fKept);
  std::swap(taken->fFreeLists, fFreeLists);
  return taken;
}

size_t TOTLFDebugArena::BlockCount() const {
  size_t count = 0;
  for (const TBlock* block = fBlocks; block; block = block->Next) ++count;
  return count;
}

size_t TOTLFDebugArena::KeptCount() const {
  size_t count = 0;
  for (const TKept* kept = fKept; kept; kept = kept->Next) ++count;
  return count;
}

TOTLFDebugBase* TOTLFDebugBases::at(size_t aIndex) const {
  if (aIndex >= fCount) throw std::out_of_range("trace node index out of range");
  return fItems[aIndex];
}

void TOTLFDebugBases::Grow(TOTLFDebugArena& aArena) {
  // Most nodes that get children get a few (a feature its lookups, a
  // subtable its actions): room for four at the first spares the steps of
  // one, two and four.
  const uint32_t capacity = fCapacity == 0 ? 4 : fCapacity * 2;
  TOTLFDebugBase** items = aArena.AllocateList(capacity);
  if (fCount > 0) std::memcpy(items, fItems, fCount * sizeof(TOTLFDebugBase*));
  // Only after the copy, because FreeList writes its link over the first entries. A first growth
  // has no old list to give back.
  if (fItems) aArena.FreeList(fItems, fCapacity);
  fItems = items;
  fCapacity = capacity;
}

// Shifts the children up by one, so [a, b] becomes [n, a, b]. The room is made first, as the shift
// writes one place past the old end; the ranges overlap, hence memmove.
void TOTLFDebugBases::push_front(TOTLFDebugArena& aArena, TOTLFDebugBase* aNode) {
  if (fCount == fCapacity) Grow(aArena);
  std::memmove(fItems + 1, fItems, fCount * sizeof(TOTLFDebugBase*));
  fItems[0] = aNode;
  ++fCount;
}

// Takes out the pointer only; the node's memory stays in its arena until that goes. Of five
// children, erasing index 1 moves the last three down. An index past the end is ignored, where at
// throws.
void TOTLFDebugBases::erase(size_t aIndex) {
  if (aIndex >= fCount) return;
  std::memmove(fItems + aIndex, fItems + aIndex + 1, (fCount - aIndex - 1) * sizeof(TOTLFDebugBase*));
  --fCount;
}

// ---- base nodes

TOTLFDebugBase::TOTLFDebugBase(TGlyphRun* aRoot, TOTLFDebugBase* aParent) : fRoot(aRoot), fParent(aParent) {
  // The number is drawn in order of creation. A node made without a run draws none here, which the
  // nodes with a reserved number rely on.
  if (fRoot) fInternalIndex = fRoot->NextInternalIndex();
}

TBreakPointState TOTLFDebugBase::BreakPointState() const {
  return fRoot ? fRoot->BreakPointState(fInternalIndex) : TBreakPointState::bpsNone;
}

TOTLFDebugActions::TOTLFDebugActions(TGlyphRun* aRoot, TOTLFDebugBase* aParent) : TOTLFDebugBase(aRoot, aParent) {}

TOTLFDebugActions::~TOTLFDebugActions() = default;

// Makes the arena at the first need, so that a node that stores nothing of its own pays nothing.
// fArena is a plain pointer to it, which Clear has to drop together with the owner.
TOTLFDebugArena& TOTLFDebugActions::OwnArena() const {
  if (!fOwnArena) fOwnArena = std::make_unique<TOTLFDebugArena>();
  fArena = fOwnArena.get();
  return *fArena;
}

// Stops at the first child that holds something. A node without children is empty, and so is one
// whose children are all empty, at whatever depth.
bool TOTLFDebugActions::IsEmpty() const {
  for (const auto& child : fActions)
    if (!child->IsEmpty()) return false;
  return true;
}

void TOTLFDebugActions::RemoveUnused() {
  // From the back, so that an erase shifts only children already seen. An empty child goes with
  // everything below it; one that stays is pruned in its turn.
  for (size_t i = fActions.size(); i-- > 0;) {
    if (fActions[i]->IsEmpty())
      fActions.erase(i);
    else
      fActions[i]->RemoveUnused();
  }
}

void TOTLFDebugActions::Clear() {
  fActions.clear();
  // The old nodes are freed on the collector's thread, a few blocks and
  // the nodes that own memory outside; nothing of them is reachable from
  // here afterwards, and their destructors touch only their own members.
  if (fOwnArena) {
    // Reset before the arena leaves: the pointer would otherwise lead into memory that another
    // thread is freeing.
    fArena = nullptr;
    TGarbageCollector::Collect(std::move(fOwnArena));
  }
}

TOTLFDebugInfo* TOTLFDebugActions::StoreInformation(const QString& aInfo, TOTLFDebugMessageType aMessageType,
                                                    bool aInsert) {
  // A text with shared data of its own must be released by the node's destructor, so such a node
  // is kept; one with a literal can vanish with its block.
  const bool keep = OwnsText(aInfo);
  if (!aInsert) return MakeKept<TOTLFDebugInfo>(keep, fRoot, this, aInfo, aMessageType);
  TOTLFDebugArena& arena = Arena();
  auto* node = arena.Make<TOTLFDebugInfo>(keep, fRoot, this, aInfo, aMessageType);
  fActions.push_front(arena, node);
  return node;
}

TOTLFDebugInfo* TOTLFDebugActions::StoreRootPlain(const QString& aInfo) {
  return StoreInformation(aInfo, TOTLFDebugMessageType::dmtPlain);
}

TOTLFDebugInfo* TOTLFDebugActions::AddInformation(std::unique_ptr<TOTLFDebugInfo> aInfo) {
  return Append(std::move(aInfo));
}

// A deferred text is made at the first read and stored, so a const read changes the node. The flag
// falls only after MakeInfo returns; should that throw, the next read tries again.
const QString& TOTLFDebugInfo::Info() const {
  if (fDeferred) {
    fInfo = MakeInfo();
    fDeferred = false;
  }
  return fInfo;
}

QString TOTLFDebugInfo::DisplayName() const {
  const char* prefix = "";
  switch (fMessageType) {
    case TOTLFDebugMessageType::dmtInfo:
      prefix = "Info: ";
      break;
    case TOTLFDebugMessageType::dmtHint:
      prefix = "Hint: ";
      break;
    case TOTLFDebugMessageType::dmtWarning:
      prefix = "Warning: ";
      break;
    case TOTLFDebugMessageType::dmtError:
      prefix = "Error: ";
      break;
    case TOTLFDebugMessageType::dmtPlain:
      break;
  }
  return QString::fromLatin1(prefix) + Info();
}

int32_t TOTLFDebugInfo::GetIcon() const {
  return fMessageType == TOTLFDebugMessageType::dmtWarning || fMessageType == TOTLFDebugMessageType::dmtError ? 158
                                                                                                              : -1;
}

// ---- actions

QString TOTLFDebugActionSingle::DisplayName() const {
  return Format(QStringLiteral("Index %d : %s -> %s"), {fIndex, DebugNameOf(fGlyph), fInfo});
}

QString TOTLFDebugActionPair::DisplayName() const {
  return Format(QStringLiteral("Index %d %d : %s %s -> %s"),
                {fIndex, fNextIndex, DebugNameOf(fGlyphFirst), DebugNameOf(fGlyphSecond), fInfo});
}

QString TOTLFDebugActionMark::DisplayName() const {
  // Only a positive component is shown, and the text brings its own trailing space: with 2 the
  // line ends "(ligComp 2) -> ...", with 0 the arrow follows the second glyph directly.
  const QString comp = fComponentIndex > 0 ? Format(QStringLiteral("(ligComp %d) "), {fComponentIndex}) : QString();
  return Format(QStringLiteral("Index %d %d : %s %s %s-> %s"),
                {fIndex, fNextIndex, DebugNameOf(fGlyphFirst), DebugNameOf(fGlyphSecond), comp, fInfo});
}

QString TOTLFDebugActionSubstitution::DisplayName() const {
  // Without texts the line names its glyphs: a traced pass stores a line
  // for every single substitution, and most are never read, so it takes
  // the names (and their shared counts) only then.
  if (fInput.isNull() && fOutput.isNull())
    return Format(QStringLiteral("Index %d : %s -> %s"), {fIndex, DebugNameOf(fGlyphInput), DebugNameOf(fGlyphOutput)});
  // One given text is enough to come here; the other then shows as empty, not as its glyph's name.
  return Format(QStringLiteral("Index %d : %s -> %s"), {fIndex, fInput, fOutput});
}

TOTLFDebugLookup* TOTLFDebugActionRuleMatch::StoreLookup(const TOTLFDebugRef& aLookup, int32_t aSequence) {
  return Make<TOTLFDebugLookup>(fRoot, this, aLookup, aSequence);
}

// ---- structure nodes

TOTLFDebugContextRule* TOTLFDebugLookupSub::StoreBeginContextRule(const TOTLFDebugRef& aContextRule) {
  return Make<TOTLFDebugContextRule>(fRoot, this, aContextRule, false);
}

TOTLFDebugContextRule* TOTLFDebugLookupSub::StoreBeginContextRuleRev() {
  return Make<TOTLFDebugContextRule>(fRoot, this, TOTLFDebugRef{}, true);
}

// Makes a rule that began earlier. The node is built without a run, so that its constructor draws
// no number, and then takes the one reserved when the rule began. With 7 reserved and 8 drawn
// since, the rule is still 7, and the numbers follow the order of the pass and not that of the
// nodes' making.
TOTLFDebugContextRule* TOTLFDebugLookupSub::StoreContextRule(const TOTLFDebugRef& aContextRule, bool aReverse,
                                                             int32_t aNumber) {
  auto* node = Make<TOTLFDebugContextRule>(nullptr, this, aContextRule, aReverse);
  node->TakeNumber(fRoot, aNumber);
  return node;
}

TOTLFDebugActionSingle* TOTLFDebugLookupSub::StoreSingle(int32_t aIndex, const TTraceObject* aItem,
                                                         TGlyphCore* aGlyph, const QString& aInfo) {
  auto* node = Make<TOTLFDebugActionSingle>(fRoot, this);
  node->fIndex = aIndex;
  node->fGPOSSingle = aItem;
  node->fGlyph = aGlyph;
  node->fInfo = aInfo;
  return node;
}

TOTLFDebugActionPair* TOTLFDebugLookupSub::StorePair(int32_t aIndex, int32_t aNextIndex,
                                                     const TTraceObject* aItem,
                                                     TGlyphCore* aGlyphFirst, TGlyphCore* aGlyphSecond,
                                                     const QString& aInfo) {
  auto* node = Make<TOTLFDebugActionPair>(fRoot, this);
  node->fIndex = aIndex;
  node->fNextIndex = aNextIndex;
  node->fGPOSPair = aItem;
  node->fGlyphFirst = aGlyphFirst;
  node->fGlyphSecond = aGlyphSecond;
  node->fInfo = aInfo;
  return node;
}

TOTLFDebugActionMark* TOTLFDebugLookupSub::StoreMark(int32_t aIndex, int32_t aNextIndex,
                                                     const TTraceObject* aItem,
                                                     const TGlyphClass* aGroupFirst, const TGlyphClass* aGroupSecond,
                                                     TGlyphCore* aGlyphFirst, TGlyphCore* aGlyphSecond,
                                                     int32_t aComponentIndex, const QString& aInfo) {
  auto* node = Make<TOTLFDebugActionMark>(fRoot, this);
  node->fIndex = aIndex;
  node->fNextIndex = aNextIndex;
  node->fGPOSPair = aItem;
  node->fGroupFirst = aGroupFirst;
  node->fGroupSecond = aGroupSecond;
  node->fGlyphFirst = aGlyphFirst;
  node->fGlyphSecond = aGlyphSecond;
  node->fComponentIndex = aComponentIndex;
  node->fInfo = aInfo;
  return node;
}

TOTLFDebugActionSubstitution* TOTLFDebugLookupSub::StoreSubstitution(int32_t aIndex,
                                                                     const TTraceObject* aItem,
                                                                     TGlyphCore* aGlyphInput,
                                                                     TGlyphCore* aGlyphOutput,
                                                                     const QString& aInput, const QString& aOutput) {
  // A line without texts (a single substitution names its glyphs) owns nothing.
  auto* node = MakeKept<TOTLFDebugActionSubstitution>(OwnsText(aInput) || OwnsText(aOutput), fRoot, this);
  node->fIndex = aIndex;
  node->fGSUBSimpleItem = aItem;
  node->fGlyphInput = aGlyphInput;
  node->fGlyphOutput = aGlyphOutput;
  // A single substitution's line comes without texts (it names its glyphs
  // when read): nothing to assign for most lines of a pass.
  if (!aInput.isNull()) node->fInput = aInput;
  if (!aOutput.isNull()) node->fOutput = aOutput;
  return node;
}

TOTLFDebugLookup::TOTLFDebugLookup(TGlyphRun* aRoot, TOTLFDebugBase* aParent, const TOTLFDebugRef& aLookup,
                                   int32_t aSequence)
    : TOTLFDebugActions(aRoot, aParent), fLookup(aLookup), fSequence(aSequence) {}

QString TOTLFDebugLookup::DisplayName() const {
  const TTraceObject* lookup = fLookup.Object;
  QString text = Format(QStringLiteral("%s (%s)"),
                        {fLookup.NameOr(QStringLiteral("Lookup")), lookup ? lookup->TraceLookupType() : QString()});
  // A negative sequence stands for a lookup without one and adds nothing; 0 is a valid index and
  // is shown.
  if (fSequence >= 0) text += Format(QStringLiteral(" (SequenceIndex = %d)"), {fSequence});
  return text;
}

int32_t TOTLFDebugLookup::GetIcon() const {
  return fLookup.Object ? fLookup.Object->TraceLookupIcon() : -1;
}

TOTLFDebugLookupSub* TOTLFDebugLookup::StoreLookupSub(const TOTLFDebugRef& aLookupSub) {
  return Make<TOTLFDebugLookupSub>(fRoot, this, aLookupSub);
}

// As StoreContextRule does: no run in the constructor, so that the reserved number is used and no
// new one is drawn.
TOTLFDebugLookupSub* TOTLFDebugLookup::StoreLookupSub(const TOTLFDebugRef& aLookupSub, int32_t aNumber) {
  auto* node = Make<TOTLFDebugLookupSub>(nullptr, this, aLookupSub);
  node->TakeNumber(fRoot, aNumber);
  return node;
}

QString TOTLFDebugContextRule::DisplayName() const {
  if (fFromReverse) return QStringLiteral("Rule");
  return fContextRule.NameOr(QStringLiteral("Rule"));
}

TOTLFDebugActionRuleMatch* TOTLFDebugContextRule::StoreRuleMatch(const QString& aInfo) {
  fLastRuleMatch = Make<TOTLFDebugActionRuleMatch>(fRoot, this, aInfo);
  return fLastRuleMatch;
}

// Lookups of a rule hang under its latest match; before the first match there is no place for them
// and the result is null.
TOTLFDebugLookup* TOTLFDebugContextRule::StoreLookup(const TOTLFDebugRef& aLookup, int32_t aSequence) {
  if (!fLastRuleMatch) return nullptr;
  fLastLookup = fLastRuleMatch->StoreLookup(aLookup, aSequence);
  // The last subtable belonged to the former lookup. Were it kept, StoreLookupSub would take an
  // equal reference for the open one and return a node under the wrong lookup.
  fLastLookupSub = nullptr;
  return fLastLookup;
}

TOTLFDebugLookupSub* TOTLFDebugContextRule::StoreLookupSub(const TOTLFDebugRef& aLookupSub) {
  // The same subtable named again continues its node, so the results of one subtable stay
  // together.
  if (fLastLookupSub && fLastLookupSub->LookupSub() == aLookupSub) return fLastLookupSub;
  if (!fLastLookup) return nullptr;
  fLastLookupSub = fLastLookup->StoreLookupSub(aLookupSub);
  return fLastLookupSub;
}

int32_t TOTLFDebugFeature::GetIcon() const { return OpenTypeImageIndex(2); }

QString TOTLFDebugFeature::DisplayName() const {
  // The target names the node when there is one, as it is the feature that took the source's
  // place.
  if (fTargetFeature.Object) return fTargetFeature.NameOr(QStringLiteral("Feature"));
  return fSourceFeature.NameOr(QStringLiteral("Feature"));
}

namespace {

// What the fixed tag registry says of a tag: 1 unknown, 2 deprecated, 0
// neither. Each segment's pass asks it for each of its features, and the
// registry answers by a scan: the thread keeps each tag's answer in a small
// open table (a few dozen tags come by; the registry never changes), and a
// full table answers by the scan.
uint8_t FeatureTagStanding(TOpenTypeFeatureTagRec aTag) {
  struct TStanding {
    uint32_t Tag = 0;  // 0: a free place
    uint8_t Standing = 0;
  };
  constexpr unsigned kBits = 8;
  constexpr unsigned kMask = (1u << kBits) - 1;
  constinit static thread_local TStanding tStandings[1u << kBits];
  // Unknown is asked first: a tag that is not known answers 1 and is not asked about deprecation.
  auto lookUp = [aTag] { return uint8_t(!IsKnownFeatureTag(aTag) ? 1 : IsDeprecatedFeatureTag(aTag) ? 2 : 0); };
  // The signature 0 marks a free place, so a tag of 0 cannot be kept in the table and is looked up
  // each time.
  if (aTag.Signature == 0) return lookUp();
  // The product wraps at 32 bits and its top 8 bits give the first place to try, from 0 to 255.
  unsigned at = (aTag.Signature * 0x9E3779B1u) >> (32 - kBits);
  // Tries the places in turn, going from 255 on to 0. Answers are not taken out again, so the
  // first free place proves that the tag is not in the table, and it is kept there. After 256
  // places without a match the table is full.
  for (unsigned probe = 0; probe <= kMask; ++probe, at = (at + 1) & kMask) {
    TStanding& kept = tStandings[at];
    if (kept.Tag == aTag.Signature) return kept.Standing;
    if (kept.Tag == 0) {
      kept = TStanding{aTag.Signature, lookUp()};
      return kept.Standing;
    }
  }
  return lookUp();
}

void CheckFeatureTag(TOTLFDebugActions& aNode, const TOTLFDebugRef& aFeature) {
  // A reference without an object names no feature, so there is nothing to warn about.
  if (!aFeature.Object) return;
  const TOpenTypeFeatureTagRec tag{aFeature.Tag};
  const uint8_t standing = FeatureTagStanding(tag);
  if (standing == 1)
    aNode.StoreInformation(Format(QStringLiteral("Feature with tag %s is unknown"), {FeatureTagToString(tag)}),
                           TOTLFDebugMessageType::dmtWarning);
  else if (standing == 2)
    aNode.StoreInformation(Format(QStringLiteral("Feature with tag %s is deprecated"), {FeatureTagToString(tag)}),
                           TOTLFDebugMessageType::dmtWarning);
}

}  // namespace

void TOTLFDebugFeature::SetSourceFeature(const TOTLFDebugRef& aFeature) {
  fSourceFeature = aFeature;
  CheckFeatureTag(*this, aFeature);
}

void TOTLFDebugFeature::SetTargetFeature(const TOTLFDebugRef& aFeature) {
  fTargetFeature = aFeature;
  CheckFeatureTag(*this, aFeature);
}

TOTLFDebugLookup* TOTLFDebugFeature::StoreLookup(const TOTLFDebugRef& aLookup, int32_t aSequence) {
  return Make<TOTLFDebugLookup>(fRoot, this, aLookup, aSequence);
}

QString TOTLFDebugVariationSubstitution::DisplayName() const {
  return fFeatureFrom.NameOr(QStringLiteral("Feature")) + QStringLiteral(" -> ") +
         fFeatureTo.NameOr(QStringLiteral("Feature"));
}

QString TOTLFDebugVariation::DisplayName() const {
  return fVariation.NameOr(QStringLiteral("Variation")) + QLatin1Char(' ') + fConditions;
}

void TOTLFDebugVariation::StoreSubstitution(const TOTLFDebugRef& aFeatureFrom, const TOTLFDebugRef& aFeatureTo) {
  Make<TOTLFDebugVariationSubstitution>(fRoot, this, aFeatureFrom, aFeatureTo);
}

// ---- one segment's pass

TOTLFDebugRoot::~TOTLFDebugRoot() = default;

void TOTLFDebugRoot::Clear() {
  // The child pointers are dropped before the trace arena goes, so that nothing here leads into
  // memory on its way to the collector. fTrace itself stays in place, empty and ready for the next
  // segments.
  TOTLFDebugActions::Clear();
  // Freed on the collector's thread, as a node's own arena is.
  if (!fTrace.IsEmpty()) TGarbageCollector::Collect(fTrace.TakeAll());
}

TOTLFDebugData* TOTLFDebugRoot::AddSegment() { return Make<TOTLFDebugData>(fRoot); }

// The base is given no run, so making the segment's node draws no number; Start draws it when the
// pass begins.
TOTLFDebugData::TOTLFDebugData(TGlyphRun* aRoot) : TOTLFDebugActions(nullptr, nullptr) { fRoot = aRoot; }

void TOTLFDebugData::Start() {
  if (fRoot) fInternalIndex = fRoot->NextInternalIndex();
}

int32_t TOTLFDebugData::GetIcon() const { return OpenTypeImageIndex(1); }

QString TOTLFDebugData::DisplayName() const {
  QString text = Format(QStringLiteral("Cluster: %s - "), {ScriptNameOfTag(fClusterScript)});
  if (fScript.Object && fLanguage.Object)
    text += QStringLiteral("using features from ") + fScript.Object->TraceName() + QLatin1Char(' ') +
            fLanguage.Object->TraceName();
  else
    text += QStringLiteral("no OpenType layout features available.");
  return text;
}

void TOTLFDebugData::StoreScriptLanguage(const TOTLFDebugRef& aScript, const TOTLFDebugRef& aLanguage,
                                         TOpenTypeScriptTag aClusterScript) {
  fScript = aScript;
  fLanguage = aLanguage;
  fClusterScript = aClusterScript;
  if (aScript.Object && !IsKnownScriptTag(TOpenTypeScriptTag::FromSignature(aScript.Tag)))
    StoreWarning(Format(QStringLiteral("Script with tag %s is unknown"),
                        {ScriptTagText(TOpenTypeScriptTag::FromSignature(aScript.Tag))}));
  const TOpenTypeLanguageTag language{aLanguage.Tag};
  // The default language is no entry of the known languages' check: it gives no warning, whatever
  // that check would say.
  if (aLanguage.Object && !(language == DefaultLanguageTag) && !IsKnownLanguageTag(language))
    StoreWarning(Format(QStringLiteral("Language with tag %s is unknown"), {LanguageTagToString(language)}));
}

void TOTLFDebugData::StoreFeature(const TOTLFDebugRef& aSourceFeature, const TOTLFDebugRef& aTargetFeature) {
  // The pair that is already open is not stored twice; what follows goes on under its node. Both
  // references must match, since one source may come with another target.
  if (fLastFeature && fLastFeature->SourceFeature() == aSourceFeature &&
      fLastFeature->TargetFeature() == aTargetFeature)
    return;
  fLastFeature = Make<TOTLFDebugFeature>(fRoot, this);
  fLastFeature->SetSourceFeature(aSourceFeature);
  fLastFeature->SetTargetFeature(aTargetFeature);
  // The open lookup and subtable belong to the former feature. Left set, an equal lookup under the
  // new feature would be taken for the open one and its lines would land in the old branch.
  fLastLookup = nullptr;
  ForgetLookupSub();
}

// A rule that has begun but holds nothing yet has no lookup, subtable or
// match: what would go under those is not stored, as for a new rule node.
void TOTLFDebugData::StoreLookup(const TOTLFDebugRef& aLookup, int32_t aSequence) {
  if (fPendingContextRule.Active) return;
  // While a context rule is open, lookups are its nested ones and go into the rule; the segment's
  // own lookup stays as it was for when the rule ends.
  if (fLastContextRule) {
    fLastContextRule->StoreLookup(aLookup, aSequence);
    return;
  }
  if (fLastLookup && fLastLookup->Lookup() == aLookup && fLastLookup->Sequence() == aSequence) return;
  if (!fLastFeature) return;
  fLastLookup = fLastFeature->StoreLookup(aLookup, aSequence);
  ForgetLookupSub();
}

// Closes the lookup at the level where StoreLookup opened it. The next lookup then gets a node of
// its own, even with the same reference and sequence.
void TOTLFDebugData::StoreLookupDone() {
  if (fPendingContextRule.Active) return;
  if (fLastContextRule) {
    fLastContextRule->StoreLookupDone();
    return;
  }
  fLastLookup = nullptr;
  ForgetLookupSub();
}

// Moves to another subtable without making its node, since most subtables tried store nothing.
// Only the number is taken now, so that a node made later still sorts where the subtable was
// reached. A pending one that is replaced leaves nothing but a gap in the numbers.
void TOTLFDebugData::ChangeLookupSub(const TOTLFDebugRef& aLookupSub) {
  if (fPendingContextRule.Active) return;
  if (fLastContextRule) {
    fLastContextRule->StoreLookupSub(aLookupSub);
    return;
  }
  if (fLastLookupSub && fLastLookupSub->LookupSub() == aLookupSub) return;
  if (fPendingLookupSub.Lookup && fPendingLookupSub.LookupSub == aLookupSub) return;
  if (!fLastLookup) return;
  fLastLookupSub = nullptr;
  fPendingLookupSub = TPendingLookupSub{fLastLookup, aLookupSub, ReserveNumber()};
}

// True means that ChangeLookupSub with this subtable would do nothing at all, not even take a
// number.
bool TOTLFDebugData::StoresNothingForLookupSub(const TOTLFDebugRef& aLookupSub) const {
  // StoreLookupSub's cases, in its order.
  if (fPendingContextRule.Active) return true;
  if (fLastContextRule) return false;  // the open rule's own state decides
  if (fLastLookupSub && fLastLookupSub->LookupSub() == aLookupSub) return true;
  if (fPendingLookupSub.Lookup && fPendingLookupSub.LookupSub == aLookupSub) return true;
  return !fLastLookup;
}

// Does in one step what aRounds identical rounds over a lookup's aCount subtables would do when
// none of them stores anything: the numbers move on and the last subtable ends up open. aRules
// counts a round's skipped rules, aLastRules those under its last subtable. False changes nothing,
// and the rounds then have to be stored one by one.
bool TOTLFDebugData::StoreLookupSubRounds(const TOTLFDebugRef& aLast, int32_t aCount, int32_t aRules,
                                          int32_t aLastRules, int32_t aRounds) {
  if (aRounds <= 0) return true;
  if (!fRoot || fPendingContextRule.Active || fLastContextRule || !fStack.empty() || !fLastLookup) return false;
  // The round must start where the one before it ended, on aLast, either as a node or pending.
  // From another subtable the first round would take different numbers than the rest.
  const bool made = fLastLookupSub && !fPendingLookupSub.Lookup && fLastLookupSub->LookupSub() == aLast;
  const bool pending = !fLastLookupSub && fPendingLookupSub.Lookup && fPendingLookupSub.LookupSub == aLast;
  if (!made && !pending) return false;
  // Each skipped rule takes one number. A lone subtable stays where it is;
  // of several, each reserves a number as it comes, and the round ends
  // with the last one pending on the number it reserved.
  if (aCount == 1) {
    fRoot->SkipInternalIndexes(aRounds * aRules);
    return true;
  }
  // With the last number at 100, three subtables, five rules and four rounds, the numbers go on by
  // 4 * (3 + 5) to 132. If two of the rules belong to the last subtable, they took 131 and 132, so
  // the subtable is pending on 130.
  fRoot->SkipInternalIndexes(aRounds * (aCount + aRules));
  fLastLookupSub = nullptr;
  fPendingLookupSub = TPendingLookupSub{fLastLookup, aLast, fRoot->LastInternalIndex() - aLastRules};
  return true;
}

int32_t TOTLFDebugData::ReserveNumber() const { return fRoot ? fRoot->NextInternalIndex() : 0; }

// Turns the pending subtable into a node, now that something is to go under it, and returns the
// open one or null. The pending record carries its lookup and number, so the node gets the place
// it would have had from the start. It is const because the reading calls need it too.
TOTLFDebugLookupSub* TOTLFDebugData::MakeLookupSub() const {
  if (fPendingLookupSub.Lookup) {
    fLastLookupSub = fPendingLookupSub.Lookup->StoreLookupSub(fPendingLookupSub.LookupSub, fPendingLookupSub.Number);
    fPendingLookupSub = TPendingLookupSub{};
  }
  return fLastLookupSub;
}

TOTLFDebugContextRule* TOTLFDebugData::MakeContextRule() const {
  if (fPendingContextRule.Active) {
    // No parent means that the subtable was itself still pending when the rule began. It is made
    // first, as the rule needs a node to go under.
    TOTLFDebugLookupSub* parent = fPendingContextRule.Parent ? fPendingContextRule.Parent : MakeLookupSub();
    fLastContextRule = parent->StoreContextRule(fPendingContextRule.ContextRule, fPendingContextRule.Reverse,
                                                fPendingContextRule.Number);
    fPendingContextRule = TPendingContextRule{};
  }
  return fLastContextRule;
}

TOTLFDebugContextRule* TOTLFDebugData::OpenContextRule() const { return MakeContextRule(); }

void TOTLFDebugData::BeginContextRule(const TOTLFDebugRef& aContextRule, bool aReverse) {
  // The subtable the rule goes under, without making a pending one.
  if (fPendingContextRule.Active) return;  // a new rule has no subtable
  TOTLFDebugLookupSub* parent = nullptr;
  if (fLastContextRule) {
    // A nested rule goes under the subtable the open rule reached last; without one there is no
    // place for it and nothing begins.
    parent = fLastContextRule->LastLookupSub();
    if (!parent) return;
  } else if (!fLastLookupSub && !fPendingLookupSub.Lookup) {
    return;
  } else {
    parent = fLastLookupSub;  // nil: the pending one
  }
  // The outer rule waits on the stack until StoreEndContextRule takes it back. The new rule lives
  // only in the pending record until MakeContextRule makes it.
  if (fLastContextRule) fStack.push_back(fLastContextRule);
  fLastContextRule = nullptr;
  fPendingContextRule = TPendingContextRule{true, parent, aContextRule, aReverse, ReserveNumber()};
}

void TOTLFDebugData::StoreBeginContextRule(const TOTLFDebugRef& aContextRule) { BeginContextRule(aContextRule, false); }

void TOTLFDebugData::StoreBeginContextRuleRev() { BeginContextRule(TOTLFDebugRef{}, true); }

void TOTLFDebugData::StoreEndContextRule() {
  // A rule still pending at its end stored nothing; dropping the record leaves only its reserved
  // number used. The outer rule, if there is one, becomes the open one again.
  fPendingContextRule = TPendingContextRule{};
  if (fStack.empty()) {
    fLastContextRule = nullptr;
    return;
  }
  fLastContextRule = fStack.back();
  fStack.pop_back();
}

// Has the effect of aCount rules that begin and end without a match. In the plain case beginning
// and ending cancel out, so six rules just move the numbers on by six. In the others the end
// changes more than the beginning did, so the calls are made in full.
void TOTLFDebugData::StoreSkippedContextRules(int32_t aCount) {
  if (aCount <= 0) return;
  // Mostly a rule begun and ended leaves only its reserved number behind.
  const bool plain = !fPendingContextRule.Active &&
                     (fLastContextRule ? fLastContextRule->LastLookupSub() != nullptr
                                       : (fLastLookupSub || fPendingLookupSub.Lookup) && fStack.empty());
  if (plain) {
    if (fRoot) fRoot->SkipInternalIndexes(aCount);
    return;
  }
  for (int32_t i = 0; i < aCount; ++i) {
    BeginContextRule(TOTLFDebugRef{}, false);
    StoreEndContextRule();
  }
}

void TOTLFDebugData::StoreRuleMatch(const QString& aInfo) {
  // A match is what makes a pending rule real: its node, and that of its pending subtable, come
  // into being here.
  if (TOTLFDebugContextRule* rule = MakeContextRule())
    rule->StoreRuleMatch(aInfo);
  else
    StoreError(QStringLiteral("Failed to store substitution"));
}

// The subtable that takes the next action line, made now if it was pending. A rule without a match
// yet has none, so the answer is null, and the Store calls below then leave an error line and
// return null to their caller.
TOTLFDebugLookupSub* TOTLFDebugData::CurrentLookupSub() const {
  if (fPendingContextRule.Active) return nullptr;
  return fLastContextRule ? fLastContextRule->LastLookupSub() : MakeLookupSub();
}

// Finds the deepest open node for a message: in a rule its subtable, its lookup, then the rule;
// outside one the subtable, lookup, feature, and at last the segment. So it does not return null.
// Pending nodes are made here, because a message has to hang under them.
TOTLFDebugActions* TOTLFDebugData::CurrentNode() const {
  MakeContextRule();
  if (fLastContextRule) {
    if (fLastContextRule->LastLookupSub()) return fLastContextRule->LastLookupSub();
    if (fLastContextRule->LastLookup()) return fLastContextRule->LastLookup();
    return fLastContextRule;
  }
  if (MakeLookupSub()) return fLastLookupSub;
  if (fLastLookup) return fLastLookup;
  if (fLastFeature) return fLastFeature;
  return const_cast<TOTLFDebugData*>(this);
}

TOTLFDebugActionSingle* TOTLFDebugData::StoreSingle(int32_t aIndex, const TTraceObject* aItem,
                                                    TGlyphCore* aGlyph, const QString& aInfo) {
  if (TOTLFDebugLookupSub* sub = CurrentLookupSub()) return sub->StoreSingle(aIndex, aItem, aGlyph, aInfo);
  StoreError(QStringLiteral("Failed to store single"));
  return nullptr;
}

TOTLFDebugActionPair* TOTLFDebugData::StorePair(int32_t aIndex, int32_t aNextIndex,
                                                const TTraceObject* aItem, TGlyphCore* aGlyphFirst,
                                                TGlyphCore* aGlyphSecond, const QString& aInfo) {
  if (TOTLFDebugLookupSub* sub = CurrentLookupSub())
    return sub->StorePair(aIndex, aNextIndex, aItem, aGlyphFirst, aGlyphSecond, aInfo);
  StoreError(QStringLiteral("Failed to store pair"));
  return nullptr;
}

TOTLFDebugActionMark* TOTLFDebugData::StoreMark(int32_t aIndex, int32_t aNextIndex,
                                                const TTraceObject* aItem, const TGlyphClass* aGroupFirst,
                                                const TGlyphClass* aGroupSecond, TGlyphCore* aGlyphFirst,
                                                TGlyphCore* aGlyphSecond, int32_t aComponentIndex,
                                                const QString& aInfo) {
  if (TOTLFDebugLookupSub* sub = CurrentLookupSub())
    return sub->StoreMark(aIndex, aNextIndex, aItem, aGroupFirst, aGroupSecond, aGlyphFirst, aGlyphSecond,
                          aComponentIndex, aInfo);
  StoreError(QStringLiteral("Failed to store mark"));
  return nullptr;
}

TOTLFDebugActionSubstitution* TOTLFDebugData::StoreSubstitution(int32_t aIndex, const TTraceObject* aItem,
                                                                TGlyphCore* aGlyphInput,
                                                                TGlyphCore* aGlyphOutput, const QString& aInput,
                                                                const QString& aOutput) {
  if (TOTLFDebugLookupSub* sub = CurrentLookupSub())
    return sub->StoreSubstitution(aIndex, aItem, aGlyphInput, aGlyphOutput, aInput, aOutput);
  StoreError(QStringLiteral("Failed to store substitution"));
  return nullptr;
}

void TOTLFDebugData::Message(const QString& aInfo, TOTLFDebugMessageType aType) {
  CurrentNode()->StoreInformation(aInfo, aType);
}

// aNode is the member that holds the group: the first line makes the group's node and sets it,
// later ones join it. A group with no lines thus does not appear in the tree.
void TOTLFDebugData::GenericLine(TOTLFDebugGeneric*& aNode, const char* aName, const QString& aInfo) {
  if (!aNode) aNode = Make<TOTLFDebugGeneric>(fRoot, this, QString::fromLatin1(aName));
  aNode->StoreRootPlain(aInfo);
}

void TOTLFDebugData::StoreNormalization(const QString& aInfo) { GenericLine(fNormalization, "Normalization", aInfo); }

void TOTLFDebugData::StoreInvalidCombiningMarks(const QString& aInfo) {
  GenericLine(fInvalidCombiningMarks, "Invalid mark combinations", aInfo);
}

void TOTLFDebugData::StoreCharacterLevelMirroring(const QString& aInfo) {
  GenericLine(fCharacterLevelMirroring, "Character Level Mirroring", aInfo);
}

TOTLFDebugGeneric* TOTLFDebugData::StoreShaperStep(const QString& aDisplayName) {
  TOTLFDebugGeneric* node = Make<TOTLFDebugGeneric>(fRoot, this, aDisplayName);
  // Whatever follows the step must come after it in the tree. With the feature left open, storing
  // the same pair again would make no new node, and its lines would appear above the step.
  fLastFeature = nullptr;
  fLastLookup = nullptr;
  ForgetLookupSub();
  return node;
}

void TOTLFDebugData::StoreVariation(const TOTLFDebugRef& aVariation, const QString& aConditions) {
  fLastVariation = Make<TOTLFDebugVariation>(fRoot, this, aVariation, aConditions);
  fLastFeature = nullptr;
  fLastLookup = nullptr;
  ForgetLookupSub();
}

void TOTLFDebugData::StoreVariationSubstitution(const TOTLFDebugRef& aFeatureFrom, const TOTLFDebugRef& aFeatureTo) {
  // A substitution belongs to the variation stored last; before the first one it is dropped.
  if (fLastVariation) fLastVariation->StoreSubstitution(aFeatureFrom, aFeatureTo);
}

bool TOTLFDebugActionList::Involve(const TOTLFDebugBase* aNode) const {
  if (!aNode) return false;
  for (const TOTLFDebugActionBase* action : fItems)
    if (action->InternalIndex() == aNode->InternalIndex()) return true;
  return false;
}

}  // namespace qm
