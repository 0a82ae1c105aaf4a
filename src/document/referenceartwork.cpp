#include "document/referenceartwork.h"

#include "fontdata/fontdata.streams.h"
#include "fontdata/fontdata.types.h"
#include "variations/variations.masters.h"

namespace qm {

TReferenceArtworkItem::TReferenceArtworkItem(TFontMaster* aMaster) : fMasterRef(aMaster) {}

void TReferenceArtworkItem::SaveToProjectStream(TStream& aStream) const {
  if (fName.size() > 32767)
    RaiseError(QStringLiteral("The reference artwork name is longer than 32767 characters"));
  WriteUTF16BEString(aStream, fName);
  WriteUInt8(aStream, static_cast<uint8_t>(fFormat));
  for (int i = 0; i < 6; ++i) WriteDouble(aStream, fMatrix[size_t(i)]);
  WriteDouble(aStream, fOpacity);
  WriteBoolean(aStream, fVisible);
  WriteBoolean(aStream, fLocked);
  WriteBoolean(aStream, fUseSingleColor);
  WriteUInt32(aStream, fSingleColor);
  const QByteArray& image = fImageData.Bytes();
  WriteInt32(aStream, static_cast<int32_t>(image.size()));
  if (!image.isEmpty()) aStream.WriteBuffer(image.constData(), image.size());
}

void TReferenceArtworkItem::LoadFromProjectStream(TStream& aStream, int /*aVersion*/) {
  fName = ReadUTF16BEString(aStream);
  fFormat = CheckedEnum<TReferenceArtworkFormat>(ReadUInt8(aStream), QStringLiteral("reference artwork format"));
  TCM matrix = MatrixIdentity();
  for (int i = 0; i < 6; ++i) matrix[size_t(i)] = ReadDouble(aStream);
  fMatrix = matrix;
  fOpacity = ReadDouble(aStream);
  fVisible = ReadBoolean(aStream);
  fLocked = ReadBoolean(aStream);
  fUseSingleColor = ReadBoolean(aStream);
  fSingleColor = ReadUInt32(aStream);
  const int32_t size = ReadInt32(aStream);
  fImageData.Clear();
  if (size > 0) {
    aStream.RequireRemaining(size, "reference artwork image");
    QByteArray bytes(size, Qt::Uninitialized);
    aStream.ReadBuffer(bytes.data(), size);
    fImageData.SetBytes(std::move(bytes));
  }
}

TReferenceArtworkItem* TReferenceArtworkItems::Items(int aIndex) const {
  CheckListIndex(aIndex, Count());
  return fItems[size_t(aIndex)].get();
}

TReferenceArtworkItem* TReferenceArtworkItems::Add(std::unique_ptr<TReferenceArtworkItem> aItem) {
  fItems.push_back(std::move(aItem));
  return fItems.back().get();
}

void TReferenceArtworkItems::Delete(int aIndex) {
  CheckListIndex(aIndex, Count());
  fItems.erase(fItems.begin() + aIndex);
}

std::vector<TReferenceArtworkItem*> TReferenceArtworkItems::FindByMaster(const TFontMaster* aMaster) const {
  std::vector<TReferenceArtworkItem*> result;
  for (const auto& item : fItems)
    if (item->MasterRef() == aMaster) result.push_back(item.get());
  return result;
}

void TReferenceArtworkItems::ChangeOrder(int aFromIndex, int aToIndex) {
  if (aFromIndex == aToIndex || aFromIndex < 0 || aFromIndex >= Count() || aToIndex < 0 || aToIndex >= Count())
    return;
  auto item = std::move(fItems[size_t(aFromIndex)]);
  fItems.erase(fItems.begin() + aFromIndex);
  fItems.insert(fItems.begin() + aToIndex, std::move(item));
}

void TReferenceArtworkItems::SaveToProjectStream(TStream& aStream) const {
  WriteUInt32(aStream, static_cast<uint32_t>(fItems.size()));
  for (const auto& item : fItems) {
    const TFontMaster* master = item->MasterRef();
    WriteInt32(aStream, master && master->Owner() ? master->Owner()->IndexOf(master) : -1);
    item->SaveToProjectStream(aStream);
  }
}

void TReferenceArtworkItems::LoadFromProjectStream(TStream& aStream, int aVersion, const TFontMasters& aFontMasters) {
  Clear();
  const uint32_t count = ReadUInt32(aStream);
  // Master, name length, format, matrix, opacity, flags, colour, size.
  aStream.RequireRemaining(int64_t(count) * (4 + 2 + 1 + 48 + 8 + 3 + 4 + 4), "reference artwork");
  for (uint32_t i = 0; i < count; ++i) {
    const int32_t index = ReadInt32(aStream);
    TFontMaster* master = index >= 0 && index < aFontMasters.Count() ? aFontMasters.Items(index) : nullptr;
    auto item = std::make_unique<TReferenceArtworkItem>(master);
    item->LoadFromProjectStream(aStream, aVersion);
    Add(std::move(item));
  }
}

}  // namespace qm
