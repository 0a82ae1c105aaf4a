// The Set Anchors run over a small document built here: two masters and an
// intermediate one, A, a, acutecomb, the composite Aacute, f, i, the
// ligature f_i and a Hebrew letter. Report and trace are compared line by
// line with committed files (QM_UPDATE_GOLDEN=1 writes them anew); the
// ligature, derivation and materialisation steps have cases of their own.
#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTextStream>

#include <memory>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/globaldatamodulenon.h"
#include "glyphtools/anchors/anchordata.h"
#include "glyphtools/anchors/fontwriter.h"
#include "glyphtools/anchors/ligatureparts.h"
#include "glyphtools/anchors/placementrules.h"
#include "layout/featureset.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/outlinemetrics.h"
#include "support/documentedit.h"
#include "support/testsupport.h"
#include "variations/variations.axes.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

// Aacute and f_i have no record, so what they get must come from their components. acutecomb is
// the only mark listed, always under top, which gives it the mark side _top; alef has a top that
// no mark is listed for.
const char* const kData = R"({"version": 1, "glyphs": [
  {"name": "A", "codepoints": ["0041"], "anchors": {"top": ["acutecomb"], "bottom": []}},
  {"name": "a", "codepoints": ["0061"], "anchors": {"top": ["acutecomb"]}},
  {"name": "f", "codepoints": ["0066"], "anchors": {"top": ["acutecomb"]}},
  {"name": "i", "codepoints": ["0069"], "anchors": {"top": ["acutecomb"]}},
  {"name": "alef", "codepoints": ["05D0"], "anchors": {"top": []}},
  {"name": "acutecomb", "codepoints": ["0301"], "anchors": {"top": []}}],
  "markCodePoints": {"acutecomb": "0301"}})";

// Left, bottom, right and top of a rectangle in font units.
struct TBox {
  double X0, Y0, X1, Y1;
};

// Builds the whole document anew for each test, as the test framework makes a new fixture object
// every time; only the module in sModule is shared by the suite. Draw and Composite add glyphs,
// Place sets anchors by hand, Run calls the writer and fills report and trace, and Anchor, Lines
// and Rows pick out results.
class SetAnchorsRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The suite set-up runs before the first fixture object exists, so the module is there before
    // a doc member is constructed, and it is deleted only after the last fixture is gone.
    sModule = new TdmGlobalNon();
    sModule->InitFontData();
  }
  static void TearDownTestSuite() {
    delete sModule;
    sModule = nullptr;
  }

  void SetUp() override {
    // The C locale keeps number formatting the same on every machine; the report and trace are
    // compared as text.
    QLocale::setDefault(QLocale::c());
    ASSERT_TRUE(fData.LoadFromJson(QString::fromUtf8(kData))) << fData.Errors().join('\n').toStdString();
    doc.Init(false, 0);
    doc.BeginUpdate();
    doc.GlobalMetrics().fUnitsPerEm = 1000;
    doc.GlobalMetrics().fFontName.SetDefaultName(QStringLiteral("Anchor Test"));
    // The axis runs from 400 to 700 and the intermediate master sits at 550, exactly half way:
    // (550 - 400) / (700 - 400) = 0.5. Interpolated values expected below are therefore plain
    // means of the regular and bold ones.
    TVariationAxis* axis = doc.AddVariationAxis(0, false);
    axis->AxisTag = TTag("wght");
    axis->Names.SetDefaultName(QStringLiteral("Weight"));
    axis->minValue = 400;
    axis->defaultValue = 400;
    axis->maxValue = 700;
    regular = doc.FontMasters().DefaultMaster();
    regular->SetCoordinates(TVarCoordinates{400.0f});
    regular->SetName(QStringLiteral("Regular"));
    bold = doc.FontMasters().AddMaster();
    bold->SetCoordinates(TVarCoordinates{700.0f});
    bold->SetName(QStringLiteral("Bold"));
    medium = doc.FontMasters().AddMaster();
    medium->SetCoordinates(TVarCoordinates{550.0f});
    medium->SetName(QStringLiteral("Medium"));
    doc.FontMasters().ForceIntermediate(medium);
    // The intermediate master gets no metrics of its own here; the report is expected to call them
    // interpolated.
    for (TFontMaster* m : {regular, bold}) {
      m->Metrics().xHeight = 500;
      m->Metrics().CapHeight = 700;
      m->Metrics().TypoAscender = 800;
      m->Metrics().TypoDescender = -200;
    }
    doc.VarInstances().Items(0)->Coordinates.Assign(regular->Coordinates());
    doc.MastersChanged();
    // The glyphs already present are marked in one pass and deleted afterwards, so the container
    // is not changed while it is iterated. The drawing starts in a second update, once masters and
    // glyph list are settled.
    for (TGlyphContainer* g : doc) g->MarkForDeletion();
    doc.DeleteMarkedGlyphs();
    doc.EndUpdate();
    doc.BeginUpdate();
    // Centre of the ink 300 at the regular master; the bold shift of 40 makes it 340, and the
    // intermediate master gets 320.
    A = Draw("A", 0x41, {0, 0, 600, 700}, 600, 40);
    a = Draw("a", 0x61, {50, 0, 450, 500}, 500, 20);
    acute = Draw("acutecomb", 0x301, {-150, 550, -50, 700}, 0, 0);
    // Components are passed as pointers, so A and acutecomb must be drawn first. The offset of 400
    // moves the accent's ink from -150..-50 to 250..350, centred over A at 300.
    Aacute = Composite("Aacute", 0xC1, {{A, 0, 0}, {acute, 400, 0}}, 600);
    f = Draw("f", 0x66, {0, 0, 300, 750}, 300, 0);
    i = Draw("i", 0x69, {50, 0, 150, 700}, 200, 0);
    // No code point, and i starts at 300, where the advance of f ends. The class and the component
    // count are set as well because a glyph of another class or with a wrong count is refused as a
    // ligature.
    fi = Composite("f_i", -1, {{f, 0, 0}, {i, 300, 0}}, 500);
    fi->SetOTType(TGlyphOpenTypeType::gotLigature);
    fi->SetLigaCompCount(2);
    alef = Draw("alef", 0x5D0, {0, 0, 600, 600}, 600, 0);
    doc.EndUpdate();
  }

  // The box at the regular master, moved right by aBoldShift at the bold one
  // (and half of it at the intermediate one).
  TGlyphContainer* Draw(const char* aName, int32_t aCp, TBox aBox, int aAdvance, double aBoldShift) {
    TGlyphContainer* glyph = doc.InsertGlyphEx(doc.Count());
    glyph->SetName(QLatin1String(aName));
    // Zero or a negative code point leaves the glyph unencoded, so it can be matched by its name
    // or its parts only.
    if (aCp > 0) doc.AddCharacter(aCp, glyph->GlyphIndex());
    for (TFontMaster* m : {regular, bold, medium}) {
      TGlyphLayerMaster* layer = glyph->Layers().ForceMaster(m, false);
      const double dx = m == bold ? aBoldShift : m == medium ? aBoldShift / 2 : 0;
      auto contour = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
      // Bottom left, top left, top right, bottom right: clockwise, the usual direction of an outer
      // contour in TrueType outlines.
      for (auto [x, y] : {std::pair{aBox.X0 + dx, aBox.Y0}, {aBox.X0 + dx, aBox.Y1}, {aBox.X1 + dx, aBox.Y1},
                          {aBox.X1 + dx, aBox.Y0}})
        contour->AddNewPointDouble(x, y, true);
      layer->Outline().Elements().AddPath(std::move(contour));
      layer->Metrics().InitAW(aAdvance);
      layer->Outline().Changed();
    }
    return glyph;
  }
  struct TPart {
    TGlyphContainer* Glyph;
    double X, Y;
  };
  // Uses the same offsets at all three masters; a bold shift comes in only through the parts
  // themselves.
  TGlyphContainer* Composite(const char* aName, int32_t aCp, std::initializer_list<TPart> aParts, int aAdvance) {
    TGlyphContainer* glyph = doc.InsertGlyphEx(doc.Count());
    glyph->SetName(QLatin1String(aName));
    if (aCp > 0) doc.AddCharacter(aCp, glyph->GlyphIndex());
    for (TFontMaster* m : {regular, bold, medium}) {
      TGlyphLayerMaster* layer = glyph->Layers().ForceMaster(m, false);
      for (const TPart& part : aParts) {
        TCompositeMember& member = layer->Outline().Elements().AddComponent()->Component();
        member.SetGlyphAndIndex(part.Glyph);
        member.offsetX = part.X;
        member.offsetY = part.Y;
      }
      layer->Metrics().InitAW(aAdvance);
      layer->Outline().Changed();
    }
    return glyph;
  }

  // Clears report and trace first, so they hold the lines of one run only, and returns counts that
  // start anew. It always uses fData; tests with other data or none call the writer directly. A
  // null aScope means all masters, a null aRules no placement rules.
  TSAWriteCounts Run(const std::vector<TGlyphContainer*>& aGlyphs, TSAPlanMode aMode, TFontMaster* aScope = nullptr,
                     const TSAPlacementRules* aRules = nullptr) {
    report.clear();
    trace.clear();
    TSAWriteCounts counts;
    TSAFontWriter::Run(&doc, aGlyphs, &fData, aRules, aMode, &report, counts, &trace, aScope);
    return counts;
  }
  // Looks up without creating anything. Null stands for an unknown class as well as for a missing
  // or invalid anchor, so a test can check that nothing was written.
  TOTGPOSAnchor* Anchor(TGlyphContainer* aGlyph, const char* aClass, bool aMark, int aIndex, TFontMaster* aMaster) {
    TAnchorClass* cls = doc.FeatureSet().AnchorClasses().FindClass(QLatin1String(aClass));
    if (!cls) return nullptr;
    TOTGPOSAnchor* anchor = doc.FeatureSet().Anchors().FindAnchor(aGlyph, cls, aMark, aIndex, aMaster);
    return TOTGPOSAnchor::IsValid(anchor) ? anchor : nullptr;
  }
  // Unlike Anchor, creates the class and the anchor when they are missing. Coordinates are cast to
  // 16 bits, so callers must stay within -32768..32767.
  void Place(TGlyphContainer* aGlyph, const char* aClass, bool aMark, int aIndex, TFontMaster* aMaster, int aX, int aY) {
    TAnchorClass* cls = doc.FeatureSet().AnchorClasses().ForceClass(QLatin1String(aClass));
    TOTGPOSAnchor* anchor = doc.FeatureSet().Anchors().ForceAnchor(aGlyph, cls, aMark, aIndex, aMaster);
    anchor->IsNULL = false;
    anchor->XCoord = int16_t(aX);
    anchor->YCoord = int16_t(aY);
  }
  // Prefixes should include the colon: "A: " leaves out the lines of Aacute, which a bare "A"
  // would take in.
  QStringList Lines(const QString& aPrefix) const {
    QStringList out;
    for (const QString& line : report)
      if (line.startsWith(aPrefix)) out << line;
    return out;
  }
  // Compares the whole first column, so "a" does not pick up the rows of alef or acutecomb.
  QStringList Rows(const QString& aGlyph) const {
    QStringList out;
    for (const QString& row : trace)
      if (row.section(u'\t', 0, 0) == aGlyph) out << row;
    return out;
  }
  // Aacute stands before A and acutecomb, so a run over this list relies on the writer to put
  // components first.
  std::vector<TGlyphContainer*> All() const { return {Aacute, A, a, acute, f, i, fi, alef}; }

  // Compares with the committed file line by line.
  static void Golden(const QString& aName, const QStringList& aLines) {
    const QString path = qmtest::FixturePath(QStringLiteral("setanchors/") + aName);
    // In update mode the file is written and nothing is compared, so such a run says nothing about
    // the content being right.
    if (qEnvironmentVariableIsSet("QM_UPDATE_GOLDEN")) {
      QFile out(path);
      ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
      out.write((aLines.join(u'\n') + u'\n').toUtf8());
      return;
    }
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << path.toStdString();
    QStringList expected = QString::fromUtf8(in.readAll()).split(u'\n');
    // The file ends with a line break, which makes split return an empty last element: "x\ny\n"
    // gives three. Dropping it leaves the two real lines.
    if (!expected.isEmpty() && expected.last().isEmpty()) expected.removeLast();
    // Runs to the end of the longer list, so a line too many or too few fails too and shows up as
    // <missing> on the shorter side.
    for (qsizetype k = 0; k < std::max(expected.size(), aLines.size()); ++k)
      EXPECT_EQ(k < aLines.size() ? aLines[k] : QStringLiteral("<missing>"),
                k < expected.size() ? expected[k] : QStringLiteral("<missing>"))
          << aName.toStdString() << " line " << k + 1;
  }

  TSAAnchorData fData;
  TFontContainer doc;
  TFontMaster* regular = nullptr;
  TFontMaster* bold = nullptr;
  TFontMaster* medium = nullptr;
  TGlyphContainer *A = nullptr, *a = nullptr, *acute = nullptr, *Aacute = nullptr, *f = nullptr, *i = nullptr,
                  *fi = nullptr, *alef = nullptr;
  QStringList report, trace;
  static inline TdmGlobalNon* sModule = nullptr;
};

}  // namespace

TEST_F(SetAnchorsRun, BothModesMatchTheCommittedReportAndTrace) {
  TSAWriteCounts counts = Run(All(), TSAPlanMode::pmAddMissing);
  // The summary is appended before the comparison, so the counters are part of the committed file
  // as well.
  report << TSAFontWriter::DescribeCounts(counts);
  Golden(QStringLiteral("addmissing.report.txt"), report);
  Golden(QStringLiteral("addmissing.trace.tsv"), trace);
  // The header, the master lines and the summary in the shapes the readers
  // of these files rely on.
  ASSERT_GE(report.size(), 6);
  EXPECT_EQ(report[0], "font      Anchor Test");
  EXPECT_EQ(report[1], "upem      1000, 8 glyph(s) in scope");
  EXPECT_TRUE(report[2].startsWith("master Regular        xHeight   500  capHeight   700")) << report[2].toStdString();
  EXPECT_TRUE(report[4].endsWith("  (intermediate; metrics interpolated)")) << report[4].toStdString();
  EXPECT_EQ(report[5], "scope     all masters");
  EXPECT_EQ(trace[0].split(u'\t').size(), 11);
  for (const QString& row : trace) EXPECT_EQ(row.split(u'\t').size(), 11) << row.toStdString();
  const QString summary = report.last();
  EXPECT_FALSE(summary.endsWith(u'.'));
  static const QRegularExpression number(QStringLiteral("\\d+"));
  int numbers = 0;
  // Each step of the loop moves past one run of digits. The fixed total means that a number added
  // to or taken from the summary has to be changed here too.
  for (auto it = number.globalMatch(summary); it.hasNext(); it.next()) ++numbers;
  EXPECT_EQ(numbers, 28) << summary.toStdString();

  // A few placements worked out from the drawn boxes, so the committed files
  // cannot bless a wrong one: the centre of the ink, at its top or bottom,
  // snapped to a metric it meets; a mark's own anchor at its ink's bottom; a
  // ligature component's at its own part, moved by the component offset.
  const struct {
    // Worked examples: A at bold has ink 40..640, centre 340, top 700. The accent's centre is
    // (-150 - 50) / 2 = -100 and its bottom 550. In f_i the second component is i, centre 100 plus
    // offset 300 = 400. The top of f at 750 meets none of the metrics set above and stays 750.
    TGlyphContainer* Glyph;
    const char* Class;
    bool Mark;
    int Index;
    TFontMaster* Master;
    int X, Y;
  } placed[] = {
      {A, "top", false, 0, regular, 300, 700},  {A, "top", false, 0, bold, 340, 700},
      {A, "bottom", false, 0, bold, 340, 0},    {a, "top", false, 0, bold, 270, 500},
      {acute, "top", true, 0, regular, -100, 550}, {f, "top", false, 0, regular, 150, 750},
      {fi, "top", false, 1, regular, 400, 700},
  };
  for (const auto& p : placed) {
    SCOPED_TRACE(p.Glyph->Name().toStdString() + " " + p.Class + " " + p.Master->Name().toStdString());
    const TOTGPOSAnchor* anchor = Anchor(p.Glyph, p.Class, p.Mark, p.Index, p.Master);
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(anchor->XCoord, p.X);
    EXPECT_EQ(anchor->YCoord, p.Y);
  }

  // Works on the anchors left by the first run, so this file holds resets where the other one
  // holds additions. Swapping the two runs would change both.
  counts = Run(All(), TSAPlanMode::pmRecalculate);
  report << TSAFontWriter::DescribeCounts(counts);
  Golden(QStringLiteral("recalculate.report.txt"), report);
  Golden(QStringLiteral("recalculate.trace.tsv"), trace);
}

TEST_F(SetAnchorsRun, ComponentsComeFirstAndRepeatsRunOnce) {
  // The null entry and the second Aacute are dropped: two glyphs are seen. acutecomb is a
  // component of Aacute but was not asked for, so it is not counted.
  const TSAWriteCounts counts = Run({Aacute, nullptr, Aacute, A}, TSAPlanMode::pmAddMissing);
  EXPECT_EQ(counts.GlyphsSeen, 2);
  // Seven header lines: font, upem, three masters, scope and an empty one.
  const QStringList glyphLines = report.mid(7);  // after the header
  ASSERT_FALSE(glyphLines.isEmpty());
  EXPECT_TRUE(glyphLines.first().startsWith("A: ")) << glyphLines.first().toStdString();
  ASSERT_GE(trace.size(), 2);
  // The first columns are glyph name, code point in hex, class, side, component index and master;
  // A comes before Aacute although it was passed last.
  EXPECT_TRUE(trace[1].startsWith("A\t0041\ttop\t0\t0\tRegular\t")) << trace[1].toStdString();
  EXPECT_EQ(Lines(QStringLiteral("Aacute: ")).filter(QStringLiteral("derived")).size(), 1) << report.join('\n').toStdString();
}

TEST_F(SetAnchorsRun, AnEmptyScopeStillWritesBothHeaders) {
  // The class count is taken before the run to show that a run over no glyphs creates no anchor
  // class.
  const int classes = doc.FeatureSet().AnchorClasses().Count();
  const TSAWriteCounts counts = Run({}, TSAPlanMode::pmAddMissing);
  EXPECT_EQ(report[1], "upem      1000, 0 glyph(s) in scope");
  EXPECT_EQ(report.last(), QString());
  EXPECT_EQ(trace, QStringList{TSAFontWriter::TraceHeader()});
  EXPECT_EQ(counts.ClassesCreated, 0);
  EXPECT_EQ(doc.FeatureSet().AnchorClasses().Count(), classes);

  // Without data: one line, and the trace is left as it was.
  trace = QStringList{QStringLiteral("kept")};
  // The writer is called directly here, without the clearing done by the fixture's Run, so the
  // report has to be emptied by hand and the trace keeps its marker line.
  report.clear();
  TSAWriteCounts none;
  TSAFontWriter::Run(&doc, {A}, nullptr, nullptr, TSAPlanMode::pmAddMissing, &report, none, &trace, nullptr);
  EXPECT_EQ(report, QStringList{"Set Anchors: no anchor data is loaded, nothing was written."});
  EXPECT_EQ(trace, QStringList{"kept"});
}

TEST_F(SetAnchorsRun, ScopeMasterWritesOnlyItAndMaterialisesInterpolatedAnchors) {
  // Regular (250, 500) and bold (270, 520) give (260, 510) half way. The intermediate master has
  // no anchor of its own until the run makes the interpolated one real.
  Place(a, "top", false, 0, regular, 250, 500);
  Place(a, "top", false, 0, bold, 270, 520);
  // Class names are compared with case, so this is a class apart from top. It is reported and left
  // interpolated.
  Place(a, "Top", false, 0, regular, 1, 1);  // not one of the known names
  Place(a, "Top", false, 0, bold, 3, 3);
  Run({a}, TSAPlanMode::pmAddMissing, medium);
  EXPECT_TRUE(report.contains("scope     master Medium only (Edit Across Layers is off)"));
  EXPECT_TRUE(report.contains("scope     intermediate master -- metric lines interpolated at its position"));
  TOTGPOSAnchor* made = Anchor(a, "top", false, 0, medium);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->XCoord, 260);
  EXPECT_EQ(made->YCoord, 510);
  EXPECT_TRUE(report.contains("a: left interpolated on master Medium -- outside the known names: Top"))
      << report.join('\n').toStdString();
  EXPECT_TRUE(report.contains("a: 1 anchor set(s) made real on master Medium at the interpolated position -- top"));
  // The position made real gets a trace row of its own, with addmissing.materialize in the column
  // where other rows name a rule.
  EXPECT_EQ(Rows(QStringLiteral("a")).last(),
            "a\t0061\ttop\t0\t0\tMedium\t260\t510\taddmissing.materialize\tinterpolated value made real\t");
  // One line per class, although Top is present on two masters.
  EXPECT_TRUE(Lines(QStringLiteral("a: existing anchor \"Top\" is outside the eight known names")).size() == 1);
  // Only the scope master was written by the plan: the others keep theirs.
  EXPECT_EQ(Anchor(a, "top", false, 0, regular)->XCoord, 250);
}

// An advance of 900 makes three slots of 300. The whole-glyph x of 450 shrinks to 150 inside a
// slot, which gives 150, 450 and 750, with carets at 300 and 600. Right to left, the first
// component is the rightmost one, so both lists are reversed.
TEST_F(SetAnchorsRun, EvenDivisionAndCaretsFollowTheWritingDirection) {
  struct Case {
    const char* Name;
    int32_t Cp;  // an Arabic letter makes the glyph right to left
    std::vector<int> Anchors;
    std::vector<int> Carets;
  } cases[] = {{"lig3", -1, {150, 450, 750}, {300, 600}}, {"lig3.ar", 0x628, {750, 450, 150}, {600, 300}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    doc.BeginUpdate();
    TGlyphContainer* lig = Draw(c.Name, -1, {0, 0, 900, 600}, 900, 0);
    if (c.Cp > 0) {
      // The ligature itself stays unencoded. Its direction comes from the glyph beh named in its
      // parts, which carries the Arabic code point; the trace shows that code point too, against
      // 0000 for the other case.
      lig->SetName(QStringLiteral("beh_beh_beh"));  // the script from its parts
      doc.AddCharacter(0x628, Draw("beh", -1, {0, 0, 300, 300}, 300, 0)->GlyphIndex());
    }
    lig->SetOTType(TGlyphOpenTypeType::gotLigature);
    lig->SetLigaCompCount(3);
    doc.EndUpdate();
    // One anchor at index 0 on a three-part ligature is a whole-glyph anchor, the starting point
    // for the even division. kData has no record for this glyph, so without it there would be
    // nothing to divide.
    for (TFontMaster* m : {regular, bold, medium}) Place(lig, "top", false, 0, m, 450, 600);
    Place(lig, "caret", false, 0, regular, 1, 1);
    // The locked caret at (1, 1) is in the way on purpose of the check: recalculating has to move
    // it to its even position and leave it unlocked.
    doc.FeatureSet().Anchors().FindAnchor(lig, doc.FeatureSet().AnchorClasses().FindClass("caret"), false, 0, regular)->Lock(true);
    const TSAWriteCounts counts = Run({lig}, TSAPlanMode::pmRecalculate, regular);
    std::vector<int> xs, carets;
    for (int j = 0; j < 3; ++j) xs.push_back(Anchor(lig, "top", false, j, regular)->XCoord);
    for (int k = 0; k < 2; ++k) {
      TOTGPOSAnchor* caret = Anchor(lig, "caret", false, k, regular);
      ASSERT_NE(caret, nullptr);
      carets.push_back(caret->XCoord);
      EXPECT_EQ(caret->YCoord, 0);
      EXPECT_FALSE(caret->Locked());
    }
    EXPECT_EQ(xs, c.Anchors);
    EXPECT_EQ(carets, c.Carets);
    EXPECT_EQ(counts.LigatureEvenAnchors, 3);
    // Three slots have two boundaries, hence one caret fewer than anchors.
    EXPECT_EQ(counts.CaretsWritten, 2);
    const QString rtl = c.Cp > 0 ? QStringLiteral(" RTL") : QString();
    const QString name = lig->Name();
    const QString hex = c.Cp > 0 ? QStringLiteral("0628") : QStringLiteral("0000");
    // The markers are filled by number, not by place: the code point is %3 here and %4 in the
    // caret row. The row is that of the second slot, the middle one, so its x of 450 is the same
    // in both directions and only the RTL suffix differs.
    EXPECT_TRUE(trace.contains(QStringLiteral("%1\t%3\ttop\t0\t1\tRegular\t450\t600\tliga.even.split\tadvance 900 / 3 "
                                              "slots, whole-glyph (450,600) scaled into slot%2\t")
                                   .arg(name, rtl, hex)))
        << trace.join('\n').toStdString();
    EXPECT_TRUE(trace.contains(QStringLiteral("%1\t%4\tcaret\t0\t0\tRegular\t%2\t0\tliga.caret.even\tadvance 900 / 3 slots%3\t")
                                   .arg(name, QString::number(c.Carets[0]), rtl, hex)));
    EXPECT_TRUE(report.contains(QStringLiteral("%1: 2 caret(s) at even divisions of 3 slot(s)%2")
                                    .arg(name, c.Cp > 0 ? QStringLiteral(" (RTL)") : QString())));
    // Add-missing keeps what now exists.
    const TSAWriteCounts again = Run({lig}, TSAPlanMode::pmAddMissing, regular);
    EXPECT_EQ(again.CaretsKept, 2);
    EXPECT_EQ(again.CaretsWritten, 0);
  }
}

TEST_F(SetAnchorsRun, LigatureInheritsItsComponentsAnchors) {
  // The run below covers f_i alone and does not plan its parts, so their anchors have to be there
  // beforehand. They are set on regular and bold only.
  Place(f, "top", false, 0, regular, 150, 750);
  Place(i, "top", false, 0, regular, 100, 700);
  Place(f, "top", false, 0, bold, 150, 750);
  Place(i, "top", false, 0, bold, 100, 700);
  const TSAWriteCounts counts = Run({fi}, TSAPlanMode::pmRecalculate);
  EXPECT_EQ(counts.LigaturesWritten, 1);
  EXPECT_TRUE(report.contains("f_i: ligature scope -- OT class Ligature, LigaCompCountUsed 2")) << report.join('\n').toStdString();
  ASSERT_NE(Anchor(fi, "top", false, 1, regular), nullptr);
  EXPECT_EQ(Anchor(fi, "top", false, 0, regular)->XCoord, 150);
  // The anchor of i at 100 plus the component offset of 300.
  EXPECT_EQ(Anchor(fi, "top", false, 1, regular)->XCoord, 400);
  EXPECT_EQ(Anchor(fi, "top", false, 1, regular)->YCoord, 700);
  // Two parts on three masters make six, so the intermediate master is served although no anchor
  // was placed on it.
  EXPECT_TRUE(report.contains("f_i: ligature 2 part(s) by name-split -- 6 anchor(s) inherited from components"))
      << report.join('\n').toStdString();
  EXPECT_TRUE(trace.contains("f_i\t0066\ttop\t0\t1\tRegular\t400\t700\tliga.inherit\tinherited [name-split]\t"));
  // The caret still comes; even division leaves an inherited ligature alone.
  EXPECT_EQ(counts.LigatureEvenAnchors, 0);
  // One caret on each master. It lies at half the advance, 500 / 2 = 250, not at 300 where i
  // begins.
  EXPECT_EQ(counts.CaretsWritten, 3);
  EXPECT_EQ(Anchor(fi, "caret", false, 0, regular)->XCoord, 250);

  // A hand-made position survives add-missing and counts as kept.
  Place(fi, "top", false, 1, regular, 420, 710);
  // (420, 710) differs from the inherited (400, 700), so an overwritten anchor would show.
  const TSAWriteCounts kept = Run({fi}, TSAPlanMode::pmAddMissing);
  EXPECT_EQ(Anchor(fi, "top", false, 1, regular)->XCoord, 420);
  EXPECT_GE(kept.LigatureAnchorsKept, 1);
}

TEST_F(SetAnchorsRun, LigaturePartsAndTheirRefusals) {
  TSALigParts parts;
  QString via, why;
  // The parts, the way they were found and the reason for a refusal come back through the last
  // three arguments. The same variables are used again for the later calls.
  ASSERT_TRUE(TSALigature::Resolve(&doc, fi, -1, parts, via, why)) << why.toStdString();
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].Name, "f");
  EXPECT_EQ(parts[1].Cp, 0x69);
  EXPECT_EQ(via, "name-split");

  doc.BeginUpdate();
  TGlyphContainer* ffi = Composite("f_f_i", -1, {{f, 0, 0}, {f, 300, 0}, {i, 600, 0}}, 800);
  doc.EndUpdate();
  // An empty reason stands for success. In the last case the count is set to 3, yet the message
  // says 1 is used: a count set on a glyph that is not a ligature does not take effect.
  struct Case {
    TGlyphOpenTypeType Class;
    int Count;
    const char* Why;
  } cases[] = {
      {TGlyphOpenTypeType::gotLigature, 3, ""},
      {TGlyphOpenTypeType::gotLigature, 2, "ligature-slot-mismatch (declared=2 resolved=3)"},
      {TGlyphOpenTypeType::gotBase, 3, "OT class Base, LigaCompCountUsed 1 -- 3 part(s) by name-split not taken"},
  };
  for (const Case& c : cases) {
    qmtest::Edit(doc, [&] {
      ffi->SetOTType(c.Class);
      ffi->SetLigaCompCount(c.Count);
    });
    const bool ok = TSALigature::Resolve(&doc, ffi, -1, parts, via, why);
    EXPECT_EQ(ok, QString::fromLatin1(c.Why).isEmpty());
    EXPECT_EQ(why, QString::fromLatin1(c.Why));
  }

  // A part that names its own ligature through its components.
  doc.BeginUpdate();
  TGlyphContainer* outer = Composite("outer", -1, {{f, 0, 0}}, 500);
  TGlyphContainer* back = Composite("back", -1, {{i, 0, 0}, {outer, 200, 0}}, 500);
  // back needs outer to exist, so the component that closes the circle can be added only now. It
  // goes on the regular master alone, which is enough for the cycle to be found.
  outer->Layers().FindByMaster(regular)->Outline().Elements().AddComponent()->Component().SetGlyphAndIndex(back);
  for (TGlyphContainer* g : {outer, back}) {
    g->SetOTType(TGlyphOpenTypeType::gotLigature);
    g->SetLigaCompCount(2);
  }
  doc.EndUpdate();
  EXPECT_FALSE(TSALigature::Resolve(&doc, outer, -1, parts, via, why));
  EXPECT_EQ(why, "ligature-recursion-cycle (outer)");

  doc.BeginUpdate();
  std::vector<TGlyphContainer*> chain;
  TGlyphContainer* inner = i;
  // nest0 is f plus i, and each next glyph is f plus the one before, so nestN has N + 2 parts. The
  // declared count follows this, otherwise a slot mismatch could be the reason instead of the
  // depth.
  for (int depth = 0; depth < 11; ++depth) {
    TGlyphContainer* next = Composite("x", -1, {{f, 0, 0}, {inner, 300, 0}}, 500);
    next->SetName(QStringLiteral("nest%1").arg(depth));
    next->SetOTType(TGlyphOpenTypeType::gotLigature);
    next->SetLigaCompCount(depth + 2);
    chain.push_back(next);
    inner = next;
  }
  doc.EndUpdate();
  // nest10 has ten nested ligatures below it. nest8, used next, has eight and resolves to 8 + 2 =
  // 10 parts.
  EXPECT_FALSE(TSALigature::Resolve(&doc, chain.back(), -1, parts, via, why));
  EXPECT_EQ(why, "ligature-recursion-depth");
  // Eight levels below are allowed.
  EXPECT_TRUE(TSALigature::Resolve(&doc, chain[8], -1, parts, via, why)) << why.toStdString();
  EXPECT_EQ(int(parts.size()), 10);

  QHash<QString, int> cache;
  // A ligature takes as many slots as it has parts, an ordinary glyph one. Results are kept in the
  // cache under the glyph name.
  EXPECT_EQ(TSALigature::MemberSlotCount(&doc, chain[0], nullptr, &cache), 2);
  EXPECT_EQ(TSALigature::MemberSlotCount(&doc, f, nullptr, &cache), 1);
  EXPECT_EQ(cache.value(QStringLiteral("f")), 1);
}

TEST_F(SetAnchorsRun, PositionsBeyondSixteenBitsAreClamped) {
  doc.BeginUpdate();
  // The ink centre 40050 is above the 16-bit limit of 32767, and so is the slot boundary 90000 / 2
  // = 45000. The glyph is unencoded, so its record is found by name.
  TGlyphContainer* wide = Draw("wide", -1, {40000, 0, 40100, 700}, 90000, 0);
  wide->SetOTType(TGlyphOpenTypeType::gotLigature);
  wide->SetLigaCompCount(2);
  doc.EndUpdate();
  TSAAnchorData data;
  ASSERT_TRUE(data.LoadFromJson(QStringLiteral(
      R"({"version": 1, "glyphs": [{"name": "wide", "codepoints": ["0057"], "anchors": {"top": []}}]})")))
      << data.Errors().join(u'\n').toStdString();
  QStringList rep, tr;
  TSAWriteCounts counts;
  TSAFontWriter::Run(&doc, {wide}, &data, nullptr, TSAPlanMode::pmRecalculate, &rep, counts, &tr, regular);
  // The whole-glyph anchor, stored at 32767, was then divided into the first
  // slot; the second slot's 61384 is stored clamped.
  EXPECT_EQ(Anchor(wide, "top", false, 0, regular)->XCoord, 16384);
  EXPECT_EQ(Anchor(wide, "top", false, 1, regular)->XCoord, 32767);
  EXPECT_EQ(Anchor(wide, "caret", false, 0, regular)->XCoord, 32767);
  // Both the plan and the division write a row for index 0; the plan's comes first. It shows the
  // stored x, while the rows of the division and the caret show the computed one.
  const QStringList plan = tr.filter(QStringLiteral("\ttop\t0\t0\tRegular\t"));
  ASSERT_FALSE(plan.isEmpty());
  EXPECT_EQ(plan.first().section(u'\t', 6, 6), "32767");  // stored
  EXPECT_TRUE(tr.filter(QStringLiteral("liga.caret.even")).first().contains("\t45000\t0\t")) << tr.join('\n').toStdString();
  const QStringList even = tr.filter(QStringLiteral("liga.even.split"));
  ASSERT_EQ(even.size(), 2);
  EXPECT_EQ(even[1].section(u'\t', 6, 6), "61384");  // (90000 + 32767) / 2 computed, halves to even
}

TEST_F(SetAnchorsRun, ControlCharactersInNamesDoNotBreakTheColumns) {
  EXPECT_EQ(TSAFontWriter::TraceText(QStringLiteral("a\tb\nc\rd")), "a?b?c?d");
  // The new name matches no record, so the row below also shows that the glyph is still found by
  // its code point 0x41.
  qmtest::Edit(doc, [&] { A->SetName(QStringLiteral("A\tx")); });
  Run({A}, TSAPlanMode::pmRecalculate);
  ASSERT_GE(trace.size(), 2);
  for (const QString& row : trace) EXPECT_EQ(row.split(u'\t').size(), 11) << row.toStdString();
  EXPECT_TRUE(trace[1].startsWith("A?x\t0041\t"));
}

TEST_F(SetAnchorsRun, PresentationFormsAbsorbTheirMarks) {
  // The class of an absorbed mark comes from where a record lists it: alef has qamats under top
  // and patah under bottom.
  TSAAnchorData data;
  ASSERT_TRUE(data.LoadFromJson(QStringLiteral(R"({"version": 1, "glyphs": [
      {"name": "alef", "codepoints": ["05D0"], "anchors": {"top": ["qamats"], "bottom": ["patah"]}},
      {"name": "patah", "codepoints": ["05B7"], "anchors": {}},
      {"name": "qamats", "codepoints": ["05B8"], "anchors": {}}],
      "markCodePoints": {"patah": "05B7", "qamats": "05B8"}})")));
  struct Case {
    int32_t Cp;
    const char* Description;
  } cases[] = {{0xFB2E, "U+05B7 bottom"}, {0xFB2F, "U+05B8 top"}, {0x05D0, ""}, {0xFB1C, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Cp);
    doc.BeginUpdate();
    TGlyphContainer* glyph = Draw("form", c.Cp, {0, 0, 600, 600}, 600, 0);
    doc.EndUpdate();
    QString description;
    const QStringList classes = TSAFontWriter::AbsorbedMarkClasses(glyph, &data, description);
    EXPECT_EQ(description, QString::fromLatin1(c.Description));
    // Classes and description have to agree: either both are empty or neither is.
    EXPECT_EQ(classes.isEmpty(), description.isEmpty());
    doc.BeginUpdate();
    doc.DeleteByGlyph(glyph);
    glyph->MarkForDeletion();
    doc.EndUpdate();
  }
}

TEST_F(SetAnchorsRun, UnencodedCompositesDeriveThroughTheirBase) {
  doc.BeginUpdate();
  TGlyphContainer* alt = Composite("Aacutealt", -1, {{A, 0, 0}, {acute, 400, 0}}, 600);
  // Bases wrapped in plain composites, one level more each time.
  std::vector<TGlyphContainer*> levels;
  TGlyphContainer* inner = A;
  // level1 holds A, and each further level holds the one before. The name is set afterwards
  // because Composite takes a plain C string.
  for (int k = 1; k <= 6; ++k) {
    inner = Composite("level", -1, {{inner, 0, 0}}, 600);
    inner->SetName(QStringLiteral("level%1").arg(k));
    levels.push_back(inner);
  }
  doc.EndUpdate();
  // Without a stacking rule for the accent its top cannot be carried up.
  TSAWriteCounts counts = Run({alt}, TSAPlanMode::pmAddMissing, regular);
  EXPECT_EQ(Anchor(alt, "top", false, 0, regular), nullptr);
  // The accent attaches at the top only, so A's bottom still carries over; the top it covers is
  // the one anchor counted as absorbed.
  EXPECT_NE(Anchor(alt, "bottom", false, 0, regular), nullptr);
  EXPECT_EQ(counts.AnchorsAbsorbed, 1);

  TSAPlacementRules rules;
  // The rule gives the accent two heights: the attaching anchor at its ink's bottom, 550, and the
  // stacking one at its top, 700. The run can now carry a top up through it.
  ASSERT_TRUE(rules.LoadFromJson(QStringLiteral(R"({"placement": {"rules": [
      {"id": "accent", "role": "mark", "class": "top", "select": {"names": ["acutecomb"]},
       "x": {"strategy": "centerX"}, "y": {"strategy": "inkEdge", "edge": "bottom"}, "stack": {"strategy": "inkEdge"}}]}})")))
      << rules.Errors().join('\n').toStdString();
  counts = Run({alt, levels[3], levels[4]}, TSAPlanMode::pmRecalculate, regular, &rules);
  // Aacutealt and level4 are derivable, level5 is not.
  EXPECT_EQ(counts.CompositesDerivable, 2);
  EXPECT_TRUE(report.contains("Aacutealt: derived -- A + acutecomb via A")) << report.join('\n').toStdString();
  // A's top moved by the accent's stacking anchor less its attaching one.
  const QStringList rows = Rows(QStringLiteral("Aacutealt"));
  ASSERT_EQ(rows.size(), 2) << rows.join('\n').toStdString() << report.join('\n').toStdString();
  // A's top at 700 rises by 700 - 550 = 150 to 850. Both accent anchors are centred, so x stays
  // 300.
  EXPECT_EQ(rows[0], "Aacutealt\t0000\ttop\t0\t0\tRegular\t300\t850\t(built-in default) [derived:A + acutecomb via A]\t"
                     "derived inkCentre / inkTop snapped capHeight\t");
  // The record is found four levels down, not five.
  EXPECT_TRUE(report.contains("level4: derived -- level3 via A")) << report.join('\n').toStdString();
  EXPECT_TRUE(report.contains("level5: no record, and no mark-side anchor is listed under this name"));
}

TEST_F(SetAnchorsRun, AFallbackOnOneMasterIsCountedOnce) {
  bold->MetricsEx().ItalicAngle = 10;  // the rule's italic compensation has no box strategy
  TSAPlacementRules rules;
  ASSERT_TRUE(rules.LoadFromJson(QStringLiteral(R"({"placement": {"rules": [
      {"id": "capTop", "role": "base", "class": "top", "select": {"names": ["A"]},
       "x": {"strategy": "centerX", "italicComp": true}, "y": {"strategy": "inkEdge"}}]}})")))
      << rules.Errors().join('\n').toStdString();
  const TSAWriteCounts counts = Run({A}, TSAPlanMode::pmAddMissing, nullptr, &rules);
  // The angle is set on bold alone, so one fallback is counted, while the single report line for
  // the glyph's top mentions it for all masters.
  EXPECT_EQ(counts.RuleFallbacks, 1);
  const QStringList lines = Lines(QStringLiteral("A: add top"));
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines[0].endsWith("[capTop] (italicComp on a box-only strategy is not implemented)")) << lines[0].toStdString();
  // Rows follow the order regular, bold, medium, and the last column holds the fallback reason.
  // The filter takes out the rows of A's bottom.
  const QStringList rows = Rows(QStringLiteral("A")).filter(QStringLiteral("\ttop\t"));
  ASSERT_EQ(rows.size(), 3);
  EXPECT_TRUE(rows[0].endsWith(u'\t'));  // no fallback on the upright master
  EXPECT_TRUE(rows[1].endsWith("\titalicComp on a box-only strategy is not implemented"));
}

TEST_F(SetAnchorsRun, MarksWithoutRecordsTakeTheirMarkGroups) {
  doc.BeginUpdate();
  // Ink centre (-60 - 20) / 2 = -40, the x expected below. No record has this name and the glyph
  // is unencoded, so only the mark group in the rules can tell its class.
  TGlyphContainer* dot = Draw("dotbelow.alt", -1, {-60, -150, -20, -110}, 0, 0);
  doc.EndUpdate();
  TSAPlacementRules rules;
  ASSERT_TRUE(rules.LoadFromJson(QStringLiteral(R"({"placement": {
      "markGroups": {"below": {"class": "bottom", "names": ["dotbelow.alt"]}},
      "rules": [{"id": "belowMark", "role": "mark", "class": "bottom", "markGroup": "below",
                 "x": {"strategy": "centerX"}, "y": {"strategy": "inkEdge"}, "stack": {"strategy": "inkEdge"}}]}})")))
      << rules.Errors().join('\n').toStdString();
  TSAWriteCounts counts = Run({dot}, TSAPlanMode::pmAddMissing, regular, &rules);
  // Being unmatched and being planned as a mark only are separate counters; this glyph adds to
  // both.
  EXPECT_EQ(counts.GlyphsUnmatched, 1);
  EXPECT_EQ(counts.GlyphsMarkOnly, 1);
  EXPECT_EQ(counts.AnchorsAdded, 1);
  EXPECT_TRUE(report.contains("dotbelow.alt: mark side from the mark groups (bottom)")) << report.join('\n').toStdString();
  ASSERT_NE(Anchor(dot, "bottom", true, 0, regular), nullptr);
  EXPECT_EQ(Anchor(dot, "bottom", true, 0, regular)->XCoord, -40);
  EXPECT_EQ(Rows(QStringLiteral("dotbelow.alt")).size(), 1);  // the stacking anchor has no row
  // Ties the counter to the document: it must be 1 if the base-side bottom anchor exists and 0 if
  // it does not.
  EXPECT_EQ(counts.MarkStacksWritten, Anchor(dot, "bottom", false, 0, regular) ? 1 : 0);
  // The anchor written by the first run is now found and kept.
  counts = Run({dot}, TSAPlanMode::pmAddMissing, regular, &rules);
  EXPECT_EQ(counts.AnchorsKept, 1);
}

TEST_F(SetAnchorsRun, AFailingLookUpLeavesNoGlyphPending) {
  doc.BeginUpdate();
  TGlyphContainer* unknown = Draw("unknown", -1, {0, 0, 100, 100}, 200, 0);
  doc.EndUpdate();
  // No record matches the glyph unknown, so the look-up goes on to this resolver, which throws. It
  // is set on the fixture's own fData and so does not reach other tests.
  fData.SetSpacingCloneResolver([](const QString& aName, int32_t&) -> bool {
    throw Exception(QStringLiteral("no answer for ") + aName);
  });
  // The exception has to come out of the run. The glyphs after the failing one must not keep a
  // pending flag either, as a later run could take them for already queued.
  EXPECT_ANY_THROW(Run({unknown, A, a}, TSAPlanMode::pmAddMissing));
  qmtest::Edit(doc, [&] {
    for (TGlyphContainer* glyph : {unknown, A, a}) EXPECT_FALSE(glyph->ConsumePending()) << glyph->Name().toStdString();
  });
}

TEST_F(SetAnchorsRun, DrawnLigaturesAndLongMasterNames) {
  // The first test shows Regular padded to 15 characters. This name has 20 and must be printed
  // whole, with one space before the metrics.
  bold->SetName(QStringLiteral("Extra Condensed Bold"));
  doc.BeginUpdate();
  // The name still splits into f and i, but the outline has no components, so there are parts
  // without anything to inherit from.
  TGlyphContainer* drawn = Draw("f_i.alt", -1, {0, 0, 500, 750}, 500, 0);
  drawn->SetOTType(TGlyphOpenTypeType::gotLigature);
  drawn->SetLigaCompCount(2);
  doc.EndUpdate();
  // Anchors at index 0 and 1 mark the glyph as anchored per component, which makes add-missing
  // skip the whole-glyph plan. They are present on the regular master only, and that is enough.
  Place(drawn, "top", false, 0, regular, 150, 750);
  Place(drawn, "top", false, 1, regular, 400, 700);
  TSAWriteCounts counts = Run({drawn}, TSAPlanMode::pmAddMissing);
  EXPECT_TRUE(report[3].startsWith("master Extra Condensed Bold xHeight   500")) << report[3].toStdString();
  EXPECT_TRUE(report.contains("f_i.alt: not component built -- 2 logical part(s) by name-split, drawn outline: nothing to inherit"))
      << report.join('\n').toStdString();
  EXPECT_TRUE(report.contains("f_i.alt: already anchored per component -- whole-glyph plan skipped"));
  EXPECT_EQ(counts.LigaturesNotComponentBuilt, 1);
  EXPECT_EQ(counts.LigaturesAlreadyIndexed, 1);
  EXPECT_EQ(counts.GlyphsSeen, 1);
  // Recalculating applies the whole-glyph plan all the same.
  counts = Run({drawn}, TSAPlanMode::pmRecalculate);
  EXPECT_EQ(counts.LigaturesAlreadyIndexed, 0);
  // Exactly one of the three outcomes is counted when a glyph goes through the plan; the check
  // does not depend on which one.
  EXPECT_EQ(counts.GlyphsMatched + counts.GlyphsMarkOnly + counts.GlyphsUnmatched, 1);  // the plan ran
  EXPECT_EQ(Lines(QStringLiteral("f_i.alt: already anchored")).size(), 0);
}
