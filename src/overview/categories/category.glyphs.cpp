/*
 * Sorts glyphs into categories by testing them one at a time for outline type, name, usage,
 * colour, export options, tag and OpenType type. Some categories first gather facts about the
 * whole font in Calculate: whether the first glyph is .notdef, which glyphs serve as colour
 * layers, how many glyphs carry each tag. Their match tests and child counts read this stored
 * state, so Calculate has to run first and again after the font changes. Constructors build the
 * sub-trees, and the tag branch depends on the order in which its children are created.
 */
#include "overview/categories/category.glyphs.h"

#include <algorithm>

#include "document/colorglyphs.h"
#include "document/fontcontainer.h"
#include "fontdata/tagsettings.h"
#include "layout/featureset.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/pathdecorations.h"
#include "variations/variations.accessors.h"

#include <QLocale>

namespace qm {

namespace {

// The class of a layer decides here, not the glyph's name, unlike the corner, cap and segment
// parts, which go by a name prefix. One smart layer is enough.
bool HasSmartLayer(const TGlyphContainer& aGlyph) {
  for (const auto& layer : aGlyph.Layers())
    if (dynamic_cast<const TGlyphLayerSmart*>(layer.get())) return true;
  return false;
}

// A component whose glyph has a smart layer.
bool HasSmartComponent(TOutlineBase& aOutline) {
  const TOutlineComponents& components = aOutline.ElementsToRead().OutlineComponents();
  for (int i = 0; i < components.Count(); ++i) {
    // The reference may lead to no glyph container, hence the null test. Only direct components
    // are examined; a smart one nested inside another component does not count.
    TGlyphContainer* glyph = AsGlyphContainer(GlyphOfMember(*components[i]));
    if (glyph && HasSmartLayer(*glyph)) return true;
  }
  return false;
}

// Gives -1 for every tag that is not an index, so callers can compare the result with a tag number
// without testing the type first.
int TagIndexOf(const TGlyphContainer& aGlyph) {
  const TTagObject& tag = aGlyph.TagObject();
  return tag.TagType() == TTagType::ttIndex ? tag.TagIndex() : -1;
}

}  // namespace

TAllGlyphCategory::TAllGlyphCategory(TAbstractCategory* aParent, TCategoryManager* aManager)
    : TExecutableCategory(aParent, aManager) {
  SetDefaultCategory(true);
}

namespace simple {

// The namespace keeps this class, which goes by outline type, apart from the TGlyphTypeCategory
// further down, which goes by OpenType type.
TGlyphTypeCategory::TGlyphTypeCategory(TAbstractCategory* aParent, TCategoryManager* aManager,
                                       TGlyphType aGlyphType)
    : TExecutableCategory(aParent, aManager), fGlyphType(aGlyphType) {
  Include(TCategoryFlag::cfImplicitCalculateOutline);
}

QString TGlyphTypeCategory::Name() const { return GlyphTypeName(fGlyphType); }

bool TGlyphTypeCategory::MatchesGlyph(TGlyphContainer& aGlyph, bool&) {
  // A glyph without layers is settled before its outline is requested. It counts as empty, as does
  // a glyph whose main outline is missing.
  if (aGlyph.Layers().IsEmpty()) return fGlyphType == TGlyphType::gtEmpty;
  TOutlineBase* outline = aGlyph.MainOutline();
  const TGlyphType type = outline ? outline->GlyphType() : TGlyphType::gtEmpty;
  return type == fGlyphType;
}

}  // namespace simple

TGlyphTypeVirtualCategory::TGlyphTypeVirtualCategory(TAbstractCategory* aParent, TCategoryManager* aManager)
    : TVirtualCategory(aParent, aManager) {
  for (TGlyphType type : {TGlyphType::gtEmpty, TGlyphType::gtSimple, TGlyphType::gtComposite, TGlyphType::gtHybrid}) {
    auto* category = CreateChild<simple::TGlyphTypeCategory>(this, type);
    // The child's test reads only a flag and not the glyph type, so its glyphs need not be among
    // those of its parent.
    if (type == TGlyphType::gtComposite) CreateChild<TGlyphReferencedCategory>(category);
  }
  CreateChild<TComponentsCategory>(this);
}

TGlyphReferencedCategory::TGlyphReferencedCategory(TAbstractCategory* aParent, TCategoryManager* aManager)
    : TExecutableCategory(aParent, aManager) {
  Include(TCategoryFlag::cfImplicitCalculateOutline);
}

bool TGlyphReferencedCategory::MatchesGlyph(TGlyphContainer& aGlyph, bool&) {
  return aGlyph.HasFlag(TGlyphContainerFlag::gfIsCompositeGlyphMember);
}

TComponentsCategory::TComponentsCategory(TAbstractCategory* aParent, TCategoryManager* aManager)
    : TCountedGlyphCategory(aParent, aManager) {
  // These prefixes are repeated in MatchesGlyph below. A new kind of part has to be added in both
  // places, or the parent misses what its child shows.
  CreateChild<TPathComponentTypeCategory>(this, QStringLiteral("_corner."), QStringLiteral("Corner"));
  CreateChild<TPathComponentTypeCategory>(this, QStringLiteral("_cap."), QStringLiteral("Cap"));
  CreateChild<TPathComponentTypeCategory>(this, QStringLiteral("_segment."), QStringLiteral("Segment"));
  CreateChild<TSmartComponentsCategory>(this);
  CreateChild<TComponentUsersCategory>(this);
}

bool TComponentsCategory::MatchesGlyph(TGlyphContainer& aGlyph, bool&) {
  const QString& name = aGlyph.Name();
  // The dot belongs to the prefix: "_cap.round" matches and "_capital" does not. Glyphs that
  // merely use such parts are found by the users child but are not counted here.
  return name.startsWith(QLatin1String("_corner.")) || name.startsWith(QLatin1String("_cap.")) ||
         name.startsWith(QLatin1String("_segment.")) || HasSmartLayer(aGlyph);
}

bool TSmartComponentsCategory::MatchesGlyph(TGlyphContainer& aGlyph, bool&) { return HasSmartLayer(aGlyph); }

bool TComponentUsersCategory::MatchesGlyph(TGlyphContainer& aGlyph, bool&) {
  // Every layer is searched, so a use in a single one is enough. Path decorations settle the
  // matter by themselves; otherwise the outline and then the background, if the layer has one, are
  // searched for smart components.
  for (const auto& layer : aGlyph.Layers()) {
    if (!layer->PathDecorations().IsEmpty()) return true;
    if (HasSmartComponent(layer->Outline())) return true;
    if (TBackgroundLayer* background = layer->BackgroundIfExists())
      if (HasSmartComponent(background->Outline())) return true;
  }
  return false;
}

bool TAutoAttachGlyphsCategory::MatchesGlyph(TGlyphContainer& aGlyph, bool&) {
  TGlyphLayerMaster* layer = aGlyph.Layers().DefaultMaster();
  // Only the default master counts: without that layer, or with composites in other layers only,
  // the glyph does not match.
  return layer && layer->Outline().HasComposites() && aGlyph.AutoAttach();
}

void TUnusedGlyphsCategory::Calculate(TFontContainer& aFontContainer) {
  // Set before the base class calculates, because MatchesGlyph depends on it. The count is tested
  // first, so an empty font gives false without asking for glyph 0.
  fFirstIsNotdef = aFontContainer.Count() > 0 && aFontContainer.Items(0)->Name() == QLatin1String(".notdef");
  TCountedGlyphCategory::Calculate(aFontContainer);
}

bool TUnusedGlyphsCategory::MatchesGlyph(TGlyphContainer& aGlyph, bool&) {
  if (aGlyph.IsUsed()) return false;
  // With .notdef in first place every unused glyph matches. Otherwise a glyph of that name is left
  // out, wherever it stands.
  return fFirstIsNotdef || aGlyph.Name() != QLatin1String(".notdef");
}

bool TColorCOLRGlyphsCategory::MatchesGlyph(TGlyphContainer& aGlyph, bool&) { return !aGlyph.ColorGlyphs().IsEmpty(); }

void TColorGlyphMembersCategory::Calculate(TFontContainer& aFontContainer) {
  // Cleared first so that glyphs no longer referenced drop out, and filled before the base call
  // because the match test looks glyphs up here. A glyph used in several colour glyphs is entered
  // once, and entries without a glyph are skipped.
  fMembers.Clear();
  for (int32_t i = 0; i < aFontContainer.Count(); ++i)
    for (const TColorGlyph& layer : aFontContainer.Items(i)->ColorGlyphs())
      if (layer.fGlyph) fMembers.AddUnique(layer.fGlyph);
  TExecutableCategory::Calculate(aFontContainer);
}

bool TColorGlyphMembersCategory::MatchesGlyph(TGlyphContainer& aGlyph, bool&) { return fMembers.ExistsEx(&aGlyph); }

bool TColorSVGGlyphsCategory::MatchesGlyph(TGlyphContainer& aGlyph, bool&) {
  return aGlyph.HasColorSVG();
}

TAllExportsCategory::TAllExportsCategory(TAbstractCategory* aParent, TCategoryManager* aManager)
    : TDynamicParentCategory(aParent, aManager) {
  CreateChild<TExportCategory>(this, TGlyphExportOption::eoDesktop);
  CreateChild<TExportCategory>(this, TGlyphExportOption::eoWeb);
  CreateChild<TExportNonCategory>(this);
}

bool TAllExportsCategory::MatchesGlyph(TGlyphContainer& aGlyph, bool&) {
  // The exact opposite of the test in TExportNonCategory, so the glyphs of that child are never
  // counted by this parent.
  return !aGlyph.ExportOptions().Contains(TGlyphExportOption::eoNone);
}

QString TExportCategory::Name() const {
  switch (fExportOption) {
    case TGlyphExportOption::eoDesktop: return QStringLiteral("Desktop");
    case TGlyphExportOption::eoWeb: return QStringLiteral("Web");
    default: return QStringLiteral("Export");
  }
}

bool TExportCategory::MatchesGlyph(TGlyphContainer& aGlyph, bool&) {
  const TGlyphExportOptions options = aGlyph.ExportOptions();
  // A glyph with eoAll appears under both Desktop and Web, so the counts of the two can add up to
  // more than the number of exported glyphs.
  return options.Contains(TGlyphExportOption::eoAll) || options.Contains(fExportOption);
}

int TExportCategory::GetExportTag() const {
  switch (fExportOption) {
    case TGlyphExportOption::eoNone: return 1;
    case TGlyphExportOption::eoDesktop: return 2;
    case TGlyphExportOption::eoWeb: return 3;
    // Covers every option without a case of its own, eoAll among them.
    default: return 0;
  }
}

bool TExportNonCategory::MatchesGlyph(TGlyphContainer& aGlyph, bool&) {
  return aGlyph.ExportOptions().Contains(TGlyphExportOption::eoNone);
}

TAllTagsCategory::TAllTagsCategory(TAbstractCategory* aParent, TCategoryManager* aManager)
    : TExecutableCategory(aParent, aManager) {
  // Fixes the layout that Calculate relies on: child 0 is untagged, children 1 to 256 are the tags
  // 0 to 255, and child 257 is custom.
  CreateChild<TTagCategoryNone>(this);
  for (int i = 0; i < 256; ++i) CreateChild<TTagCategory>(this, i);
  CreateChild<TTagCategoryCustom>(this);
}

void TAllTagsCategory::Calculate(TFontContainer& aFontContainer) {
  TExecutableCategory::Calculate(aFontContainer);
  // One pass for all 256 tag categories, which the pass visits next.
  std::fill(fTagged.begin(), fTagged.end(), 0);
  for (int32_t g = 0; g < aFontContainer.Count(); ++g) {
    const int index = TagIndexOf(*aFontContainer.Items(g));
    // Tags that are no index arrive as -1 and are dropped here; an index of 256 or more belongs to
    // the custom category.
    if (index >= 0 && index < 256) ++fTagged[size_t(index)];
  }
  const TTagSettings& tags = aFontContainer.Tags();
  // With 258 children the loop runs from 1 to 256 and leaves out the first and last, which are of
  // other classes; the static_cast is valid only for that range.
  for (int i = 1; i <= SubCategories().Count() - 2; ++i) {
    auto* category = static_cast<TTagCategory*>(SubCategories()[i]);
    // A tag beyond the font's settings gets nullptr, which also removes the entry of an earlier
    // pass, and its name falls back to the general one.
    category->SetTagEntry(category->TagIndex() < tags.Count() ? tags.Items(category->TagIndex()) : nullptr);
  }
}

bool TAllTagsCategory::MatchesGlyph(TGlyphContainer& aGlyph, bool&) {
  return aGlyph.TagObject().TagType() != TTagType::ttNone;
}

bool TTagCategoryNone::MatchesGlyph(TGlyphContainer& aGlyph, bool&) {
  return aGlyph.TagObject().TagType() == TTagType::ttNone;
}

TTagCategory::TTagCategory(TAbstractCategory* aParent, TCategoryManager* aManager, int aTagIndex)
    : TTagCategoryBase(aParent, aManager), fTagIndex(aTagIndex) {
  Include(TCategoryFlag::cfDoNotLocalize);
}

QString TTagCategory::Name() const {
  if (fTagEntry && !fTagEntry->TagDescription().isEmpty()) return fTagEntry->TagDescription();
  return QStringLiteral("Tags");
}

void TTagCategory::Calculate(TFontContainer& aFontContainer) {
  // Under the tags parent the number is already there, so no glyph is visited. The parent must
  // have calculated before, or this is the count of an earlier pass. Under another parent the
  // category counts for itself.
  if (auto* tags = dynamic_cast<TAllTagsCategory*>(Parent()))
    fCount = tags->TaggedCount(fTagIndex);
  else
    TTagCategoryBase::Calculate(aFontContainer);
}

bool TTagCategory::MatchesGlyph(TGlyphContainer& aGlyph, bool&) { return TagIndexOf(aGlyph) == fTagIndex; }

bool TTagCategoryCustom::MatchesGlyph(TGlyphContainer& aGlyph, bool&) {
  const TTagObject& tag = aGlyph.TagObject();
  // A custom tag has to be tested by type, since TagIndexOf gives -1 for it. The second half
  // catches indexes without a node of their own: 300 lands here, 255 does not.
  return tag.TagType() == TTagType::ttCustom || TagIndexOf(aGlyph) > 255;
}

TAllGlyphTypesCategory::TAllGlyphTypesCategory(TAbstractCategory* aParent, TCategoryManager* aManager)
    : TExecutableCategory(aParent, aManager) {
  using OT = TGlyphOpenTypeType;
  for (OT type : {OT::gotAuto, OT::gotUnassigned, OT::gotBase, OT::gotLigature, OT::gotMark, OT::gotComponent})
    CreateChild<TGlyphTypeCategory>(this, type);
}

QString TGlyphTypeCategory::Name() const {
  switch (fGlyphType) {
    case TGlyphOpenTypeType::gotUnassigned: return QStringLiteral("Unassigned");
    case TGlyphOpenTypeType::gotBase: return QStringLiteral("Base");
    case TGlyphOpenTypeType::gotLigature: return QStringLiteral("Ligature");
    case TGlyphOpenTypeType::gotMark: return QStringLiteral("Mark");
    case TGlyphOpenTypeType::gotComponent: return QStringLiteral("Component");
    case TGlyphOpenTypeType::gotAuto: return QStringLiteral("Automatic");
  }
  // Reached for a value that no case names.
  return QStringLiteral("Automatic");
}

TCategoryImageIndex TGlyphTypeCategory::ImageIndex() const {
  switch (fGlyphType) {
    case TGlyphOpenTypeType::gotUnassigned: return TCategoryImageIndex::cciTypeUnassigned;
    case TGlyphOpenTypeType::gotBase: return TCategoryImageIndex::cciTypeSimple;
    case TGlyphOpenTypeType::gotLigature: return TCategoryImageIndex::cciTypeLigature;
    case TGlyphOpenTypeType::gotMark: return TCategoryImageIndex::cciTypeMark;
    case TGlyphOpenTypeType::gotComponent: return TCategoryImageIndex::cciTypeComponent;
    default: return TCategoryImageIndex::cciTypeAuto;
  }
}

bool TGlyphTypeCategory::Visible() const {
  // Only the Component node hides when it has no glyphs; the others stay visible at 0.
  return fGlyphType != TGlyphOpenTypeType::gotComponent || Count() > 0;
}

bool TGlyphTypeCategory::MatchesGlyph(TGlyphContainer& aGlyph, bool&) {
  // A glyph set to automatic matches twice: with a computed type of gotMark it appears under
  // "Automatic" through the first half and under "Mark" through the second. A glyph with an
  // explicit type matches that type only.
  return aGlyph.OTType() == fGlyphType ||
         (aGlyph.OTType() == TGlyphOpenTypeType::gotAuto && aGlyph.OTTypeCalc() == fGlyphType);
}

// The filters apply one after another and a glyph has to pass them all; one that is not set lets
// everything through.
bool TAlmostAllGlyphCategory::MatchesGlyph(TGlyphContainer& aGlyph, bool&) {
  if (fHiddenGlyphs.IndexOf(&aGlyph) >= 0) return false;
  // -1 is a real choice and keeps the glyphs without an index tag, for which TagIndexOf gives -1
  // too. Only a value below -1 turns this filter off.
  if (fTagIndex >= -1 && TagIndexOf(aGlyph) != fTagIndex) return false;
  // Both sides are lowered by the same locale, so case does not matter, and the text may stand
  // anywhere in the name: "alt" finds "a.Alt".
  if (!fFilter.isEmpty() && !QLocale::system().toLower(aGlyph.Name()).contains(QLocale::system().toLower(fFilter)))
    return false;
  if (fAnchorClassInfo.fClass) {
    TFontContainer* font = aGlyph.FontContainer();
    // The anchor sets belong to the font, so a glyph without one is dropped once a class is
    // chosen. The mark setting goes into the search along with the class.
    if (!font || !font->FeatureSet().Anchors().FindAnchorSet(&aGlyph, fAnchorClassInfo.fClass, fAnchorClassInfo.fMark))
      return false;
  }
  return true;
}

}  // namespace qm
