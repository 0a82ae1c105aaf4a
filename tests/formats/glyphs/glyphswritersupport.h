#pragma once
// The document the writer tests and the peer checks share.
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include <utility>

#include "support/testsupport.h"

namespace qmtest {

// The marks fixture as a document with the names a peer must take: family
// "Müller", a master "Bold&Wide", glyphs "alef+ar" and "a|b" (a feature
// file cannot name a glyph with "|", so that one is in no feature); its hints
// get their nodes and its bracket layer becomes a helper layer (the file
// keeps no feature variations outside the feature code); a language-system
// prefix lets the kerning reach the kern feature.
inline QString MullerFixture(bool aSameLayoutOnMasters = true) {
  const QString kFixtures = QStringLiteral(QM_TEST_FIXTURES_DIR "/glyphs/");
  QFile file(kFixtures + QStringLiteral("marks3.glyphs"));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  QString text = QString::fromUtf8(file.readAll());
  text.replace(QStringLiteral("familyName = Marks;"),
               QStringLiteral("familyName = \"M\u00fcller\";\nfeaturePrefixes = (\n{\ncode = \"languagesystem DFLT dflt;\n"
                              "languagesystem latn dflt;\nlanguagesystem arab dflt;\n\";\nname = Languagesystems;\n}\n);"));
  text.replace(QStringLiteral("id = \"m-bold\";\nmetricValues = (\n);\nname = Regular;"),
               QStringLiteral("id = \"m-bold\";\nmetricValues = (\n);\nname = \"Bold&Wide\";"));
  text.replace(QStringLiteral("axes = (\n{\nname = Weight;\ntag = wght;\n},\n{\nname = Width;\ntag = wdth;\n},\n{\n"
                              "name = Weight;\ntag = wght;\n}\n);"),
               QStringLiteral("axes = (\n{\nname = Weight;\ntag = wght;\n}\n);"));
  text.replace(QStringLiteral("\"alef-ar\""), QStringLiteral("\"alef+ar\""));
  text.replace(QStringLiteral("glyphname = bar;"), QStringLiteral("glyphname = \"a|b\";"));
  text.replace(QStringLiteral("name = bar;"), QStringLiteral("name = \"a|b\";"));
  text.replace(QStringLiteral("type = Corner;"), QStringLiteral("origin = (0,1);\ntype = Corner;"));
  text.replace(QStringLiteral("type = Cap;"), QStringLiteral("origin = (0,2);\ntype = Cap;"));
  text.replace(QStringLiteral("axisRules = ("), QStringLiteral("axisRulesOff = ("));
  // The layout the same on both masters: the feature code has no values by master.
  for (const auto& [from, to] : {std::pair{"= -81.5;", "= -60.5;"}, {"A = 13.5;", "A = 12.5;"}, {"= -45;", "= -40;"},
                                 {"pos = (250,720);", "pos = (250,700);"}, {"pos = (420.5,730);", "pos = (400.5,730);"}})
    if (aSameLayoutOnMasters) text.replace(QLatin1String(from), QLatin1String(to));
  const QString path = qmtest::TestOutputPath(aSameLayoutOnMasters ? QStringLiteral("muller-source.glyphs")
                                                                    : QStringLiteral("muller-varying-source.glyphs"));
  QFile out(path);
  EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
  out.write(text.toUtf8());
  return path;
}

// The marks fixture with its one weight axis named once and its bracket
// layer on V (from 400): a feature variation the format holds.
inline QString BracketFixture() {
  const QString kFixtures = QStringLiteral(QM_TEST_FIXTURES_DIR "/glyphs/");
  QFile file(kFixtures + QStringLiteral("marks3.glyphs"));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  QString text = QString::fromUtf8(file.readAll());
  text.replace(QStringLiteral("axes = (\n{\nname = Weight;\ntag = wght;\n},\n{\nname = Width;\ntag = wdth;\n},\n{\n"
                              "name = Weight;\ntag = wght;\n}\n);"),
               QStringLiteral("axes = (\n{\nname = Weight;\ntag = wght;\n}\n);"));
  const QString path = qmtest::TestOutputPath(QStringLiteral("brackets-source.glyphs"));
  QFile out(path);
  EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
  out.write(text.toUtf8());
  return path;
}

}  // namespace qmtest
