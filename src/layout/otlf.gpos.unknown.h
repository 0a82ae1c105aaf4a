#pragma once
// A GPOS lookup whose type has no class of its own: it keeps the OpenType
// lookup type it was read with and, per subtable, the bytes from the
// subtable's start to the end of the table (layout offsets point forward
// only, so they hold all it refers to). The bytes live in the extra-data
// block of project streams and are written back unchanged.
#include <QByteArray>

#include <cstdint>

#include "layout/otlf.gpos.h"

namespace qm {

class TGPOSUnknownLookupSub : public TAbstractGPOSLookupSub {
  QM_FEATURESET_OBJECT(TGPOSUnknownLookupSub)

 public:
  using TAbstractGPOSLookupSub::TAbstractGPOSLookupSub;

  const QByteArray& RawData() const { return fRawData; }
  void SetRawData(const QByteArray& aData) { fRawData = aData; }

  bool GetEmpty() const override { return fRawData.isEmpty(); }
  void LoadFromFontStream(TStream& aStream) override;
  void SaveToFontStream(TStream& aStream, TTableOptimizer* aOptimizer) override;
  using TAbstractGPOSLookupSub::SaveToFontStream;
  void AssignQM14(const TAbstractFeatureSetObject* aSource) override;
  void Clear() override;
  void BreakClass(TGlyphClass*) override {}
  void RemoveClass(TGlyphClass*) override {}
  bool Matches(const TAbstractFeatureSetLookupSub* aSubTable) const override;
  // A cursive subtable kept as bytes (its glyphs' anchors differ from those
  // an earlier cursive lookup gave them) attaches as it reads: the glyph ids
  // are the font's as long as its glyph order stands, as for the export.
  bool ApplyAt(TScriptSegment* aScriptSegment, int32_t aIndex, int32_t aAlternateIndex) override;
  // The lookup type (uint16), then the bytes.
  void SaveInternalData(TStream& aStream) override;
  void LoadInternalData(TStream& aStream, int32_t aSize) override;

 private:
  QByteArray fRawData;
};

class TGPOSUnknownLookup : public TAbstractGPOSLookup {
  QM_FEATURESET_OBJECT(TGPOSUnknownLookup)

 public:
  using TAbstractGPOSLookup::TAbstractGPOSLookup;
  uint16_t LookupType() const { return fLookupType; }
  void SetLookupType(uint16_t aType) { fLookupType = aType; }
  void AssignContent(const TAbstractFeatureSetObject* aSource) override;
  uint8_t GetInternalLookupType() const override { return 0; }
  bool AttachesCursively() const override;
  TAbstractFeatureSetLookupSub* NewSubTable() override { return new TGPOSUnknownLookupSub(FeatureSet(), this); }
  bool IsGSUB() const override { return false; }
  bool IsGPOS() const override { return true; }

 private:
  uint16_t fLookupType = 0;
};

}  // namespace qm
