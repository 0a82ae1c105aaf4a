// Attachment subtables too large for 16-bit offsets split themselves when the
// table is written: every mark (or cursive glyph) still meets the same
// anchor of the same glyph, in the model and in the table read back, and
// each part fits.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QStringList>

#include <functional>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "layout/featureset.glyphclass.h"
#include "layout/otlf.autosplit.h"
#include "layout/otlf.exceptions.h"
#include "layout/otlf.gpos.cursive.h"
#include "layout/otlf.gpos.marktobase.h"
#include "layout/otlf.gpos.marktoligature.h"
#include "layout/otlf.lookuptypes.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "outline/otlf.common.anchors.h"
#include "tablerwtestsupport.h"

using namespace qm;
using tablerwtest::TTableDocument;

namespace {

std::vector<TGlyphCore*> GlyphsOf(const TGlyphClassReferenceList& aList) {
  std::vector<TGlyphCore*> glyphs;
  for (const TGlyphClass* c : aList) glyphs.insert(glyphs.end(), c->Glyphs().begin(), c->Glyphs().end());
  std::sort(glyphs.begin(), glyphs.end(),
            [](const TGlyphCore* a, const TGlyphCore* b) { return a->GlyphIndex() < b->GlyphIndex(); });
  glyphs.erase(std::unique(glyphs.begin(), glyphs.end()), glyphs.end());
  return glyphs;
}

QString Point(const TOTGPOSAnchor* aAnchor) {
  return TOTGPOSAnchor::IsValid(aAnchor) ? QStringLiteral("%1,%2").arg(aAnchor->XCoord).arg(aAnchor->YCoord)
                                         : QStringLiteral("-");
}

// What shaping meets, glyph pair by glyph pair, as the first subtable that
// covers both and holds the base's anchor: the base, the mark's anchor and
// the base's anchor of each component (for cursive lookups the entry glyph's
// entry and the exit glyph's exit). Anchor classes are left out: a table
// read back names its own. One line per mark (entry glyph): how many glyphs
// it meets, the first of them and a digest of them all.
QStringList Attachments(TOpenTypeFeatureSet& aSet, const TAbstractFeatureSetLookup& aLookup) {
  const TGlyphAnchors& anchors = aSet.Anchors();
  struct TSide {
    std::unordered_set<const TGlyphCore*> Marks, Bases;
    const TGPOSMarkToXXXLookupSub* Sub = nullptr;
  };
  std::vector<TSide> sides;
  auto byIndex = [](const TGlyphCore* a, const TGlyphCore* b) { return a->GlyphIndex() < b->GlyphIndex(); };
  std::vector<TGlyphCore*> marks, bases;
  for (TAbstractFeatureSetLookupSub* sub : aLookup.SubTables()) {
    const auto* attach = static_cast<const TGPOSXXXLookupSub*>(sub);
    TSide side;
    for (TGlyphCore* g : GlyphsOf(attach->Mark())) side.Marks.insert(g), marks.push_back(g);
    for (TGlyphCore* g : GlyphsOf(attach->Base())) side.Bases.insert(g), bases.push_back(g);
    side.Sub = dynamic_cast<const TGPOSMarkToXXXLookupSub*>(sub);
    sides.push_back(std::move(side));
  }
  for (auto* list : {&marks, &bases}) {
    std::sort(list->begin(), list->end(), byIndex);
    list->erase(std::unique(list->begin(), list->end()), list->end());
  }
  const bool cursive = aLookup.GetInternalLookupType() == lookuptype::CursiveAttachment;
  const bool ligature = aLookup.GetInternalLookupType() == lookuptype::MarkToLigature;
  TAnchorClass* entryExit = &aSet.AnchorClasses().EntryExitClass();
  std::unordered_map<const TGlyphCore*, QString> exits;
  if (cursive)
    for (TGlyphCore* base : bases) exits[base] = Point(anchors.FindAnchor(base, entryExit, false, 0, nullptr));
  QStringList out;
  if (cursive) {
    // Anchors belong to the glyphs, so an entry glyph meets the exits of the
    // parts that hold it; glyphs in the same parts meet the same exits.
    std::map<std::vector<size_t>, QString> byParts;
    for (TGlyphCore* mark : marks) {
      std::vector<size_t> parts;
      for (size_t i = 0; i < sides.size(); ++i)
        if (sides[i].Marks.count(mark)) parts.push_back(i);
      QString& met = byParts[parts];
      if (met.isEmpty()) {
        std::set<int32_t> glyphs;
        for (size_t i : parts)
          for (const TGlyphCore* base : sides[i].Bases) glyphs.insert(base->GlyphIndex());
        QCryptographicHash digest(QCryptographicHash::Sha1);
        for (int32_t base : glyphs)
          digest.addData(QByteArray::number(base) + ':' + exits[aSet.FontContainer()->Items(base)].toUtf8() + ' ');
        met = QStringLiteral("%1 glyphs from %2 (%3)")
                  .arg(glyphs.size())
                  .arg(glyphs.empty() ? -1 : *glyphs.begin())
                  .arg(QString::fromLatin1(digest.result().toHex().left(12)));
      }
      out << QStringLiteral("%1 at %2 meets %3")
                 .arg(mark->GlyphIndex())
                 .arg(Point(anchors.FindAnchor(mark, entryExit, true, 0, nullptr)), met);
    }
    return out;
  }
  for (TGlyphCore* mark : marks) {
    const QString entry = cursive ? Point(anchors.FindAnchor(mark, entryExit, true, 0, nullptr)) : QString();
    QCryptographicHash digest(QCryptographicHash::Sha1);
    QString first;
    int count = 0;
    for (TGlyphCore* base : bases)
      for (const TSide& side : sides) {
        if (!side.Marks.count(mark) || !side.Bases.count(base)) continue;
        QString met;
        if (cursive) {
          met = QStringLiteral("%1: %2 < %3").arg(base->GlyphIndex()).arg(entry, exits[base]);
        } else {
          const TAnchorClass* anchorClass = side.Sub->Pairs().AnchorClassByGlyph(mark);
          const int32_t components = ligature ? base->LigaCompCountUsed() : 1;
          QStringList baseAnchors;
          bool found = false;
          for (int32_t k = 0; k < components; ++k) {
            const TOTGPOSAnchor* anchor = anchors.FindAnchor(base, anchorClass, false, k, nullptr);
            found = found || TOTGPOSAnchor::IsValid(anchor);
            baseAnchors << Point(anchor);
          }
          if (!found) continue;  // a NULL anchor: the next subtable may attach
          met = QStringLiteral("%1: %2 > %3")
                    .arg(base->GlyphIndex())
                    .arg(Point(anchors.FindAnchor(mark, anchorClass, true, 0, nullptr)),
                         baseAnchors.join(QLatin1Char('/')));
        }
        if (count++ == 0) first = met;
        digest.addData(met.toUtf8());
        break;
      }
    out << QStringLiteral("%1 meets %2 glyphs, %3 (%4)")
               .arg(mark->GlyphIndex())
               .arg(count)
               .arg(first, QString::fromLatin1(digest.result().toHex().left(12)));
  }
  return out;
}

struct TSplitCase {
  const char* Name;
  uint8_t Type;
  int32_t GlyphCount;
  // Fills the lookup's one subtable with rules and the glyphs' anchors.
  std::function<void(TTableDocument&, TAbstractFeatureSetLookupSub*)> Build;
};

void SetAnchor(TTableDocument& aDoc, int aGlyph, TAnchorClass* aClass, bool aMark, int aX, int aY,
               int aComponent = 0) {
  TOTGPOSAnchor* anchor = aDoc.Set().Anchors().ForceAnchor(aDoc.Font.Items(aGlyph), aClass, aMark, aComponent, nullptr);
  anchor->XCoord = int16_t(aX);
  anchor->YCoord = int16_t(aY);
}

// Mark classes of aMarksPerClass glyphs from glyph 1 on, one anchor class
// each; every base from aFirstBase on has an anchor of every class but the
// first, which each seventh base lacks. Coordinates differ everywhere, so
// the packer shares no anchor.
void FillMarkToBase(TTableDocument& aDoc, TAbstractFeatureSetLookupSub* aSub, int aClasses, int aMarksPerClass,
                    int aFirstBase, int aBases) {
  auto* sub = static_cast<TGPOSMarkToXXXLookupSub*>(aSub);
  int glyph = 1;
  for (int c = 0; c < aClasses; ++c) {
    TAnchorClass* anchorClass = aDoc.Set().AnchorClasses().CreateUniqueClass();
    std::vector<int> ids;
    for (int m = 0; m < aMarksPerClass; ++m, ++glyph) {
      ids.push_back(glyph);
      SetAnchor(aDoc, glyph, anchorClass, true, glyph % 997, -(glyph % 613));
    }
    TGlyphClass* marks = aDoc.ClassOf(ids);
    sub->Mark().Add(marks);
    sub->Pairs().Add(marks, anchorClass);
    for (int b = aFirstBase; b < aFirstBase + aBases; ++b)
      if (c != 0 || b % 7 != 0) SetAnchor(aDoc, b, anchorClass, false, b % 1000 + c, 500 + b / 1000 + 3 * c);
  }
  std::vector<int> ids;
  for (int b = aFirstBase; b < aFirstBase + aBases; ++b) ids.push_back(b);
  sub->Base().Add(aDoc.ClassOf(ids));
}

const TSplitCase kSplitCases[] = {
    {"mark-to-base by its bases", lookuptype::MarkToBase, 1600,
     [](TTableDocument& aDoc, TAbstractFeatureSetLookupSub* aSub) { FillMarkToBase(aDoc, aSub, 6, 2, 20, 1500); }},
    {"mark-to-mark by its second marks", lookuptype::MarkToMark, 1600,
     [](TTableDocument& aDoc, TAbstractFeatureSetLookupSub* aSub) { FillMarkToBase(aDoc, aSub, 6, 2, 20, 1500); }},
    {"mark-to-base by its mark classes and marks", lookuptype::MarkToBase, 7100,
     [](TTableDocument& aDoc, TAbstractFeatureSetLookupSub* aSub) {
       FillMarkToBase(aDoc, aSub, 3, 2300, 7000, 3);
       // A mark in two classes attaches by the first pair's anchor class,
       // also after the split.
       auto* sub = static_cast<TGPOSMarkToXXXLookupSub*>(aSub);
       TGlyphClass* again = aDoc.ClassOf({5, 3000});
       sub->Mark().Add(again);
       sub->Pairs().Add(again, sub->Pairs().Items(2)->AnchorClass());
     }},
    {"mark-to-ligature by its ligatures", lookuptype::MarkToLigature, 900,
     [](TTableDocument& aDoc, TAbstractFeatureSetLookupSub* aSub) {
       auto* sub = static_cast<TGPOSMarkToXXXLookupSub*>(aSub);
       std::vector<int> ligatures;
       for (int c = 0; c < 3; ++c) {
         TAnchorClass* anchorClass = aDoc.Set().AnchorClasses().CreateUniqueClass();
         TGlyphClass* marks = aDoc.ClassOf({1 + c});
         SetAnchor(aDoc, 1 + c, anchorClass, true, 10 * c, -20);
         sub->Mark().Add(marks);
         sub->Pairs().Add(marks, anchorClass);
         for (int l = 10; l < 810; ++l)
           for (int k = 0; k < 4; ++k)
             if ((l + k + c) % 5 != 0) SetAnchor(aDoc, l, anchorClass, false, l % 900 + 100 * k, 600 + c + l / 900, k);
       }
       for (int l = 10; l < 810; ++l) {
         aDoc.Font.Items(l)->SetLigaCompCount(4);
         ligatures.push_back(l);
       }
       sub->Base().Add(aDoc.ClassOf(ligatures));
     }},
    {"cursive by entry and exit glyphs", lookuptype::CursiveAttachment, 4700,
     [](TTableDocument& aDoc, TAbstractFeatureSetLookupSub* aSub) {
       auto* sub = static_cast<TGPOSCursiveLookupSub*>(aSub);
       TAnchorClass* entryExit = &aDoc.Set().AnchorClasses().EntryExitClass();
       for (int g = 1; g < 4600; ++g) {
         if (g % 11 != 0) {
           SetAnchor(aDoc, g, entryExit, true, g % 50, g % 3000);
           sub->Mark().Add(aDoc.ClassOf({g}));
         }
         if (g % 13 != 0) {
           SetAnchor(aDoc, g, entryExit, false, 400 + g % 70, g % 2900);
           sub->Base().Add(aDoc.ClassOf({g}));
         }
       }
     }},
};

}  // namespace

TEST(AttachmentSplit, OversizedSubtablesSplitAndEveryGlyphMeetsTheSameAnchor) {
  for (const TSplitCase& c : kSplitCases) {
    SCOPED_TRACE(c.Name);
    TTableDocument doc(c.GlyphCount);
    doc.Font.BeginUpdate();
    TAbstractFeatureSetLookup* lookup = doc.AddLookup(c.Type);
    c.Build(doc, lookup->AddSubTable());
    doc.AddFeature("latn", "DFLT", c.Type == lookuptype::CursiveAttachment ? "curs" : "mark", {lookup});
    const QStringList before = Attachments(doc.Set(), *lookup);
    ASSERT_GT(WrittenSubTableSize(*lookup->SubTables().Items(0)), kMaxSubTableSize) << "the case must overflow";

    QByteArray written;
    ASSERT_NO_THROW(written = doc.Write());
    EXPECT_GT(lookup->SubTables().Count(), 1);
    for (TAbstractFeatureSetLookupSub* sub : lookup->SubTables()) {
      EXPECT_LE(WrittenSubTableSize(*sub), kMaxSubTableSize) << sub->Name().toStdString();
      EXPECT_TRUE(sub->Name().startsWith(QStringLiteral("AutoSplit_")) || sub == lookup->SubTables().Items(0));
    }
    EXPECT_EQ(Attachments(doc.Set(), *lookup), before);
    doc.Font.EndUpdate(false);

    // The table read back attaches the same, and writes the same bytes.
    TTableDocument back(c.GlyphCount);
    back.Font.BeginUpdate();
    tablerwtest::ReadTable(back.Set(), written, true);
    ASSERT_EQ(back.Set().Lookups().Count(), 1);
    EXPECT_EQ(Attachments(back.Set(), *back.Set().Lookups().Items(0)), before);
    EXPECT_TRUE(back.Write() == written) << "a second round trip writes other bytes";
    back.Font.EndUpdate(false);
  }
}

TEST(AttachmentSplit, ASubtableThatCannotBeHalvedEndsInItsError) {
  // One mark and one base whose ligature anchors alone pass 64 KB: no part
  // can be split off.
  TTableDocument doc(4);
  doc.Font.BeginUpdate();
  TAbstractFeatureSetLookup* lookup = doc.AddLookup(lookuptype::MarkToLigature);
  auto* sub = static_cast<TGPOSMarkToXXXLookupSub*>(lookup->AddSubTable());
  TAnchorClass* anchorClass = doc.Set().AnchorClasses().CreateUniqueClass();
  sub->Mark().Add(doc.ClassOf({1}));
  sub->Pairs().Add(sub->Mark()[0], anchorClass);
  sub->Base().Add(doc.ClassOf({2}));
  SetAnchor(doc, 1, anchorClass, true, 0, 0);
  doc.Font.Items(2)->SetLigaCompCount(9000);
  for (int k = 0; k < 9000; ++k) SetAnchor(doc, 2, anchorClass, false, k, k % 100, k);
  doc.AddFeature("latn", "DFLT", "mark", {lookup});
  try {
    doc.Write();
    ADD_FAILURE() << "no error";
  } catch (const EOTLFTableWriterException& e) {
    EXPECT_EQ(e.Message(),
              QStringLiteral("Lookup L1: a mark attachment subtable is too large and cannot be split further"));
  }
  doc.Font.EndUpdate(false);
}
