#pragma once
// The placement rules of the anchor data file's "placement" object: which
// rule places which anchor on which glyphs (selectors, mark groups,
// priorities), the strategy parameters with their typed reads, and the
// choice of a rule for a glyph and anchor class.
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

#include "fontdata/fontdata.scripttags.h"

namespace qm {

class TJsonValue;

// The parameters of one strategy; keys compare ignoring ASCII case.
class TSAParams {
 public:
  void SetValue(const QString& aKey, const QString& aValue);
  bool Has(const QString& aKey) const { return IndexOf(aKey) >= 0; }
  QString AsString(const QString& aKey, const QString& aDefault) const;
  double AsNumber(const QString& aKey, double aDefault) const;
  bool AsBool(const QString& aKey, bool aDefault) const;
  // A size: font units, or "S" units of a 2048-unit em scaled to aUnitsPerEm.
  int32_t AsScaled(const QString& aKey, int32_t aUnitsPerEm, int32_t aDefault) const;
  QString Strategy() const { return AsString(QStringLiteral("strategy"), QString()); }
  const QStringList& Keys() const { return fKeys; }

 private:
  int IndexOf(const QString& aKey) const;
  QStringList fKeys;
  QStringList fValues;
};

class TSARule {
 public:
  std::vector<std::unique_ptr<TSAParams>> fParamsOwned;
  QString Id;
  QString Role;
  QString AnchorClass;
  int32_t Priority = 0;
  QString MarkGroup;
  std::vector<int32_t> SelCodePoints;
  QStringList SelNames;
  QStringList SelCategories;
  QStringList SelScripts;
  TSAParams* X = nullptr;
  TSAParams* Y = nullptr;
  TSAParams* Stack = nullptr;
  QString FallbackX;
  QString FallbackY;
  QString FallbackMetric;
  bool FallbackReport = false;
  QString Note;

  int Specificity() const;
  QString Describe() const;
};

class TSAMarkGroup {
 public:
  QString Name;
  QString AnchorClass;
  std::vector<int32_t> CodePoints;
  std::vector<int32_t> ExcludeCodePoints;
  QStringList Names;
  QStringList ExcludeNames;

  bool Contains(int32_t aCodePoint, const QString& aGlyphName) const;
};

class TSAPlacementRules {
 public:
  TSAPlacementRules();
  ~TSAPlacementRules();
  TSAPlacementRules(const TSAPlacementRules&) = delete;
  TSAPlacementRules& operator=(const TSAPlacementRules&) = delete;

  void Clear();
  bool LoadFromFile(const QString& aFileName);
  bool LoadFromJson(const QString& aJson);
  bool LoadFromRoot(const TJsonValue& aRoot);

  int RuleCount() const { return int(fRules.size()); }
  // Raises EListError outside 0..RuleCount-1.
  const TSARule& Rules(int aIndex) const;
  const QStringList& Errors() const { return fErrors; }
  int32_t SnapThreshold() const { return fSnapThreshold; }
  int32_t ConstantBase() const { return fConstantBase; }
  bool Loaded() const { return fLoaded; }

  // Highest priority, then highest specificity, then the last in the file.
  const TSARule* Find(int32_t aCodePoint, const QString& aGlyphName, const QString& aCategory,
                      TOpenTypeScriptTag aScript, const QString& aAnchorClass, bool aIsMark) const;
  QStringList ExplicitClasses(int32_t aCodePoint, const QString& aGlyphName) const;
  QStringList MarkClassesFor(int32_t aCodePoint, const QString& aGlyphName) const;
  bool InAnyMarkGroup(int32_t aCodePoint, const QString& aGlyphName) const;
  const TSAMarkGroup* GroupOf(const QString& aName) const;

 private:
  void AddError(const QString& aLine) { fErrors.append(aLine); }
  void ParseMarkGroups(const TJsonValue& aObject);
  void ParseRule(const TJsonValue& aElement, int aIndex);

  std::vector<std::unique_ptr<TSARule>> fRules;
  QHash<QString, std::shared_ptr<TSAMarkGroup>> fGroups;
  QStringList fErrors;
  int32_t fSnapThreshold = 20;
  int32_t fConstantBase = 2048;
  bool fLoaded = false;
};

}  // namespace qm
