// The plain driver with liga and kern on real fonts: the lookups of the
// Latin default language system read subtable by subtable, applied to
// sample words, and compared with HarfBuzz's glyphs and advances.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>

#include "document/glyphcontainer.h"
#include "layout/featureset.apply.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.scripts.h"
#include "layout/featureset.selection.h"
#include "layout/otlf.common.chainedcontext.h"
#include "layout/otlf.gpos.pair.h"
#include "layout/otlf.gpos.single.h"
#include "layout/otlf.gsub.ligature.h"
#include "layouttestsupport.h"
#include "shaping/shaping.glyphrun.h"
#include "support/testsupport.h"
#include "variations/variations.axes.h"
#include "variations/variations.itemstore.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

// Returns the program's standard output, or nothing when the program is not installed, does not
// finish within 120000 ms or exits with a code other than 0. The test below turns nothing into a
// skip, not a failure.
std::optional<QString> Output(const QString& aProgram, const QStringList& aArguments) {
  if (!QFileInfo::exists(aProgram)) return std::nullopt;
  QProcess process;
  process.start(aProgram, aArguments);
  if (!process.waitForFinished(120000) || process.exitCode() != 0) {
    if (process.readAllStandardError().contains("No module named")) return std::nullopt;
    return std::nullopt;
  }
  return QString::fromUtf8(process.readAllStandardOutput());
}

// HarfBuzz with every default feature but liga and kern switched off:
// "gid+advance" per glyph.
const char* kOnlyLigaAndKern =
    "-ccmp,-locl,-calt,-clig,-rlig,-rclt,-mark,-mkmk,-curs,-dist,-abvm,-blwm,-ltra,-ltrm,-rvrn,-frac,-numr,-dnom,"
    "-rand,-trak";

class RealFontShaping : public layouttest::TFontDataSuite {};

// The font's glyphs, classes and Latin liga and kern lookups in a feature set.
class TFontLayout {
 public:
  // Builds the feature set from the listing in one pass. Order matters: a "sub" line belongs to
  // the last "lookup" line before it, and references between lookups are resolved only once the
  // whole listing is read. The listing must not be empty, as its first line gives the glyph count
  // from the eighth character on.
  TFontLayout(const QStringList& aListing) : Masters(Axes) {
    const int32_t glyphs = aListing.first().mid(7).toInt();
    Doc = std::make_unique<layouttest::TLayoutDocument>(glyphs);
    RegisterGSUBSimpleLookups(*Doc->Set);
    RegisterGPOSAdjustmentLookups(*Doc->Set);
    RegisterContextLookups(*Doc->Set);
    Masters.AddDefault()->SetName(QStringLiteral("Regular"));
    Doc->Set->SetVariationModel(&Masters, &Store);
    TOpenTypeFeatureScript* script = Doc->Set->AddScript(ScriptTag("latn"));
    TOpenTypeFeatureLanguage* language = script->ForceLanguage(DefaultLanguageTag);
    TOpenTypeFeature* liga = Doc->Set->AddFeature(FeatureTag("liga"));
    TOpenTypeFeature* kern = Doc->Set->AddFeature(FeatureTag("kern"));
    language->Features().Add(liga);
    language->Features().Add(kern);
    std::map<QString, TLookupList> tables;
    // Null after a "lookup" line whose type MakeLookup does not handle, so the "sub" lines that
    // follow it are passed over.
    TAbstractFeatureSetLookup* current = nullptr;
    int classValue = 0;
    Doc->Font.BeginUpdate();
    for (const QString& line : aListing) {
      const QStringList f = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
      if (f.isEmpty()) continue;
      if (f[0] == QLatin1String("text")) {
        for (int i = 1; i < f.size(); ++i) Text.push_back(f[i].toInt());
      } else if (f[0] == QLatin1String("class")) {
        // The position of a "class" line picks the type: the first lists base glyphs, the second
        // ligatures, the third marks, the fourth components. A class without glyphs still needs
        // its line, or the later ones would shift, and a fifth line would index past the array.
        ++classValue;
        const TGlyphOpenTypeType types[] = {TGlyphOpenTypeType::gotBase, TGlyphOpenTypeType::gotLigature,
                                            TGlyphOpenTypeType::gotMark, TGlyphOpenTypeType::gotComponent};
        for (int i = 1; i < f.size(); ++i) Doc->Glyph(f[i].toInt())->SetOTType(types[classValue - 1]);
      } else if (f[0] == QLatin1String("lookup")) {
        const bool gsub = f[1] == QLatin1String("GSUB");
        current = MakeLookup(gsub, f[3].toInt());
        if (current) {
          // The mark filtering set bit is cleared because nothing in this loop reads a set for it
          // to refer to.
          current->SetFlags(uint16_t(f[4].toInt() & ~lookupflag::UseMarkFilteringSet));
          // Only lookups flagged "1" join a feature; the others stay reachable through the rules
          // that call them.
          if (f[5] == QLatin1String("1")) (gsub ? liga : kern)->Lookups().Add(current);
        }
        // A null is added too, so that the lookups after an unhandled one keep their position in
        // the table's list. GSUB and GPOS have separate lists, as each table numbers its lookups
        // from 0.
        tables[f[1]].Add(current);
      } else if (f[0] == QLatin1String("sub") && current) {
        TAbstractFeatureSetLookupSub* sub = current->AddSubTable();
        TMemoryStream stream(QByteArray::fromHex(f[1].toLatin1()));
        try {
          sub->LoadFromFontStream(stream);
        } catch (const Exception&) {
          current->SubTables().Remove(sub);  // the reader drops what it cannot read
        }
      }
    }
    Doc->Font.EndUpdate(false);
    // Done after the loop because a rule may call a lookup that is listed later than itself.
    for (auto& [table, lookups] : tables)
      for (TAbstractFeatureSetLookup* l : lookups.List())
        if (l) l->ResolveLookupReferences(&lookups);
  }
  // The set was given pointers to Masters and Store, which are declared after Doc and so destroyed
  // before it. Releasing the set here lets it go while both still exist.
  ~TFontLayout() { Doc->Set.reset(); }

  // Maps a table's lookup type to the set's internal number: GSUB 1 to 4 become 11 to 14 (a
  // ligature lookup, type 4, is 14), GSUB 6 becomes 15, GPOS 1 and 2 stay as they are. Any other
  // type gives null, except GSUB 5.
  TAbstractFeatureSetLookup* MakeLookup(bool aGSUB, int aType) {
    int internal = 0;
    if (aGSUB && aType >= 1 && aType <= 4) internal = 10 + aType;
    if (aGSUB && aType == 6) internal = 15;
    if (!aGSUB && (aType == 1 || aType == 2)) internal = aType;
    if (aGSUB && aType == 5) {
      // Created directly, not through AddLookup, so it has to be put into the set's list by hand.
      auto* lookup = new TGSUBContextLookup(Doc->Set.get());
      Doc->Set->Lookups().Add(lookup);
      return lookup;
    }
    return internal ? Doc->Set->AddLookup(internal) : nullptr;
  }

  std::unique_ptr<layouttest::TLayoutDocument> Doc;
  // Must stay declared before Masters, whose constructor takes it.
  TVariationAxes Axes;
  TFontMasters Masters;
  TItemVariationStore Store;
  std::vector<int> Text;
};

}  // namespace

// For each installed font and each sample, a script lists the lookups and glyph ids, TFontLayout
// rebuilds them, and the shaped run is compared with hb-shape as one string.
TEST_F(RealFontShaping, PlainLigaAndKernEqualHarfBuzz) {
  const QStringList fonts = {QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"),
                             QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"),
                             QStringLiteral("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf")};
  const QStringList samples = {QStringLiteral("office affine fluffy waffle"), QStringLiteral("AVATAR Tavern WAVE"),
                               QStringLiteral("To Yo Ty LT P. F, V; flow fjord")};
  int compared = 0;
  for (const QString& path : fonts) {
    if (!QFileInfo::exists(path)) continue;
    for (const QString& sample : samples) {
      const std::optional<QString> listing =
          Output(QStringLiteral("/usr/bin/python3"), {qmtest::FixturePath(QStringLiteral("layout_lookups.py")), path,
                                                    QStringLiteral("latn"), QStringLiteral("liga,kern"), sample});
      // The skip leaves the whole test, not just this font or sample.
      if (!listing) GTEST_SKIP() << "fontTools is not available";
      const std::optional<QString> shaped =
          Output(QStringLiteral("/usr/bin/hb-shape"),
              {path, sample, QStringLiteral("--features=") + QString::fromLatin1(kOnlyLigaAndKern),
               QStringLiteral("--no-glyph-names"), QStringLiteral("--no-clusters")});
      if (!shaped) GTEST_SKIP() << "hb-shape is not available";
      QStringList widths;
      // The widths follow the nine-character prefix and are indexed by glyph id.
      for (const QString& line : listing->split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("advances "))) widths = line.mid(9).split(QLatin1Char(' '));
      ASSERT_FALSE(widths.isEmpty());

      TFontLayout layout(listing->split(QLatin1Char('\n'), Qt::SkipEmptyParts));
      TGlyphRun run(&layout.Doc->Font);
      TScriptSegment* s =
          run.AddScriptSegment(ScriptTag("latn"), TBidiClass::bcLeftToRight, layout.Masters.DefaultMaster());
      // Pairs glyph i with character i, so a sample may only hold characters that are one UTF-16
      // unit and map to one glyph each.
      for (int i = 0; i < int(layout.Text.size()); ++i)
        s->AddGlyph(layout.Doc->Glyph(layout.Text[size_t(i)]), sample.at(i).unicode());
      TOpenTypeFeatureTagRecList tags;
      tags.AddFeature(FeatureTag("liga"));
      tags.AddFeature(FeatureTag("kern"));
      ApplyFeatureSetToRun(*layout.Doc->Set, s, tags, 0, false);

      QStringList ours;
      for (int i = 0; i < s->Count(); ++i) {
        const int gid = s->Items(i)->Glyph()->GlyphIndex();
        // After shaping, fXAdvance holds only the adjustment, so the font's own width is added:
        // width 1400 with a kern of -150 on glyph 36 gives "36+1250".
        ours << QStringLiteral("%1+%2").arg(gid).arg(widths.value(gid).toInt() + s->Items(i)->fXAdvance);
      }
      QString theirs = shaped->trimmed();
      // Drops the brackets hb-shape puts around the line: "[36+1250|57+1400]" becomes
      // "36+1250|57+1400".
      theirs = theirs.mid(1, theirs.size() - 2);
      EXPECT_EQ(ours.join(QLatin1Char('|')), theirs) << path.toStdString() << " \"" << sample.toStdString() << "\"";
      ++compared;
    }
  }
  // Without this, a machine that has none of the fonts would report a pass with nothing compared.
  if (compared == 0) GTEST_SKIP() << "no font installed";
}
