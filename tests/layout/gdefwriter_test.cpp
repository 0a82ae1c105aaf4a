#include <gtest/gtest.h>

#include "document/glyphcontainer.h"
#include "layout/featureset.glyphclass.h"
#include "layout/otlf.writer.gdef.h"
#include "layouttestsupport.h"
#include "variations/variations.axes.h"
#include "variations/variations.itemstore.h"
#include "variations/variations.masters.h"

using namespace qm;
using qmtest::Bytes;
using qmtest::Hex;

namespace {

QByteArray WrittenGDEF(TOpenTypeFeatureSet* aSet, int aLead = 0) {
  TMemoryStream stream;
  for (int k = 0; k < aLead; ++k) WriteUInt8(stream, 0xAA);
  TGDEFOpenTypeFeatureSetWriter writer(aSet);
  writer.SaveToStream(stream);
  EXPECT_EQ(stream.Position(), stream.Size());
  return stream.Bytes().mid(aLead);
}

}  // namespace

TEST(GDEFWriter, NothingToSayIsAVersion10Header) {
  layouttest::TLayoutDocument doc;
  EXPECT_EQ(Hex(WrittenGDEF(doc.Set.get())), Hex(Bytes({0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})));
}

TEST(GDEFWriter, FilterClassesBecomeMarkGlyphSetsOfVersion12) {
  layouttest::TLayoutDocument doc;
  doc.Set->FilterClasses().Add(doc.AddClass(QStringLiteral("marks"), {13, 12}));
  const QByteArray expected = Bytes({0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                     0x0E, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x08, 0x00, 0x01, 0x00, 0x02,
                                     0x00, 0x0C, 0x00, 0x0D});
  // Offsets count from the table's start, wherever it stands.
  EXPECT_EQ(Hex(WrittenGDEF(doc.Set.get(), 5)), Hex(expected));

  doc.Set->FilterClasses().Add(doc.AddClass(QStringLiteral("more"), {3}));
  const QByteArray two = WrittenGDEF(doc.Set.get());
  EXPECT_EQ(Hex(two.mid(14, 12)), Hex(Bytes({0, 1, 0, 2, 0, 0, 0, 12, 0, 0, 0, 20})));
  EXPECT_EQ(Hex(two.mid(34)), Hex(Bytes({0, 1, 0, 1, 0, 3})));
}

// The font's mark attachment classes, at the numbers its lookups' flags
// name; a glyph in two of them takes the first.
TEST(GDEFWriter, MarkAttachmentClassesKeepTheirNumbers) {
  layouttest::TLayoutDocument doc;
  doc.Set->AttachClasses().Add(doc.Set->GlyphClasses().Class0());
  // A definition without classes, as a font may have it, stays.
  EXPECT_EQ(Hex(WrittenGDEF(doc.Set.get())), Hex(Bytes({0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 12, 0, 2, 0, 0})));
  doc.Set->AttachClasses().Add(doc.AddClass(QStringLiteral("first"), {5, 3}));
  doc.Set->AttachClasses().Add(doc.AddClass(QStringLiteral("second"), {4, 5}));
  EXPECT_EQ(Hex(WrittenGDEF(doc.Set.get(), 3)),
            Hex(Bytes({0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 12,          // header: MarkAttachClassDef at 12
                       0, 1, 0, 3, 0, 3, 0, 1, 0, 2, 0, 1})));      // ClassDef format 1: 3..5 in 1, 2, 1
}

TEST(GDEFWriter, GlyphClassesFollowTheEffectiveGlyphTypes) {
  layouttest::TLayoutDocument doc(8);
  doc.Font.BeginUpdate();
  doc.Glyph(1)->SetOTType(TGlyphOpenTypeType::gotBase);
  doc.Glyph(2)->SetOTType(TGlyphOpenTypeType::gotLigature);
  doc.Glyph(3)->SetOTType(TGlyphOpenTypeType::gotMark);
  doc.Glyph(4)->SetOTType(TGlyphOpenTypeType::gotComponent);
  doc.Glyph(5)->SetOTType(TGlyphOpenTypeType::gotAuto);
  doc.Glyph(6)->SetOTType(TGlyphOpenTypeType::gotUnassigned);
  doc.Font.EndUpdate();
  // The end of the bracket works the calculated classes out afresh, so the
  // one glyph 5 falls back on is set after it.
  doc.Glyph(5)->SetOTTypeCalc(TGlyphOpenTypeType::gotMark);
  ASSERT_EQ(doc.Glyph(5)->OTTypeUsed(), TGlyphOpenTypeType::gotMark);
  EXPECT_EQ(Hex(WrittenGDEF(doc.Set.get())),
            Hex(Bytes({0, 1, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0,                   // header
                       0, 1, 0, 1, 0, 5, 0, 1, 0, 2, 0, 3, 0, 4, 0, 3})));  // ClassDef 1..5
}

TEST(GDEFWriter, ANonEmptyVariationStoreMakesVersion13WithTheStoreLast) {
  layouttest::TLayoutDocument doc;
  TVariationAxes axes;
  TVariationAxis* axis = axes.AddVariationAxis();
  axis->AxisTag = TTag("wght");
  axis->minValue = 100;
  axis->defaultValue = 400;
  axis->maxValue = 900;
  TFontMasters masters(axes);
  masters.AddDefault();
  TItemVariationStore store;
  const int32_t region = store.ForceRegion(TVariationRegion(TVarTuple({0}), TVarTuple({1}), TVarTuple({1})));
  TItemVariationDataSubtable row;
  row.RegionIndexes.Add(region);
  row.AddDeltaSet().Add(25);
  store.MergeVariation(row);
  ASSERT_FALSE(store.IsEmpty());
  doc.Set->SetVariationModel(&masters, &store);
  const QByteArray bytes = WrittenGDEF(doc.Set.get());
  TMemoryStream storeBytes;
  store.SaveToStream(storeBytes, 1);
  // No glyph classes and no filter classes: an empty MarkGlyphSetsDef at 18,
  // the store right behind it at 22.
  EXPECT_EQ(Hex(bytes.left(22)),
            Hex(Bytes({0, 1, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 18, 0, 0, 0, 22, 0, 1, 0, 0})));
  EXPECT_EQ(Hex(bytes.mid(22)), Hex(storeBytes.Bytes()));
  doc.Set->SetVariationModel(nullptr, nullptr);
}
