// The UFO importer's spine: the order in which the plist and .glif files are
// read, the plist files and their dispatch, groups, kerning, features and
// the lib keys.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "document/colorglyphs.h"
#include "document/fontcontainer.h"
#include "document/sourcefontfacts.h"
#include "document/fontcontainer.sidedata.h"
#include "document/glyphcontainer.h"
#include "document/univarsequences.h"
#include "featurecode/otlf.compiler.h"
#include "featurecode/otlf.featurebuilder.h"
#include "fontdata/fontglobalmetrics.h"
#include "fontdata/otspec.features.h"
#include "fontdata/tagsettings.h"
#include "fontdata/utils.colors.h"
#include "formats/ufo/ufoimporter.h"
#include "foundation/utils.format.h"
#include "foundation/utils.xml.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.scripts.h"
#include "layout/otlf.gpos.pair.h"
#include "layout/otlf.gpos.values.h"
#include "layout/otlf.lookupclasses.h"
#include "layout/otlf.lookuptypes.h"
#include "metrics/alignmentmetrics.font.h"
#include "metrics/stems.font.h"
#include "outline/componentdepth.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinemetrics.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// The entries are indexed by TPlistKind and must stay in the order of that enum. The two
// contents.plist entries differ only in the layer folder ReadPlist puts in front of them.
const char* const kPlistNames[] = {"metainfo.plist", "fontinfo.plist",     "lib.plist",    "layercontents.plist",
                                   "contents.plist", "contents.plist",     "groups.plist", "kerning.plist"};

// Closes the document's update bracket on every way out.
class TUpdateBracket {
 public:
  explicit TUpdateBracket(TFontContainer* aFont) : fFont(aFont) { fFont->BeginUpdate(); }
  // A destructor that lets an exception out ends the program, and this one also runs while an
  // import error is unwinding, so a failure of EndUpdate is swallowed and the first error goes on
  // to the caller.
  ~TUpdateBracket() {
    try {
      fFont->EndUpdate();
    } catch (...) {
    }
  }
  // A copy would call EndUpdate a second time for one BeginUpdate.
  TUpdateBracket(const TUpdateBracket&) = delete;
  TUpdateBracket& operator=(const TUpdateBracket&) = delete;

 private:
  TFontContainer* fFont;
};

// Takes the design and supported languages, dlng and slng, from the dict and skips its other keys.
// Each list becomes one text, so an array of "en-Latn" and "ru" is stored as "en-Latn, ru".
class TDictOpenTypeMeta : public TBaseDict {
 public:
  explicit TDictOpenTypeMeta(TUFOImporter* aImporter) : fImporter(aImporter) {}

 protected:
  void EndDict() override {}
  void ReadPair(const QDomElement& aKey, const QDomElement& aValue) override {
    const QString key = aKey.text();
    if (key != QLatin1String("dlng") && key != QLatin1String("slng")) return;
    // A value that is not an array leaves the list empty, and the metric is then set to an empty
    // text rather than left as it was.
    QStringList items;
    if (aValue.tagName() == QLatin1String("array"))
      for (const QDomElement& child : ChildElements(aValue)) items << ReadString(child);
    TGlobalMetrics& metrics = fImporter->FontContainer()->GlobalMetrics();
    (key == QLatin1String("dlng") ? metrics.fDataDlng : metrics.fDataSlng) = items.join(QStringLiteral(", "));
  }

 private:
  TUFOImporter* fImporter;
};

// The glyphs' classes by name; a text other than the four classes is none.
class TDictOpenTypeCategories : public TBaseDict {
 public:
  explicit TDictOpenTypeCategories(QHash<QString, TGlyphOpenTypeType>& aTypes) : fTypes(aTypes) {}

 protected:
  void EndDict() override {}
  void ReadPair(const QDomElement& aKey, const QDomElement& aValue) override {
    const QString text = aValue.text();
    TGlyphOpenTypeType type = TGlyphOpenTypeType::gotUnassigned;
    if (text == QLatin1String("base"))
      type = TGlyphOpenTypeType::gotBase;
    else if (text == QLatin1String("ligature"))
      type = TGlyphOpenTypeType::gotLigature;
    else if (text == QLatin1String("mark"))
      type = TGlyphOpenTypeType::gotMark;
    else if (text == QLatin1String("component"))
      type = TGlyphOpenTypeType::gotComponent;
    // A key given twice keeps its last class. An unknown text is entered as gotUnassigned, which
    // has the same effect in ProcessGlyphs as leaving the glyph out.
    fTypes.insert(aKey.text(), type);
  }

 private:
  QHash<QString, TGlyphOpenTypeType>& fTypes;
};

// Reads a code point written in hexadecimal, "FE0F" giving 65039. Empty or malformed text raises
// EConvertError, and so does a value above 0x7FFFFFFF, which would turn negative in the int32_t
// result.
int32_t ParseHex(const QString& aText) {
  bool ok = false;
  const uint32_t value = Trim(aText).toUInt(&ok, 16);
  if (!ok || value > 0x7FFFFFFFu) throw EConvertError(QStringLiteral("'%1' is not a valid hexadecimal value").arg(aText));
  return int32_t(value);
}

// The inner dict of one variation selector: the key is the base character in hexadecimal, the
// value a glyph name. Under the selector "FE00", the key "0030" adds the sequence 48, 65024 for
// the named glyph. A name without a glyph adds nothing.
class TDictSequence : public TBaseDict {
 public:
  TDictSequence(TUFOImporter* aImporter, int32_t aSelector) : fImporter(aImporter), fSelector(aSelector) {}

 protected:
  void EndDict() override {}
  void ReadPair(const QDomElement& aKey, const QDomElement& aValue) override {
    const int32_t base = ParseHex(aKey.text());
    TGlyphContainer* glyph = nullptr;
    if (fImporter->FontContainer()->GlyphByName(ReadString(aValue), glyph))
      fImporter->FontContainer()->UniVarSequences().AddSequence(base, fSelector, glyph);
  }

 private:
  TUFOImporter* fImporter;
  int32_t fSelector;
};

// The outer dict, whose keys are the selectors. Each value goes to its own TDictSequence, which
// carries the selector along. A key that is not hexadecimal raises out of ParseHex and ends the
// import.
class TDictUnicodeVariationSequences : public TBaseDict {
 public:
  explicit TDictUnicodeVariationSequences(TUFOImporter* aImporter) : fImporter(aImporter) {}

 protected:
  void EndDict() override {}
  void ReadPair(const QDomElement& aKey, const QDomElement& aValue) override {
    TDictSequence(fImporter, ParseHex(aKey.text())).Process(aValue);
  }

 private:
  TUFOImporter* fImporter;
};

}  // namespace

// The second side of one kerning entry.
class TDictKerning : public TBaseDict {
 public:
  explicit TDictKerning(TUFOImporter* aImporter) : fImporter(aImporter) {}

 protected:
  void EndDict() override {}
  void ReadPair(const QDomElement& aKey, const QDomElement& aValue) override;

 private:
  TUFOImporter* fImporter;
};

// ---- shared readers

void TSkipExportGlyphs::Process(const QDomElement& aArray) {
  // The type is checked before the bracket opens, so a wrong value fails without touching the
  // document. Within the full import the bracket below nests inside the one Import holds.
  if (aArray.tagName() != QLatin1String("array")) RaiseError(QStringLiteral("Expecting an array: %1").arg(aArray.tagName()));
  TUpdateBracket bracket(fFontContainer);
  for (const QDomElement& child : ChildElements(aArray)) {
    TGlyphContainer* glyph = nullptr;
    // Names the font does not have are passed over. A glyph that is found has its export options
    // replaced as a whole, not merged.
    if (fFontContainer->GlyphByName(ReadString(child), glyph))
      glyph->SetExportOptions(TGlyphExportOptions{TGlyphExportOption::eoNone});
  }
}

// Without a glyph to write to, nothing of the lib is read. The outline may be null as well, in
// which case the component flags are still checked but not stored.
void TDictGlyphLib::ReadPair(const QDomElement& aKey, const QDomElement& aValue) {
  if (!fGlyph) return;
  const QString key = aKey.text();
  if (key == QLatin1String("public.markColor")) {
    const int index = fImporter->FontContainer()->Tags().ForceColor(ReadColor(aValue));
    // A negative index from ForceColor leaves the glyph's tag as it was.
    if (index >= 0) fGlyph->TagObject().SetTagIndex(index);
  } else if (key == QLatin1String("public.verticalOrigin")) {
    const double value = ReadNumber(aValue);
    if (TGlyphLayerMaster* main = fGlyph->Layers().DefaultMaster()) {
      main->Metrics().SetVerticalOffset(value);
      // The note keeps ApplyFontInfoFallbacks from overwriting this offset with the typo ascender
      // later in the import.
      fImporter->NoteVerticalOrigin(*fGlyph);
    }
  } else if (key == QLatin1String(kComponentFlagsLibKey)) {
    const QString name = QLatin1String(kComponentFlagsLibKey);
    if (aValue.tagName() != QLatin1String("array"))
      RaiseError(QStringLiteral("%1: expecting an array of integers: %2").arg(name, aValue.tagName()));
    // The flags are gathered in a local list and moved to the outline after every entry has
    // passed, so a bad entry leaves no half-filled list behind.
    QVector<int32_t> flags;
    for (const QDomElement& child : ChildElements(aValue)) {
      if (child.tagName() != QLatin1String("integer"))
        RaiseError(QStringLiteral("%1: expecting an integer: %2 - %3").arg(name, child.tagName(), child.text()));
      const int32_t entry = ReadInteger(child, true);
      // An entry is a 16-bit flags word, or -1 for a component that states none, as in
      // TUFOGlyphComponent::Flags.
      if (entry < -1 || entry > 0xFFFF)
        RaiseError(QStringLiteral("%1: flags out of range: %2 [-1-65535]").arg(name).arg(entry));
      flags << entry;
    }
    if (fOutline) fOutline->ComponentFlags = std::move(flags);
  } else if (key == QLatin1String(kSideBearingLibKey)) {
    // Only the program writes it: anything else than two integers is left aside.
    QVector<int32_t> values;
    // The flag stays false once one child fails, though the loop runs on and enters 0 for it. Two
    // integers 12 and 10 give LSB 12 and XMin 10; a third integer, or a string in place of one,
    // leads to the warning below.
    bool ok = aValue.tagName() == QLatin1String("array");
    for (const QDomElement& child : ChildElements(aValue)) {
      bool number = child.tagName() == QLatin1String("integer");
      const int value = number ? Trim(child.text()).toInt(&number) : 0;
      ok = ok && number;
      values << value;
    }
    if (!ok || values.size() != 2) {
      fImporter->Warn(QStringLiteral("%1 of glyph \"%2\" is not two integers and is left aside")
                          .arg(QLatin1String(kSideBearingLibKey), fGlyph->Name()));
      return;
    }
    TKeptSideBearing kept;
    kept.LSB = values[0];
    kept.XMin = values[1];
    fImporter->FontContainer()->SourceFacts().SideBearings.insert(fGlyph->Name(), kept);
  }
}

// The first side of the pair comes from fKerningClassLeft, which ReadKerningPair sets just before
// it runs this reader, so the class works only inside that call.
void TDictKerning::ReadPair(const QDomElement& aKey, const QDomElement& aValue) {
  TOpenTypeFeatureSet& set = fImporter->FontContainer()->FeatureSet();
  TGlyphClassList& classes = set.GlyphClasses();
  // The name is tried as a class first, which finds the groups of groups.plist, and then as a
  // single glyph. A name that is neither drops the pair without a warning.
  TGlyphClass* second = classes.GetClassByName(aKey.text());
  if (!second && !classes.ForceByGlyphName(aKey.text(), second)) return;
  // A group whose glyphs are all missing from the font is empty and makes no pair.
  if (!second || second->Glyphs().Count() == 0) return;
  TGlyphClass* first = fImporter->fKerningClassLeft;
  // Halves go to the even neighbour in the default rounding mode, so -20.5 becomes -20. The range
  // test below compares with the rounded number, so a fraction alone gives no warning, while 40000
  // is reported and becomes 32767.
  const double read = std::nearbyint(ReadNumber(aValue));
  // The value is a 16-bit field: beyond it the nearest end, said, not a
  // wrapped number of the other sign.
  const int16_t value = int16_t(std::clamp(read, -32768.0, 32767.0));
  if (value != read)
    fImporter->Warn(QStringLiteral("kerning.plist: the value %1 of the pair \"%2\" \"%3\" lies outside -32768 to 32767; %4 is used")
                        .arg(read, 0, 'g', 17)
                        .arg(first->Name(), aKey.text())
                        .arg(value));
  // The unique_ptr holds the pair while its records are filled, so an exception in between does
  // not leak it; release() hands it to the subtable at the end.
  auto pair = std::make_unique<TGPOSPair>(&set, first, second);
  // Both names must carry their group prefix for the pair to go to the class subtable; a glyph
  // against a group goes to the first one. The test needs the names as the UFO has them, so
  // StripPublicPrefixes must not run before all pairs are read.
  const bool classes2 = first->Name().startsWith(QLatin1String("public.kern1")) &&
                        second->Name().startsWith(QLatin1String("public.kern2"));
  TOTGPOSValue& record = pair->LayersFirst().AddMaster(fImporter->Master())->Value();
  // A value of -40 sets the advance to -40. For a right-to-left pair the placement takes the same
  // -40, since there the glyph has to be shifted along with its narrowed advance.
  record.XAdvance = value;
  if (RightToLeftKerningPair(*first, *second)) record.XPlacement = value;
  // The second glyph's record gets the master too, but no value: the pair moves through the first
  // record alone.
  pair->LayersSecond().AddMaster(fImporter->Master());
  (classes2 ? fImporter->fKerningSub2 : fImporter->fKerningSub1)->Items().Add(pair.release());
}

// ---- the importer

TUFOImporter::~TUFOImporter() = default;

// The answer starts as false, so an unassigned callback means go on. Callers return quietly on
// true instead of raising, and the glyphs and settings written so far stay in the document.
bool TUFOImporter::CheckAbort() {
  bool abort = false;
  if (OnCheckAbortEx) OnCheckAbortEx(this, abort);
  return abort;
}

void TUFOImporter::ReadDictArray(const QDomElement& aNode, const std::function<std::unique_ptr<TBaseDict>()>& aMake) {
  if (aNode.tagName() != QLatin1String("array")) RaiseElementError("Expecting an array: %1 - %2", aNode);
  // A fresh reader is made for each dict, so no state passes from one entry to the next. An entry
  // that is not a dict is left to Process to judge.
  for (const QDomElement& child : ChildElements(aNode)) aMake()->Process(child);
}

// The flags are set before anything is read because the dict readers depend on them: fFullImport
// lets the lib keys through, and fDesignSpace holds back public.skipExportGlyphs. FromSource is
// set before DoImport and so stays set when the import fails.
void TUFOImporter::Import(bool aAutoNameGlyphs, bool aDesignSpace) {
  fFullImport = true;
  fAutoNameGlyphs = aAutoNameGlyphs;
  fDesignSpace = aDesignSpace;
  TUpdateBracket bracket(fFontContainer);
  fFontContainer->SourceFacts().FromSource = true;
  DoImport();
}

// Each step needs the ones before it: the format version decides whether layers are read, the
// layers give the folders, contents.plist the glyph names, and the early lib pass the curve kind
// and classes the glyphs need. Font info and the rest of the lib follow once the glyphs are
// written.
void TUFOImporter::DoImport() {
  fFontContainer->ForceDefaultInstance();
  // The master and its metrics are kept as plain pointers for the whole import and are not owned
  // here.
  fMaster = fFontContainer->FontMasters().DefaultMaster();
  fGlobalMetrics = &fFontContainer->GlobalMetrics();
  fMetrics = &fMaster->Metrics();
  fMetricsEx = &fMaster->MetricsEx();

  ReadPlist(pkMetaInfo);
  if (CheckAbort()) return;
  bool layerFound = false;
  // Before version 3 a UFO has no layercontents.plist, and the folder stays "glyphs". A source
  // layer asked of such a UFO therefore fails in the check below, since layerFound stays false.
  if (fUFOVersion >= 3) {
    ReadPlist(pkLayerContents);
    layerFound = !fSourceLayerFolder.isEmpty();
    if (CheckAbort()) return;
  }
  if (!fSourceLayer.isEmpty()) {
    // Never the default layer in place of a missing one: that would make it a full master.
    if (!layerFound)
      RaiseError(QStringLiteral("Layer \"%1\" is missing from %2").arg(fSourceLayer, QFileInfo(fFileName).fileName()));
    fDirNameMasks.clear();
  }
  ReadPlist(pkContents);
  if (CheckAbort()) return;
  // lib.plist is read twice. With the flag set, ReadLibPair takes just the keys the glyphs need;
  // the remaining keys wait for the second pass, when glyphs, features and font info exist for
  // them to act on.
  fEarlyLib = true;
  ReadPlist(pkLib);
  fEarlyLib = false;
  ProcessGlyphs();
  if (CheckAbort()) return;
  if (!fDirNameMasks.isEmpty()) {
    // The background layer lists the same glyph names again. Without clearing, ReadContentsPair
    // would warn of each as a duplicate and put the file into the old mapping.
    fGlyphMapping.clear();
    fMappingByName.clear();
    ReadPlist(pkBackgroundContents);
    ProcessBackground();
    if (CheckAbort()) return;
  }
  fNameRecords.clear();
  ReadPlist(pkFontInfo);
  if (CheckAbort()) return;
  // The explicit records override the names the other keys give, whatever
  // their order in the file.
  for (const TNameRecord& record : fNameRecords)
    fFontContainer->ForceNamingRecord(record.LanguageID, record.NameID, record.Text);
  fFontContainer->ProcessFontMasters();
  // This comes before the second pass over lib.plist, where ReadKeptHead may replace the revision
  // by the exact one it kept.
  fGlobalMetrics->fFontRevision = UFOFontRevision(fVersionMajor, fVersionMinor);
  // The order of these calls matters: ApplyFontInfoFallbacks uses the typo ascender for glyphs
  // without a vertical origin, and ApplyMetricDefaults may be what fills it. ApplyStyleFlags must
  // be done before ReadKeptHead compares the stored macStyle with the one set here.
  ApplyMetricDefaults();
  ApplyFontInfoFallbacks();
  ApplyStyleFlags();
  fFontContainer->AlignmentMetrics().ImportBlueValues(fMaster, fBlueValues, fOtherBlues);
  ImportStemSnap(true, fStemSnapH);
  ImportStemSnap(false, fStemSnapV);
  if (CheckAbort()) return;
  // From here on the glyphs may stand in the order of public.glyphOrder, so an index taken from
  // contents.plist no longer names the same glyph.
  ReadPlist(pkLib);
  // Cycles were broken as the glyphs were written; the nesting bound is kept
  // over every layer, the glyphs in their final order.
  if (const QString bound = BoundComponentDepth(*fFontContainer).Message(); !bound.isEmpty()) Warn(bound);
  // This runs after the sorting because the digest covers the glyph names in document order, and
  // before AutoNameGlyphs, which may change the names.
  ApplyKeptLayout();
  // The layers read from the lib wait until here because their entry numbers are checked against
  // the palettes, which come later in the file.
  ApplyColorLayers();
  fFontContainer->InitPalette();
  if (fAutoNameGlyphs) fFontContainer->AutoNameGlyphs();
  fFontContainer->LayerInstance().SetLayer(fMaster);
}

namespace {

// Compares from the last dot on: "Font.GLYPHS" matches ".glyphs", while "Font.glyphs.bak" has the
// extension ".bak" and does not. A name without a dot has no extension.
bool HasFileExtension(const QString& aFileName, const char* aExtension) {
  const int dot = int(aFileName.lastIndexOf(QLatin1Char('.')));
  if (dot < 0) return false;
  const QString extension = aFileName.mid(dot);
  const QLatin1String wanted(aExtension);
  // Equal lengths also keep the index into aExtension within its text in the loop below.
  if (extension.size() != wanted.size()) return false;
  for (int i = 0; i < extension.size(); ++i) {
    char16_t c = extension[i].unicode();
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    if (c != char16_t(uint8_t(aExtension[i]))) return false;
  }
  return true;
}

}  // namespace

bool IsGlyphsFileName(const QString& aFileName) { return HasFileExtension(aFileName, ".glyphs"); }
bool IsPlistFileName(const QString& aFileName) { return HasFileExtension(aFileName, ".plist"); }
bool IsDesignSpaceFileName(const QString& aFileName) { return HasFileExtension(aFileName, ".designspace"); }

// A minor up to 999 counts thousandths as it stands, so 1 and 5 give 1.005. A longer one is read
// as the digits after the point and cut to three places first.
TFixedRec UFOFontRevision(int32_t aMajor, int32_t aMinor) {
  TFixedRec result;
  int32_t major = aMajor, minor = aMinor;
  if (minor > 999) {
    // The digits after the point, rounded to three places, halves to even.
    const QString digits = QString::number(minor);
    // The scale removes all digits after the third: 32768 has five digits, so the scale is 100,
    // which splits it into 327 and a rest of 68.
    const int64_t scale = int64_t(std::llround(std::pow(10.0, double(digits.size() - 3))));
    const int64_t whole = minor / scale, rest = minor % scale;
    int64_t rounded = whole;
    // Twice the rest against the scale decides without fractions: for 32768, 136 is above 100 and
    // 327 becomes 328. On a tie the even number wins, so 1235 and 1245 both give 124.
    if (2 * rest > scale || (2 * rest == scale && (whole % 2) != 0)) ++rounded;
    // Rounding can carry into the major number: 1 and 9996 split into 999 and 6, round to 1000,
    // and become 2.000.
    if (rounded >= 1000) {
      ++major;
      rounded = 0;
    }
    minor = int32_t(rounded);
  }
  result.Major = int16_t(major);
  DecimalToFixedMinor(result, minor);
  return result;
}

// A key counts as met when the font info holds it, whatever its value, so a stated typo ascender
// of 0 is kept. The ascender and descender must have been read from fontinfo.plist by now.
void TUFOImporter::ApplyMetricDefaults() {
  const auto met = [this](TKeyFontInfo aKey) { return fProcessedKeys.test(size_t(Ord(aKey))); };
  using K = TKeyFontInfo;
  if (!met(K::kfi_openTypeOS2WinAscent)) fMetrics->WinAscent = fAscender;
  if (!met(K::kfi_openTypeOS2TypoAscender)) fMetrics->TypoAscender = fAscender;
  if (!met(K::kfi_openTypeHheaAscender)) fMetricsEx->Ascender = fAscender;
  if (!met(K::kfi_openTypeOS2WinDescent)) fMetrics->WinDescent = fDescender;
  if (!met(K::kfi_openTypeOS2TypoDescender)) fMetrics->TypoDescender = fDescender;
  if (!met(K::kfi_openTypeHheaDescender)) fMetricsEx->Descender = fDescender;
  // The pair of win metrics is the exception to the rule that a stated value stays: when both are
  // 0 they take the ascender and descender even if the file states them. A single 0 beside another
  // value is kept.
  if (fMetrics->WinAscent == 0 && fMetrics->WinDescent == 0) {
    fMetrics->WinAscent = fAscender;
    fMetrics->WinDescent = fDescender;
  }
  if (!met(K::kfi_openTypeOS2TypoLineGap)) fMetrics->TypoLineGap = 0;
  if (!met(K::kfi_openTypeHheaLineGap)) fMetricsEx->LineGap = 0;
}

namespace {

// ufo2ft's PostScript name of a family and style: without blanks and the
// characters a PostScript name may not hold; a character outside printable
// ASCII by its compatibility decomposition, '?' for what that leaves outside ASCII.
QString PostScriptNameOf(const QString& aText) {
  // Printable ASCII without the blank, codes 33 to 126.
  const auto allowed = [](uint c) { return c >= 33 && c <= 126; };
  const auto append = [](QString& aTo, uint c) {
    const char32_t code = char32_t(c);
    aTo += QString::fromUcs4(&code, 1);
  };
  QString result;
  // Working on whole code points keeps a character outside the basic plane from being split into
  // two surrogates.
  for (const uint c : aText.toUcs4()) {
    if (c == ' ' || (c < 0x80 && std::strchr("[](){}<>/%", int(c)))) continue;
    if (allowed(c)) {
      append(result, c);
      continue;
    }
    QString one;
    append(one, c);
    // A ligature character for "fi" decomposes into f and i and is written as "fi". An accented e
    // decomposes into e and a combining mark; the mark lies outside ASCII, so the result is "e?".
    const QList<uint> decomposed = one.normalized(QString::NormalizationForm_KD).toUcs4();
    const bool plain = std::all_of(decomposed.begin(), decomposed.end(), allowed);
    for (const uint d : decomposed) {
      if (plain || d < 0x80)
        append(result, d);
      else
        result += QLatin1Char('?');
    }
  }
  return result;
}

}  // namespace

// What ufo2ft takes for the keys a UFO leaves out, where the document's own
// defaults would give a font peers refuse or read otherwise.
void TUFOImporter::ApplyFontInfoFallbacks() {
  // Fills gaps by the keys met, as ApplyMetricDefaults does, and must run after it. The vertical
  // origins noted by TDictGlyphLib are left alone; other glyphs get the typo ascender when the
  // font has vertical metrics.
  const auto met = [this](TKeyFontInfo aKey) { return fProcessedKeys.test(size_t(Ord(aKey))); };
  using K = TKeyFontInfo;
  // The format's default em.
  if (!met(K::kfi_unitsPerEm)) fGlobalMetrics->fUnitsPerEm = 1000;
  // Vertical metrics, as ufo2ft builds them: with all three vhea metrics.
  if (met(K::kfi_openTypeVheaVertTypoAscender) && met(K::kfi_openTypeVheaVertTypoDescender) &&
      met(K::kfi_openTypeVheaVertTypoLineGap))
    fFontContainer->SetIncludesVertical(true);
  // A glyph without its own vertical origin has the typo ascender's.
  if (fFontContainer->IncludesVertical() && fFullImport)
    for (TGlyphContainer* glyph : *fFontContainer)
      if (!fVerticalOrigins.contains(glyph))
        if (TGlyphLayerMaster* main = glyph->Layers().DefaultMaster()) main->Metrics().SetVerticalOffset(fMetrics->TypoAscender);
  // Read after the default em above is set, so a UFO without unitsPerEm gets its underline from
  // 1000: thickness 50 and position -75.
  const double em = fGlobalMetrics->fUnitsPerEm;
  // ufo2ft rounds half up.
  if (!met(K::kfi_postscriptUnderlineThickness)) fMetrics->UnderlineThickness = int32_t(std::floor(em * 0.05 + 0.5));
  // Adding a half and taking the floor moves a negative half upwards too: -76.5 becomes -76, where
  // std::round would give -77. An em of 2048 gives -153.6 and so -154.
  if (!met(K::kfi_postscriptUnderlinePosition)) fMetrics->UnderlinePosition = int32_t(std::floor(em * -0.075 + 0.5));
  TVarInstance& instance = fFontContainer->GetDefaultVarInstance();
  if (!met(K::kfi_postscriptFontName)) {
    QString family = fGlobalMetrics->fFontName.DefaultName();
    QString style = instance.StyleName.DefaultName();
    if (family.isEmpty()) family = QStringLiteral("New Font");
    if (style.isEmpty()) style = QStringLiteral("Regular");
    instance.NamePostScript.SetDefaultName(PostScriptNameOf(family + QLatin1Char('-') + style));
  }
}

// Goes by the keys the font info held, not by the values in the metrics. An underline thickness
// that ApplyFontInfoFallbacks worked out is therefore not reported as stated.
TAdditionalMetrics TUFOImporter::StatedAdditionalMetrics() const {
  using K = TKeyFontInfo;
  using A = TAdditionalMetric;
  static constexpr std::pair<K, A> kKeys[] = {
      {K::kfi_openTypeOS2SubscriptXSize, A::amSubscriptXSize},
      {K::kfi_openTypeOS2SubscriptYSize, A::amSubscriptYSize},
      {K::kfi_openTypeOS2SubscriptXOffset, A::amSubscriptXOffset},
      {K::kfi_openTypeOS2SubscriptYOffset, A::amSubscriptYOffset},
      {K::kfi_openTypeOS2SuperscriptXSize, A::amSuperscriptXSize},
      {K::kfi_openTypeOS2SuperscriptYSize, A::amSuperscriptYSize},
      {K::kfi_openTypeOS2SuperscriptXOffset, A::amSuperscriptXOffset},
      {K::kfi_openTypeOS2SuperscriptYOffset, A::amSuperscriptYOffset},
      {K::kfi_openTypeOS2StrikeoutSize, A::amStrikeoutSize},
      {K::kfi_openTypeOS2StrikeoutPosition, A::amStrikeoutPosition},
      {K::kfi_postscriptUnderlineThickness, A::amUnderlineThickness},
      {K::kfi_postscriptUnderlinePosition, A::amUnderlinePosition},
  };
  TAdditionalMetrics result;
  for (const auto& [key, metric] : kKeys)
    if (fProcessedKeys.test(size_t(Ord(key)))) result.Include(metric);
  return result;
}

void TUFOImporter::ApplyStyleFlags() {
  // The selection key gives the other bits, or none; the style map (from the
  // style name when the UFO has none) the italic, bold and regular bits and
  // head's macStyle, as ufo2ft sets them.
  TVarInstance& instance = fFontContainer->GetDefaultVarInstance();
  // A stated style map name is compared exactly as read. The one derived from the style name is
  // trimmed and put in lower case first, so " Bold Italic" counts as "bold italic", and a style
  // such as "Black" falls back to "regular".
  QString style = fStyleMapStyle;
  if (!fProcessedKeys.test(size_t(Ord(TKeyFontInfo::kfi_styleMapStyleName)))) {
    style = instance.StyleName.DefaultName().trimmed().toLower();
    if (!QStringList{"regular", "italic", "bold", "bold italic"}.contains(style)) style = QStringLiteral("regular");
  }
  const bool bold = style == QLatin1String("bold") || style == QLatin1String("bold italic");
  const bool italic = style == QLatin1String("italic") || style == QLatin1String("bold italic");
  const bool stated = fProcessedKeys.test(size_t(Ord(TKeyFontInfo::kfi_openTypeOS2Selection)));
  const int32_t given = stated ? instance.Selection : 0;
  // The mask keeps bits 1 to 4, 8 and 9. Bits 0, 5 and 6 are dropped because the style map sets
  // them below, and bit 7 is stored as fUseTypoMetrics instead. A given 0xC1 with the style "bold"
  // ends as 0x20 with typo metrics on.
  int32_t selection = given & 0x039E & ~0x80;
  if (italic) selection |= 1 << 0;
  if (bold) selection |= 1 << 5;
  if (style == QLatin1String("regular")) selection |= 1 << 6;
  fGlobalMetrics->fUseTypoMetrics = (given & 0x80) != 0;
  instance.Selection = selection;
  // Bit 0 is bold and bit 1 italic, so "bold italic" gives 3. ReadKeptHead compares these two bits
  // before it takes over a stored macStyle.
  instance.MacStyle = uint16_t((bold ? 1 : 0) | (italic ? 2 : 0));
  instance.StyleFlagsStated = true;
}

void TUFOImporter::ImportStemSnap(bool aHorizontal, const QVector<double>& aSnap) {
  if (aSnap.isEmpty()) return;
  const TStemOrientation orientation = aHorizontal ? TStemOrientation::soHorizontal : TStemOrientation::soVertical;
  TStemsFont& stems = fFontContainer->Stems();
  // The snap widths become stems of the default master, and their IDs come back. The first becomes
  // the standard stem of its direction unless one is set already.
  const QStringList ids = TStemsCore::FromStemSnap(stems.Defs(), stems.StoredValuesOf(fMaster), orientation, aSnap);
  if (stems.GetStandardID(orientation).isEmpty() && !ids.isEmpty()) stems.SetStandardID(orientation, ids.first());
}

// Reads one plist of the UFO and hands its content to the reader of its kind. The layer folders
// must be known before the two contents kinds are asked for.
void TUFOImporter::ReadPlist(TPlistKind aKind) {
  const QString name = QLatin1String(kPlistNames[aKind]);
  // A layer's contents.plist is named with its folder: each layer has one.
  QString shown = name;
  if (aKind == pkContents)
    shown = QDir(fDirNameGlyphs).filePath(name);
  else if (aKind == pkBackgroundContents)
    shown = QDir(fDirNameMasks).filePath(name);
  const QString path = QDir(fFileName).filePath(shown);
  // A missing file counts as empty, apart from metainfo.plist and layercontents.plist. DoImport
  // asks for the latter from version 3 on, so its absence does not fail an older UFO.
  if (!QFileInfo(path).isFile()) {
    if (aKind == pkMetaInfo || aKind == pkLayerContents) RaiseError(QStringLiteral("Required file is missing: ") + name);
    return;
  }
  const QDomDocument document = LoadDocument(path, QStringLiteral("Failed to import UFO ") + shown);
  const QDomElement root = document.documentElement();
  CheckNode(root, QStringLiteral("plist"));
  // layercontents.plist is the one plist here whose root holds an array instead of a dict.
  if (aKind == pkLayerContents)
    ReadLayerContents(RequireChild(root, QStringLiteral("array")));
  else
    ReadDictPairs(aKind, RequireChild(root, QStringLiteral("dict")));
}

void TUFOImporter::ReadDictPairs(TPlistKind aKind, const QDomElement& aDict) {
  CheckNode(aDict, QStringLiteral("dict"));
  const QList<QDomElement> children = ChildElements(aDict);
  // Keys and values are matched by position, so the count is checked before the loop reads
  // children[i + 1]. Pairs are applied as they are read: when a later one fails, the earlier ones
  // have already taken effect.
  if (children.size() % 2 != 0) RaiseError(QStringLiteral("Not an even number of nodes in dict"));
  for (int i = 0; i < children.size(); i += 2) {
    CheckNode(children[i], QStringLiteral("key"));
    ReadPair(aKind, children[i], children[i + 1]);
  }
}

void TUFOImporter::ReadPair(TPlistKind aKind, const QDomElement& aKey, const QDomElement& aValue) {
  const QString key = aKey.text();
  switch (aKind) {
    case pkMetaInfo:
      ReadMetaInfoPair(key, aValue);
      break;
    case pkFontInfo:
      ReadFontInfoPair(aKey, aValue);
      break;
    case pkLib:
      ReadLibPair(key, aValue);
      break;
    case pkContents:
    case pkBackgroundContents:
      ReadContentsPair(key, aValue);
      break;
    case pkGroups:
      ReadGroupsPair(key, aValue);
      break;
    case pkKerning:
      ReadKerningPair(key, aValue);
      break;
    // ReadPlist sends this kind to ReadLayerContents, so no pair of it arrives here; the case
    // completes the switch.
    case pkLayerContents:
      break;
  }
}

// Without a formatVersion key the version stays 0, and DoImport then takes the path of the formats
// before 3.
void TUFOImporter::ReadMetaInfoPair(const QString& aKey, const QDomElement& aValue) {
  if (aKey == QLatin1String("creator"))
    fCreator = ReadString(aValue);
  else if (aKey == QLatin1String("formatVersion"))
    fUFOVersion = ReadInteger(aValue, false);
}

void TUFOImporter::ReadLayerContents(const QDomElement& aArray) {
  for (const QDomElement& entry : ChildElements(aArray)) {
    if (entry.tagName() != QLatin1String("array")) RaiseElementError("Expecting an array: %1 - %2", aArray);
    const QList<QDomElement> parts = ChildElements(entry);
    if (parts.size() != 2) RaiseElementError("Expecting an array with two strings: %1 - %2", aArray);
    const QString layer = ReadString(parts[0]);
    const QString folder = ReadString(parts[1]);
    // Every entry is checked, including layers that are not read afterwards, so one folder outside
    // the UFO fails the whole import.
    CheckLayerFolder(layer, folder);
    // With a source layer set, just the entry of that name counts and no background folder is
    // picked up. fSourceLayerFolder tells DoImport that the layer was found.
    if (!fSourceLayer.isEmpty()) {
      if (layer == fSourceLayer) fDirNameGlyphs = fSourceLayerFolder = folder;
      continue;
    }
    if (layer == QLatin1String("public.default"))
      fDirNameGlyphs = folder;
    else if (layer == QLatin1String("public.background"))
      fDirNameMasks = folder;
  }
}

void TUFOImporter::CheckLayerFolder(const QString& aLayer, const QString& aFolder) const {
  // A layer folder is a name inside the UFO: one that is absolute or climbs
  // out would read another font's glyphs as this one's.
  QString folder = aFolder;
  // Backslashes are turned first so that "..\other" is judged as "../other" on every platform.
  folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
  const QString cleaned = QDir::cleanPath(folder);
  // The cleaned path has its inner steps resolved: "a/../../b" becomes "../b" and is refused,
  // while "layers/../glyphs" becomes "glyphs" and passes. The test for a colon in second place
  // refuses drive forms such as "C:glyphs" where the platform does not see them as absolute.
  bool inside = !folder.isEmpty() && !QDir::isAbsolutePath(folder) && !folder.startsWith(QLatin1Char('/')) &&
                !(folder.size() >= 2 && folder[1] == QLatin1Char(':')) && cleaned != QLatin1String("..") &&
                !cleaned.startsWith(QLatin1String("../"));
  if (inside) {
    // The text alone does not show a symbolic link, so an existing folder is also compared by its
    // canonical path, which resolves links. A folder that does not exist has no such path;
    // ReadPlist then finds no contents.plist in it.
    const QFileInfo target(QDir(fFileName).filePath(cleaned));
    if (target.exists()) {
      const QString root = QFileInfo(fFileName).canonicalFilePath();
      const QString real = target.canonicalFilePath();
      // The slash after the root keeps a sibling such as "/a/Font.ufo2" from passing as a folder
      // inside "/a/Font.ufo".
      inside = !root.isEmpty() && (real == root || real.startsWith(root + QLatin1Char('/')));
    }
  }
  if (!inside)
    RaiseError(QStringLiteral("layercontents.plist: the folder \"%1\" of layer \"%2\" is not inside the UFO").arg(aFolder, aLayer));
}

void TUFOImporter::ReadContentsPair(const QString& aKey, const QDomElement& aValue) {
  QString file = ReadString(aValue);
  file.replace(QLatin1Char('\\'), QLatin1Char('/'));
  // Just the last part of the path is kept, "sub/A_.glif" becoming "A_.glif", so the file is
  // looked for directly in the layer's folder.
  file = file.mid(file.lastIndexOf(QLatin1Char('/')) + 1);
  // A name listed again is one glyph, in its first place, of its last file,
  // as plist readers take a key given twice: not two glyphs of one name.
  if (const auto found = fMappingByName.constFind(aKey); found != fMappingByName.constEnd()) {
    Warn(QStringLiteral("contents.plist lists the glyph \"%1\" more than once; its last file, %2, is read").arg(aKey, file));
    fGlyphMapping[*found].FileName = file;
    return;
  }
  // The size before the push is the index of the entry added next, so the two lines must keep this
  // order.
  fMappingByName.insert(aKey, fGlyphMapping.size());
  fGlyphMapping.push_back({aKey, file});
}

// Here outline i, glyph i and mapping entry i belong to the same glyph, which the loops below rely
// on. It holds until ReadGlyphOrder sorts the glyphs near the end of the import.
void TUFOImporter::ProcessGlyphs() {
  const int n = int(fGlyphMapping.size());
  fOutlines.Init(n);
  fFontContainer->SetGlyphCount(n);
  for (int i = 0; i < n; ++i) {
    fOutlines.Items[size_t(i)]->GlyphIndex = i;
    TGlyphContainer* glyph = fFontContainer->Items(i);
    // All glyphs get their master and name before the first .glif is read, because a component may
    // name a glyph that comes later in the list.
    glyph->Layers().AddMaster(fMaster);
    glyph->SetName(fGlyphMapping[size_t(i)].GlyphName);
  }
  // The categories are the whole class table, as ufo2ft reads them: a glyph
  // they leave out has none.
  if (fCategories)
    for (TGlyphContainer* glyph : *fFontContainer)
      glyph->SetOTType(fCategories->value(glyph->Name(), TGlyphOpenTypeType::gotUnassigned));
  const QString folder = QDir::cleanPath(QFileInfo(QDir(fFileName).filePath(fDirNameGlyphs)).absoluteFilePath()) + QLatin1Char('/');
  for (int i = 0; i < n; ++i) {
    // Reading the files moves the progress from 5 towards 80, the value CompileFeatures goes on
    // from. With no glyphs the loop does not run, so n is not 0 in the division.
    fFontContainer->DoProgress(QStringLiteral("Processing glyphs"), int32_t(std::nearbyint(double(i) / n * 75)) + 5);
    ReadGlifFile(i, folder + fGlyphMapping[size_t(i)].FileName);
    if (CheckAbort()) return;
  }
  fOutlines.CheckRecursion();
  // Needs every file read: a component can refer to an outline further on, and the curve kind for
  // contours without curves is chosen over the whole set.
  fOutlines.PreProcess();
  ProcessOutlines();
  if (CheckAbort()) return;
  try {
    // The compiled features come before anchors and kerning: CompileFeatures replaces the feature
    // set, and the later steps look in it for "kern", "mark" and "curs" to see whether the source
    // already provides them.
    ImportFeatures();
  } catch (...) {
    // A features.fea that cannot be read never fails the import.
    Warn(QStringLiteral("features.fea: ") + DescribeException(std::current_exception()).Message);
  }
  if (CheckAbort()) return;
  ApplyGlyphAnchors();
  if (CheckAbort()) return;
  ImportKerning();
  BuildAnchorFeatures();
  RegisterKerning();
}

void TUFOImporter::ProcessBackground() {
  const int n = int(fGlyphMapping.size());
  // The outlines object is used a second time, and this flag makes TargetLayer give the background
  // layer instead of the master's.
  fOutlines.IsBackground = true;
  fOutlines.Init(n);
  for (int i = 0; i < n; ++i)
    fOutlines.Items[size_t(i)]->GlyphIndex = fFontContainer->GlyphIndexByName(fGlyphMapping[size_t(i)].GlyphName);
  const QString folder = QDir::cleanPath(QFileInfo(QDir(fFileName).filePath(fDirNameMasks)).absoluteFilePath()) + QLatin1Char('/');
  for (int i = 0; i < n; ++i) {
    if (fOutlines.Items[size_t(i)]->GlyphIndex < 0) continue;
    ReadGlifFile(i, folder + fGlyphMapping[size_t(i)].FileName);
    if (CheckAbort()) return;
  }
  fOutlines.CheckRecursion();
  fOutlines.PreProcess();
  ProcessOutlines();
}

// ---- features

void TUFOImporter::ImportFeatures() {
  if (QFileInfo(QDir(fFileName).filePath(QStringLiteral("features.fea"))).isFile()) CompileFeatures();
}

void TUFOImporter::CompileFeatures() {
  TOpenTypeCompilerThread compiler(&fFontContainer->FeatureSet(), fFontContainer);
  // The compile reports its own steps on the main thread; the import's
  // progress moves from the worker, around it.
  fFontContainer->DoProgress(QStringLiteral("Processing features"), 80);
  // The compiler has its own abort callback; this one passes the question on to the import's, so a
  // single stop request ends both.
  compiler.OnCheckAbortEx = [this](TObjectEx*, bool& aAbort) { aAbort = CheckAbort(); };
  // Messages arrive on the main thread while this thread waits for each.
  std::mutex lock;
  QStringList messages;
  compiler.OnMessage = [&](TCompilerMessageLevel aLevel, const QString& aMessage, int32_t aLine, int32_t aCol) {
    // Errors and warnings are kept for the log; messages of other levels are dropped.
    if (aLevel != TCompilerMessageLevel::cmlError && aLevel != TCompilerMessageLevel::cmlWarning) return;
    std::lock_guard<std::mutex> guard(lock);
    // Every line and column is the included file's the compiler names at the
    // message's end: features.fea itself, or a file it includes.
    QString text = aMessage;
    QString file = QStringLiteral("features.fea");
    // Splits the file name off the end of a message: "unknown glyph (in marks.fea)" gives the text
    // "unknown glyph" and the file "marks.fea". The first group is greedy, so an earlier "(in
    // ...)" stays in the text, and the option lets the message span several lines.
    static const QRegularExpression kIncluded(QStringLiteral("^(.*) \\(in ([^()]+)\\)$"),
                                              QRegularExpression::DotMatchesEverythingOption);
    if (const QRegularExpressionMatch match = kIncluded.match(aMessage); match.hasMatch()) {
      text = match.captured(1);
      file = match.captured(2);
    }
    // The message goes in last, so that a percent sign followed by a digit in it is not taken for
    // a placeholder.
    messages << QStringLiteral("%1 (%2: %3): %4").arg(file).arg(aLine).arg(aCol).arg(text);
  };
  compiler.CompilerAction = TCompilerAction::caCompileScript;
  compiler.CompilerType = TOpenTypeCompilerType::dcFEA;
  compiler.FEAPath = fFileName;
  // The script is a single include looked up from FEAPath. features.fea is thus an included file
  // itself, and messages about it name it as they do the files it includes in turn.
  compiler.Script = QStringLiteral("include(features.fea);");
  compiler.IgnoreUnknownGlyphs = true;
  compiler.ExecuteDirect();
  std::unique_ptr<TOpenTypeFeatureSet> output = compiler.TakeFeatureSetOutput();
  {
    // The inner block releases the lock before progress is reported. The messages reach the log
    // whether or not the compile succeeds.
    std::lock_guard<std::mutex> guard(lock);
    for (const QString& message : messages) Warn(message);
  }
  fFontContainer->DoProgress(QStringLiteral("Processing features"), 100);
  if (compiler.CompilerStatus() == TCompileStatus::csSucceeded && output) {
    // Masters the changes add must be there before the set is copied: its
    // values find their masters by name.
    compiler.Compiler().TakeDocumentChanges().Apply(*fFontContainer);
    // Replaces the whole set, so pointers into the old one must not be kept across this call. When
    // the compile fails the set stays as it was, and kerning.plist and the anchors can still
    // supply their features.
    fFontContainer->FeatureSet().AssignQM14(*output);
  } else {
    Warn(QStringLiteral("features.fea was not compiled; the font keeps no features from it"));
  }
}

// ---- groups and kerning

bool TUFOImporter::HasFeature(const char* aTag) const {
  return fFontContainer->FeatureSet().Features().FindByTag(FeatureTag(aTag)) != nullptr;
}

void TUFOImporter::ImportKerning() {
  // Kerning written in features.fea takes the place of kerning.plist, and then groups.plist is not
  // read either.
  if (HasFeature("kern")) return;
  // The groups must exist before the kerning names them, and the prefixes are removed last, since
  // both the names in kerning.plist and the choice of subtable depend on them.
  ReadPlist(pkGroups);
  ReadPlist(pkKerning);
  OrderKerningExceptions();
  StripPublicPrefixes();
}

// Of the pairs one glyph pair falls under, the first in the subtable wins:
// glyph against glyph, then glyph against group, then group against glyph,
// as UFO readers rank them, whatever the order of kerning.plist (sorted by
// name, which puts "public.kern1..." before most glyphs).
void TUFOImporter::OrderKerningExceptions() {
  if (!fKerningSub1) return;
  const auto rank = [](const TGPOSPair* aPair) {
    const auto group = [](const TGlyphClass* aClass) { return aClass->Source() != TGlyphClassSource::gcsSingle; };
    // Glyph against glyph ranks 0, glyph against group 1, group against glyph 2. Rank 3, group
    // against group, occurs in this subtable when a name lacks its "public.kern" prefix; the other
    // group pairs are in the second subtable, which needs no sorting.
    return (group(aPair->ClassFirst()) ? 2 : 0) + (group(aPair->ClassSecond()) ? 1 : 0);
  };
  std::vector<TGPOSPair*> pairs = fKerningSub1->Items().List();
  // The stable sort keeps pairs of equal rank in the order of kerning.plist.
  std::stable_sort(pairs.begin(), pairs.end(),
                   [&rank](const TGPOSPair* a, const TGPOSPair* b) { return rank(a) < rank(b); });
  fKerningSub1->Items().TakeOver(pairs);
}

void TUFOImporter::ReadGroupsPair(const QString& aKey, const QDomElement& aValue) {
  if (aValue.tagName() != QLatin1String("array")) RaiseError(QStringLiteral("Expecting an array: %1").arg(aValue.tagName()));
  TGlyphClass* glyphClass = fFontContainer->FeatureSet().GlyphClasses().ForceByName(aKey);
  for (const QDomElement& child : ChildElements(aValue)) {
    TGlyphContainer* glyph = nullptr;
    // Names the font lacks are left out, so a group can end up empty; the kerning readers then
    // skip it.
    if (fFontContainer->GlyphByName(ReadString(child), glyph)) glyphClass->AddGlyph(glyph);
  }
}

// Made with the first kerning entry, so an empty kerning.plist leaves no lookup and
// RegisterKerning has nothing to do. The feature set owns the lookup and its subtables; the fields
// just point into it.
void TUFOImporter::ForceKerningLookup() {
  if (fKerning) return;
  TOpenTypeFeatureSet& set = fFontContainer->FeatureSet();
  fKerning = static_cast<TGPOSPairLookup*>(set.AddLookup(lookuptype::PairAdjustment));
  fKerning->SetName(QStringLiteral("Kerning"));
  // A GPOS lookup stops at the first subtable that applies, so the pairs with single glyphs, which
  // are exceptions to the groups, must come before the group pairs.
  fKerningSub1 = static_cast<TGPOSPairLookupSub*>(fKerning->AddSubTable(QStringLiteral("Subtable 1")));
  fKerningSub1->SetPairPosFormat1(true);
  fKerningSub2 = static_cast<TGPOSPairLookupSub*>(fKerning->AddSubTable(QStringLiteral("Subtable 2")));
}

// Once the anchor features have made their scripts: the kerning applies in
// every script and language system of the layout, as it does when ufo2ft
// builds the font, and in Latin when the layout has none.
void TUFOImporter::RegisterKerning() {
  if (!fKerning) return;
  TOpenTypeFeatureSet& set = fFontContainer->FeatureSet();
  if (set.Scripts().Count() == 0)
    set.AddLookupToFeature(ScriptTag("latn"), FeatureTag("kern"), fKerning, false);
  else
    set.AddLookupToFeature(FeatureTag("kern"), fKerning);
}

void TUFOImporter::ReadKerningPair(const QString& aKey, const QDomElement& aValue) {
  ForceKerningLookup();
  TGlyphClassList& classes = fFontContainer->FeatureSet().GlyphClasses();
  TGlyphClass* first = classes.GetClassByName(aKey);
  if (!first && !classes.ForceByGlyphName(aKey, first)) return;
  if (!first || first->Glyphs().Count() == 0) return;
  // TDictKerning reads the first side from this field, so it must be set before Process runs.
  fKerningClassLeft = first;
  TDictKerning(this).Process(aValue);
}

void TUFOImporter::StripPublicPrefixes() {
  TGlyphClassList& classes = fFontContainer->FeatureSet().GlyphClasses();
  // The set follows each renaming, so a later class also sees the new names. "public.kern1.A"
  // becomes "kern1.A" unless a class of that name exists. The pairs hold pointers to their
  // classes, so renaming does not disturb them.
  std::set<QString> names;
  for (int32_t i = 0; i < classes.Count(); ++i) names.insert(classes.Items(i)->Name());
  for (int32_t i = 0; i < classes.Count(); ++i) {
    TGlyphClass* glyphClass = classes.Items(i);
    const QString name = glyphClass->Name();
    if (!name.startsWith(QLatin1String("public."), Qt::CaseInsensitive)) continue;
    // Two classes of one name would make the kerning ambiguous: the prefix stays.
    const QString stripped = name.mid(7);
    if (names.count(stripped)) continue;
    names.erase(name);
    names.insert(stripped);
    glyphClass->SetName(stripped);
  }
}

void TUFOImporter::BuildAnchorFeatures() {
  // Either feature in features.fea is enough to hold back both kinds built from the anchors.
  if (HasFeature("mark") || HasFeature("curs")) return;
  // The builder reads the glyphs' classes, which the bracket's end would work out only later.
  fFontContainer->InitOTTypeCalc(true);
  TOpenTypeFeatureBuilder builder(fFontContainer);
  builder.AddCursivePositioning();
  builder.AddAnchorBased();
}

// ---- lib.plist

void TUFOImporter::ReadLibPair(const QString& aKey, const QDomElement& aValue) {
  if (fEarlyLib) {
    ReadEarlyLibPair(aKey, aValue);
    return;
  }
  if (aKey == QLatin1String("public.glyphOrder")) {
    ReadGlyphOrder(aValue);
    return;
  }
  // ReorderGlyphsFromFile gets no further than this: it takes the glyph order and ignores the
  // other keys of its file.
  if (!fFullImport) return;
  if (aKey == QLatin1String("public.openTypeMeta"))
    TDictOpenTypeMeta(this).Process(aValue);
  else if (aKey == QLatin1String("public.skipExportGlyphs") && !fDesignSpace)
    TSkipExportGlyphs(fFontContainer).Process(aValue);
  else if (aKey == QLatin1String("public.unicodeVariationSequences"))
    TDictUnicodeVariationSequences(this).Process(aValue);
  else if (aKey == QLatin1String(kKeptLayoutLibKey))
    ReadKeptLayout(aValue);
  else if (aKey == QLatin1String(kHeadLibKey))
    ReadKeptHead(aValue);
  else if (aKey == QLatin1String("com.github.googlei18n.ufo2ft.colorPalettes"))
    ReadColorPalettes(aValue);
  else if (aKey == QLatin1String("com.github.googlei18n.ufo2ft.colorLayers"))
    ReadColorLayers(aValue);
}

// Read before the glyphs: the curve kind of contours that have no curve, and
// the glyph classes, which the features and the mark attachment build on.
void TUFOImporter::ReadEarlyLibPair(const QString& aKey, const QDomElement& aValue) {
  if (aKey == QLatin1String("public.openTypeCategories") && fFullImport) {
    // Set before the dict is read, so an empty dict still counts as present and ProcessGlyphs
    // clears the class of every glyph. Without the key the classes are left alone there.
    fCategories.emplace();
    TDictOpenTypeCategories(*fCategories).Process(aValue);
    return;
  }
  // A kind fixed beforehand through SetPreferredBezierCurve wins over the file. Any text but the
  // two known ones leaves the kind open, to be chosen from the outlines.
  if (aKey == QLatin1String(kCurveTypeLibKey) && !fOutlines.BezierCurveIsKnown) {
    const QString kind = ReadString(aValue);
    if (kind == QLatin1String("quadratic"))
      SetPreferredBezierCurve(TBezierCurve::bcQuadraticTTF);
    else if (kind == QLatin1String("cubic"))
      SetPreferredBezierCurve(TBezierCurve::bcCubicCFF);
  }
}

// head's modification date, and the revision and macStyle while
// fontinfo.plist still says them; a damaged entry is left aside.
void TUFOImporter::ReadKeptHead(const QDomElement& aValue) {
  if (aValue.tagName() != QLatin1String("dict")) return;
  const QList<QDomElement> children = ChildElements(aValue);
  // A last key without a value is not reached, and a value that is not an integer is skipped
  // without stopping the others.
  for (int i = 0; i + 1 < children.size(); i += 2) {
    if (children[i + 1].tagName() != QLatin1String("integer")) continue;
    bool ok = false;
    const int64_t value = Trim(children[i + 1].text()).toLongLong(&ok);
    if (!ok) continue;
    const QString key = children[i].text();
    if (key == QLatin1String("modified")) {
      fGlobalMetrics->fModified = value;
    } else if (key == QLatin1String("macStyle") && value >= 0 && value <= 0xFFFF) {
      // The other bits, while the style map still gives its bold and italic.
      TVarInstance& instance = fFontContainer->GetDefaultVarInstance();
      // Bits 0 and 1 are bold and italic. A stored 33 is taken while the style map says bold
      // alone, since 33 & 3 is 1, and brings its bit 5 with it; once the style changes to regular
      // it is ignored.
      if ((value & 3) == (instance.MacStyle & 3)) instance.MacStyle = uint16_t(value);
    } else if (key == QLatin1String("fontRevision") && value >= INT32_MIN && value <= INT32_MAX) {
      const TFixedRec revision = TFixedRec::FromValue(int32_t(value));
      // Three decimals do not fix the fraction: 327 and 328 of 65536 both round to .005. The
      // stored revision brings back the exact one as long as it still reads as the version in
      // fontinfo.plist.
      if (revision.Major == fVersionMajor && FixedMinorToDecimal(revision) == fVersionMinor)
        fGlobalMetrics->fFontRevision = revision;
    }
  }
}

// A damaged key is left aside: the features then come from features.fea.
void TUFOImporter::ReadKeptLayout(const QDomElement& aValue) {
  // The fields are emptied first and filled at the end, after all parts have passed, so a damaged
  // entry leaves ApplyKeptLayout with nothing to apply.
  fKeptLayoutDigest.clear();
  fKeptLayout.clear();
  fKeptLayoutSide.clear();
  QString digest;
  QByteArray data, side;
  bool valid = aValue.tagName() == QLatin1String("dict");
  const QList<QDomElement> children = ChildElements(aValue);
  for (int i = 0; valid && i + 1 < children.size(); i += 2) {
    const QString key = children[i].text();
    if (key == QLatin1String("digest") && children[i + 1].tagName() == QLatin1String("string")) {
      digest = children[i + 1].text();
    } else if ((key == QLatin1String("featureSet") || key == QLatin1String("sideData")) &&
               children[i + 1].tagName() == QLatin1String("data")) {
      QString text = children[i + 1].text();
      // Property lists break base64 data into indented lines, and the strict decoding below would
      // fail on the blanks.
      text.remove(QRegularExpression(QStringLiteral("\\s")));
      const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
      valid = bool(decoded);
      if (valid) (key == QLatin1String("featureSet") ? data : side) = *decoded;
    }
  }
  // The digest and the feature set are required; the side data may be missing and then stays
  // empty.
  if (!valid || children.size() % 2 != 0 || digest.isEmpty() || data.isEmpty()) {
    Warn(QStringLiteral("lib.plist: %1 is damaged and left aside").arg(QLatin1String(kKeptLayoutLibKey)));
    return;
  }
  fKeptLayoutDigest = digest;
  fKeptLayout = data;
  fKeptLayoutSide = side;
}

void TUFOImporter::ApplyKeptLayout() {
  if (fKeptLayout.isEmpty()) return;
  // Takes the data out of the field, so it is released at the end of this call and a second call
  // returns at once.
  const QByteArray kept = std::exchange(fKeptLayout, QByteArray());
  const auto read = [this](const char* aName) {
    QFile file(QDir(fFileName).filePath(QLatin1String(aName)));
    // A file that is missing or cannot be opened counts as empty in the digest, so adding a
    // kerning.plist later changes the digest just as editing one does.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  QStringList names;
  for (const TGlyphContainer* glyph : *fFontContainer) names << glyph->Name();
  if (LayoutSourceDigest({read("features.fea"), read("groups.plist"), read("kerning.plist"), names,
                          fOutlines.AnchorLines}) != fKeptLayoutDigest)
    return;
  // Read whole before it replaces anything: a stream that fails to read
  // leaves the features the file compiled to.
  TOpenTypeFeatureSet& features = fFontContainer->FeatureSet();
  // ReadGlyphOrder may just have sorted the glyphs, so their indexes are brought up to date before
  // the layout is read against them.
  fFontContainer->UpdateIndexes();
  TOpenTypeFeatureSet layout(fFontContainer);
  RegisterDefaultLookupClasses(layout);
  layout.SetVariationModel(features.FontMasters(), features.ItemVariationStore());
  try {
    TMemoryStream stream;
    stream.WriteBuffer(kept.constData(), kept.size());
    stream.SetPosition(0);
    layout.LoadFromProjectStreamEx(stream);
  } catch (...) {
    Warn(QStringLiteral("lib.plist: %1 cannot be read (%2); the features come from features.fea")
             .arg(QLatin1String(kKeptLayoutLibKey), DescribeException(std::current_exception()).Message));
    return;
  }
  // The assignment replaces the anchor classes along with the set, so the layers' links to them
  // are captured before it and restored after it. The three calls must stay in this order.
  std::unique_ptr<TLayerAnchorClassCapture> capture = CaptureLayerAnchorClasses(*fFontContainer);
  features.AssignQM14(layout);
  RestoreLayerAnchorClasses(*fFontContainer, *capture);
  if (fKeptLayoutSide.isEmpty()) return;
  TMemoryStream side;
  side.WriteBuffer(fKeptLayoutSide.constData(), fKeptLayoutSide.size());
  side.SetPosition(0);
  QStringList warnings;
  try {
    // The layout is already in place here, so a failure costs the side data alone and is reported
    // as a warning.
    fontsidedata::LoadFromStream(*fFontContainer, side, warnings);
  } catch (...) {
    warnings << DescribeException(std::current_exception()).Message;
  }
  for (const QString& line : warnings)
    Warn(QStringLiteral("lib.plist: %1: %2").arg(QLatin1String(kKeptLayoutLibKey), line));
}

// Palettes of [red, green, blue, alpha] colours from 0 to 1; a document that
// has palettes (an earlier source of a designspace) keeps them.
void TUFOImporter::ReadColorPalettes(const QDomElement& aValue) {
  CheckNode(aValue, QStringLiteral("array"));
  TPalettesList& palettes = fFontContainer->Palettes();
  // The check comes once, before the loop, so all palettes of this file are added or none.
  if (!palettes.IsEmpty()) return;
  const auto channel = [](const QDomElement& aNumber) {
    // 0.5 gives 127.5 and rounds to 128; values outside 0 to 1 are held at 0 or 255 so that the
    // cast to a byte cannot wrap.
    return uint8_t(std::clamp(std::nearbyint(ReadNumber(aNumber) * 255.0), 0.0, 255.0));
  };
  for (const QDomElement& palette : ChildElements(aValue)) {
    CheckNode(palette, QStringLiteral("array"));
    TFontPalette* target = palettes.Add();
    for (const QDomElement& color : ChildElements(palette)) {
      CheckNode(color, QStringLiteral("array"));
      const QList<QDomElement> parts = ChildElements(color);
      if (parts.size() != 4) RaiseError(QStringLiteral("Expecting four numbers in a colour: array - %1").arg(parts.size()));
      target->Add(MakeAlphaColor(channel(parts[0]), channel(parts[1]), channel(parts[2]), channel(parts[3])));
    }
  }
}

// Read now, set once the palettes are known (their key sorts after this one).
// A glyph's paint graph (a dict, as ufo2ft builds COLR version 1 from) has
// no place in the document: it is left aside with a warning.
void TUFOImporter::ReadColorLayers(const QDomElement& aValue) {
  CheckNode(aValue, QStringLiteral("dict"));
  const QList<QDomElement> children = ChildElements(aValue);
  if (children.size() % 2 != 0) RaiseError(QStringLiteral("Not an even number of nodes in dict"));
  QStringList painted;
  for (int i = 0; i < children.size(); i += 2) {
    CheckNode(children[i], QStringLiteral("key"));
    if (children[i + 1].tagName() == QLatin1String("dict")) {
      painted << children[i].text();
      continue;
    }
    CheckNode(children[i + 1], QStringLiteral("array"));
    TPendingColorGlyph pending{children[i].text(), {}};
    for (const QDomElement& layer : ChildElements(children[i + 1])) {
      CheckNode(layer, QStringLiteral("array"));
      const QList<QDomElement> parts = ChildElements(layer);
      if (parts.size() != 2) RaiseError(QStringLiteral("Expecting a glyph name and a palette index: array - %1").arg(parts.size()));
      pending.Layers.emplace_back(ReadString(parts[0]), ReadInteger(parts[1], false));
    }
    // Names and palette entries are stored unchecked; ApplyColorLayers looks them up later.
    fPendingColorGlyphs.push_back(std::move(pending));
  }
  if (!painted.isEmpty())
    Warn(QStringLiteral("lib.plist: com.github.googlei18n.ufo2ft.colorLayers: the COLR version 1 paint graphs of %1 "
                        "glyph(s) are not imported: %2")
             .arg(painted.size())
             .arg(painted.join(QStringLiteral(", "))));
}

// A layer naming an unknown glyph or no entry of the first palette is left
// out, as a .glif's colour layer is; a glyph with layers of its own keeps them.
void TUFOImporter::ApplyColorLayers() {
  TPalettesList& palettes = fFontContainer->Palettes();
  for (const TPendingColorGlyph& pending : fPendingColorGlyphs) {
    TGlyphContainer* glyph = nullptr;
    // When one glyph is listed twice, this test also makes the first entry that added a layer win.
    if (!fFontContainer->GlyphByName(pending.Glyph, glyph) || !glyph->ColorGlyphs().IsEmpty()) continue;
    for (const auto& [name, entry] : pending.Layers) {
      TGlyphContainer* layer = nullptr;
      if (fFontContainer->GlyphByName(name, layer) && palettes.ValidEntryIndex(entry))
        glyph->EditColorGlyphs().Add(layer, entry);
    }
  }
  fPendingColorGlyphs.clear();
}

void TUFOImporter::ReadGlyphOrder(const QDomElement& aValue) {
  CheckNode(aValue, QStringLiteral("array"));
  // Must come before the loop, which sets an index just for the glyphs the array names.
  fFontContainer->InitGlyphReordering();
  // Each name through the dictionary: a scan per name grew with the square
  // of the glyph count.
  fFontContainer->BeginFastGlyphNameSearch();
  try {
    int32_t i = 0;
    for (const QDomElement& child : ChildElements(aValue)) {
      TGlyphContainer* glyph = nullptr;
      if (fFontContainer->GlyphByName(ReadString(child), glyph)) glyph->SetGlyphReorderIndex(i);
      // Counts unknown names too, so the index is the place in the array: for A, a missing x, and
      // B, the glyphs get 0 and 2. The gap does no harm, as the values serve for sorting. A name
      // listed twice keeps its last place.
      ++i;
    }
  } catch (...) {
    // The fast name search must be ended on failure as well, and before the sort on the normal way
    // out.
    fFontContainer->EndFastGlyphNameSearch();
    throw;
  }
  fFontContainer->EndFastGlyphNameSearch();
  fFontContainer->SortGlyphs(TGlyphSortBy::gsbGlyphReorderIndex);
}

// Here fFileName is the plist file itself, not a UFO folder. Its root dict is read as a lib, and
// with fFullImport off ReadLibPair acts on public.glyphOrder alone.
void TUFOImporter::ReorderGlyphsFromFile() {
  fFullImport = false;
  const QDomDocument document = LoadDocument(fFileName, QStringLiteral("Failed to open file ") + fFileName);
  const QDomElement root = document.documentElement();
  CheckNode(root, QStringLiteral("plist"));
  ReadDictPairs(pkLib, RequireChild(root, QStringLiteral("dict")));
}

}  // namespace qm
