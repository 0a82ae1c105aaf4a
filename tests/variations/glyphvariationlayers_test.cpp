// The glyph variations of the DejaVu fixture read over real glyph layers:
// master layers made from them against fontTools' instancer, and the outline
// interpolator over those masters rebuilding and writing them back.
#include <gtest/gtest.h>

#include <QFile>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "outline/glyphlayers.h"
#include "variations/variations.axes.h"
#include "variations/variations.layerinterpolators.h"
#include "variations/variations.masters.h"
#include "variations/variations.tuplevariations.h"
#include "varoracle.h"

using namespace qm;

namespace {

// A simple glyph fills contours and leaves components at 0; a composite fills offsets, one per
// component. The test that checks written deltas tells the two kinds apart by components > 0.
struct TFixtureGlyph {
  QString name;
  std::vector<std::vector<TCoordinatePoint>> contours;
  std::vector<TCoordinatePoint> offsets;  // of the components
  int components = 0;
  QByteArray data;
};

// The tuples and the glyph data belong together: every glyph's data is read with this list passed
// alongside.
struct TFixture {
  TVarTuples shared;
  std::vector<TFixtureGlyph> glyphs;
};

// Parsed on the first call and kept for the whole run. A file that can't be opened leaves the
// glyph list empty, which is why each test asserts that it isn't before using it. The records
// depend on their order: A sets the axis count that S needs, and C, K and V go to the glyph the
// last G started, so one of them ahead of the first G would call back() on an empty vector.
const TFixture& FixtureFont() {
  static TFixture fixture;
  if (!fixture.glyphs.empty()) return fixture;
  QFile file(qmtest::FixturePath(QStringLiteral("variable_glyphs.txt")));
  if (!file.open(QIODevice::ReadOnly)) return fixture;
  int axes = 0;
  while (!file.atEnd()) {
    const QStringList parts = QString::fromLatin1(file.readLine()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.isEmpty()) continue;
    const QString kind = parts[0].trimmed();
    // Takes the fields from aFirst to the end of the line two at a time. With six fields and
    // aFirst 1 it reads (1, 2) and (3, 4) and drops the lone field 5.
    auto pairs = [&](int aFirst) {
      std::vector<TCoordinatePoint> points;
      for (int i = aFirst; i + 1 < parts.size(); i += 2) points.push_back({parts[i].toDouble(), parts[i + 1].toDouble()});
      return points;
    };
    if (kind == QLatin1String("A")) {
      axes = parts[1].toInt();
    } else if (kind == QLatin1String("S")) {
      // readLine keeps the line break, so the last field of a record still carries it until it is
      // trimmed.
      const QByteArray bytes = QByteArray::fromHex(parts[2].trimmed().toLatin1());
      TMemoryStream stream(bytes);
      fixture.shared.LoadFromStream(stream, parts[1].toInt(), axes);
    } else if (kind == QLatin1String("G")) {
      TFixtureGlyph& g = fixture.glyphs.emplace_back();
      g.name = parts[1];
      g.components = parts[3].toInt();
    } else if (kind == QLatin1String("C")) {
      fixture.glyphs.back().contours.push_back(pairs(2));
    } else if (kind == QLatin1String("K")) {
      fixture.glyphs.back().offsets = pairs(1);
    } else if (kind == QLatin1String("V")) {
      fixture.glyphs.back().data = QByteArray::fromHex(parts[1].trimmed().toLatin1());
    }
  }
  return fixture;
}

// The masters at the peaks of the fixture's five tuple variations.
const std::vector<TVarTuple>& MasterTuples() {
  // The order is shared: the fonts append their masters in it, the oracle gets its locations in
  // it, and its answers are matched by the same index. Inserting a tuple in the middle shifts all
  // three together.
  static const std::vector<TVarTuple> tuples{{1, 0}, {-1, 0}, {0, -1}, {0.5, 0}, {1, -1}};
  return tuples;
}

// The form in which the oracle takes a location: {0.5, 0} becomes "0.5,0".
QString LocationText(const TVarTuple& aTuple) {
  return QStringLiteral("%1,%2").arg(aTuple[0]).arg(aTuple[1]);
}

// A two-axis font with the fixture's glyphs on their default layers (advance
// width 500 + 10 i, advance height 1000, as the oracle's font) and the five
// masters.
class TVariableFont {
 public:
  TVariableFont() {
    for (int i = 0; i < 2; ++i) {
      TVariationAxis* axis = font.VariationAxes().AddVariationAxis();
      axis->minValue = 100;
      axis->defaultValue = 400;
      axis->maxValue = 900;
    }
    font.FontMasters().AddDefault();
    for (const TVarTuple& tuple : MasterTuples()) masters.push_back(font.FontMasters().AppendNewMaster(tuple, false));
    font.BeginUpdate();
    // Stays an empty glyph that every component refers to, since only the component offsets are
    // compared. It is kept out of glyphs so that the indexes there stay equal to the fixture's.
    base = font.AddGlyph();
    base->SetName(QStringLiteral("base"));
    const TFixture& fixture = FixtureFont();
    for (size_t i = 0; i < fixture.glyphs.size(); ++i) {
      const TFixtureGlyph& source = fixture.glyphs[i];
      TGlyphContainer* glyph = font.AddGlyph();
      glyph->SetName(source.name);
      TGlyphLayerMaster* layer = glyph->Layers().ForceMaster(font.FontMasters().DefaultMaster(), false);
      for (const auto& contour : source.contours) {
        auto path = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
        for (const TCoordinatePoint& p : contour) path->AddNewPointDouble(p.X, p.Y, true);
        layer->Outline().Elements().AddPath(std::move(path));
      }
      for (const TCoordinatePoint& offset : source.offsets) {
        TOutlineComponent* component = layer->Outline().Elements().AddComponent();
        component->Component().SetGlyphAndIndex(base);
        component->Component().offsetX = offset.X;
        component->Component().offsetY = offset.Y;
      }
      // Neighbouring glyphs differ by 10 units in width, so an advance taken from the wrong glyph
      // misses by far more than the tolerance of 1.
      layer->Metrics().InitAW(500 + 10 * double(i));
      layer->Metrics().InitAH(1000);
      glyphs.push_back(glyph);
    }
    font.EndUpdate();
  }

  // Reads the glyph's variation data over its layers and makes the masters' layers.
  void Generate(size_t aGlyph, const QByteArray& aData, const TVarTuples& aShared) {
    // The headers work on the glyph's own layers: the default layer has to be there already, and
    // each generated layer is found afterwards with FindByMaster.
    TTupleVariationHeaders headers(&glyphs[aGlyph]->Layers());
    TMemoryStream stream(aData);
    headers.LoadFromStream(stream, 2, aShared);
    // A failed ASSERT leaves only this function, not the test that called it; the caller goes on
    // and meets the missing layer itself.
    for (TFontMaster* master : masters) ASSERT_NE(headers.GenerateLayer(master), nullptr);
  }

  TFontContainer font;
  // In the order of MasterTuples(), so masters[m] sits at MasterTuples()[m]. The default master
  // isn't in the list.
  std::vector<TFontMaster*> masters;
  // In the order of the fixture's glyphs, so both are indexed with the same number.
  std::vector<TGlyphContainer*> glyphs;
  TGlyphContainer* base = nullptr;
};

// The contour points, or the component offsets of a composite.
std::vector<TCoordinatePoint> PointsOf(const TBaseGlyphLayer& aLayer) {
  // Contour points come first and component offsets after them, whatever order the elements have
  // in the outline. Two layers can be compared index by index only because both go through this
  // function.
  std::vector<TCoordinatePoint> points;
  const TOutlineElements& elements = aLayer.Outline().Elements();
  for (int i = 0; i < elements.Count(); ++i)
    if (const TOutlinePath* path = elements[i]->AsPath())
      for (const TTrueTypePoint* p : path->Contour()) points.push_back(p->Coordinate);
  for (int i = 0; i < elements.Count(); ++i)
    if (const TOutlineComponent* c = elements[i]->AsComponent())
      points.push_back({c->Component().offsetX, c->Component().offsetY});
  return points;
}

}  // namespace

// Each fixture glyph gets its five master layers from the stored variation data, and the oracle is
// asked for the same five locations in a single run.
TEST(GlyphVariationLayers, MasterLayersMatchFontToolsInstancesWithTheirAdvances) {
  VAR_REQUIRE_ORACLE();
  const TFixture& fixture = FixtureFont();
  ASSERT_FALSE(fixture.glyphs.empty());
  TVariableFont f;
  for (size_t g = 0; g < fixture.glyphs.size(); ++g) f.Generate(g, fixture.glyphs[g].data, fixture.shared);
  QStringList arguments{QStringLiteral("instance"), QString::number(MasterTuples().size())};
  for (const TVarTuple& tuple : MasterTuples()) arguments << LocationText(tuple);
  const QStringList lines = vartest::RunOracle(arguments);
  // One line per master and glyph, with the glyphs running fastest. This check also keeps
  // lines[line] in range below, where line only counts up.
  ASSERT_EQ(lines.size(), int(MasterTuples().size() * fixture.glyphs.size()));
  int line = 0;
  for (size_t m = 0; m < MasterTuples().size(); ++m) {
    // The instancer rounds each variation's scaled deltas before it sums them,
    // so where a scalar is 0.5 the advances may part by one unit. Inferred
    // deltas are whole units here, halves to even, fractions there: the
    // points may part by one unit everywhere.
    const double tolerance = MasterTuples()[m][0] == 0.5 ? 1 : 0;
    const double pointTolerance = 1;
    for (size_t g = 0; g < fixture.glyphs.size(); ++g, ++line) {
      // Fields 2, 3 and 4 are the glyph name, the advance width and the advance height; the
      // coordinates follow in x, y pairs from field 5. Field 1 only labels failures.
      const QStringList parts = lines[line].split(QLatin1Char(' '), Qt::SkipEmptyParts);
      const std::string where = (fixture.glyphs[g].name + QLatin1Char(' ') + parts[1]).toStdString();
      ASSERT_EQ(parts[2], fixture.glyphs[g].name);
      const TGlyphLayerMaster* layer = f.glyphs[g]->Layers().FindByMaster(f.masters[m]);
      ASSERT_NE(layer, nullptr);
      EXPECT_NEAR(layer->Metrics().IntValueAW(), parts[3].toInt(), tolerance) << where;
      EXPECT_NEAR(layer->Metrics().IntValueAH(), parts[4].toInt(), tolerance) << where;
      const std::vector<TCoordinatePoint> points = PointsOf(*layer);
      // A glyph with three points needs 5 + 6 = 11 fields. Without this check a shorter line would
      // be read past its end.
      ASSERT_EQ(int(points.size()) * 2, parts.size() - 5) << where;
      for (size_t i = 0; i < points.size(); ++i) {
        // The layer may hold fractions while the oracle's numbers are read as integers, so the
        // coordinate is rounded before it is compared.
        EXPECT_NEAR(RoundToInt(points[i].X), parts[5 + 2 * int(i)].toInt(), pointTolerance) << where << " point " << i;
        EXPECT_NEAR(RoundToInt(points[i].Y), parts[6 + 2 * int(i)].toInt(), pointTolerance) << where << " point " << i;
      }
    }
  }
}

// Two round trips per glyph: masters to interpolator and back at each master's own location, then
// masters to written data and into a second font.
TEST(GlyphVariationLayers, TheInterpolatorRebuildsTheMastersAndWritesThemBack) {
  const TFixture& fixture = FixtureFont();
  ASSERT_FALSE(fixture.glyphs.empty());
  TVariableFont f;
  TVariableFont again;
  // Starts empty and is passed on from glyph to glyph. The data is read back with the very list it
  // was written with, not with the fixture's.
  TVarTuples shared;
  for (size_t g = 0; g < fixture.glyphs.size(); ++g) {
    const std::string name = fixture.glyphs[g].name.toStdString();
    f.Generate(g, fixture.glyphs[g].data, fixture.shared);
    TGlyphLayers& layers = f.glyphs[g]->Layers();
    // Fetched after Generate, when the master layers it interpolates between exist.
    TGlyphLayerInterpolator* interpolator = LayerInterpolatorOf(layers);
    ASSERT_NE(interpolator, nullptr);
    EXPECT_TRUE(interpolator->Headers().FullyCompatible()) << name;
    for (TFontMaster* master : f.masters) {
      TGlyphLayerInterpolated rebuilt(&layers, master->GetTuple(), nullptr);
      layers.InterpolateLayer(rebuilt);
      const TGlyphLayerMaster* layer = layers.FindByMaster(master);
      const std::vector<TCoordinatePoint> expected = PointsOf(*layer);
      const std::vector<TCoordinatePoint> points = PointsOf(rebuilt);
      ASSERT_EQ(points.size(), expected.size()) << name;
      for (size_t i = 0; i < points.size(); ++i) {
        // Nothing is rounded on this path, so the points have to agree up to floating-point noise.
        // The second trip below allows a whole unit because stored deltas are whole numbers.
        EXPECT_NEAR(points[i].X, expected[i].X, 1e-9) << name << " point " << i;
        EXPECT_NEAR(points[i].Y, expected[i].Y, 1e-9) << name << " point " << i;
      }
      // The advances vary in whole units.
      EXPECT_EQ(rebuilt.Metrics().IntValueAW(), layer->Metrics().IntValueAW()) << name;
      EXPECT_EQ(rebuilt.Metrics().IntValueAH(), layer->Metrics().IntValueAH()) << name;
    }
    // Written as the font's variation data and read into a second font, the
    // headers give the same masters to the unit.
    TMemoryStream stream;
    interpolator->Headers().SaveToStream(stream, shared);
    ASSERT_GT(stream.Size(), 0) << name;
    again.Generate(g, stream.Bytes(), shared);
    for (TFontMaster* master : f.masters) {
      // A master pointer of the first font means nothing in the second, so the position in the
      // list leads to its counterpart. The search can't fail, as master comes from this same list.
      const size_t index = size_t(std::find(f.masters.begin(), f.masters.end(), master) - f.masters.begin());
      const std::vector<TCoordinatePoint> expected = PointsOf(*layers.FindByMaster(master));
      const std::vector<TCoordinatePoint> points =
          PointsOf(*again.glyphs[g]->Layers().FindByMaster(again.masters[index]));
      ASSERT_EQ(points.size(), expected.size()) << name;
      for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(points[i].X, expected[i].X, 1.0) << name << " point " << i;
        EXPECT_NEAR(points[i].Y, expected[i].Y, 1.0) << name << " point " << i;
      }
    }
  }
}

// Writes each glyph's headers, works out here which numbers the data must contain, and compares
// them with what the oracle decodes.
TEST(GlyphVariationLayers, FontToolsDecodesTheInterpolatorsHeadersToTheirDeltas) {
  VAR_REQUIRE_ORACLE();
  const TFixture& fixture = FixtureFont();
  ASSERT_FALSE(fixture.glyphs.empty());
  TVariableFont f;
  TVarTuples shared;
  QStringList arguments;
  // Per glyph, the deltas of every written header as the font stores them.
  std::vector<std::vector<std::vector<TCoordinatePoint>>> expected;
  std::vector<QByteArray> written;
  for (size_t g = 0; g < fixture.glyphs.size(); ++g) {
    f.Generate(g, fixture.glyphs[g].data, fixture.shared);
    TTupleVariationHeaders& headers = LayerInterpolatorOf(f.glyphs[g]->Layers())->Headers();
    TMemoryStream stream;
    headers.SaveToStream(stream, shared);
    written.push_back(stream.Bytes());
    auto& glyph = expected.emplace_back();
    for (int h = 0; h < headers.Count(); ++h) {
      const TDeltaList& d = headers[h].Deltas();
      // The reference holds for this pass only: the next emplace_back on glyph may move the lists.
      std::vector<TCoordinatePoint>& stored = glyph.emplace_back();
      for (int i = 0; i < d.Count(); ++i) stored.push_back(d[i].delta.Round());
      // Only the entries a font keeps: the components of a composite, else the points.
      if (fixture.glyphs[g].components > 0)
        stored.erase(stored.begin(), stored.begin() + (d.Count() - 4 - fixture.glyphs[g].components));
      // The last four entries describe the metrics, not points. A composite's list also has
      // entries ahead of its components, and these are erased above: with 26 entries and 2
      // components, 26 - 4 - 2 = 20 go and 6 stay, so m is 2.
      const size_t m = stored.size() - 4;
      // Read from d and not from stored, whose values are already rounded.
      const double shift = d[d.Count() - 4].delta.X, width = d[d.Count() - 3].delta.X;
      const double top = d[d.Count() - 2].delta.Y, height = d[d.Count() - 1].delta.Y;
      stored[m] = {double(RoundToInt(-shift)), 0};
      // The font stores two edges and not a shift and a width: shift 3 and width 10 give -3 and 7,
      // which are 10 apart. Rounding comes after the subtraction: width 10.4 and shift 0.6 give
      // 9.8 and so 10, while rounding each first would give 9.
      stored[m + 1] = {double(RoundToInt(width - shift)), 0};
      stored[m + 2] = {0, double(RoundToInt(top))};
      // The same for the vertical pair: top 5 and height 8 are stored as 5 and -3.
      stored[m + 3] = {0, double(RoundToInt(top - height))};
    }
  }
  // Saved after the last glyph is written, and then sent along with every glyph's data.
  TMemoryStream sharedStream;
  shared.SaveToStream(sharedStream);
  for (size_t g = 0; g < fixture.glyphs.size(); ++g)
    arguments << QStringLiteral("glyph") << fixture.glyphs[g].name << vartest::Hex(sharedStream.Bytes())
              << vartest::Hex(written[g]);
  const QStringList lines = vartest::RunOracle(arguments);
  ASSERT_FALSE(lines.isEmpty());
  std::vector<QStringList> perGlyph;
  for (const QString& line : lines) {
    // A line starting with "glyph " opens a new group and the lines after it are that glyph's
    // headers. Anything ahead of the first such line is dropped.
    if (line.startsWith(QLatin1String("glyph "))) perGlyph.emplace_back();
    else if (!perGlyph.empty()) perGlyph.back() << line;
  }
  ASSERT_EQ(perGlyph.size(), fixture.glyphs.size());
  for (size_t g = 0; g < fixture.glyphs.size(); ++g) {
    const std::string name = fixture.glyphs[g].name.toStdString();
    ASSERT_EQ(perGlyph[g].size(), int(expected[g].size())) << name;
    for (int h = 0; h < perGlyph[g].size(); ++h) {
      const QStringList parts = perGlyph[g][h].split(QLatin1Char(' '));
      const std::vector<TCoordinatePoint>& deltas = expected[g][size_t(h)];
      // Seven fields come before the deltas and aren't compared here. A header with 6 deltas
      // therefore has 7 + 12 = 19 fields, and delta i sits in fields 7 + 2i and 8 + 2i.
      ASSERT_EQ(parts.size(), 1 + 6 + 2 * int(deltas.size())) << name;
      for (size_t i = 0; i < deltas.size(); ++i) {
        EXPECT_EQ(RoundToInt(parts[7 + 2 * int(i)].toDouble()), deltas[i].X) << name << " header " << h << " " << i;
        EXPECT_EQ(RoundToInt(parts[8 + 2 * int(i)].toDouble()), deltas[i].Y) << name << " header " << h << " " << i;
      }
    }
  }
}
