/*
 * Handles the name, comment and attached data of layout items, and the copying and streaming built
 * on them. Comment and attached data share one block that Rare() makes on first need, so readers
 * must cope with its absence. Assign and AssignByRef check the source, then hand over to the
 * virtual content methods. The project stream holds the name, then the comment, and loading and
 * saving must keep that order.
 */
#include "layout/featureset.objects.h"

#include "fontdata/fontdata.streams.h"
#include "fontdata/fontdata.text.h"

namespace qm {

namespace {

// A text of the name-and-comment block; a length of 0 or below reads nothing
// and leaves aText as it was.
void ReadBlockText(TStream& aStream, QString& aText) {
  const int32_t length = ReadInt32(aStream);
  if (length <= 0) return;
  // The length is widened before doubling, as 32 bits would overflow from 1073741824 up, and it is
  // checked before it sizes a buffer.
  aStream.RequireRemaining(int64_t(length) * 2, "text");
  QByteArray bytes(int(length) * 2, Qt::Uninitialized);
  aStream.ReadBuffer(bytes.data(), bytes.size());
  QString text(length, Qt::Uninitialized);
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData());
  // Low byte first, whatever the machine's byte order: bytes 41 01 give 0x0141.
  for (int32_t i = 0; i < length; ++i) text[i] = QChar(char16_t(p[2 * i] | (p[2 * i + 1] << 8)));
  aText = text;
}

// The length counts UTF-16 units, not bytes: "Ab" is stored as 2, then 41 00 62 00.
void WriteBlockText(TStream& aStream, const QString& aText) {
  WriteInt32(aStream, int32_t(aText.size()));
  if (aText.isEmpty()) return;
  QByteArray bytes;
  bytes.reserve(int(aText.size()) * 2);
  for (QChar c : aText) {
    bytes.append(char(c.unicode() & 0xFF));
    bytes.append(char(c.unicode() >> 8));
  }
  aStream.WriteBuffer(bytes.constData(), bytes.size());
}

}  // namespace

void TObjectExData::ForceValidName() { SetName(CollapseWhitespace(fName)); }

TObjectExData::TRare& TObjectExData::Rare() {
  if (!fRare) fRare = std::make_unique<TRare>();
  return *fRare;
}

void TObjectExData::SetUserData(std::unique_ptr<TObjectEx> aData) {
  // Null on an item without the block allocates nothing; otherwise the previously attached object
  // is destroyed.
  if (aData || fRare) Rare().UserData = std::move(aData);
}

// Every item is the size it is in the layout of a large font: the items'
// shared part, and a glyph class (what most items are) beyond it.
static_assert(sizeof(TAbstractFeatureSetObject) <= 64, "a layout item's shared part takes one 64-byte slot");

const QString& TAbstractFeatureSetObject::Comment() const {
  static const QString kNone;
  return fRare ? fRare->Comment : kNone;
}

void TAbstractFeatureSetObject::SetComment(const QString& aComment) {
  // An empty comment must still be written when the block exists, or the old text would stay.
  if (!aComment.isEmpty() || fRare) Rare().Comment = aComment;
}

int32_t TAbstractFeatureSetObject::GetClassLogTag() {
  static const int32_t tag = RegLogTag(QStringLiteral("DBG:FeatureSet"));
  return tag;
}

bool TAbstractFeatureSetObject::IsKindOfThis(const TAbstractFeatureSetObject* aSource) const {
  // The base takes any non-null source; QM_FEATURESET_OBJECT overrides this with a cast to the
  // concrete class.
  return aSource != nullptr;
}

// Unlike AssignByRef, this checks neither kind nor feature set, so AssignContent overrides can
// receive another class.
void TAbstractFeatureSetObject::Assign(const TAbstractFeatureSetObject* aSource) {
  if (!aSource) RaiseError(QStringLiteral("Cannot assign \"nil\" to \"%s\""), {QString::fromLatin1(GetClassName())});
  AssignContent(aSource);
}

void TAbstractFeatureSetObject::AssignByRef(const TAbstractFeatureSetObject* aSource) {
  const QString self = QString::fromLatin1(GetClassName());
  if (!aSource) RaiseError(QStringLiteral("Cannot assign \"nil\" to \"%s\""), {self});
  const QString source = QString::fromLatin1(aSource->GetClassName());
  if (!IsKindOfThis(aSource)) RaiseError(QStringLiteral("Cannot assign \"%s\" to \"%s\""), {source, self});
  if (aSource->FeatureSet() != FeatureSet())
    RaiseError(
        QStringLiteral("Cannot assign \"%s\" by reference to \"%s\" because they are not part of the same featureset!"),
        {source, self});
  AssignContentByRef(aSource);
}

void TAbstractFeatureSetObject::AssignContent(const TAbstractFeatureSetObject* aSource) {
  // Id, state, reference count and attached data stay the target's own.
  fName = aSource->fName;
  SetComment(aSource->Comment());
}

void TAbstractFeatureSetObject::AssignContentByRef(const TAbstractFeatureSetObject* aSource) {
  fName = aSource->fName;
  SetComment(aSource->Comment());
}

void TAbstractFeatureSetObject::LoadFromProjectStreamQM13(TStream& aStream, int32_t) {
  Clear();
  ReadBlockText(aStream, fName);
  // An empty stored comment leaves the one there was.
  QString comment = Comment();
  ReadBlockText(aStream, comment);
  SetComment(comment);
}

void TAbstractFeatureSetObject::SaveToProjectStreamQM14(TStream& aStream) {
  WriteBlockText(aStream, fName);
  WriteBlockText(aStream, Comment());
}

void TAbstractFeatureSetObject::AssignQM14(const TAbstractFeatureSetObject* aSource) {
  Clear();
  fName = aSource->fName;
  SetComment(aSource->Comment());
}

}  // namespace qm
