#pragma once
// What the anchor placer may look at for one glyph on one master (ink box,
// metric lines, script, name, category and an outline probe) and what it
// answers (a position with texts saying how it was found).
#include <QString>

#include <cstdint>
#include <memory>

namespace qm {

class TOutlineBase;

enum class TSAPlaceScript { psDefault, psHebrew };

// Bottom is the smallest y, Top the largest.
struct TSAInkBox {
  int32_t Left = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  int32_t Top = 0;

  int32_t Width() const { return Right - Left; }
  int32_t Height() const { return Top - Bottom; }
  int32_t CentreX() const { return (Left + Right) / 2; }  // truncated toward zero
  int32_t MiddleY() const { return (Bottom + Top) / 2; }
  bool IsEmpty() const { return !(Right > Left && Top > Bottom); }
};

struct TSAPlaceMetrics {
  int32_t UnitsPerEm = 0;
  int32_t Baseline = 0;
  int32_t XHeight = 0;
  int32_t CapHeight = 0;
  int32_t Ascender = 0;
  int32_t Descender = 0;     // negative below the baseline
  int32_t AdvanceWidth = 0;  // 0 or less: no advance
  int32_t ScriptTop = 0;     // 0: none
  int32_t ScriptBottom = 0;  // 0: none
  double ItalicTan = 0;
};

// Measurements of an outline along one line; each answers false, with 0,
// when the line misses the outline.
class ISAOutlineProbe {
 public:
  virtual ~ISAOutlineProbe() = default;
  virtual bool MostLeftX(double aY, double& aX) const = 0;
  virtual bool MostRightX(double aY, double& aX) const = 0;
  // The middle of the leftmost stem: between the two leftmost crossings, or
  // the single crossing.
  virtual bool CenterLeftX(double aY, double& aX) const = 0;
  virtual bool VertTopY(double aX, double& aY) const = 0;
};

struct TSAPlaceInput {
  TSAInkBox Ink;
  TSAPlaceMetrics Metrics;
  bool HasInk = false;
  bool HasLayer = false;
  TSAPlaceScript Script = TSAPlaceScript::psDefault;
  std::shared_ptr<const ISAOutlineProbe> Probe;  // null when the layer has no outlines
  QString GlyphName;
  QString Category;  // "Lu", "Mn", ... or empty
};

struct TSAPlacement {
  int32_t X = 0;
  int32_t Y = 0;
  bool Placed = false;
  QString Method;
  QString RuleId;
  bool UsedFallback = false;
  QString FallbackReason;
};

// The probe over one layer outline, which must outlive it; a null outline
// makes every measurement fail. Nothing is cached.
class TSAOutlineProbe : public ISAOutlineProbe {
 public:
  explicit TSAOutlineProbe(const TOutlineBase* aOutline) : fOutline(aOutline) {}
  bool MostLeftX(double aY, double& aX) const override;
  bool MostRightX(double aY, double& aX) const override;
  bool CenterLeftX(double aY, double& aX) const override;
  bool VertTopY(double aX, double& aY) const override;

 private:
  const TOutlineBase* fOutline;
};

}  // namespace qm
