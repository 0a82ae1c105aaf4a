#pragma once
// The VOLT writer: a feature set as a VOLT project, or one lookup as VOLT
// lookup definitions. Every subtable becomes a VOLT lookup of its own, and a
// contextual lookup one per rule; a VOLT lookup VOLT cannot hold is left out,
// with its references, and the warnings name it and why. The names the project needs (classes
// unique without regard to case, names without double quotes) live in the
// writer; the set is not changed.
#include <QHash>
#include <QSet>
#include <QString>

#include <map>
#include <utility>
#include <vector>

#include "featurecode/decompiler/decompiler.base.h"

namespace qm {

class TClassDefGlyphs;
class TContextRule;
class TGlyphContainer;
class TGlyphCore;
class TGlyphClass;
class TGlyphClassReferenceList;
class TGSUBSimpleItem;
class TGPOSValueLayers;
class TOpenTypeFeature;
class TOpenTypeFeatureLanguage;
class TOpenTypeFeatureScript;

class TVOLTDecompiler : public TAbstractOpenTypeDecompiler {
  QM_OBJECTEX(TVOLTDecompiler, Exception)

 public:
  TVOLTDecompiler(TOpenTypeFeatureSet* aFeatureSet, const QString& aFontName, const QString& aCopyright);

  // The text between double quotes.
  static QString Quoted(const QString& aText) { return QLatin1Char('"') + aText + QLatin1Char('"'); }
  // The VOLT lookup of subtable aIndex of an ordinary lookup.
  QString SubTableLookupName(TAbstractFeatureSetLookup* aLookup, int32_t aIndex);
  // The definitions of a contextual lookup, or the references to them
  // appended to the current line.
  void WriteContextLookup(TAbstractFeatureSetLookup* aLookup, bool aDefinitions);

 protected:
  void EndSubTable(TAbstractFeatureSetLookup* aLookup, TAbstractFeatureSetLookupSub* aSub, int32_t aIndex) override;
  void BeginSubTable(TAbstractFeatureSetLookup* aLookup, TAbstractFeatureSetLookupSub* aSub, int32_t aIndex) override;
  bool SkipSubTables(TAbstractFeatureSetLookup* aLookup) override;
  bool SkipSubTable(TAbstractFeatureSetLookup* aLookup, int32_t aIndex) override;
  void DecompileSinglePos(TAbstractFeatureSetLookupSub* aSub, int32_t aIndex) override;
  void DecompilePairPos(TAbstractFeatureSetLookupSub* aSub, int32_t aIndex) override;
  void DecompileCursivePos(TAbstractFeatureSetLookupSub* aSub, int32_t aIndex) override;
  void DecompileMarkPos(TAbstractFeatureSetLookupSub* aSub, int32_t aIndex) override;
  void DecompileContextPos(TAbstractFeatureSetLookupSub*, int32_t) override {}
  void DecompileAlternateSubst(TAbstractFeatureSetLookupSub* aSub, int32_t aIndex) override;
  void DecompileSimpleSubst(TAbstractFeatureSetLookupSub* aSub, int32_t aIndex) override;
  void DecompileContextSubst(TAbstractFeatureSetLookupSub* aSub, int32_t aIndex) override {
    DecompileContextPos(aSub, aIndex);
  }
  void DecompileReverseChainSubst(TAbstractFeatureSetLookupSub* aSub, int32_t aIndex) override;
  void WriteFeatureSet() override;

 private:
  // A name as the project writes it: one without a double quote stays.
  QString Name(const QString& aName, const QString& aKind);
  QString GroupName(const TGlyphClass* aClass);
  // The glyph's name as an anchor definition writes it, unquoted.
  QString AnchorGlyphName(const TGlyphCore* aGlyph);
  // A lookup name unique without regard to case and starting with a letter.
  QString UniqueLookupName(const void* aKey, int32_t aIndex, const QString& aName);
  void WriteLookupFlags(TAbstractFeatureSetLookup* aLookup);
  void WriteClassRef(const TGlyphClass* aClass);
  void WriteClassRefs(const TGlyphClassReferenceList& aList);
  // A context side's class: VOLT has no class 0, so it is the ENUM of the
  // glyphs aClassDef, that side's ClassDef, leaves out.
  void WriteContextClassRef(const TGlyphClass* aClass, const TClassDefGlyphs& aClassDef);
  void WriteValue(const TGPOSValueLayers& aLayers);
  // The VOLT lookups of a contextual lookup: each one's rules, its name,
  // and why it is left out (empty when it is written).
  struct TContextGroup {
    QString Name;
    std::vector<const TContextRule*> Rules;
    QString Problem;
  };
  std::vector<TContextGroup> PlanContextLookup(TAbstractFeatureSetLookup* aLookup);
  QString CalledLookupProblem(const TContextRule* aRule);
  // Why the subtable cannot be a VOLT lookup; empty when it can.
  QString SubTableProblem(TAbstractFeatureSetLookup* aLookup, int32_t aIndex);
  static bool SubstItemWritable(const TGSUBSimpleItem* aItem);
  void LeftOut(const QString& aName, const QString& aProblem);
  void WriteGlyphs();
  void WriteScripts();
  void WriteScript(TOpenTypeFeatureScript* aScript);
  void WriteLangSys(TOpenTypeFeatureLanguage* aLanguage, const QString& aName, const QString& aTag);
  void WriteFeature(TOpenTypeFeature* aFeature);
  void WriteGroups();
  void WriteLookups();
  void WriteAnchors();

  int32_t fSubIndex = 0;
  QString fCurrentLookup;  // the VOLT lookup being written, for the warnings
  bool fProject = false;  // writing the whole project: class names made unique
  QHash<const TGlyphClass*, QString> fGroupNames;
  std::map<std::pair<const void*, int32_t>, QString> fLookupNames;
  QSet<QString> fLookupNamesTaken;  // lower case
  QHash<QString, QString> fRenamed;  // kind + name: its quote-free name
  QSet<QString> fRenamedTaken;
  QHash<const TGlyphContainer*, QString> fAnchorGlyphNames;  // those written other than the glyph's
  QSet<QString> fAnchorGlyphNamesTaken;
};

}  // namespace qm
