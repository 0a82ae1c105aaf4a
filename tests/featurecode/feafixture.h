/*
 * Feature text is compiled against a small font, and the outcome is returned as plain values that
 * a test can compare. CompileFea sets up a TOpenTypeCompiler on the font's feature set, attaches
 * the message handler before it compiles, and then reads status and document changes into a
 * TFeaRun. TFeaFont supplies the named glyphs, and WriteTextFile puts include files on disk. The
 * header uses ASSERT_TRUE without including gtest, so a source file must include gtest before it.
 */
#pragma once
// A small font and a compile of feature-file text through the facade, with
// every message kept in the one line it is shown as.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "featurecode/otlf.compiler.h"
#include "layout/featureset.h"
#include "variations/variations.masters.h"

namespace qmtest {

struct TFeaRun {
  qm::TCompileStatus Status = qm::TCompileStatus::csInit;
  std::vector<std::string> Lines;  // FormatCompilerMessage of each message
  std::vector<std::string> Changes;  // the document changes' descriptions, in order
  // Null unless the compile succeeded, so check Status before using it.
  std::unique_ptr<qm::TOpenTypeFeatureSet> Set;

  // Compares whole lines, with level, position and text; a part of a message does not match.
  bool Has(const std::string& aLine) const {
    for (const auto& line : Lines)
      if (line == aLine) return true;
    return false;
  }
  std::string All() const {
    std::string text;
    for (const auto& line : Lines) text += line + "\n";
    return text;
  }
};

// Glyphs named as a font's, without outlines.
struct TFeaFont {
  qm::TFontContainer Font;
  TFeaFont() {
    Font.BeginUpdate();
    Font.FontMasters().AddDefault();  // anchors are kept per master
    for (const char* name :
         {"a",       "b",       "c",         "d",         "e",         "f",    "i",    "x",   "y",   "z",
          "fi",      "f_f",     "a.sc",      "b.sc",      "c.sc",      "d.sc", "e.sc", "one", "two", "three",
          "one.osf", "two.osf", "three.osf", "acutecomb", "gravecomb", "A",    "B",    "C"})
      Font.AddGlyph()->SetName(QString::fromLatin1(name));
    Font.EndUpdate();
  }
  qm::TGlyphContainer* G(const char* aName) {
    qm::TGlyphContainer* glyph = nullptr;
    Font.GlyphByName(QString::fromLatin1(aName), glyph);
    return glyph;
  }
};

// The text compiled is aSource; aFeaPath is the path of the main file, which include paths are
// resolved against.
inline TFeaRun CompileFea(qm::TFontContainer& aFont, const QString& aSource, bool aMissingGlyphIsWarning = false,
                          const QString& aFeaPath = QString()) {
  TFeaRun run;
  qm::TOpenTypeCompiler compiler(&aFont.FeatureSet());
  compiler.SetFontContainer(&aFont);
  compiler.SetFEAPath(aFeaPath);
  if (aMissingGlyphIsWarning)
    compiler.SetOptions(compiler.Options() + qm::TOTLFCompilerOption::loMissingGlyphIsWarning);
  // The handler holds a reference to run, which is declared before the compiler and so outlives
  // it.
  compiler.Output().SetOnMessage(
      [&run](qm::TCompilerMessageLevel aLevel, const QString& aText, int32_t aLine, int32_t aCol) {
        run.Lines.push_back(qm::FormatCompilerMessage(aLevel, aText, aLine, aCol).toStdString());
      });
  compiler.CompileFeatureSet(qm::TOpenTypeCompilerType::dcFEA, aSource, run.Set);
  run.Status = compiler.Status();
  const qm::TDocumentChangeList changes = compiler.TakeDocumentChanges();
  for (int32_t i = 0; i < changes.Count(); ++i) run.Changes.push_back(changes.Items(i).Description().toStdString());
  return run;
}

inline void WriteTextFile(const QString& aPath, const QByteArray& aText) {
  // Creates the folders on the way, so a path such as "sub/one.fea" works in a new directory.
  QDir().mkpath(QFileInfo(aPath).path());
  QFile file(aPath);
  // A fatal check in a helper ends the helper alone; the calling test goes on.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(aText);
}

}  // namespace qmtest
