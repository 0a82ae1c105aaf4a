#pragma once
// The 'post' table: the PostScript header values and the glyph names.
#include <QString>
#include <QStringList>

#include <cstdint>

#include "fontdata/fontdata.streams.h"
#include "fontdata/tablebase.h"

namespace qm {

class TMetricsExtended;
class TVariationMetrics;
class TVarInstance;

class TTablePost : public TFontTable {
 public:
  // Format 3.0, underline position -217 and thickness 150, no names.
  explicit TTablePost(const TTag& aTableTag = "post");

  // Formats 1.0 (the standard names), 2.0 and 3.0 are read; every other
  // format is warned about and held as 2.0 without names. The memory
  // fields are never kept.
  void LoadFromStream(TStream& aStream) override;
  // Format 2.0 with names, else 3.0.
  void SaveToStream(TStream& aStream) const override;

  uint16_t NumberOfEntries() const { return uint16_t(fNames.size()); }
  // Empty beyond the names.
  QString GetPostScriptName(int32_t aIndex) const;
  // Raises FontException "SetPostScriptName Index %d, Value %s, while count is %d".
  void SetPostScriptName(int32_t aIndex, const QString& aValue);
  // Names are cut to 255 characters.
  void AddPostScriptName(const QString& aValue);
  void ClearNames() { fNames.clear(); }

  void GlobalMetricsImport(TMetricsExtended& aMetricsExtended) const;
  void VariationMetricsImport(TVariationMetrics& aVariationMetrics) const;
  void ExportData(const TVariationMetrics& aVariationMetrics, const TMetricsExtended& aMetricsExtended,
                  const TVarInstance& aVarInstance, bool aIsFixedPitch);

  TFixedRec fFormatType;
  TFixedRec fItalicAngle;
  int16_t fUnderlinePosition = -217;
  int16_t fUnderlineThickness = 150;
  uint32_t fIsFixedPitch = 0;
  uint32_t fMinMemType42 = 0, fMaxMemType42 = 0, fMinMemType1 = 0, fMaxMemType1 = 0;

 private:
  void ReadNames(TStream& aStream);
  QStringList fNames;
};

}  // namespace qm
