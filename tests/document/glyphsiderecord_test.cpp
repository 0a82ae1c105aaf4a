// A glyph's undo and copy records bring back what the project file keeps of
// it: components' TrueType flags and match points, miter limits, and the
// contour points of anchors, its own and those its layers hold.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include "document/fontcontainer.h"
#include "document/fontcontainer.sidedata.h"
#include "document/glyphcontainer.h"
#include "document/quillmarkproject.h"
#include "documenttest.h"
#include "foundation/classes.streams.h"
#include "layout/featureset.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlineelements.h"
#include "support/documentedit.h"
#include "support/fontfiles.h"
#include "support/testsupport.h"
#include "tables/opentypeimporter.h"
#include "variations/variations.axes.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The FONT block and the side block of a save.
QByteArray ProjectBytes(TFontContainer& aDoc) {
  TMemoryStream side;
  fontsidedata::SaveToStream(aDoc, side);
  return qmtest::FontBlockBytes(aDoc) + side.Bytes();
}

// What a glyph edit's undo step keeps: the glyph record, then the glyph's
// anchors.
QByteArray UndoRecord(TFontContainer& aDoc, TGlyphContainer& aGlyph) {
  TMemoryStream stream;
  aGlyph.SaveGlyphToStreamQM14(stream);
  aDoc.FeatureSet().Anchors().SaveToUniversalStream(stream, &aGlyph);
  return stream.Bytes();
}

// Read back as undo reads it (inside the document's bracket, which the
// caller holds).
void RestoreUndoRecord(TFontContainer& aDoc, TGlyphContainer& aGlyph, const QByteArray& aRecord) {
  TMemoryStream stream(aRecord);
  aGlyph.LoadGlyphFromStreamQM14(stream, int(TFontContainer::kGlyphOutlinesVersion));
  aDoc.FeatureSet().Anchors().LoadFromUniversalStream(stream, &aGlyph, 1.0);
  EXPECT_EQ(stream.Remaining(), 0);
}

// What the record must bring back, wiped as an edit would: flags to the
// defaults, strokes to the default pen, anchors off their points.
bool WipeKeptData(TFontContainer& aDoc, TGlyphContainer& aGlyph) {
  bool wiped = false;
  for (const auto& layer : aGlyph.Layers())
    for (TBaseGlyphLayer* each : {static_cast<TBaseGlyphLayer*>(layer.get()),
                                  static_cast<TBaseGlyphLayer*>(layer->BackgroundIfExists())}) {
      if (!each) continue;
      TOutlineElements& elements = each->Outline().Elements();
      for (int e = 0; e < elements.Count(); ++e)
        if (TOutlineComponent* component = elements.Items(e)->AsComponent()) {
          TCompositeMember& member = component->Component();
          wiped |= member.FlagsStated || !member.AreXYValues || member.UseRound || member.UseMetrics ||
                   member.OverlapCompound || member.ScaledComponentOffset || member.UnscaledComponentOffset ||
                   member.Match1 != 0 || member.Match2 != 0;
          member.FlagsStated = member.UseRound = member.UseMetrics = member.OverlapCompound = false;
          member.ScaledComponentOffset = member.UnscaledComponentOffset = false;
          member.AreXYValues = true;
          member.Match1 = member.Match2 = 0;
        }
    }
  if (TAnchorContainer* container = aDoc.FeatureSet().Anchors().ByGlyph(&aGlyph))
    for (const auto& set : container->VarAnchorSetList())
      for (int32_t l = 0; l < set->AnchorsLayers().Count(); ++l) {
        TOTGPOSAnchorList& list = set->AnchorsLayers().Items(l)->Anchors();
        for (int32_t a = 0; a < list.Count(); ++a)
          if (TOTGPOSAnchor* anchor = list.Item(a); anchor && anchor->AnchorPoint >= 0) {
            anchor->AnchorPoint = -1;
            wiped = true;
          }
      }
  return wiped;
}

}  // namespace

// Every glyph of DejaVu Sans whose components state their flags or whose
// anchors sit at contour points: wiped, then restored from the record taken
// before, the project's bytes are those from before, FONT and side block.
TEST(GlyphSideRecord, UndoOfAGlyphEditGivesBackWhatTheProjectKeeps) {
  if (!QFileInfo::exists(QString::fromLatin1(kDejaVuSans))) GTEST_SKIP() << kDejaVuSans << " is not installed";
  TFontContainer doc;
  TOpenTypeImporter(doc).ImportFromFile(QString::fromLatin1(kDejaVuSans));
  const QByteArray before = ProjectBytes(doc);
  int restored = 0;
  qmtest::Edit(doc, [&] {
    for (int32_t g = 0; g < doc.Count(); ++g) {
      TGlyphContainer& glyph = *doc.Items(g);
      const QByteArray record = UndoRecord(doc, glyph);
      if (!WipeKeptData(doc, glyph)) continue;
      RestoreUndoRecord(doc, glyph, record);
      ++restored;
    }
  });
  EXPECT_GT(restored, 100);
  EXPECT_TRUE(ProjectBytes(doc) == before);
}

namespace {

// A glyph with a stroked square, a stated-flags component and, on its
// background, an anchor of its own at contour point 3.
struct TLayerAnchorDocument {
  TFontContainer Doc;
  TGlyphContainer* Glyph = nullptr;

  TLayerAnchorDocument() {
    Doc.Init(false, 0);
    Doc.BeginUpdate();
    TGlyphContainer* base = Doc.AddGlyph();
    base->SetName(QStringLiteral("a"));
    Glyph = Doc.AddGlyph();
    Glyph->SetName(QStringLiteral("b"));
    TGlyphLayerMaster* layer = Glyph->Layers().DefaultMaster();
    TOutlineElements& elements = layer->Outline().Elements();
    auto contour = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
    for (auto [x, y] : {std::pair{0.0, 0.0}, {0.0, 100.0}, {100.0, 100.0}, {100.0, 0.0}})
      contour->AddNewPoint(x, y, true);
    TStrokeAttrs pen;
    pen.Width = 20;
    pen.MiterLimit = 6.5;
    elements.AddPath(std::move(contour))->SetStrokeAttrs(pen);
    TCompositeMember& member = elements.AddComponent()->Component();
    member.SetGlyphAndIndex(base);
    member.FlagsStated = true;
    member.UseMetrics = true;
    member.Match1 = 2;
    TAnchorClass* top = Doc.FeatureSet().AnchorClasses().ForceClass(QStringLiteral("top"));
    TOTGPOSAnchor* anchor = layer->Background()
                                ->GetAnchors()
                                ->ForceAnchorSet(top, false)
                                ->AnchorsLayers()
                                .ForceMaster(Doc.FontMasters().DefaultMaster())
                                ->Anchors()
                                .ForceAnchor(0);
    anchor->XCoord = 50;
    anchor->YCoord = 100;
    anchor->AnchorPoint = 3;
    Doc.EndUpdate();
  }

  TOTGPOSAnchor* BackgroundAnchor(TGlyphContainer& aGlyph) {
    TVarAnchorSetList* sets = aGlyph.Layers().DefaultMaster()->Background()->GetAnchors();
    if (!sets || sets->Count() == 0 || sets->Items(0)->AnchorsLayers().Count() == 0) return nullptr;
    return sets->Items(0)->AnchorsLayers().Items(0)->Anchors().Item(0);
  }
};

}  // namespace

// An anchor a layer holds itself keeps its contour point through a save and
// reopen and through the glyph's record; the project's FONT block is the
// same with the glyph record's addition or without.
TEST(GlyphSideRecord, LayerAnchorsKeepTheirContourPoints) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("layers.qmp"));
  TLayerAnchorDocument made;
  {
    TQuillmarkProject project;
    project.SetFontContainer(&made.Doc);
    project.SetFileName(file);
    ASSERT_TRUE(project.SaveToFile());
  }
  TFontContainer doc;
  TQuillmarkProject project;
  project.SetFontContainer(&doc);
  project.SetFileName(file);
  project.LoadFromFile();
  EXPECT_EQ(project.Warnings(), QStringList());
  TGlyphContainer* glyph = doc.Items(doc.GlyphIndexByName(QStringLiteral("b")));
  TOTGPOSAnchor* anchor = made.BackgroundAnchor(*glyph);
  ASSERT_NE(anchor, nullptr);
  EXPECT_EQ(anchor->AnchorPoint, 3);
  EXPECT_TRUE(qmtest::FontBlockBytes(doc) == qmtest::FontBlockBytes(made.Doc));

  // The record, taken, wiped and read back.
  const QByteArray record = UndoRecord(made.Doc, *made.Glyph);
  TOTGPOSAnchor* own = made.BackgroundAnchor(*made.Glyph);
  ASSERT_NE(own, nullptr);
  own->AnchorPoint = -1;
  TOutlineElements& elements = made.Glyph->Layers().DefaultMaster()->Outline().Elements();
  TStrokeAttrs pen = elements.Items(0)->StrokeAttrs();
  pen.MiterLimit = TStrokeAttrs().MiterLimit;
  elements.Items(0)->SetStrokeAttrs(pen);
  elements.Items(1)->AsComponent()->Component().FlagsStated = false;
  qmtest::Edit(made.Doc, [&] { RestoreUndoRecord(made.Doc, *made.Glyph, record); });
  const TOutlineElements& back = made.Glyph->Layers().DefaultMaster()->Outline().Elements();
  EXPECT_EQ(back.Items(0)->StrokeAttrs().MiterLimit, 6.5);
  const TCompositeMember& member = back.Items(1)->AsComponent()->Component();
  EXPECT_TRUE(member.FlagsStated);
  EXPECT_TRUE(member.UseMetrics);
  EXPECT_EQ(member.Match1, 2);
  ASSERT_NE(made.BackgroundAnchor(*made.Glyph), nullptr);
  EXPECT_EQ(made.BackgroundAnchor(*made.Glyph)->AnchorPoint, 3);
}

// A glyph record written before the record had its addition (a glyph with
// nothing to add writes none) reads as it did; one with the addition ends
// where its header says, whatever follows it.
TEST(GlyphSideRecord, RecordsWithoutTheAdditionReadAsBefore) {
  TLayerAnchorDocument made;
  TGlyphContainer& plain = *made.Doc.Items(made.Doc.GlyphIndexByName(QStringLiteral("a")));
  TMemoryStream bare;
  {
    const fontsidedata::TBareGlyphRecords without;
    made.Glyph->SaveGlyphToStreamQM14(bare);
  }
  TMemoryStream full;
  made.Glyph->SaveGlyphToStreamQM14(full);
  EXPECT_GT(full.Size(), bare.Size());
  TMemoryStream plainRecord, plainBare;
  plain.SaveGlyphToStreamQM14(plainRecord);
  {
    const fontsidedata::TBareGlyphRecords without;
    plain.SaveGlyphToStreamQM14(plainBare);
  }
  EXPECT_TRUE(plainRecord.Bytes() == plainBare.Bytes());

  // The bare record, then more bytes: the glyph reads with the defaults and
  // the stream stops at the record's end.
  QByteArray bytes = bare.Bytes() + QByteArray("GSID\x04\0\0\0tail", 12);
  TMemoryStream stream(bytes);
  qmtest::Edit(made.Doc, [&] { made.Glyph->LoadGlyphFromStreamQM14(stream, int(TFontContainer::kGlyphOutlinesVersion)); });
  EXPECT_EQ(stream.Position(), bare.Size());
  const TOutlineElements& elements = made.Glyph->Layers().DefaultMaster()->Outline().Elements();
  EXPECT_EQ(elements.Items(0)->StrokeAttrs().MiterLimit, TStrokeAttrs().MiterLimit);
  EXPECT_FALSE(elements.Items(1)->AsComponent()->Component().FlagsStated);
}

// The axis step brings back the names STAT gives axes apart from fvar (the
// fixture's wght is "Weight Class" in STAT).
TEST(GlyphSideRecord, AxisUndoKeepsTheStatAxisNames) {
  TFontContainer doc;
  TOpenTypeImporter(doc).ImportFromFile(qmtest::FixturePath(QStringLiteral("variable/stataxes.ttf")));
  TVariationAxes& axes = doc.VariationAxes();
  int named = 0;
  for (int i = 0; i < axes.Count(); ++i) named += axes.Items(i)->StatNames.Count() > 0 ? 1 : 0;
  ASSERT_GT(named, 0);
  const QByteArray before = ProjectBytes(doc);
  TMemoryStream step;
  doc.SaveToUndoStreamAxis(step);
  for (int i = 0; i < axes.Count(); ++i) {
    axes.Items(i)->StatNames.Clear();
    axes.Items(i)->statAxisNameID = 0;
  }
  ASSERT_FALSE(ProjectBytes(doc) == before);
  step.SetPosition(0);
  doc.LoadFromUndoStreamAxis(step);
  EXPECT_EQ(step.Remaining(), 0);
  EXPECT_TRUE(ProjectBytes(doc) == before);
}
