#pragma once
// A document whose own feature set carries the real lookup classes, with
// helpers to build rules, write the set as a table and read tables back.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "document/fontcontainer.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.scripts.h"
#include "layout/otlf.gsub.single.h"

namespace tablerwtest {

using namespace qm;

class TTableDocument {
 public:
  // Glyphs g0 ... g<count-1> and a default master.
  explicit TTableDocument(int32_t aGlyphCount = 40);

  TOpenTypeFeatureSet& Set() { return Font.FeatureSet(); }
  TGlyphClass* ClassOf(std::vector<int> aIds);
  // A lookup of the internal type, named, with no subtable.
  TAbstractFeatureSetLookup* AddLookup(uint8_t aType, const QString& aName = QString());
  // A single substitution lookup with the pairs of one subtable.
  TAbstractFeatureSetLookup* AddSingleSubst(std::vector<std::pair<int, int>> aPairs, const QString& aName = QString());
  // The feature, created, in the script's language (DFLT: the default).
  TOpenTypeFeature* AddFeature(const char* aScript, const char* aLanguage, const char* aFeature,
                               std::vector<TAbstractFeatureSetLookup*> aLookups);

  QByteArray Write();
  QByteArray WriteGDEF();

  TFontContainer Font;
};

// The tables of an sfnt file by tag; empty when the file cannot be read.
QMap<QByteArray, QByteArray> ReadFontTables(const QString& aPath);
int32_t GlyphCountOf(const QMap<QByteArray, QByteArray>& aTables);

// What the font import takes from GDEF before GSUB and GPOS are read: the
// glyphs' types, the mark attachment classes by class number (index 0
// unused) and the mark glyph sets as filter classes, in order.
void ImportGDEF(TTableDocument& aDocument, const QByteArray& aGDEF);

// The fvar table's axes added to the document; unless told otherwise, the
// default master moved to the default location of them all.
void AddFontAxes(TTableDocument& aDocument, const QByteArray& aFvar, bool aDefaultMasterAtOrigin = true);

// A weight axis from 100 to 900 with its default at 400.
TVariationAxis* AddWeightAxis(TTableDocument& aDocument);

// A program's exit code (-1 when it did not end normally or in time) and
// its output, standard error included.
struct TToolRun {
  int ExitCode = -1;
  QString Output;
};
TToolRun RunTool(const QString& aProgram, const QStringList& aArguments);
// Writes the bytes to the file and answers its path; empty on failure.
QString SaveFile(const QString& aPath, const QByteArray& aBytes);

// Reads a GSUB (or GPOS) table into the set.
void ReadTable(TOpenTypeFeatureSet& aSet, const QByteArray& aTable, bool aGPOS);

// "script/lang: feature feature ..." lines and "feature: lookup lookup" lines
// (lookups by their index in the set), in the set's order.
QStringList DescribeScripts(TOpenTypeFeatureSet& aSet);
QStringList DescribeFeatures(TOpenTypeFeatureSet& aSet);

}  // namespace tablerwtest
