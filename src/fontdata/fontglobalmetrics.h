#pragma once
// The font-wide values that do not vary between masters: the 'head', 'maxp',
// 'OS/2' and 'meta' values edited once for the whole font, and the font-wide
// names, with the stream form the project file and the undo steps store.
#include <QString>

#include <cstdint>
#include <memory>

#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.streams.h"
#include "fontdata/namedatatypes.h"
#include "foundation/utils.exceptions.h"

namespace qm {

class TStream;

QM_DECLARE_EXCEPTION(EGlobalMetricsException, Exception)

class TGlobalMetrics : public TObjectEx {
  QM_OBJECTEX(TGlobalMetrics, EGlobalMetricsException)

 public:
  static constexpr uint32_t cLayoutVersion = 5;

  TGlobalMetrics();
  TGlobalMetrics(const TGlobalMetrics&) = delete;
  TGlobalMetrics& operator=(const TGlobalMetrics&) = delete;

  void Assign(const TGlobalMetrics& aSource);
  using TObjectEx::Equals;
  // Both saved to fresh streams; equal when the bytes are.
  bool Equals(const TGlobalMetrics& aOther) const;
  void SaveToStream(TStream& aStream) const;
  // aVersion: the project file's version, 0 for streams outside a project file.
  void LoadFromStream(TStream& aStream, int32_t aVersion);

  // Bit 14 of the 'head' flags.
  bool LastResort() const { return (fFlags & (1 << 14)) != 0; }
  void SetLastResort(bool aValue) { fFlags = aValue ? (fFlags | (1 << 14)) : (fFlags & ~(1 << 14)); }

  TFixedRec fFontRevision;
  int32_t fUnitsPerEm = 0;
  int64_t fCreated = 0;   // seconds since 1904-01-01
  int64_t fModified = 0;
  int32_t fLowestRecPPEM = 7;
  int32_t fFlags = 0;
  QString fDataDlng;
  QString fDataSlng;
  int32_t fMaxZones = 0;
  int32_t fMaxTwilightPoints = 0;
  int32_t fMaxStorage = 0;
  int32_t fMaxFunctionDefs = 0;
  int32_t fMaxInstructionDefs = 0;
  int32_t fMaxStackElements = 0;
  int32_t fMaxSizeOfInstructions = 0;
  int32_t fFontEmbedding = 8;
  uint32_t fCodePageRange1 = 0;
  uint32_t fCodePageRange2 = 0;
  uint32_t fUnicodeRange1 = 0;
  uint32_t fUnicodeRange2 = 0;
  uint32_t fUnicodeRange3 = 0;
  uint32_t fUnicodeRange4 = 0;
  TTag fVendID;
  bool fUseTypoMetrics = true;
  int32_t fLowerOpticalPointSize = 0;
  int32_t fUpperOpticalPointSize = 0;

  // Owned, in stream order.
  TSingleNameList fFontName;
  TSingleNameList fNameCopyright;              // name ID 0
  TSingleNameList fNameTrademark;              // 7
  TSingleNameList fNameDescription;            // 10
  TSingleNameList fNameLicense;                // 13
  TSingleNameList fNameLicenseURL;             // 14
  TSingleNameList fNameVendor;                 // 8
  TSingleNameList fNameVendorURL;              // 11
  TSingleNameList fNameDesigner;               // 9
  TSingleNameList fNameDesignerURL;            // 12
  TSingleNameList fNameSample;                 // 19
  TSingleNameList fNamePaletteBackgroundLight; // 23
  TSingleNameList fNamePaletteBackgroundDark;  // 24
  TSingleNameList fNameVarPostScriptPrefix;    // 25

 private:
  TSingleNameList* NameLists(int aIndex);
  const TSingleNameList* NameLists(int aIndex) const;
};

}  // namespace qm
