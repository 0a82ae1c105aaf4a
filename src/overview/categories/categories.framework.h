#pragma once
// The categories of a font window's tree: filters over the document's glyphs
// and characters that the grid beside the tree shows. A category counts its
// members when the manager recalculates it and fills a result set when it is
// executed; cheap fingerprints of the document spare the recounts whose
// inputs did not change.
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "document/missingmember.h"
#include "fontdata/fontdata.enumset.h"
#include "foundation/utils.exceptions.h"

namespace qm {

class TCategoryManager;
class TCharacterContainer;
class TFontContainer;
class TGlyphContainer;
class TResultSet;

enum class TCategoryFlag : uint8_t {
  cfVirtual,
  cfExecutable,
  cfExplicitCalculate,
  cfImplicitCalculateOutline,
  cfImplicitCalculateFull,
  cfCanDisableGroups,
  cfCounter,
  cfShowProgress,
  cfDynamicParent,
  cfDynamicChild,
  cfSymbolMode,
  cfUnicodeMode,
  cfDoNotLocalize,
  cfInitiallyCollapsed
};
QM_ENUM_LAST(TCategoryFlag, cfInitiallyCollapsed)
using TCategoryFlags = TEnumSet<TCategoryFlag>;

enum class TCategoryImageIndex : uint8_t {
  ciiNone,
  ciiDefault,
  ciiCharacter,
  ciiWarning,
  ciiUnicode,
  ciiSearch,
  ciiSymbol,
  cciTagPurple,
  cciTagRed,
  cciTagBlue,
  cciTagGreen,
  cciTagOrange,
  cciTypeAuto,
  cciTypeUnassigned,
  cciTypeSimple,
  cciTypeLigature,
  cciTypeMark,
  cciTypeComponent,
  ciiColor,
  ciiColorMember
};

class TAbstractCategory;

// Owns its categories.
class TCategoryList {
 public:
  int Count() const { return static_cast<int>(fItems.size()); }
  TAbstractCategory* Items(int aIndex) const { return fItems.at(static_cast<size_t>(aIndex)).get(); }
  TAbstractCategory* operator[](int aIndex) const { return Items(aIndex); }
  auto begin() const { return fItems.begin(); }
  auto end() const { return fItems.end(); }
  // At least one member is visible; false when empty.
  bool Visible() const;
  // By display name, ordinal and case-sensitive.
  void SortByDisplayName();
  void Add(std::unique_ptr<TAbstractCategory> aCategory) { fItems.push_back(std::move(aCategory)); }
  // Hands the category back to the caller, who then owns it.
  std::unique_ptr<TAbstractCategory> Extract(TAbstractCategory* aCategory);

 private:
  std::vector<std::unique_ptr<TAbstractCategory>> fItems;
};

class TAbstractCategory : public TObjectEx {
  QM_OBJECTEX(TAbstractCategory, Exception)

 public:
  // Keeps parent and manager; CreateChild makes a category the parent's own.
  TAbstractCategory(TAbstractCategory* aParent, TCategoryManager* aManager);
  ~TAbstractCategory() override;
  TAbstractCategory(const TAbstractCategory&) = delete;
  TAbstractCategory& operator=(const TAbstractCategory&) = delete;

  // Makes a category of class T as the last child of aParent, which owns it.
  template <class T, class... Args>
  static T* CreateChild(TAbstractCategory* aParent, Args&&... aArgs) {
    auto owned = std::make_unique<T>(aParent, aParent->Manager(), std::forward<Args>(aArgs)...);
    T* result = owned.get();
    aParent->fSubCategories.Add(std::move(owned));
    return result;
  }

  virtual int32_t Count() const { return 0; }
  // The English caption, also the key of the localised one.
  virtual QString Name() const { return QString::fromLatin1(GetClassName()); }
  virtual QString DisplayProgress() const;
  virtual TCategoryImageIndex ImageIndex() const { return TCategoryImageIndex::ciiDefault; }
  virtual bool Visible() const { return fVisible; }
  virtual void DoExecute(TResultSet& aResultSet, TFontContainer& aFontContainer);
  virtual void Calculate(TFontContainer& aFontContainer);
  // Asks the manager to announce this category: its content changed outside
  // a document event.
  void NeedExecute();
  virtual void GetProgress(int32_t& aProgress, int32_t& aUndefined, int32_t& aMax) const;
  virtual bool CanComplete() const { return false; }
  virtual void GetMissingMembers(TFontContainer& aFontContainer, TMissingMembers& aMembers) const;
  // -1: the category offers no adding of characters.
  virtual int32_t AddCharactersStartCodepoint() const { return -1; }
  // 0: no fingerprint of its own. A category that counts from the document
  // alone then recounts only when the document may have changed (the
  // manager's document fingerprint); any other recounts in every pass.
  virtual uint64_t GetInputFingerprint(TFontContainer& aFontContainer);
  virtual bool CountsFromDocumentOnly() const { return true; }

  // Sets the caption of the result set, then fills it.
  void Execute(TResultSet& aResultSet, TFontContainer& aFontContainer);
  void Recalculate(TFontContainer& aFontContainer);
  // Depth first below this category, a match before its own children; null when none.
  TAbstractCategory* FindByName(const QString& aName) const;
  QString DisplayName() const;

  bool IsDefaultCategory() const { return fIsDefaultCategory; }
  TCategoryFlags Properties() const { return fProperties; }
  void SetProperties(TCategoryFlags aValue) { fProperties = aValue; }
  bool Has(TCategoryFlag aFlag) const { return fProperties.Contains(aFlag); }
  const TCategoryList& SubCategories() const { return fSubCategories; }
  TAbstractCategory* Parent() const { return fParent; }
  TCategoryManager* Manager() const { return fManager; }

  // The recalculation pass's bookkeeping.
  uint64_t LastFingerprint() const { return fLastFingerprint; }
  bool HasFingerprint() const { return fHasFingerprint; }
  void SetFingerprint(uint64_t aValue) {
    fLastFingerprint = aValue;
    fHasFingerprint = true;
  }
  void ClearFingerprint() { fHasFingerprint = false; }

 protected:
  void SetVisible(bool aValue) { fVisible = aValue; }
  void SetDefaultCategory(bool aValue) { fIsDefaultCategory = aValue; }
  void Include(TCategoryFlag aFlag) { fProperties.Include(aFlag); }
  void Exclude(TCategoryFlag aFlag) { fProperties.Exclude(aFlag); }

 private:
  TAbstractCategory* fParent;
  TCategoryList fSubCategories;
  TCategoryManager* fManager;
  TCategoryFlags fProperties;
  uint64_t fLastFingerprint = 0;
  bool fHasFingerprint = false;
  bool fIsDefaultCategory = false;
  bool fVisible = true;
};

class TRootCategory : public TAbstractCategory {
 public:
  using TAbstractCategory::TAbstractCategory;
};

class TVirtualCategory : public TAbstractCategory {
 public:
  TVirtualCategory(TAbstractCategory* aParent, TCategoryManager* aManager);
};

class TExecutableCategory : public TAbstractCategory {
 public:
  TExecutableCategory(TAbstractCategory* aParent, TCategoryManager* aManager);

  int32_t Count() const override { return fCount; }
  void DoExecute(TResultSet& aResultSet, TFontContainer& aFontContainer) override;
  void Calculate(TFontContainer& aFontContainer) override;
  // Whether the glyph belongs here; aStop ends the pass after this glyph.
  virtual bool MatchesGlyph(TGlyphContainer& aGlyph, bool& aStop);
  virtual bool MatchesCharacter(TCharacterContainer& aChar, bool& aStop);

 protected:
  // The visibility of the mode flags, then both passes counted.
  void CountMatches(TFontContainer& aFontContainer);
  int32_t fCount = 0;
};

class TDynamicParentCategory : public TExecutableCategory {
 public:
  TDynamicParentCategory(TAbstractCategory* aParent, TCategoryManager* aManager);
};

class TDynamicChildCategory : public TExecutableCategory {
 public:
  TDynamicChildCategory(TAbstractCategory* aParent, TCategoryManager* aManager);
};

// The combining step of the fingerprints, with wrap-around.
constexpr uint64_t FingerprintMix(uint64_t aHash, uint64_t aValue) {
  return (aHash ^ aValue) * 0x9E3779B97F4A7C15ull;
}
// An object's address as a fingerprint value (null is 0), so a replaced
// object changes the fingerprint even with equal content.
inline uint64_t FingerprintIdentity(const void* aObject) { return uint64_t(reinterpret_cast<uintptr_t>(aObject)); }
// A stored fingerprint is never 0, which means "none".
constexpr uint64_t FingerprintNonZero(uint64_t aValue) { return aValue == 0 ? 1 : aValue; }
// Bob Jenkins' lookup3 hashlittle over the bytes, initial value aInit.
uint32_t HashLittle(const void* aKey, size_t aLength, uint32_t aInit);
// Of the string's UTF-16 code units taken as bytes (two per unit, little-endian).
uint32_t StringHash(const QString& aText);
// ASCII letters without case, every other character by its code: negative,
// zero or positive. Names and folder names compare so whatever the locale.
int CompareTextAscii(const QString& a, const QString& b);

using TCategoryChanged = std::function<void(TCategoryManager* aSender, TAbstractCategory* aCategory)>;
// Reports a category whose recalculation raised; the pass goes on.
using TCategoryFailure = std::function<void(TAbstractCategory* aCategory, const QString& aMessage)>;

class TCategoryManager : public TObjectEx {
  QM_OBJECTEX(TCategoryManager, Exception)

 public:
  TCategoryManager();
  ~TCategoryManager() override;

  TRootCategory* RootItem() const { return fRootItem.get(); }
  TCategoryChanged OnChange;
  TCategoryFailure OnFailure;

  void RecalculateCategories(TFontContainer& aFontContainer, bool aFull);
  uint64_t GetGlyphNamesFingerprint(TFontContainer& aFontContainer);
  uint64_t GetAnchorClassesFingerprint(TFontContainer& aFontContainer);
  uint64_t GetAnchorsDataFingerprint(TFontContainer& aFontContainer);
  uint64_t GetScriptEnumsFingerprint(TFontContainer& aFontContainer);
  // Moves with every edit the document signals: brackets, glyph and
  // character-map edits, glyphs added or removed, another font.
  uint64_t GetDocumentFingerprint(TFontContainer& aFontContainer);
  // Makes the next pass recount every category (after a change outside the
  // document, such as settings the categories read).
  void ForgetFingerprints();
  // Stops a pass between categories when it answers true (set by the caller
  // that runs a pass behind a progress dialog). The categories it did not
  // reach keep their counts and fingerprints.
  std::function<bool()> StopRequested;
  bool LastPassStopped() const { return fLastPassStopped; }

  void Changed(TAbstractCategory* aCategory) {
    if (OnChange) OnChange(this, aCategory);
  }

 private:
  struct TCachedHash {
    uint64_t Token = 0;
    uint64_t Hash = 0;
  };
  uint64_t Cached(TCachedHash& aCache, const std::function<uint64_t()>& aCompute);
  void Visit(TAbstractCategory* aCategory, TFontContainer& aFontContainer, bool aFull);

  std::unique_ptr<TRootCategory> fRootItem;
  uint64_t fCurrentPassToken = 0;
  TCachedHash fGlyphNames;
  TCachedHash fAnchorClasses;
  TCachedHash fAnchorsData;
  TCachedHash fScriptEnums;
  TCachedHash fDocument;
  bool fLastPassStopped = false;
};

}  // namespace qm
