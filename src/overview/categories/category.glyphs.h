/*
 * Predicates that decide for one glyph at a time whether it belongs to a category. MatchesGlyph
 * gives the answer, and its bool reference lets a category end the pass early. A few classes also
 * override Calculate and keep fields in the object, such as the per-tag counts, because
 * MatchesGlyph receives a glyph and not the font. Classes derived from TCountedGlyphCategory show
 * themselves by their last count, so they have to be calculated before their visibility means
 * anything. Two classes are called TGlyphTypeCategory; the one for outline types is kept apart in
 * namespace simple.
 */
#pragma once
// The categories that filter glyphs by glyph-level properties: all glyphs,
// outline type, components, auto attach, unused, unmapped, multi mapped,
// colour, export, tags and OpenType class; and the filter of the
// composite-member picker, which is not in the tree.
#include <QString>

#include <vector>

#include "document/glyphcontainer.h"
#include "document/glyphlists.h"
#include "foundation/fontoptions.h"
#include "overview/categories/categories.framework.h"

namespace qm {

// Only pointers to these two types are stored or passed here, so their headers are not needed.
class TAnchorClass;
class TTagEntry;

class TAllGlyphCategory : public TExecutableCategory {
 public:
  TAllGlyphCategory(TAbstractCategory* aParent, TCategoryManager* aManager);
  QString Name() const override { return QStringLiteral("Glyphs"); }
  // Accepts without looking at the glyph and leaves the stop flag alone, so this predicate never
  // cuts a pass short.
  bool MatchesGlyph(TGlyphContainer&, bool&) override { return true; }
};

namespace simple {
// By the outline type of the main outline.
class TGlyphTypeCategory : public TExecutableCategory {
 public:
  // Inside namespace simple the bare class name means this class. Outside it, the same name means
  // the filter by TGlyphOpenTypeType further down, so other code has to write
  // simple::TGlyphTypeCategory to get this one.
  TGlyphTypeCategory(TAbstractCategory* aParent, TCategoryManager* aManager, TGlyphType aGlyphType);
  QString Name() const override;
  bool MatchesGlyph(TGlyphContainer& aGlyph, bool& aStop) override;
  TGlyphType GlyphType() const { return fGlyphType; }

 private:
  // Set in the constructor and without a setter: one instance stands for one outline type for its
  // whole life.
  TGlyphType fGlyphType;
};
}  // namespace simple

class TGlyphTypeVirtualCategory : public TVirtualCategory {
 public:
  TGlyphTypeVirtualCategory(TAbstractCategory* aParent, TCategoryManager* aManager);
};

// Shares its label "Member" with TColorGlyphMembersCategory, so Name() alone cannot tell the two
// apart.
class TGlyphReferencedCategory : public TExecutableCategory {
 public:
  TGlyphReferencedCategory(TAbstractCategory* aParent, TCategoryManager* aManager);
  QString Name() const override { return QStringLiteral("Member"); }
  bool MatchesGlyph(TGlyphContainer& aGlyph, bool& aStop) override;
};

// The rule "shown while it finds something".
class TCountedGlyphCategory : public TExecutableCategory {
 public:
  using TExecutableCategory::TExecutableCategory;
  // Replaces the inherited Visible() without calling it, so nothing the base version considers
  // counts here. The answer is as fresh as the last count: 0 hides the category, 1 is enough to
  // show it.
  bool Visible() const override { return Count() > 0; }
};

class TComponentsCategory : public TCountedGlyphCategory {
 public:
  TComponentsCategory(TAbstractCategory* aParent, TCategoryManager* aManager);
  QString Name() const override { return QStringLiteral("Components"); }
  bool MatchesGlyph(TGlyphContainer& aGlyph, bool& aStop) override;
};

class TPathComponentTypeCategory : public TCountedGlyphCategory {
 public:
  // Both strings are stored in the object. The prefix does the filtering and the display name is
  // only the label, so the label can change without changing which glyphs match.
  TPathComponentTypeCategory(TAbstractCategory* aParent, TCategoryManager* aManager, const QString& aPrefix,
                             const QString& aDisplayName)
      : TCountedGlyphCategory(aParent, aManager), fPrefix(aPrefix), fDisplayName(aDisplayName) {}
  QString Name() const override { return fDisplayName; }
  // The comparison is case-sensitive and starts at the first character: the prefix "_part." takes
  // "_part.stem" but not "_Part.stem" or "a_part.stem". An empty prefix would take every named
  // glyph.
  bool MatchesGlyph(TGlyphContainer& aGlyph, bool&) override { return aGlyph.Name().startsWith(fPrefix); }

 private:
  QString fPrefix;
  QString fDisplayName;
};

class TSmartComponentsCategory : public TCountedGlyphCategory {
 public:
  using TCountedGlyphCategory::TCountedGlyphCategory;
  QString Name() const override { return QStringLiteral("Smart"); }
  bool MatchesGlyph(TGlyphContainer& aGlyph, bool& aStop) override;
};

class TComponentUsersCategory : public TCountedGlyphCategory {
 public:
  using TCountedGlyphCategory::TCountedGlyphCategory;
  QString Name() const override { return QStringLiteral("Used By"); }
  bool MatchesGlyph(TGlyphContainer& aGlyph, bool& aStop) override;
};

class TAutoAttachGlyphsCategory : public TCountedGlyphCategory {
 public:
  using TCountedGlyphCategory::TCountedGlyphCategory;
  QString Name() const override { return QStringLiteral("Auto Attach"); }
  bool MatchesGlyph(TGlyphContainer& aGlyph, bool& aStop) override;
};

class TUnusedGlyphsCategory : public TCountedGlyphCategory {
 public:
  using TCountedGlyphCategory::TCountedGlyphCategory;
  QString Name() const override { return QStringLiteral("Unused"); }
  void Calculate(TFontContainer& aFontContainer) override;
  bool MatchesGlyph(TGlyphContainer& aGlyph, bool& aStop) override;

 private:
  // MatchesGlyph is handed one glyph and no font, so a fact about the font as a whole has to be
  // kept in the object between calls.
  bool fFirstIsNotdef = false;
};

// Built on TExecutableCategory and not on TCountedGlyphCategory, so the rule that hides a category
// with a count of 0 does not apply.
class TUnmappedGlyphsCategory : public TExecutableCategory {
 public:
  using TExecutableCategory::TExecutableCategory;
  QString Name() const override { return QStringLiteral("Unmapped"); }
  bool MatchesGlyph(TGlyphContainer& aGlyph, bool&) override { return !aGlyph.IsMapped(); }
};

class TMultiMappedGlyphsCategory : public TExecutableCategory {
 public:
  using TExecutableCategory::TExecutableCategory;
  QString Name() const override { return QStringLiteral("Multi Mapped"); }
  // One mapping is not enough: a MapCount() of 0 or 1 is refused and 2 is the first value
  // accepted.
  bool MatchesGlyph(TGlyphContainer& aGlyph, bool&) override { return aGlyph.MapCount() > 1; }
};

class TColorGlyphsCategory : public TExecutableCategory {
 public:
  using TExecutableCategory::TExecutableCategory;
  QString Name() const override { return QStringLiteral("Color"); }
  TCategoryImageIndex ImageIndex() const override { return TCategoryImageIndex::ciiColor; }
  bool MatchesGlyph(TGlyphContainer& aGlyph, bool&) override { return aGlyph.HasColor(); }
};

class TColorCOLRGlyphsCategory : public TExecutableCategory {
 public:
  using TExecutableCategory::TExecutableCategory;
  QString Name() const override { return QStringLiteral("COLR"); }
  TCategoryImageIndex ImageIndex() const override { return TCategoryImageIndex::ciiColor; }
  bool MatchesGlyph(TGlyphContainer& aGlyph, bool& aStop) override;
};

// The glyphs other glyphs use as colour layers.
class TColorGlyphMembersCategory : public TExecutableCategory {
 public:
  using TExecutableCategory::TExecutableCategory;
  QString Name() const override { return QStringLiteral("Member"); }
  TCategoryImageIndex ImageIndex() const override { return TCategoryImageIndex::ciiColorMember; }
  void Calculate(TFontContainer& aFontContainer) override;
  bool MatchesGlyph(TGlyphContainer& aGlyph, bool& aStop) override;

 private:
  // Being used as a layer is a property of other glyphs, which the glyph under test does not
  // reveal. The members are therefore held here for MatchesGlyph, and they are only as current as
  // the last Calculate.
  TGlyphListEx fMembers{false};
};

class TColorSVGGlyphsCategory : public TExecutableCategory {
 public:
  using TExecutableCategory::TExecutableCategory;
  QString Name() const override { return QStringLiteral("SVG"); }
  TCategoryImageIndex ImageIndex() const override { return TCategoryImageIndex::ciiColor; }
  bool MatchesGlyph(TGlyphContainer& aGlyph, bool& aStop) override;
};

class TAllExportsCategory : public TDynamicParentCategory {
 public:
  TAllExportsCategory(TAbstractCategory* aParent, TCategoryManager* aManager);
  QString Name() const override { return QStringLiteral("Export"); }
  bool MatchesGlyph(TGlyphContainer& aGlyph, bool& aStop) override;
};

class TExportCategory : public TExecutableCategory {
 public:
  TExportCategory(TAbstractCategory* aParent, TCategoryManager* aManager, TGlyphExportOption aExportOption)
      : TExecutableCategory(aParent, aManager), fExportOption(aExportOption) {}
  QString Name() const override;
  bool MatchesGlyph(TGlyphContainer& aGlyph, bool& aStop) override;
  // 1, 2 or 3 for none, desktop and web; 0 otherwise.
  int GetExportTag() const;

 private:
  // Has no setter, so a different export option needs a category of its own.
  TGlyphExportOption fExportOption;
};

class TExportNonCategory : public TCountedGlyphCategory {
 public:
  using TCountedGlyphCategory::TCountedGlyphCategory;
  QString Name() const override { return QStringLiteral("None"); }
  bool MatchesGlyph(TGlyphContainer& aGlyph, bool& aStop) override;
};

class TAllTagsCategory : public TExecutableCategory {
 public:
  TAllTagsCategory(TAbstractCategory* aParent, TCategoryManager* aManager);
  QString Name() const override { return QStringLiteral("Tags"); }
  // Has to run before a TTagCategory below it takes its count from TaggedCount; until then those
  // entries are all 0.
  void Calculate(TFontContainer& aFontContainer) override;
  bool MatchesGlyph(TGlyphContainer& aGlyph, bool& aStop) override;
  // The glyphs of each tag index 0..255 at the last calculation.
  int32_t TaggedCount(int aTagIndex) const { return fTagged[size_t(aTagIndex)]; }

 private:
  // Holds 256 entries from the start, one for each index 0..255. TaggedCount indexes it without a
  // check, so callers must not pass -1, the value that stands for untagged elsewhere.
  std::vector<int32_t> fTagged = std::vector<int32_t>(256, 0);
};

// The tree accepts glyphs dropped on these.
class TTagCategoryBase : public TExecutableCategory {
 public:
  using TExecutableCategory::TExecutableCategory;
};

class TTagCategoryNone : public TTagCategoryBase {
 public:
  using TTagCategoryBase::TTagCategoryBase;
  QString Name() const override { return QStringLiteral("No Tag"); }
  bool MatchesGlyph(TGlyphContainer& aGlyph, bool& aStop) override;
};

class TTagCategory : public TTagCategoryBase {
 public:
  // Takes the index but no entry, so a new category stays hidden until SetTagEntry is called.
  TTagCategory(TAbstractCategory* aParent, TCategoryManager* aManager, int aTagIndex);
  QString Name() const override;
  TCategoryImageIndex ImageIndex() const override { return TCategoryImageIndex::ciiNone; }
  // Depends on the entry alone: a tag without glyphs still shows, while an index without an entry
  // does not.
  bool Visible() const override { return fTagEntry != nullptr; }
  // Under "Tags", its count is the one that pass over the glyphs found.
  void Calculate(TFontContainer& aFontContainer) override;
  bool MatchesGlyph(TGlyphContainer& aGlyph, bool& aStop) override;
  int TagIndex() const { return fTagIndex; }
  TTagEntry* TagEntry() const { return fTagEntry; }
  // Stores the pointer without taking ownership. Pass a new entry or null before the font destroys
  // the old one, or TagEntry() hands out a dangling pointer. Null also hides the category.
  void SetTagEntry(TTagEntry* aEntry) { fTagEntry = aEntry; }

 private:
  int fTagIndex;
  TTagEntry* fTagEntry = nullptr;  // the font's
};

// Stands outside TTagCategoryBase and so is not among the drop targets, unlike "No Tag" and the
// single tags. It also disappears when its count is 0.
class TTagCategoryCustom : public TCountedGlyphCategory {
 public:
  using TCountedGlyphCategory::TCountedGlyphCategory;
  QString Name() const override { return QStringLiteral("Custom"); }
  bool MatchesGlyph(TGlyphContainer& aGlyph, bool& aStop) override;
};

class TAllGlyphTypesCategory : public TExecutableCategory {
 public:
  TAllGlyphTypesCategory(TAbstractCategory* aParent, TCategoryManager* aManager);
  QString Name() const override { return QStringLiteral("OT Class"); }
  bool MatchesGlyph(TGlyphContainer&, bool&) override { return true; }
};

// By OpenType class.
class TGlyphTypeCategory : public TExecutableCategory {
 public:
  TGlyphTypeCategory(TAbstractCategory* aParent, TCategoryManager* aManager, TGlyphOpenTypeType aGlyphType)
      : TExecutableCategory(aParent, aManager), fGlyphType(aGlyphType) {}
  QString Name() const override;
  TCategoryImageIndex ImageIndex() const override;
  bool Visible() const override;
  bool MatchesGlyph(TGlyphContainer& aGlyph, bool& aStop) override;
  TGlyphOpenTypeType GetGlyphType() const { return fGlyphType; }

 private:
  TGlyphOpenTypeType fGlyphType;
};

// Default-built it names no anchor class. The pointer is a plain one, so it must not be used after
// the class it points to is gone.
struct TAnchorClassInfo {
  TAnchorClass* fClass = nullptr;
  bool fMark = false;
};

// The composite-member picker's filter: created without parent or manager,
// set up and executed by its dialog.
class TAlmostAllGlyphCategory : public TExecutableCategory {
 public:
  // There is no manager behind this object, so code that works through Manager(), as the
  // fingerprint methods of other categories do, must not be reached on it.
  TAlmostAllGlyphCategory() : TExecutableCategory(nullptr, nullptr) {}
  bool MatchesGlyph(TGlyphContainer& aGlyph, bool& aStop) override;

  // These public fields are the inputs of the filter and have to be set before it is executed,
  // since MatchesGlyph has no parameter for them. The defaults restrict nothing by text or tag:
  // the string is empty and fTagIndex is -2.
  QString fFilter;
  TAnchorClassInfo fAnchorClassInfo;
  // -1 or more: only glyphs of that tag index (-1: untagged and custom); below -1: any.
  int fTagIndex = -2;
  TGlyphContainerList fHiddenGlyphs;
  // Starts at -1, which is no glyph's index, so by default no glyph is singled out.
  int CompositeGlyphIndex = -1;
};

}  // namespace qm
