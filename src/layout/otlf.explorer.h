#pragma once
// The explorer tree: where a glyph or a glyph class is used in the layout
// features. The root, given a search text, finds the classes that hold the
// glyph and every lookup, subtable and rule that names the glyph or the
// class; the rule leaves are made by the subtables, which know their rules.
// Nodes refer to model objects without owning them: rebuild the tree after
// the feature set changes.
#include <QString>

#include <memory>
#include <vector>

#include "foundation/utils.exceptions.h"

namespace qm {

class TAbstractFeatureSetLookup;
class TAbstractFeatureSetLookupSub;
class TAbstractFeatureSetObject;
class TFontCore;
class TGPOSPair;
class TGPOSSingle;
class TGSUBSimpleItem;
class TGlyphClass;
class TGlyphClassReferenceList;
class TGlyphCore;
class TOpenTypeFeatureSet;
class TOTLFExplorerGroup;

class TOTLFExplorerBase : public TObjectEx {
  QM_OBJECTEX(TOTLFExplorerBase, Exception)

 public:
  explicit TOTLFExplorerBase(TOTLFExplorerGroup* aParent) : fParent(aParent) {}

  TOTLFExplorerGroup* Parent() const { return fParent; }

  virtual QString DisplayName() const = 0;
  // A leaf is never empty; a group is empty when no leaf lies below it.
  virtual bool IsEmpty() const { return false; }
  virtual void RemoveUnused() {}
  // -1: no icon.
  virtual int32_t GetIcon() const { return -1; }

 private:
  TOTLFExplorerGroup* fParent;  // not owned
};

// An owning list of nodes.
class TOTLFExplorerBases {
 public:
  int32_t Count() const { return int32_t(fItems.size()); }
  TOTLFExplorerBase* Items(int32_t aIndex) const;
  TOTLFExplorerBase* operator[](int32_t aIndex) const { return Items(aIndex); }
  // Takes ownership; answers the node.
  template <class T>
  T* Add(std::unique_ptr<T> aNode) {
    T* node = aNode.get();
    fItems.push_back(std::move(aNode));
    return node;
  }
  void Delete(int32_t aIndex);
  void Clear() { fItems.clear(); }

 private:
  std::vector<std::unique_ptr<TOTLFExplorerBase>> fItems;
};

class TOTLFExplorerInfo : public TOTLFExplorerBase {
  QM_OBJECTEX(TOTLFExplorerInfo, Exception)

 public:
  TOTLFExplorerInfo(TOTLFExplorerGroup* aParent, const QString& aInfo) : TOTLFExplorerBase(aParent), fInfo(aInfo) {}
  const QString& Info() const { return fInfo; }
  QString DisplayName() const override { return QStringLiteral("Info: ") + fInfo; }

 private:
  QString fInfo;
};

class TOTLFExplorerClass : public TOTLFExplorerBase {
  QM_OBJECTEX(TOTLFExplorerClass, Exception)

 public:
  TOTLFExplorerClass(TOTLFExplorerGroup* aParent, TGlyphClass* aGlyphClass)
      : TOTLFExplorerBase(aParent), fGlyphClass(aGlyphClass) {}
  TGlyphClass* GlyphClass() const { return fGlyphClass; }
  QString DisplayName() const override;

 private:
  TGlyphClass* fGlyphClass;  // not owned
};

// The base of the rule leaves.
class TOTLFExplorerAction : public TOTLFExplorerBase {
  QM_OBJECTEX(TOTLFExplorerAction, Exception)

 public:
  using TOTLFExplorerBase::TOTLFExplorerBase;
};

class TOTLFExplorerGSUBSimple : public TOTLFExplorerAction {
  QM_OBJECTEX(TOTLFExplorerGSUBSimple, Exception)

 public:
  TOTLFExplorerGSUBSimple(TOTLFExplorerGroup* aParent, TGSUBSimpleItem* aItem)
      : TOTLFExplorerAction(aParent), fGSUBSimple(aItem) {}
  TGSUBSimpleItem* GSUBSimple() const { return fGSUBSimple; }
  // "input -> output".
  QString DisplayName() const override;

 private:
  TGSUBSimpleItem* fGSUBSimple;  // not owned
};

class TOTLFExplorerGPOSPair : public TOTLFExplorerAction {
  QM_OBJECTEX(TOTLFExplorerGPOSPair, Exception)

 public:
  TOTLFExplorerGPOSPair(TOTLFExplorerGroup* aParent, TGPOSPair* aPair) : TOTLFExplorerAction(aParent), fGPOSPair(aPair) {}
  TGPOSPair* GPOSPair() const { return fGPOSPair; }
  // "first second - value1 value2", the values of the default master.
  QString DisplayName() const override;

 private:
  TGPOSPair* fGPOSPair;  // not owned
};

class TOTLFExplorerGPOSSingle : public TOTLFExplorerAction {
  QM_OBJECTEX(TOTLFExplorerGPOSSingle, Exception)

 public:
  TOTLFExplorerGPOSSingle(TOTLFExplorerGroup* aParent, TGPOSSingle* aSingle)
      : TOTLFExplorerAction(aParent), fGPOSSingle(aSingle) {}
  TGPOSSingle* GPOSSingle() const { return fGPOSSingle; }
  // "class - value", the value of the default master.
  QString DisplayName() const override;

 private:
  TGPOSSingle* fGPOSSingle;  // not owned
};

// A rule of a contextual lookup with the three class sequences it matches;
// the rule itself is kept as the object the context subtables own.
class TOTLFExplorerContextRule : public TOTLFExplorerAction {
  QM_OBJECTEX(TOTLFExplorerContextRule, Exception)

 public:
  TOTLFExplorerContextRule(TOTLFExplorerGroup* aParent, TAbstractFeatureSetObject* aRule,
                           const TGlyphClassReferenceList* aBackTrack, const TGlyphClassReferenceList* aInput,
                           const TGlyphClassReferenceList* aLookAhead)
      : TOTLFExplorerAction(aParent), fContextRule(aRule), fBackTrack(aBackTrack), fInput(aInput), fLookAhead(aLookAhead) {}
  TAbstractFeatureSetObject* ContextRule() const { return fContextRule; }
  // "rule -> Backtrack: ... Input: ... Lookahead: ...", the backtrack
  // classes nearest first.
  QString DisplayName() const override;

 private:
  TAbstractFeatureSetObject* fContextRule;     // not owned
  const TGlyphClassReferenceList* fBackTrack;  // not owned, may be nil
  const TGlyphClassReferenceList* fInput;      // not owned, may be nil
  const TGlyphClassReferenceList* fLookAhead;  // not owned, may be nil
};

// A matching class of an attachment rule, on the base side (first) or on
// the mark side (second).
class TOTLFExplorerGPOSXXX : public TOTLFExplorerAction {
  QM_OBJECTEX(TOTLFExplorerGPOSXXX, Exception)

 public:
  using TOTLFExplorerAction::TOTLFExplorerAction;
  // "... - second" when a second class is set, else "first - ...", else "".
  QString DisplayName() const override;

  TGlyphClass* GlyphClassFirst = nullptr;   // not owned
  TGlyphCore* GlyphFirst = nullptr;    // not owned
  TGlyphClass* GlyphClassSecond = nullptr;  // not owned
  TGlyphCore* GlyphSecond = nullptr;   // not owned
};

class TOTLFExplorerGroup : public TOTLFExplorerBase {
  QM_OBJECTEX(TOTLFExplorerGroup, Exception)

 public:
  TOTLFExplorerGroup(TFontCore* aFontContainer, TOpenTypeFeatureSet* aFeatureSet, TOTLFExplorerGroup* aParent)
      : TOTLFExplorerBase(aParent), fFontContainer(aFontContainer), fFeatureSet(aFeatureSet) {}

  TOTLFExplorerBases& Items() { return fItems; }
  const TOTLFExplorerBases& Items() const { return fItems; }
  TFontCore* FontContainer() const { return fFontContainer; }
  TOpenTypeFeatureSet* FeatureSet() const { return fFeatureSet; }

  void Clear() { fItems.Clear(); }
  bool IsEmpty() const override;
  // Frees every child under which no leaf lies, from the last to the first.
  void RemoveUnused() override;

 private:
  TOTLFExplorerBases fItems;
  TFontCore* fFontContainer;     // not owned
  TOpenTypeFeatureSet* fFeatureSet;  // not owned
};

class TOTLFExplorerClasses : public TOTLFExplorerGroup {
  QM_OBJECTEX(TOTLFExplorerClasses, Exception)

 public:
  using TOTLFExplorerGroup::TOTLFExplorerGroup;
  QString DisplayName() const override { return QStringLiteral("Glyph Classes"); }
  // One class node for each class that holds the glyph, single-glyph
  // classes left out.
  void Find(TGlyphCore* aGlyph);
};

class TOTLFExplorerLookupSub : public TOTLFExplorerGroup {
  QM_OBJECTEX(TOTLFExplorerLookupSub, Exception)

 public:
  TOTLFExplorerLookupSub(TFontCore* aFontContainer, TOpenTypeFeatureSet* aFeatureSet, TOTLFExplorerGroup* aParent,
                         TAbstractFeatureSetLookupSub* aLookupSub)
      : TOTLFExplorerGroup(aFontContainer, aFeatureSet, aParent), fLookupSub(aLookupSub) {}
  TAbstractFeatureSetLookupSub* LookupSub() const { return fLookupSub; }
  QString DisplayName() const override;
  // The subtable adds a leaf for every rule naming the glyph or the class;
  // either may be nil.
  void Find(TGlyphCore* aGlyph, TGlyphClass* aGlyphClass);

 private:
  TAbstractFeatureSetLookupSub* fLookupSub;  // not owned
};

class TOTLFExplorerLookup : public TOTLFExplorerGroup {
  QM_OBJECTEX(TOTLFExplorerLookup, Exception)

 public:
  TOTLFExplorerLookup(TFontCore* aFontContainer, TOpenTypeFeatureSet* aFeatureSet, TOTLFExplorerGroup* aParent,
                      TAbstractFeatureSetLookup* aLookup)
      : TOTLFExplorerGroup(aFontContainer, aFeatureSet, aParent), fLookup(aLookup) {}
  TAbstractFeatureSetLookup* Lookup() const { return fLookup; }
  QString DisplayName() const override;
  // The icon of the lookup's type.
  int32_t GetIcon() const override;
  // One subtable node per subtable.
  void Find(TGlyphCore* aGlyph, TGlyphClass* aGlyphClass);

 private:
  TAbstractFeatureSetLookup* fLookup;  // not owned
};

class TOTLFExplorerLookups : public TOTLFExplorerGroup {
  QM_OBJECTEX(TOTLFExplorerLookups, Exception)

 public:
  using TOTLFExplorerGroup::TOTLFExplorerGroup;
  QString DisplayName() const override { return QStringLiteral("Lookups"); }
  // One lookup node per lookup of the feature set, in its order.
  void Find(TGlyphCore* aGlyph, TGlyphClass* aGlyphClass);
};

class TOTLFExplorerRoot : public TOTLFExplorerGroup {
  QM_OBJECTEX(TOTLFExplorerRoot, Exception)

 public:
  TOTLFExplorerRoot(TFontCore* aFontContainer, TOpenTypeFeatureSet* aFeatureSet)
      : TOTLFExplorerGroup(aFontContainer, aFeatureSet, nullptr) {}

  const QString& SearchString() const { return fSearchString; }
  // Kept without leading and trailing blanks and control characters.
  void SetSearchString(const QString& aText);
  QString DisplayName() const override { return QStringLiteral("Root"); }
  // Rebuilds the tree for the search string: a glyph name, or "@" and a
  // class name; a single info node when nothing uses what was named.
  void Update();

 private:
  QString fSearchString;
};

}  // namespace qm
