#pragma once
// The glyphs a VOLT project defines (DEF_GLYPH: its own name and id, code
// point, type and component count), each linked to a glyph of the font, for
// the length of one compile.
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "document/glyphcontainer.h"
#include "layout/featureset.objects.h"

namespace qm {

class TVOLTLinkerEntry : public TAbstractFeatureSetObject {
  QM_FEATURESET_OBJECT(TVOLTLinkerEntry)

 public:
  using TAbstractFeatureSetObject::TAbstractFeatureSetObject;

  bool IsLigatureGlyph() const { return VoltType == TGlyphOpenTypeType::gotLigature; }
  bool IsMarkGlyph() const { return VoltType == TGlyphOpenTypeType::gotMark; }

  TGlyphContainer* Glyph = nullptr;  // not owned
  int32_t VoltGlyphId = 0;
  QString VoltName;
  int32_t VoltUnicode = 0;
  TGlyphOpenTypeType VoltType = TGlyphOpenTypeType::gotUnassigned;
  int32_t Components = 0;
};

using TVOLTLinkerReferenceList = std::vector<TVOLTLinkerEntry*>;

class TVOLTLinkerData {
 public:
  int32_t Count() const { return int32_t(fItems.size()); }
  TVOLTLinkerEntry* Items(int32_t aIndex) const { return fItems.at(size_t(aIndex)).get(); }
  TVOLTLinkerEntry* Add(std::unique_ptr<TVOLTLinkerEntry> aEntry);

  // The first of the name in list order, letter case counting.
  bool FindByVoltName(const QString& aName, TVOLTLinkerEntry*& aEntry) const;
  // The entries from the first name to the last in glyph-id order, both
  // included; false (nothing added) when the first is not defined or the
  // last does not stand at or after it.
  bool GetRange(const QString& aFirst, const QString& aLast, TVOLTLinkerReferenceList& aList);
  bool GetRange(const QString& aFirst, const QString& aLast, QStringList& aNames);
  // The first entry linked to the glyph answers; false without one.
  bool IsGlyphLigatureGlyph(const TGlyphContainer* aGlyph) const;
  bool IsGlyphMarkGlyph(const TGlyphContainer* aGlyph) const;
  bool IsGlyphMarkGlyphByFontName(const QString& aName) const;
  bool IsGlyphMarkGlyphByVoltName(const QString& aName) const;
  // Once: entries added later stay at the end.
  void SortByGlyphId();

 private:
  const TVOLTLinkerEntry* FindByGlyph(const TGlyphContainer* aGlyph) const;
  std::vector<std::unique_ptr<TVOLTLinkerEntry>> fItems;
  bool fSortedByGlyphId = false;
};

}  // namespace qm
