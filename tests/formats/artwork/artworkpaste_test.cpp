// The font manager's paste of vector data with the readers installed: an SVG
// and a PDF from the clipboard become contours in the glyph, one undo step.
#include <gtest/gtest.h>

#include <QFile>

#include "document/glyphcontainer.h"
#include "fontmanager/truetypefontmanager.vectorimport.h"
#include "formats/artwork/artworkreaders.h"
#include "foundation/utils.clipboardformats.h"
#include "outline/glyphlayers.h"
#include "outline/outlineelements.h"
#include "support/actionharness.h"

using namespace qm;

namespace {

// Feeds fixture bytes to the font manager through the harness clipboard and counts the outline
// elements of the glyph x. The cases run in turn on one harness and one glyph, so an undo that
// left something behind would spoil the start of the next case. FixtureBytes returns an empty
// array when the file does not open, after recording that as a test failure.
QByteArray FixtureBytes(const char* aName) {
  QFile file(qmtest::FixturePath(QStringLiteral("artwork/") + QLatin1String(aName)));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << aName;
  return file.readAll();
}

TEST(ArtworkPaste, SvgAndPdfFromTheClipboardBecomeContours) {
  struct TCase {
    const char* fFile;
    QString fFormat;
    int fContours;
  };
  const TCase cases[] = {{"arcs.svg", kClipboardSVG, 4},
                         {"use.svg", kClipboardSVG, 4},
                         {"base.pdf", QStringLiteral("application/pdf"), 5},
                         {"objectstreams.pdf", QStringLiteral("com.adobe.pdf"), 5}};
  qmtest::TActionHarness h;
  QString skip;
  if (!h.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
  TGlyphContainer* glyph = h.Glyph(QStringLiteral("x"));
  h.Select({glyph->GlyphIndex()});
  auto elements = [&] { return glyph->Layers().DefaultMaster()->Outline().Elements().Count(); };
  for (const TCase& c : cases) {
    // Without this the formats of earlier cases would stay on the clipboard beside the new one.
    h.UI.Clipboard.clear();
    h.UI.Clipboard[c.fFormat] = FixtureBytes(c.fFile);
    h.UI.Log.clear();
    const int before = elements();
    const QByteArray bytes = h.FontBytes();
    TVectorImportCommands(h.Manager).ImportGlyphOutlineFromClipBoard();
    EXPECT_EQ(h.UI.Requests(QStringLiteral("message")), QStringList()) << c.fFile;
    // The count is relative because the glyph can hold contours of its own: starting from 1,
    // arcs.svg has to give 5.
    EXPECT_EQ(elements(), before + c.fContours) << c.fFile;
    h.Manager.PerformUndo();
    EXPECT_EQ(elements(), before) << c.fFile;
    // Compares the whole font, not just the element count. A bare boolean keeps a failure from
    // printing both byte arrays.
    EXPECT_TRUE(h.FontBytes() == bytes) << c.fFile;
  }
  ArtworkReaders() = TArtworkReaders{};
}

}  // namespace
