// Every icon and marker, at every size the program asks for, against the
// committed contact sheets in fixtures/icons. QM_WRITE_ICON_FIXTURES=1 (see
// scripts/make_icon_fixtures.sh) writes the sheets instead of comparing.
#include <QFont>
#include <QFontInfo>
#include <QImage>
#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "foundation/gui/icons.drawing.h"
#include "foundation/gui/icons.painter.h"

using namespace qm;

namespace {

constexpr int kColumns = 16;

struct Sheet {
  const char* Kind;  // the file's first word: icons or markers
  int Size;
  std::vector<int> Indexes;
  std::function<QPixmap(int, int)> Draw;
  std::function<QString(int)> Name;
};

std::vector<int> Range(int aCount) {
  std::vector<int> all(aCount);
  for (int i = 0; i < aCount; ++i) all[i] = i;
  return all;
}

// Icons go to menus and tool bars at 16, 24, 32 and 48 pixels (100 %, 150 %,
// 200 %, 300 %), the kerning wizard's picture at 64; markers at 16, 24 and 32.
std::vector<Sheet> Sheets() {
  auto icon = [](int i, int size) { return DrawIcon(i, size); };
  auto marker = [](int i, int size) { return DrawIndicator(i, size); };
  auto iconName = [](int i) { return IconName(i); };
  auto markerName = [](int i) { return QStringLiteral("marker %1").arg(i); };
  std::vector<Sheet> sheets;
  for (int size : {16, 24, 32, 48}) sheets.push_back({"icons", size, Range(IconCount), icon, iconName});
  sheets.push_back({"icons", 64, {iiAutoKerning}, icon, iconName});
  for (int size : {16, 24, 32}) sheets.push_back({"markers", size, Range(IndicatorCount), marker, markerName});
  return sheets;
}

QString FileOf(const Sheet& s) { return QStringLiteral("icons/%1-%2.png").arg(QLatin1String(s.Kind)).arg(s.Size); }

QRect CellOf(int aPosition, int aSize) {
  return QRect((aPosition % kColumns) * aSize, (aPosition / kColumns) * aSize, aSize, aSize);
}

QImage Render(const Sheet& s) {
  const int count = static_cast<int>(s.Indexes.size());
  const int columns = std::min(count, kColumns);
  QImage sheet(columns * s.Size, ((count + kColumns - 1) / kColumns) * s.Size, QImage::Format_ARGB32);
  sheet.fill(Qt::transparent);
  // Copied pixel by pixel: no painter in between to blend or round.
  for (int at = 0; at < count; ++at) {
    const QImage one = s.Draw(s.Indexes[at], s.Size).toImage().convertToFormat(QImage::Format_ARGB32);
    const QRect cell = CellOf(at, s.Size);
    for (int y = 0; y < s.Size; ++y)
      for (int x = 0; x < s.Size; ++x) sheet.setPixel(cell.x() + x, cell.y() + y, one.pixel(x, y));
  }
  return sheet;
}

// The lettered icons draw text as outlines of DejaVu Sans Bold: another face
// would change them, so the sheets hold only where that face is the one found.
bool TextFaceIsTheSheetsOne() {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setBold(true);
  return QFontInfo(font).family() == QStringLiteral("DejaVu Sans");
}

}  // namespace

TEST(IconPixels, EveryIconAsCommitted) {
  if (!TextFaceIsTheSheetsOne()) GTEST_SKIP() << "DejaVu Sans is not installed: the sheets were drawn with it";
  const bool write = qEnvironmentVariableIntValue("QM_WRITE_ICON_FIXTURES") == 1;
  for (const Sheet& s : Sheets()) {
    const QString file = qmtest::FixturePath(FileOf(s));
    const QImage drawn = Render(s);
    if (write) {
      ASSERT_TRUE(drawn.save(file, "PNG", 0)) << file.toStdString();
      continue;
    }
    const QImage committed = QImage(file).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(committed.size(), drawn.size()) << file.toStdString();
    for (int at = 0; at < static_cast<int>(s.Indexes.size()); ++at) {
      const QRect cell = CellOf(at, s.Size);
      int differ = 0;
      for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x) differ += drawn.pixel(x, y) != committed.pixel(x, y);
      EXPECT_EQ(differ, 0) << s.Name(s.Indexes[at]).toStdString() << " at " << s.Size << " pixels";
    }
  }
}

TEST(IconPixels, TheRecipesReadWithoutProblems) {
  const TIconBook& book = ProgramIconBook();
  EXPECT_EQ(book.Problems(), QStringList());
  ASSERT_EQ(book.IconCount(), IconCount);
  ASSERT_EQ(book.MarkerCount(), IndicatorCount);
}
