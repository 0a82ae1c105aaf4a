// The export's private copy made directly (CloneFrom) against the copy made
// through the layers' stream forms (AssignQM14): both must write the same
// FONT block, and agree on what the block does not hold (point flags and
// node ids, stroke miter limits, full-precision metrics, which backgrounds
// exist), on real fonts, the variable fixture and a small document with what
// real fonts seldom have. The direct copy also keeps the TrueType flags of
// the components, which the export writes and the stream forms leave out.
// A copy that reads its source's master outlines (TCloneOutlines::coShare)
// holds what the direct copy holds, before and after it copies them.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QSet>

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>

#include "document/fontcontainer.h"
#include "document/fontcontainer.parallelcopy.h"
#include "document/glyphcontainer.h"
#include "documenttest.h"
#include "foundation/classes.streams.h"
#include "foundation/threading.parallel.h"
#include "foundation/utils.garbagecollector.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.scripts.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/otlf.gpos.anchors.h"
#include "outline/outlineelements.h"
#include "outline/pathdecorations.h"
#include "support/fontfiles.h"
#include "support/testsupport.h"
#include "tables/opentypeimporter.h"
#include "variations/variations.instances.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

QString Num(double aValue) { return QString::number(aValue, 'g', 17); }

// The TrueType flags and match points of a member, and whether a font
// stated them.
QString MemberFlags(const TCompositeMember& m) {
  return QStringLiteral("xy %1 round %2 metrics %3 match %4 %5 overlap %6 %7 %8 stated %9")
      .arg(m.AreXYValues)
      .arg(m.UseRound)
      .arg(m.UseMetrics)
      .arg(m.Match1)
      .arg(m.Match2)
      .arg(m.OverlapCompound)
      .arg(m.ScaledComponentOffset)
      .arg(m.UnscaledComponentOffset)
      .arg(m.FlagsStated);
}

// Without aWithFlags the members' TrueType flags are left out.
void DumpOutline(QStringList& aLines, const TOutlineBase& aOutline, const QString& aWhere, bool aWithFlags) {
  TOutlineBase& outline = const_cast<TOutlineBase&>(aOutline);
  aLines << aWhere + QStringLiteral(" instructions %1 at %2")
                         .arg(QString::fromLatin1(outline.InstructionStream().Bytes().toHex()))
                         .arg(outline.InstructionStream().Position());
  // Read as they stand: an outline that reads another's elements stays so.
  for (const TOutlineElement* e : outline.ElementsToRead()) {
    const TStrokeAttrs& s = e->StrokeAttrs();
    QString line = QStringLiteral("  mask %1 stroke %2 %3 %4 %5 %6 %7 miter %8 flags %9")
                       .arg(e->Mask())
                       .arg(Num(s.Width), Num(s.Height))
                       .arg(s.Pos)
                       .arg(int(s.CapStart))
                       .arg(int(s.CapEnd))
                       .arg(s.Fill)
                       .arg(Num(s.MiterLimit))
                       .arg(e->Flags.Bits());
    if (const TOutlinePath* path = e->AsPath()) {
      const TContour& c = path->Contour();
      line += QStringLiteral(" path %1 %2:").arg(int(c.BezierCurve())).arg(c.Closed());
      for (const TTrueTypePoint* p : c)
        line += QStringLiteral(" %1,%2,%3,%4").arg(Num(p->Coordinate.X), Num(p->Coordinate.Y)).arg(p->OnCurve).arg(
            p->Flags.Bits());
    } else if (const TOutlineComponent* component = e->AsComponent()) {
      const TCompositeMember& m = component->Component();
      line += QStringLiteral(" component %1 org %2 %3 dir %4 placement %5 smart %6 matrix")
                  .arg(m.Glyph() ? m.Glyph()->GlyphIndex() : -1)
                  .arg(m.GlyphIndexOrg)
                  .arg(aWithFlags ? MemberFlags(m) : QString())
                  .arg(m.OppositeDirection)
                  .arg(int(m.Placement()))
                  .arg(m.SmartCoordinates().Count());
      for (int i = 0; i < 9; ++i) line += QLatin1Char(' ') + Num(m.Matrix()[i]);
    }
    aLines << line;
  }
}

void DumpLayer(QStringList& aLines, TGlyphLayerNew& aLayer, const QString& aWhere, bool aWithFlags) {
  const TOutlineMetrics& m = aLayer.Metrics();
  aLines << aWhere + QStringLiteral(" kind %1 master %2 tag %3/%4 ignore %5 metrics %6 %7 %8 %9 %10")
                         .arg(int(aLayer.LayerKind()))
                         .arg(aLayer.MasterRef() ? aLayer.MasterRef()->ItemIndex() : -1)
                         .arg(int(aLayer.TagObject().TagType()))
                         .arg(aLayer.TagObject().TagData())
                         .arg(aLayer.Ignore())
                         .arg(Num(m.HorizontalOffset()), Num(m.ValueAW()), Num(m.VerticalOffset()), Num(m.ValueAH()))
                         .arg(m.Expression(TExpressionDestination::edLSB));
  DumpOutline(aLines, aLayer.Outline(), aWhere, aWithFlags);
  aLines << aWhere + QStringLiteral(" decorations %1").arg(aLayer.PathDecorations().Count());
  for (int i = 0; i < aLayer.PathDecorations().Count(); ++i) {
    const TPathDecoration* d = aLayer.PathDecorations().Items(i);
    TContour* contour = nullptr;
    int element = -1, node = -1;
    TPathDecorations::Resolve(d, &aLayer.Outline().Elements(), contour, element, node);
    aLines << QStringLiteral("  decoration %1 at %2/%3 glyph %4 scale %5 %6")
                  .arg(int(d->DecorationType))
                  .arg(element)
                  .arg(node)
                  .arg(d->Glyph ? d->Glyph->GlyphIndex() : -1)
                  .arg(Num(d->ScaleX), Num(d->ScaleY));
  }
  if (TBackgroundLayer* background = aLayer.BackgroundIfExists())
    DumpLayer(aLines, *background, aWhere + QStringLiteral(" background"), aWithFlags);
  if (auto* helper = dynamic_cast<TGlyphLayerDesignHelper*>(&aLayer))
    aLines << aWhere + QStringLiteral(" helper %1 %2 %3 %4 %5 anchors %6")
                           .arg(helper->Name())
                           .arg(helper->LayerVisible())
                           .arg(helper->LayerLocked())
                           .arg(helper->LayerColor())
                           .arg(Num(helper->LayerOpacity()))
                           .arg(helper->GetAnchors() ? helper->GetAnchors()->Count() : -1);
}

// What the copy holds beside its FONT block, layer by layer.
QStringList Dump(TFontContainer& aDoc, bool aWithFlags = true) {
  QStringList lines;
  for (TGlyphContainer* glyph : aDoc)
    for (int i = 0; i < glyph->Layers().Count(); ++i)
      DumpLayer(lines, *glyph->Layers()[i], QStringLiteral("%1/%2").arg(glyph->GlyphIndex()).arg(i), aWithFlags);
  return lines;
}

// The TrueType flags of every member of every layer, with its place.
QStringList MemberFlagsOf(TFontContainer& aDoc) {
  QStringList lines;
  for (TGlyphContainer* glyph : aDoc)
    for (int i = 0; i < glyph->Layers().Count(); ++i) {
      const TOutlineComponents& members = glyph->Layers()[i]->Outline().Elements().OutlineComponents();
      for (int k = 0; k < members.Count(); ++k)
        lines << QStringLiteral("%1/%2/%3 ").arg(glyph->GlyphIndex()).arg(i).arg(k) + MemberFlags(*members[k]);
    }
  return lines;
}

// No point of the copy is a node of the source.
bool SharesNodes(TFontContainer& aSource, TFontContainer& aCopy) {
  QSet<int64_t> ids;
  auto walk = [](TFontContainer& aDoc, const std::function<void(int64_t)>& aVisit) {
    for (TGlyphContainer* glyph : aDoc)
      for (const auto& layer : glyph->Layers())
        for (const TOutlineElement* e : layer->Outline().Elements())
          if (const TOutlinePath* path = e->AsPath())
            for (const TTrueTypePoint* p : path->Contour()) aVisit(p->NodeId());
  };
  walk(aSource, [&](int64_t aId) { ids.insert(aId); });
  bool shared = false;
  walk(aCopy, [&](int64_t aId) { shared = shared || ids.contains(aId); });
  return shared;
}

// aGot holds what aExpected holds: the same FONT block (as aBlockOf leaves
// it), the same layers (with the members' TrueType flags when
// aWithFlags), and, unless it reads aSource's outlines (aReadsSource), no
// node of aSource.
template <class TBlockOf>
void ExpectSameCopy(TFontContainer& aSource, TFontContainer& aExpected, TFontContainer& aGot, TBlockOf aBlockOf,
                    bool aWithFlags = true, bool aReadsSource = false) {
  const QByteArray expected = aBlockOf(qmtest::FontBlockBytes(aExpected));
  const QByteArray block = aBlockOf(qmtest::FontBlockBytes(aGot));
  ASSERT_EQ(block.size(), expected.size());
  EXPECT_TRUE(block == expected) << "the FONT blocks differ";
  const QStringList want = Dump(aExpected, aWithFlags);
  const QStringList got = Dump(aGot, aWithFlags);
  ASSERT_EQ(got.size(), want.size());
  for (qsizetype i = 0; i < want.size(); ++i) ASSERT_EQ(got[i], want[i]) << "line " << i;
  if (!aReadsSource) {
    EXPECT_FALSE(SharesNodes(aSource, aGot));
  }
}

void ExpectSameCopies(TFontContainer& aSource) {
  const QByteArray before = qmtest::FontBlockBytes(aSource);
  TFontContainer streamed;
  streamed.AssignQM14(aSource);
  TFontContainer cloned;
  cloned.CloneFrom(aSource);
  EXPECT_EQ(qmtest::FontBlockBytes(aSource), before) << "the copies changed their source";
  ExpectSameCopy(aSource, streamed, cloned, [](const QByteArray& aBlock) { return aBlock; }, false);
  // The direct copy keeps the members' TrueType flags as the source holds them.
  const QStringList want = MemberFlagsOf(aSource);
  const QStringList got = MemberFlagsOf(cloned);
  ASSERT_EQ(got.size(), want.size());
  for (qsizetype i = 0; i < want.size(); ++i) ASSERT_EQ(got[i], want[i]);
}

TOutlinePath* AddSelectedSquare(TOutlineElements& aElements, double aLeft, double aSize) {
  auto contour = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
  for (const auto& [x, y] : {std::pair{0.0, 0.0}, {0.0, aSize}, {aSize, aSize}, {aSize, 0.0}})
    contour->AddNewPointDouble(aLeft + x, y, true)->Flags.Include(TTrueTypePointFlag::ttpfSelected);
  return aElements.AddPath(std::move(contour));
}

using qmtest::WithoutIds;

// aCopy made from aSource with its glyphs copied on several threads: taken
// as they come, or pinned (each run of glyphs on its own thread).
void CopyOnSeveralThreads(TFontContainer& aSource, TFontContainer& aCopy, bool aPinned) {
  if (aPinned) {
    const TGlyphsCopiedPinned pinned;
    aCopy.CloneFrom(aSource);
  } else {
    const TGlyphsCopiedInParallel inParallel;
    aCopy.CloneFrom(aSource);
  }
}

// A copy of aSource in glyph order on this thread against ones whose glyphs
// are copied on several threads: the same FONT block, the same layers, no
// node of the source.
void ExpectParallelCopyLikeOrdered(TFontContainer& aSource) {
  TFontContainer ordered;
  ordered.CloneFrom(aSource);
  for (const bool pinned : {false, true}) {
    SCOPED_TRACE(pinned ? "pinned" : "as they come");
    TFontContainer parallel;
    CopyOnSeveralThreads(aSource, parallel, pinned);
    ExpectSameCopy(aSource, ordered, parallel, WithoutIds);
  }
}

// The reference counts of a copy's layout, which its FONT block leaves out:
// made at the end of the layout's copy, from the copied glyphs (a
// mark-to-ligature lookup counts a ligature's anchors by its components).
QStringList LayoutReferences(TFontContainer& aDoc) {
  QStringList lines;
  TOpenTypeFeatureSet& layout = aDoc.FeatureSet();
  for (int32_t i = 0; i < layout.Lookups().Count(); ++i)
    lines << QStringLiteral("lookup %1: %2").arg(i).arg(layout.Lookups().Items(i)->RefCount());
  for (int32_t i = 0; i < layout.Features().Count(); ++i)
    lines << QStringLiteral("feature %1: %2").arg(i).arg(layout.Features().Items(i)->RefCount());
  for (int32_t i = 0; i < layout.GlyphClasses().Count(); ++i)
    lines << QStringLiteral("class %1: %2").arg(i).arg(layout.GlyphClasses().Items(i)->RefCount());
  for (int32_t i = 0; i < layout.Anchors().Count(); ++i) {
    TAnchorContainer* container = layout.Anchors().Items(i);
    for (const auto& set : container->VarAnchorSetList())
      for (int32_t k = 0; k < set->AnchorsLayers().Count(); ++k) {
        const TOTGPOSAnchorList& anchors = set->AnchorsLayers().Items(k)->Anchors();
        QString line = QStringLiteral("anchors of %1, %2:").arg(container->Glyph()->GlyphIndex()).arg(set->AnchorClass->Name());
        for (int32_t a = 0; a < anchors.Count(); ++a) line += QStringLiteral(" %1").arg(anchors.Item(a)->RefCount());
        lines << line;
      }
  }
  return lines;
}

// The master outlines of aDoc that read another document's elements.
int SharedOutlines(TFontContainer& aDoc) {
  int shared = 0;
  for (TGlyphContainer* glyph : aDoc)
    for (const auto& layer : glyph->Layers()) shared += layer->Outline().SharesElements();
  return shared;
}

// A copy that reads aSource's master outlines, in glyph order and on several
// threads, against the direct copy: the same FONT block and layers while it
// reads them, and after it copied every one; aSource stays as it was.
void ExpectSharedLikeWhole(TFontContainer& aSource) {
  const QByteArray before = qmtest::FontBlockBytes(aSource);
  TFontContainer whole;
  whole.CloneFrom(aSource);
  for (const bool pinned : {false, true}) {
    SCOPED_TRACE(pinned ? "pinned" : "in glyph order");
    TFontContainer shared;
    if (pinned) {
      const TGlyphsCopiedPinned onThreads;
      shared.CloneFrom(aSource, TCloneOutlines::coShare);
    } else {
      shared.CloneFrom(aSource, TCloneOutlines::coShare);
    }
    const int sharing = SharedOutlines(shared);
    EXPECT_GT(sharing, 0);
    ExpectSameCopy(aSource, whole, shared, WithoutIds, true, true);
    EXPECT_EQ(SharedOutlines(shared), sharing) << "reading copied outlines";
    for (TGlyphContainer* glyph : shared)
      for (const auto& layer : glyph->Layers()) layer->Outline().Elements();
    EXPECT_EQ(SharedOutlines(shared), 0);
    ExpectSameCopy(aSource, whole, shared, WithoutIds);
  }
  EXPECT_TRUE(qmtest::FontBlockBytes(aSource) == before) << "the copies changed their source";
}

class ExportClone : public qmtest::WithReferenceData {};

}  // namespace

TEST_F(ExportClone, RealFontsCopyAlikeBothWays) {
  const char* fonts[] = {
      "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",        // hinted, composites
      "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",    // anchors, a large layout
      "/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf",  // cubic outlines
      "/usr/share/fonts/truetype/noto/NotoSansMongolian-Regular.ttf",  // vertical metrics
  };
  int read = 0;
  for (const char* path : fonts) {
    const QString file = QString::fromLatin1(path);
    if (!QFileInfo::exists(file)) continue;
    SCOPED_TRACE(path);
    TFontContainer doc;
    TOpenTypeImporter importer(doc);
    importer.FixGlyphNames = TFixGlyphNames::fgnNever;
    importer.ImportFromFile(file);
    ASSERT_GT(doc.Count(), 1);
    ExpectSameCopies(doc);
    ++read;
  }
  if (read == 0) GTEST_SKIP() << "none of the fonts is installed";
}

TEST_F(ExportClone, TheVariableFixtureCopiesAlikeBothWays) {
  const QString python = QStringLiteral("/usr/bin/python3");
  if (!QFileInfo::exists(python)) GTEST_SKIP() << "python3 is missing";
  const QString fixture = qmtest::TestOutputPath(QStringLiteral("clone_variable_source.ttf"));
  QProcess make;
  make.start(python, {qmtest::FixturePath(QStringLiteral("make_variable_font.py")), fixture});
  if (!make.waitForFinished(120000) || make.exitCode() != 0)
    GTEST_SKIP() << "fontTools cannot build the fixture: " << make.readAllStandardError().toStdString();
  TFontContainer doc;
  TOpenTypeImporter importer(doc);
  importer.FixGlyphNames = TFixGlyphNames::fgnNever;
  importer.ImportFromFile(fixture);
  ASSERT_TRUE(doc.IsVariable());
  ASSERT_GT(doc.FontMasters().Count(), 1);
  ExpectSameCopies(doc);
}

// One glyph per case, each holding something the stream forms leave out or
// change, in a font of two masters.
TEST_F(ExportClone, WhatTheStreamFormsLeaveOutIsLeftOutAlike) {
  struct Case {
    const char* Name;
    std::function<void(TFontContainer&, TGlyphContainer*)> Build;
  };
  const Case cases[] = {
      {"metrics beyond single precision, expressions, a tag",
       [](TFontContainer&, TGlyphContainer* g) {
         TGlyphLayerMaster* layer = g->Layers().DefaultMaster();
         AddSelectedSquare(layer->Outline().Elements(), 10, 100);
         layer->Metrics().InitAW(500.123456789);
         layer->Metrics().InitVerticalMetricsOffset(880.0000001, 1000.3);
         layer->Metrics().SetExpression(TExpressionDestination::edLSB, QStringLiteral("=a"));
         layer->TagObject().SetTagColor(0xFF00FF00u);
       }},
      {"instructions, selected points and elements",
       [](TFontContainer&, TGlyphContainer* g) {
         TOutlineBase& outline = g->Layers().DefaultMaster()->Outline();
         AddSelectedSquare(outline.Elements(), 0, 50)->MarkSelected();
         outline.InstructionStream().SetBytes(QByteArrayLiteral("\xB0\x01\x2F"));
       }},
      {"stroke with its own miter limit, a mask",
       [](TFontContainer&, TGlyphContainer* g) {
         TOutlineElements& elements = g->Layers().DefaultMaster()->Outline().Elements();
         TStrokeAttrs pen;
         pen.Width = 30;
         pen.Height = 12.5;
         pen.Pos = 1;
         pen.CapStart = TCapKind::ckRound;
         pen.MiterLimit = 9;
         AddSelectedSquare(elements, 0, 200)->SetStrokeAttrs(pen);
         AddSelectedSquare(elements, 50, 20)->SetMask(true);
       }},
      {"component matched by points, scaled, with its TrueType flags",
       [](TFontContainer& aDoc, TGlyphContainer* g) {
         TOutlineComponent* c = g->Layers().DefaultMaster()->Outline().Elements().AddComponent();
         c->Component().SetGlyphAndIndex(aDoc.Items(0));
         c->Component().xScale = 0.75;
         c->Component().scale01 = 0.1;
         c->Component().offsetX = 12.25;
         c->Component().AreXYValues = false;
         c->Component().Match1 = 2;
         c->Component().Match2 = 3;
         c->Component().UseMetrics = true;
         c->Component().UseRound = true;
         c->Component().OverlapCompound = true;
         c->Component().UnscaledComponentOffset = true;
         c->Component().FlagsStated = true;
         c->Component().OppositeDirection = true;
       }},
      {"background that draws, an empty background, background decorations",
       [](TFontContainer& aDoc, TGlyphContainer* g) {
         TGlyphLayerMaster* layer = g->Layers().DefaultMaster();
         TBackgroundLayer* background = layer->Background();
         TOutlinePath* path = AddSelectedSquare(background->Outline().Elements(), 5, 40);
         TPathDecoration* d = background->PathDecorations().Add();
         d->DecorationType = TPathDecorationType::pdCorner;
         d->Glyph = aDoc.Items(0);
         d->NodeId = path->Contour()[2]->NodeId();
         TGlyphLayerMaster* second = g->Layers().ForceMaster(aDoc.FontMasters().Items(1), false);
         second->Background();
         TBackgroundLayer* hinted = g->Layers().ForceMaster(aDoc.FontMasters().Items(1), false)->Background();
         hinted->Outline().InstructionStream().SetBytes(QByteArrayLiteral("\x01"));
       }},
      {"decorations of a layer, one on a node that is gone",
       [](TFontContainer& aDoc, TGlyphContainer* g) {
         TGlyphLayerMaster* layer = g->Layers().DefaultMaster();
         TOutlinePath* path = AddSelectedSquare(layer->Outline().Elements(), 0, 100);
         TPathDecoration* d = layer->PathDecorations().Add();
         d->DecorationType = TPathDecorationType::pdCorner;
         d->Glyph = aDoc.Items(0);
         d->NodeId = path->Contour()[1]->NodeId();
         d->ScaleX = 0.5;
         TPathDecoration* lost = layer->PathDecorations().Add();
         lost->NodeId = NewNodeId();
       }},
      {"helper layers with and without a master, with a background",
       [](TFontContainer& aDoc, TGlyphContainer* g) {
         TGlyphLayerDesignHelper* helper =
             g->Layers().AddHelper(aDoc.FontMasters().Items(1), QStringLiteral("Trace"));
         AddSelectedSquare(helper->Outline().Elements(), 1, 2);
         helper->SetLayerColor(0x80102030u);
         helper->SetLayerOpacity(0.3);
         helper->SetLayerLocked(true);
         AddSelectedSquare(helper->Background()->Outline().Elements(), 3, 4);
         TGlyphLayerDesignHelper* loose = g->Layers().AddHelper(nullptr, QStringLiteral("Loose"));
         loose->SetLayerVisible(false);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TFontContainer doc;
    doc.Init(false, 0);
    doc.BeginUpdate();
    doc.FontMasters().AddMaster()->SetName(QStringLiteral("Bold"));
    TGlyphContainer* g = doc.AddGlyph();
    g->SetName(QStringLiteral("g"));
    c.Build(doc, g);
    doc.EndUpdate();
    ExpectSameCopies(doc);
  }
}

// Run under ThreadSanitizer too: the export hands its copy to the collector
// and goes on with the source, so the copy must share nothing with it that
// either side changes.
TEST_F(ExportClone, CopiesAreFreedOnTheCollectorWhileTheSourceGoesOn) {
  TFontContainer source;
  source.Init(false, 0);
  source.BeginUpdate();
  TGlyphContainer* base = source.AddGlyph();
  base->SetName(QStringLiteral("base"));
  AddSelectedSquare(base->Layers().DefaultMaster()->Outline().Elements(), 0, 100);
  base->Layers().DefaultMaster()->Outline().InstructionStream().SetBytes(QByteArrayLiteral("\xB0\x01"));
  TGlyphContainer* composite = source.AddGlyph();
  composite->SetName(QStringLiteral("composite"));
  composite->Layers().DefaultMaster()->Outline().Elements().AddComponent()->Component().SetGlyphAndIndex(base);
  source.EndUpdate();
  for (int round = 0; round < 20; ++round) {
    auto copy = std::make_unique<TFontContainer>();
    copy->CloneFrom(source);
    TGarbageCollector::Collect(std::move(copy));
    source.BeginUpdate();
    TOutlineBase& outline = base->Layers().DefaultMaster()->Outline();
    outline.MoveOutline(1, 0);
    outline.InstructionStream().SetBytes(QByteArray(round + 1, '\x01'));
    base->SetName(QStringLiteral("base%1").arg(round));
    source.EndUpdate();
  }
  EXPECT_TRUE(qmtest::WaitUntil([] { return TGarbageCollector::Instance().Waiting() == 0; }));
  EXPECT_EQ(base->Layers().DefaultMaster()->Outline().BoundingBox().Left, 20);
}

// An export that read its source's outlines hands its copy to the collector,
// which may free it after the source went: freeing the copy (glyphs, layers,
// outlines) reads nothing of the source. AddressSanitizer checks the reads,
// ThreadSanitizer that the collector's thread shares nothing written.
TEST_F(ExportClone, CopiesAreFreedAfterTheSourceTheyReadWithoutTouchingIt) {
  const int read = qmtest::ForEachInstalledFont(
      {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf"},
      [](TFontContainer& aDoc) {
        for (const bool pinned : {false, true}) {
          SCOPED_TRACE(pinned ? "pinned" : "in glyph order");
          auto source = std::make_unique<TFontContainer>();
          source->CloneFrom(aDoc);
          auto copy = std::make_unique<TFontContainer>();
          if (pinned) {
            const TGlyphsCopiedPinned onThreads;
            copy->CloneFrom(*source, TCloneOutlines::coShare);
          } else {
            copy->CloneFrom(*source, TCloneOutlines::coShare);
          }
          ASSERT_GT(SharedOutlines(*copy), 0);
          source.reset();
          TGarbageCollector::Collect(std::move(copy));
          EXPECT_TRUE(qmtest::WaitUntil([] { return TGarbageCollector::Instance().Waiting() == 0; }));
        }
      });
  if (read == 0) GTEST_SKIP() << "none of the fonts is installed";
}

// The copy fills an element list in one go and signals once: views and
// boxes asked for before the copy must follow it, also when a member that
// names no glyph of the copy's font stops the copy part way.
TEST_F(ExportClone, AnElementCopyRenewsTheViewsAndBoxesAlsoWhenItFails) {
  TFontContainer source;
  source.Init(false, 0);
  source.BeginUpdate();
  TGlyphContainer* base = source.AddGlyph();
  base->SetName(QStringLiteral("base"));
  TOutlineElements& from = base->Layers().DefaultMaster()->Outline().Elements();
  AddSelectedSquare(from, 0, 100);
  AddSelectedSquare(from, 200, 50);
  TGlyphContainer* far = source.AddGlyph();
  far->SetName(QStringLiteral("far"));
  AddSelectedSquare(far->Layers().DefaultMaster()->Outline().Elements(), 0, 10);
  source.EndUpdate();

  struct Case {
    const char* Name;
    bool Fails;
    int Contours, Components;
    double Right;
  };
  const Case cases[] = {
      {"whole copy", false, 2, 1, 250},
      {"member beyond the font", true, 2, 0, 250},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    source.BeginUpdate();
    from.ClearComponents();
    TCompositeMember& member = from.AddComponent()->Component();
    if (c.Fails) {
      member.SetGlyph(nullptr);
      member.GlyphIndexOrg = 7;
    } else {
      member.SetGlyphAndIndex(far);
    }
    source.EndUpdate();

    TFontContainer target;
    target.Init(false, 0);
    target.BeginUpdate();
    target.AddGlyph();
    target.AddGlyph();
    target.EndUpdate();
    TOutlineBase& outline = target.Items(0)->Layers().DefaultMaster()->Outline();
    outline.Elements().Clear();
    ASSERT_EQ(outline.Elements().OutlineContours().Count(), 0);
    ASSERT_EQ(outline.BoundingBox().Right, 0);
    if (c.Fails)
      EXPECT_THROW(outline.Elements().CloneFrom(from), EListError);
    else
      outline.Elements().CloneFrom(from);
    EXPECT_EQ(outline.Elements().Count(), c.Contours + c.Components);
    EXPECT_EQ(outline.Elements().OutlineContours().Count(), c.Contours);
    EXPECT_EQ(outline.Elements().OutlineComponents().Count(), c.Components);
    EXPECT_EQ(outline.PointBoundingBox().Right, c.Right);
    if (!c.Fails) {
      EXPECT_EQ(outline.Elements()[2]->AsComponent()->Component().Glyph(), target.Items(far->GlyphIndex()));
    }
  }
}

// The export thread's snapshot copies its glyphs on several threads. Run
// under ThreadSanitizer too: a real font with components and anchors, one
// with a large layout.
TEST_F(ExportClone, ParallelCopiesOfRealFontsEqualCopiesInGlyphOrder) {
  const int read = qmtest::ForEachInstalledFont({"/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
                                                 "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf"},
                                                [](TFontContainer& aDoc) {
                                                  ASSERT_GT(aDoc.Count(), 200);
                                                  const QByteArray before = qmtest::FontBlockBytes(aDoc);
                                                  ExpectParallelCopyLikeOrdered(aDoc);
                                                  EXPECT_TRUE(qmtest::FontBlockBytes(aDoc) == before)
                                                      << "the copies changed their source";
                                                });
  if (read == 0) GTEST_SKIP() << "none of the fonts is installed";
  if (ParallelWorkerCount() == 0) GTEST_SKIP() << "no worker threads: the copies ran in glyph order";
}

// Run under ThreadSanitizer too: the pinned copy shares on several threads.
TEST_F(ExportClone, ParallelCopiesThatReadTheSourceHoldWhatAWholeCopyHolds) {
  const int read = qmtest::ForEachInstalledFont({"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                                 "/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf"},
                                                [](TFontContainer& aDoc) { ExpectSharedLikeWhole(aDoc); });
  if (read == 0) GTEST_SKIP() << "none of the fonts is installed";
}

// Glyphs whose copy reads other glyphs of the copy (a decoration takes the
// name of the glyph it places) or goes through stream forms (helper layers)
// are copied alone, in their place in glyph order, between runs copied on
// several threads: each finds the glyphs before it copied and those after it
// not, as in a copy in glyph order.
TEST_F(ExportClone, ParallelCopyKeepsGlyphOrderForGlyphsThatReachOthers) {
  const QString file = QStringLiteral("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf");
  if (!QFileInfo::exists(file)) GTEST_SKIP() << "NotoSans-Regular is not installed";
  TFontContainer doc;
  TOpenTypeImporter importer(doc);
  importer.ImportFromFile(file);
  ASSERT_GT(doc.Count(), 3000);
  doc.BeginUpdate();
  auto decorate = [&doc](TGlyphLayerNew& aLayer, int aPlaced) {
    TOutlinePath* path = AddSelectedSquare(aLayer.Outline().Elements(), 0, 30);
    TPathDecoration* d = aLayer.PathDecorations().Add();
    d->DecorationType = TPathDecorationType::pdCorner;
    d->Glyph = doc.Items(aPlaced);
    d->NodeId = path->Contour()[1]->NodeId();
  };
  decorate(*doc.Items(100)->Layers().DefaultMaster(), 3000);
  decorate(*doc.Items(101)->Layers().DefaultMaster(), 20);
  decorate(*doc.Items(2500)->Layers().DefaultMaster()->Background(), 2600);
  AddSelectedSquare(doc.Items(1800)->Layers().DefaultMaster()->Background()->Outline().Elements(), 1, 2);
  doc.EndUpdate();

  ExpectParallelCopyLikeOrdered(doc);

  // The name each decoration took while its glyph was copied: what it goes
  // by once the glyph it places is gone.
  auto names = [](TFontContainer& aCopy) {
    QStringList result;
    for (TPathDecorations* list : {&aCopy.Items(100)->Layers().DefaultMaster()->PathDecorations(),
                                   &aCopy.Items(101)->Layers().DefaultMaster()->PathDecorations(),
                                   &aCopy.Items(2500)->Layers().DefaultMaster()->Background()->PathDecorations()}) {
      TPathDecoration* d = list->Items(0);
      d->Glyph = nullptr;
      result << d->GlyphName();
    }
    return result;
  };
  TFontContainer ordered;
  ordered.CloneFrom(doc);
  const QStringList want = names(ordered);
  ASSERT_EQ(want.size(), 3);
  EXPECT_EQ(want[1], doc.Items(20)->Name());
  for (const bool pinned : {false, true}) {
    TFontContainer parallel;
    CopyOnSeveralThreads(doc, parallel, pinned);
    EXPECT_EQ(names(parallel), want) << (pinned ? "pinned" : "as they come");
  }
}

// The export's copies copy the layout on a side thread while the glyphs are
// copied; the copy equals one made in order on one thread, down to the
// layout's reference counts. Run under ThreadSanitizer too: fonts with
// mark-to-base and mark-to-ligature anchors and large class-based layouts.
TEST_F(ExportClone, LayoutCopiedAlongsideEqualsACopyInOrder) {
  const int read = qmtest::ForEachInstalledFont(
      {"/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
       "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf",
       "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf"},
      [](TFontContainer& aDoc) {
        ASSERT_GT(aDoc.FeatureSet().Lookups().Count(), 10);
        const QByteArray before = qmtest::FontBlockBytes(aDoc);
        TFontContainer ordered;
        qmtest::OnOneThread([&] { ordered.CloneFrom(aDoc); });
        for (const char* glyphs : {"on this thread", "in parallel", "pinned"}) {
          SCOPED_TRACE(glyphs);
          TFontContainer alongside;
          if (glyphs[0] == 'i') {
            const TGlyphsCopiedInParallel parallel;
            alongside.CloneFrom(aDoc);
          } else if (glyphs[0] == 'p') {
            const TGlyphsCopiedPinned pinned;
            alongside.CloneFrom(aDoc);
          } else {
            alongside.CloneFrom(aDoc);
          }
          ExpectSameCopy(aDoc, ordered, alongside, WithoutIds);
          const QStringList want = LayoutReferences(ordered);
          const QStringList got = LayoutReferences(alongside);
          ASSERT_EQ(got.size(), want.size());
          for (qsizetype i = 0; i < want.size(); ++i) ASSERT_EQ(got[i], want[i]) << "line " << i;
        }
        EXPECT_TRUE(qmtest::FontBlockBytes(aDoc) == before) << "the copies changed their source";
      });
  if (read == 0) GTEST_SKIP() << "none of the fonts is installed";
}

namespace {

// Every name list of an instance.
std::vector<TSingleNameList*> NameLists(TVarInstance& aInstance) {
  return {&aInstance.StyleName, &aInstance.NamePostScript, &aInstance.NameTypographicFamily,
        &aInstance.NameTypographicSubfamily, &aInstance.NameFontFamily, &aInstance.NameFontSubfamily,
        &aInstance.NameUniqueFontID, &aInstance.NameFullFontName, &aInstance.NameVersion,
        &aInstance.NameCompatibleFull, &aInstance.NamePostScriptCIDFindfontName, &aInstance.NameWWSFamily,
        &aInstance.NameWWSSubfamily};
}

QString DumpInstance(TVarInstance& aInstance) {
  QStringList parts;
  for (const TSingleNameList* names : NameLists(aInstance)) {
    QString list;
    for (int i = 0; i < names->Count(); ++i)
      list += QStringLiteral("%1:%2;").arg(names->Get(i)->Language).arg(names->Get(i)->Value);
    parts << list;
  }
  const TPanose& p = aInstance.Panose;
  QString panose;
  for (const uint8_t b : {p.FamilyType, p.SerifStyle, p.Weight, p.Proportion, p.Contrast, p.StrokeVariation,
                          p.ArmStyle, p.Letterform, p.Midline, p.XHeight})
    panose += QStringLiteral(" %1").arg(b);
  parts << QStringLiteral("weight %1 width %2 class %3 panose%4")
               .arg(aInstance.WeightClass)
               .arg(aInstance.WidthClass)
               .arg(aInstance.FamilyClass)
               .arg(panose);
  parts << QStringLiteral("selection %1 stated %2 mac %3")
               .arg(aInstance.Selection)
               .arg(aInstance.StyleFlagsStated)
               .arg(aInstance.MacStyle);
  return parts.join(QLatin1Char('|'));
}

// Every value a static font's import gives its default instance.
void FillInstance(TVarInstance& aInstance) {
  int n = 0;
  for (TSingleNameList* names : NameLists(aInstance)) {
    names->SetDefaultName(QStringLiteral("name %1").arg(++n));
    names->ForceName(0x407, QStringLiteral("Name %1").arg(n));
  }
  aInstance.WeightClass = 700;
  aInstance.WidthClass = 3;
  aInstance.FamilyClass = 0x0805;
  aInstance.Panose = TPanose{2, 11, 8, 9, 3, 6, 4, 2, 2, 4};
  aInstance.Selection = 0x21;
  aInstance.StyleFlagsStated = true;
  aInstance.MacStyle = 0x23;
}

}  // namespace

// The default instance holds the names and style values of a static font:
// both copies keep it, whether it is the named instance at the default
// location or, without one, the list's placeholder; emptying the document
// empties the placeholder too.
TEST_F(ExportClone, TheDefaultInstanceKeepsItsValuesInBothCopies) {
  for (const bool named : {true, false}) {
    SCOPED_TRACE(named ? "named instance" : "placeholder");
    TFontContainer doc;
    doc.BeginUpdate();
    TFontMaster* master = doc.FontMasters().AddDefault();
    if (named) doc.ForceDefaultVarInstance(*master);
    doc.EndUpdate();
    TVarInstance& instance = doc.GetDefaultVarInstance();
    ASSERT_EQ(&instance == &doc.VarInstances().Dummy(), !named);
    FillInstance(instance);
    const QString expected = DumpInstance(instance);
    TFontContainer streamed;
    streamed.AssignQM14(doc);
    TFontContainer cloned;
    cloned.CloneFrom(doc);
    EXPECT_EQ(DumpInstance(streamed.GetDefaultVarInstance()), expected);
    EXPECT_EQ(DumpInstance(cloned.GetDefaultVarInstance()), expected);
    cloned.BeginUpdate();
    cloned.ClearAll();
    cloned.FontMasters().AddDefault();
    cloned.EndUpdate();
    TVarInstance fresh;
    EXPECT_EQ(DumpInstance(cloned.GetDefaultVarInstance()), DumpInstance(fresh));
  }
}
