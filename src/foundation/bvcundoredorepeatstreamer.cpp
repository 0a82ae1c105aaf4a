/*
 * Keeps the undo, redo and repeat history as groups of items, each a stream of data plus the
 * procedure that replays it. UndoBeginUpdate opens a group, Add and AddRepeat hand out streams to
 * fill, and UndoEndUpdate seals them by compressing and checksumming. Performing an undo, redo or
 * repeat plays a group from its last item to its first, while the procedures call Add to record
 * the opposite step; fUndoRedoRepeatState decides which list receives it. fModifiedIndex remembers
 * the undo position that was last saved, and each change to the lists has to keep it true or
 * forget it.
 */
#include "foundation/bvcundoredorepeatstreamer.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace qm {

namespace {

// Streams this small are not worth the zlib header and the size prefix.
constexpr int64_t kCompressFrom = 256;
// Deflate cannot expand its input by more than this factor, so a declared
// size beyond it is a damaged header, not a reason to allocate.
constexpr int64_t kMaxInflateRatio = 1032;

// Frees zlib's state on each way out, including the throws inside the inflate loop.
struct TInflateGuard {
  z_stream& zs;
  ~TInflateGuard() { inflateEnd(&zs); }
};

}  // namespace

// Layout of the result: the plain size in four bytes, lowest first, then the zlib data. A size of
// 300 gives 2C 01 00 00. The stream is replaced only at the end, so a throw leaves it as it was.
void CompressMemoryStream(TMemoryStream& aStream) {
  const QByteArray& plain = aStream.Bytes();
  const int64_t size = plain.size();
  // The prefix has 32 bits; a larger size would be cut off and the stream could not be restored.
  if (size > int64_t(std::numeric_limits<uint32_t>::max()))
    throw EZCompressionError(Format("Stream of %d bytes is too large to compress", {size}));
  uLongf packedSize = compressBound(static_cast<uLong>(size));
  // Room for the worst case; compress2 then lowers packedSize to the bytes really used, and the
  // resize below trims the rest.
  QByteArray out(static_cast<qsizetype>(4 + packedSize), Qt::Uninitialized);
  const auto n = static_cast<uint32_t>(size);
  const uint8_t header[4] = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
  std::copy(header, header + 4, out.data());
  const int rc = compress2(reinterpret_cast<Bytef*>(out.data() + 4), &packedSize,
                           reinterpret_cast<const Bytef*>(plain.constData()), static_cast<uLong>(size), 1);
  if (rc != Z_OK) throw EZCompressionError(Format("Compressing a stream of %d bytes failed (zlib %d)", {size, rc}));
  out.resize(static_cast<qsizetype>(4 + packedSize));
  aStream.SetBytes(std::move(out));
}

// Reverses CompressMemoryStream. The bytes are replaced only after the whole declared size has
// been produced, so damaged data raises and leaves the stream untouched.
void DecompressMemoryStream(TMemoryStream& aStream) {
  const QByteArray& packed = aStream.Bytes();
  const int64_t total = packed.size();
  if (total < 4)
    throw EZDecompressionError(Format("Compressed stream of %d bytes is too short for its 4-byte size", {total}));
  const auto* p = reinterpret_cast<const uint8_t*>(packed.constData());
  const uint32_t declared = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  const int64_t body = total - 4;
  // Ten bytes of data may declare up to 10320 bytes; anything above is refused before memory is
  // reserved for it.
  if (int64_t(declared) > body * kMaxInflateRatio)
    throw EZDecompressionError(
        Format("Compressed stream declares %d bytes, more than its %d bytes of data can hold", {declared, body}));

  QByteArray plain(static_cast<qsizetype>(declared), Qt::Uninitialized);
  if (declared > 0) {
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) throw EZDecompressionError(QStringLiteral("Cannot start decompressing a stream"));
    TInflateGuard guard{zs};
    const uint8_t* in = p + 4;
    int64_t inLeft = body;
    zs.next_out = reinterpret_cast<Bytef*>(plain.data());
    zs.avail_out = declared;
    while (zs.avail_out > 0) {
      if (zs.avail_in == 0) {
        if (inLeft == 0) break;
        // avail_in is a 32-bit count while the body length is 64-bit, so the input is fed in
        // pieces of at most 1 GiB.
        const auto chunk = static_cast<uInt>(std::min<int64_t>(inLeft, 1 << 30));
        zs.next_in = const_cast<Bytef*>(in);
        zs.avail_in = chunk;
        in += chunk;
        inLeft -= chunk;
      }
      const int rc = inflate(&zs, Z_NO_FLUSH);
      if (rc == Z_STREAM_END) break;
      // Z_BUF_ERROR with no input left means only that the next piece is needed; the loop fetches
      // it or stops when none remains.
      if (rc != Z_OK && !(rc == Z_BUF_ERROR && zs.avail_in == 0))
        throw EZDecompressionError(Format("Compressed stream is damaged at data byte %d: %s",
                                          {static_cast<uint64_t>(zs.total_in), zs.msg ? zs.msg : "zlib error"}));
    }
    // Room left over means that the data ended early, for example after 120 of 300 declared bytes.
    if (zs.avail_out > 0)
      throw EZDecompressionError(Format("Compressed stream ends after %d of its %d bytes",
                                        {static_cast<uint64_t>(zs.total_out), declared}));
  }
  aStream.SetBytes(std::move(plain));
}

// Works on the raw register, so that calls can be chained over several blocks. Start with
// 0xFFFFFFFF, which becomes zlib's start value 0 after the inversion; the customary CRC-32 is the
// complement of the final result.
uint32_t UpdateCRC32(uint32_t aRegister, const void* aData, int64_t aCount) {
  // An empty block leaves the register alone. Without this, zlib would answer 0 for a null pointer
  // and lose what was accumulated so far.
  if (aCount <= 0) return aRegister;
  // zlib inverts on the way in and out; the register form keeps neither.
  return ~static_cast<uint32_t>(
      crc32_z(~aRegister & 0xFFFFFFFFu, static_cast<const Bytef*>(aData), static_cast<z_size_t>(aCount)));
}

// ---- TUndoRedoRepeatItem --------------------------------------------------

uint32_t TUndoRedoRepeatItem::ComputeCRC() const {
  // Covers the bytes as they are held now, packed or plain. Whatever changes them has to call
  // CalculateCRC afterwards.
  return UpdateCRC32(0xFFFFFFFFu, fStream.Memory(), fStream.Bytes().size());
}

void TUndoRedoRepeatItem::Compress() {
  if (IsCompressed || fStream.Bytes().size() < kCompressFrom) return;
  CompressMemoryStream(fStream);
  IsCompressed = true;
}

void TUndoRedoRepeatItem::CalculateCRC() { fCRC32 = ComputeCRC(); }

void TUndoRedoRepeatItem::CheckCRC() const {
  if (ComputeCRC() != fCRC32)
    throw EbvcUndoRedoRepeatStreamerError(QStringLiteral("CRC32 check: corrupted data encountered!"));
}

void TUndoRedoRepeatItem::Decompress() {
  if (!IsCompressed) return;
  DecompressMemoryStream(fStream);
  // The item stays self-consistent, so a replay that fails later, or a repeat,
  // can check and replay it again.
  IsCompressed = false;
  CalculateCRC();
}

// Compression comes first, so that the checksum covers the packed bytes. The caller must have
// finished filling the stream: later writes would fail CheckCRC. A merged group is finalised
// again, and its older items are skipped by the flag.
void TUndoRedoRepeatItem::Finalise() {
  // Recomputing the checksum of an older item would hide damage done to it.
  if (fFinalised) return;
  Compress();
  CalculateCRC();
  fFinalised = true;
}

// The check has to precede Decompress, which replaces both the bytes and the checksum. Rewinding
// lets the procedure read from the start even when the item has been played before.
void TUndoRedoRepeatItem::Process() {
  CheckCRC();
  Decompress();
  fStream.SetPosition(0);
  UndoRedoRepeatProcedure(this, fStream);
}

// ---- lists ----------------------------------------------------------------

TUndoRedoRepeatItem& TUndoRedoRepeatItemList::AddItem(TOnUndoRedoRepeat aProcedure) {
  // Items are held through unique_ptr, so the stream pointers given out by Add stay valid when the
  // vector grows.
  fItems.push_back(std::make_unique<TUndoRedoRepeatItem>(std::move(aProcedure)));
  return *fItems.back();
}

int64_t TUndoRedoRepeatItemList::Size() const {
  int64_t size = 0;
  for (const auto& item : fItems) size += item->UndoRedoRepeatMemoryStream().Bytes().size();
  return size;
}

void TUndoRedoRepeatItemList::Finalise() {
  for (auto it = fItems.rbegin(); it != fItems.rend(); ++it) (*it)->Finalise();
}

TUndoRedoRepeatItemList& TUndoRedoList::Append(const QString& aName) {
  fGroups.push_back(std::make_unique<TUndoRedoRepeatItemList>(aName));
  return *fGroups.back();
}

int64_t TUndoRedoList::Size() const {
  int64_t size = 0;
  for (const auto& group : fGroups) size += group->Size();
  return size;
}

// ---- TbvcUndoRedoRepeatStreamer -------------------------------------------

namespace {

// The state goes back to idle however a replay ends.
struct TStateReset {
  TUndoRedoRepeatState& state;
  ~TStateReset() { state = TUndoRedoRepeatState::urrsNone; }
};

}  // namespace

void TbvcUndoRedoRepeatStreamer::RaiseNotAllowed() {
  throw EbvcUndoRedoRepeatStreamerError(QStringLiteral("Can't perform this operation."));
}

void TbvcUndoRedoRepeatStreamer::ForgetSavedPosition() {
  // Index and flag both: no position, not even the empty history, reads as saved.
  fModifiedIndex = -1;
  fModifiedFlag = true;
}

// Starts recording one user action. Updates do not nest: a second call before the end or cancel
// raises.
void TbvcUndoRedoRepeatStreamer::UndoBeginUpdate(const QString& TheName) {
  if (fUndoRedoRepeatState != TUndoRedoRepeatState::urrsNone) RaiseNotAllowed();
  fUndoRedoRepeatState = TUndoRedoRepeatState::urrsUpdating;
  fRepeatItem.Clear();
  // The redo groups and the saved position stay until the update ends: one
  // that is cancelled (an edit that changed nothing) leaves both as they were.
  const bool merge = fAllowGroupUndo && !fUndoList.IsEmpty() && fUndoList.Last().UndoRedoRepeatName() == TheName;
  if (merge) {
    // When merging, the number of items already in the group, and -1 for a new group. With 4 items
    // present a cancel truncates back to 4; with -1 it removes the whole group.
    fUpdateFirstItem = fUndoList.Last().Count();
    return;
  }
  fUpdateFirstItem = -1;
  fUndoList.Append(TheName);
  fRepeatItem.SetUndoRedoRepeatName(TheName);
}

// A saved index i stands for the state after i + 1 undo groups. Say 5 groups were saved (index 4)
// and two undone: a new update makes UndoCount 4 and before 3, so index 4 is forgotten, while
// index 2, the state just before the update, is still reachable by undo.
void TbvcUndoRedoRepeatStreamer::UndoEndUpdate() {
  if (fUndoRedoRepeatState != TUndoRedoRepeatState::urrsUpdating) RaiseNotAllowed();
  fUndoRedoRepeatState = TUndoRedoRepeatState::urrsNone;
  // The groups before this update's own.
  const int32_t before = fUpdateFirstItem < 0 ? UndoCount() - 1 : UndoCount();
  // The saved state was among the redo groups dropped now: no longer reachable.
  if (fModifiedIndex >= before) ForgetSavedPosition();
  fRedoList.Clear();
  // The saved state ended the group that grew: undo will pass it by.
  if (fUpdateFirstItem >= 0 && fModifiedIndex == UndoCount() - 1) ForgetSavedPosition();
  if (!fUndoList.IsEmpty()) fUndoList.Last().Finalise();
  fRepeatItem.Finalise();
  ApplyLimits();
}

// Does nothing when no update is open, so it can be called from clean-up code without asking
// first.
void TbvcUndoRedoRepeatStreamer::UndoCancelUpdate() noexcept {
  if (fUndoRedoRepeatState != TUndoRedoRepeatState::urrsUpdating) return;
  fUndoRedoRepeatState = TUndoRedoRepeatState::urrsNone;
  fRepeatItem.Clear();
  if (fUndoList.IsEmpty()) return;
  if (fUpdateFirstItem < 0) {
    fUndoList.DeleteLast();
  } else {
    // The items before were finalised when their own update ended.
    fUndoList.Last().Truncate(fUpdateFirstItem);
  }
}

// The list depends on what is running: what an undo records goes to redo, everything else to undo.
// The returned stream belongs to the item; fill it before the group is finalised and do not keep
// the pointer.
TMemoryStream* TbvcUndoRedoRepeatStreamer::Add(TOnUndoRedoRepeat UndoRedoRepeatProcedure) {
  TUndoRedoList* list = nullptr;
  switch (fUndoRedoRepeatState) {
    case TUndoRedoRepeatState::urrsNone:
      // RaiseNotAllowed throws, so control does not run on into the next case.
      RaiseNotAllowed();
    case TUndoRedoRepeatState::urrsUndo:
      list = &fRedoList;
      break;
    case TUndoRedoRepeatState::urrsUpdating:
    case TUndoRedoRepeatState::urrsRedo:
    case TUndoRedoRepeatState::urrsRepeat:
      list = &fUndoList;
      break;
  }
  if (list->IsEmpty()) RaiseNotAllowed();
  // An item without a procedure could never be replayed: the step would be lost.
  if (!UndoRedoRepeatProcedure) throw EArgumentException(QStringLiteral("An undo item needs a procedure"));
  return &list->Last().AddItem(std::move(UndoRedoRepeatProcedure)).UndoRedoRepeatMemoryStream();
}

TMemoryStream* TbvcUndoRedoRepeatStreamer::AddRepeat(TOnUndoRedoRepeat UndoRedoRepeatProcedure) {
  switch (fUndoRedoRepeatState) {
    case TUndoRedoRepeatState::urrsNone:
    case TUndoRedoRepeatState::urrsUndo:
      RaiseNotAllowed();
    case TUndoRedoRepeatState::urrsRedo:
    case TUndoRedoRepeatState::urrsRepeat:
      // Recording code may also run during a redo or repeat; the repeat items must stay as they
      // are then. Callers have to be ready for null.
      return nullptr;
    case TUndoRedoRepeatState::urrsUpdating:
      break;
  }
  if (!UndoRedoRepeatProcedure) throw EArgumentException(QStringLiteral("An undo item needs a procedure"));
  return &fRepeatItem.AddItem(std::move(UndoRedoRepeatProcedure)).UndoRedoRepeatMemoryStream();
}

// Plays items A, B, C as C, B, A. The procedures record the opposites in that order, so playing
// the target backwards later restores the original order. aApplied is a reference so that the
// caller can still read it after a throw.
void TbvcUndoRedoRepeatStreamer::Replay(TUndoRedoRepeatItemList& aSource, TUndoRedoList& aTarget, bool aConsume,
                                        int32_t& aApplied) {
  aApplied = 0;
  TUndoRedoRepeatItemList& target = aTarget.Last();
  for (int32_t i = aSource.Count() - 1; i >= 0; --i) {
    const int32_t recorded = target.Count();
    try {
      aSource.Item(i).Process();
    } catch (...) {
      // Drops what the failing item had recorded, since it did not complete; the records of the
      // items before it stay.
      target.Truncate(recorded);
      throw;
    }
    ++aApplied;
    // Items are played from the end, so the last one is the one just applied. After a failure the
    // source holds just the items still to be played.
    if (aConsume) aSource.DeleteLast();
  }
}

// Clears up the target group after a failed replay and tells whether it holds anything. Finalising
// matters because Process checks the checksum of each item before playing it.
bool TbvcUndoRedoRepeatStreamer::KeepPartialGroup(TUndoRedoList& aList) noexcept {
  if (aList.IsEmpty()) return false;
  if (aList.Last().IsEmpty()) {
    aList.DeleteLast();
    return false;
  }
  try {
    aList.Last().Finalise();
  } catch (...) {
  }
  return true;
}

void TbvcUndoRedoRepeatStreamer::PerformUndo() {
  if (!CanUndo()) return;
  const int32_t undoCount = UndoCount();
  TUndoRedoRepeatItemList& source = fUndoList.Last();
  fUndoRedoRepeatState = TUndoRedoRepeatState::urrsUndo;
  TStateReset reset{fUndoRedoRepeatState};
  // After an undo nothing can be repeated until a new update records repeat items.
  fRepeatItem.Clear();
  fRedoList.Append(source.UndoRedoRepeatName());
  int32_t applied = 0;
  try {
    Replay(source, fRedoList, true, applied);
  } catch (...) {
    // What was applied can be redone from the kept redo group; the rest of the
    // group stays for the next undo. The saved state is no position any more.
    const bool kept = KeepPartialGroup(fRedoList);
    // The undo count has not dropped, so a save at index undoCount - 1 would still read as
    // unmodified although part of the group was undone. Lower indexes remain reachable by undoing
    // further.
    if ((applied > 0 || kept) && fModifiedIndex >= undoCount - 1) ForgetSavedPosition();
    throw;
  }
  fUndoList.DeleteLast();
  fRedoList.Last().Finalise();
  ApplyLimits();
}

void TbvcUndoRedoRepeatStreamer::PerformRedo() {
  if (!CanRedo()) return;
  const int32_t undoCount = UndoCount();
  TUndoRedoRepeatItemList& source = fRedoList.Last();
  fUndoRedoRepeatState = TUndoRedoRepeatState::urrsRedo;
  TStateReset reset{fUndoRedoRepeatState};
  fUndoList.Append(source.UndoRedoRepeatName());
  int32_t applied = 0;
  try {
    Replay(source, fUndoList, true, applied);
  } catch (...) {
    const bool kept = KeepPartialGroup(fUndoList);
    // With 3 groups before the redo, the partial one becomes index 3, so a save at index 3 would
    // wrongly match it. Index 2 stays valid: undoing the partial group leads back there.
    if ((applied > 0 || kept) && fModifiedIndex >= undoCount) ForgetSavedPosition();
    throw;
  }
  fRedoList.DeleteLast();
  fUndoList.Last().Finalise();
  ApplyLimits();
}

void TbvcUndoRedoRepeatStreamer::PerformRepeat() {
  if (!CanRepeat()) return;
  const QString name = fUndoList.IsEmpty() ? fRepeatItem.UndoRedoRepeatName() : fUndoList.Last().UndoRedoRepeatName();
  fUndoRedoRepeatState = TUndoRedoRepeatState::urrsRepeat;
  TStateReset reset{fUndoRedoRepeatState};
  fUndoList.Append(name);
  int32_t applied = 0;
  try {
    // The repeat items are not consumed, so the same action can be repeated again. Once played
    // they stay unpacked, which Size then counts.
    Replay(fRepeatItem, fUndoList, false, applied);
  } catch (...) {
    KeepPartialGroup(fUndoList);
    throw;
  }
  fUndoList.Last().Finalise();
  ApplyLimits();
}

TUndoRedoRepeatItemList& TbvcUndoRedoRepeatStreamer::LastUndoGroup() {
  if (fUndoList.IsEmpty()) throw EListError(QStringLiteral("There is no undo group"));
  return fUndoList.Last();
}

TUndoRedoRepeatItemList& TbvcUndoRedoRepeatStreamer::LastRedoGroup() {
  if (fRedoList.IsEmpty()) throw EListError(QStringLiteral("There is no redo group"));
  return fRedoList.Last();
}

bool TbvcUndoRedoRepeatStreamer::CanUndo() const {
  return fUndoRedoRepeatState == TUndoRedoRepeatState::urrsNone && !fUndoList.IsEmpty();
}

bool TbvcUndoRedoRepeatStreamer::CanRedo() const {
  return fUndoRedoRepeatState == TUndoRedoRepeatState::urrsNone && !fRedoList.IsEmpty();
}

bool TbvcUndoRedoRepeatStreamer::CanRepeat() const {
  return fUndoRedoRepeatState == TUndoRedoRepeatState::urrsNone && !fRepeatItem.IsEmpty();
}

// Index 0 is the group that would be undone next: with 3 groups, 0 gives group 2 and 2 gives group
// 0. An index past the end gives an empty name.
QString TbvcUndoRedoRepeatStreamer::GetUndoName(int32_t Index) const {
  const int32_t i = UndoCount() - 1 - Index;
  return Index >= 0 && i >= 0 ? fUndoList.Group(i).UndoRedoRepeatNameUI() : QString();
}

QString TbvcUndoRedoRepeatStreamer::GetRedoName(int32_t Index) const {
  const int32_t i = RedoCount() - 1 - Index;
  return Index >= 0 && i >= 0 ? fRedoList.Group(i).UndoRedoRepeatNameUI() : QString();
}

QString TbvcUndoRedoRepeatStreamer::GetCurrentUndoName() const { return CanUndo() ? GetUndoName(0) : QString(); }

QString TbvcUndoRedoRepeatStreamer::GetCurrentRedoName() const { return CanRedo() ? GetRedoName(0) : QString(); }

QString TbvcUndoRedoRepeatStreamer::GetCurrentRepeatName() const {
  return CanRepeat() ? fRepeatItem.UndoRedoRepeatNameUI() : QString();
}

// Afterwards Modified answers true, even for the empty history, until ClearModifiedProperty is
// called.
void TbvcUndoRedoRepeatStreamer::Clear() {
  if (fUndoRedoRepeatState != TUndoRedoRepeatState::urrsNone) RaiseNotAllowed();
  fUndoList.Clear();
  fRedoList.Clear();
  fRepeatItem.Clear();
  fModifiedIndex = -1;
  fModifiedFlag = true;
}

// Marks the present position as saved; with no undo groups that is index -1 with the flag false.
void TbvcUndoRedoRepeatStreamer::ClearModifiedProperty() {
  fModifiedIndex = UndoCount() - 1;
  fModifiedFlag = false;
}

// Saved at 3 groups (index 2): true after an undo, false again after the redo. The flag counts
// only when the index matches.
bool TbvcUndoRedoRepeatStreamer::Modified() const {
  return fModifiedIndex == UndoCount() - 1 ? fModifiedFlag : true;
}

void TbvcUndoRedoRepeatStreamer::SetMaxCount(int32_t aValue) {
  if (aValue == fMaxCount) return;
  fMaxCount = aValue;
  // An open group or a running replay is trimmed when it ends.
  if (fUndoRedoRepeatState == TUndoRedoRepeatState::urrsNone) ApplyLimits();
}

void TbvcUndoRedoRepeatStreamer::SetMaxSize(int32_t aValue) {
  if (aValue == fMaxSize) return;
  fMaxSize = aValue;
  if (fUndoRedoRepeatState == TUndoRedoRepeatState::urrsNone) ApplyLimits();
}

int64_t TbvcUndoRedoRepeatStreamer::Size() const {
  return fUndoList.Size() + fRedoList.Size() + fRepeatItem.Size();
}

// Limits of 0 or less are off. Size is enforced first, giving up the oldest undo groups, then the
// redo groups furthest from being redone, and last the repeat items. Even the newest group goes if
// it alone exceeds the limit.
void TbvcUndoRedoRepeatStreamer::ApplyLimits() {
  if (fMaxSize > 0) {
    int64_t total = Size();
    while (total > fMaxSize) {
      if (!fUndoList.IsEmpty()) {
        total -= fUndoList.Group(0).Size();
        fUndoList.DeleteFirst();
        // Positions shift down with the dropped group: saved index 2 becomes 1. Index 0 becomes
        // -1, which is still reachable by undoing everything; -1 becomes -2, which no position
        // matches, so Modified stays true.
        if (fModifiedIndex > std::numeric_limits<int32_t>::min()) --fModifiedIndex;
      } else if (!fRedoList.IsEmpty()) {
        total -= fRedoList.Group(0).Size();
        fRedoList.DeleteFirst();
      } else {
        fRepeatItem.Clear();
        break;
      }
    }
  }
  // Counts undo groups only; redo groups are limited by size alone.
  if (fMaxCount > 0) {
    while (UndoCount() > fMaxCount) {
      fUndoList.DeleteFirst();
      if (fModifiedIndex > std::numeric_limits<int32_t>::min()) --fModifiedIndex;
    }
  }
}

}  // namespace qm
