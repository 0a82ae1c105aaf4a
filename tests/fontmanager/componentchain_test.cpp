// Chains of components, each glyph a component of the next, through every
// road into the document: a TrueType font as long as the glyph count allows,
// UFO and .glyphs sources of 100,000 links, a designspace whose masters
// nest together, and a project saved with a chain no road bounded. Each
// opens with the bound's one message, cut every 65 glyphs (HarfBuzz draws 64
// levels), draws, saves and exports; a 64-level chain stays whole and
// exports the outline fontTools decomposes. A chain that doubles what each
// level draws is cut where a glyph would draw out more than a TrueType glyph
// holds. The fixtures are made by make_component_chain.py (fontTools,
// ufoLib2, glyphsLib), at test time but for the two committed fonts.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <unistd.h>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/quillmarkproject.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/applicationsettings.h"
#include "geometry/outlinecontours.h"
#include "outline/bitmappool.h"
#include "outline/componentdepth.h"
#include "outline/drawitdirect.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "support/fontdatasuite.h"
#include "support/recordingui.h"
#include "support/testsupport.h"
#include "tables/importtestsupport.h"

using namespace qm;

namespace {

const QString kScript = QStringLiteral("make_component_chain.py");

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Lets this process map aBytes more address space than it has mapped now.
bool LimitAddressSpaceGrowth(int64_t aBytes) {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return false;
  const int64_t mapped = statm.readAll().split(' ').value(0).toLongLong() * ::sysconf(_SC_PAGESIZE);
  struct rlimit limit {};
  ::getrlimit(RLIMIT_AS, &limit);
  limit.rlim_cur = rlim_t(mapped + aBytes);
  return mapped > 0 && ::setrlimit(RLIMIT_AS, &limit) == 0;
}

// The bound's words for a chain of aLinks cut every 65 glyphs from g0 up.
QString CutMessage(int aLinks) {
  QStringList names;
  const int cuts = aLinks / 65;
  for (int i = 1; i <= std::min(cuts, 10); ++i) names << QStringLiteral("g%1").arg(65 * i);
  return ComponentBoundMessage(cuts, names, cuts > 10);
}

class ComponentChainRoads : public qmtest::FontDataSuite {
 protected:
  void SetUp() override {
    manager.SetUIService(&ui);
    AppSettings().FontExportExcludeUnusedGlyphs = false;
  }
  void TearDown() override { AppSettings().FontExportExcludeUnusedGlyphs = fExcludeUnused; }

  // The fixture of aKind with aLinks links in aFolder (the test's folder by
  // default); empty with the reason in aSkip when the script could not make it.
  QString Made(const QString& aKind, const QString& aFile, int aLinks, QString& aSkip,
               const QTemporaryDir* aFolder = nullptr) {
    const QString path = (aFolder ? *aFolder : dir).filePath(aFile);
    qmtest::RunFixtureScript(kScript, {aKind, path, QString::number(aLinks)}, aSkip);
    return QFileInfo::exists(path) ? path : QString();
  }
  TGlyphContainer* Glyph(TFontContainer& aFont, int aLink) {
    TGlyphContainer* glyph = nullptr;
    aFont.GlyphByName(QStringLiteral("g%1").arg(aLink), glyph);
    return glyph;
  }
  // Every glyph of the chain keeps its one component but those 65 apart,
  // which are empty; the deepest nest 64 levels.
  void ExpectCutEverySixtyFive(TFontContainer& aFont, int aLinks) {
    aFont.BeginFastGlyphNameSearch();
    const auto check = [&] {
      for (int i = 0; i <= aLinks; ++i) {
        TGlyphContainer* glyph = Glyph(aFont, i);
        ASSERT_NE(glyph, nullptr) << i;
        const TOutlineElements& elements = glyph->MainOutline()->Elements();
        const int expected = i > 0 && i % 65 != 0 ? 1 : 0;
        if (elements.ComponentCount() != expected || (i % 65 == 0 && i > 0 && !elements.IsEmpty()))
          FAIL() << "g" << i << " holds " << elements.Count() << " elements";
      }
      EXPECT_EQ(ComponentDepth(*Glyph(aFont, 64)), 64);
      EXPECT_EQ(ComponentDepth(*Glyph(aFont, aLinks)), aLinks % 65);
    };
    check();
    aFont.EndFastGlyphNameSearch();
  }
  // The pixels a glyph's main layer inks in a cell as the font window
  // draws it: its flattened outline, centred, supersampled.
  static int Ink(TGlyphContainer* aGlyph) {
    TGlyphLayerMaster* layer = aGlyph->Layers().DefaultMaster();
    QImage cell(120, 120, kDrawImageFormat);
    cell.fill(0);
    TOutlineDrawOptions o;
    o.GlyphDrawMode = TGlyphDrawMode::gdmMonochrome;
    o.GlyphOutlineMode = TGlyphOutlineMode::gomWinding;
    o.FillOutline = true;
    o.FillColor = 0xFF000000u;
    o.SuperSample = true;
    TOutlinePositionScaleTransformData d;
    d.Layer = layer->BaseLayer();
    d.Scale = 0.5;
    const TDoubleRect box = layer->BoundingBoxByMode(o.GlyphDrawMode);
    d.Origin = TPointF{float(60 - 0.25 * (box.Left + box.Right)), 100};
    layer->DrawFlattenedAlpha(cell, o, d);
    int ink = 0;
    for (int y = 0; y < cell.height(); ++y)
      for (int x = 0; x < cell.width(); ++x) ink += qAlpha(cell.pixel(x, y)) > 0 ? 1 : 0;
    return ink;
  }
  void ExpectDrawn(TFontContainer& aFont, int aLinks) {
    EXPECT_EQ(Ink(Glyph(aFont, 64)), 50 * 50);
    EXPECT_EQ(Ink(Glyph(aFont, 65)), 0);
    EXPECT_EQ(Ink(Glyph(aFont, aLinks)), 0);
  }
  // The chain of aKind made, opened with the bound's message, cut, drawn and
  // saved as a project; its path, or empty with the reason in aSkip.
  QString OpenChain(const QString& aKind, const QString& aFile, int aLinks, QString& aSkip,
                    const QTemporaryDir* aFolder = nullptr) {
    const QString path = Made(aKind, aFile, aLinks, aSkip, aFolder);
    if (path.isEmpty()) return path;
    EXPECT_TRUE(manager.LoadFontFromFileEx(path).IsSuccess());
    EXPECT_EQ(Messages(), QStringList{OpenedWith(path, CutMessage(aLinks))});
    ExpectCutEverySixtyFive(manager.FontContainer(), aLinks);
    ExpectDrawn(manager.FontContainer(), aLinks);
    ExpectProjectKeepsTheCut(aLinks);
    return path;
  }
  // The messages the user was shown.
  QStringList Messages() const { return ui.Requests(QStringLiteral("message: ")); }
  QString OpenedWith(const QString& aPath, const QString& aMessage) const {
    return QStringLiteral("message: %1 was opened with warnings:\n%2").arg(QDir::toNativeSeparators(aPath), aMessage);
  }
  // Saved as a project and opened again in a manager of its own: nothing is
  // cut twice.
  void ExpectProjectKeepsTheCut(int aLinks) {
    const QString project = dir.filePath(QStringLiteral("chain.qmp"));
    manager.Project().SetFileName(project);
    ASSERT_TRUE(manager.SaveFontToProject(false));
    qmtest::TRecordingUIService otherUI;
    TTrueTypeFontManager other;
    other.SetUIService(&otherUI);
    ASSERT_TRUE(other.LoadFontFromFileEx(project).IsSuccess());
    EXPECT_EQ(otherUI.Requests(QStringLiteral("message: ")), QStringList());
    ExpectCutEverySixtyFive(other.FontContainer(), aLinks);
  }
  // The desktop export to aPath as TrueType or CFF, without hinting.
  bool ExportTo(const QString& aPath, bool aCFF, int aGlyphNames = 0) {
    TMemIniFileEx& settings = manager.Project().ExportSettings();
    const QString section = QStringLiteral("options.ttf");
    settings.WriteString(section, QStringLiteral("filename"), aPath);
    settings.WriteInteger(section, QStringLiteral("outlinefmt"), aCFF ? 1 : 0);
    settings.WriteInteger(section, QStringLiteral("hinting"), 0);
    settings.WriteInteger(section, QStringLiteral("psnames"), aGlyphNames);
    return manager.ExportFontDesktop();
  }
  // Exported as TrueType and as CFF: what fontTools reads of the glyphs by
  // index (".notdef" is glyph 0, gN glyph N + 1).
  QStringList Exported() {
    QStringList lines;
    for (const bool cff : {false, true}) {
      const QString path = dir.filePath(cff ? QStringLiteral("chain.otf") : QStringLiteral("chain.ttf"));
      if (!ExportTo(path, cff)) {
        lines << QStringLiteral("refused");
        continue;
      }
      const QString script = QStringLiteral(
          "import sys\n"
          "from fontTools.pens.boundsPen import BoundsPen\n"
          "from fontTools.ttLib import TTFont\n"
          "f = TTFont(sys.argv[1], recalcBBoxes=False, lazy=True)\n"
          "order = f.getGlyphOrder()\n"
          "glyphs = f.getGlyphSet()\n"
          "def bounds(i):\n"
          "    pen = BoundsPen(glyphs)\n"
          "    glyphs[order[i]].draw(pen)\n"
          "    return pen.bounds\n"
          "if 'glyf' in f:\n"
          "    g = f['glyf']\n"
          "    link = lambda i: [order.index(c.glyphName) for c in g[order[i]].components] if g[order[i]].isComposite() "
          "else g[order[i]].numberOfContours\n"
          "    print(len(order), link(65), link(66), link(len(order) - 1), f['maxp'].maxComponentDepth)\n"
          "else:\n"
          "    print(len(order), bounds(65), bounds(66), bounds(len(order) - 1))\n");
      QString output;
      if (qmtest::RunProgram(qmtest::kPython, {QStringLiteral("-c"), script, path}, &output) != 0)
        ADD_FAILURE() << output.toStdString();
      lines << output.trimmed();
    }
    return lines;
  }

  QTemporaryDir dir;
  qmtest::TRecordingUIService ui;
  TTrueTypeFontManager manager;

 private:
  const bool fExcludeUnused = AppSettings().FontExportExcludeUnusedGlyphs;
};

}  // namespace

// 65,000 links, about the most a font's glyph count holds: the import cuts
// the chain in one walk and tells it once; the cut glyphs draw nothing and
// are written empty; the last whole link nests 64 levels in the export.
TEST_F(ComponentChainRoads, ATrueTypeChainAsLongAsAFontHolds) {
  QString skip;
  if (OpenChain(QStringLiteral("ttf"), QStringLiteral("chain.ttf"), 65000, skip).isEmpty())
    GTEST_SKIP() << skip.toStdString();
  // g64 (glyph 65) nests 64 levels, g65 (glyph 66) is empty, and so is g65000.
  EXPECT_EQ(Exported(), (QStringList{QStringLiteral("65002 [64] 0 0 64"),
                                     QStringLiteral("65002 (32, 0, 132, 100) None None")}));
}

// A chain of 64 levels is kept whole and exports, as TrueType composites and
// as CFF outlines, the outline fontTools decomposes from the source; one of
// 65 loses its last link.
TEST_F(ComponentChainRoads, SixtyFourLevelsStayWholeAndSixtyFiveAreCut) {
  const QString whole = qmtest::FixturePath(QStringLiteral("componentchain/chain64.ttf"));
  ASSERT_TRUE(manager.LoadFontFromFileEx(whole).IsSuccess());
  EXPECT_EQ(Messages(), QStringList());
  TFontContainer& font = manager.FontContainer();
  for (int i = 1; i <= 64; ++i) ASSERT_EQ(Glyph(font, i)->MainOutline()->Elements().ComponentCount(), 1) << i;
  EXPECT_EQ(Ink(Glyph(font, 64)), 50 * 50);
  for (const bool cff : {false, true}) {
    SCOPED_TRACE(cff ? "CFF" : "TrueType");
    const QString path = dir.filePath(cff ? QStringLiteral("chain64.otf") : QStringLiteral("chain64.ttf"));
    ASSERT_TRUE(ExportTo(path, cff, 2));
    const QString script = QStringLiteral(
        "import sys\n"
        "from fontTools.pens.recordingPen import DecomposingRecordingPen\n"
        "from fontTools.ttLib import TTFont\n"
        "def drawn(path):\n"
        "    f = TTFont(path)\n"
        "    glyphs = f.getGlyphSet()\n"
        "    pen = DecomposingRecordingPen(glyphs)\n"
        "    glyphs['g64'].draw(pen)\n"
        "    return [(op, [tuple(round(v) for v in p) for p in args]) for op, args in pen.value]\n"
        "ours, theirs = drawn(sys.argv[1]), drawn(sys.argv[2])\n"
        "start = lambda ops: sorted(args[0] for op, args in ops if op == 'moveTo')\n"
        "points = lambda ops: sorted(p for op, args in ops for p in args)\n"
        "print(points(ours) == points(theirs), start(ours), TTFont(sys.argv[1])['maxp'].tableVersion)\n");
    QString output;
    ASSERT_EQ(qmtest::RunProgram(qmtest::kPython, {QStringLiteral("-c"), script, path, whole}, &output), 0)
        << output.toStdString();
    EXPECT_EQ(output.trimmed(), cff ? QStringLiteral("True [(32, 0)] 20480") : QStringLiteral("True [(32, 0)] 65536"));
  }

  QString skip;
  const QString cut = Made(QStringLiteral("ttf"), QStringLiteral("chain65.ttf"), 65, skip);
  if (cut.isEmpty()) GTEST_SKIP() << skip.toStdString();
  ui.Log.clear();
  ASSERT_TRUE(manager.LoadFontFromFileEx(cut).IsSuccess());
  EXPECT_EQ(Messages(), QStringList{OpenedWith(cut, CutMessage(65))});
  EXPECT_TRUE(Glyph(manager.FontContainer(), 65)->MainOutline()->Elements().IsEmpty());
  EXPECT_EQ(Ink(Glyph(manager.FontContainer(), 65)), 0);
}

// A UFO of 100,000 links: cut as it is read, drawn, saved as a project; the
// binary export refuses that many glyphs and writes nothing.
TEST_F(ComponentChainRoads, AUfoChainOfAHundredThousandLinks) {
  constexpr int kLinks = 100000;
  // A hundred thousand files go in memory where the system has a folder
  // there: a disk mounted with discard takes minutes to delete them.
  const QTemporaryDir memory(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/chain-XXXXXX")
                                                                         : dir.filePath(QStringLiteral("XXXXXX")));
  QString skip;
  if (OpenChain(QStringLiteral("ufo"), QStringLiteral("chain.ufo"), kLinks, skip, &memory).isEmpty())
    GTEST_SKIP() << skip.toStdString();
  EXPECT_EQ(Exported(), (QStringList{QStringLiteral("refused"), QStringLiteral("refused")}));
  EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("chain.ttf"))));
}

// The same in a .glyphs file, saved back as one too.
TEST_F(ComponentChainRoads, AGlyphsChainOfAHundredThousandLinks) {
  QString skip;
  if (OpenChain(QStringLiteral("glyphs"), QStringLiteral("chain.glyphs"), 100000, skip).isEmpty())
    GTEST_SKIP() << skip.toStdString();
  EXPECT_TRUE(manager.SaveFontToGlyphs(dir.filePath(QStringLiteral("saved.glyphs"))));
  EXPECT_EQ(Exported(), (QStringList{QStringLiteral("refused"), QStringLiteral("refused")}));
}

// Two masters that each nest one level nest 80 together: the designspace
// cuts what its sources, each within the bound, could not see.
TEST_F(ComponentChainRoads, ADesignspaceWhoseMastersNestTogether) {
  QString skip;
  const QString path = Made(QStringLiteral("designspace"), QStringLiteral("chain.designspace"), 80, skip);
  if (path.isEmpty()) GTEST_SKIP() << skip.toStdString();
  ASSERT_TRUE(manager.LoadFontFromFileEx(path).IsSuccess());
  EXPECT_EQ(Messages(), QStringList{OpenedWith(path, CutMessage(80))});
  TFontContainer& font = manager.FontContainer();
  // g65 held its component in the first master, a square in the second.
  TGlyphContainer* cut = Glyph(font, 65);
  ASSERT_EQ(cut->Layers().MasterCount(), 2);
  for (const auto& layer : cut->Layers()) EXPECT_EQ(layer->Outline().Elements().ComponentCount(), 0);
  EXPECT_EQ(ComponentDepth(*Glyph(font, 64)), 64);
  EXPECT_EQ(ComponentDepth(*Glyph(font, 80)), 15);
}

// A project saved from a document no road bounded (built in memory) is cut
// when it is opened, and tells it.
TEST_F(ComponentChainRoads, AProjectOfAChainNoRoadBounded) {
  constexpr int kLinks = 100000;
  ASSERT_TRUE(manager.LoadFontFromFileEx(qmtest::FixturePath(QStringLiteral("componentchain/chain64.ttf"))).IsSuccess());
  TFontContainer& font = manager.FontContainer();
  font.BeginUpdate();
  TGlyphContainer* previous = Glyph(font, 64);
  for (int i = 65; i <= kLinks; ++i) {
    TGlyphContainer* glyph = font.AddGlyph();
    glyph->SetName(QStringLiteral("g%1").arg(i));
    glyph->MainOutline()->Elements().AddComponent()->Component().SetGlyphAndIndex(previous);
    previous = glyph;
  }
  font.EndUpdate();
  const QString project = dir.filePath(QStringLiteral("unbounded.qmp"));
  manager.Project().SetFileName(project);
  ASSERT_TRUE(manager.SaveFontToProject(false));
  TTrueTypeFontManager other;
  qmtest::TRecordingUIService otherUI;
  other.SetUIService(&otherUI);
  ASSERT_TRUE(other.LoadFontFromFileEx(project).IsSuccess());
  EXPECT_EQ(otherUI.Requests(QStringLiteral("message: ")), QStringList{OpenedWith(project, CutMessage(kLinks))});
  ExpectCutEverySixtyFive(other.FontContainer(), kLinks);
  ExpectDrawn(other.FontContainer(), kLinks);
}

// The committed 1.9 KB font whose g40 would draw 2^40 triangles: each gN of
// two components of g(N-1) at (0, 0) and (1, 0). g14 draws 16,384 triangles
// (49,152 points); from g15 on the second component would pass 65,535
// points, so each keeps only its first and draws what g14 draws. The font
// opens with one message naming the cut glyphs, draws, and exports as
// TrueType and as CFF fonts that OTS takes, with no glyph past 65,535 points.
// A CFF charstring holds 65,535 bytes, about 8,000 triangles: g13 is the
// largest glyph written there, and the glyphs above it are written empty.
TEST_F(ComponentChainRoads, ADoublingChainIsCutWhereAGlyphWouldDrawPastWhatTrueTypeHolds) {
  const QString path = qmtest::FixturePath(QStringLiteral("componentchain/doubling40.ttf"));
  ASSERT_TRUE(manager.LoadFontFromFileEx(path).IsSuccess());
  QStringList cut;
  for (int i = 15; i <= 24; ++i) cut << QStringLiteral("g%1").arg(i);
  EXPECT_EQ(Messages(), QStringList{OpenedWith(path, ComponentBoundMessage(TComponentBound::cbPoints, 26, cut, true))});
  TFontContainer& font = manager.FontContainer();
  for (int i = 0; i <= 40; ++i) {
    const TOutlineElements& elements = Glyph(font, i)->MainOutline()->Elements();
    ASSERT_EQ(elements.ComponentCount(), i == 0 ? 0 : i <= 14 ? 2 : 1) << i;
    if (i > 0) {
      EXPECT_EQ(elements.Items(0)->AsComponent()->Component().offsetX, 0) << i;
    }
    EXPECT_EQ(ComponentPoints(*Glyph(font, i)), 3 << std::min(i, 14)) << i;
  }
  EXPECT_GT(Ink(Glyph(font, 0)), 0);
  EXPECT_EQ(Ink(Glyph(font, 40)), Ink(Glyph(font, 14)));

  if (!qmtest::HavePythonAndOts()) GTEST_SKIP() << "python3 or ots-sanitize is not installed";
  for (const bool cff : {false, true}) {
    SCOPED_TRACE(cff ? "CFF" : "TrueType");
    const QString exported = dir.filePath(cff ? QStringLiteral("doubling.otf") : QStringLiteral("doubling.ttf"));
    ASSERT_TRUE(ExportTo(exported, cff, 2));
    QString output;
    EXPECT_EQ(qmtest::RunProgram(qmtest::kOts, {exported, dir.filePath(QStringLiteral("sanitized"))}, &output), 0)
        << output.toStdString();
    // The most points a glyph draws out; g40's components.
    const QString script = QStringLiteral(
        "import sys\n"
        "from fontTools.pens.recordingPen import DecomposingRecordingPen\n"
        "from fontTools.ttLib import TTFont\n"
        "f = TTFont(sys.argv[1])\n"
        "glyphs = f.getGlyphSet()\n"
        "def points(name):\n"
        "    pen = DecomposingRecordingPen(glyphs)\n"
        "    glyphs[name].draw(pen)\n"
        "    return sum(len(args) for op, args in pen.value)\n"
        "most = max(points(n) for n in f.getGlyphOrder())\n"
        "members = [c.glyphName for c in f['glyf']['g40'].components] if 'glyf' in f else []\n"
        "print(most, members)\n");
    ASSERT_EQ(qmtest::RunProgram(qmtest::kPython, {QStringLiteral("-c"), script, exported}, &output), 0)
        << output.toStdString();
    EXPECT_EQ(output.trimmed(), cff ? QStringLiteral("24576 []") : QStringLiteral("49152 ['g39']"));
  }
}

// The doubling chain as a variable font of one axis and as a designspace of
// two masters, both cut at 49,152 points a glyph, exported as CFF2 through
// File > Export. Nearly every span of their charstrings recurs, and the
// subroutine search once listed every such span with its place, fifteen a
// token: near a gigabyte, and std::bad_alloc under a 4 GB address limit.
// Its room now grows with the charstrings alone. The open and the export
// run in a child of this program that may map kRoom past what it had
// mapped before them (the point store reserves its range at the start, and
// two malloc arenas keep glibc's reservations a thread out of the count):
// they map about 300 MB, the old search alone more than kRoom. The font
// written passes OTS, calls subroutines and draws both masters whole.
TEST_F(ComponentChainRoads, TheVariableDoublingChainExportsAsCFF2WithinItsRoom) {
  constexpr int64_t kRoom = int64_t(768) << 20;
  const QString childSource = qEnvironmentVariable("QM_DOUBLING_SOURCE");
  if (!childSource.isEmpty()) {
    // Sanitizers map their own shadow and quarantine: no limit there.
    if (!kSanitized) {
      ASSERT_TRUE(LimitAddressSpaceGrowth(kRoom));
    }
    ASSERT_TRUE(manager.LoadFontFromFileEx(childSource).IsSuccess());
    ASSERT_TRUE(ExportTo(qEnvironmentVariable("QM_DOUBLING_OUT"), true, 2)) << ui.Log.join(u'\n').toStdString();
    return;
  }
  if (!qmtest::HavePythonAndOts()) GTEST_SKIP() << "python3 or ots-sanitize is not installed";
  QString skip;
  const QString designspace = Made(QStringLiteral("doubling-designspace"), QStringLiteral("doubling.designspace"), 40, skip);
  if (designspace.isEmpty()) GTEST_SKIP() << skip.toStdString();
  const QString self = QStringLiteral("ComponentChainRoads.") +
                       QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
  for (const QString& source : {qmtest::FixturePath(QStringLiteral("componentchain/doubling40var.ttf")), designspace}) {
    SCOPED_TRACE(source.toStdString());
    const QString exported = dir.filePath(QStringLiteral("doubling.otf"));
    QFile::remove(exported);
    QProcess child;
    QProcessEnvironment environment = qmtest::ChildTestEnvironment();
    environment.insert(QStringLiteral("QM_DOUBLING_SOURCE"), source);
    environment.insert(QStringLiteral("QM_DOUBLING_OUT"), exported);
    environment.insert(QStringLiteral("MALLOC_ARENA_MAX"), QStringLiteral("2"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + self});
    ASSERT_TRUE(child.waitForFinished(300000)) << "the export did not finish";
    const QByteArray output = child.readAll();
    ASSERT_TRUE(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
                output.contains("[  PASSED  ] 1 test"))
        << output.right(3000).constData();
    QString result;
    EXPECT_EQ(qmtest::RunProgram(qmtest::kOts, {exported, dir.filePath(QStringLiteral("sanitized"))}, &result), 0)
        << result.toStdString();
    // g40 at both ends of the axis: its points, and the top of its
    // triangles (raised by 50 in the second master).
    const QString script = QStringLiteral(
        "import sys\n"
        "from fontTools.pens.boundsPen import BoundsPen\n"
        "from fontTools.pens.recordingPen import RecordingPen\n"
        "from fontTools.ttLib import TTFont\n"
        "f = TTFont(sys.argv[1])\n"
        "subrs = len(f['CFF2'].cff.topDictIndex[0].FDArray[0].Private.Subrs)\n"
        "drawn = []\n"
        "for weight in (400, 700):\n"
        "    glyphs = f.getGlyphSet(location={'wght': weight})\n"
        "    pen = RecordingPen()\n"
        "    glyphs['g40'].draw(pen)\n"
        "    bounds = BoundsPen(None)\n"
        "    pen.replay(bounds)\n"
        "    drawn.append('%d %d' % (sum(len(args) for op, args in pen.value), bounds.bounds[3]))\n"
        "print(subrs > 0, ', '.join(drawn))\n");
    ASSERT_EQ(qmtest::RunProgram(qmtest::kPython, {QStringLiteral("-c"), script, exported}, &result), 0)
        << result.toStdString();
    EXPECT_EQ(result.trimmed(), QStringLiteral("True 49152 100, 49152 150"));
  }
}
