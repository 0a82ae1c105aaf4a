#pragma once
// A small document with named glyphs and a feature set over it, and a test
// lookup family whose subtables hold plain rules of glyph classes, so the
// lookup, subtable and list machinery can be driven without real lookup types.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

#include "document/fontcontainer.h"
#include "fontdata/fontdata.streams.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/otlf.gpos.values.h"
#include "layout/otlf.tableoptimizer.h"
#include "support/fontdatasuite.h"

namespace qm {
class TBaseLayer;
class TTableOptimizer;
class TGlyphRun;
class TScriptSegment;
}  // namespace qm

namespace layouttest {

using namespace qm;

// A rule subtable: each rule is one glyph class; ItemCount is the number of
// rules, FullItemCount the number of glyphs (or what the test sets).
class TTestSubTable : public TAbstractFeatureSetLookupSub {
  QM_FEATURESET_OBJECT(TTestSubTable)

 public:
  using TAbstractFeatureSetLookupSub::TAbstractFeatureSetLookupSub;

  std::vector<TGlyphClass*> Rules;
  int32_t FixedItemCount = -2;      // -2: the rule count
  int32_t FixedFullItemCount = -2;  // -2: the glyph count
  QByteArray ExtraData;             // written as the extra-data block
  int32_t SplitAt = 0;              // PrepareForSave splits off rules from here
  std::vector<QString>* Journal = nullptr;
  bool ApplyAnswer = false;

  bool GetEmpty() const override { return Rules.empty(); }
  int32_t GetItemCount() const override { return FixedItemCount != -2 ? FixedItemCount : int32_t(Rules.size()); }
  int32_t GetFullItemCount() const override {
    if (FixedFullItemCount != -2) return FixedFullItemCount;
    int32_t glyphs = 0;
    for (const TGlyphClass* c : Rules) glyphs += c->GlyphCount();
    return glyphs;
  }
  void BreakClass(TGlyphClass* aClass) override;
  void RemoveClass(TGlyphClass* aClass) override {
    std::erase(Rules, aClass);
  }
  void ReferenceClasses(bool) override {
    for (TGlyphClass* c : Rules) c->Reference();
  }
  bool Matches(const TAbstractFeatureSetLookupSub* aOther) const override {
    const auto* other = dynamic_cast<const TTestSubTable*>(aOther);
    return other && other->Rules == Rules;
  }
  void AssignQM14(const TAbstractFeatureSetObject* aSource) override {
    TAbstractFeatureSetLookupSub::AssignQM14(aSource);
    if (const auto* source = dynamic_cast<const TTestSubTable*>(aSource)) {
      Rules.clear();
      for (TGlyphClass* c : source->Rules) Rules.push_back(FeatureSet()->GlyphClasses().GetClass(c));
    }
  }
  void SaveInternalData(TStream& aStream) override {
    TAbstractFeatureSetLookupSub::SaveInternalData(aStream);
    if (!ExtraData.isEmpty()) aStream.WriteBuffer(ExtraData.constData(), ExtraData.size());
  }
  void SaveToProjectStreamQM14(TStream& aStream) override {
    TAbstractFeatureSetLookupSub::SaveToProjectStreamQM14(aStream);
    WriteInt32(aStream, int32_t(Rules.size()));
    for (TGlyphClass* c : Rules) WriteInt32(aStream, c->Id234());
  }
  void LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) override {
    TAbstractFeatureSetLookupSub::LoadFromProjectStreamQM13(aStream, aVersion);
    Rules.clear();
    const int32_t count = ReadCheckedCount(aStream, 4, "rule");
    for (int32_t i = 0; i < count; ++i) Rules.push_back(FeatureSet()->GlyphClasses().GetItem(ReadInt32(aStream)));
  }
  void SaveToUndoStream(TStream& aStream) override { WriteInt32(aStream, int32_t(Rules.size())); }
  void LoadFromUndoStream(TStream& aStream) override {
    if (Journal) Journal->push_back(Name() + QStringLiteral(" undo %1").arg(ReadInt32(aStream)));
  }
  void ResolveLookupReferences(TLookupList*) override {
    if (Journal) Journal->push_back(Name() + QStringLiteral(" resolve"));
  }
  void PrepareForSave() override;
  void PrepareForFontSave() override {
    if (Journal) Journal->push_back(Name() + QStringLiteral(" font save"));
  }
  bool ApplyAt(TScriptSegment*, int32_t, int32_t) override { return ApplyAnswer; }
};

// A lookup of any internal type whose subtables are TTestSubTable; it
// counts the lookups its rules call through CalledLookups.
class TTestLookup : public TAbstractFeatureSetLookup {
  QM_FEATURESET_OBJECT(TTestLookup)

 public:
  TTestLookup(TOpenTypeFeatureSet* aFeatureSet, uint8_t aType) : TAbstractFeatureSetLookup(aFeatureSet), fType(aType) {}
  uint8_t GetInternalLookupType() const override { return fType; }
  TAbstractFeatureSetLookupSub* NewSubTable() override { return new TTestSubTable(FeatureSet(), this); }
  void RemoveLookup(TAbstractFeatureSetLookup* aLookup) override { std::erase(CalledLookups, aLookup); }

  TTestSubTable* Sub(int32_t aIndex) const { return static_cast<TTestSubTable*>(SubTables().Items(aIndex)); }
  std::vector<TAbstractFeatureSetLookup*> CalledLookups;

 private:
  uint8_t fType;
};

// A lookup without a subtable class.
class TBareLookup : public TAbstractFeatureSetLookup {
  QM_FEATURESET_OBJECT(TBareLookup)

 public:
  using TAbstractFeatureSetLookup::TAbstractFeatureSetLookup;
  uint8_t GetInternalLookupType() const override { return 14; }
};

// Registers TTestLookup for every internal type number of both tables.
void RegisterTestLookups(TOpenTypeFeatureSet& aSet);

class TLayoutDocument {
 public:
  // Glyphs g0 ... g<count-1>.
  explicit TLayoutDocument(int32_t aGlyphCount = 20);
  ~TLayoutDocument();

  TGlyphContainer* Glyph(int32_t aIndex) const { return Font.Items(aIndex); }
  TGlyphClassList& Classes() const { return Set->GlyphClasses(); }
  // A class of the given source holding the glyphs of the ids, appended.
  TGlyphClass* AddClass(const QString& aName, std::initializer_list<int> aGlyphIds,
                        TGlyphClassSource aSource = TGlyphClassSource::gcsUser);
  TTestLookup* AddLookup(uint8_t aType, const QString& aName = QString());

  // Marks glyphs as pending deletion for its lifetime, inside a document
  // update that never reaches the deletion itself.
  class TPendingDeletion {
   public:
    TPendingDeletion(TLayoutDocument& aDocument, std::initializer_list<int> aGlyphIds);
    ~TPendingDeletion();

   private:
    TLayoutDocument& fDocument;
    std::vector<int> fGlyphIds;
  };

  TFontContainer Font;
  std::unique_ptr<TOpenTypeFeatureSet> Set;
};

// Suites whose tests shape text: the reference data (Unicode data, the
// shaping plans) is set up once per suite.
using TFontDataSuite = qmtest::FontDataSuite;

// Glyphs of the names appended to the font inside one update: those named
// in aMarks are marks, the others bases.
void AddNamedGlyphs(TFontContainer& aFont, std::initializer_list<const char*> aNames,
                    std::initializer_list<const char*> aMarks);
// The glyph of the name; a test failure and null without one.
TGlyphContainer* GlyphNamed(const TFontContainer& aFont, const QString& aName);
// A started segment of the glyphs named (separated by spaces) whose trace
// stands inside the feature, a lookup and a subtable; staged, the shaper's
// lookup context is active for every glyph.
TScriptSegment* AddSegment(TGlyphRun& aRun, const TFontContainer& aFont, const QString& aNames, const char* aFeature,
                           bool aStaged, TBaseLayer* aLayer = nullptr);
// The segment's glyph names separated by spaces.
QString GlyphNames(const TScriptSegment& aSegment);

// Runs a script of tests/fixtures with the system Python, aInput as lines
// on its standard input, and answers its output lines; nothing when Python,
// the script or fontTools is missing. A script that fails otherwise is a
// test failure and answers an empty list.
std::optional<QStringList> RunFixtureOracle(const QString& aScript, const QStringList& aArguments,
                                            const QStringList& aInput = {});

// The packer entry that found its bytes equal to an earlier one's: it must
// hold none of its own children any more (they were freed), compare equal to
// the first both ways, and write the first one's bytes. Checks that, with
// aFirstChildren children on the first entry, and answers what the shared
// entry writes alone (empty, after a test failure, when there is none).
QByteArray SharedEntryBytes(const TTableOptimizer& aOptimizer, size_t aFirstChildren);

// A subtable's bytes as the writer lays them out, and read back.
inline QByteArray Written(TAbstractFeatureSetLookupSub* aSub) {
  TMemoryStream stream;
  TTableOptimizer optimizer(&stream);
  aSub->SaveToFontStream(stream, &optimizer);
  optimizer.ProcessAll(stream);
  return stream.Bytes();
}

template <class Sub>
void Read(Sub* aSub, const QByteArray& aBytes) {
  TMemoryStream stream(aBytes);
  aSub->LoadFromFontStream(stream);
}

// Big-endian 16-bit words, and the one at aAt.
inline QByteArray Words(std::initializer_list<int> aWords) {
  QByteArray bytes;
  for (int w : aWords) {
    bytes += char((w >> 8) & 0xFF);
    bytes += char(w & 0xFF);
  }
  return bytes;
}
inline int WordAt(const QByteArray& aBytes, int aAt) { return (uint8_t(aBytes[aAt]) << 8) | uint8_t(aBytes[aAt + 1]); }

// A value record of placements and advances.
inline TOTGPOSValue Value(int xp, int yp, int xa, int ya) {
  TOTGPOSValue v;
  v.XPlacement = int16_t(xp);
  v.YPlacement = int16_t(yp);
  v.XAdvance = int16_t(xa);
  v.YAdvance = int16_t(ya);
  return v;
}

// The texts of a list of ASCII strings.
inline QStringList L(std::initializer_list<const char*> aItems) {
  QStringList list;
  for (const char* item : aItems) list << QString::fromLatin1(item);
  return list;
}

}  // namespace layouttest
