/*
 * Writes anchors into a font for a list of glyphs, with one TSARun for each call of Run. A glyph's
 * components come before the glyph itself, since ligatures take over anchors from their members.
 * Each glyph is then served by the first route that applies: inheritance for a component-built
 * ligature, the planner's items, the mark groups, or derivation from a composite's base. Ligatures
 * get evenly divided anchors and carets once all glyphs are through, and interpolated anchors are
 * made real last. The steps share the counters, the report and trace lists and the names of the
 * ligatures that inherited.
 */
#include "glyphtools/anchors/fontwriter.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <memory>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.dependencies.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontglobalmetrics.h"
#include "fontdata/utils.unicode.names.h"
#include "glyphtools/anchors/anchordata.h"
#include "glyphtools/anchors/anchorplacer.h"
#include "glyphtools/anchors/ligatureparts.h"
#include "glyphtools/anchors/placementrules.h"
#include "layout/featureset.h"
#include "metrics/alignmentmetrics.core.h"
#include "metrics/alignmentmetrics.font.h"
#include "outline/anchorclasses.h"
#include "outline/effectiveanchors.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/outlinemetrics.h"
#include "variations/fontvariationmetrics.h"
#include "variations/variations.accessors.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// ---- formatting: "." decimals and plain digits whatever the locale

QString N(int64_t aValue) { return QString::number(aValue); }
// A value wider than aWidth is kept whole: Pad(12345, 3) gives all five digits and only the
// alignment of the columns suffers.
QString Pad(int64_t aValue, int aWidth) { return QString::number(aValue).rightJustified(aWidth, u' '); }
QString Fixed(double aValue, int aDecimals, int aWidth) {
  return QString::number(aValue, 'f', aDecimals).rightJustified(aWidth, u' ');
}
// Pads to four digits but never cuts: 0x41 gives "0041" and 0x1F600 gives "1F600". Zero or less,
// used for a glyph without a code point, gives "0000".
QString Hex4(int32_t aValue) {
  if (aValue <= 0) return QStringLiteral("0000");
  return QString::number(uint32_t(aValue), 16).toUpper().rightJustified(4, u'0');
}

// A null list means that no report is wanted, so the steps can report without testing for it
// first.
void Report(QStringList* aReport, const QString& aLine) {
  if (aReport) aReport->append(aLine);
}

// Anchor coordinates are held as int16_t, where a plain cast could turn a large value into a wrong
// one on the other side of zero. The clamp pins it to the limit instead: 40000 is stored as 32767.
int16_t Clamp16(int64_t aValue) { return int16_t(std::clamp<int64_t>(aValue, -32768, 32767)); }
// Rounds by the current floating-point mode, which by default takes halves to the even neighbour:
// 2.5 gives 2 and 3.5 gives 4.
int64_t RoundEven(double aValue) { return int64_t(std::nearbyint(aValue)); }

// Entry and exit anchors join cursive glyphs to each other and take no marks, so the steps that
// list, inherit, divide or materialise anchors pass over their sets.
bool IsCursive(const TVarAnchorSet& aSet) {
  const TAnchorType type = aSet.AnchorType();
  return type == TAnchorType::atEntry || type == TAnchorType::atExit;
}

// Ligature carets are kept in anchor sets like the others and differ only by this class name, so
// the steps for component anchors have to sort them out by name.
bool IsCaret(const QString& aName) { return aName.compare(QLatin1String("caret"), Qt::CaseInsensitive) == 0; }

bool ContainsText(const QStringList& aList, const QString& aText) { return aList.contains(aText, Qt::CaseInsensitive); }

// Callers must test for null: it is the answer when the Unicode table is not there or the code
// point is 0 or less.
const TUnicodeMapping* UnicodeData(int32_t aCp) {
  return UnicodeNames && aCp > 0 ? UnicodeNames->GetUnicodeCodePointInfo(aCp) : nullptr;
}

const QString& MasterName(const TFontMaster* aMaster) { return aMaster->Name(); }

// Decides in which direction PlaceDerived walks the marks of a composite. The ogonek counts as a
// bottom class although its name does not say so.
bool IsBottomClass(const QString& aClass) {
  for (const char* name : {"bottom", "bottomleft", "bottomright", "ogonek"})
    if (aClass.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return true;
  return false;
}

// One trace row of eleven columns; texts lose their control characters.
QString Row(const QString& aGlyph, int32_t aCp, const QString& aClass, int aMark, int aComponent,
            const QString& aMaster, int64_t aX, int64_t aY, const QString& aRule, const QString& aMethod,
            const QString& aFallback) {
  // The texts are cleaned before they are joined: a tab or line break inside a glyph or class name
  // would otherwise shift the columns or split the row. The order of the columns has to match
  // TraceHeader.
  const QChar tab(u'\t');
  return TSAFontWriter::TraceText(aGlyph) + tab + Hex4(aCp) + tab + TSAFontWriter::TraceText(aClass) + tab + N(aMark) +
         tab + N(aComponent) + tab + TSAFontWriter::TraceText(aMaster) + tab + N(aX) + tab + N(aY) + tab +
         TSAFontWriter::TraceText(aRule) + tab + TSAFontWriter::TraceText(aMethod) + tab +
         TSAFontWriter::TraceText(aFallback);
}

TOpenTypeScriptTag ScriptOfGlyph(TGlyphContainer* aGlyph) { return GlyphScript(*aGlyph); }

// Both tests are needed, since a glyph typed as a ligature but with a single component has no
// slots to divide its width into.
bool IsLigature(TGlyphContainer* aGlyph) {
  return aGlyph->OTTypeUsed() == TGlyphOpenTypeType::gotLigature && aGlyph->LigaCompCountUsed() > 1;
}

// Only these two script tags make the even division count its slots from the right edge; glyphs of
// any other script are divided from the left.
bool IsRightToLeft(TGlyphContainer* aGlyph) {
  const TOpenTypeScriptTag script = ScriptOfGlyph(aGlyph);
  return script == ScriptTag("arab") || script == ScriptTag("hebr");
}

// A composite taken apart into one base and its marks. SplitComposite sorts the marks by OffsetY,
// lowest first. Reason explains a refusal; it stays empty when the glyph is simply no composite of
// this kind.
struct TSplit {
  TGlyphContainer* Base = nullptr;
  struct TMark {
    TGlyphContainer* Glyph;
    double OffsetY;
  };
  std::vector<TMark> Marks;
  QString Reason;
};

// The state of one run, shared by its steps.
class TSARun {
 public:
  // Holds references and plain pointers and owns none of them, so the font, the data, the rules
  // and the lists must outlive the run.
  TSARun(TFontContainer& aFont, const TSAAnchorData* aData, const TSAPlacementRules* aRules, TSAPlanMode aMode,
         QStringList* aReport, TSAWriteCounts& aCounts, QStringList* aTrace, TFontMaster* aScopeMaster)
      : fFont(aFont),
        fData(aData),
        fRules(aRules),
        fMode(aMode),
        fReport(aReport),
        fCounts(aCounts),
        fTrace(aTrace),
        fScope(aScopeMaster),
        fAnchors(aFont.FeatureSet().Anchors()),
        fClasses(aFont.FeatureSet().AnchorClasses()) {}

  void Execute(const std::vector<TGlyphContainer*>& aGlyphs);

 private:
  std::vector<TFontMaster*> AllMasters() const;
  std::vector<TFontMaster*> ScopeMasters() const;
  void Header(int aGlyphCount);
  void ProcessGlyph(TGlyphContainer* aGlyph);
  void CollectComponents(TGlyphContainer* aGlyph, std::vector<TGlyphContainer*>& aCollected,
                         QSet<TGlyphContainer*>& aVisited);
  void HandlePlanItem(TGlyphContainer* aGlyph, int32_t aCp, TSAPlaceScript aScript, const QString& aCategory,
                      const TSAAnchorPlan& aPlan, const TSAPlanItem& aItem, const QStringList& aAbsorbed);
  // Stores the clamped position and answers it.
  bool WriteAnchor(TGlyphContainer* aGlyph, TAnchorClass* aClass, bool aMark, int32_t aComponent,
                   TFontMaster* aMaster, int64_t aX, int64_t aY, int16_t& aStoredX, int16_t& aStoredY);
  void AddTrace(const QString& aRow) {
    if (fTrace) fTrace->append(aRow);
  }

  // ---- ligatures
  bool HasPerComponentAnchors(TGlyphContainer* aGlyph);
  bool LigatureMembers(TGlyphContainer* aGlyph, TFontMaster* aMaster, std::vector<TGlyphContainer*>& aGlyphs,
                       std::vector<double>& aX, std::vector<double>& aY);
  bool InheritLigatureAnchors(TGlyphContainer* aGlyph, bool& aResolved);
  void WriteEvenSplitAnchors(TGlyphContainer* aGlyph, int aCount, bool aRtl);
  void WriteEvenCarets(TGlyphContainer* aGlyph, int aCount, bool aRtl);

  // ---- glyphs without records
  QStringList CandidateClasses(TGlyphContainer* aGlyph);
  // Rebuilds the candidate list on each call, and the comparison ignores letter case, as class
  // comparisons do throughout the run.
  bool HasCandidateClass(TGlyphContainer* aGlyph, const QString& aClass) {
    return ContainsText(CandidateClasses(aGlyph), aClass);
  }
  bool HasMarksFor(TOpenTypeScriptTag aScript, const QString& aClass) const;
  bool RecordListsMark(TGlyphContainer* aBase, TGlyphContainer* aMark, const QString& aClass) const;
  bool SplitComposite(TGlyphContainer* aGlyph, TFontMaster* aMaster, TSplit& aSplit);
  bool FindRecordThroughBase(TGlyphContainer* aGlyph, TFontMaster* aMaster, TSAMatchResult& aMatch,
                             TGlyphContainer*& aRecordGlyph);
  bool PlaceDerived(TGlyphContainer* aGlyph, TFontMaster* aMaster, const QString& aClass, int aDepth,
                    TSAPlacement& aPlacement, bool& aStackFailed, QString& aRuleId);
  bool WriteMarkSideFromMarkGroups(TGlyphContainer* aGlyph);
  bool DeriveFromBase(TGlyphContainer* aGlyph);
  void MaterializeInterpolatedAnchors(TGlyphContainer* aGlyph, TFontMaster* aMaster);

  TFontContainer& fFont;
  const TSAAnchorData* fData;
  // Null when no rules are loaded; placement then goes by the built-in defaults and the mark
  // groups are not consulted.
  const TSAPlacementRules* fRules;
  TSAPlanMode fMode;
  QStringList* fReport;
  TSAWriteCounts& fCounts;
  QStringList* fTrace;
  // Null means that all masters are written.
  TFontMaster* fScope;
  TGlyphAnchors& fAnchors;
  TAnchorClassList& fClasses;
  // Filled before the first write of the run, so that WriteEvenSplitAnchors can tell an anchor the
  // ligature came with from one that the plan has just added.
  QSet<QString> fExistingLigatureAnchors;  // "glyph|anchor", lower-cased
  // These ligatures already carry one position per component, taken from their members, and the
  // even split must not overwrite it.
  QSet<QString> fInheritedLigatures;       // lower-cased names
};

QString LigatureKey(const QString& aGlyph, const QString& aAnchor) {
  return (aGlyph + QLatin1Char('|') + aAnchor).toLower();
}

std::vector<TFontMaster*> TSARun::AllMasters() const {
  std::vector<TFontMaster*> out;
  TFontMasters& masters = fFont.FontMasters();
  for (int i = 0; i < masters.Count(); ++i) out.push_back(masters[i]);
  return out;
}

// The steps that place or divide anchors loop over this list. Searches such as CollectComponents
// and HasPerComponentAnchors look at all masters whatever the scope, because a component or an
// anchor may be present in another master only.
std::vector<TFontMaster*> TSARun::ScopeMasters() const {
  if (fScope) return {fScope};
  return AllMasters();
}

void TSARun::Header(int aGlyphCount) {
  // Without a report there is no use for the metrics of each master, so they are not computed.
  if (!fReport) return;
  Report(fReport, QStringLiteral("font      ") + fFont.GlobalMetrics().fFontName.DefaultName());
  Report(fReport, QStringLiteral("upem      %1, %2 glyph(s) in scope")
                      .arg(N(fFont.GlobalMetrics().fUnitsPerEm), N(aGlyphCount)));
  for (TFontMaster* master : AllMasters()) {
    std::unique_ptr<TMetricsInstance> metrics = fFont.FontMasters().MetricsNeeded(*master);
    const TVariationMetrics& m = metrics->Metrics();
    const double angle = metrics->MetricsEx().ItalicAngle;
    // The angle is in degrees and std::tan takes radians; an angle of 12 gives a tangent of about
    // 0.2126.
    const double tangent = angle == 0 ? 0 : std::tan(angle * M_PI / 180);
    Report(fReport, QStringLiteral("master ") + MasterName(master).leftJustified(14, u' ') + QStringLiteral(" xHeight ") +
                        Pad(m.xHeight, 5) + QStringLiteral("  capHeight ") + Pad(m.CapHeight, 5) +
                        QStringLiteral("  ascender ") + Pad(m.TypoAscender, 5) + QStringLiteral("  descender ") +
                        Pad(m.TypoDescender, 5) + QStringLiteral("  scriptTop ") + Pad(0, 5) +
                        QStringLiteral("  italicAngle ") + Fixed(angle, 3, 7) + QStringLiteral("  italicTan ") +
                        Fixed(tangent, 4, 7) +
                        (master->IsPrimary() ? QString() : QStringLiteral("  (intermediate; metrics interpolated)")));
  }
  if (fScope) {
    Report(fReport, QStringLiteral("scope     master %1 only (Edit Across Layers is off)").arg(MasterName(fScope)));
    if (!fScope->IsPrimary())
      Report(fReport, QStringLiteral("scope     intermediate master -- metric lines interpolated at its position"));
  } else {
    Report(fReport, QStringLiteral("scope     all masters"));
  }
  Report(fReport, QString());
}

void TSARun::Execute(const std::vector<TGlyphContainer*>& aGlyphs) {
  Header(int(aGlyphs.size()));
  // ForceClass can add classes to the font at several places in the run, so the number created is
  // taken as a difference at the end and not counted along the way.
  const int classesBefore = fClasses.Count();
  if (fTrace) {
    fTrace->clear();
    fTrace->append(TSAFontWriter::TraceHeader());
  }
  // Each glyph once, in its first place: a repeat neither runs the ligature
  // steps twice nor materialises twice.
  std::vector<TGlyphContainer*> unique;
  QSet<TGlyphContainer*> seen;
  for (TGlyphContainer* glyph : aGlyphs)
    if (glyph && !seen.contains(glyph)) {
      seen.insert(glyph);
      unique.push_back(glyph);
    }
  // Has to come before ProcessGlyph, which adds whole-glyph anchors at index 0. Taken later, the
  // list would hold those new anchors too, and the even split would keep them at their whole-glyph
  // position.
  for (TGlyphContainer* glyph : unique)
    if (IsLigature(glyph))
      for (const QString& name : TSAFontWriter::ExistingAnchorNames(fAnchors, glyph))
        fExistingLigatureAnchors.insert(LigatureKey(glyph->Name(), name));
  // All marks are set before the first glyph is processed. ProcessGlyph may reach a glyph early,
  // as a component of another; consuming its mark there makes the next loop pass it by. A
  // component that is not in the list has no mark and stays as it is.
  for (TGlyphContainer* glyph : unique) glyph->MarkPending();
  for (TGlyphContainer* glyph : unique)
    if (glyph->ConsumePending()) ProcessGlyph(glyph);
  // Comes after all glyphs are processed, because the even split starts from the whole-glyph
  // anchor that the plan leaves at index 0. Carets are also divided for ligatures that inherited
  // their anchors.
  for (TGlyphContainer* glyph : unique) {
    if (!IsLigature(glyph)) continue;
    const bool rtl = IsRightToLeft(glyph);
    WriteEvenSplitAnchors(glyph, glyph->LigaCompCountUsed(), rtl);
    WriteEvenCarets(glyph, glyph->LigaCompCountUsed(), rtl);
  }
  fExistingLigatureAnchors.clear();
  fInheritedLigatures.clear();
  // Comes last, when the other steps have written what they can, so only sets that still have no
  // anchors of their own on the scope master are filled in from interpolation.
  if (fScope && fMode == TSAPlanMode::pmAddMissing)
    for (TGlyphContainer* glyph : unique) MaterializeInterpolatedAnchors(glyph, fScope);
  fCounts.ClassesCreated = fClasses.Count() - classesBefore;
  fFont.AnchorsChanged();
}

// Gathers direct and nested components over all masters, since masters may be built from different
// ones. The visited set ends the recursion when glyphs refer to each other in a circle. For a
// glyph built from Adieresis and acute, with Adieresis built from A and dieresis, the result is
// Adieresis, A, dieresis, acute.
void TSARun::CollectComponents(TGlyphContainer* aGlyph, std::vector<TGlyphContainer*>& aCollected,
                               QSet<TGlyphContainer*>& aVisited) {
  if (aVisited.contains(aGlyph)) return;
  aVisited.insert(aGlyph);
  for (TFontMaster* master : AllMasters()) {
    TGlyphLayerMaster* layer = aGlyph->Layers().FindByMaster(master);
    if (!layer) continue;
    const TOutlineComponents& members = layer->Outline().Elements().OutlineComponents();
    std::vector<TGlyphContainer*> found;
    for (int i = 0; i < members.Count(); ++i) found.push_back(AsGlyphContainer(GlyphOfMember(*members[i])));
    for (TGlyphContainer* member : found) {
      if (!member || member == aGlyph) continue;
      if (std::find(aCollected.begin(), aCollected.end(), member) == aCollected.end()) aCollected.push_back(member);
      CollectComponents(member, aCollected, aVisited);
    }
  }
}

// The stored values are set before the null test, so they hold the clamped position even when the
// answer is false.
bool TSARun::WriteAnchor(TGlyphContainer* aGlyph, TAnchorClass* aClass, bool aMark, int32_t aComponent,
                         TFontMaster* aMaster, int64_t aX, int64_t aY, int16_t& aStoredX, int16_t& aStoredY) {
  TOTGPOSAnchor* anchor = fAnchors.ForceAnchor(aGlyph, aClass, aMark, aComponent, aMaster);
  aStoredX = Clamp16(aX);
  aStoredY = Clamp16(aY);
  if (!anchor) return false;
  // An anchor can exist and still be flagged as null, and readers such as the even split pass over
  // flagged anchors. New coordinates would have no effect there without clearing the flag.
  anchor->IsNULL = false;
  anchor->XCoord = aStoredX;
  anchor->YCoord = aStoredY;
  return true;
}

// Handles one glyph from start to end. The caller must have consumed the glyph's pending mark
// already; that is what keeps the recursion from entering the same glyph twice.
void TSARun::ProcessGlyph(TGlyphContainer* aGlyph) {
  std::vector<TGlyphContainer*> collected;
  QSet<TGlyphContainer*> visited;
  CollectComponents(aGlyph, collected, visited);
  // The order within the collected list does not matter: a component that has components of its
  // own sees to them first in its own call.
  for (TGlyphContainer* component : collected)
    if (component->ConsumePending()) ProcessGlyph(component);

  ++fCounts.GlyphsSeen;
  const int32_t cp = ResolveGlyphCodePoint(aGlyph);
  const TSAPlaceScript script = TSAAnchorPlacer::ScriptOf(ScriptOfGlyph(aGlyph).Signature);
  const QString category = TSAFontWriter::GeneralCategoryCode(cp);
  const QString& name = aGlyph->Name();

  bool resolved = false;
  // A ligature that inherited is finished here apart from its carets. Going on to the plan would
  // write whole-glyph positions over the anchor of the first component.
  if (InheritLigatureAnchors(aGlyph, resolved)) {
    fInheritedLigatures.insert(name.toLower());
    return;
  }
  // Applies to Add Missing only. A recalculation goes on to the plan and sets the whole-glyph
  // anchor again, from which the even split then computes all slots.
  if (fMode == TSAPlanMode::pmAddMissing && IsLigature(aGlyph) && HasPerComponentAnchors(aGlyph)) {
    ++fCounts.LigaturesAlreadyIndexed;
    Report(fReport, QStringLiteral("%1: already anchored per component -- whole-glyph plan skipped").arg(name));
    return;
  }
  const TSAAnchorPlan plan = TSAAnchorPlanner::PlanForGlyph(
      fData, cp, name, TSAFontWriter::ExistingAnchorNames(fAnchors, aGlyph), fMode);
  for (const QString& unsupported : plan.Unsupported) {
    ++fCounts.UnsupportedNames;
    Report(fReport,
           QStringLiteral("%1: existing anchor \"%2\" is outside the eight known names, left alone").arg(name, unsupported));
  }
  // An empty plan has several causes, tried in a fixed order. A matched record without anchors is
  // respected and nothing is derived. Without a record the mark groups come first, so a mark gets
  // its mark side, and only then is the glyph treated as a possible composite.
  if (plan.ItemCount() == 0) {
    ++fCounts.GlyphsUnmatched;
    if (plan.Matched) {
      Report(fReport, QStringLiteral("%1: matched \"%2\" but that record lists no anchors").arg(name, plan.RecordName));
    } else if (WriteMarkSideFromMarkGroups(aGlyph)) {
      ++fCounts.GlyphsMarkOnly;
    } else if (DeriveFromBase(aGlyph)) {
      ++fCounts.CompositesDerivable;
    } else {
      Report(fReport, QStringLiteral("%1: no record, and no mark-side anchor is listed under this name").arg(name));
    }
    return;
  }
  // Items without a matched record come from the mark-side map alone, so the glyph is counted as a
  // mark.
  if (plan.Matched)
    ++fCounts.GlyphsMatched;
  else
    ++fCounts.GlyphsMarkOnly;
  if (plan.Ambiguous) {
    ++fCounts.GlyphsAmbiguous;
    Report(fReport, QStringLiteral("%1: ambiguous match -- %2").arg(name, plan.AmbiguityNote));
  }
  QString absorbedText;
  // Asked once per glyph, because the answer depends on its code point and not on the single item;
  // HandlePlanItem then compares each base-side class with the list.
  const QStringList absorbed = TSAFontWriter::AbsorbedMarkClasses(aGlyph, fData, absorbedText);
  if (!absorbed.isEmpty())
    Report(fReport, QStringLiteral("%1: precomposed, absorbing %2 (the mark is already drawn in)").arg(name, absorbedText));
  for (const TSAPlanItem& item : plan.Items) HandlePlanItem(aGlyph, cp, script, category, plan, item, absorbed);
  aGlyph->AnchorsChanged();
}

// Carries out one item of the plan in each master of the scope. The refusals come first, before
// ForceClass, so that an absorbed or kept anchor does not create a class in the font.
void TSARun::HandlePlanItem(TGlyphContainer* aGlyph, int32_t aCp, TSAPlaceScript aScript, const QString& aCategory,
                            const TSAAnchorPlan& aPlan, const TSAPlanItem& aItem, const QStringList& aAbsorbed) {
  const QString& name = aGlyph->Name();
  // A mark that is already part of the drawing occupies this position, so no base anchor is
  // offered for a second one. Mark-side items are not affected.
  if (!aItem.IsMarkSide && ContainsText(aAbsorbed, aItem.AnchorClass)) {
    ++fCounts.AnchorsAbsorbed;
    return;
  }
  if (aItem.Action == TSAPlanAction::paKeepExisting) {
    ++fCounts.AnchorsKept;
    return;
  }
  // Both sides of an attachment share one class, and only the flag given to WriteAnchor tells them
  // apart: "_top" becomes class "top" with the mark flag set. A bare "_" leaves an empty name, for
  // which no class is forced.
  const QString className = aItem.IsMarkSide ? aItem.AnchorClass.mid(1) : aItem.AnchorClass;
  TAnchorClass* anchorClass = className.isEmpty() ? nullptr : fClasses.ForceClass(className);
  if (!anchorClass) {
    Report(fReport, QStringLiteral("%1: could not obtain the anchor class \"%2\"").arg(name, className));
    return;
  }
  // The rule lookup receives the name with its underscore and the side as well. The result may be
  // null, and the placer is then called with a null rule, which the report calls the built-in
  // default.
  const TSARule* rule =
      fRules ? fRules->Find(aCp, name, aCategory, ScriptOfGlyph(aGlyph), aItem.AnchorClass, aItem.IsMarkSide) : nullptr;
  const QString ruleId = rule ? rule->Id : QString();
  QString note;
  if (aItem.IsMarkSide && !aPlan.MarkSideVia.isEmpty() &&
      aPlan.MarkSideVia.compare(QLatin1String("name"), Qt::CaseInsensitive) != 0)
    note = QStringLiteral(" (mark matched by ") + aPlan.MarkSideVia + QLatin1Char(')');
  if (!rule) {
    ++fCounts.NoRule;
    note = QStringLiteral(" (no rule; built-in default)");
  }
  int written = 0;
  QString firstMethod;
  for (TFontMaster* master : ScopeMasters()) {
    // Built anew for each master, since layer, ink, metrics and slant can all differ between them.
    const TSAPlaceInput input = TSAFontWriter::BuildPlaceInput(fFont, aGlyph, master, aScript, aCategory);
    // Missing layers and empty layers are counted apart, and neither ends the loop: the anchor is
    // still written in the other masters.
    if (!input.HasInk) {
      if (input.HasLayer)
        ++fCounts.AnchorsSkippedNoInk;
      else
        ++fCounts.AnchorsSkippedNoLayer;
      continue;
    }
    const TSAPlacement placement = TSAAnchorPlacer::PlaceByRule(input, aItem.AnchorClass, rule);
    if (!placement.Placed) {
      ++fCounts.AnchorsSkippedNoPlacement;
      continue;
    }
    // Once a note is set this branch is closed, so an item counts at most one fallback however
    // many masters needed it, and an earlier note is not replaced.
    if (placement.UsedFallback && note.isEmpty()) {
      ++fCounts.RuleFallbacks;
      note = QStringLiteral(" (") + placement.FallbackReason + QLatin1Char(')');
    }
    int16_t x = 0, y = 0;
    WriteAnchor(aGlyph, anchorClass, aItem.IsMarkSide, 0, master, placement.X, placement.Y, x, y);
    ++fCounts.AnchorWritesPerMaster;
    ++written;
    if (firstMethod.isEmpty()) firstMethod = placement.Method;
    AddTrace(Row(name, aCp, className, aItem.IsMarkSide ? 1 : 0, 0, MasterName(master), x, y, ruleId, placement.Method,
                 placement.FallbackReason));
    // A mark also gets an anchor of the same class on its base side, so that a further mark can
    // attach to it. It is written only where the placer finds a stacking position, and x and y are
    // reused for it after the trace row of the first anchor is out.
    if (aItem.IsMarkSide) {
      const TSAPlacement stack = TSAAnchorPlacer::PlaceStackByRule(input, aItem.AnchorClass, rule);
      if (stack.Placed) {
        WriteAnchor(aGlyph, anchorClass, false, 0, master, stack.X, stack.Y, x, y);
        ++fCounts.MarkStacksWritten;
        ++fCounts.AnchorWritesPerMaster;
        AddTrace(Row(name, aCp, className, 0, 0, MasterName(master), x, y, ruleId, stack.Method, QString()));
      }
    }
  }
  // Nothing was placed in any master, so the item must not count as added or reset.
  if (written == 0) {
    Report(fReport, QStringLiteral("%1: %2 not written -- no master had usable ink").arg(name, aItem.AnchorClass));
    return;
  }
  // Counted once per item, while AnchorWritesPerMaster counts each stored position. Adding "_top"
  // in three masters, each with a stacking anchor, gives 1 added, 6 writes and 3 stacks.
  if (aItem.Action == TSAPlanAction::paAdd)
    ++fCounts.AnchorsAdded;
  else
    ++fCounts.AnchorsReset;
  Report(fReport, QStringLiteral("%1: %2 %3 on %4 master(s) -- %5 [%6]%7")
                      .arg(name, aItem.ActionName(), aItem.AnchorClass, N(written), firstMethod, ruleId, note));
}

// ---- ligatures

bool TSARun::HasPerComponentAnchors(TGlyphContainer* aGlyph) {
  // Takes a second slot as the proof: a whole-glyph anchor uses index 0 only, so a valid anchor at
  // index 1 means that the components were anchored one by one.
  TVarAnchorSetList* sets = nullptr;
  if (!fAnchors.FindByGlyph(aGlyph, sets) || !sets) return false;
  for (const auto& set : *sets) {
    // Carets have to be left out here, as a ligature of three parts has a caret at index 1 without
    // any component being anchored.
    if (!set->AnchorClass || set->Mark || IsCursive(*set) || IsCaret(set->AnchorClass->Name())) continue;
    for (TFontMaster* master : AllMasters()) {
      std::unique_ptr<TVarAnchorLayerInstance> layer = fAnchors.InstanceNeededEx(*set, master);
      if (layer->Anchors().Count() > 1 && layer->Anchors().ValidAnchor(1)) return true;
    }
  }
  return false;
}

// Lists the members that stand for letters, with their offsets; the three vectors run in parallel.
// Marks drawn into the ligature are passed over, because they take no slot of their own. On a
// false answer the vectors may be partly filled and should not be used.
bool TSARun::LigatureMembers(TGlyphContainer* aGlyph, TFontMaster* aMaster, std::vector<TGlyphContainer*>& aGlyphs,
                             std::vector<double>& aX, std::vector<double>& aY) {
  aGlyphs.clear();
  aX.clear();
  aY.clear();
  if (!aGlyph || !aMaster) return false;
  TGlyphLayerMaster* layer = aGlyph->Layers().FindByMaster(aMaster);
  if (!layer) return false;
  const TOutlineComponents& members = layer->Outline().Elements().OutlineComponents();
  if (members.IsEmpty()) return false;
  for (int i = 0; i < members.Count(); ++i) {
    const TCompositeMember& member = *members[i];
    TGlyphContainer* glyph = AsGlyphContainer(GlyphOfMember(member));
    // One unresolved member spoils the whole list, since the slots after it could no longer be
    // numbered.
    if (!glyph) return false;
    if (TSAFontWriter::IsMarkLike(glyph, fData, fRules)) continue;
    aGlyphs.push_back(glyph);
    aX.push_back(member.offsetX);
    aY.push_back(member.offsetY);
  }
  // With a single letter member there is nothing to spread over several slots, so such a glyph
  // does not count as component built.
  return aGlyphs.size() >= 2;
}

// Lets a ligature take over its members' anchors, but only after three checks: its logical parts
// are known, it is built from at least two letter members, and these members match the parts in
// number and in order. A false answer sends the glyph on to the ordinary plan, so each check
// returns before any anchor has been touched.
bool TSARun::InheritLigatureAnchors(TGlyphContainer* aGlyph, bool& aResolved) {
  aResolved = false;
  const QString& name = aGlyph->Name();
  const int32_t cp = ResolveGlyphCodePoint(aGlyph);
  TSALigParts parts;
  QString via, why;
  // An empty reason means that the glyph does not come into question as a ligature; only a stated
  // reason is counted and reported as a refusal.
  if (!TSALigature::Resolve(&fFont, aGlyph, cp, parts, via, why)) {
    if (!why.isEmpty()) {
      ++fCounts.LigaturesDeclined;
      Report(fReport, QStringLiteral("%1: ligature declined -- %2").arg(name, why));
    }
    return false;
  }
  aResolved = true;
  Report(fReport, QStringLiteral("%1: ligature scope -- OT class %2, LigaCompCountUsed %3")
                      .arg(name, TSALigature::ClassDisplayName(aGlyph), N(aGlyph->LigaCompCountUsed())));
  // The default master decides whether the construction fits. The other masters are compared with
  // its member count further down.
  TFontMaster* defaultMaster = fFont.FontMasters().DefaultMaster();
  std::vector<TGlyphContainer*> members;
  std::vector<double> xs, ys;
  if (!LigatureMembers(aGlyph, defaultMaster, members, xs, ys)) {
    ++fCounts.LigaturesNotComponentBuilt;
    Report(fReport, QStringLiteral("%1: not component built -- %2 logical part(s) by %3, drawn outline: nothing to inherit")
                        .arg(name, N(parts.size()), via));
    return false;
  }
  // Shared by all slot counts of this glyph, including those made again for each master below.
  QHash<QString, int> cache;
  const TSACodePointResolver resolver = [](TGlyphContainer* aRef) { return ResolveGlyphCodePoint(aRef); };
  std::vector<int> memberSlots;
  int total = 0;
  for (TGlyphContainer* member : members) {
    memberSlots.push_back(TSALigature::MemberSlotCount(&fFont, member, resolver, &cache));
    total += memberSlots.back();
  }
  // A member can stand for more than one part, so slots are compared and not members. Parts f and
  // i drawn with the members f and i give 2 and 2 and pass; the same parts drawn with three
  // single-slot pieces give 2 against 3 and are refused.
  if (total != int(parts.size())) {
    ++fCounts.LigaturesDrawingConstruction;
    Report(fReport, QStringLiteral("%1: no component inheritance -- %2 logical part(s) by %3 but %4 member slot(s) "
                                   "across %5 member(s): a drawing construction, not its parts")
                        .arg(name, N(parts.size()), via, N(total), N(members.size())));
    return false;
  }
  size_t partIndex = 0;
  for (size_t m = 0; m < members.size(); ++m) {
    TGlyphContainer* member = members[m];
    const int32_t memberCp = ResolveGlyphCodePoint(member);
    // The suffix is cut off, so a member called "f.short" still corresponds to the part "f".
    const QString memberName = member->Name().section(QLatin1Char('.'), 0, 0);
    const TSALigPart& part = parts[partIndex];
    // Either the code point or the name is enough. A member without a code point can match by name
    // only, as 0 is never compared.
    const bool corresponds = (memberCp > 0 && memberCp == part.Cp) ||
                             memberName.compare(part.Name, Qt::CaseInsensitive) == 0;
    if (!corresponds) {
      ++fCounts.LigaturesDrawingConstruction;
      Report(fReport, QStringLiteral("%1: no component inheritance -- member %2 is %3 (U+%4) where part %5 is %6 "
                                     "(U+%7): a drawing construction, not its parts")
                          .arg(name, N(m), member->Name(), Hex4(memberCp), N(partIndex), part.Name, Hex4(part.Cp)));
      return false;
    }
    // Moves on by the slots the member covers: after a member with two slots the next one is
    // compared with part 2. The totals agreed above, so the index stays within the parts as long
    // as each member covers at least one slot.
    partIndex += size_t(memberSlots[m]);
  }
  // What the ligature carried before: restored where it is kept.
  QHash<QString, std::pair<int16_t, int16_t>> before;
  // Class, side, index and master together name one position. The master goes in by address, which
  // is enough because the key is used only within this call.
  auto key = [](const TVarAnchorSet& aSet, int32_t aIndex, const TFontMaster* aMaster) {
    return QStringLiteral("%1|%2|%3|%4")
        .arg(aSet.AnchorClass->Name(), aSet.Mark ? QStringLiteral("1") : QStringLiteral("0"), N(aIndex),
             N(int64_t(reinterpret_cast<uintptr_t>(aMaster))));
  };
  // Visits the anchors of the glyph that are valid and not null, in the masters of the scope and
  // without cursive sets. It runs twice, once to remember the old positions and once after the
  // assignment, so both passes must see the anchors by the same rules or the keys would not meet.
  auto eachAnchor = [&](const std::function<void(TVarAnchorSet&, TFontMaster*, int32_t, TOTGPOSAnchor&)>& aDo) {
    TVarAnchorSetList* sets = nullptr;
    if (!fAnchors.FindByGlyph(aGlyph, sets) || !sets) return;
    for (const auto& set : *sets) {
      if (!set->AnchorClass || IsCursive(*set)) continue;
      for (TFontMaster* master : ScopeMasters()) {
        std::unique_ptr<TVarAnchorLayerInstance> layer = fAnchors.InstanceNeededEx(*set, master);
        for (int32_t j = 0; j < layer->Anchors().Count(); ++j) {
          TOTGPOSAnchor* anchor = nullptr;
          if (layer->Anchors().ValidAnchor(j, anchor) && anchor && !anchor->IsNULL) aDo(*set, master, j, *anchor);
        }
      }
    }
  };
  // Must run before AssignKnownBaseMarks, which can replace the positions that are to be kept.
  eachAnchor([&](TVarAnchorSet& aSet, TFontMaster* aMaster, int32_t j, TOTGPOSAnchor& aAnchor) {
    before.insert(key(aSet, j, aMaster), {aAnchor.XCoord, aAnchor.YCoord});
  });
  for (TFontMaster* master : ScopeMasters()) {
    std::vector<TGlyphContainer*> here;
    std::vector<double> hx, hy;
    // A master built from a different number of members would assign its anchors to the wrong
    // parts, so it is left out and keeps what it has.
    if (!LigatureMembers(aGlyph, master, here, hx, hy) || here.size() != members.size()) continue;
    int32_t running = 0;
    for (size_t m = 0; m < here.size(); ++m) {
      // The running index is the ligature component at which this member's anchors begin: members
      // with 2 and 1 slots begin at 0 and 2. The member's offset moves its anchors from the
      // component's own coordinates to their place in the ligature.
      fAnchors.AssignKnownBaseMarks(here[m], aGlyph, running, int32_t(RoundEven(hx[m])), int32_t(RoundEven(hy[m])),
                                    master, 1, 1, 0, 0);
      running += TSALigature::MemberSlotCount(&fFont, here[m], resolver, &cache);
    }
  }
  int count = 0;
  eachAnchor([&](TVarAnchorSet& aSet, TFontMaster* aMaster, int32_t j, TOTGPOSAnchor& aAnchor) {
    const bool caret = IsCaret(aSet.AnchorClass->Name());
    auto it = before.constFind(key(aSet, j, aMaster));
    // Old carets are put back in either mode, since carets are the business of WriteEvenCarets.
    // Other old anchors are put back only when adding what is missing; a recalculation lets the
    // inherited position stand.
    if (it != before.constEnd() && (caret || fMode == TSAPlanMode::pmAddMissing)) {
      aAnchor.XCoord = it->first;
      aAnchor.YCoord = it->second;
      if (!caret) ++fCounts.LigatureAnchorsKept;
      return;
    }
    // A caret that was not there before is neither counted nor traced as an inherited anchor.
    if (caret) return;
    ++count;
    ++fCounts.AnchorWritesPerMaster;
    AddTrace(Row(name, cp, aSet.AnchorClass->Name(), aSet.Mark ? 1 : 0, j, MasterName(aMaster), aAnchor.XCoord,
                 aAnchor.YCoord, QStringLiteral("liga.inherit"), QStringLiteral("inherited [") + via + QLatin1Char(']'),
                 QString()));
  });
  ++fCounts.LigaturesWritten;
  fCounts.LigatureAnchors += count;
  Report(fReport, QStringLiteral("%1: ligature %2 part(s) by %3 -- %4 anchor(s) inherited from components")
                      .arg(name, N(parts.size()), via, N(count)));
  return true;
}

// Spreads a ligature's whole-glyph anchor over equal slots of the advance width, for ligatures
// whose members could not supply positions. The height is the same in all slots; only x is
// divided.
void TSARun::WriteEvenSplitAnchors(TGlyphContainer* aGlyph, int aCount, bool aRtl) {
  const QString& name = aGlyph->Name();
  if (aCount < 2 || fInheritedLigatures.contains(name.toLower())) return;
  TVarAnchorSetList* sets = nullptr;
  if (!fAnchors.FindByGlyph(aGlyph, sets) || !sets) return;
  // The classes are gathered first, so that writing anchors below does not happen while the
  // glyph's list of sets is being walked.
  std::vector<TAnchorClass*> classes;
  for (const auto& set : *sets)
    if (set->AnchorClass && !set->Mark && !IsCursive(*set) && !IsCaret(set->AnchorClass->Name()))
      classes.push_back(set->AnchorClass);
  const int32_t cp = ResolveGlyphCodePoint(aGlyph);
  int written = 0;
  for (TAnchorClass* anchorClass : classes) {
    TVarAnchorSet* set = fAnchors.FindAnchorSet(aGlyph, anchorClass, false);
    if (!set) continue;
    // An anchor that was there before the run keeps its position at index 0. One that the plan has
    // just added is still a whole-glyph position and has to be moved into the first slot.
    const bool keepFirst = fMode == TSAPlanMode::pmAddMissing &&
                           fExistingLigatureAnchors.contains(LigatureKey(name, anchorClass->Name()));
    for (TFontMaster* master : ScopeMasters()) {
      TGlyphLayerMaster* layer = aGlyph->Layers().FindByMaster(master);
      if (!layer) continue;
      const int64_t aw = layer->Metrics().IntValueAW();
      // Without a positive advance there is no width to divide.
      if (aw <= 0) continue;
      int64_t x0 = 0, y0 = 0;
      {
        // The start position is copied out before the loop writes, because slot 0 overwrites the
        // very anchor it is read from. With advance 1000, x 200 and two slots, slot 0 becomes 100;
        // reading it again for slot 1 would give 550 in place of 600.
        std::unique_ptr<TVarAnchorLayerInstance> list = fAnchors.InstanceNeededEx(*set, master);
        TOTGPOSAnchor* first = nullptr;
        if (list->Anchors().Count() == 0 || !list->Anchors().ValidAnchor(0, first) || !first || first->IsNULL) continue;
        x0 = first->XCoord;
        y0 = first->YCoord;
      }
      for (int j = 0; j < aCount; ++j) {
        if (j == 0 && keepFirst) continue;
        // Looks at the master's own layer only, so a later component that merely interpolates from
        // other masters gets an anchor of its own.
        if (j > 0 && fMode == TSAPlanMode::pmAddMissing)
          if (TVarAnchorLayerPrimary* own = set->AnchorsLayers().FindByLayer(master))
            if (own->Anchors().ValidAnchor(j)) continue;
        // Shrinks the whole-glyph position into slot j. With advance 1000, x 200 and two slots,
        // left to right gives 100 and 600; right to left gives 600 and 100, as the first component
        // then lies at the right.
        const double x = aRtl ? double(aw) - double(aw * (j + 1) - x0) / aCount : double(aw * j + x0) / aCount;
        const int64_t xr = RoundEven(x);
        int16_t sx = 0, sy = 0;
        WriteAnchor(aGlyph, anchorClass, false, j, master, xr, y0, sx, sy);
        ++fCounts.LigatureEvenAnchors;
        ++written;
        AddTrace(Row(name, cp, anchorClass->Name(), 0, j, MasterName(master), xr, y0, QStringLiteral("liga.even.split"),
                     QStringLiteral("advance %1 / %2 slots, whole-glyph (%3,%4) scaled into slot")
                             .arg(N(aw), N(aCount), N(x0), N(y0)) +
                         (aRtl ? QStringLiteral(" RTL") : QString()),
                     QString()));
      }
    }
  }
  if (written > 0) {
    ++fCounts.LigatureEvenGlyphs;
    Report(fReport, QStringLiteral("%1: %2 component anchor(s) across %3 even component(s)%4 -- a division, not a measurement")
                        .arg(name, N(written), N(aCount), aRtl ? QStringLiteral(" (RTL)") : QString()));
  }
}

// Places a caret between each two neighbouring slots, at even divisions of the advance and on the
// baseline. A ligature of n components has n - 1 carets, numbered from 0.
void TSARun::WriteEvenCarets(TGlyphContainer* aGlyph, int aCount, bool aRtl) {
  if (aCount < 2) return;
  TAnchorClass* caret = fClasses.ForceClass(QStringLiteral("caret"));
  if (!caret) return;
  const QString& name = aGlyph->Name();
  const int32_t cp = ResolveGlyphCodePoint(aGlyph);
  int written = 0;
  for (TFontMaster* master : ScopeMasters()) {
    TGlyphLayerMaster* layer = aGlyph->Layers().FindByMaster(master);
    if (!layer) continue;
    const int64_t aw = layer->Metrics().IntValueAW();
    if (aw <= 0) continue;
    for (int k = 0; k <= aCount - 2; ++k) {
      bool exists = false;
      // A master's own caret counts; one it only has by interpolation does not.
      if (TVarAnchorSet* set = fAnchors.FindAnchorSet(aGlyph, caret, false))
        if (TVarAnchorLayerPrimary* own = set->AnchorsLayers().FindByLayer(master))
          exists = own->Anchors().ValidAnchor(k);
      // Decided caret by caret, so a master that has only some of its carets gets the others
      // filled in. A recalculation replaces existing ones as well.
      if (exists && fMode == TSAPlanMode::pmAddMissing) {
        ++fCounts.CaretsKept;
        continue;
      }
      // With advance 900 and three components the carets stand at 300 and 600; right to left the
      // same places come out as 600 and 300, so caret 0 still follows the first component.
      const double x = aRtl ? double(aw) - double(aw * (k + 1)) / aCount : double(aw * (k + 1)) / aCount;
      const int64_t xr = RoundEven(x);
      TOTGPOSAnchor* anchor = fAnchors.ForceAnchor(aGlyph, caret, false, k, master);
      if (!anchor) continue;
      anchor->IsNULL = false;
      anchor->Lock(false);
      anchor->XCoord = Clamp16(xr);
      anchor->YCoord = 0;
      ++fCounts.CaretsWritten;
      ++written;
      AddTrace(Row(name, cp, QStringLiteral("caret"), 0, k, MasterName(master), xr, 0, QStringLiteral("liga.caret.even"),
                   QStringLiteral("advance %1 / %2 slots").arg(N(aw), N(aCount)) +
                       (aRtl ? QStringLiteral(" RTL") : QString()),
                   QString()));
    }
  }
  if (written > 0)
    Report(fReport, QStringLiteral("%1: %2 caret(s) at even divisions of %3 slot(s)%4")
                        .arg(name, N(written), N(aCount), aRtl ? QStringLiteral(" (RTL)") : QString()));
}

// ---- glyphs without records

QStringList TSARun::CandidateClasses(TGlyphContainer* aGlyph) {
  // The base-side classes for a glyph that no record describes. The list can be empty, and the
  // callers then have no anchor to derive.
  QStringList out;
  const int32_t cp = ResolveGlyphCodePoint(aGlyph);
  const QString category = TSAFontWriter::GeneralCategoryCode(cp);
  // Only upper-case and lower-case letters get these two by default. Other categories, and glyphs
  // without a code point, depend on what the rules name for them.
  if (category == QLatin1String("Lu") || category == QLatin1String("Ll")) out << QStringLiteral("top") << QStringLiteral("bottom");
  if (fRules)
    for (const QString& cls : fRules->ExplicitClasses(cp, aGlyph->Name()))
      if (!ContainsText(out, cls)) out << cls;
  return out;
}

bool TSARun::HasMarksFor(TOpenTypeScriptTag aScript, const QString& aClass) const {
  // Without data, or for a script the data does not cover, nothing speaks against the class and it
  // is allowed. Only a script that is known and has no marks for the class rules it out.
  if (!fData || aScript == ScriptUnknown || !fData->KnowsScript(aScript)) return true;
  return !fData->FallbackMarks(aScript, aClass).isEmpty();
}

QString NormaliseMarkKey(const QString& aName) {
  // Brings spellings of one mark together: the suffix after the dot goes first, since the endings
  // are looked for at the very end of the name. If NormaliseMarkName leaves it unchanged,
  // "acutecomb.case" becomes "acute". A name that is nothing but an ending leaves an empty key.
  QString key = TSAAnchorData::NormaliseMarkName(aName.section(QLatin1Char('.'), 0, 0)).toLower();
  if (key.endsWith(QLatin1String("comb")))
    key.chop(4);
  else if (key.endsWith(QLatin1String("mod")))
    key.chop(3);
  return key;
}

// Second proof that a mark attaches to a class, used when the mark's own first class does not say
// so: the base's record names this mark under the class.
bool TSARun::RecordListsMark(TGlyphContainer* aBase, TGlyphContainer* aMark, const QString& aClass) const {
  if (!fData || !aBase || !aMark) return false;
  const TSAMatchResult match = fData->FindGlyph(ResolveGlyphCodePoint(aBase), aBase->Name());
  if (!match.Found()) return false;
  const QString key = NormaliseMarkKey(aMark->Name());
  // An empty key would match any listed name that also shrinks to nothing.
  if (key.isEmpty()) return false;
  for (int i = 0; i < match.Data->AnchorCount(); ++i) {
    const TSAAnchorEntry entry = match.Data->Anchors(i);
    // Entries of other classes are passed over, but the search goes on after a match without the
    // mark, in case the class has more than one entry.
    if (entry.AnchorClass.compare(aClass, Qt::CaseInsensitive) != 0) continue;
    for (const QString& mark : entry.Marks)
      if (NormaliseMarkKey(mark).compare(key, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

// Accepts a glyph only as one unscaled base with any number of unscaled marks. A false answer with
// an empty Reason means that the glyph is not made of components in this way; a filled one says
// what stood in the way, and DeriveFromBase reports it.
bool TSARun::SplitComposite(TGlyphContainer* aGlyph, TFontMaster* aMaster, TSplit& aSplit) {
  aSplit = TSplit();
  if (!aGlyph || !aMaster) return false;
  TGlyphLayerMaster* layer = aGlyph->Layers().FindByMaster(aMaster);
  if (!layer) {
    aSplit.Reason = QStringLiteral("no layer on the default master");
    return false;
  }
  const TOutlineComponents& members = layer->Outline().Elements().OutlineComponents();
  if (members.IsEmpty()) return false;
  for (int i = 0; i < members.Count(); ++i) {
    const TCompositeMember& member = *members[i];
    TGlyphContainer* glyph = AsGlyphContainer(GlyphOfMember(member));
    if (!glyph) {
      aSplit.Reason = QStringLiteral("component %1 does not resolve to a glyph").arg(i);
      return false;
    }
    // The derivation adds distances measured on the component glyphs themselves, which no longer
    // hold once a component is scaled or turned.
    if (member.IsScaled()) {
      aSplit.Reason = glyph->Name() + QStringLiteral(" is scaled or rotated");
      return false;
    }
    // The offset is kept for the sorting below only; positions are computed from the marks'
    // anchors and not from it.
    if (TSAFontWriter::IsMarkLike(glyph, fData, fRules)) {
      aSplit.Marks.push_back({glyph, member.offsetY});
    } else if (!aSplit.Base) {
      aSplit.Base = glyph;
    } else {
      aSplit.Reason = QStringLiteral("%1 and %2 are both non-marks, so there is no single base to inherit from")
                          .arg(aSplit.Base->Name(), glyph->Name());
      return false;
    }
  }
  if (!aSplit.Base) {
    aSplit.Reason = QStringLiteral("every component is a mark, so there is no base");
    return false;
  }
  // A single base next to contours of the glyph's own is more than its base, so it inherits
  // nothing. A single base without contours passes: the glyph then looks the same as its base.
  if (aSplit.Marks.empty() && layer->Outline().NumberOfContours() > 0) return false;
  // The sort is stable, so marks at the same height keep the order of the components.
  std::stable_sort(aSplit.Marks.begin(), aSplit.Marks.end(),
                   [](const TSplit::TMark& a, const TSplit::TMark& b) { return a.OffsetY < b.OffsetY; });
  return true;
}

// Goes down from a composite to its base until a glyph with a record is found, as from
// Adieresisacute by way of Adieresis to A. aRecordGlyph tells the caller which glyph the record
// belongs to; it is null when none was found.
bool TSARun::FindRecordThroughBase(TGlyphContainer* aGlyph, TFontMaster* aMaster, TSAMatchResult& aMatch,
                                   TGlyphContainer*& aRecordGlyph) {
  aMatch = TSAMatchResult();
  aRecordGlyph = nullptr;
  if (!fData) return false;
  TGlyphContainer* glyph = aGlyph;
  // The glyph itself is the first of at most five that are looked up. The limit also ends the walk
  // when bases refer to each other in a circle.
  for (int step = 0; step < 5 && glyph; ++step) {
    const TSAMatchResult match = fData->FindGlyph(ResolveGlyphCodePoint(glyph), glyph->Name());
    if (match.Found()) {
      aMatch = match;
      aRecordGlyph = glyph;
      return true;
    }
    TSplit split;
    if (!SplitComposite(glyph, aMaster, split) || split.Base == glyph) return false;
    glyph = split.Base;
  }
  return false;
}

// Finds the position of a base-side class in one master. A glyph that can answer for the class
// itself is measured on its own ink; otherwise the position comes from its base, by recursion, and
// is moved along by each mark that sits on the same class. aRuleId names the rule used for the
// glyph that was finally measured.
bool TSARun::PlaceDerived(TGlyphContainer* aGlyph, TFontMaster* aMaster, const QString& aClass, int aDepth,
                          TSAPlacement& aPlacement, bool& aStackFailed, QString& aRuleId) {
  aPlacement = TSAPlacement();
  aStackFailed = false;
  aRuleId.clear();
  // Ends the recursion for circular or very deep composites; the levels 0 to 5 are allowed.
  if (!aGlyph || aDepth > 5) return false;
  const int32_t cp = ResolveGlyphCodePoint(aGlyph);
  const QString category = TSAFontWriter::GeneralCategoryCode(cp);
  const TSAMatchResult match = fData ? fData->FindGlyph(cp, aGlyph->Name()) : TSAMatchResult();
  // Candidate classes count only when there is no record. An upper-case letter without a record is
  // thus measured on its own outline for "top", accents included, while a record without the class
  // sends the search on to the base.
  if ((match.Found() && match.Data->HasAnchor(aClass)) || (!match.Found() && HasCandidateClass(aGlyph, aClass))) {
    const TOpenTypeScriptTag script = ScriptOfGlyph(aGlyph);
    const TSAPlaceInput input =
        TSAFontWriter::BuildPlaceInput(fFont, aGlyph, aMaster, TSAAnchorPlacer::ScriptOf(script.Signature), category);
    if (!input.HasInk) return false;
    const TSARule* rule = fRules ? fRules->Find(cp, aGlyph->Name(), category, script, aClass, false) : nullptr;
    aRuleId = rule ? rule->Id : QStringLiteral("(built-in default)");
    aPlacement = TSAAnchorPlacer::PlaceByRule(input, aClass, rule);
    return aPlacement.Placed;
  }
  TSplit split;
  if (!SplitComposite(aGlyph, aMaster, split) || split.Base == aGlyph) return false;
  TSAPlacement base;
  bool baseStackFailed = false;
  // The failure flag is handed up through all levels, so the first caller can tell a mark that
  // gives no stacking position from a glyph that has nothing to offer.
  if (!PlaceDerived(split.Base, aMaster, aClass, aDepth + 1, base, baseStackFailed, aRuleId)) {
    aStackFailed = baseStackFailed;
    return false;
  }
  aPlacement = base;
  aPlacement.Placed = true;
  std::vector<TSplit::TMark> marks = split.Marks;
  // Walks bottom marks from the highest offset down and all others from the lowest up, which is
  // outward from the base when the marks are stacked.
  if (IsBottomClass(aClass)) std::reverse(marks.begin(), marks.end());
  for (const TSplit::TMark& mark : marks) {
    const int32_t markCp = ResolveGlyphCodePoint(mark.Glyph);
    const QStringList classes = fData ? fData->MarkSideAnchorsFor(markCp, mark.Glyph->Name()) : QStringList();
    // Only the first of the mark's classes is compared, so a mark that lists several does not move
    // the anchors of the later ones unless the base's record names it there.
    const bool attaches = (!classes.isEmpty() && classes.first().compare(aClass, Qt::CaseInsensitive) == 0) ||
                          RecordListsMark(split.Base, mark.Glyph, aClass);
    if (!attaches) {
      // A mark that belongs to another class does not matter: a dot below leaves "top" where it
      // is. A mark without any known class might lie in the way, so the position is given up.
      if (classes.isEmpty()) return false;
      continue;
    }
    const TOpenTypeScriptTag markScript = ScriptOfGlyph(mark.Glyph);
    const TSAPlaceInput input = TSAFontWriter::BuildPlaceInput(
        fFont, mark.Glyph, aMaster, TSAAnchorPlacer::ScriptOf(markScript.Signature), QStringLiteral("Mn"));
    if (!input.HasInk) return false;
    const TSARule* rule =
        fRules ? fRules->Find(markCp, mark.Glyph->Name(), QStringLiteral("Mn"), markScript, aClass, true) : nullptr;
    const QString markClass = QStringLiteral("_") + aClass;
    const TSAPlacement attach = TSAAnchorPlacer::PlaceByRule(input, markClass, rule);
    const TSAPlacement stack = TSAAnchorPlacer::PlaceStackByRule(input, markClass, rule);
    // Both anchors of the mark are needed to know how far it moves the attachment point. The flag
    // marks this case as different from missing ink.
    if (!attach.Placed || !stack.Placed) {
      aStackFailed = true;
      return false;
    }
    // The mark's attaching anchor lies on the current point, so the next free point is away from
    // it by the distance between the mark's two anchors. With the base at (300, 700), attaching at
    // (0, 500) and stacking at (10, 720), the result is (310, 920).
    aPlacement.X += stack.X - attach.X;
    aPlacement.Y += stack.Y - attach.Y;
  }
  return true;
}

// Serves marks that no record or mark-side map knows but the rules list in a group. Answers true
// only if at least one anchor was written; ProcessGlyph otherwise goes on to DeriveFromBase.
bool TSARun::WriteMarkSideFromMarkGroups(TGlyphContainer* aGlyph) {
  if (!fRules || !aGlyph) return false;
  const int32_t cp = ResolveGlyphCodePoint(aGlyph);
  const QString& name = aGlyph->Name();
  const QStringList classes = fRules->MarkClassesFor(cp, name);
  if (classes.isEmpty()) return false;
  const QStringList existing = TSAFontWriter::ExistingAnchorNames(fAnchors, aGlyph);
  const TOpenTypeScriptTag script = ScriptOfGlyph(aGlyph);
  const TSAPlaceScript placeScript = TSAAnchorPlacer::ScriptOf(script.Signature);
  bool result = false;
  for (const QString& cls : classes) {
    const bool existed = ContainsText(existing, QStringLiteral("_") + cls);
    // The existing names carry an underscore on the mark side, so a base-side anchor of the same
    // class does not stop this one from being added.
    if (existed && fMode == TSAPlanMode::pmAddMissing) {
      ++fCounts.AnchorsKept;
      continue;
    }
    TAnchorClass* anchorClass = cls.isEmpty() ? nullptr : fClasses.ForceClass(cls);
    if (!anchorClass) continue;
    // The category is given as "Mn" whatever the code point says, since membership in a mark group
    // is what makes the glyph a mark here. Unlike in HandlePlanItem a rule is required: without
    // one the class is passed over and no default is used.
    const TSARule* rule = fRules->Find(cp, name, QStringLiteral("Mn"), script, cls, true);
    if (!rule) continue;
    int written = 0;
    for (TFontMaster* master : ScopeMasters()) {
      const TSAPlaceInput input = TSAFontWriter::BuildPlaceInput(fFont, aGlyph, master, placeScript, QStringLiteral("Mn"));
      if (!input.HasInk) continue;
      const QString markClass = QStringLiteral("_") + cls;
      const TSAPlacement placement = TSAAnchorPlacer::PlaceByRule(input, markClass, rule);
      if (!placement.Placed) continue;
      int16_t x = 0, y = 0;
      WriteAnchor(aGlyph, anchorClass, true, 0, master, placement.X, placement.Y, x, y);
      ++fCounts.AnchorWritesPerMaster;
      ++written;
      AddTrace(Row(name, cp, cls, 1, 0, MasterName(master), x, y, rule->Id, placement.Method, QString()));
      const TSAPlacement stack = TSAAnchorPlacer::PlaceStackByRule(input, markClass, rule);
      if (stack.Placed) {
        WriteAnchor(aGlyph, anchorClass, false, 0, master, stack.X, stack.Y, x, y);
        ++fCounts.MarkStacksWritten;
        ++fCounts.AnchorWritesPerMaster;
      }
    }
    if (written > 0) {
      // Counted per class, not per master, and decided by what the glyph carried before this call.
      if (existed)
        ++fCounts.AnchorsReset;
      else
        ++fCounts.AnchorsAdded;
      result = true;
    }
  }
  if (result)
    Report(fReport, QStringLiteral("%1: mark side from the mark groups (%2)").arg(name, classes.join(QStringLiteral(", "))));
  return result;
}

// Last route for a glyph without a record. It first settles which classes to offer, going by the
// default master, and then lets PlaceDerived find each position in each master, where the
// composite is taken apart again.
bool TSARun::DeriveFromBase(TGlyphContainer* aGlyph) {
  const QString& name = aGlyph->Name();
  TFontMaster* defaultMaster = fFont.FontMasters().DefaultMaster();
  QStringList classes;
  QString derivation;
  TSplit split;
  if (SplitComposite(aGlyph, defaultMaster, split)) {
    derivation = split.Base->Name();
    for (const TSplit::TMark& mark : split.Marks) derivation += QStringLiteral(" + ") + mark.Glyph->Name();
    TSAMatchResult match;
    TGlyphContainer* recordGlyph = nullptr;
    if (FindRecordThroughBase(aGlyph, defaultMaster, match, recordGlyph)) {
      const TOpenTypeScriptTag script = ScriptOfGlyph(aGlyph);
      for (int i = 0; i < match.Data->AnchorCount(); ++i) {
        const QString cls = match.Data->Anchors(i).AnchorClass;
        // Classes taken over from the base's record are checked against the glyph's own script, so
        // that it gets no anchor for which the data knows no marks.
        if (HasMarksFor(script, cls))
          classes << cls;
        else
          Report(fReport, QStringLiteral("%1: %2 not inherited from %3 -- %4 has no marks for it")
                              .arg(name, cls, recordGlyph->Name(), recordGlyph->Name()));
      }
      // Classes that the rules name for this glyph are added without that check, and only if the
      // record did not supply them already.
      if (fRules)
        for (const QString& cls : fRules->ExplicitClasses(ResolveGlyphCodePoint(aGlyph), name))
          if (!ContainsText(classes, cls)) classes << cls;
      derivation += QStringLiteral(" via ") + recordGlyph->Name();
    } else {
      // No record anywhere down the chain, so the base's category and rules decide, not those of
      // the composite.
      classes = CandidateClasses(split.Base);
      derivation += QStringLiteral(" (class default)");
    }
  } else {
    if (!split.Reason.isEmpty()) {
      Report(fReport, QStringLiteral("%1: no inheritance -- %2").arg(name, split.Reason));
      derivation = QStringLiteral("class default (nothing to inherit from)");
    } else {
      derivation = QStringLiteral("class default");
    }
    // A glyph that cannot be taken apart can still get anchors by its own category, measured on
    // its own ink; the derivation text says so in the trace.
    classes = CandidateClasses(aGlyph);
  }
  if (classes.isEmpty()) return false;
  const QStringList existing = TSAFontWriter::ExistingAnchorNames(fAnchors, aGlyph);
  const int32_t cp = ResolveGlyphCodePoint(aGlyph);
  bool result = false;
  bool stackFailedAny = false;
  for (const QString& cls : classes) {
    const bool existed = ContainsText(existing, cls);
    // Leaves this class alone in all masters as soon as the glyph has it at all. Masters that only
    // interpolate it are handled by MaterializeInterpolatedAnchors.
    if (existed && fMode == TSAPlanMode::pmAddMissing) {
      ++fCounts.AnchorsKept;
      continue;
    }
    TAnchorClass* anchorClass = cls.isEmpty() ? nullptr : fClasses.ForceClass(cls);
    if (!anchorClass) continue;
    int written = 0;
    for (TFontMaster* master : ScopeMasters()) {
      TSAPlacement placement;
      bool stackFailed = false;
      QString ruleId;
      if (PlaceDerived(aGlyph, master, cls, 0, placement, stackFailed, ruleId)) {
        int16_t x = 0, y = 0;
        WriteAnchor(aGlyph, anchorClass, false, 0, master, placement.X, placement.Y, x, y);
        ++fCounts.AnchorWritesPerMaster;
        ++written;
        AddTrace(Row(name, cp, cls, 0, 0, MasterName(master), x, y,
                     ruleId + QStringLiteral(" [derived:") + derivation + QLatin1Char(']'),
                     QStringLiteral("derived ") + placement.Method, QString()));
      } else if (stackFailed) {
        // Remembered over all classes and masters, so the glyph adds at most one to the counter
        // below.
        stackFailedAny = true;
      }
    }
    if (written > 0) {
      if (existed)
        ++fCounts.AnchorsReset;
      else
        ++fCounts.AnchorsAdded;
      result = true;
    }
  }
  if (stackFailedAny) ++fCounts.AnchorsAbsorbed;
  if (result) Report(fReport, QStringLiteral("%1: derived -- %2").arg(name, derivation));
  return result;
}

// Gives the one master in scope its own copy of anchors that it has only by interpolation, at the
// place where they already appear. Nothing moves; the values merely stop following the other
// masters.
void TSARun::MaterializeInterpolatedAnchors(TGlyphContainer* aGlyph, TFontMaster* aMaster) {
  if (!aGlyph || !aMaster) return;
  TVarAnchorSetList* sets = nullptr;
  if (!fAnchors.FindByGlyph(aGlyph, sets) || !sets || sets->IsEmpty()) return;
  const QString& name = aGlyph->Name();
  const int32_t cp = ResolveGlyphCodePoint(aGlyph);
  QStringList outside, made;
  for (const auto& set : *sets) {
    if (!set->AnchorClass || IsCursive(*set)) continue;
    // A set with any anchor of its own on this master is left alone as a whole, even if some
    // components lack one.
    if (TVarAnchorLayerPrimary* own = set->AnchorsLayers().FindByLayer(aMaster))
      if (own->Anchors().ContainsExistingAnchors()) continue;
    const QString& cls = set->AnchorClass->Name();
    const QString shown = (set->Mark ? QStringLiteral("_") : QString()) + cls;
    // Sets with a name outside the known ones are only reported. Carets are allowed through,
    // although they are not among the known anchor names.
    if (!TSAAnchorData::IsKnownAnchor(cls) && !IsCaret(cls)) {
      outside << shown;
      continue;
    }
    // The interpolated anchors are copied, and the instance released, before ForceMaster gives
    // this master a layer of its own. The copy therefore holds the positions as they were without
    // that layer.
    TOTGPOSAnchorList interpolated;
    {
      std::unique_ptr<TVarAnchorLayerInstance> layer = fAnchors.InstanceNeededEx(*set, aMaster);
      if (!layer->Anchors().ContainsExistingAnchors()) continue;
      interpolated.Assign(layer->Anchors());
    }
    TVarAnchorLayerPrimary* target = set->AnchorsLayers().ForceMaster(aMaster);
    if (!target) continue;
    target->Anchors().Assign(interpolated);
    ++fCounts.AnchorsMaterialized;
    made << shown;
    // The loop serves the trace only; the values were stored by the assignment above, null anchors
    // included.
    for (int32_t j = 0; j < target->Anchors().Count(); ++j) {
      TOTGPOSAnchor* anchor = nullptr;
      if (!target->Anchors().ValidAnchor(j, anchor) || !anchor || anchor->IsNULL) continue;
      AddTrace(Row(name, cp, cls, set->Mark ? 1 : 0, j, MasterName(aMaster), anchor->XCoord, anchor->YCoord,
                   QStringLiteral("addmissing.materialize"), QStringLiteral("interpolated value made real"), QString()));
    }
  }
  if (!outside.isEmpty())
    Report(fReport, QStringLiteral("%1: left interpolated on master %2 -- outside the known names: %3")
                        .arg(name, MasterName(aMaster), outside.join(QStringLiteral(", "))));
  if (!made.isEmpty()) {
    Report(fReport, QStringLiteral("%1: %2 anchor set(s) made real on master %3 at the interpolated position -- %4")
                        .arg(name, N(made.size()), MasterName(aMaster), made.join(QStringLiteral(", "))));
    aGlyph->AnchorsChanged();
  }
}

}  // namespace

// ---- public

void TSAFontWriter::Run(TFontContainer* aFont, const std::vector<TGlyphContainer*>& aGlyphs,
                        const TSAAnchorData* aData, const TSAPlacementRules* aRules, TSAPlanMode aMode,
                        QStringList* aReport, TSAWriteCounts& aCounts, QStringList* aTrace, TFontMaster* aScopeMaster) {
  // The counters are reset before the first return, so a call that does nothing leaves zeros and
  // not the result of an earlier run.
  aCounts = TSAWriteCounts();
  if (!aFont) return;
  if (!aData || !aData->Loaded()) {
    Report(aReport, QStringLiteral("Set Anchors: no anchor data is loaded, nothing was written."));
    return;
  }
  // Rules that are given but not loaded are treated as none, so the run needs to test for null
  // only.
  const TSAPlacementRules* rules = aRules && aRules->Loaded() ? aRules : nullptr;
  TSARun run(*aFont, aData, rules, aMode, aReport, aCounts, aTrace, aScopeMaster);
  // Each way out after this line has to pass one EndUpdate, which is why the exception is caught
  // and thrown on.
  aFont->BeginUpdate();
  try {
    run.Execute(aGlyphs);
  } catch (...) {
    // No glyph keeps a pending mark that a later run would take as in scope.
    for (TGlyphContainer* glyph : aGlyphs)
      if (glyph) glyph->ConsumePending();
    aFont->EndUpdate();
    throw;
  }
  aFont->EndUpdate();
}

// The names stand in the order in which Row writes its columns, eleven in all; a change in one
// place needs the same change in the other.
QString TSAFontWriter::TraceHeader() {
  return QStringLiteral("glyph\tcodepoint\tanchor\tmark\tcomponent\tmaster\tx\ty\trule\tmethod\tfallback");
}

QString TSAFontWriter::DescribeCounts(const TSAWriteCounts& c) {
  // Each text belongs to the number at the same position in the list below and holds exactly one
  // "%d". With GlyphsSeen at 12 the first part becomes "12 glyphs: ".
  static const char* const kParts[] = {
      "%d glyphs: ", "%d with a record, ", "%d marks, ", "%d with nothing to do. ", "%d anchors added, ", "%d reset, ",
      "%d kept, ", "%d made real from interpolation; ", "%d masters had no layer, ", "%d had no ink; ",
      "%d writes across masters; ", "%d anchor classes created. Rules: ", "%d took a declared fallback, ",
      "%d had no rule at all; ", "%d anchors absorbed by a precomposed mark; ", "%d composites derivable from their base; ",
      "%d stacking anchors on marks. Ligatures: ", "%d inherited (", "%d anchors, ", "%d kept), ", "%d declined, ",
      "%d drawing construction, ", "%d not component built. Carets: ", "%d written, ",
      "%d kept. Even-division component anchors: ", "%d on ", "%d glyph(s); ",
      "%d ligature(s) already anchored per component, untouched"};
  const int values[] = {c.GlyphsSeen,
                        c.GlyphsMatched,
                        c.GlyphsMarkOnly,
                        c.GlyphsUnmatched,
                        c.AnchorsAdded,
                        c.AnchorsReset,
                        c.AnchorsKept,
                        c.AnchorsMaterialized,
                        c.AnchorsSkippedNoLayer,
                        c.AnchorsSkippedNoInk,
                        c.AnchorWritesPerMaster,
                        c.ClassesCreated,
                        c.RuleFallbacks,
                        c.NoRule,
                        c.AnchorsAbsorbed,
                        c.CompositesDerivable,
                        c.MarkStacksWritten,
                        c.LigaturesWritten,
                        c.LigatureAnchors,
                        c.LigatureAnchorsKept,
                        c.LigaturesDeclined,
                        c.LigaturesDrawingConstruction,
                        c.LigaturesNotComponentBuilt,
                        c.CaretsWritten,
                        c.CaretsKept,
                        c.LigatureEvenAnchors,
                        c.LigatureEvenGlyphs,
                        c.LigaturesAlreadyIndexed};
  // Catches a text without a number or the reverse. It does not notice two entries that have
  // changed places, so the order has to be kept by hand.
  static_assert(std::size(kParts) == std::size(values));
  QString out;
  for (size_t i = 0; i < std::size(values); ++i) {
    QString part = QString::fromLatin1(kParts[i]);
    part.replace(QLatin1String("%d"), QString::number(values[i]));
    out += part;
  }
  return out;
}

// Collects what the placer needs to know about one glyph in one master, and returns early with
// what it has. HasLayer and HasInk tell how far it got: both false without a layer, only HasLayer
// without outlines. Callers must test HasInk before they place anything.
TSAPlaceInput TSAFontWriter::BuildPlaceInput(TFontContainer& aFont, TGlyphContainer* aGlyph, TFontMaster* aMaster,
                                             TSAPlaceScript aScript, const QString& aCategory) {
  TSAPlaceInput input;
  input.Script = aScript;
  input.Metrics.UnitsPerEm = aFont.GlobalMetrics().fUnitsPerEm;
  input.Metrics.Baseline = 0;
  if (aMaster) {
    std::unique_ptr<TMetricsInstance> metrics = aFont.FontMasters().MetricsNeeded(*aMaster);
    const TVariationMetrics& m = metrics->Metrics();
    input.Metrics.XHeight = m.xHeight;
    input.Metrics.CapHeight = m.CapHeight;
    input.Metrics.Ascender = m.TypoAscender;
    input.Metrics.Descender = m.TypoDescender;
    const double angle = metrics->MetricsEx().ItalicAngle;
    input.Metrics.ItalicTan = angle == 0 ? 0 : std::tan(angle * M_PI / 180);
  }
  if (aGlyph && aMaster) {
    const TGlyphFacts facts =
        TAlignmentMetricsFont::FactsFor(ScriptOfGlyph(aGlyph), aGlyph->GeneralCategory(), aGlyph->Name());
    TResolvedMetrics resolved;
    aFont.AlignmentMetrics().Resolve(facts, aMaster, false, resolved);
    TResolvedMetric metric;
    // Where the alignment metrics have no line for this role, ScriptTop keeps its initial value;
    // the same holds for ScriptBottom.
    if (resolved.ByRole(TAlignmentMetricRole::amrAnchorTop, metric)) input.Metrics.ScriptTop = metric.Position;
    if (resolved.ByRole(TAlignmentMetricRole::amrAnchorBottom, metric)) input.Metrics.ScriptBottom = metric.Position;
  }
  if (aGlyph) input.GlyphName = aGlyph->Name();
  input.Category = aCategory;
  if (!aGlyph || !aMaster) return input;
  TGlyphLayerMaster* layer = aGlyph->Layers().FindByMaster(aMaster);
  if (!layer) return input;
  input.HasLayer = true;
  input.Metrics.AdvanceWidth = layer->Metrics().IntValueAW();
  TOutlineBase& outline = layer->Outline();
  if (!outline.HasOutlines()) return input;
  input.Probe = std::make_shared<TSAOutlineProbe>(&outline);
  const TDoubleRect box = outline.BoundingBoxInk();
  // The box is rounded to whole units. The vertical edges cross over: Top of the box goes to
  // Bottom of the ink and the reverse, so the two lines have to be changed together.
  input.Ink.Left = int32_t(RoundEven(box.Left));
  input.Ink.Right = int32_t(RoundEven(box.Right));
  input.Ink.Bottom = int32_t(RoundEven(box.Top));
  input.Ink.Top = int32_t(RoundEven(box.Bottom));
  // Outlines alone are not enough: if the rounded box comes out empty, the glyph counts as having
  // no ink.
  input.HasInk = !input.Ink.IsEmpty();
  return input;
}

// Gives one name per anchor set in the form the planner expects, with "_" on the mark side. A mark
// that also takes marks is listed twice, as "_top" and "top". Sets without a class and cursive
// sets do not appear.
QStringList TSAFontWriter::ExistingAnchorNames(const TGlyphAnchors& aAnchors, const TGlyphContainer* aGlyph) {
  QStringList out;
  TVarAnchorSetList* sets = nullptr;
  if (!aGlyph || !aAnchors.FindByGlyph(aGlyph, sets) || !sets) return out;
  for (const auto& set : *sets) {
    if (!set->AnchorClass || IsCursive(*set)) continue;
    out << (set->Mark ? QStringLiteral("_") : QString()) + set->AnchorClass->Name();
  }
  return out;
}

// Covers only the categories that this code and its rules ask for by code. All others, and a code
// point without data, give an empty text, so an empty answer does not mean that the glyph is
// unencoded.
QString TSAFontWriter::GeneralCategoryCode(int32_t aCodePoint) {
  const TUnicodeMapping* data = UnicodeData(aCodePoint);
  if (!data) return QString();
  switch (data->GeneralCategory) {
    case TGeneralCategory::gcUppercaseLetter: return QStringLiteral("Lu");
    case TGeneralCategory::gcLowercaseLetter: return QStringLiteral("Ll");
    case TGeneralCategory::gcTitlecaseLetter: return QStringLiteral("Lt");
    case TGeneralCategory::gcModifierLetter: return QStringLiteral("Lm");
    case TGeneralCategory::gcOtherLetter: return QStringLiteral("Lo");
    case TGeneralCategory::gcNonspacingMark: return QStringLiteral("Mn");
    default: return QString();
  }
}

// Any one sign is enough: the glyph's own type, its Unicode category, the mark-side map or a mark
// group of the rules. Data and rules may be null and are then left out. SplitComposite and
// LigatureMembers rely on it to tell marks from letters.
bool TSAFontWriter::IsMarkLike(TGlyphContainer* aGlyph, const TSAAnchorData* aData, const TSAPlacementRules* aRules) {
  if (!aGlyph) return false;
  if (aGlyph->IsMark()) return true;
  const int32_t cp = ResolveGlyphCodePoint(aGlyph);
  if (GeneralCategoryCode(cp) == QLatin1String("Mn")) return true;
  if (aData && !aData->MarkSideAnchorsFor(cp, aGlyph->Name()).isEmpty()) return true;
  return aRules && aRules->InAnyMarkGroup(cp, aGlyph->Name());
}

// Finds the mark classes already drawn into a precomposed Hebrew or Arabic presentation form by
// following its canonical decomposition, one mark per step. The description names each class with
// the mark it came from, for the report.
QStringList TSAFontWriter::AbsorbedMarkClasses(TGlyphContainer* aGlyph, const TSAAnchorData* aData,
                                               QString& aDescription) {
  QStringList result;
  aDescription.clear();
  if (!aGlyph || !aData) return result;
  int32_t cp = aGlyph->PreferredCodePoint();
  if (cp <= 0) cp = aGlyph->FirstCodePoint();
  // The ranges hold the Hebrew and Arabic presentation forms; other letters, such as U+00E9,
  // absorb nothing. U+FB2C gives the mark U+05C1 and leaves U+FB49, which gives U+05BC and leaves
  // U+05E9; that lies outside the ranges and ends the loop.
  for (int step = 0; step < 8 && cp > 0 && ((cp >= 0xFB1D && cp <= 0xFDFF) || (cp >= 0xFE70 && cp <= 0xFEFF)); ++step) {
    const TUnicodeMapping* data = UnicodeData(cp);
    // Only a canonical pair counts. Compatibility forms, such as the positional Arabic letters,
    // and mappings to a single character carry no mark that could be taken off.
    if (!data || data->DecompositionType != TDecompositionType::dtCanonical || data->DecompositionMapping1 <= 0 ||
        data->DecompositionMapping2 <= 0)
      break;
    const int32_t mark = data->DecompositionMapping2;
    if (GeneralCategoryCode(mark) != QLatin1String("Mn")) break;
    for (const QString& cls : aData->MarkSideAnchorsFor(mark, QString())) {
      // Two marks of the same class block it only once, and the description then names the first
      // one found.
      if (ContainsText(result, cls)) continue;
      result << cls;
      if (!aDescription.isEmpty()) aDescription += QStringLiteral(", ");
      aDescription += QStringLiteral("U+%1 %2").arg(Hex4(mark), cls);
    }
    cp = data->DecompositionMapping1;
  }
  return result;
}

// Replaces control characters and the Unicode line and paragraph separators one for one, so the
// length stays the same: a tab between two letters becomes "?". This keeps each trace row on one
// line with its eleven columns.
QString TSAFontWriter::TraceText(const QString& aText) {
  QString out = aText;
  for (QChar& c : out)
    if (c.unicode() < 0x20 || c.unicode() == 0x7F || (c.unicode() >= 0x80 && c.unicode() < 0xA0) ||
        c.unicode() == 0x2028 || c.unicode() == 0x2029)
      c = u'?';
  return out;
}

}  // namespace qm
