/*
 * Checks how well a font survives being written and read back, by reducing both sides to
 * comparable values and reporting where they part. GlyphsExportCopy prepares a cleaned clone, and
 * LoadGlyphsFile compiles a file into a font while gathering its warnings and errors.
 * GlyphsRoundTripDifferences then pairs masters and glyphs by position, compares them within small
 * tolerances, and compares kerning as the sorted text that KerningDescription builds for each
 * font. Findings collect by category in a TDifferences, so an empty result means that no check
 * found a difference.
 */
#include "glyphsroundtripsupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "featurecode/framework/compiler.messages.h"
#include "fontdata/fontglobalmetrics.h"
#include "formats/glyphs/glyphs.compiler.h"
#include "formats/glyphs/glyphs.writer.tree.h"
#include "foundation/utils.exceptions.h"
#include "geometry/geometry.composites.h"
#include "geometry/outlinecontours.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.lookupsub.h"
#include "layout/otlf.gpos.pair.h"
#include "layout/otlf.gpos.values.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlineelements.h"
#include "outline/outlinemetrics.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace qmtest {

namespace {

QString Number(double aValue) { return FormatGlyphsNumber(aValue); }

// The differences of one category: a few examples and the count.
struct TCategory {
  // Holds at most the limit given to TDifferences, while Count goes on rising past it.
  QStringList Examples;
  int Count = 0;
};

// Gathers differences under category names. A category comes into being with its first Add, so one
// without differences never shows up in Result.
class TDifferences {
 public:
  explicit TDifferences(int aLimit) : fLimit(aLimit) {}
  void Add(const QString& aCategory, const QString& aText) {
    TCategory& category = fCategories[aCategory];
    // The old count is tested before it rises: with a limit of 2, a third call leaves two examples
    // and a count of 3. A limit of 0 still counts.
    if (category.Count++ < fLimit) category.Examples << aText;
  }
  QMap<QString, QString> Result() const {
    QMap<QString, QString> result;
    // The examples are filled in last, so a percent sign inside a glyph name is not taken for a
    // placeholder by a later arg call.
    for (auto it = fCategories.cbegin(); it != fCategories.cend(); ++it)
      result.insert(it.key(), QStringLiteral("%1: %2 differ, e.g. %3")
                                  .arg(it.key())
                                  .arg(it.value().Count)
                                  .arg(it.value().Examples.join(QStringLiteral("; "))));
    return result;
  }

 private:
  int fLimit;
  QMap<QString, TCategory> fCategories;
};

// Keeps the font's own order, since callers match the masters of two fonts by index. The pointers
// still belong to the font.
std::vector<TFontMaster*> PrimaryMasters(TFontContainer& aFont) {
  std::vector<TFontMaster*> masters;
  for (int m = 0; m < aFont.FontMasters().Count(); ++m)
    if (aFont.FontMasters().Items(m)->IsPrimary()) masters.push_back(aFont.FontMasters().Items(m));
  return masters;
}

// Returns the first master layer tied to exactly this master object, or null if the glyph has
// none. The master must come from the same font as the glyph, as pointers are compared.
TGlyphLayerMaster* LayerOf(TGlyphContainer& aGlyph, const TFontMaster* aMaster) {
  for (const auto& layer : aGlyph.Layers())
    if (auto* master = dynamic_cast<TGlyphLayerMaster*>(layer.get()); master && master->Master() == aMaster)
      return master;
  return nullptr;
}

// Lists the codes in stored order, so the same codes in another order count as a difference. Codes
// 65 and 97 give "41,61".
QString CodePoints(const TGlyphContainer& aGlyph) {
  QStringList codes;
  for (int c = 0; c < aGlyph.CodePoints().Count(); ++c)
    codes << QString::number(aGlyph.CodePoints().Items(c), 16).toUpper();
  return codes.join(QLatin1Char(','));
}

// A member whose glyph is null or not a TGlyphContainer becomes "?", and two such members compare
// as equal names.
QString ComponentName(const TCompositeMember& aMember) {
  const auto* base = dynamic_cast<const TGlyphContainer*>(aMember.Glyph());
  return base ? base->Name() : QStringLiteral("?");
}

// Where two outlines part, or empty when they agree.
QString OutlineDifference(const TOutlineElements& aWritten, const TOutlineElements& aRead) {
  // Equal counts let the loop index both lists with the same number. Only the first difference
  // found is returned, here and below.
  if (aWritten.Count() != aRead.Count())
    return QStringLiteral("%1 shapes, read %2").arg(aWritten.Count()).arg(aRead.Count());
  for (int e = 0; e < aWritten.Count(); ++e) {
    const TOutlineElement& a = *aWritten.Items(e);
    const TOutlineElement& b = *aRead.Items(e);
    const TOutlinePath* pathA = a.AsPath();
    const TOutlinePath* pathB = b.AsPath();
    const TOutlineComponent* componentA = a.AsComponent();
    const TOutlineComponent* componentB = b.AsComponent();
    // Past this check, pathB is set whenever pathA is, and the same holds for the components, so
    // the code below follows the read side's pointers without testing them.
    if (bool(pathA) != bool(pathB) || bool(componentA) != bool(componentB))
      return QStringLiteral("shape %1 is a %2, read a %3")
          .arg(e)
          .arg(pathA ? "path" : "component", pathB ? "path" : "component");
    if (pathA) {
      const TContour& ca = pathA->Contour();
      const TContour& cb = pathB->Contour();
      if (ca.Closed() != cb.Closed()) return QStringLiteral("path %1 closed %2, read %3").arg(e).arg(ca.Closed()).arg(cb.Closed());
      // A path of straight lines is the same in either kind, and the file
      // cannot tell them apart: a font of lines alone reads back cubic.
      bool curved = false;
      // One off-curve point in the written path is enough to make its curve kind matter.
      for (int p = 0; p < ca.Count() && !curved; ++p) curved = !ca.Items(p)->OnCurve;
      if (curved && ca.BezierCurve() != cb.BezierCurve())
        return QStringLiteral("path %1 curve kind %2, read %3").arg(e).arg(int(ca.BezierCurve())).arg(int(cb.BezierCurve()));
      // Must come before the point loop, which uses the written count to index both contours.
      if (ca.Count() != cb.Count()) return QStringLiteral("path %1 has %2 points, read %3").arg(e).arg(ca.Count()).arg(cb.Count());
      for (int p = 0; p < ca.Count(); ++p) {
        const TTrueTypePoint& pa = *ca.Items(p);
        const TTrueTypePoint& pb = *cb.Items(p);
        // Allows half a unit in the third decimal place, plus a little for floating-point error:
        // 10.1234 read as 10.123 passes, read as 10.124 it is reported.
        if (pa.OnCurve != pb.OnCurve || std::fabs(pa.Coordinate.X - pb.Coordinate.X) > 0.0005 + 1e-9 ||
            std::fabs(pa.Coordinate.Y - pb.Coordinate.Y) > 0.0005 + 1e-9)
          return QStringLiteral("path %1 point %2 (%3,%4%5), read (%6,%7%8)")
              .arg(e)
              .arg(p)
              .arg(Number(pa.Coordinate.X), Number(pa.Coordinate.Y), pa.OnCurve ? QString() : QStringLiteral(" off"),
                   Number(pb.Coordinate.X), Number(pb.Coordinate.Y), pb.OnCurve ? QString() : QStringLiteral(" off"));
      }
      continue;
    }
    const TCompositeMember& ma = componentA->Component();
    const TCompositeMember& mb = componentB->Component();
    // Components are matched by base glyph name because the two fonts hold separate glyph objects.
    if (ComponentName(ma) != ComponentName(mb))
      return QStringLiteral("component %1 of %2, read of %3").arg(e).arg(ComponentName(ma), ComponentName(mb));
    const TCM x = ma.Matrix();
    const TCM y = mb.Matrix();
    for (size_t k = 0; k < 6; ++k) {
      // Entries 2 and 5 are the offsets and may be off by half a unit, the other four by only
      // 0.001. An offset of 10 read as 10.4 passes, but a scale of 0.5 read as 0.502 does not.
      const bool offset = k == 2 || k == 5;
      if (std::fabs(x[k] - y[k]) > (offset ? 0.5 : 0.001)) {
        // All six entries are shown, not just the one that failed, so that the message gives the
        // whole transform.
        QStringList from, to;
        for (size_t i = 0; i < 6; ++i) {
          from << Number(x[i]);
          to << Number(y[i]);
        }
        return QStringLiteral("component %1 of %2 matrix (%3), read (%4)")
            .arg(e)
            .arg(ComponentName(ma), from.join(QLatin1Char(',')), to.join(QLatin1Char(',')));
      }
    }
  }
  return QString();
}

// A class by its glyphs: one glyph by its name, several by the first, the
// count and a digest of all, sorted.
QString ClassText(const TGlyphClass* aClass) {
  if (!aClass) return QStringLiteral("-");
  TGlyphList glyphs;
  // Nested classes are flattened, so a class built from other classes matches one that lists the
  // same glyphs directly.
  aClass->GetRecursiveGlyphsList(glyphs);
  QStringList names;
  for (const TGlyphCore* glyph : glyphs) names << glyph->Name();
  // Sorting and removing duplicates makes the text depend on the set of glyphs alone. A class that
  // names one glyph twice therefore reads as that single glyph.
  names.sort();
  names.removeDuplicates();
  if (names.size() == 1) return names.first();
  // Eight hex digits keep the line short, yet classes with the same first name and size can still
  // be told apart.
  const QByteArray digest =
      QCryptographicHash::hash(names.join(QLatin1Char(' ')).toUtf8(), QCryptographicHash::Md5).toHex().left(8);
  // For an empty class, value(0) yields an empty string where first() would not be allowed.
  return QStringLiteral("[%1.. %2 #%3]").arg(names.value(0)).arg(names.size()).arg(QString::fromLatin1(digest));
}

// An adjustment without layers is zero on every master.
QString ValueText(const TGPOSValueLayers& aLayers, const std::vector<TFontMaster*>& aMasters) {
  // One group of four numbers per master, in the order of aMasters, such as "0 0 -40 0/0 0 -55 0"
  // for two masters.
  QStringList values;
  if (aLayers.Count() == 0) {
    // Spelled out per master so that a missing adjustment equals one that stores explicit zeros.
    for (size_t m = 0; m < aMasters.size(); ++m) values << QStringLiteral("0 0 0 0");
    return values.join(QLatin1Char('/'));
  }
  for (TFontMaster* master : aMasters) {
    const TGPOSValueLayerMasterPrimary* layer = nullptr;
    // The search runs to the end, so the last layer of a master counts if there are several.
    for (int32_t i = 0; i < aLayers.Count(); ++i)
      if (aLayers.Items(i)->Master == master) layer = aLayers.Items(i);
    if (!layer) {
      // Marks a master left out while others have values, which is kept distinct from a zero
      // adjustment.
      values << QStringLiteral("~");
      continue;
    }
    const TOTGPOSValue& v = layer->Value();
    values << QStringLiteral("%1 %2 %3 %4").arg(v.XPlacement).arg(v.YPlacement).arg(v.XAdvance).arg(v.YAdvance);
  }
  return values.join(QLatin1Char('/'));
}

}  // namespace

// Names and lookups are changed in the clone, not in aSource. The caller owns the result.
std::unique_ptr<TFontContainer> GlyphsExportCopy(TFontContainer& aSource) {
  auto copy = std::make_unique<TFontContainer>();
  copy->CloneFrom(aSource);
  copy->BeginUpdate();
  try {
    copy->ForceValidNames();
    copy->FeatureSet().RemoveEmptyLookups();
  } catch (...) {
    // Closes the update begun above before the exception leaves, so BeginUpdate is paired with
    // EndUpdate on this path too.
    copy->EndUpdate(false);
    throw;
  }
  copy->EndUpdate(true);
  return copy;
}

// Returns one multi-line text per pair lookup, free of pointers and indices, so that texts from
// two fonts can be compared directly. Lookups of other kinds are ignored.
QStringList KerningDescription(TFontContainer& aFont) {
  const std::vector<TFontMaster*> masters = PrimaryMasters(aFont);
  QStringList lookups;
  const TFeatureSetLookupList& list = aFont.FeatureSet().Lookups();
  for (int32_t i = 0; i < list.Count(); ++i) {
    const auto* lookup = dynamic_cast<const TGPOSPairLookup*>(list.Items(i));
    if (!lookup) continue;
    // A binary font's mark attachment type lives on as the filter class, and
    // the filter class alone sets the filtering bit when a font is written:
    // the high byte and that bit are left out.
    QStringList lines{
        QStringLiteral("flags %1 filter %2").arg(lookup->Flags() & 0x00EF).arg(ClassText(lookup->FilterClass()))};
    // Subtables of glyph pairs in a row act as one: a pair one of them lacks
    // falls through to the next, and the first of a pair wins. Feature code
    // parts them by value format, so the file may break them elsewhere.
    QStringList rules;
    // The pairs already listed in the current run of glyph subtables, used to drop later repeats.
    QSet<QString> glyphPairs;
    bool glyphRun = false;
    // Ends the current section: its rules are sorted, so their order in the font has no effect,
    // and the set of seen pairs starts afresh. Without rules, no heading is written.
    const auto flush = [&] {
      rules.sort();
      if (!rules.isEmpty()) lines << QStringLiteral(" subtable") << rules;
      rules.clear();
      glyphPairs.clear();
    };
    for (int32_t s = 0; s < lookup->SubTables().Count(); ++s) {
      const auto* sub = static_cast<const TGPOSPairLookupSub*>(lookup->SubTables().Items(s));
      // A null class counts as not single, which makes the whole subtable a class subtable.
      const auto single = [](const TGlyphClass* aClass) { return aClass && aClass->GlyphCount() == 1; };
      bool glyphsOnly = true;
      for (const TGPOSPair* pair : sub->Items().List())
        glyphsOnly = glyphsOnly && single(pair->ClassFirst()) && single(pair->ClassSecond());
      // Skipped before the run is touched, so an empty subtable between two glyph subtables does
      // not split them.
      if (sub->Items().Count() == 0) continue;
      // A section goes on only from one glyph subtable to the next. Glyph, glyph, class, glyph
      // gives three sections, with the first two merged.
      if (!(glyphsOnly && glyphRun)) flush();
      glyphRun = glyphsOnly;
      for (const TGPOSPair* pair : sub->Items().List()) {
        const QString sides = ClassText(pair->ClassFirst()) + QLatin1Char(' ') + ClassText(pair->ClassSecond());
        // The earlier rule of the run wins, so this one would have no effect. Class subtables keep
        // their repeats.
        if (glyphsOnly && glyphPairs.contains(sides)) continue;
        if (glyphsOnly) glyphPairs.insert(sides);
        rules << QStringLiteral("  %1 = %2 | %3")
                     .arg(sides, ValueText(pair->LayersFirst(), masters), ValueText(pair->LayersSecond(), masters));
      }
    }
    // The loop flushes only when a new section starts, so the last one is still pending here.
    flush();
    // The first line holds flags and filter, so a lookup with nothing more has no rules and is
    // left out.
    if (lines.size() > 1) lookups << lines.join(QLatin1Char('\n'));
  }
  // Makes the result independent of lookup order in the font.
  lookups.sort();
  return lookups;
}

QMap<QString, QString> GlyphsRoundTripDifferences(TFontContainer& aWritten, TFontContainer& aRead, int aLimit) {
  TDifferences differences(aLimit);
  const std::vector<TFontMaster*> written = PrimaryMasters(aWritten);
  const std::vector<TFontMaster*> read = PrimaryMasters(aRead);
  // A different number of masters or glyphs is noted, and the comparison goes on over the part
  // both fonts share.
  if (written.size() != read.size())
    differences.Add(QStringLiteral("masters"), QStringLiteral("%1 masters, read %2").arg(written.size()).arg(read.size()));
  if (aWritten.Count() != aRead.Count())
    differences.Add(QStringLiteral("glyph names"),
                    QStringLiteral("%1 glyphs, read %2").arg(aWritten.Count()).arg(aRead.Count()));
  const int32_t glyphs = std::min(aWritten.Count(), aRead.Count());
  const size_t masters = std::min(written.size(), read.size());
  for (int32_t g = 0; g < glyphs; ++g) {
    TGlyphContainer& a = *aWritten.Items(g);
    TGlyphContainer& b = *aRead.Items(g);
    if (a.Name() != b.Name()) {
      differences.Add(QStringLiteral("glyph names"), QStringLiteral("%1 %2, read %3").arg(g).arg(a.Name(), b.Name()));
      // Further checks would compare unrelated glyphs. Since pairing is by index, one extra glyph
      // in the middle shifts the later ones, and each mismatch is counted.
      continue;
    }
    if (CodePoints(a) != CodePoints(b))
      differences.Add(QStringLiteral("code points"),
                      QStringLiteral("%1 [%2], read [%3]").arg(a.Name(), CodePoints(a), CodePoints(b)));
    for (size_t m = 0; m < masters; ++m) {
      TGlyphLayerMaster* la = LayerOf(a, written[m]);
      TGlyphLayerMaster* lb = LayerOf(b, read[m]);
      // The master's name is added only when more than one master is compared.
      const QString where = masters > 1 ? QStringLiteral("%1 (%2)").arg(a.Name(), written[m]->GetName()) : a.Name();
      if (!la || !lb) {
        // A layer absent on both sides is agreement; on one side only, it is a difference. Either
        // way there is nothing more to compare for this master.
        if (bool(la) != bool(lb))
          differences.Add(QStringLiteral("outlines"), QStringLiteral("%1 layer %2, read %3")
                                                          .arg(where, la ? "present" : "absent", lb ? "present" : "absent"));
        continue;
      }
      if (la->Metrics().IntValueAW() != lb->Metrics().IntValueAW())
        differences.Add(QStringLiteral("advance widths"), QStringLiteral("%1 %2, read %3")
                                                              .arg(where)
                                                              .arg(la->Metrics().IntValueAW())
                                                              .arg(lb->Metrics().IntValueAW()));
      const QString outline = OutlineDifference(la->Outline().Elements(), lb->Outline().Elements());
      if (!outline.isEmpty()) differences.Add(QStringLiteral("outlines"), where + QLatin1Char(' ') + outline);
    }
  }
  const QStringList kernWritten = KerningDescription(aWritten);
  const QStringList kernRead = KerningDescription(aRead);
  if (kernWritten != kernRead) {
    // QM_SWEEP_DUMP=folder keeps both sides whole, for a look.
    if (const QString dump = qEnvironmentVariable("QM_SWEEP_DUMP"); !dump.isEmpty()) {
      const QString stem = dump + QLatin1Char('/') + aWritten.GlobalMetrics().fFontName.DefaultName();
      for (const auto& [side, text] : {std::pair{".written.txt", &kernWritten}, std::pair{".read.txt", &kernRead}}) {
        QFile file(stem + QLatin1String(side));
        // A file that cannot be opened is passed over, and the comparison goes on as before.
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(text->join(QStringLiteral("\n")).toUtf8());
      }
    }
    QString first;
    // Stops at the first lookup that differs, counted in the sorted lists and not in the font.
    // Beyond the end of the shorter list, value(i) gives an empty string, so a surplus lookup also
    // shows as different.
    for (qsizetype i = 0; i < std::max(kernWritten.size(), kernRead.size()) && first.isEmpty(); ++i)
      if (kernWritten.value(i) != kernRead.value(i)) {
        // The lines each side lacks, as the rules are sorted within a subtable.
        const QStringList x = kernWritten.value(i).split(QLatin1Char('\n'));
        const QStringList y = kernRead.value(i).split(QLatin1Char('\n'));
        // Sets ignore order and repeats: if two texts differ only in those, both lost and gained
        // stay empty.
        const QSet<QString> inX(x.cbegin(), x.cend()), inY(y.cbegin(), y.cend());
        QStringList lost, gained;
        // Two lines per side at most keep the message readable.
        for (const QString& line : x)
          if (!inY.contains(line) && lost.size() < 2) lost << line.trimmed();
        for (const QString& line : y)
          if (!inX.contains(line) && gained.size() < 2) gained << line.trimmed();
        first = QStringLiteral("lookup %1 (%2 lines, read %3) lost \"%4\", gained \"%5\"")
                    .arg(i)
                    .arg(x.size())
                    .arg(y.size())
                    .arg(lost.join(QStringLiteral("\", \"")), gained.join(QStringLiteral("\", \"")));
      }
    // Added once per comparison, so the count for kerning is 1 however many lookups differ; the
    // totals stand in the text.
    differences.Add(QStringLiteral("kerning"),
                    QStringLiteral("%1 pair lookups, read %2; %3").arg(kernWritten.size()).arg(kernRead.size()).arg(first));
  }
  return differences.Result();
}

// Compiles the file at aPath into aFont. Exceptions of the two types caught below become messages,
// so a caller should look at aSucceeded as well as the list.
QStringList LoadGlyphsFile(TFontContainer& aFont, const QString& aPath, bool* aSucceeded) {
  QStringList messages;
  bool succeeded = false;
  try {
    TGlyphsCompiler compiler(&aFont);
    // The callback writes to the local list by reference, which works because the compiler is
    // destroyed before the list is returned. Messages below warning level are dropped.
    compiler.Output().SetOnMessage([&](TCompilerMessageLevel aLevel, const QString& aText, int32_t aLine, int32_t aCol) {
      if (aLevel == TCompilerMessageLevel::cmlWarning || aLevel == TCompilerMessageLevel::cmlError)
        messages << FormatCompilerMessage(aLevel, aText, aLine, aCol);
    });
    compiler.CompileFont(aPath);
    // Reached only if CompileFont returns, so a raised exception leaves the result false.
    succeeded = compiler.CompileStatus() == TCompileStatus::csSucceeded;
  } catch (const Exception& e) {
    messages << QStringLiteral("raised: ") + e.Message();
  } catch (const std::exception& e) {
    messages << QStringLiteral("raised: ") + QString::fromLocal8Bit(e.what());
  }
  // The pointer is optional, and null means the caller does not want the result.
  if (aSucceeded) *aSucceeded = succeeded;
  return messages;
}

}  // namespace qmtest
