/*
 * Builds a tree of report nodes from the issues found on a glyph's layers, repairs a layer on
 * request, and writes the tree out as indented text. For a whole glyph the builder reports
 * interpolation and kinks first, then smart components, then the outline issues of each layer that
 * is not smart. Header nodes are made late, when the first finding needs a parent, so a glyph
 * without findings adds nothing. The fNeeds flags say which headers are still wanted and the
 * fReportItem pointers remember those already made; AddGlyphReport resets both sets before it
 * starts. The pointers do not own their nodes, which belong to the tree, so they are good only
 * while that tree lives.
 */
#include "glyphtools/validation/problemreportunit.h"

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontdata.tuples.h"
#include "foundation/utils.exceptions.h"
#include "foundation/utils.format.h"
#include "foundation/utils.numbers.h"
#include "foundation/utils.safefile.h"
#include "geometry/geometry.composites.h"
#include "geometry/outlinecontours.compare.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/outlineissues.h"
#include "variations/variations.accessors.h"
#include "variations/variations.masters.h"

namespace qm {

// Types can share an index: vrtGlyph and vrtScaled both give 127. The switch has no default label,
// so a compiler that checks switches can point out a new enumerator; until it is listed, it ends
// at the final return with -1.
int ValidationReportImageIndex(TValidationReportType aType) {
  switch (aType) {
    case TValidationReportType::vrtNone: return 50;
    case TValidationReportType::vrtGlyph: return 127;
    case TValidationReportType::vrtLayer: return -1;
    case TValidationReportType::vrtDuplicateContour: return 117;
    case TValidationReportType::vrtContourFewPoints: return 115;
    case TValidationReportType::vrtScaled: return 127;
    case TValidationReportType::vrtMissingExtremes: return 113;
    case TValidationReportType::vrtRedundantPoints: return 114;
    case TValidationReportType::vrtDuplicateKnots: return 128;
    case TValidationReportType::vrtIntersecting: return 118;
    case TValidationReportType::vrtIncorrectContourDirection: return 123;
    case TValidationReportType::vrtIncompatibleLayer: return -1;
    case TValidationReportType::vrtKinks: return -1;
    case TValidationReportType::vrtNoProblems: return 46;
  }
  return -1;
}

// ---- the report tree ------------------------------------------------------------

TRecurReportList* TRecurReportList::Add(int aGlyphIndex, const QString& aCaption, TValidationReportType aType) {
  // The other overloads go through this one and then fill in their own fields. The node lives on
  // the heap and TheList holds only its owner, so the returned pointer stays valid when later
  // children make the list grow.
  auto child = std::make_unique<TRecurReportList>();
  child->GlyphIndex = aGlyphIndex;
  child->fCaption = aCaption;
  child->fValidationReportType = aType;
  // A child starts with its parent's layers, so the detail lines below a layer or kink node still
  // know which layers they concern.
  child->InterpolationLayer1 = InterpolationLayer1;
  child->InterpolationLayer2 = InterpolationLayer2;
  TheList.push_back(std::move(child));
  return TheList.back().get();
}

TRecurReportList* TRecurReportList::Add(int aGlyphIndex, const QString& aCaption, TValidationReportType aType,
                                        const TCoordinatePoint& aCoordinate) {
  TRecurReportList* child = Add(aGlyphIndex, aCaption, aType);
  // HasValidData tells a reader which location fields of the node mean something; here it is
  // Coordinate, while the element and point indexes are left as they were constructed.
  child->HasValidData = TValidationDetailType::dtCoordinate;
  child->Coordinate = aCoordinate;
  return child;
}

TRecurReportList* TRecurReportList::Add(int aGlyphIndex, const QString& aCaption, TValidationReportType aType,
                                        int aElementIndex, int aPointIndex) {
  // Two trailing integers select this overload and mean element and point; a single one selects
  // the next overload and means the element alone.
  TRecurReportList* child = Add(aGlyphIndex, aCaption, aType);
  child->HasValidData = TValidationDetailType::dtPoint;
  child->ElementIndex = aElementIndex;
  child->PointIndex = aPointIndex;
  return child;
}

TRecurReportList* TRecurReportList::Add(int aGlyphIndex, const QString& aCaption, TValidationReportType aType,
                                        int aElementIndex) {
  TRecurReportList* child = Add(aGlyphIndex, aCaption, aType);
  child->HasValidData = TValidationDetailType::dtElement;
  child->ElementIndex = aElementIndex;
  return child;
}

TRecurReportList* TRecurReportList::Add(int aGlyphIndex, const QString& aCaption, TValidationReportType aType,
                                        const TBaseLayer* aInterpolationLayer1,
                                        const TBaseLayer* aInterpolationLayer2) {
  TRecurReportList* child = Add(aGlyphIndex, aCaption, aType);
  // Replaces the inherited pair, null included: a layer header passes null as the second layer, so
  // its children inherit one layer and no partner.
  child->InterpolationLayer1 = aInterpolationLayer1;
  child->InterpolationLayer2 = aInterpolationLayer2;
  return child;
}

// Adds one child per detail, choosing the most exact location it has: a detail marked with both
// dtPoint and dtCoordinate becomes a point line. A detail with none of the three marks gives no
// line. The children carry -1 as glyph index and type vrtNone, so their captions are shown without
// a count.
void TRecurReportList::AddValidationDetails(const TValidationDetails& aValidationDetails) {
  constexpr TValidationReportType kLine = TValidationReportType::vrtNone;
  for (int i = 0; i < aValidationDetails.Count(); ++i) {
    const TValidationDetail* d = aValidationDetails.Get(i);
    if (d->fDetailTypes.Contains(TValidationDetailType::dtPoint))
      Add(-1, d->TheCaption, kLine, d->fElementIndex, d->fPointIndex);
    else if (d->fDetailTypes.Contains(TValidationDetailType::dtCoordinate))
      Add(-1, d->TheCaption, kLine, d->fCoordinatePoint);
    else if (d->fDetailTypes.Contains(TValidationDetailType::dtElement))
      Add(-1, d->TheCaption, kLine, d->fElementIndex);
  }
}

TRecurReportList* TRecurReportList::Get(int aIndex) const {
  // The index is checked before the cast, which would turn -1 into a huge position.
  CheckListIndex(aIndex, Count());
  return TheList[static_cast<size_t>(aIndex)].get();
}

// Headers and plain lines show their caption alone; other types add the number of direct children,
// not of all descendants. A "Duplicate knots" group with three lines reads "Duplicate knots (3)".
QString TRecurReportList::DisplayString() const {
  switch (fValidationReportType) {
    case TValidationReportType::vrtNone:
    case TValidationReportType::vrtGlyph:
    case TValidationReportType::vrtLayer:
    case TValidationReportType::vrtIncompatibleLayer: return fCaption;
    default: return Format(QStringLiteral("%s (%d)"), {fCaption, Count()});
  }
}

// ---- the builder: headers --------------------------------------------------------

namespace {

QString GlyphHeaderCaption(TBaseGlyphLayer& aLayer, int aGlyphIndex, const QString& aName) {
  return Format(QStringLiteral("%s glyph index: %s - Name: %s"),
                {aLayer.OutlineTypeString(), IntToStrOrEmpty(aGlyphIndex), aName});
}

TOutlineElements& ElementsOf(TBaseGlyphLayer& aLayer) { return aLayer.Outline().Elements(); }

// Gives null when the element is not a path. The contour stays part of the layer's outline, so the
// pointer must not be kept across a change to it.
TContour* PathContour(TBaseGlyphLayer& aLayer, int aIndex) {
  TOutlinePath* path = nullptr;
  return ElementsOf(aLayer).ElementAsPath(aIndex, path) ? &path->Contour() : nullptr;
}

bool SameStructure(const TContour& a, const TContour& b) {
  // The counts are compared first, so the two node comparisons run only on contours with equally
  // many points.
  return a.Count() == b.Count() && CompatibleNodes(a, b) && CompatibleFlavour(a, b);
}

}  // namespace

bool TProblemReportBuilder::IsMultiMaster() const {
  // Without a font container the font counts as having a single master, which turns off layer
  // headers, compatibility issues and kinks.
  return FontContainer && FontContainer->FontMasters().Count() > 1;
}

QString TProblemReportBuilder::LayerName(const TGlyphLayerNew* aLayer) const {
  return FontContainer && aLayer ? FontContainer->GetLayerName(aLayer->BaseLayer()) : QString();
}

void TProblemReportBuilder::EnsureGlyphHeader(TGlyphContainer* aGlyphContainer, TRecurReportList* aList) {
  // Does nothing once a glyph item exists or when no header is wanted, so it can be called before
  // every finding. The test for empty layers protects the access to layer 0, which supplies the
  // outline type in the caption.
  if (fReportItemGlyph || !fNeedsHeaderGlyph || !aGlyphContainer || aGlyphContainer->Layers().IsEmpty()) return;
  fNeedsHeaderGlyph = false;
  // The interpolation section names its layers itself, so no layer header is due now.
  // AddGlyphReport sets the flag again before each layer it checks.
  fNeedsHeaderLayer = false;
  TGlyphLayerNew* first = aGlyphContainer->Layers().Items(0);
  fReportItemGlyph = aList->Add(aGlyphContainer->GlyphIndex(),
                                GlyphHeaderCaption(*first, aGlyphContainer->GlyphIndex(), aGlyphContainer->Name()),
                                TValidationReportType::vrtGlyph);
  fReportItemActive = fReportItemGlyph;
}

void TProblemReportBuilder::EnsureGlyphHeaderForLayer(TGlyphLayerNew* aLayer, TRecurReportList* aList) {
  // Same job as EnsureGlyphHeader, but starting from a layer, and it leaves fNeedsHeaderLayer
  // alone so that a layer header can still follow. If the layer's glyph is no glyph container, the
  // name in the caption stays empty.
  if (fReportItemGlyph || !fNeedsHeaderGlyph || !aLayer) return;
  fNeedsHeaderGlyph = false;
  const TGlyphContainer* glyph = AsGlyphContainer(aLayer->Glyph());
  fReportItemGlyph = aList->Add(aLayer->GlyphIndex(),
                                GlyphHeaderCaption(*aLayer, aLayer->GlyphIndex(), glyph ? glyph->Name() : QString()),
                                TValidationReportType::vrtGlyph);
  fReportItemActive = fReportItemGlyph;
}

void TProblemReportBuilder::EnsureLayerHeader(TGlyphLayerNew* aLayer, TRecurReportList* aList) {
  // The flag is cleared once the header exists, so the second and later groups of the same layer
  // land under the same node.
  if (!fNeedsHeaderLayer || !aLayer) return;
  EnsureGlyphHeaderForLayer(aLayer, aList);
  fNeedsHeaderLayer = false;
  TRecurReportList* parent = fReportItemGlyph ? fReportItemGlyph : aList;
  // Making the layer node the active item is what moves the following groups from the glyph, or
  // from the previous layer, to this layer.
  fReportItemActive = parent->Add(aLayer->GlyphIndex(), LayerName(aLayer), TValidationReportType::vrtLayer,
                                  aLayer->BaseLayer(), nullptr);
}

TRecurReportList* TProblemReportBuilder::EnsureInterpolationItem(TGlyphContainer* aGlyphContainer,
                                                                 TRecurReportList* aList) {
  // An existing item is returned before the flag is looked at, because the flag is already off by
  // then.
  if (fReportItemInterpolation) return fReportItemInterpolation;
  if (!fNeedsInterpolation) return nullptr;
  EnsureGlyphHeader(aGlyphContainer, aList);
  // The flag is cleared only after the glyph item is known to exist, so a failed attempt leaves
  // the section still wanted. Callers must be ready for null.
  if (!fReportItemGlyph) return nullptr;
  fNeedsInterpolation = false;
  fReportItemInterpolation = fReportItemGlyph->Add(aGlyphContainer->GlyphIndex(), QStringLiteral("Interpolation"),
                                                   TValidationReportType::vrtNone);
  return fReportItemInterpolation;
}

TRecurReportList* TProblemReportBuilder::InterpolationParent(TGlyphContainer* aGlyphContainer,
                                                             TRecurReportList* aList) {
  // Inside a full glyph report the findings go under the "Interpolation" node. When no such node
  // exists or is wanted, they go straight into the caller's list.
  return fReportItemInterpolation || fNeedsInterpolation ? EnsureInterpolationItem(aGlyphContainer, aList) : aList;
}

// ---- the builder: outline checks -------------------------------------------------

void TProblemReportBuilder::AddGroup(TGlyphLayerNew* aLayer, TRecurReportList* aList, const QString& aCaption,
                                     TValidationReportType aType, const TValidationDetails& aDetails) {
  // EnsureLayerHeader can make the glyph header too, but it returns at once when no layer header
  // is wanted, so the glyph header is asked for separately. Both calls may move fReportItemActive,
  // so the parent must be picked after them.
  EnsureGlyphHeaderForLayer(aLayer, aList);
  EnsureLayerHeader(aLayer, aList);
  TRecurReportList* parent = fReportItemActive ? fReportItemActive : aList;
  parent->Add(aLayer->GlyphIndex(), aCaption, aType)->AddValidationDetails(aDetails);
}

void TProblemReportBuilder::AddLayerIssues(TGlyphLayerNew* aLayer, TRecurReportList* aList) {
  TOutlineIssues& issues = aLayer->Issues();
  TOutlineElements& elements = ElementsOf(*aLayer);
  // One list serves all the checks below. Each check clears it before filling it, and AddGroup
  // turns its contents into nodes before the next check begins.
  TValidationDetails details;
  using T = TValidationReportType;

  auto contours = [&](bool aOn, TElementSelection& aList2, const char* aCaption, T aType) {
    // Leaving before AddGroup when the test is off or nothing was found is what keeps headers from
    // appearing above an empty section.
    if (!aOn || aList2.Count() == 0) return;
    details.Clear();
    for (const TElementSelectionItem& item : aList2)
      details.AddContour(Format(QStringLiteral("Element index %d"), {item.ElementIndex}), item.ElementIndex);
    AddGroup(aLayer, aList, QString::fromLatin1(aCaption), aType, details);
  };
  auto components = [&](bool aOn, TElementSelection& aList2, const char* aCaption, T aType) {
    if (!aOn || aList2.Count() == 0) return;
    details.Clear();
    for (const TElementSelectionItem& item : aList2) details.AddComponent(item.ElementIndex);
    AddGroup(aLayer, aList, QString::fromLatin1(aCaption), aType, details);
  };
  // aTrigger decides whether the group appears and aPoints supplies its lines; the calls below
  // pass the same list for both.
  auto coordinates = [&](bool aOn, const TCoordinateList& aTrigger, const TCoordinateList& aPoints,
                         const char* aCaption, T aType) {
    if (!aOn || aTrigger.Count() == 0) return;
    details.Clear();
    for (const TCoordinatePoint& p : aPoints) details.AddPoint(p);
    AddGroup(aLayer, aList, QString::fromLatin1(aCaption), aType, details);
  };
  auto points = [&](bool aOn, TPointSelection& aList2, const char* aCaption, T aType) {
    if (!aOn || aList2.Count() == 0) return;
    details.Clear();
    for (const TPointSelectionItem& item : aList2) {
      TTrueTypePoint* node = nullptr;
      // An item whose node cannot be found gives no line, so the number shown behind the group can
      // be smaller than the number of selected points.
      if (elements.GetNode(item, node) && node) details.AddPoint2(item.ElementIndex, item.PointIndex, node->Coordinate);
    }
    AddGroup(aLayer, aList, QString::fromLatin1(aCaption), aType, details);
  };

  // The order of these calls is the order of the groups in the report. The issue lists are
  // arguments and so are fetched even when the test is off; the switch only decides whether they
  // are reported.
  contours(TestContoursWithIncorrectDirection, issues.ContoursWrongDirection(), "Contours with incorrect direction",
           T::vrtIncorrectContourDirection);
  // Component findings borrow the types of similar contour findings, so duplicate components get
  // image index 117 like duplicate contours, and empty components 115 like contours with few
  // points.
  components(TestDuplicateComponents, issues.DuplicateGlyphs(), "Duplicate components", T::vrtDuplicateContour);
  components(TestEmptyComponents, issues.EmptyComposites(), "Empty components", T::vrtContourFewPoints);
  components(TestScaledComponents, issues.ScaledComponents(), "Scaled components", T::vrtScaled);
  contours(TestDuplicateContours, issues.DuplicateContours(), "Duplicate contours", T::vrtDuplicateContour);
  contours(TestContoursWithOneOrTwoPoints, issues.OneAndTwoPointsContours(), "Contours with one or two points",
           T::vrtContourFewPoints);
  coordinates(TestOffCurveExtremeCoordinates, issues.OffCurveExtremePoints(), issues.OffCurveExtremePoints(),
              "Off-curve extreme coordinates", T::vrtMissingExtremes);
  points(TestRedundantPoints, issues.RedundantPoints(), "Redundant points", T::vrtRedundantPoints);
  points(TestSuspiciousPoints, issues.SuspiciousPoints(), "Suspicious points", T::vrtRedundantPoints);
  points(TestDuplicateKnots, issues.DuplicateKnots(), "Duplicate knots", T::vrtDuplicateKnots);
  // The overlapping components trigger the group; its lines are where the
  // components cross.
  if (TestIntersectingComponents && issues.IntersectingComponents().Count() > 0) {
    // Because the trigger and the lines come from different lists, the group is added even if no
    // crossing points are listed, and then reads "Overlapping components (0)".
    details.Clear();
    for (const TCoordinatePoint& p : issues.IntersectingComponentsPoints()) details.AddPoint(p);
    AddGroup(aLayer, aList, QStringLiteral("Overlapping components"), T::vrtIntersecting, details);
  }
  coordinates(TestIntersectingContours, issues.IntersectingContoursPoints(), issues.IntersectingContoursPoints(),
              "Intersecting coordinates", T::vrtIntersecting);
}

void TProblemReportBuilder::AddLayerReport(TGlyphLayerNew* aLayer, TRecurReportList* aReportList) {
  if (!aLayer || !aReportList) return;
  // For a single layer the glyph header is enough, so no layer header is requested.
  fNeedsHeaderGlyph = true;
  fNeedsHeaderLayer = false;
  AddLayerIssues(aLayer, aReportList);
}

// ---- the builder: interpolation --------------------------------------------------

bool TProblemReportBuilder::HasReportableCompatibilityIssues(TGlyphLayerNew* aLayer) {
  // The exclusion works on a local copy and leaves the layer's own set as it is. If
  // lciOutlineGlyphMatrix is the only issue and TestUnbalancedComponents is off, the layer counts
  // as compatible unless it has extended issues.
  TInterpolationIssues issues = aLayer->CompatibilityIssues();
  if (!TestUnbalancedComponents) issues.Exclude(TLayerCompatibilityIssue::lciOutlineGlyphMatrix);
  return !issues.IsEmpty() || !aLayer->CompatibilityIssuesExtended().IsEmpty();
}

void TProblemReportBuilder::AddCompatibilityIssues(TGlyphLayerNew* aLayer, TRecurReportList* aParent) {
  TInterpolationIssues issues = aLayer->CompatibilityIssues();
  // This must match the exclusion in HasReportableCompatibilityIssues: a difference could leave a
  // layer node without lines, or list an issue that was meant to be ignored.
  if (!TestUnbalancedComponents) issues.Exclude(TLayerCompatibilityIssue::lciOutlineGlyphMatrix);
  for (TLayerCompatibilityIssue issue : issues)
    aParent->Add(aLayer->GlyphIndex(), CompatibilityIssueText(issue), TValidationReportType::vrtIncompatibleLayer);
  for (TLayerCompatibilityIssueExtended issue : aLayer->CompatibilityIssuesExtended())
    aParent->Add(aLayer->GlyphIndex(), ExtendedCompatibilityIssueText(issue),
                 TValidationReportType::vrtIncompatibleLayer);
}

void TProblemReportBuilder::AddGlyphInterpolationReport(TGlyphContainer* aGlyphContainer,
                                                        TRecurReportList* aReportList) {
  if (!aGlyphContainer || !aReportList || !IsMultiMaster()) return;
  TRecurReportList* compatibility = nullptr;
  for (const auto& item : aGlyphContainer->Layers()) {
    TGlyphLayerNew* layer = item.get();
    if (layer->LayerKind() != TGlyphLayerKind::glkMaster || !HasReportableCompatibilityIssues(layer)) continue;
    // The group is made at the first master with a reportable issue and shared by the later ones,
    // so a glyph whose masters agree gets none.
    if (!compatibility) {
      TRecurReportList* parent = InterpolationParent(aGlyphContainer, aReportList);
      if (!parent) return;
      compatibility = parent->Add(layer->GlyphIndex(), QStringLiteral("Compatibility issues"),
                                  TValidationReportType::vrtIncompatibleLayer);
    }
    // The layer is stored on this node, and the issue lines added below it inherit it.
    TRecurReportList* node = compatibility->Add(layer->GlyphIndex(), LayerName(layer), TValidationReportType::vrtLayer,
                                                layer->BaseLayer(), nullptr);
    AddCompatibilityIssues(layer, node);
  }
  AddKinkReport(aGlyphContainer, aReportList);
}

// Compares each pair of master layers that are neighbours in the design space and collects the
// points where interpolating between the two gives a kink. A group is made for the glyph and,
// below it, one node per pair with findings.
void TProblemReportBuilder::AddKinkReport(TGlyphContainer* aGlyphContainer, TRecurReportList* aReportList) {
  if (!aGlyphContainer || !aReportList || aGlyphContainer->Layers().IsEmpty() || !IsMultiMaster()) return;
  TGlyphLayers& layers = aGlyphContainer->Layers();
  TRecurReportList* kinks = nullptr;
  TValidationDetails details;
  for (int i = 0; i < layers.Count(); ++i) {
    auto* li = dynamic_cast<TGlyphLayerMaster*>(layers.Items(i));
    if (!li) continue;
    // Starting at i + 1 visits each pair once and never pairs a layer with itself: three masters
    // give 0-1, 0-2 and 1-2.
    for (int j = i + 1; j < layers.Count(); ++j) {
      auto* lj = dynamic_cast<TGlyphLayerMaster*>(layers.Items(j));
      if (!lj || !layers.KinkLayersAreAdjacentInDesignSpace(li, lj)) continue;
      const int count = ElementsOf(*li).Count();
      // Elements are matched by index, so a different element count rules out the whole pair. A
      // contour that differs in structure further down is skipped alone, and the rest of the pair
      // is still compared.
      if (count != ElementsOf(*lj).Count()) continue;
      details.Clear();
      for (int e = 0; e < count; ++e) {
        const TContour* ci = PathContour(*li, e);
        const TContour* cj = PathContour(*lj, e);
        if (!ci || !cj || !SameStructure(*ci, *cj)) continue;
        // SameStructure has made sure that both contours have equally many points, so p is valid
        // in both. The coordinate stored is the one in the first layer of the pair.
        for (int p = 0; p < ci->Count(); ++p)
          if (DetectInterpolationKink(*ci, *cj, p)) details.AddPoint2(e, p, ci->Items(p)->Coordinate);
      }
      if (details.Count() == 0) continue;
      if (!kinks) {
        TRecurReportList* parent = InterpolationParent(aGlyphContainer, aReportList);
        if (!parent) continue;
        kinks = parent->Add(layers.Items(0)->GlyphIndex(), QStringLiteral("Kinks"), TValidationReportType::vrtKinks);
      }
      // The counts differ by level: "Kinks (1)" counts pairs of layers, while the pair node below
      // it, such as "Light <-> Bold (3)", counts points. Passing both layers here hands them on to
      // the point lines.
      kinks
          ->Add(aGlyphContainer->GlyphIndex(), Format(QStringLiteral("%s <-> %s"), {LayerName(li), LayerName(lj)}),
                TValidationReportType::vrtKinks, li->BaseLayer(), lj->BaseLayer())
          ->AddValidationDetails(details);
    }
  }
}

// ---- the builder: smart components -----------------------------------------------

void TProblemReportBuilder::AddSmartComponentReport(TGlyphContainer* aGlyphContainer, TRecurReportList* aReportList) {
  // Checks two separate things: a smart component's own layers against its default master, and
  // then the smart coordinates on components this glyph places. The results go directly into the
  // caller's list and do not create a glyph header.
  if (!aGlyphContainer || !aReportList) return;
  const int glyphIndex = aGlyphContainer->GlyphIndex();
  TGlyphLayers& layers = aGlyphContainer->Layers();
  TGlyphLayerMaster* def = layers.DefaultMaster();
  if (aGlyphContainer->IsSmartComponent()) {
    if (!def) return;
    TRecurReportList* group = nullptr;
    // Creates the group at the first message, so a smart component with nothing to report leaves
    // no node.
    auto report = [&](const QString& aText) {
      if (!group)
        group = aReportList->Add(glyphIndex, QStringLiteral("Smart component issues"),
                                 TValidationReportType::vrtIncompatibleLayer);
      group->Add(glyphIndex, aText, TValidationReportType::vrtLayer);
    };
    const TOutlineContours& defContours = ElementsOf(*def).OutlineContours();
    const int defComponents = ElementsOf(*def).OutlineComponents().Count();
    bool anySmart = false;
    for (const auto& item : layers) {
      auto* smart = dynamic_cast<TGlyphLayerSmart*>(item.get());
      if (!smart) continue;
      anySmart = true;
      const TOutlineContours& contours = ElementsOf(*smart).OutlineContours();
      QString message;
      // Reports only the first difference in each layer, in the order contour count, point counts,
      // component count, because a later comparison says little once an earlier one fails.
      if (contours.Count() != defContours.Count()) {
        message = Format(QStringLiteral("Contour count mismatch: default has %d, smart layer has %d"),
                         {defContours.Count(), contours.Count()});
      } else {
        // Equal contour counts keep k in range for both lists, and the loop stops at the first
        // message. With contours of 4 and 8 points in the default and 4 and 9 in the smart layer,
        // k is 1 and the text names contour 2, with 8 against 9.
        for (int k = 0; k < contours.Count() && message.isEmpty(); ++k)
          if (contours.Items(k).Count() != defContours.Items(k).Count())
            message = Format(QStringLiteral("Point count mismatch in contour %d: default has %d, smart layer has %d"),
                             {k + 1, defContours.Items(k).Count(), contours.Items(k).Count()});
        const int components = ElementsOf(*smart).OutlineComponents().Count();
        if (message.isEmpty() && components != defComponents)
          message = Format(QStringLiteral("Component count mismatch: default has %d, smart layer has %d"),
                           {defComponents, components});
      }
      if (!message.isEmpty()) report(smart->Name() + QStringLiteral(": ") + message);
    }
    if (!anySmart)
      report(Format(QStringLiteral("Has %d smart axes but no smart layers"), {aGlyphContainer->SmartAxes().Count()}));
  }
  if (!def) return;
  TOutlineElements& elements = ElementsOf(*def);
  for (int e = 0; e < elements.Count(); ++e) {
    TOutlineComponent* component = nullptr;
    if (!elements.ElementAsComponent(e, component)) continue;
    const TCompositeMember& member = component->Component();
    // Components without smart coordinates, and those whose glyph cannot be found, are passed over
    // without a message.
    if (!member.HasSmartCoordinates()) continue;
    const TGlyphContainer* target = AsGlyphContainer(GlyphOfMember(member));
    if (!target) continue;
    if (!target->IsSmartComponent())
      aReportList->Add(
          glyphIndex,
          Format(QStringLiteral("Component \"%s\" has smart coordinates but referenced glyph is not a smart component"),
                 {target->Name()}),
          TValidationReportType::vrtGlyph);
    else if (member.SmartCoordinates().Count() != target->SmartAxes().Count())
      aReportList->Add(
          glyphIndex,
          Format(QStringLiteral("Component \"%s\" has %d smart coordinates but referenced glyph has %d smart axes"),
                 {target->Name(), member.SmartCoordinates().Count(), target->SmartAxes().Count()}),
          TValidationReportType::vrtGlyph);
  }
}

// ---- the builder: the glyph -------------------------------------------------------

void TProblemReportBuilder::AddGlyphReport(TGlyphContainer* aGlyphContainer, TRecurReportList* aReportList) {
  if (!aGlyphContainer || !aReportList || aGlyphContainer->Layers().IsEmpty()) return;
  const bool multi = IsMultiMaster();
  fNeedsHeaderGlyph = true;
  fNeedsHeaderLayer = multi;
  fNeedsInterpolation = multi;
  // These pointers may still refer to nodes of the glyph reported before; left set, they would
  // make this glyph's findings land under that one.
  fReportItemGlyph = nullptr;
  fReportItemActive = nullptr;
  fReportItemInterpolation = nullptr;
  // Runs before the layers so that the "Interpolation" node becomes the first child of the glyph
  // header.
  if (multi) AddGlyphInterpolationReport(aGlyphContainer, aReportList);
  AddSmartComponentReport(aGlyphContainer, aReportList);
  for (const auto& item : aGlyphContainer->Layers()) {
    if (item->LayerKind() == TGlyphLayerKind::glkSmart) continue;
    // Set again for every layer, since the previous layer's header or the interpolation section
    // has cleared it. In a font with one master it stays off and the groups of all layers share
    // the glyph header.
    fNeedsHeaderLayer = multi;
    AddLayerIssues(item.get(), aReportList);
  }
}

// ---- fixes ---------------------------------------------------------------------------

bool TProblemReportBuilder::HasFixableIssuesOnLayer(TGlyphLayerNew* aLayer) {
  // Lists the same tests that FixLayer acts on, and the two must be kept in step. Findings without
  // a repair there, such as scaled components, suspicious points and intersections, do not count.
  // FixValidations is not consulted.
  if (!aLayer) return false;
  if (TestIncompatibleLayers && HasReportableCompatibilityIssues(aLayer)) return true;
  TOutlineIssues& issues = aLayer->Issues();
  return (TestContoursWithOneOrTwoPoints && issues.OneAndTwoPointsContours().Count() > 0) ||
         (TestOffCurveExtremeCoordinates && issues.OffCurveExtremePoints().Count() > 0) ||
         (TestDuplicateKnots && issues.DuplicateKnots().Count() > 0) ||
         (TestRedundantPoints && issues.RedundantPoints().Count() > 0) ||
         (TestEmptyComponents && issues.EmptyComposites().Count() > 0) ||
         (TestDuplicateComponents && issues.DuplicateGlyphs().Count() > 0) ||
         (TestDuplicateContours && issues.DuplicateContours().Count() > 0) ||
         (TestContoursWithIncorrectDirection && issues.ContoursWrongDirection().Count() > 0);
}

bool TProblemReportBuilder::FixLayer(TGlyphLayerNew* aLayer) {
  if (!FixValidations || !aLayer) return false;
  TOutlineBase& outline = aLayer->Outline();
  bool changed = false;
  if (TestIncompatibleLayers && HasReportableCompatibilityIssues(aLayer)) {
    // MakeCompatible's outcome is not examined: the layer counts as changed as soon as it has been
    // called.
    aLayer->MakeCompatible(nullptr);
    changed = true;
  }
  // With |= the call on the right runs even when changed is already true, which || would skip.
  // Each repair works on the outline left by the one before, so a different order can give a
  // different result.
  if (TestContoursWithOneOrTwoPoints) changed |= outline.RemoveContoursWithOneAndTwoPoints();
  if (TestOffCurveExtremeCoordinates) changed |= outline.AddOnCurveExtremes(LocalExtremeCoordinatesDetection);
  if (TestDuplicateKnots) changed |= outline.FixDuplicateKnots();
  if (TestRedundantPoints)
    changed |= outline.RemoveRedundantPoints(AllowOnCurveDiagonals, AllowOffCurveDiagonals,
                                             TheMaximumRedundantOnCurvePointDistance,
                                             TheMaximumRedundantOffCurvePointDistance);
  if (TestEmptyComponents) changed |= outline.RemoveEmptyComponents();
  if (TestDuplicateComponents) changed |= outline.RemoveDuplicateComponents();
  if (TestDuplicateContours) changed |= outline.RemoveDuplicateContours();
  if (TestContoursWithIncorrectDirection) changed |= outline.CorrectContourDirections();
  // TrueType instructions refer to points by number, so they no longer fit once points or contours
  // have been added, removed or reordered. An unchanged layer keeps its hinting.
  if (changed) outline.RemoveHintingData();
  return changed;
}

bool TProblemReportBuilder::FixKinks(TGlyphContainer* aGlyphContainer) {
  // A kink needs two layers to interpolate between. This does not look at FixValidations, which
  // FixLayer does.
  if (!aGlyphContainer || aGlyphContainer->Layers().Count() < 2) return false;
  // A move taken back keeps the smooth flag it gave the node.
  return aGlyphContainer->Layers().FixKinks(true);
}

namespace {

void AppendReportLines(const TRecurReportList& aNode, int aDepth, QStringList& aLines) {
  for (const auto& child : aNode.TheList) {
    // Writes a node before its children and never the root itself. Each level adds two spaces: a
    // glyph header has none, its layer two, a group in that layer four and the group's lines six.
    aLines << QString(aDepth * 2, QLatin1Char(' ')) + child->DisplayString();
    AppendReportLines(*child, aDepth + 1, aLines);
  }
}

}  // namespace

QStringList ValidationReportLines(const TRecurReportList& aRoot) {
  QStringList lines;
  AppendReportLines(aRoot, 0, lines);
  return lines;
}

bool SaveValidationReport(const TRecurReportList& aRoot, const QString& aPath, QString& aError) {
  // The file is UTF-16 in little-endian order, opened by its byte order mark. An empty report
  // therefore consists of these two bytes.
  QByteArray bytes("\xFF\xFE", 2);
  for (const QString& line : ValidationReportLines(aRoot)) {
    const QString text = line + QStringLiteral("\r\n");
    for (const QChar c : text) {
      // The low byte goes first: U+20AC is written as AC 20. A character outside the basic plane
      // is already two units in the string, and writing each in turn gives a correct surrogate
      // pair.
      bytes.append(static_cast<char>(c.unicode() & 0xFF));
      bytes.append(static_cast<char>(c.unicode() >> 8));
    }
  }
  // A report replacing an older one is written whole or not at all.
  try {
    SaveFileSafely(aPath, [&bytes](TStream& aStream) { aStream.WriteBuffer(bytes.constData(), bytes.size()); });
  } catch (const std::exception& e) {
    // The two-argument form of arg fills both places in one pass, so a "%2" inside the path is not
    // mistaken for the second place. aError is written only on failure, and an exception not
    // derived from std::exception passes through to the caller.
    aError = QStringLiteral("Cannot write \"%1\": %2").arg(aPath, QString::fromUtf8(e.what()));
    return false;
  }
  return true;
}

}  // namespace qm
