// Complete Composites: the glyph composer's anchor-based composites, and
// composites built from the composite definitions of the data file: members
// resolved to glyphs, placed by their offsets, after one another, as marks
// on their base and by alignments, with the composite's metric rules.
#include <algorithm>
#include <cmath>
#include <optional>

#include "actions/fontactions.composites.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/glyphnameanalysis.h"
#include "document/selectedglyphlist.h"
#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.streams.h"
#include "fontdata/fontglobalmetrics.h"
#include "fontdata/utils.unicode.names.h"
#include "glyphtools/composites/compositestores.h"
#include "glyphtools/composites/glyphcomposer.h"
#include "layout/featureset.h"
#include "outline/anchorclasses.h"
#include "outline/componentdepth.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/outlinemetrics.h"
#include "variations/fontvariationmetrics.h"
#include "variations/variations.masters.h"

namespace qm {

// ---- the anchor record

void UndoAnchorRecord(TFontContainer& aFont, TStream& aStreamIn, TStream& aStreamOut, const QString& aWhat) {
  auto damaged = [&aWhat](const QString& aDetail) {
    return FontException(QStringLiteral("%1: damaged anchor record, %2").arg(aWhat, aDetail));
  };
  TAnchorClassList& classes = aFont.FeatureSet().AnchorClasses();
  // The first count is how many classes the font shall have afterwards, the second how many it had
  // when the record was written. If an action raised the classes from 3 to 5, the undo record says
  // 3 and 5. Its undo writes 5 and 3 with the names of classes 3 and 4, from which redo can create
  // them again.
  const int32_t restore = ReadInt32(aStreamIn);
  const int32_t written = ReadInt32(aStreamIn);
  if (restore < 0 || written < 0) throw damaged(QStringLiteral("class counts %1 and %2").arg(restore).arg(written));
  QStringList names;
  if (restore > written) {
    // New classes go behind the existing ones, so the font must have exactly the recorded number
    // for them to get their old indexes.
    if (written != classes.Count())
      throw damaged(QStringLiteral("%1 classes recorded, the font has %2").arg(written).arg(classes.Count()));
    for (int32_t i = written; i < restore; ++i) {
      if (aStreamIn.Remaining() < 2) throw damaged(QStringLiteral("class name %1 past the end").arg(i));
      const uint16_t bytes = ReadUInt16BE(aStreamIn);
      // The length is in bytes of UTF-16, so an odd number cannot be right.
      if (bytes % 2 || bytes > aStreamIn.Remaining())
        throw damaged(QStringLiteral("class name %1 of %2 bytes").arg(i).arg(bytes));
      names << ReadUTF16BEChars(aStreamIn, bytes);
    }
  } else if (restore < written && written > classes.Count()) {
    // The classes from restore up to written are read by index below, so the font must have at
    // least that many.
    throw damaged(QStringLiteral("%1 classes recorded, the font has %2").arg(written).arg(classes.Count()));
  }
  // The counts are swapped, because the new record leads back in the other direction.
  WriteInt32(aStreamOut, written);
  WriteInt32(aStreamOut, restore);
  // Classes are created only after every name has been read, so a damaged name leaves the class
  // list alone. They must exist before the anchors that refer to them are loaded.
  for (const QString& name : names) classes.CreateClass(name);
  if (!names.isEmpty()) classes.RebuildIds();
  // The names of the classes about to go are kept for the next replay. The loop does nothing when
  // classes were added instead.
  for (int32_t i = restore; i < written; ++i) {
    const QString& name = classes.Items(i)->Name();
    WriteUInt16BE(aStreamOut, uint16_t(name.size() * 2));
    WriteUTF16BEChars(aStreamOut, name);
  }
  TGlyphAnchors& anchors = aFont.FeatureSet().Anchors();
  // The present anchors are saved while their classes still exist; the surplus classes are removed
  // only after the recorded anchors have replaced them.
  anchors.SaveToProjectStream(aStreamOut);
  anchors.LoadFromStreamQM14(aStreamIn);
  // The saved anchors name no class past the count to restore.
  while (classes.Count() > restore) classes.Remove(classes.Items(classes.Count() - 1));
  aFont.AnchorsChanged();
}

namespace {

// A code point without Unicode data counts as no mark.
bool IsNonspacingMark(const TUnicodeMapping* aData) {
  return aData && aData->GeneralCategory == TGeneralCategory::gcNonspacingMark;
}

// A spacing accent used as a mark stands for the combining mark it looks
// like: a grave, an acute, a mark above or one below.
int32_t CombiningFormOf(int32_t c) {
  // The result stands for a way of placing, not for the exact accent. PlaceMark sets U+0300 by a
  // point two thirds across its width, U+0301 by one a third across, U+0302 by its middle, and
  // U+0323 as a mark below. It calls this only for code points that are not nonspacing marks
  // themselves, so a real combining mark keeps its own value.
  switch (c) {
    case 0x60: case 0x1FEF: case 0xE015: return 0x300;
    case 0xB4: case 0x384: case 0x1FFD: case 0xE016: return 0x301;
    case 0xB8: case 0x2CD: case 0x2F3: case 0x2F7: case 0x323: case 0x324: case 0x325: case 0x326: case 0x32D:
    case 0x32E: case 0x32F: case 0x330: case 0x331: case 0x332: case 0x35F: case 0x37A: return 0x323;
    case 0xA8: case 0x2BB: case 0x2BC: case 0x2BE: case 0x2C6: case 0x2C7: case 0x2C9: case 0x2D8: case 0x2D9:
    case 0x2DA: case 0x2DC: case 0x2DD: case 0x309: case 0x30F: case 0x311: case 0x312: case 0x315: case 0x31B:
    case 0x352: case 0x35D: case 0x35E: case 0x360: case 0x361: case 0x385: case 0x1FBD: case 0x1FBF:
    case 0x1FC0: case 0x1FC1: case 0x1FCD: case 0x1FCE: case 0x1FCF:  // the Greek spacing accents
    case 0x1FDD: case 0x1FDE: case 0x1FDF: case 0x1FED: case 0x1FEE: case 0x1FFE: return 0x302;
    default: break;
  }
  // The remaining code points of this private use range are treated as centred marks above; U+E015
  // and U+E016 were caught by the switch. Anything else is returned as it came, and PlaceMark
  // leaves it where it is if it is no nonspacing mark.
  if (c >= 0xE000 && c <= 0xE0FF) return 0x302;
  return c;
}

TOutlineMetrics& MetricsAt(TGlyphContainer* aGlyph, const TFontMaster* aMaster) {
  // A glyph without a layer for this master answers with its default metrics.
  if (TGlyphLayerMaster* layer = aGlyph->Layers().FindByMaster(aMaster)) return layer->Metrics();
  return *aGlyph->DefaultMetrics();
}

// A box with y growing upwards. One that was never filled is all zero, which BoxOf and Side use
// for a missing element.
struct TBox {
  double Left = 0, Right = 0, Bottom = 0, Top = 0;  // Bottom the smallest y
  double Width() const { return Right - Left; }
  double Height() const { return Top - Bottom; }
};

// One build of one glyph from one definition. What the members resolve to is
// kept here, so the definitions stay as they were read.
class TDefinitionBuilder {
 public:
  // Definitions are written for an em of 2048 units, and fScale brings them to that of the font.
  // With 1000 units per em it is 0.48828125, so a distance of 1024 becomes 500.
  TDefinitionBuilder(TFontContainer& aFont, TGlyphContainer* aGlyph, const TCommonComposite& aDefinition,
                     TComponentBoundCheck& aBound)
      : fFont(aFont), fGlyph(aGlyph), fDef(aDefinition), fScale(aFont.GlobalMetrics().fUnitsPerEm / 2048.0) {
    // The bound can only be tested once the members are resolved. A refused member keeps its glyph
    // and the reason, so that Usable rejects it and PastBound can report it.
    Resolve();
    for (TResolved& r : fMembers)
      if (r.Glyph && !aBound.Fits(*fGlyph, *r.Glyph)) r.PastBound = aBound.LastRefusal();
  }
  // A member was left out because some glyph would pass aBound.
  bool PastBound(TComponentBound aBound) const {
    return std::any_of(fMembers.begin(), fMembers.end(), [aBound](const TResolved& r) { return r.PastBound == aBound; });
  }

  // Check mode: whether some master layer can or must be composed.
  bool NeedsComposition() {
    // One layer that needs work is enough, as Compose then goes through all of them.
    for (TGlyphLayerMaster* layer : MasterLayers())
      if (ComposeLayer(*layer, false)) return true;
    return false;
  }
  bool Compose() {
    // Unlike the check, this does not stop at the first success, because each master layer has to
    // be composed. The result is true if at least one layer got all its members.
    bool any = false;
    for (TGlyphLayerMaster* layer : MasterLayers())
      if (ComposeLayer(*layer, true)) any = true;
    return any;
  }

 private:
  // What one member of the definition became, at the same index in fMembers as in fDef.
  // CodePointWhere stays -1 when the glyph was found by name; a null Glyph means that the font has
  // none that fits.
  struct TResolved {
    TGlyphContainer* Glyph = nullptr;
    int32_t CodePointWhere = -1;
    bool InheritLSB = false, InheritRSB = false;
    std::optional<TComponentBound> PastBound;
  };

  std::vector<TGlyphLayerMaster*> MasterLayers() const {
    std::vector<TGlyphLayerMaster*> result;
    // The layer list can hold other kinds of layer, which are passed over.
    for (const auto& item : fGlyph->Layers())
      if (auto* master = dynamic_cast<TGlyphLayerMaster*>(item.get())) result.push_back(master);
    return result;
  }

  // Rejects the glyph being built, since a composite cannot contain itself.
  TGlyphContainer* Other(TGlyphContainer* aGlyph) const { return aGlyph && aGlyph != fGlyph ? aGlyph : nullptr; }

  void Resolve() {
    fMembers.assign(size_t(fDef.Count()), TResolved());
    for (int32_t m = 0; m < fDef.Count(); ++m) {
      const TCommonCompositeMember& member = *fDef.Get(m);
      TResolved& r = fMembers[size_t(m)];
      // UseMetrics is short for inheriting both sides.
      r.InheritLSB = member.InheritLSB || member.UseMetrics;
      r.InheritRSB = member.InheritRSB || member.UseMetrics;
      // The first code point mapped to another glyph wins, and names are tried only if there is
      // none.
      for (int32_t k = 0; k < member.GlyphMappingCount() && !r.Glyph; ++k) {
        TGlyphContainer* glyph = nullptr;
        const int32_t cp = member.GetGlyphMappings(k);
        if (fFont.GlyphByCodepoint(cp, glyph) && Other(glyph)) {
          r.Glyph = glyph;
          r.CodePointWhere = cp;
        }
      }
      for (const QString& name : member.GlyphNames) {
        if (r.Glyph) break;
        TGlyphContainer* glyph = nullptr;
        if (fFont.GlyphByName(name, glyph) && Other(glyph)) {
          // A name ending in comb falls back to the name without it, so gravecomb can be met by
          // grave. This is tried only when the full name finds no glyph, and the minimum of five
          // characters leaves at least one after the cut.
          r.Glyph = glyph;
        } else if (!glyph && name.size() >= 5 && name.endsWith(QLatin1String("comb")) &&
                   fFont.GlyphByName(name.left(name.size() - 4), glyph) && Other(glyph)) {
          r.Glyph = glyph;
        }
      }
    }
  }

  bool Usable(const TResolved& aMember) const {
    // A member whose main outline already uses this glyph would make the reference circular. A
    // glyph without a main outline passes.
    return aMember.Glyph && !aMember.PastBound &&
           !(aMember.Glyph->MainOutline() && aMember.Glyph->MainOutline()->UsesGlyph(fGlyph->GlyphIndex()));
  }

  int Round(double aValue) const { return RoundToInt(aValue); }

  TBox BoxOf(TOutlineBase& aOutline, int32_t aMember) const {
    TBox box;
    // An index of -1, or one past the last element, gives the zero box instead of an error.
    if (aMember < 0 || aMember >= aOutline.Elements().Count()) return box;
    const TDoubleRect r = aOutline.GlyphVisualBoundingBox(aMember);
    box.Left = r.Left;
    box.Right = r.Right;
    // The rectangle has its smallest y in Top, so the two are exchanged here.
    box.Bottom = r.Top;
    box.Top = r.Bottom;
    return box;
  }

  TCompositeMember* Component(TOutlineBase& aOutline, int32_t aMember) const {
    // Gives null for a missing element and for one that is not a component, which makes MoveMember
    // do nothing in both cases.
    if (aMember < 0 || aMember >= aOutline.Elements().Count()) return nullptr;
    TOutlineComponent* c = aOutline.Elements()[aMember]->AsComponent();
    return c ? &c->Component() : nullptr;
  }

  void MoveMember(TOutlineBase& aOutline, int32_t aMember, double aDx, double aDy) const {
    if (TCompositeMember* c = Component(aOutline, aMember)) {
      c->offsetX += aDx;
      c->offsetY += aDy;
      aOutline.Changed();
    }
  }

  bool CheckLayer(TGlyphLayerMaster& aLayer) {
    // Compares the components already there with the members and returns true if the layer should
    // be composed anew. A member that cannot be used, or has no component of its own, is reason
    // enough. Offsets and scales are not compared.
    TOutlineElements& elements = aLayer.Outline().Elements();
    std::vector<bool> matched(size_t(elements.Count()), false);
    bool result = false;
    for (const TResolved& member : fMembers) {
      if (!Usable(member)) {
        result = true;
        continue;
      }
      int32_t found = -1;
      // Each element can serve one member only, so a definition that uses the same glyph twice
      // needs two components of it. The search runs from the last element to the first.
      for (int32_t e = elements.Count() - 1; e >= 0 && found < 0; --e) {
        TOutlineComponent* c = elements[e]->AsComponent();
        if (c && !matched[size_t(e)] && c->Component().Glyph() == static_cast<IMemberGlyph*>(member.Glyph)) found = e;
      }
      if (found < 0) result = true;
      else matched[size_t(found)] = true;
    }
    // A definition of more than 500 members counts as needing composition, whatever was matched.
    if (fDef.Count() > 500) return true;
    // The first elements, as many as the definition has members, must all be matched. With two
    // members, an unmatched element 0 or 1 leads to composing, while a foreign element 2 behind
    // them does not.
    for (int32_t e = 0; e < fDef.Count(); ++e)
      if (e >= elements.Count() || !matched[size_t(e)]) result = true;
    return result;
  }

  bool ComposeLayer(TGlyphLayerMaster& aLayer, bool aPerform) {
    // With aPerform false the outline is left untouched and the result says whether composing
    // makes sense. With it true the outline is rebuilt and the result says whether all members
    // went in.
    const TFontMaster* master = aLayer.Master();
    // The heights are read for each master, because PlaceMark and Side measure against those of
    // the layer at hand.
    if (const TBaseLayer* base = aLayer.BaseLayer())
      if (std::unique_ptr<TMetricsInstance> metrics = fFont.FontMasters().MetricsNeeded(*base)) {
        const TVariationMetrics& m = metrics->Metrics();
        fTypoAscender = m.TypoAscender;
        fTypoDescender = m.TypoDescender;
        fWinAscent = m.WinAscent;
        fWinDescent = m.WinDescent;
        fxHeight = m.xHeight;
        fCapHeight = m.CapHeight;
      }
    TOutlineBase& outline = aLayer.Outline();
    // A layer with components is compared with the definition. Any other layer, even one with
    // contours, only needs all members to be usable.
    if (!aPerform && outline.NumberOfComponentsElements() > 0) return CheckLayer(aLayer);
    bool result = true;
    if (aPerform) outline.Clear();
    bool haveLSB = false, haveRSB = false;
    int rememberedLSB = 0, rememberedRSB = 0;
    for (int32_t m = 0; m < fDef.Count(); ++m) {
      const TResolved& r = fMembers[size_t(m)];
      if (!Usable(r)) {
        // A member that cannot be used is skipped, but the others are still added.
        result = false;
        continue;
      }
      if (!aPerform) continue;
      const TCommonCompositeMember& member = *fDef.Get(m);
      TCompositeMember& c = outline.Elements().AddComponent()->Component();
      c.SetGlyphAndIndex(r.Glyph);
      // The offset is scaled and then rounded to whole units: 410 in a font of 1000 units per em
      // is 200.195 and becomes 200. The member's scale factors need no conversion.
      c.offsetX = Round(member.XPos * fScale);
      c.offsetY = Round(member.YPos * fScale);
      c.xScale = member.XScale;
      c.yScale = member.YScale;
      const TOutlineMetrics& metrics = MetricsAt(r.Glyph, master);
      // If several members pass on a side bearing, the last one counts.
      if (r.InheritLSB) {
        haveLSB = true;
        rememberedLSB = metrics.IntValueLSB();
      }
      if (r.InheritRSB) {
        haveRSB = true;
        rememberedRSB = metrics.IntValueRSB();
      }
    }
    if (!aPerform) return result;
    outline.Changed();
    // The steps below take element m to be member m, which holds only if none was skipped. An
    // incomplete layer therefore keeps the plain offsets and gets no metric rules.
    if (!result) return result;

    // After one another.
    for (int32_t m = 0; m < fDef.Count(); ++m) {
      const TCommonCompositeMember& member = *fDef.Get(m);
      if (!member.NextPos()) continue;
      int32_t after = fDef.GetMemberCompositeGlyphMemberIndex(member.Base());
      // Without a named base the member follows the one before it; the first member has none
      // before it and falls back to itself.
      if (after < 0) after = m > 0 ? m - 1 : 0;
      // The advance is added to the offset the member already has from XPos. An advance of 600
      // with a scale of 1 moves it 600 units to the right.
      const int aw = MetricsAt(fMembers[size_t(after)].Glyph, master).IntValueAW();
      MoveMember(outline, m, member.XScale * aw, 0);
    }
    // Marks on their bases.
    for (int32_t m = 0; m < fDef.Count(); ++m)
      if (fDef.Get(m)->AutoPos()) PlaceMark(outline, m);
    // Alignments.
    for (int32_t a = 0; a < fDef.AlignmentCount(); ++a) Align(outline, *fDef.GetAlignmentItem(a));
    // The metric rules come last, when every member has reached its final place.
    ApplyMetrics(aLayer, master, haveLSB, rememberedLSB, haveRSB, rememberedRSB);
    return result;
  }

  void PlaceMark(TOutlineBase& aOutline, int32_t aMark) {
    const TCommonCompositeMember& mark = *fDef.Get(aMark);
    int32_t baseIndex = fDef.GetMemberCompositeGlyphMemberIndex(mark.Base());
    // A mark without a known base sits on the first member.
    if (baseIndex < 0) baseIndex = 0;
    const TCommonCompositeMember& base = *fDef.Get(baseIndex);
    const TResolved& baseResolved = fMembers[size_t(baseIndex)];
    const TBox bb = BoxOf(aOutline, baseIndex), mb = BoxOf(aOutline, aMark);
    const double w = mb.Width();
    // A mark with the case suffix is drawn for capitals already, so it is not raised below.
    const bool caseSuffix =
        TGlyphNameBaseSuffix::FromGlyphName(fMembers[size_t(aMark)].Glyph->Name()).HasSuffix(QStringLiteral("case"));
    // The code point by which the base was found is asked first; a base found by name is judged by
    // the first code point of its glyph.
    const TUnicodeMapping* baseData = UnicodeInfoOf(baseResolved.CodePointWhere);
    if (!baseData && baseResolved.Glyph) baseData = UnicodeInfoOf(baseResolved.Glyph->FirstCodePoint());
    bool lower = baseData && baseData->GeneralCategory == TGeneralCategory::gcLowercaseLetter;
    // The definition can overrule the Unicode category, and the lowercase flag wins if both are
    // set.
    if (base.TreatAsLowercase) lower = true;
    else if (base.TreatAsUppercase) lower = false;
    int32_t c = mark.MasterCodePoint();
    // A mark without a code point is placed like a circumflex, centred above the base.
    if (c < 0) c = 0x302;
    if (!IsNonspacingMark(UnicodeInfoOf(c))) c = CombiningFormOf(c);
    const TUnicodeMapping* data = UnicodeInfoOf(c);
    if (!IsNonspacingMark(data)) return;
    const double baseCentre = (bb.Left + bb.Right) / 2;
    // The horn is centred on the right edge of the base, and on the x-height or cap height. With
    // the base ending at 500 and the horn reaching from 20 to 120, its centre 70 moves by 430. It
    // is handled before the switch, which has no case for its class.
    if (c == 0x31B) {
      MoveMember(aOutline, aMark, bb.Right - (mb.Left + mb.Right) / 2,
                 (lower ? fxHeight : fCapHeight) - (mb.Bottom + mb.Top) / 2);
      return;
    }
    switch (data->CanonicalCombiningClass) {
      case 230: {
        // The share of the mark's width that goes over the centre of the base. Take a base centre
        // of 250 and a mark 90 wide starting at 100: a grave is held at about 160 and moves 90, an
        // acute at about 130 and moves 120.
        double factor = 0.5;
        if (c == 0x300 || c == 0x30F) factor = 0.66666;
        else if (c == 0x301 || c == 0x30B || c == 0x384) factor = 0.33333;
        const double markX = mb.Left + w * factor;
        if (!caseSuffix && !lower) {
          // A lower-case accent over a capital goes up by the difference of
          // the two heights.
          const double markY = mb.Bottom;
          // The bottom of the mark tells which height it was drawn for. With an x-height of 500
          // and a cap height of 700, a mark at 520 is nearer to the x-height and goes up by 200,
          // while one at 710 stays.
          const bool nearCap = std::abs(markY - fCapHeight) < std::abs(markY - fxHeight);
          const double baseY = nearCap ? markY : markY + fCapHeight - fxHeight;
          MoveMember(aOutline, aMark, baseCentre - markX, baseY - markY);
        } else {
          MoveMember(aOutline, aMark, baseCentre - markX, 0);
        }
        break;
      }
      case 202:
      // Marks below are centred on the base and keep their height.
      case 220: MoveMember(aOutline, aMark, baseCentre - (mb.Left + w * 0.5), 0); break;
      // Marks of other combining classes stay at the offsets of the definition.
      default: break;
    }
  }

  double Side(TOutlineBase& aOutline, bool aHorizontal, bool aSource, TAlignmentMemberType aType, const QString& aId,
              TAlignmentPosition aPosition, TAlignmentOffsetType aOffsetType, double aOffset) {
    // Works out one side of an alignment as a position plus an offset. Only a composite member has
    // a box; for any other type, or an unknown member, the box is zero and the position of an edge
    // is 0.
    const int32_t index = aType == TAlignmentMemberType::amtCompositeGlyphMember
                              ? fDef.GetMemberCompositeGlyphMemberIndex(aId)
                              : -1;
    const TBox box = index >= 0 ? BoxOf(aOutline, index) : TBox();
    double value = 0, metric = 0;
    bool isMetric = false;
    using P = TAlignmentPosition;
    if (aHorizontal) {
      if (aPosition == P::apLeft) value = box.Left;
      else if (aPosition == P::apRight) value = box.Right;
      else if (aPosition == P::apCenter) value = (box.Left + box.Right) / 2;
    } else {
      switch (aPosition) {
        case P::apTop: value = box.Top; break;
        case P::apBottom: value = box.Bottom; break;
        case P::apMiddle: value = (box.Top + box.Bottom) / 2; break;
        case P::apxHeight: metric = fxHeight; isMetric = true; break;
        case P::apCapHeight: metric = fCapHeight; isMetric = true; break;
        case P::apWinAscent: metric = fWinAscent; isMetric = true; break;
        case P::apWinDescent: metric = fWinDescent; isMetric = true; break;
        case P::apTypoAscender: metric = fTypoAscender; isMetric = true; break;
        case P::apTypoDescender: metric = fTypoDescender; isMetric = true; break;
        // The base line is a metric of 0, so a percentage of it adds nothing.
        case P::apBaseLine: isMetric = true; break;
        default: break;
      }
      // The destination side measures boxes only.
      if (isMetric && aSource) value = metric;
      // With the flag cleared, a percentage on the destination side is taken of the box height,
      // even if the position names a metric.
      if (!aSource) isMetric = false;
    }
    switch (aOffsetType) {
      case TAlignmentOffsetType::aotValue: value += Round(aOffset * fScale); break;
      case TAlignmentOffsetType::aotPercentage:
        // The offset is a factor rather than a number of percent: 0.5 on a box 400 wide adds 200.
        value += aOffset * (aHorizontal ? box.Width() : isMetric ? metric : box.Height());
        break;
      case TAlignmentOffsetType::aotEm: value += aOffset * fFont.GlobalMetrics().fUnitsPerEm; break;
      default: break;
    }
    return value;
  }

  void Align(TOutlineBase& aOutline, const TCommonCompositeAlign& aAlign) {
    // The class of the alignment decides the axis; whatever is not horizontal is treated as
    // vertical.
    const bool horizontal = dynamic_cast<const TCommonCompositeAlignHorizontal*>(&aAlign) != nullptr;
    const int32_t dest = aAlign.DestMemberType == TAlignmentMemberType::amtCompositeGlyphMember
                             ? fDef.GetMemberCompositeGlyphMemberIndex(aAlign.DestMember)
                             : -1;
    // Only a member of the composite can be moved, so any other destination ends the alignment
    // here.
    if (dest < 0) return;
    const double source = Side(aOutline, horizontal, true, aAlign.SourceMemberType, aAlign.SourceMember,
                               aAlign.SourcePosition, aAlign.SourceOffsetType, aAlign.SourceOffset);
    const double target = Side(aOutline, horizontal, false, aAlign.DestMemberType, aAlign.DestMember,
                               aAlign.DestPosition, aAlign.DestOffsetType, aAlign.DestOffset);
    // Moving by the difference brings the two points together: a source at 500 and a target at 320
    // move the member by 180. Alignments run in order, so a later one measures boxes that earlier
    // ones have moved.
    if (horizontal) MoveMember(aOutline, dest, source - target, 0);
    else MoveMember(aOutline, dest, 0, source - target);
  }

  TGlyphContainer* InheritFrom(int32_t aCodePoint, const QString& aName) {
    TGlyphContainer* glyph = nullptr;
    // A code point of 0 or more decides alone, and the name is not tried even if the font lacks
    // that code point. Null means there is nothing to inherit.
    if (aCodePoint >= 0) fFont.GlyphByCodepoint(aCodePoint, glyph);
    else if (!aName.isEmpty()) fFont.GlyphByName(aName, glyph);
    return glyph;
  }

  void ApplyMetrics(TGlyphLayerMaster& aLayer, const TFontMaster* aMaster, bool aHaveLSB, int aLSB, bool aHaveRSB,
                    int aRSB) {
    TOutlineMetrics& metrics = aLayer.Metrics();
    // The rules are applied one after another to the same metrics, so a later one overrides what
    // an earlier one set: first the members, then the glyphs the composite inherits from, then its
    // fixed values.
    if (aHaveLSB) metrics.SetLSBValueQM14(aLSB);
    if (aHaveRSB) metrics.SetRSBValueQM14(aRSB);
    if (TGlyphContainer* g = InheritFrom(fDef.InheritLSB, fDef.InheritFromGlyphLSB))
      metrics.SetLSBValueQM14(MetricsAt(g, aMaster).IntValueLSB());
    if (TGlyphContainer* g = InheritFrom(fDef.InheritRSB, fDef.InheritFromGlyphRSB))
      metrics.SetRSBValueQM14(MetricsAt(g, aMaster).IntValueRSB());
    if (TGlyphContainer* g = InheritFrom(fDef.InheritSB, fDef.InheritFromGlyphSB))
      metrics.InitSB(MetricsAt(g, aMaster).IntValueLSB(), MetricsAt(g, aMaster).IntValueRSB());
    // A new advance keeps the right side where the right side is set.
    auto lsbFor = [&](double aNewAW) {
      if (fDef.InheritRSB >= 0 || fDef.SetRSB) return metrics.ValueLSB() + metrics.ValueAW() - aNewAW;
      return metrics.ValueLSB();
    };
    if (TGlyphContainer* g = InheritFrom(fDef.InheritAW, fDef.InheritFromGlyphAW)) {
      const double aw = MetricsAt(g, aMaster).IntValueAW();
      metrics.InitMetrics(lsbFor(aw), aw, false);
    }
    // The present advance is passed along, so fixing the left side does not change it.
    if (fDef.SetLSB) metrics.InitMetrics(Round(fDef.LSB * fScale), metrics.ValueAW(), false);
    if (fDef.SetRSB) metrics.InitSB(metrics.IntValueLSB(), Round(fDef.RSB * fScale));
    if (fDef.SetSB) metrics.InitSB(Round(fDef.SB * fScale), Round(fDef.SB * fScale));
    if (fDef.SetAdvanceWidth) {
      const double aw = Round(fDef.AdvanceWidth * fScale);
      metrics.InitMetrics(lsbFor(aw), aw, false);
    }
    // The swap comes last and so exchanges the sides that all other rules have produced. Both
    // values are read before InitSB is entered, so no temporary is needed.
    if (fDef.SwapSB) metrics.InitSB(metrics.IntValueRSB(), metrics.IntValueLSB());
  }

  TFontContainer& fFont;
  TGlyphContainer* fGlyph;
  // Held by reference, so the definition must outlive the builder.
  const TCommonComposite& fDef;
  const double fScale;
  std::vector<TResolved> fMembers;
  // The heights of the master being composed, in font units. They are 0 until ComposeLayer has
  // read them.
  int fTypoAscender = 0, fTypoDescender = 0, fWinAscent = 0, fWinDescent = 0, fxHeight = 0, fCapHeight = 0;
};

}  // namespace

void TActionFontCompleteComposites::PerformCompleteCompositesNew() {
  // The selection is both input and result: its glyphs are copied, the list is emptied, and only
  // glyphs that were processed are put back.
  TSelectedGlyphList copy;
  copy.Assign(*fSelectedGlyphList);
  fSelectedGlyphList->Clear();
  const bool byComposer = Action != TCompleteCompositesAction::ccCompositeData;
  if (byComposer) {
    TGlyphComposerManager manager(fFontContainer);
    manager.ProcessGlyphs(copy, Action != TCompleteCompositesAction::ccAnchorBased);
    for (const auto& [name, bound] : manager.fPastBound) DeferPastBound(name, bound);
    fSelectedGlyphList->Assign(manager.fProcessedGlyphs);
    // What the composer has done is not offered to the definitions again.
    copy.Exclude(manager.fProcessedGlyphs);
  }
  if (Action != TCompleteCompositesAction::ccAuto && Action != TCompleteCompositesAction::ccCompositeData) return;
  const TCommonCompositesInstance& store = Definitions ? *Definitions : TCommonComposites::Instance();
  // A file that could not be read whole is reported once, at its first use.
  QString fault;
  // Only a store of this class can hold a load error; for any other the cast gives null and the
  // step is skipped.
  if (const auto* file = dynamic_cast<const TCommonCompositesInstance1*>(&store))
    if (file->TakeLoadError(fault)) DeferMessage(fault, TMsgDlgType::mtWarning);
  std::vector<int32_t> indexes;
  for (int32_t i = 0; i < copy.Count(); ++i) indexes.push_back(copy.GetItems(i));
  // Glyphs are taken by rising index, whatever order the list gives. The order can matter, since a
  // glyph composed here may be a member of a later one.
  std::sort(indexes.begin(), indexes.end());
  for (int32_t index : indexes) {
    if (!fFontContainer->ValidGlyphId(index)) continue;
    TGlyphContainer* glyph = fFontContainer->Items(index);
    // In automatic mode a glyph whose default master has an outline is left alone. With
    // ccCompositeData it goes on and may have that outline replaced.
    if (Action == TCompleteCompositesAction::ccAuto) {
      TGlyphLayerMaster* main = glyph->Layers().DefaultMaster();
      if (main && !main->Outline().IsEmpty()) continue;
    }
    // A definition for the first code point is preferred to one for the glyph name.
    const TCommonComposite* definition = store.GetByGlyphCodePoint(glyph->FirstCodePoint());
    if (!definition) definition = store.GetByGlyphName(glyph->Name());
    if (!definition) continue;
    TDefinitionBuilder builder(*fFontContainer, glyph, *definition, BoundCheck());
    // The check comes before any change, so a glyph that needs nothing keeps its anchors and stays
    // out of the result.
    if (!builder.NeedsComposition()) continue;
    fSelectedGlyphList->SetSelected(index, true);
    fFontContainer->FeatureSet().Anchors().DeleteByGlyph(glyph);
    builder.Compose();
    // Each bound is reported at most once for a glyph, however many members it refused.
    for (const TComponentBound bound : {TComponentBound::cbDepth, TComponentBound::cbPoints})
      if (builder.PastBound(bound)) DeferPastBound(glyph->Name(), bound);
    // The selection belonged to the elements that Compose has replaced.
    if (TGlyphLayerMaster* main = glyph->Layers().DefaultMaster()) main->ClearOwnSelection();
  }
}

}  // namespace qm
