#pragma once
// "Generate and Update OpenType Features" as one run: the generators the user
// chose, in the one order that lets later features build on earlier ones
// (aalt gathers every alternate made before it, so it runs last). The
// ligature, hist and hlig generators run whether chosen or not: unchosen, they
// take away the lookups an earlier run made.
#include <cstdint>

#include "fontdata/otspec.features.h"

namespace qm {

class TFontContainer;
class TOpenTypeFeatureSet;

// The choices of the generation dialog, with the defaults of a first run.
struct TFeatureGenerationOptions {
  bool LoclCustom = true;
  bool LoclCommon = true;
  bool Liga = true;
  bool Hlig = true;
  bool Dlig = true;
  bool AnchorBased = true;
  bool Fractions = true;
  bool FractionsAdv = false;
  bool AltFractions = true;
  bool Ornaments = true;
  bool CapitalSpacing = true;
  int32_t CPSPKind = 0;   // 0: a share of the advance width, 1: of the em
  double CPSPPerc = 5.0;  // in percent
  bool SmallCapitals = true;
  bool PetiteCapitals = true;
  bool StylisticSets = true;
  bool Salt = true;
  bool CharacterVariants = true;
  bool Ordinals = true;
  bool OrdinalsExt = true;
  bool Swsh = true;
  bool Sinf = true;
  bool Zero = true;
  bool Nalt = true;
  bool Case = true;
  bool Subs = true;
  bool Sups = true;
  bool Titl = true;
  bool Lnum = true;
  bool Onum = true;
  bool Pnum = true;
  bool Tnum = true;
  bool Cursive = true;
  bool Init = true;
  bool Medi = true;
  bool Fina = true;
  bool Isol = true;
  bool Aalt = true;

  bool operator==(const TFeatureGenerationOptions&) const = default;
};

// The chosen generators of aBuilder (a TOpenTypeFeatureBuilder, or anything
// with its generator calls) in the run's order.
template <class TBuilder>
void RunFeatureGenerators(TBuilder& aBuilder, const TFeatureGenerationOptions& aOptions) {
  const TFeatureGenerationOptions& o = aOptions;
  if (o.LoclCustom) aBuilder.AddLoclCustom();
  if (o.LoclCommon) aBuilder.AddLoclCommon();
  aBuilder.AddLigaturesLiga(o.Liga);
  aBuilder.AddHist(o.Hlig);
  aBuilder.AddLigaturesHlig(o.Hlig);
  if (o.Dlig) aBuilder.AddLigaturesDlig();
  if (o.AnchorBased) aBuilder.AddAnchorBased();
  if (o.Fractions) aBuilder.AddFractions(o.FractionsAdv);
  if (o.AltFractions) aBuilder.AddAltFractions();
  if (o.Ornaments) aBuilder.AddOrnaments();
  if (o.CapitalSpacing) aBuilder.AddCapitalSpacing(o.CPSPKind, o.CPSPPerc / 100);
  if (o.SmallCapitals) {
    aBuilder.AddCapitals(FeatureTag("c2sc"));
    aBuilder.AddCapitals(FeatureTag("smcp"));
  }
  if (o.PetiteCapitals) {
    aBuilder.AddCapitals(FeatureTag("c2pc"));
    aBuilder.AddCapitals(FeatureTag("pcap"));
  }
  if (o.StylisticSets) aBuilder.AddStylisticSets();
  if (o.Salt) aBuilder.AddSalt();
  if (o.CharacterVariants) aBuilder.AddCharacterVariants();
  if (o.Ordinals) aBuilder.AddOrdinals(o.OrdinalsExt);
  if (o.Swsh) aBuilder.AddSwash();
  const struct {
    bool Chosen;
    const char* Tag;
  } generic[] = {{o.Sinf, "sinf"}, {o.Zero, "zero"}, {o.Nalt, "nalt"}, {o.Case, "case"},
                 {o.Subs, "subs"}, {o.Sups, "sups"}, {o.Titl, "titl"}, {o.Lnum, "lnum"},
                 {o.Onum, "onum"}, {o.Pnum, "pnum"}, {o.Tnum, "tnum"}};
  for (const auto& feature : generic)
    if (feature.Chosen) aBuilder.AddGenericSubst(FeatureTag(feature.Tag));
  if (o.Cursive) aBuilder.AddCursivePositioning();
  if (o.Init) aBuilder.AddIMF(FeatureTag("init"));
  if (o.Medi) {
    aBuilder.AddIMF(FeatureTag("medi"));
    aBuilder.AddIMF(FeatureTag("med2"));
  }
  if (o.Fina) {
    aBuilder.AddIMF(FeatureTag("fina"));
    aBuilder.AddIMF(FeatureTag("fin2"));
    aBuilder.AddIMF(FeatureTag("fin3"));
  }
  if (o.Isol) aBuilder.AddIMF(FeatureTag("isol"));
  if (o.Aalt) aBuilder.AddAalt();
}

// The run on aFeatureSet (a working copy of aFont's set, or its own) with a
// builder on aFont; afterwards the set's reference counters are brought up
// to date. The font's glyph names must not change during the run.
void GenerateFeatures(TFontContainer* aFont, TOpenTypeFeatureSet* aFeatureSet,
                      const TFeatureGenerationOptions& aOptions);

}  // namespace qm
