#pragma once
// The per-font history of edits: named groups of opaque streams, each with the
// procedure that replays it. The store never reads what is in a stream.
// Streams of 256 bytes or more are kept compressed; every stored stream is
// checksummed and checked again before it is replayed.
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/classes.streams.h"
#include "foundation/utils.exceptions.h"

namespace qm {

QM_DECLARE_EXCEPTION(EbvcUndoRedoRepeatStreamerError, Exception)
QM_DECLARE_EXCEPTION(EZCompressionError, EStreamError)
QM_DECLARE_EXCEPTION(EZDecompressionError, EStreamError)

// Replaces the content by the 4-byte little-endian uncompressed size followed
// by a zlib stream at level 1; the position goes to 0.
void CompressMemoryStream(TMemoryStream& aStream);
// Reverses CompressMemoryStream: exactly the declared number of bytes, position
// 0. Raises EZDecompressionError for a damaged or truncated form and leaves the
// stream unchanged then.
void DecompressMemoryStream(TMemoryStream& aStream);

// The CRC-32 register step of zlib (reflected 0xEDB88320) without the final
// inversion: start at 0xFFFFFFFF; the result is the complement of the usual CRC.
uint32_t UpdateCRC32(uint32_t aRegister, const void* aData, int64_t aCount);

class TUndoRedoRepeatItem;
using TOnUndoRedoRepeat = std::function<void(TUndoRedoRepeatItem* Sender, TMemoryStream& UndoRedoRepeatMemoryStream)>;

enum class TUndoRedoRepeatState : uint8_t { urrsNone, urrsUpdating, urrsUndo, urrsRedo, urrsRepeat };

class TUndoRedoRepeatItem {
 public:
  explicit TUndoRedoRepeatItem(TOnUndoRedoRepeat aProcedure) : UndoRedoRepeatProcedure(std::move(aProcedure)) {}

  bool IsCompressed = false;
  uint32_t CRC32() const { return fCRC32; }
  TOnUndoRedoRepeat UndoRedoRepeatProcedure;
  TMemoryStream& UndoRedoRepeatMemoryStream() { return fStream; }
  const TMemoryStream& UndoRedoRepeatMemoryStream() const { return fStream; }

  // Compresses (256 bytes or more) and checksums the stored form, once.
  void Finalise();
  // Checks the checksum, restores the plain bytes and calls the procedure.
  void Process();

 private:
  void Compress();
  void CalculateCRC();
  void CheckCRC() const;
  void Decompress();
  uint32_t ComputeCRC() const;

  uint32_t fCRC32 = 0;
  bool fFinalised = false;
  TMemoryStream fStream;
};

class TUndoRedoRepeatItemList {
 public:
  explicit TUndoRedoRepeatItemList(QString aName = QString()) : fUndoRedoRepeatName(std::move(aName)) {}

  const QString& UndoRedoRepeatName() const { return fUndoRedoRepeatName; }
  QString UndoRedoRepeatNameUI() const { return fUndoRedoRepeatName; }
  void SetUndoRedoRepeatName(const QString& aName) { fUndoRedoRepeatName = aName; }

  int32_t Count() const { return static_cast<int32_t>(fItems.size()); }
  bool IsEmpty() const { return fItems.empty(); }
  TUndoRedoRepeatItem& Item(int32_t aIndex) { return *fItems[static_cast<size_t>(aIndex)]; }
  TUndoRedoRepeatItem& AddItem(TOnUndoRedoRepeat aProcedure);
  void DeleteLast() { fItems.pop_back(); }
  // Keeps the first aCount items.
  void Truncate(int32_t aCount) { fItems.resize(static_cast<size_t>(aCount)); }
  void Clear() { fItems.clear(); }
  // Sum of the stored stream sizes.
  int64_t Size() const;
  // Last item first.
  void Finalise();

 private:
  QString fUndoRedoRepeatName;
  std::vector<std::unique_ptr<TUndoRedoRepeatItem>> fItems;
};

// Groups, oldest first.
class TUndoRedoList {
 public:
  int32_t Count() const { return static_cast<int32_t>(fGroups.size()); }
  bool IsEmpty() const { return fGroups.empty(); }
  TUndoRedoRepeatItemList& Group(int32_t aIndex) { return *fGroups[static_cast<size_t>(aIndex)]; }
  const TUndoRedoRepeatItemList& Group(int32_t aIndex) const { return *fGroups[static_cast<size_t>(aIndex)]; }
  TUndoRedoRepeatItemList& Last() { return *fGroups.back(); }
  TUndoRedoRepeatItemList& Append(const QString& aName);
  void DeleteFirst() { fGroups.erase(fGroups.begin()); }
  void DeleteLast() { fGroups.pop_back(); }
  void Clear() { fGroups.clear(); }
  int64_t Size() const;

 private:
  std::vector<std::unique_ptr<TUndoRedoRepeatItemList>> fGroups;
};

// Main thread only.
class TbvcUndoRedoRepeatStreamer {
 public:
  TbvcUndoRedoRepeatStreamer() = default;
  TbvcUndoRedoRepeatStreamer(const TbvcUndoRedoRepeatStreamer&) = delete;
  TbvcUndoRedoRepeatStreamer& operator=(const TbvcUndoRedoRepeatStreamer&) = delete;

  void UndoBeginUpdate(const QString& TheName);
  // The redo groups go here, when the update's group is kept.
  void UndoEndUpdate();
  // Closes the open update and takes back what it added: the items it put
  // into a group it joined, or its whole group; the redo groups and the
  // saved position stay. For an edit that failed and put the document back
  // itself, or changed nothing. Never raises outside an update it did not
  // open (then it does nothing).
  void UndoCancelUpdate() noexcept;
  // The stream to fill, owned by the new item.
  TMemoryStream* Add(TOnUndoRedoRepeat UndoRedoRepeatProcedure);
  // Null during a redo or a repeat: those record no repeat items.
  TMemoryStream* AddRepeat(TOnUndoRedoRepeat UndoRedoRepeatProcedure);

  void PerformUndo();
  void PerformRedo();
  void PerformRepeat();
  bool CanUndo() const;
  bool CanRedo() const;
  bool CanRepeat() const;

  int32_t UndoCount() const { return fUndoList.Count(); }
  int32_t RedoCount() const { return fRedoList.Count(); }
  // Counted from the newest: index 0 is what the next undo or redo replays.
  QString GetUndoName(int32_t Index) const;
  QString GetRedoName(int32_t Index) const;
  QString GetCurrentUndoName() const;
  QString GetCurrentRedoName() const;
  QString GetCurrentRepeatName() const;
  // The newest groups (what the next undo or redo replays); EListError
  // when there is none.
  TUndoRedoRepeatItemList& LastUndoGroup();
  TUndoRedoRepeatItemList& LastRedoGroup();

  void Clear();
  void ClearModifiedProperty();
  bool Modified() const;

  int32_t MaxCount() const { return fMaxCount; }
  void SetMaxCount(int32_t aValue);
  int32_t MaxSize() const { return fMaxSize; }
  void SetMaxSize(int32_t aValue);
  bool AllowGroupUndo() const { return fAllowGroupUndo; }
  void SetAllowGroupUndo(bool aValue) { fAllowGroupUndo = aValue; }
  TUndoRedoRepeatState UndoRedoRepeatState() const { return fUndoRedoRepeatState; }
  int64_t Size() const;

 private:
  [[noreturn]] static void RaiseNotAllowed();
  void ApplyLimits();
  // No recorded position holds the saved state any more.
  void ForgetSavedPosition();
  // Replays aSource last item first; the procedures record into the newest
  // group of aTarget. With aConsume each item leaves aSource once applied, so
  // after a failure aSource holds only what was not applied and a second
  // replay cannot apply anything twice. What the failing item recorded is
  // taken back: its change did not happen. aApplied counts the items applied,
  // also when an exception leaves.
  static void Replay(TUndoRedoRepeatItemList& aSource, TUndoRedoList& aTarget, bool aConsume, int32_t& aApplied);
  // After a failed replay: keeps the newest group of aList (the opposite
  // group being filled) only when it holds something, finalised so that it
  // can be replayed; answers whether it was kept.
  static bool KeepPartialGroup(TUndoRedoList& aList) noexcept;

  TUndoRedoList fUndoList;
  TUndoRedoList fRedoList;
  TUndoRedoRepeatItemList fRepeatItem;
  int32_t fModifiedIndex = -1;
  int32_t fMaxCount = 0;
  int32_t fMaxSize = 0;
  TUndoRedoRepeatState fUndoRedoRepeatState = TUndoRedoRepeatState::urrsNone;
  bool fAllowGroupUndo = false;
  bool fModifiedFlag = false;
  // Where the open update started: the item count of the group it joined,
  // or -1 when it appended a group of its own.
  int32_t fUpdateFirstItem = -1;
};

}  // namespace qm
