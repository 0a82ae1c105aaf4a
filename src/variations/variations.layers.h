#pragma once
// Everything that sits at a location of the design space: the layer base
// (masters, interpolated locations and the metrics of both), the layer that
// views and tools show (TBaseLayerInstance), and the font-wide metrics a
// master carries, each keyed by its 'MVAR' value tag.
#include <QString>

#include <cstdint>
#include <memory>

#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.tuples.h"
#include "fontdata/fontdata.types.h"
#include "foundation/utils.exceptions.h"

namespace qm {

class TStream;
class TFontMaster;

class TBaseLayer : public TObjectEx {
 public:
  TBaseLayer() = default;

  bool Enabled() const { return fEnabled; }
  void SetEnabled(bool aValue);
  bool Locked() const { return fLocked; }
  void SetLocked(bool aValue) { fLocked = aValue; }
  int32_t ItemIndex() const { return fItemIndex; }
  void SetItemIndex(int32_t aValue) { fItemIndex = aValue; }

  // The normalised design-space location.
  virtual const TVarTuple& GetTuple() const = 0;
  virtual TLayerType GetLayerType() const = 0;
  virtual QString GetName() const { return QString(); }
  virtual void EnabledChanged(bool) {}

  bool IsMaster() const;
  // Raises Exception for a layer that is no TFontMaster.
  TFontMaster* AsMaster();
  const TFontMaster* AsMaster() const;
  bool IsDefault() const;
  bool IsVisible() const;

  // By tuple, then by name.
  int Compare(const TBaseLayer& aBaseLayer) const;
  // Location indexes; masters are left to their list.
  void AddVariationAxis(int aIndex);
  void DeleteVariationAxis(int aIndex);
  void MoveVariationAxis(int aIndexFrom, int aIndexTo);

 protected:
  // The tuple a layer owns itself, for following axis changes; none by default.
  virtual TVarTuple* OwnTuple() { return nullptr; }

 private:
  bool fEnabled = true;
  bool fLocked = false;
  int32_t fItemIndex = 0;
};

// An interpolated location with its own copy of the tuple.
class TLayerInterpolated : public TBaseLayer {
 public:
  explicit TLayerInterpolated(const TVarTuple& aTuple) { fTuple.Assign(aTuple); }
  const TVarTuple& GetTuple() const override { return fTuple; }
  TLayerType GetLayerType() const override { return TLayerType::ltInterpolated; }
  TFontMaster* MasterHint() const { return fMasterHint; }
  void SetMasterHint(TFontMaster* aMaster) { fMasterHint = aMaster; }

 protected:
  TVarTuple* OwnTuple() override { return &fTuple; }

 private:
  TVarTuple fTuple;
  TFontMaster* fMasterHint = nullptr;  // not owned
};

// The layer that is shown: a referenced layer (a master), or an
// interpolated location the instance owns. Every change counts.
class TBaseLayerInstance : public TObjectEx {
 public:
  TBaseLayerInstance() = default;
  TBaseLayerInstance(const TBaseLayerInstance&) = delete;
  TBaseLayerInstance& operator=(const TBaseLayerInstance&) = delete;

  TBaseLayer* Layer() const { return fLayer; }
  bool OwnsLayer() const { return fOwned != nullptr; }
  int32_t UpdateCounter() const { return fUpdateCounter; }

  // An interpolated layer is copied, anything else referenced.
  void SetLayer(TBaseLayer* aLayer);
  void SetInstance(const TVarTuple& aTuple);
  void Assign(const TBaseLayerInstance& aSource);
  bool Matches(const TBaseLayer* aLayer) const;
  void AddVariationAxis(int aIndex);
  void DeleteVariationAxis(int aIndex);
  void MoveVariationAxis(int aIndexFrom, int aIndexTo);

 private:
  std::unique_ptr<TLayerInterpolated> fOwned;
  TBaseLayer* fLayer = nullptr;
  int32_t fUpdateCounter = 0;
};

// The 38 font-wide metrics of a master, in 'MVAR' tag order.
class TVariationMetrics : public TBaseLayer {
 public:
  static constexpr int kFieldCount = 38;
  static constexpr uint32_t kEntryBytes = 8;

  TVariationMetrics() = default;  // an upright caret, everything else 0

  int32_t TypoAscender = 0;        // hasc
  int32_t TypoDescender = 0;       // hdsc
  int32_t TypoLineGap = 0;         // hlgp
  int32_t WinAscent = 0;           // hcla
  int32_t WinDescent = 0;          // hcld
  int32_t VertTypoAscender = 0;    // vasc
  int32_t VertTypoDescender = 0;   // vdsc
  int32_t VertTypoLineGap = 0;     // vlgp
  int32_t CaretSlopeRise = 1;      // hcrs
  int32_t CaretSlopeRun = 0;       // hcrn
  int32_t CaretOffset = 0;         // hcof
  int32_t VertCaretSlopeRise = 1;  // vcrs
  int32_t VertCaretSlopeRun = 0;   // vcrn
  int32_t VertCaretOffset = 0;     // vcof
  int32_t xHeight = 0;             // xhgt
  int32_t CapHeight = 0;           // cpht
  int32_t SubscriptXSize = 0;      // sbxs
  int32_t SubscriptYSize = 0;      // sbys
  int32_t SubscriptXOffset = 0;    // sbxo
  int32_t SubscriptYOffset = 0;    // sbyo
  int32_t SuperscriptXSize = 0;    // spxs
  int32_t SuperscriptYSize = 0;    // spys
  int32_t SuperscriptXOffset = 0;  // spxo
  int32_t SuperscriptYOffset = 0;  // spyo
  int32_t StrikeoutSize = 0;       // strs
  int32_t StrikeoutPosition = 0;   // stro
  int32_t UnderlineThickness = 0;  // unds
  int32_t UnderlinePosition = 0;   // undo
  int32_t gsp0 = 0, gsp1 = 0, gsp2 = 0, gsp3 = 0, gsp4 = 0, gsp5 = 0, gsp6 = 0, gsp7 = 0, gsp8 = 0, gsp9 = 0;

  // The value tags in field order.
  static TTag TagOf(int aField);
  // Every field 0, the caret rises too.
  void Clear();
  void Assign(const TVariationMetrics& aSource);
  // 0 for a tag outside the table.
  int32_t Value(const TTag& aTag) const;
  void ProcessDelta(const TTag& aTag, int32_t aDelta);
  int32_t GetGasp(int aIndex) const;
  void SetGasp(int aIndex, int32_t aValue);
  int32_t Field(int aField) const;  // raises EListError outside 0..37

  // UInt32 count (38), then per field its tag and value. Loading starts
  // from all zeros, skips unknown tags and adds repeated ones.
  void SaveToProjectStream(TStream& aStream) const;
  void LoadFromProjectStream(TStream& aStream);

 private:
  int32_t* FieldByTag(const TTag& aTag);
};

class TMetricsExtended : public TBaseLayer {
 public:
  int32_t Ascender = 0;
  int32_t Descender = 0;
  int32_t LineGap = 0;
  double ItalicAngle = 0;

  void Assign(const TMetricsExtended& aSource);
  void SaveToProjectStream(TStream& aStream) const;
  void LoadFromProjectStream(TStream& aStream);
};

}  // namespace qm
