// The category tree over real fonts opened as a user opens them: the counts
// fontTools gives (tests/fixtures/overview/make_category_counts.py), and a
// committed table of the others.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

#include "categoriestest.h"
#include "overview/categories/categories.framework.h"
#include "overview/categories/categories.tree.h"
#include "tables/opentypeimporter.h"

using namespace qm;

namespace {

class RealFontCategories : public qmtest::CategoryTest {};

// One font to check. The names in the table are looked up with FindByName, so they must match the
// category names exactly.
struct TRealFont {
  const char* path;
  // Counts of our own categories, committed when the tree was built.
  std::vector<std::pair<const char*, int>> table;
};

// The numbers hold for one build of each font. Another build at the same path can change them
// without any change in the category code.
const TRealFont kFonts[] = {
    {"/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
     {{"Empty", 33}, {"Simple", 1819}, {"Unused", 1}, {"Uppercase Letters", 778}, {"Lowercase Letters", 1086},
      {"Marks", 265}, {"Latin", 1479}, {"Greek", 418}, {"Unicode", 2838}, {"Basic Latin", 95},
      {"Glyph Sets", 2189}}},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
     {{"Empty", 63}, {"Simple", 3583}, {"Unused", 38}, {"Uppercase Letters", 830}, {"Lowercase Letters", 1085},
      {"Marks", 191}, {"Latin", 1122}, {"Greek", 367}, {"Hebrew", 100}, {"Arabic", 596}, {"Unicode", 5918},
      {"Basic Latin", 95}, {"Glyph Sets", 2454}}},
};

}  // namespace

TEST_F(RealFontCategories, CountsAgreeWithFontToolsAndTheTable) {
  QFile file(qmtest::FixturePath(QStringLiteral("overview/category_counts.json")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QJsonObject expected = QJsonDocument::fromJson(file.readAll()).object();
  // Counts the fonts found, so the test is skipped when neither is there and still runs with one.
  int opened = 0;
  for (const TRealFont& f : kFonts) {
    const QString path = QString::fromLatin1(f.path);
    if (!QFileInfo::exists(path)) continue;
    SCOPED_TRACE(f.path);
    ++opened;
    TFontContainer font;
    TOpenTypeImporter importer(font);
    importer.ImportFromFile(path);
    TCategoryManager manager;
    BuildCategoryTree(manager);
    manager.RecalculateCategories(font, true);
    // A missing name is reported and yields -1, which no real count equals, so the comparison
    // fails too and the loop goes on.
    auto countOf = [&](const QString& aName) {
      TAbstractCategory* category = manager.RootItem()->FindByName(aName);
      EXPECT_NE(category, nullptr) << aName.toStdString();
      return category ? category->Count() : -1;
    };
    // The fixture is keyed by file name, without the directory.
    const QJsonObject counts = expected.value(QFileInfo(path).fileName()).toObject();
    // An absent key gives an empty object, and the loop below would then pass without comparing
    // anything.
    ASSERT_FALSE(counts.isEmpty());
    for (auto it = counts.begin(); it != counts.end(); ++it)
      EXPECT_EQ(countOf(it.key()), it.value().toInt()) << it.key().toStdString();
    for (const auto& [name, count] : f.table) EXPECT_EQ(countOf(QString::fromLatin1(name)), count) << name;
    // Prints the visible executable categories as rows that can be pasted into the table above.
    // The root has depth 0 and is not printed, and the walk stops at depth 2. Children of a
    // virtual category get the depth they would have directly under its parent.
    if (qEnvironmentVariableIsSet("QM_PRINT_CATEGORY_TABLE")) {
      std::function<void(TAbstractCategory*, int)> dump = [&](TAbstractCategory* c, int depth) {
        if (depth > 0 && c->Visible() && c->Has(TCategoryFlag::cfExecutable))
          printf("%s {\"%s\", %d},\n", f.path, qPrintable(c->Name()), c->Count());
        if (depth < 2)
          for (const auto& child : c->SubCategories())
            dump(child.get(), depth + (child->Has(TCategoryFlag::cfVirtual) ? 0 : 1));
      };
      dump(manager.RootItem(), 0);
    }
  }
  if (opened == 0) GTEST_SKIP() << "neither font is installed";
}
