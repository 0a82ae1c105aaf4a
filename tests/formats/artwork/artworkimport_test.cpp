// The outline import action with the readers installed: SVG, PDF and EPS
// files become contours in the glyph, as one undoable step.
#include <gtest/gtest.h>

#include "actions/actiontestlayers.h"
#include "actions/fontactions.imports.h"
#include "document/glyphcontainer.h"
#include "formats/artwork/artworkreaders.h"

using namespace qm;
using namespace qmtest;

namespace {

// The test entry installs the readers as the program does.
class ArtworkImport : public TLayerFixture {};

TEST_F(ArtworkImport, FilesBecomeContoursInTheGlyph) {
  struct TCase {
    const char* fFile;
    int fContours;
  };
  // base.pdf: triangle, rectangle, circle and a square with a hole.
  // illustrator.pdf: two shapes in its private data, none in its page.
  const TCase cases[] = {
      {"arcs.svg", 4}, {"use.svg", 4}, {"base.pdf", 5}, {"ghostscript.eps", 4}, {"illustrator.pdf", 2}};
  for (const TCase& c : cases) {
    TGlyphLayerMaster* layer = Layer([](TOutlineElements&) {});
    AsGlyphContainer(layer->Glyph())->SetLastChange(kFixedEditTime);
    const QByteArray before = h.Snapshot();
    TActionOutlineImportFromFiles action(&h.Doc(), TActionType::atOutlineImportFromFiles,
                                         TSelectionTarget::stActiveLayer);
    action.Files = {FixturePath(QStringLiteral("artwork/") + QLatin1String(c.fFile))};
    EXPECT_TRUE(h.Manager.PerformSelectionAction(action)) << c.fFile;
    EXPECT_TRUE(h.UI.Requests("message").isEmpty()) << c.fFile;
    ASSERT_EQ(layer->Outline().Elements().Count(), c.fContours) << c.fFile;
    for (TOutlineElement* element : layer->Outline().Elements()) EXPECT_GE(element->AsPath()->Contour().Count(), 3);
    h.Manager.PerformUndo();
    EXPECT_EQ(h.Snapshot(), before) << c.fFile;
  }
}

TEST_F(ArtworkImport, UnreadableFilesAreReported) {
  Layer([](TOutlineElements&) {});
  h.UI.Answers = {false};
  TActionOutlineImportFromFiles action(&h.Doc(), TActionType::atOutlineImportFromFiles, TSelectionTarget::stActiveLayer);
  action.Files = {FixturePath(QStringLiteral("artwork/encrypted.pdf"))};
  EXPECT_FALSE(h.Manager.PerformSelectionAction(action));
  EXPECT_EQ(h.UI.Requests("message"),
            QStringList{"message: Vector data format is either not valid or contains unsupported features."});
}

}  // namespace
