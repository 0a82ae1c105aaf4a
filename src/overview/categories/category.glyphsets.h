#pragma once
// The application's glyph sets against the open font: per set and section,
// how many members the font has, which are present (in the set's order) and
// which are missing. Sets may be grouped in one level of folders.
#include <QString>

#include "overview/categories/categories.framework.h"

namespace qm {

class TGlyphSet;
class TGlyphSetSection;
class TGlyphSets;

class TGlyphSetFolderCategory : public TExecutableCategory {
 public:
  TGlyphSetFolderCategory(TAbstractCategory* aParent, TCategoryManager* aManager, const QString& aFolderName);
  // The "Glyph Sets" branch with a folder or set per entry of aGlyphSets
  // (the application's when null).
  static TGlyphSetFolderCategory* CreateRoot(TAbstractCategory* aParent, const TGlyphSets* aGlyphSets = nullptr);

  bool IsRoot() const { return fFolderName.isEmpty(); }
  QString Name() const override;
  TCategoryImageIndex ImageIndex() const override { return TCategoryImageIndex::ciiCharacter; }
  bool Visible() const override;
  void Calculate(TFontContainer& aFontContainer) override;
  void DoExecute(TResultSet& aResultSet, TFontContainer& aFontContainer) override;
  // The root's counts follow the glyph names and the character map.
  uint64_t GetInputFingerprint(TFontContainer& aFontContainer) override;
  const QString& FolderName() const { return fFolderName; }

 private:
  void ExecuteInto(TResultSet& aResultSet, TFontContainer& aFontContainer, int32_t& aGroupId, int32_t& aOrder);
  QString fFolderName;
};

class TGlyphSetCategory : public TDynamicChildCategory {
 public:
  TGlyphSetCategory(TAbstractCategory* aParent, TCategoryManager* aManager, const TGlyphSet* aGlyphSet,
                    const TGlyphSetSection* aSection);

  int32_t Count() const override { return fAvailable; }
  QString Name() const override;
  TCategoryImageIndex ImageIndex() const override { return TCategoryImageIndex::ciiCharacter; }
  bool Visible() const override { return true; }
  void GetProgress(int32_t& aProgress, int32_t& aUndefined, int32_t& aMax) const override;
  bool CanComplete() const override { return fMissingCodepoints > 0 || fMissingGlyphNames > 0; }
  void GetMissingMembers(TFontContainer& aFontContainer, TMissingMembers& aMembers) const override;
  void DoExecute(TResultSet& aResultSet, TFontContainer& aFontContainer) override;

  // Counts this range and every section child.
  void Recount(TFontContainer& aFontContainer);
  // The rows of members aFirst..aLast; every member takes an order number.
  void AddRows(TResultSet& aResultSet, TFontContainer& aFontContainer, int32_t aFirst, int32_t aLast,
               int32_t aGroupId, int32_t& aOrder) const;
  const TGlyphSet* GlyphSet() const { return fGlyphSet; }

 private:
  int32_t First() const;
  int32_t Last() const;

  const TGlyphSet* fGlyphSet;
  const TGlyphSetSection* fSection;
  int32_t fAvailable = 0;
  int32_t fMissingCodepoints = 0;
  int32_t fMissingGlyphNames = 0;
};

}  // namespace qm
