// Glyph naming of the document: basic names, the three unique-name schemes,
// the validation passes before export, the release name they use, and the
// code-point/name pairs file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "document/fontcontainer.h"
#include "document/fontcontainer.naming.h"
#include "documenttest.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/outlinemetrics.h"

using namespace qm;

namespace {

void AddSmallSquare(TOutlineElements& aElements) {
  auto contour = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
  for (auto [x, y] : {std::pair{0.0, 0.0}, {0.0, 100.0}, {100.0, 100.0}, {100.0, 0.0}}) contour->AddNewPoint(x, y, true);
  aElements.AddPath(std::move(contour));
}

class Naming : public qmtest::WithOpenDocument {
 protected:
  QString Names() {
    doc.UpdateIndexes();
    return qmtest::GlyphNames(doc);
  }
};

}  // namespace

TEST_F(Naming, BasicNamesOfTheFirstGlyphsAndOfCharacters) {
  TGlyphContainer* notdef = Add(QString());
  AddSmallSquare(notdef->MainOutline()->Elements());
  Add(QString())->DefaultMetrics()->InitAW(0);
  Add(QString())->DefaultMetrics()->InitAW(500);
  Add(QString(), {0x09});
  Add(QString(), {0x41});
  Add(QString());
  Add(QString(), {0x0378});  // unassigned: no production name
  EXPECT_EQ(doc.GenerateGlyphNameBasic(0), ".notdef");
  EXPECT_EQ(doc.GenerateGlyphNameBasic(1), ".null");
  EXPECT_EQ(doc.GenerateGlyphNameBasic(2), "nonmarkingreturn");
  EXPECT_EQ(doc.GenerateGlyphNameBasic(3), "nonmarkingreturn");
  EXPECT_EQ(doc.GenerateGlyphNameBasic(4), "A");
  EXPECT_EQ(doc.GenerateGlyphNameBasic(5), "");
  EXPECT_EQ(doc.GenerateGlyphNameBasic(6), "");

  // Glyph 1 with a width, glyph 2 without one, or with an outline: no special name.
  doc[1]->DefaultMetrics()->InitAW(300);
  doc[2]->DefaultMetrics()->InitAW(0);
  EXPECT_EQ(doc.GenerateGlyphNameBasic(1), "");
  EXPECT_EQ(doc.GenerateGlyphNameBasic(2), "");
  doc[1]->DefaultMetrics()->InitAW(0);
  AddSmallSquare(doc[1]->MainOutline()->Elements());
  EXPECT_EQ(doc.GenerateGlyphNameBasic(1), "");
}

TEST_F(Naming, ComponentNamesAndTheUnencodedProposal) {
  TGlyphContainer* a = Add(QStringLiteral("a"), {0x61});
  TGlyphContainer* acute = Add(QStringLiteral("acutecomb"), {0x301});
  TGlyphContainer* composite = Add(QStringLiteral("whatever"));
  composite->MainOutline()->AddGlyphMember(a);
  composite->MainOutline()->AddGlyphMember(acute);
  EXPECT_EQ(doc.GenerateGlyphNameBasicCo(2), "a_acutecomb");
  EXPECT_EQ(doc.GenerateGlyphNameBasicCo(0), "");  // encoded
  EXPECT_EQ(doc.GenerateGlyphNameUnencoded(2, QStringLiteral("x")), "a_acutecomb");
  Add(QStringLiteral("plain"));
  EXPECT_EQ(doc.GenerateGlyphNameUnencoded(3, QStringLiteral("uni0041")), "A");       // the friendly spelling
  EXPECT_EQ(doc.GenerateGlyphNameUnencoded(3, QStringLiteral("my.glyph")), "my.glyph");  // valid as it is
  EXPECT_EQ(doc.GenerateGlyphNameUnencoded(3, QStringLiteral("my glyph")), "");
}

TEST_F(Naming, ForceUniqueGlyphNameNumbersWithThreeDigits) {
  for (int i = 0; i < 8; ++i) Add(QStringLiteral("g%1").arg(i));
  Add(QStringLiteral("a"));
  Add(QStringLiteral("a.001"));
  Add(QStringLiteral("a.000"));
  TGlyphContainer* self = Add(QStringLiteral("b"));
  const struct {
    int glyph;
    const char* name;
    const char* expected;
  } cases[] = {
      {7, "", "Glyph.007"},          {7, "free", "free"},           {7, "a", "a.002"},  // a.001 is taken
      {7, "a.001", "a.002"},         {7, "a.000", "a.000.001"},     // 0 does not count as a number
      {self->GlyphIndex(), "b", "b"},  // the glyph's own name
  };
  for (const auto& c : cases)
    EXPECT_EQ(doc.ForceUniqueGlyphName(doc[c.glyph], QString::fromLatin1(c.name)), c.expected) << c.name;
  EXPECT_EQ(doc[7]->Name(), "g7");  // nothing renamed
}

TEST(UniqueNameList, CountersAndTheLengthLimit) {
  TUniqueNameList names;
  EXPECT_EQ(names.ForceUniqueName(QStringLiteral("a")), "a");
  EXPECT_EQ(names.ForceUniqueName(QStringLiteral("a")), "a.1");
  EXPECT_EQ(names.ForceUniqueName(QStringLiteral("a")), "a.2");
  EXPECT_EQ(names.ForceUniqueName(QStringLiteral("a.1")), "a.1.1");

  const QString long62(62, QLatin1Char('x'));
  EXPECT_EQ(names.ForceUniqueName(long62), long62);
  EXPECT_EQ(names.ForceUniqueName(long62), long62.left(61) + ".1");
  QString last;
  for (int i = 2; i <= 10; ++i) last = names.ForceUniqueName(long62);
  EXPECT_EQ(last, long62.left(60) + ".10");
  EXPECT_EQ(last.size(), 63);
}

TEST_F(Naming, ForceBasicUniqueGlyphNamesClaimsNamesInGlyphOrder) {
  Add(QString());
  Add(QStringLiteral("x"));
  Add(QStringLiteral("y"));
  Add(QStringLiteral("A"));
  Add(QStringLiteral("A"));
  Add(QString(), {0x42});
  Add(QStringLiteral(" n "));
  Add(QStringLiteral("n"));
  Add(QString(512 + 1, QLatin1Char('z')), {0x43});  // too long: counts as missing
  Add(QString());                                     // unencoded, no components, no release name
  qmtest::RecordingListener listener;
  doc.AddListener(&listener);
  doc.EndUpdate();  // the pass runs outside the test's bracket, so its own dispatches
  doc.ForceBasicUniqueGlyphNames();
  doc.BeginUpdate();
  doc.RemoveListener(&listener);
  EXPECT_EQ(Names(), ".notdef x y A A.1 B n n.1 C glyph9");
  EXPECT_TRUE(listener.fOwnLog.join(QLatin1Char('|')).contains(QStringLiteral("Properties .notdef")))
      << listener.fOwnLog.join(QLatin1Char('|')).toStdString();
}

TEST_F(Naming, ForceValidNamesFiltersAndPrefersEncodedGlyphs) {
  Add(QStringLiteral("x"));                        // unencoded: yields "x" to the encoded one
  Add(QStringLiteral("x"), {0x78});
  Add(QString::fromUtf8("\u0436\u0436"));          // Cyrillic: question marks
  Add(QStringLiteral("a b(c)"));                   // blanks and delimiters go
  Add(QStringLiteral("??"));
  Add(QStringLiteral("()[]"));                     // nothing left: Glyph.005
  TGlyphContainer* x = doc[1];
  doc.EndUpdate();
  qmtest::RecordingListener listener;
  doc.AddListener(&listener);
  doc.ForceValidNames();
  doc.RemoveListener(&listener);
  doc.BeginUpdate();
  EXPECT_EQ(Names(), "x.1 x ?? abc ??.1 Glyph.005");
  // Renamed through the setter: lookups, the name-changed mark and the listeners follow.
  TGlyphContainer* found = nullptr;
  EXPECT_TRUE(doc.GlyphByName(QStringLiteral("x.1"), found));
  EXPECT_EQ(found, doc[0]);
  EXPECT_TRUE(doc.GlyphByName(QStringLiteral("x"), found));
  EXPECT_EQ(found, x);
  EXPECT_TRUE(doc[5]->NameChanged());
  EXPECT_TRUE(listener.fOwnLog.join(QLatin1Char('|')).contains(QStringLiteral("Glyph.005")))
      << listener.fOwnLog.join(QLatin1Char('|')).toStdString();
}

// Feature code refuses a glyph name longer than 63 characters, so a build
// from the written file would fail: a longer name is cut, and the number that
// tells two cut names apart fits in the 63 too.
TEST_F(Naming, ForceValidNamesKeepsNamesWithinSixtyThreeCharacters) {
  const QString stem = QStringLiteral("ka_signviramacomb_ssa_signviramacomb_ra_signviramacomb-dev2");  // 59
  const QString exact = QString(63, QLatin1Char('x'));
  Add(stem + QStringLiteral(".half"));      // 64: cut to 63
  Add(stem + QStringLiteral(".halfalt"));   // the same 63 once cut: numbered within the limit
  Add(stem + QStringLiteral(".halfalt2"));  // and the next number
  Add(exact);                               // 63 stays as it is
  Add(exact + QStringLiteral("y"), {0x41}); // encoded: claims the cut name first
  Add(stem.left(20));                       // short names are left alone
  doc.EndUpdate();
  doc.ForceValidNames();
  doc.BeginUpdate();
  const QString cut = stem + QStringLiteral(".hal");
  EXPECT_EQ(Names(), QStringList({cut, stem + QStringLiteral(".h.1"), stem + QStringLiteral(".h.2"),
                                  exact.left(61) + QStringLiteral(".1"), exact, stem.left(20)})
                         .join(QLatin1Char(' ')));
  for (int32_t i = 0; i < doc.Count(); ++i) EXPECT_LE(doc[i]->Name().size(), 63) << doc[i]->Name().toStdString();
}

TEST_F(Naming, ReleaseNames) {
  Add(QStringLiteral("f"), {0x66});
  Add(QStringLiteral("i"), {0x69});
  Add(QStringLiteral("whatever"), {0x41});
  Add(QStringLiteral("f_i"));
  Add(QStringLiteral("A.sc"));
  Add(QStringLiteral("uni0430.sc"));
  Add(QStringLiteral("u1F600"));
  Add(QStringLiteral("my glyph"));
  TGlyphContainer* composite = Add(QStringLiteral("a rather long composite name"));
  composite->MainOutline()->AddGlyphMember(doc[0]);
  composite->MainOutline()->AddGlyphMember(doc[1]);
  TGlyphContainer* alt = Add(QStringLiteral("single component"));
  alt->MainOutline()->AddGlyphMember(doc[2]);
  Add(QString(), {0xE000});
  Add(QString(), {0x0D});
  Add(QStringLiteral("Aacute"), {0xC1});
  Add(QStringLiteral("Aacute.sc"));  // the list's name has six characters
  Add(QStringLiteral("pua"), {0xE000});
  const char* expected[] = {"f",       "i",          "A",      "f_i",        "A.sc", "uni0430.sc", "u1F600",
                            "my_glyph", "uni00660069", "u0041.alt", "",        "nonmarkingreturn",
                            "Aacute",  "uni00C1.sc", "pua"};
  for (int i = 0; i < doc.Count(); ++i) EXPECT_EQ(doc[i]->ReleaseName(), expected[i]) << doc[i]->Name().toStdString();
}

TEST_F(Naming, ForceValidPostScriptNames) {
  Add(QStringLiteral(".notdef"));
  Add(QStringLiteral(".notdef"));  // only the first keeps it
  Add(QStringLiteral("foo"), {0x41});
  Add(QStringLiteral("A"));        // unencoded: made unique against A
  Add(QString());
  Add(QString());
  doc.EndUpdate();
  doc.ForceValidPostScriptNames(false);
  doc.BeginUpdate();
  EXPECT_EQ(Names(), ".notdef .notdef.1 A A.1 _1 _2");
}

// A name taken by a later glyph and a name repeated thousands of times (as a
// large font's unnamed or copied glyphs give): each gets the first free
// number, in one pass over the font.
TEST_F(Naming, ForceValidPostScriptNamesOfManyRepeats) {
  Add(QStringLiteral("b.1"));
  constexpr int kRepeats = 20000;
  for (int i = 0; i < kRepeats; ++i) Add(QStringLiteral("b"));
  Add(QStringLiteral("b.1"));
  doc.EndUpdate();
  doc.ForceValidPostScriptNames(false);
  doc.BeginUpdate();
  EXPECT_EQ(doc[0]->Name(), "b.1");
  EXPECT_EQ(doc[1]->Name(), "b");
  EXPECT_EQ(doc[2]->Name(), "b.2");
  EXPECT_EQ(doc[kRepeats]->Name(), QStringLiteral("b.%1").arg(kRepeats));
  EXPECT_EQ(doc[kRepeats + 1]->Name(), "b.1.1");
}

TEST_F(Naming, ClearGlyphNames) {
  Add(QStringLiteral("a"));
  Add(QStringLiteral("b"));
  doc.ClearGlyphNames();
  EXPECT_EQ(doc[0]->Name(), "");
  EXPECT_EQ(doc[1]->Name(), "");
}

TEST_F(Naming, CodepointGlyphNamePairs) {
  Add(QStringLiteral("uni0041"), {0x41});  // the code-point form says nothing
  Add(QStringLiteral("B"), {0x42, 0x1D400});
  Add(QStringLiteral("ctrl"), {0x1F});
  Add(QStringLiteral("pua"), {0xE000});
  Add(QString(), {0x43});
  Add(QString::fromUtf8("\u00E9t\u00E9"), {0xE9});
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("pairs.txt"));
  doc.StoreCodepointGlyphNamePairs(path);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("0042;B\r\n1D400;B\r\n00E9;\xC3\xA9t\xC3\xA9\r\n"));  // in the map's order

  // A file that cannot be created is the caller's error.
  EXPECT_THROW(doc.StoreCodepointGlyphNamePairs(dir.filePath(QStringLiteral("missing/pairs.txt"))), Exception);
}
