#pragma once
// Finished sfnt fonts as WOFF 1.0 and WOFF2 web fonts. Every table keeps its
// bytes, except that WOFF2 stores 'glyf' and 'loca' in the transformed
// glyph form when that is not larger.
#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>

#include "foundation/classes.streams.h"
#include "foundation/utils.exceptions.h"
#include "tables/truetypefontlight.h"
#include "tables/woff2knowntags.h"

namespace qm {

class TFontContainer;
class TOpenTypeImporter;

QM_DECLARE_EXCEPTION(EWOFFExportException, Exception)
QM_DECLARE_EXCEPTION(EWOFFExportAborted, Exception)

// The tag's index in the known list, 63 when it is not there.
int TableTagIndex(const QString& aTag);
int TableTagIndex(uint32_t aPackedTag);
// The tag at an index 0..62; raises outside.
QString TableTagByIndex(int aIndex);
// True for a readable file of at least 100 bytes starting "wOFF" or "wOF2"; never raises.
bool IsWOFFFile(const QString& aFileName);
// Zero bytes up to the next multiple of aBoundary.
void PadStreamToBoundary(TStream& aStream, uint8_t aBoundary);

// One point delta in the WOFF2 triplet form: the flag byte (off-curve adds
// 128) and one to four data bytes appended to aData.
uint8_t EncodeTriplet(int32_t aDx, int32_t aDy, bool aOnCurve, QByteArray& aData);

class TWOFFExporter : public TObjectEx {
  QM_OBJECTEX(TWOFFExporter, EWOFFExportException)

 public:
  TWOFFExporter();
  ~TWOFFExporter() override;

  // Thread-safe; the next step raises EWOFFExportAborted.
  void Abort() { fAborted = true; }

  void LoadTTFFromFile(const QString& aFileName);
  void LoadTTFFromStream(TStream& aStream);
  void SaveWOFFToFileWoff(const QString& aFileName);
  void SaveWOFFToFileWoff2(const QString& aFileName);
  QByteArray SaveWOFF();
  QByteArray SaveWOFF2();

  // The transformed 'glyf' data of the loaded font (empty without glyf and loca).
  QByteArray TransformedGlyf();
  const TSimpleTrueTypeFont& FontLight() const { return fFontLight; }

 private:
  void CheckAborted() const;
  void BuildTransformedGlyf();
  uint16_t MajorVersion() const;
  uint16_t MinorVersion() const;

  std::atomic<bool> fAborted{false};
  std::unique_ptr<TFontContainer> fFontContainer;
  std::unique_ptr<TOpenTypeImporter> fImporter;
  TSimpleTrueTypeFont fFontLight;
  QByteArray fTransformGlyf;
  int32_t fTransformIndexFormat = -1;  // the loca format a decoder rebuilds
  uint64_t fTransformDecodedGlyf = 0;  // the 'glyf' a decoder rebuilds, its glyphs padded to four bytes
  uint64_t fTransformDecodedLoca = 0;  // the 'loca' it rebuilds for them
  bool fTransformBuilt = false;
};

}  // namespace qm
