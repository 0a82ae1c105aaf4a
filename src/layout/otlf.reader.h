#pragma once
// Reads a binary GSUB or GPOS table into the feature set: scripts with their
// language systems, features with their parameters, lookups (each lookup
// class reads its own subtables) and feature variations. A font's GSUB is
// read before its GPOS into the same set, so the second table's feature
// indexes count behind the first one's features and scripts present in
// both become one script.
//
// Damaged parts are dropped where the table stays usable: a subtable that
// cannot be read leaves its lookup, a lookup that cannot be read leaves an
// empty place in the LookupList (features naming it lose it), and every such
// drop is reported to the warning collector with its place. Lookups of a
// type without a class keep their bytes and are written back unchanged.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "fontdata/otspec.features.h"
#include "foundation/classes.streams.h"
#include "foundation/utils.exceptions.h"
#include "layout/featureset.h"

namespace qm {

class TAbstractFeatureSetLookup;
class TOpenTypeFeature;
class TOpenTypeFeatureLanguage;
class TOpenTypeFeatureScript;
class TOpenTypeFeatureVariation;

// One Lookup table met in the LookupList: its stream position and the model
// lookup made from it (none when it could not be read).
struct TReaderLookup {
  int64_t Offset = 0;
  TAbstractFeatureSetLookup* Lookup = nullptr;  // owned by the feature set
};

class TOpenTypeFeatureSetReader : public TObjectEx {
  QM_OBJECTEX(TOpenTypeFeatureSetReader, Exception)

 public:
  // Called for every warning; setting aContinue to false ends the read with
  // an exception carrying the message.
  using TOnWarning = std::function<void(const QString& aMsg, bool& aContinue)>;

  explicit TOpenTypeFeatureSetReader(TOpenTypeFeatureSet* aFeatureSet);
  ~TOpenTypeFeatureSetReader() override;

  // One table from the stream's position to its end. A table of major
  // version 2 or more is skipped.
  void LoadFromStream(TStream& aStream);
  void SetOnWarning(TOnWarning aOnWarning) { fOnWarning = std::move(aOnWarning); }
  const std::vector<TReaderLookup>& ReaderLookups() const { return fLookupList; }

  // The stand-in tag of a record with an empty tag: its index padded on the
  // left with "_" to four characters ("___7", "__12").
  static QString MakeIndexTag(int32_t aIndex);

 protected:
  // The lookup class of a lookup type of this table; the table's unknown
  // lookup class for types without one.
  virtual TOpenTypeFeatureSet::TLookupFactory GetLookupClass(uint16_t aType) const = 0;
  // "GSUB" or "GPOS", for messages.
  virtual QString TableName() const = 0;

  virtual void ReadLangSys(TStream& aStream, TOpenTypeFeatureLanguage* aLanguage);
  virtual void ReadScriptList(TStream& aStream);
  virtual void ReadScript(TStream& aStream, TOpenTypeFeatureScript* aScript);
  virtual void ReadFeatureList(TStream& aStream);
  virtual void ReadFeature(TStream& aStream, TOpenTypeFeature* aFeature);
  virtual void ReadLookupList(TStream& aStream);
  virtual void ReadLookup(TStream& aStream);
  virtual void ReadFeatureVariations(TStream& aStream);
  virtual void ReadConditionSet(TStream& aStream, TOpenTypeFeatureVariation* aVariation);
  // The bytes of the subtables of a lookup the model cannot hold unchanged,
  // each one whole subtable of the type set in aKeptType; the lookup then
  // keeps them as a lookup without a class of its type. Nothing for a
  // lookup read into the model.
  virtual std::vector<QByteArray> SubTablesKeptAsBytes(TStream& aStream, int64_t aLookupStart, uint16_t aType,
                                                       const std::vector<uint16_t>& aOffsets, uint16_t& aKeptType);
  virtual void ReadFeatureTableSubstitution(TStream& aStream, TOpenTypeFeatureVariation* aVariation);

  // To the warning collector and the handler.
  void Warning(const QString& aMsg);

  TOpenTypeFeatureSet* fFeatureSet;  // not owned
  int32_t fFeatureOffset = 0;
  bool fScriptLangCheck = false;
  TOnWarning fOnWarning;
  std::vector<TReaderLookup> fLookupList;

 private:
  // A feature by its index in this table; nullptr when there is none.
  TOpenTypeFeature* TableFeature(int64_t aIndex) const;
  void MergeScript(TOpenTypeFeatureScript* aExisting, TOpenTypeFeatureScript* aNew, int64_t aPosition);
};

class TGSUBOpenTypeFeatureSetReader : public TOpenTypeFeatureSetReader {
 public:
  using TOpenTypeFeatureSetReader::TOpenTypeFeatureSetReader;

 protected:
  TOpenTypeFeatureSet::TLookupFactory GetLookupClass(uint16_t aType) const override {
    return fFeatureSet->GetGSUBLookupType(aType);
  }
  QString TableName() const override { return QStringLiteral("GSUB"); }
};

class TGPOSOpenTypeFeatureSetReader : public TOpenTypeFeatureSetReader {
 public:
  using TOpenTypeFeatureSetReader::TOpenTypeFeatureSetReader;

 protected:
  TOpenTypeFeatureSet::TLookupFactory GetLookupClass(uint16_t aType) const override {
    return fFeatureSet->GetGPOSLookupType(aType);
  }
  QString TableName() const override { return QStringLiteral("GPOS"); }
  // A cursive lookup (also behind Extension subtables) that gives a glyph
  // another entry or exit anchor than an earlier cursive lookup, or than
  // another of its own subtables, keeps its subtables' bytes: the font's one
  // cursive class would hold only one of them. With anchors that name the
  // item variation store (which the export builds anew) it is read into the
  // model with a warning instead.
  std::vector<QByteArray> SubTablesKeptAsBytes(TStream& aStream, int64_t aLookupStart, uint16_t aType,
                                               const std::vector<uint16_t>& aOffsets, uint16_t& aKeptType) override;

 private:
  // The cursive anchors read into the model so far, by glyph id and side
  // (true: entry), as ScanCursiveSubTable keys them.
  std::map<std::pair<uint16_t, bool>, QByteArray> fCursiveAnchors;
};

}  // namespace qm
