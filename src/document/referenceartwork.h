#pragma once
// Reference artwork of a glyph: images (PNG, JPEG, BMP or SVG bytes) placed
// behind a master's outline as a drawing aid, each with its own placement,
// opacity and display options. Each glyph owns one list, stored in its
// glyph record.
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "fontdata/fontdata.enumset.h"
#include "fontdata/fontdata.geometry.h"
#include "fontdata/utils.colors.h"
#include "foundation/classes.streams.h"
#include "foundation/utils.exceptions.h"

namespace qm {

class TFontMaster;
class TFontMasters;

QM_DECLARE_EXCEPTION(EReferenceArtwork, Exception)

enum class TReferenceArtworkFormat : uint8_t { rafPNG, rafJPG, rafBMP, rafSVG };
QM_ENUM_LAST(TReferenceArtworkFormat, rafSVG)

class TReferenceArtworkItem : public TObjectEx {
  QM_OBJECTEX(TReferenceArtworkItem, EReferenceArtwork)

 public:
  explicit TReferenceArtworkItem(TFontMaster* aMaster = nullptr);

  const QString& Name() const { return fName; }
  void SetName(const QString& aValue) { fName = aValue; }
  TReferenceArtworkFormat Format() const { return fFormat; }
  void SetFormat(TReferenceArtworkFormat aValue) { fFormat = aValue; }
  TMemoryStream& ImageData() { return fImageData; }
  const TMemoryStream& ImageData() const { return fImageData; }
  const TCM& Matrix() const { return fMatrix; }
  void SetMatrix(const TCM& aValue) { fMatrix = aValue; }
  double Opacity() const { return fOpacity; }
  void SetOpacity(double aValue) { fOpacity = aValue; }
  bool Visible() const { return fVisible; }
  void SetVisible(bool aValue) { fVisible = aValue; }
  bool Locked() const { return fLocked; }
  void SetLocked(bool aValue) { fLocked = aValue; }
  bool UseSingleColor() const { return fUseSingleColor; }
  void SetUseSingleColor(bool aValue) { fUseSingleColor = aValue; }
  TAlphaColor SingleColor() const { return fSingleColor; }
  void SetSingleColor(TAlphaColor aValue) { fSingleColor = aValue; }
  TFontMaster* MasterRef() const { return fMasterRef; }

  bool HasImage() const { return !fImageData.Bytes().isEmpty(); }
  void Clear() { fImageData.Clear(); }

  // BE uint16 name byte length and the name big-endian, format byte, the
  // first two matrix rows (six doubles), opacity, three Booleans, colour,
  // int32 image size and the bytes. A name over 32767 code units is refused.
  void SaveToProjectStream(TStream& aStream) const;
  // Replaces everything but the master; the image size is checked against
  // the bytes left, a size of 0 or less leaves no image.
  void LoadFromProjectStream(TStream& aStream, int aVersion);

 private:
  QString fName;
  TReferenceArtworkFormat fFormat = TReferenceArtworkFormat::rafPNG;
  TMemoryStream fImageData;
  TCM fMatrix = MatrixIdentity();
  double fOpacity = 1.0;
  bool fVisible = true;
  bool fLocked = false;
  bool fUseSingleColor = false;
  TAlphaColor fSingleColor = 0;
  TFontMaster* fMasterRef;  // not owned
};

class TReferenceArtworkItems : public TObjectEx {
  QM_OBJECTEX(TReferenceArtworkItems, EReferenceArtwork)

 public:
  int Count() const { return static_cast<int>(fItems.size()); }
  bool IsEmpty() const { return fItems.empty(); }
  TReferenceArtworkItem* Items(int aIndex) const;  // raises EListError
  TReferenceArtworkItem* Add(std::unique_ptr<TReferenceArtworkItem> aItem);
  void Delete(int aIndex);
  void Clear() { fItems.clear(); }
  // The items of aMaster in list order; not owned by the answer.
  std::vector<TReferenceArtworkItem*> FindByMaster(const TFontMaster* aMaster) const;
  // The item at aFromIndex ends at aToIndex; nothing for an invalid or equal pair.
  void ChangeOrder(int aFromIndex, int aToIndex);

  // uint32 count, then per item its master's position (int32, -1 without
  // master) and the item.
  void SaveToProjectStream(TStream& aStream) const;
  // Clears first; a master position outside aFontMasters gives no master.
  void LoadFromProjectStream(TStream& aStream, int aVersion, const TFontMasters& aFontMasters);

 private:
  std::vector<std::unique_ptr<TReferenceArtworkItem>> fItems;
};

}  // namespace qm
