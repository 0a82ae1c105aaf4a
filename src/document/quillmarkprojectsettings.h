#pragma once
// The editor settings kept with each project (grid, guidelines, metric and
// reference lines, anchor display), stored in the PSET block as a versioned
// list of tagged sections. A change of any of them tells the project.
#include <cstdint>
#include <functional>

#include "document/guidelinesettings.h"
#include "fontdata/fontdata.enumset.h"
#include "fontdata/utils.colors.h"
#include "foundation/classes.streams.h"
#include "foundation/utils.exceptions.h"

namespace qm {

QM_DECLARE_EXCEPTION(EProjectSettingsException, Exception)

enum class TMetricReferenceLine : uint8_t {
  mrlBaseLine, mrlCapHeight, mrlLeftSideBearing, mrlRightSideBearing, mrlTypoAscender, mrlTypoDescender,
  mrlWinAscent, mrlWinDescent, mrlXHeight, mrlYAxis, mrlTopSideBearing, mrlBottomSideBearing
};
QM_ENUM_LAST(TMetricReferenceLine, mrlBottomSideBearing)
// Stored as 16 bits, bit n for value n.
using TMetricReferenceLines = TEnumSet<TMetricReferenceLine>;

class TGridSettings : public TObjectEx {
  QM_OBJECTEX(TGridSettings, EProjectSettingsException)

 public:
  static constexpr int32_t cVersion = 3;

  TColor LineColor() const { return fLineColor; }
  int32_t LineStyle() const { return fLineStyle; }
  bool Slanted() const { return fSlanted; }
  int32_t MinGridPixel() const { return fMinGridPixel; }
  int32_t MinGridUnits() const { return fMinGridUnits; }
  bool SnapToGrid() const { return fSnapToGrid; }
  bool Visible() const { return fVisible; }
  // Each tells OnChange when the value differs.
  void SetLineColor(TColor aValue);
  void SetLineStyle(int32_t aValue);
  void SetSlanted(bool aValue);
  void SetMinGridPixel(int32_t aValue);
  void SetMinGridUnits(int32_t aValue);
  void SetSnapToGrid(bool aValue);
  void SetVisible(bool aValue);
  // Copies every stored field, then tells OnChange once.
  void Assign(const TGridSettings& aSettings);

  void SaveToStream(TStream& aStream) const;
  // Assigns the fields of the stored version directly; no event.
  void LoadFromStream(TStream& aStream);

  std::function<void(TGridSettings*)> OnChange;

 private:
  void Changed();
  TColor fLineColor = 0x00FFA6A6;
  int32_t fLineStyle = 0;
  bool fSlanted = false;
  int32_t fMinGridPixel = 16;
  int32_t fMinGridUnits = 100;
  bool fSnapToGrid = false;
  bool fVisible = false;
};

class TMetricsSettings : public TObjectEx {
  QM_OBJECTEX(TMetricsSettings, EProjectSettingsException)

 public:
  static constexpr int32_t cVersion = 2;
  static TMetricReferenceLines DefaultLines();

  bool Locked() const { return fLocked; }
  bool Visible() const { return fVisible; }
  TMetricReferenceLines Lines() const { return fLines; }
  TColor LineColor() const { return fLineColor; }
  int32_t LineStyle() const { return fLineStyle; }
  void SetLocked(bool aValue);
  void SetVisible(bool aValue);
  void SetLines(TMetricReferenceLines aValue);
  void SetLineColor(TColor aValue);
  void SetLineStyle(int32_t aValue);
  void Assign(const TMetricsSettings& aSettings);

  void SaveToStream(TStream& aStream) const;
  void LoadFromStream(TStream& aStream);

  std::function<void(TMetricsSettings*)> OnChange;

 private:
  void Changed();
  bool fLocked = false;
  bool fVisible = true;
  TMetricReferenceLines fLines = DefaultLines();
  TColor fLineColor = 0x000260DF;
  int32_t fLineStyle = 1;
};

// No longer stored: the section holds its version alone.
class TAnchorSettings : public TObjectEx {
  QM_OBJECTEX(TAnchorSettings, EProjectSettingsException)

 public:
  static constexpr int32_t cVersion = 2;

  TColor Color() const { return fColor; }
  bool Locked() const { return fLocked; }
  bool Visible() const { return fVisible; }
  void SetColor(TColor aValue);
  void SetLocked(bool aValue);
  void SetVisible(bool aValue);
  void Assign(const TAnchorSettings& aSettings);

  void SaveToStream(TStream& aStream) const;
  // Version 1 holds colour, locked and visible.
  void LoadFromStream(TStream& aStream);

  std::function<void(TAnchorSettings*)> OnChange;

 private:
  void Changed();
  TColor fColor = 0x00000080;
  bool fLocked = false;
  bool fVisible = true;
};

class TQuillmarkProjectSettings : public TObjectEx {
  QM_OBJECTEX(TQuillmarkProjectSettings, EProjectSettingsException)

 public:
  TQuillmarkProjectSettings();
  ~TQuillmarkProjectSettings() override;
  TQuillmarkProjectSettings(const TQuillmarkProjectSettings&) = delete;
  TQuillmarkProjectSettings& operator=(const TQuillmarkProjectSettings&) = delete;

  TAnchorSettings& Anchors() { return fAnchors; }
  TGuideLineSettings& GuideLines() { return fGuideLines; }
  TGridSettings& Grid() { return fGrid; }
  TMetricsSettings& Metrics() { return fMetrics; }

  virtual void DoChange();
  virtual void BeginUpdate() { ++fUpdateCount; }
  virtual void EndUpdate();
  void Changed();
  std::function<void(TQuillmarkProjectSettings*)> OnChange;

  // Version 1, the section count, then the sections GUID, METR, GRID and
  // ANCH, each its tag, its body size and its body (little-endian).
  void SaveToStream(TStream& aStream);
  // A version other than 1 changes nothing. A section that fails to read is
  // left partly read and the next one is read; a section header or size past
  // the end of the block raises and ends the load. Unknown sections are dropped.
  void LoadFromStream(TStream& aStream);

 private:
  void SaveSection(TStream& aStream, const char* aTag);

  int32_t fNumberOfSections = 0;
  TAnchorSettings fAnchors;
  TGuideLineSettings fGuideLines;
  TGridSettings fGrid;
  TMetricsSettings fMetrics;
  int32_t fUpdateCount = 0;
};

}  // namespace qm
