#include "document/quillmarkprojectsettings.h"

#include "document/quillmarkprojectdatatypes.h"
#include "document/streams.streamguard.h"
#include "document/streams.substream.h"
#include "fontdata/fontdata.streams.h"

namespace qm {

namespace {

template <class T, class V>
void SetIfDifferent(T* aSelf, V& aField, const V& aValue) {
  if (aField == aValue) return;
  aField = aValue;
  if (aSelf->OnChange) aSelf->OnChange(aSelf);
}

}  // namespace

// ---- grid ------------------------------------------------------------------

void TGridSettings::Changed() {
  if (OnChange) OnChange(this);
}
void TGridSettings::SetLineColor(TColor aValue) { SetIfDifferent(this, fLineColor, aValue); }
void TGridSettings::SetLineStyle(int32_t aValue) { SetIfDifferent(this, fLineStyle, aValue); }
void TGridSettings::SetSlanted(bool aValue) { SetIfDifferent(this, fSlanted, aValue); }
void TGridSettings::SetMinGridPixel(int32_t aValue) { SetIfDifferent(this, fMinGridPixel, aValue); }
void TGridSettings::SetMinGridUnits(int32_t aValue) { SetIfDifferent(this, fMinGridUnits, aValue); }
void TGridSettings::SetSnapToGrid(bool aValue) { SetIfDifferent(this, fSnapToGrid, aValue); }
void TGridSettings::SetVisible(bool aValue) { SetIfDifferent(this, fVisible, aValue); }

void TGridSettings::Assign(const TGridSettings& aSettings) {
  fVisible = aSettings.fVisible;
  fLineStyle = aSettings.fLineStyle;
  fLineColor = aSettings.fLineColor;
  fSlanted = aSettings.fSlanted;
  fMinGridUnits = aSettings.fMinGridUnits;
  fMinGridPixel = aSettings.fMinGridPixel;
  fSnapToGrid = aSettings.fSnapToGrid;
  Changed();
}

void TGridSettings::SaveToStream(TStream& aStream) const {
  WriteInt32(aStream, cVersion);
  WriteBoolean(aStream, fVisible);
  WriteInt32(aStream, fLineStyle);
  WriteInt32(aStream, fLineColor);
  WriteInt32(aStream, fMinGridUnits);
  WriteInt32(aStream, fMinGridPixel);
  WriteBoolean(aStream, fSnapToGrid);
  WriteBoolean(aStream, fSlanted);
}

void TGridSettings::LoadFromStream(TStream& aStream) {
  const int32_t version = ReadInt32(aStream);
  if (version < 1 || version > 3) {
    LogWarning(QStringLiteral("Unsupported version \"%d\" for GridSettings detected"), {version});
    return;
  }
  fVisible = ReadBoolean(aStream);
  fLineStyle = ReadInt32(aStream);
  fLineColor = ReadInt32(aStream);
  fMinGridUnits = ReadInt32(aStream);
  fMinGridPixel = ReadInt32(aStream);
  if (version >= 2) fSnapToGrid = ReadBoolean(aStream);
  if (version >= 3) fSlanted = ReadBoolean(aStream);
}

// ---- metric lines -------------------------------------------------------------

TMetricReferenceLines TMetricsSettings::DefaultLines() {
  return TMetricReferenceLines::Full() -
         TMetricReferenceLines{TMetricReferenceLine::mrlTypoAscender, TMetricReferenceLine::mrlTypoDescender};
}

void TMetricsSettings::Changed() {
  if (OnChange) OnChange(this);
}
void TMetricsSettings::SetLocked(bool aValue) { SetIfDifferent(this, fLocked, aValue); }
void TMetricsSettings::SetVisible(bool aValue) { SetIfDifferent(this, fVisible, aValue); }
void TMetricsSettings::SetLines(TMetricReferenceLines aValue) { SetIfDifferent(this, fLines, aValue); }
void TMetricsSettings::SetLineColor(TColor aValue) { SetIfDifferent(this, fLineColor, aValue); }
void TMetricsSettings::SetLineStyle(int32_t aValue) { SetIfDifferent(this, fLineStyle, aValue); }

void TMetricsSettings::Assign(const TMetricsSettings& aSettings) {
  fVisible = aSettings.fVisible;
  fLocked = aSettings.fLocked;
  fLines = aSettings.fLines;
  fLineColor = aSettings.fLineColor;
  fLineStyle = aSettings.fLineStyle;
  Changed();
}

void TMetricsSettings::SaveToStream(TStream& aStream) const {
  WriteInt32(aStream, cVersion);
  WriteBoolean(aStream, fVisible);
  WriteUInt16(aStream, uint16_t(fLines.Bits()));
  WriteInt32(aStream, fLineColor);
  WriteInt32(aStream, fLineStyle);
  WriteBoolean(aStream, fLocked);
}

void TMetricsSettings::LoadFromStream(TStream& aStream) {
  const int32_t version = ReadInt32(aStream);
  if (version < 1) return;
  fVisible = ReadBoolean(aStream);
  fLines = TMetricReferenceLines::FromBits(ReadUInt16(aStream));
  fLineColor = ReadInt32(aStream);
  fLineStyle = ReadInt32(aStream);
  if (version == 2) fLocked = ReadBoolean(aStream);
}

// ---- anchors ---------------------------------------------------------------------

void TAnchorSettings::Changed() {
  if (OnChange) OnChange(this);
}
void TAnchorSettings::SetColor(TColor aValue) { SetIfDifferent(this, fColor, aValue); }
void TAnchorSettings::SetLocked(bool aValue) { SetIfDifferent(this, fLocked, aValue); }
void TAnchorSettings::SetVisible(bool aValue) { SetIfDifferent(this, fVisible, aValue); }

void TAnchorSettings::Assign(const TAnchorSettings& aSettings) {
  fColor = aSettings.fColor;
  fLocked = aSettings.fLocked;
  fVisible = aSettings.fVisible;
  Changed();
}

void TAnchorSettings::SaveToStream(TStream& aStream) const { WriteInt32(aStream, cVersion); }

void TAnchorSettings::LoadFromStream(TStream& aStream) {
  const int32_t version = ReadInt32(aStream);
  if (version == 1) {
    fColor = ReadInt32(aStream);
    fLocked = ReadBoolean(aStream);
    fVisible = ReadBoolean(aStream);
  } else if (version != 2) {
    LogWarning(QStringLiteral("Unsupported version \"%d\" for AnchorSettings detected"), {version});
  }
}

// ---- the block ----------------------------------------------------------------------

TQuillmarkProjectSettings::TQuillmarkProjectSettings() {
  fAnchors.OnChange = [this](TAnchorSettings*) { Changed(); };
  fGuideLines.OnChange = [this](TGuideLineSettings*) { Changed(); };
  fMetrics.OnChange = [this](TMetricsSettings*) { Changed(); };
  fGrid.OnChange = [this](TGridSettings*) { Changed(); };
}

TQuillmarkProjectSettings::~TQuillmarkProjectSettings() {
  fGrid.OnChange = nullptr;
  fMetrics.OnChange = nullptr;
  fGuideLines.OnChange = nullptr;
  fAnchors.OnChange = nullptr;
}

void TQuillmarkProjectSettings::DoChange() {
  if (OnChange) OnChange(this);
}

void TQuillmarkProjectSettings::EndUpdate() {
  if (fUpdateCount > 0 && --fUpdateCount == 0) Changed();
}

void TQuillmarkProjectSettings::Changed() {
  if (fUpdateCount == 0) DoChange();
}

void TQuillmarkProjectSettings::SaveSection(TStream& aStream, const char* aTag) {
  ++fNumberOfSections;
  const int64_t start = aStream.Position();
  WriteInt64(aStream, 0);
  const TBlockTagRec tag(aTag);
  if (tag == TBlockTagRec("GRID"))
    fGrid.SaveToStream(aStream);
  else if (tag == TBlockTagRec("GUID"))
    fGuideLines.SaveToStream(aStream);
  else if (tag == TBlockTagRec("ANCH"))
    fAnchors.SaveToStream(aStream);
  else if (tag == TBlockTagRec("METR"))
    fMetrics.SaveToStream(aStream);
  const int64_t end = aStream.Position();
  aStream.SetPosition(start);
  WriteUInt32(aStream, tag.Sig);
  WriteUInt32(aStream, uint32_t(end - start - 8));
  aStream.SetPosition(end);
}

void TQuillmarkProjectSettings::SaveToStream(TStream& aStream) {
  const int64_t start = aStream.Position();
  fNumberOfSections = 0;
  WriteInt64(aStream, 0);
  for (const char* tag : {"GUID", "METR", "GRID", "ANCH"}) SaveSection(aStream, tag);
  const int64_t end = aStream.Position();
  aStream.SetPosition(start);
  WriteInt32(aStream, 1);
  WriteInt32(aStream, fNumberOfSections);
  aStream.SetPosition(end);
}

void TQuillmarkProjectSettings::LoadFromStream(TStream& aStream) {
  TStreamGuard guard(aStream);
  const int32_t version = ReadInt32(guard);
  if (version != 1) return;
  const int32_t count = ReadInt32(guard);
  for (int32_t i = 0; i < count; ++i) {
    const TBlockTagRec tag(ReadUInt32(guard));
    const uint32_t size = ReadUInt32(guard);
    const int64_t start = aStream.Position();
    TSubStream window(aStream, start, size);
    try {
      if (tag == TBlockTagRec("GRID"))
        fGrid.LoadFromStream(window);
      else if (tag == TBlockTagRec("GUID"))
        fGuideLines.LoadFromStream(window);
      else if (tag == TBlockTagRec("ANCH"))
        fAnchors.LoadFromStream(window);
      else if (tag == TBlockTagRec("METR"))
        fMetrics.LoadFromStream(window);
      else
        LogWarning(QStringLiteral("Unknown project settings block \"%-4s\" detected. Will be discarded when project "
                                  "is saved!"),
                   {tag.ToString()});
    } catch (const std::exception&) {
      LogWarning(QStringLiteral("Failed to read section!"));
    }
    aStream.SetPosition(start + size);
  }
}

}  // namespace qm
