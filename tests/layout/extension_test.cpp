/*
 * Checks how Extension subtables, which only point at a subtable of another type, are turned into
 * the lookup they stand for. A wrapper lookup creates a reader for each Extension subtable,
 * collects the real subtables in one inner lookup, and finally releases that lookup to the caller.
 * Types without a class of their own become unknown lookups that carry their bytes along
 * unchanged. The remaining tests cover damaged input, project streams, copies and the choice of
 * lookup class by type number.
 */
#include <gtest/gtest.h>

#include <memory>

#include "layout/featureset.glyphclass.h"
#include "layout/otlf.exceptions.h"
#include "layout/otlf.gpos.extensionpos.h"
#include "layout/otlf.gpos.pair.h"
#include "layout/otlf.gpos.unknown.h"
#include "layout/otlf.gsub.extensionsub.h"
#include "layout/otlf.gsub.ligature.h"
#include "layout/otlf.gsub.single.h"
#include "layout/otlf.tableoptimizer.h"
#include "layouttestsupport.h"

using namespace qm;
using qmtest::Bytes;
using qmtest::Hex;

namespace {

class TExtensionDocument : public layouttest::TLayoutDocument {
 public:
  TExtensionDocument() : TLayoutDocument(40) {
    RegisterGSUBSimpleLookups(*Set);
    RegisterGPOSAdjustmentLookups(*Set);
    RegisterGSUBFontLookups(*Set);
    RegisterGPOSFontLookups(*Set);
  }
};

// Reads the Extension subtables at the positions into the wrapper and hands
// over the real lookup (owned by the caller).
std::unique_ptr<TAbstractFeatureSetLookup> ReadExtension(TAbstractExtensionLookup& aWrapper, const QByteArray& aTable,
                                                         std::initializer_list<int> aPositions) {
  TMemoryStream stream(aTable);
  for (int position : aPositions) {
    // The Extension subtable is needed only while it is read and goes away after each round. What
    // it loads has to end up in the wrapper's inner lookup.
    std::unique_ptr<TAbstractFeatureSetLookupSub> sub(aWrapper.CreateSubTable());
    // The offset inside an Extension subtable counts from its own start, so the one at 8 with
    // offset 24 leads to 32.
    stream.SetPosition(position);
    sub->LoadFromFontStream(stream);
  }
  return std::unique_ptr<TAbstractFeatureSetLookup>(aWrapper.ReleaseTable());
}

using layouttest::Written;

// Two Extension subtables (the second with format word 2, which is not
// checked) pointing at two SingleSubst subtables.
QByteArray TwoSingleSubst() {
  // Each SingleSubst is format 1: its coverage follows at offset 6, then comes the delta added to
  // the glyph id. Delta 5 turns 10 into 15 and delta 1 turns 11 into 12. The four zero bytes only
  // fill the gap up to 32.
  return Bytes({0, 1, 0, 1, 0, 0, 0, 16,                 // Extension -> 16
                0, 2, 0, 1, 0, 0, 0, 24,                 // Extension at 8 -> 32
                0, 1, 0, 6, 0, 5, 0, 1, 0, 1, 0, 10,     // 10 -> 15
                0, 0, 0, 0,                              //
                0, 1, 0, 6, 0, 1, 0, 1, 0, 1, 0, 11});  // 11 -> 12
}

}  // namespace

TEST(ExtensionLookups, GSUBExtensionsBecomeTheRealLookupWithTheWrappersFlags) {
  TExtensionDocument doc;
  TGSUBExtensionLookup wrapper(doc.Set.get());
  TGlyphClass* marks = doc.AddClass(QStringLiteral("marks"), {20, 21});
  wrapper.SetFlags(lookupflag::IgnoreLigatures);
  wrapper.SetFilterClass(marks);
  std::unique_ptr<TAbstractFeatureSetLookup> real = ReadExtension(wrapper, TwoSingleSubst(), {0, 8});
  ASSERT_TRUE(real);
  // Releasing hands the lookup over, so the wrapper no longer refers to it and will not delete it.
  EXPECT_FALSE(wrapper.Table());
  auto* single = dynamic_cast<TGSUBSingleLookup*>(real.get());
  ASSERT_TRUE(single);
  ASSERT_EQ(single->SubTables().Count(), 2);
  EXPECT_EQ(single->SubTables().Items(1)->Name(), QStringLiteral("Subtable 2"));
  // Only IgnoreLigatures was set by hand. The flag for the mark filtering set comes with the
  // filter class.
  EXPECT_EQ(single->Flags(), lookupflag::IgnoreLigatures | lookupflag::UseMarkFilteringSet);
  EXPECT_EQ(single->FilterClass(), marks);
  auto* second = static_cast<TGSUBSingleLookupSub*>(single->SubTables().Items(1));
  ASSERT_EQ(second->Items().Count(), 1);
  EXPECT_EQ(second->Items()[0]->Output()[0]->PrimaryGlyphIndex(), 12);
}

TEST(ExtensionLookups, GPOSExtensionsOfPairsAndOfUnknownTypes) {
  TExtensionDocument doc;
  // PairPos format 1 behind an Extension: A(1) V(5) -80.
  const QByteArray pairs = Bytes({0, 1, 0, 2, 0, 0, 0, 8, 0, 1, 0, 18, 0, 4, 0, 0, 0, 1, 0, 12, 0, 1, 0, 5, 0xFF,
                                  0xB0, 0, 1, 0, 1, 0, 1});
  TGPOSExtensionLookup pairWrapper(doc.Set.get());
  std::unique_ptr<TAbstractFeatureSetLookup> pair = ReadExtension(pairWrapper, pairs, {0});
  ASSERT_TRUE(dynamic_cast<TGPOSPairLookup*>(pair.get()));
  auto* sub = static_cast<TGPOSPairLookupSub*>(pair->SubTables().Items(0));
  ASSERT_EQ(sub->Items().Count(), 1);
  EXPECT_EQ(sub->Items()[0]->ClassSecond()->PrimaryGlyphIndex(), 5);

  // Type 10 has no class: an unknown lookup that keeps the type and bytes.
  const QByteArray unknown = Bytes({0, 1, 0, 10, 0, 0, 0, 8, 0xDE, 0xAD, 0xBE, 0xEF});
  TGPOSExtensionLookup wrapper(doc.Set.get());
  wrapper.SetFlags(lookupflag::IgnoreMarks);
  std::unique_ptr<TAbstractFeatureSetLookup> real = ReadExtension(wrapper, unknown, {0});
  auto* kept = dynamic_cast<TGPOSUnknownLookup*>(real.get());
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->LookupType(), 10);
  EXPECT_EQ(kept->Flags(), lookupflag::IgnoreMarks);
  EXPECT_TRUE(kept->IsGPOS());
  ASSERT_EQ(kept->SubTables().Count(), 1);
  EXPECT_EQ(Hex(Written(kept->SubTables().Items(0))), QStringLiteral("DE AD BE EF"));
}

TEST(ExtensionLookups, DamagedExtensionSubtablesEndInAnErrorAndAddNoSubtable) {
  TExtensionDocument doc;
  struct Case {
    QByteArray bytes;
    const char* what;
  };
  // In GSUB, type 7 is the Extension itself, so the first case would nest. The second points 4096
  // bytes ahead in an 8-byte table, the third ends in the middle of its offset, and the last
  // announces 0x7FFF glyphs that do not follow.
  const Case cases[] = {
      {Bytes({0, 1, 0, 7, 0, 0, 0, 8, 0, 1, 0, 1, 0, 0, 0, 8}), "an Extension naming the Extension type"},
      {Bytes({0, 1, 0, 1, 0, 0, 0x10, 0}), "an offset beyond the table"},
      {Bytes({0, 1, 0, 1, 0, 0}), "a cut Extension subtable"},
      {Bytes({0, 1, 0, 1, 0, 0, 0, 8, 0, 2, 0, 6, 0x7F, 0xFF}), "a real subtable cut short"},
  };
  for (const Case& c : cases) {
    TGSUBExtensionLookup wrapper(doc.Set.get());
    TMemoryStream stream(c.bytes);
    std::unique_ptr<TAbstractFeatureSetLookupSub> sub(wrapper.CreateSubTable());
    EXPECT_THROW(sub->LoadFromFontStream(stream), Exception) << c.what;
    // Depending on where reading failed, the inner lookup may already exist. It must then be left
    // without the broken subtable.
    if (wrapper.Table()) {
      EXPECT_EQ(wrapper.Table()->SubTables().Count(), 0) << c.what;
    }
  }
}

TEST(ExtensionLookups, UnknownGPOSLookupsKeepTheirBytesInProjectStreamsAndCopies) {
  TExtensionDocument doc;
  auto* lookup = new TGPOSUnknownLookup(doc.Set.get());
  doc.Set->Lookups().Add(lookup);
  lookup->SetLookupType(12);
  auto* sub = static_cast<TGPOSUnknownLookupSub*>(lookup->AddSubTable());
  sub->SetRawData(Bytes({1, 2, 3, 4, 5}));
  TMemoryStream stream;
  lookup->SaveToProjectStreamQM14(stream);
  TGPOSUnknownLookup back(doc.Set.get());
  // Writing leaves the position at the end, so the stream is rewound first. The 14 passed to the
  // reader matches the QM14 writer, and the check of the position then shows that reading consumed
  // exactly what was written.
  stream.SetPosition(0);
  back.LoadFromProjectStreamQM13(stream, 14);
  EXPECT_EQ(stream.Position(), stream.Size());
  EXPECT_EQ(back.LookupType(), 12);
  ASSERT_EQ(back.SubTables().Count(), 1);
  EXPECT_EQ(static_cast<TGPOSUnknownLookupSub*>(back.SubTables().Items(0))->RawData(), sub->RawData());
  EXPECT_TRUE(back.SubTables().Items(0)->Matches(sub));

  TGPOSUnknownLookup copy(doc.Set.get());
  // The lookup type has to be copied along with the subtables, since an unknown lookup does not
  // imply it by its class.
  copy.AssignContent(lookup);
  EXPECT_EQ(copy.LookupType(), 12);
  ASSERT_EQ(copy.SubTables().Count(), 1);
  EXPECT_EQ(static_cast<TGPOSUnknownLookupSub*>(copy.SubTables().Items(0))->RawData(), sub->RawData());
}

TEST(ExtensionLookups, FontLookupClassesOfBothTables) {
  TExtensionDocument doc;
  const auto make = [&](bool aGPOS, uint16_t aType) {
    const TOpenTypeFeatureSet::TLookupFactory factory =
        aGPOS ? doc.Set->GetGPOSLookupType(aType) : doc.Set->GetGSUBLookupType(aType);
    // A missing factory becomes a null pointer, which fails the casts below as an ordinary test
    // failure.
    return std::unique_ptr<TAbstractFeatureSetLookup>(factory ? factory(doc.Set.get()) : nullptr);
  };
  EXPECT_TRUE(dynamic_cast<TGPOSPairLookup*>(make(true, 2).get()));
  EXPECT_TRUE(dynamic_cast<TGPOSExtensionLookup*>(make(true, 9).get()));
  EXPECT_TRUE(dynamic_cast<TGPOSUnknownLookup*>(make(true, 10).get()));
  EXPECT_TRUE(dynamic_cast<TGSUBLigatureLookup*>(make(false, 4).get()));
  EXPECT_TRUE(dynamic_cast<TGSUBExtensionLookup*>(make(false, 7).get()));
  // Type 5 is a context substitution in OpenType. This document registers no context lookups, so
  // the unknown class answers for it.
  EXPECT_TRUE(dynamic_cast<TGSUBUnknownLookup*>(make(false, 5).get()));
}
