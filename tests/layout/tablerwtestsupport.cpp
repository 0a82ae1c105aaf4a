/*
 * Builds small fonts in memory and moves their layout rules to and from binary tables. A
 * TTableDocument holds a font, and its helpers fill the font's feature set from the bottom up:
 * classes go into lookups, lookups into features. The write methods turn that set into bytes. The
 * free functions go the other way, splitting a font file into tables, loading axes and GDEF, then
 * reading GSUB or GPOS into a set. Axes and GDEF data belong in the document before the layout
 * table is read.
 */
#include "document/fontcontainer.h"
#include "tablerwtestsupport.h"

#include <QFile>
#include <QProcess>

#include "document/glyphcontainer.h"
#include "fontdata/fontdata.streams.h"
#include "foundation/classes.streams.h"
#include "layout/otlf.common.classdef.h"
#include "layout/otlf.common.coverage.h"
#include "layout/otlf.gsub.simple.h"
#include "layout/otlf.lookuptypes.h"
#include "layout/otlf.reader.h"
#include "variations/variations.axes.h"
#include "variations/variations.masters.h"

namespace tablerwtest {

// Naming happens inside the update bracket along with the adding. The default master is added only
// if the font has none; AddFontAxes relies on one being there.
TTableDocument::TTableDocument(int32_t aGlyphCount) {
  Font.BeginUpdate();
  for (int32_t i = 0; i < aGlyphCount; ++i) Font.AddGlyph()->SetName(QStringLiteral("g%1").arg(i));
  Font.EndUpdate(false);
  if (!Font.FontMasters().DefaultMaster()) Font.FontMasters().AddDefault()->SetName(QStringLiteral("Regular"));
}

// A single id goes through the class list's ForceByGlyphId. Any other count, zero included,
// creates a new user class on each call, so two calls with the same ids give two separate objects
// with equal contents.
TGlyphClass* TTableDocument::ClassOf(std::vector<int> aIds) {
  if (aIds.size() == 1) return Set().GlyphClasses().ForceByGlyphId(aIds[0]);
  auto* c = new TGlyphClass(&Set(), TGlyphClassSource::gcsUser);
  for (int id : aIds) c->AddGlyphByID(id);
  // The number is taken before the class joins the list: with three classes present the new one is
  // named c3.
  c->SetName(QStringLiteral("c%1").arg(Set().GlyphClasses().Count()));
  Set().GlyphClasses().Add(c);
  return c;
}

TAbstractFeatureSetLookup* TTableDocument::AddLookup(uint8_t aType, const QString& aName) {
  TAbstractFeatureSetLookup* lookup = Set().AddLookup(aType);
  // The count is taken after the lookup was created, so the first unnamed lookup of an empty set
  // is L1, not L0.
  lookup->SetName(aName.isEmpty() ? QStringLiteral("L%1").arg(Set().Lookups().Count()) : aName);
  return lookup;
}

TAbstractFeatureSetLookup* TTableDocument::AddSingleSubst(std::vector<std::pair<int, int>> aPairs,
                                                          const QString& aName) {
  TAbstractFeatureSetLookup* lookup = AddLookup(lookuptype::SingleSubstitution, aName);
  // The cast is unchecked and holds only because the lookup was just created with the single
  // substitution type.
  auto* sub = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable());
  // Each pair becomes an item of its own with one input and one output class: {{1, 2}, {3, 4}}
  // gives two items in the one subtable.
  for (const auto& [from, to] : aPairs) {
    auto* item = new TGSUBSimpleItem(&Set());
    item->Input().Add(ClassOf({from}));
    item->Output().Add(ClassOf({to}));
    sub->Items().Add(item);
  }
  return lookup;
}

// Script and language are reused when present, but each call creates a new feature, even for a tag
// the set already has. Lookups keep the given order, and repeated ones stay repeated.
TOpenTypeFeature* TTableDocument::AddFeature(const char* aScript, const char* aLanguage, const char* aFeature,
                                             std::vector<TAbstractFeatureSetLookup*> aLookups) {
  TOpenTypeFeatureScript* script = Set().Scripts().ForceByEnum(ScriptTag(aScript));
  // Only the exact text DFLT selects the default language; other tags go through LanguageTag,
  // padded to four characters as in "TRK ".
  const TOpenTypeLanguageTag tag = QByteArray(aLanguage) == "DFLT" ? DefaultLanguageTag : LanguageTag(aLanguage);
  TOpenTypeFeatureLanguage* language = script->ForceLanguage(tag);
  TOpenTypeFeature* feature = Set().AddFeature(FeatureTag(aFeature));
  for (TAbstractFeatureSetLookup* lookup : aLookups) feature->Lookups().Add(lookup);
  language->Features().Add(feature);
  return feature;
}

// Saving can change the set: filter classes that lookups use but the set does not list yet are
// appended to FilterClasses().
QByteArray TTableDocument::Write() {
  TMemoryStream stream;
  Set().SaveToFontStream(stream);
  return stream.Bytes();
}

// Lists the filter classes as they stand now. Call it after Write() when the set numbers in both
// tables have to agree.
QByteArray TTableDocument::WriteGDEF() {
  TMemoryStream stream;
  Set().SaveToFontGDEFStream(stream);
  return stream.Bytes();
}

QMap<QByteArray, QByteArray> ReadFontTables(const QString& aPath) {
  QMap<QByteArray, QByteArray> tables;
  QFile file(aPath);
  if (!file.open(QIODevice::ReadOnly)) return tables;
  const QByteArray data = file.readAll();
  TMemoryStream stream(data);
  // Skips the sfnt version; the table count follows it.
  ReadUInt32BE(stream);
  const uint16_t count = ReadUInt16BE(stream);
  // Jumps over the three search fields to the first table record. Records are 16 bytes, so they
  // start at 12, 28, 44 and so on.
  stream.SetPosition(12);
  for (uint16_t i = 0; i < count; ++i) {
    QByteArray tag(4, Qt::Uninitialized);
    stream.ReadBuffer(tag.data(), 4);
    // The checksum is skipped unchecked. It has to be read all the same, to reach the offset and
    // length behind it.
    ReadUInt32BE(stream);
    const uint32_t offset = ReadUInt32BE(stream);
    const uint32_t length = ReadUInt32BE(stream);
    // Offsets count from the start of the file. mid() cuts a table that runs past the end short,
    // and a repeated tag replaces the earlier entry.
    tables.insert(tag, data.mid(int(offset), int(length)));
  }
  return tables;
}

TVariationAxis* AddWeightAxis(TTableDocument& aDocument) {
  TVariationAxis* axis = aDocument.Font.VariationAxes().AddVariationAxis();
  axis->AxisTag = TTag("wght");
  axis->minValue = 100;
  axis->defaultValue = 400;
  axis->maxValue = 900;
  // Ids are rebuilt last, once the axis has its tag and range.
  aDocument.Font.VariationAxes().RebuildIds();
  return axis;
}

void AddFontAxes(TTableDocument& aDocument, const QByteArray& aFvar, bool aDefaultMasterAtOrigin) {
  // A table shorter than the 16-byte header leaves the document untouched.
  if (aFvar.size() < 16) return;
  TMemoryStream stream(aFvar);
  stream.SetPosition(4);
  const uint16_t axesOffset = ReadUInt16BE(stream);
  ReadUInt16BE(stream);
  const uint16_t count = ReadUInt16BE(stream);
  const uint16_t size = ReadUInt16BE(stream);
  for (uint16_t i = 0; i < count; ++i) {
    // Seeks by the table's own record size, since only the first 16 bytes of each record are read.
    // With an offset of 16 and a size of 20, the second axis starts at 36.
    stream.SetPosition(axesOffset + int64_t(i) * size);
    TVariationAxis* axis = aDocument.Font.VariationAxes().AddVariationAxis();
    axis->AxisTag = ReadTag(stream);
    // Values are signed 16.16 fixed point: 0x01900000 gives 400. The cast to int32_t keeps
    // negative limits, so 0xFFF40000 gives -12.
    axis->minValue = int32_t(ReadUInt32BE(stream)) / 65536.0;
    axis->defaultValue = int32_t(ReadUInt32BE(stream)) / 65536.0;
    axis->maxValue = int32_t(ReadUInt32BE(stream)) / 65536.0;
  }
  aDocument.Font.VariationAxes().RebuildIds();
  if (!aDefaultMasterAtOrigin) return;
  TVarTuple origin;
  // One zero for each axis of this table, so the tuple matches the axis list only if the document
  // had no axes before.
  for (uint16_t i = 0; i < count; ++i) origin.Add(0);
  aDocument.Font.FontMasters().DefaultMaster()->SetTuple(origin);
}

TToolRun RunTool(const QString& aProgram, const QStringList& aArguments) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(aProgram, aArguments);
  TToolRun run;
  // Waits up to ten minutes. A program that could not start also ends here, with -1 and no output.
  // On a timeout the QProcess destructor kills the program.
  if (!process.waitForFinished(600000)) return run;
  // After a crash the code is -1, but the output collected so far is still returned.
  run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.Output = QString::fromUtf8(process.readAll());
  return run;
}

QString SaveFile(const QString& aPath, const QByteArray& aBytes) {
  QFile file(aPath);
  // A short write counts as failure too. Empty input succeeds, since zero bytes written equals its
  // size.
  if (!file.open(QIODevice::WriteOnly) || file.write(aBytes) != aBytes.size()) return QString();
  return aPath;
}

int32_t GlyphCountOf(const QMap<QByteArray, QByteArray>& aTables) {
  const QByteArray maxp = aTables.value("maxp");
  // The glyph count is the big-endian word at byte 4: 0x01 0x2C gives 300. The uint8_t casts stop
  // bytes above 0x7F from turning negative. A missing maxp table yields an empty array and so 0.
  return maxp.size() < 6 ? 0 : (uint8_t(maxp[4]) << 8) | uint8_t(maxp[5]);
}

void ImportGDEF(TTableDocument& aDocument, const QByteArray& aGDEF) {
  if (aGDEF.size() < 12) return;
  TMemoryStream stream(aGDEF);
  const uint16_t major = ReadUInt16BE(stream);
  const uint16_t minor = ReadUInt16BE(stream);
  const uint16_t glyphClassDef = ReadUInt16BE(stream);
  // The attachment list and ligature caret offsets are read only to move on to the mark attachment
  // field.
  ReadUInt16BE(stream);
  ReadUInt16BE(stream);
  const uint16_t markAttachClassDef = ReadUInt16BE(stream);
  // The mark glyph sets field exists from version 1.2 on; in older tables these bytes belong to
  // something else. As with the other offsets, zero means absent.
  const uint16_t markGlyphSets = (major == 1 && minor >= 2) ? ReadUInt16BE(stream) : 0;
  TOpenTypeFeatureSet& set = aDocument.Set();
  auto glyphs = [&](const TGlyphIdList& aList) {
    std::vector<int> ids(aList.Items().begin(), aList.Items().end());
    return ids;
  };
  if (glyphClassDef) {
    TOTClassDef classes;
    stream.SetPosition(glyphClassDef);
    classes.LoadFromStream(stream);
    aDocument.Font.BeginUpdate();
    // The class number indexes kTypes directly. Class 0 means unlisted and is left to the loop
    // below; classes above 4 and ids beyond the font's glyphs are skipped.
    for (int32_t c = 1; c < classes.ClassCount() && c <= 4; ++c) {
      static const TGlyphOpenTypeType kTypes[] = {TGlyphOpenTypeType::gotUnassigned, TGlyphOpenTypeType::gotBase,
                                                  TGlyphOpenTypeType::gotLigature, TGlyphOpenTypeType::gotMark,
                                                  TGlyphOpenTypeType::gotComponent};
      for (uint16_t id : classes.GetClass(c).Items())
        if (id < aDocument.Font.Count()) aDocument.Font.Items(id)->SetOTType(kTypes[c]);
    }
    // Once a class table exists, glyphs it leaves out become unassigned instead of staying
    // automatic. Without one, the types are not touched.
    for (int32_t i = 0; i < aDocument.Font.Count(); ++i)
      if (aDocument.Font.Items(i)->OTType() == TGlyphOpenTypeType::gotAuto)
        aDocument.Font.Items(i)->SetOTType(TGlyphOpenTypeType::gotUnassigned);
    aDocument.Font.EndUpdate(false);
  }
  if (markAttachClassDef) {
    TOTClassDef classes;
    stream.SetPosition(markAttachClassDef);
    classes.LoadFromStream(stream);
    // Fills index 0, so that in a list that started empty the index equals the class number.
    set.AttachClasses().Add(aDocument.ClassOf({}));
    for (int32_t c = 1; c < classes.ClassCount(); ++c) {
      std::vector<int> ids = glyphs(classes.GetClass(c));
      // A class number without glyphs still gets an entry. If only classes 1 and 3 are used, an
      // empty class at index 2 keeps 3 in its place.
      set.AttachClasses().Add(ids.empty() ? aDocument.ClassOf({}) : aDocument.ClassOf(ids));
    }
  }
  if (markGlyphSets) {
    stream.SetPosition(markGlyphSets);
    ReadUInt16BE(stream);
    const uint16_t count = ReadUInt16BE(stream);
    std::vector<uint32_t> offsets;
    // All offsets are read first, because loading a coverage table moves the stream. They are 32
    // bits wide and count from the start of the mark glyph sets table.
    for (uint16_t i = 0; i < count; ++i) offsets.push_back(ReadUInt32BE(stream));
    for (uint32_t offset : offsets) {
      TOpenTypeCoverageTable coverage;
      stream.SetPosition(markGlyphSets + int64_t(offset));
      coverage.LoadFromStream(stream);
      std::vector<int> ids = glyphs(coverage);
      // Lookups refer to a set by its position, so an empty set keeps its place as well.
      set.FilterClasses().Add(ids.empty() ? aDocument.ClassOf({}) : aDocument.ClassOf(ids));
    }
  }
}

void ReadTable(TOpenTypeFeatureSet& aSet, const QByteArray& aTable, bool aGPOS) {
  TMemoryStream stream(aTable);
  // The readers set the glyphs' classes and component counts: inside the
  // font's update bracket, as the font import reads them.
  TFontContainer* font = AsFontContainer(aSet.FontContainer());
  if (font) font->BeginUpdate();
  if (aGPOS) {
    // GSUB and GPOS share one header layout, so the caller has to say which reader fits the table.
    TGPOSOpenTypeFeatureSetReader reader(&aSet);
    reader.LoadFromStream(stream);
  } else {
    TGSUBOpenTypeFeatureSetReader reader(&aSet);
    reader.LoadFromStream(stream);
  }
  if (font) font->EndUpdate();
}

namespace {

QString LanguageLine(const TOpenTypeFeatureScript* aScript, const TOpenTypeFeatureLanguage* aLanguage) {
  QStringList features;
  for (const TOpenTypeFeature* feature : aLanguage->Features().List()) {
    QString text = feature->Tag().ToWideString().trimmed();
    // The required feature is recognised by object, not by tag, and is shown only if the
    // language's list holds it too. An example line is "latn/DFLT: liga! ccmp".
    if (feature == aLanguage->RequiredFeature()) text += QLatin1Char('!');
    features << text;
  }
  const QString language = aLanguage->IsDefault() ? QStringLiteral("DFLT") : aLanguage->Tag().ToWideString().trimmed();
  return aScript->Tag().ToString().trimmed() + QLatin1Char('/') + language + QStringLiteral(": ") +
         features.join(QLatin1Char(' '));
}

}  // namespace

QStringList DescribeScripts(TOpenTypeFeatureSet& aSet) {
  QStringList lines;
  for (const TOpenTypeFeatureScript* script : aSet.Scripts().List())
    script->ForEachLanguage([&](const TOpenTypeFeatureLanguage* language) { lines << LanguageLine(script, language); });
  return lines;
}

// Covers the features of the whole set, including alternates that no language lists. A feature
// without lookups gives its tag followed by a colon and a blank.
QStringList DescribeFeatures(TOpenTypeFeatureSet& aSet) {
  QStringList lines;
  for (const TOpenTypeFeature* feature : aSet.Features().List()) {
    QStringList lookups;
    for (const TAbstractFeatureSetLookup* lookup : feature->Lookups().List())
      lookups << QString::number(aSet.Lookups().IndexOf(lookup));
    lines << feature->Tag().ToWideString().trimmed() + QStringLiteral(": ") + lookups.join(QLatin1Char(' '));
  }
  return lines;
}

}  // namespace tablerwtest
