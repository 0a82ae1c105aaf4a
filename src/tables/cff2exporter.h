#pragma once
// The body of a CFF2 table: the default master's outlines as charstrings,
// a Private DICT with the zones and stems and, for a variable font, blends
// with one delta per region, local subroutines and the item variation
// store. The document is only read: contours that must start on an
// on-curve point are rotated in the written copy, deltas with them; a
// glyph's outline interpolator, a cache, is let go once its charstring is made.
#include <QByteArray>
#include <QStringList>
#include <QVector>
#include <exception>
#include <memory>
#include <vector>

#include "foundation/classes.streams.h"
#include "tables/cff2.writing.h"

namespace qm {

class TFontContainer;
class TFontMaster;
class TGlyphContainer;
class TItemVariationStore;

class TCFF2Exporter : public TObjectEx {
  QM_OBJECTEX(TCFF2Exporter, ECFF2Exception)

 public:
  TCFF2Exporter(TFontContainer& aFontContainer, TFontMaster& aDefaultMaster);
  ~TCFF2Exporter() override;

  bool IsVariable() const { return fIsVariable; }
  // The whole table at the stream's position; nothing is written when it fails.
  void SaveToStream(TStream& aStream);
  // The charstrings of the last SaveToStream, before and after subroutines.
  const std::vector<QByteArray>& CharStrings() const { return fCharStrings; }
  const std::vector<QByteArray>& Subroutines() const { return fSubroutines; }
  // Writing subroutines can be switched off (they are on for variable fonts).
  bool UseSubroutines = true;
  // The glyphs written without their variations, for the export's messages.
  const QStringList& Warnings() const { return fWarnings; }

 private:
  // A glyph's charstring made beside its variations: without the variation
  // store's index, which is put before it once every glyph's regions are
  // known; what it raised, raised at its turn.
  struct TGlyphCharString {
    QByteArray Body;
    bool Blended = false;  // written with blends, so after its store index
    std::exception_ptr Failure;
  };
  void NotCompatible(const TGlyphContainer& aGlyph);
  void PrepareVariations(std::vector<TGlyphCharString>& aGlyphs);
  void PrepareGlyphVariations(TGlyphContainer& aGlyph, int32_t aIndex);
  void PreparePrivateBlends();
  int32_t ForceRegionList(const std::vector<int32_t>& aRegions);
  QByteArray StaticCharString(TGlyphContainer& aGlyph);
  // The charstring with blends, or without when the glyph has none to
  // give (aBlended false).
  QByteArray BlendedCharString(TGlyphContainer& aGlyph, bool& aBlended);
  QByteArray PrivateDict(int32_t aSubrsSize) const;

  TFontContainer& fFontContainer;
  TFontMaster& fDefaultMaster;
  QStringList fWarnings;
  std::vector<TFontMaster*> fNonDefaultMasters;
  std::vector<TFontMaster*> fVaryingMasters;
  bool fIsVariable = false;
  std::unique_ptr<TItemVariationStore> fItemVariationStore;
  std::vector<int32_t> fPerGlyphVsIndex;
  int32_t fBluesVsIndex = -1;
  int32_t fPrivateVsIndex = 0;
  QVector<int32_t> fBluesDefault, fOtherDefault;
  std::vector<std::vector<int32_t>> fBluesDeltas, fOtherDeltas;
  double fStdHWDefault = 0, fStdVWDefault = 0;
  std::vector<double> fStdHWDeltas, fStdVWDeltas;
  QVector<double> fSnapHDefault, fSnapVDefault;
  std::vector<std::vector<double>> fSnapHDeltas, fSnapVDeltas;
  bool fStemsVary = false;
  std::vector<QByteArray> fCharStrings;
  std::vector<QByteArray> fSubroutines;
};

}  // namespace qm
