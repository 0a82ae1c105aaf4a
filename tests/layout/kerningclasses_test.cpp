// Kerning class definition files: classes by character, code point and
// reference, what is kept and dropped, and strict reading.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "foundation/classes.streams.h"
#include "layout/kerningclasses.h"

using namespace qm;

namespace {

// Glyphs for O, Q, C, G and V, each mapped to its character.
class TKernFont {
 public:
  // The glyph list has no Z, which the cases use as a character the font lacks.
  TKernFont() {
    Font.BeginUpdate();
    for (char c : {'O', 'Q', 'C', 'G', 'V'}) {
      TGlyphContainer* g = Font.AddGlyph();
      g->SetName(QString(QLatin1Char(c)));
      Font.AddCharacter(uint8_t(c), g->GlyphIndex());
    }
    Font.EndUpdate(false);
  }
  TFontContainer Font;
};

QString DescribeKerningClass(const TFontKerningClass* aClass) {
  QStringList parts;
  for (const TGlyphCore* g : aClass->Glyphs()) parts << g->Name();
  for (const TFontKerningClass* sub : aClass->SubClasses()) parts << QLatin1Char('@') + sub->Name();
  // The names stand in the order of the direction values, 0 to 2, as the value is used as the
  // index.
  static const char* kDirections[] = {"both", "left", "right"};
  return aClass->Name() + QLatin1Char(' ') + QLatin1String(kDirections[int(aClass->Direction())]) + QLatin1Char(' ') +
         parts.join(QLatin1Char(','));
}

// Returns the whole content of the list after loading. If strict reading raises, the description
// is lost, but the caller can still look at the classes in the list.
QStringList ReadKerningClasses(TFontKerningClasses& aList, const QByteArray& aText) {
  TMemoryStream stream(aText);
  aList.LoadFromStream(stream);
  QStringList classes;
  for (const TFontKerningClass* c : aList) classes << DescribeKerningClass(c);
  return classes;
}

}  // namespace

TEST(KerningClasses, LinesDefineClassesByCharacterCodePointAndReference) {
  struct Case {
    const char* text;
    QStringList classes;
  };
  // A line has four columns: name, direction, members and an empty one behind the last semicolon.
  // "A;l;O" has only three and is skipped. Members may be separated by commas or spaces, and $004F
  // is the hexadecimal code point of O. When the undefined @Bowl ends the member list, AllBowls is
  // left with nothing and is dropped.
  const Case cases[] = {
      {"Bowl;l;O,Q,C,G;", {"Bowl left O,Q,C,G"}},
      {"Bowl;L;$004F $0051;", {"Bowl left O,Q"}},
      {"Bowl;x;O;", {}},  // one glyph and no sub-class: dropped
      {"Bowl;r;O,O,Q;", {"Bowl right O,Q"}},
      {"Empty;l;;", {"Empty left "}},
      {"X;l;O,,Q;", {"X left O,Q"}},
      {"X;l;O,Quux,Q,$zz,Z;", {"X left O,Q"}},  // names, bad code points, glyphs the font lacks: skipped
      {"X;l;Z,O,Q;", {}},                       // a first member the font lacks drops the class
      {"Bowl;l;O,Q;\nOval;l;C,G;\nAllBowls;R;@Bowl,@Oval;",
       {"Bowl left O,Q", "Oval left C,G", "AllBowls right @Bowl,@Oval"}},
      {"Oval;l;C,G;\nAllBowls;R;@Bowl,@Oval;", {"Oval left C,G"}},  // Bowl undefined: nothing after it
      {"# comment\n\n  Bowl;l;O,Q;  \r\nA;l;O\rB;b;C G;", {"Bowl left O,Q", "B both C,G"}},
      {"\"A;B\";l;O,Q;", {"A;B left O,Q"}},
  };
  for (const Case& c : cases) {
    TKernFont font;
    TFontKerningClasses list(&font.Font);
    EXPECT_EQ(ReadKerningClasses(list, QByteArray(c.text)), c.classes) << c.text;
  }
  // Byte-order marks select UTF-8 and UTF-16; without one the code page.
  const QString text = QStringLiteral("\u00C9;l;O,Q;");
  // The same line comes as UTF-8 with its mark, as one byte C9 per the code page, and as UTF-16.
  // The UTF-16 bytes are copied from memory at two bytes a unit, so they fit the mark FF FE on a
  // little-endian machine.
  for (const QByteArray& bytes :
       {QByteArray("\xEF\xBB\xBF") + text.toUtf8(), QByteArray("\xC9;l;O,Q;"),
        QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2)}) {
    TKernFont font;
    TFontKerningClasses list(&font.Font);
    EXPECT_EQ(ReadKerningClasses(list, bytes), QStringList({QStringLiteral("\u00C9 left O,Q")})) << bytes.toHex().toStdString();
  }
}

TEST(KerningClasses, StrictReadingRaisesAndKeepsWhatWasRead) {
  TKernFont font;
  TFontKerningClasses list(&font.Font);
  list.SetStrict(true);
  const QByteArray text = "Bowl;l;O,Q;\n#\n\n\n\n\nA;l;O\nOval;l;C,G;\n";
  try {
    ReadKerningClasses(list, text);
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Line 7 does not contain the right amount of columns (3 found 4 expected)");
  }
  // Reading stops at the faulty line. Bowl from before it stays in the list, and Oval behind it is
  // not reached.
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Items(0)->Name(), "Bowl");
  TFontKerningClasses other(&font.Font);
  other.SetStrict(true);
  // These two faults are passed over in lenient reading, where an empty member or a bad code point
  // is simply left out.
  for (const auto& [line, message] :
       {std::pair{"X;l;O,,Q;", "Invalid fileformat! Empty item in members on line 1"},
        std::pair{"X;l;O,$zz;", "Invalid unicode value \"$zz\" on line 1"}}) {
    try {
      ReadKerningClasses(other, QByteArray(line));
      ADD_FAILURE() << line;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), QString::fromLatin1(message));
    }
  }
}

TEST(KerningClasses, FilesAndLookups) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  TKernFont font;
  TFontKerningClasses list(&font.Font);
  const QString path = QDir(dir.path()).filePath(QStringLiteral("classes.txt"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("Bowl;l;O,Q;\nbowl;l;C,G;\n");
  // Closing writes out the buffered bytes, which must be on disk before the list opens the same
  // path.
  file.close();
  list.LoadFromFile(path);
  ASSERT_EQ(list.Count(), 2);
  // Names are compared with case, so "Bowl" and "bowl" are two classes and "BOWL" finds neither.
  EXPECT_EQ(list.FindByName(QStringLiteral("bowl")), list.Items(1));
  EXPECT_EQ(list.FindByName(QStringLiteral("BOWL")), nullptr);
  // The format has no writer.
  list.SaveToFile(path);
  // Saving still creates the file, or empties an existing one. Here it wipes the definitions just
  // loaded, and the size drops to 0.
  EXPECT_TRUE(QFileInfo::exists(path));
  EXPECT_EQ(QFileInfo(path).size(), 0);
  EXPECT_THROW(list.LoadFromFile(QDir(dir.path()).filePath(QStringLiteral("missing.txt"))), Exception);
  // A sub-class list refers to classes without owning them.
  EXPECT_TRUE(list.OwnsObjects());
  EXPECT_FALSE(list.Items(0)->SubClasses().OwnsObjects());
}
