#pragma once
// Branches under "Glyphs" whose children follow the font's own data: its
// masters, the suffixes of its glyph names and its anchor classes. Each has
// 256 fixed slots that every recalculation fills from the front; an empty
// slot is hidden.
#include <QString>

#include "outline/glyphanchors.h"
#include "overview/categories/categories.framework.h"

namespace qm {

class TAnchorClass;
class TFontMaster;

constexpr int kDynamicSlots = 256;

// A root without counter that lists nothing and shows while a slot does.
class TSlotRootCategory : public TExecutableCategory {
 public:
  TSlotRootCategory(TAbstractCategory* aParent, TCategoryManager* aManager);
  bool Visible() const override { return SubCategories().Visible(); }
};

class TMasterCategory : public TExecutableCategory {
 public:
  TMasterCategory(TAbstractCategory* aParent, TCategoryManager* aManager);
  QString Name() const override;
  bool Visible() const override { return FontMaster != nullptr; }
  bool MatchesGlyph(TGlyphContainer& aGlyph, bool& aStop) override;
  TFontMaster* FontMaster = nullptr;  // the font's
};

class TMastersCategory : public TSlotRootCategory {
 public:
  TMastersCategory(TAbstractCategory* aParent, TCategoryManager* aManager);
  QString Name() const override { return QStringLiteral("Masters and Layers"); }
  void Calculate(TFontContainer& aFontContainer) override;
};

class TSuffixCategory : public TExecutableCategory {
 public:
  TSuffixCategory(TAbstractCategory* aParent, TCategoryManager* aManager);
  QString Name() const override { return QLatin1Char('.') + Suffix; }
  bool Visible() const override { return !Suffix.isEmpty(); }
  bool MatchesGlyph(TGlyphContainer& aGlyph, bool& aStop) override;
  uint64_t GetInputFingerprint(TFontContainer& aFontContainer) override;
  QString Suffix;
};

class TSuffixRootCategory : public TSlotRootCategory {
 public:
  TSuffixRootCategory(TAbstractCategory* aParent, TCategoryManager* aManager);
  QString Name() const override { return QStringLiteral("Suffixes"); }
  void Calculate(TFontContainer& aFontContainer) override;
  uint64_t GetInputFingerprint(TFontContainer& aFontContainer) override;
};

// The parts of the text after a name's first "." (a blank or control ends a
// part too, a quoted part stays whole, an empty part between two dots counts).
QStringList GlyphNameSuffixes(const QString& aName);

enum class TAnchorTypes : uint8_t { atBase, atMark, atBoth };

class TAnchorTypeCategory : public TExecutableCategory {
 public:
  TAnchorTypeCategory(TAbstractCategory* aParent, TCategoryManager* aManager, TAnchorTypes aAnchorTypes);
  QString Name() const override;
  bool Visible() const override { return Count() > 0; }
  void DoExecute(TResultSet& aResultSet, TFontContainer& aFontContainer) override;
  void Calculate(TFontContainer& aFontContainer) override;
  uint64_t GetInputFingerprint(TFontContainer& aFontContainer) override;
  TAnchorTypes AnchorTypes;
  TAnchorClass* Anchor = nullptr;  // the font's

 protected:
  // Counts, and adds a glyph row per qualifying glyph when a result set is given.
  void Run(TResultSet* aResultSet, TFontContainer& aFontContainer);
  virtual bool Qualifies(const TVarAnchorSet& aSet) const;
};

class TAnchorCategory : public TAnchorTypeCategory {
 public:
  TAnchorCategory(TAbstractCategory* aParent, TCategoryManager* aManager);
  QString Name() const override;
  bool Visible() const override { return Anchor != nullptr && Count() > 0; }
  uint64_t GetInputFingerprint(TFontContainer& aFontContainer) override;
  void SetAnchor(TAnchorClass* aAnchor);
  TAnchorTypeCategory* AnchorTypeCategory2 = nullptr;
  TAnchorTypeCategory* AnchorTypeCategory3 = nullptr;

 protected:
  bool Qualifies(const TVarAnchorSet& aSet) const override;
};

class TAnchorRootCategory : public TSlotRootCategory {
 public:
  TAnchorRootCategory(TAbstractCategory* aParent, TCategoryManager* aManager);
  QString Name() const override { return QStringLiteral("Anchors"); }
  void Calculate(TFontContainer& aFontContainer) override;
  uint64_t GetInputFingerprint(TFontContainer& aFontContainer) override;
};

}  // namespace qm
