// The help that ships with the program: a page for every help topic it
// opens, links that lead to pages, and the manual made from the same pages.
#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include "app/mainform.h"
#include "app/optionsfrm.h"
#include "apptest.h"
#include "foundation/gui/forms.help.h"
#include "support/testsupport.h"

namespace qm {
namespace {

const QString kHelp = QStringLiteral(QM_SOURCE_DATA_DIR "/Help");

QString ReadAll(const QString& aPath) {
  QFile file(aPath);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The topics the program opens: the help numbers its dialogs and windows
// name (read from the sources, so a new dialog's number is checked too) and
// the options dialog's page topics.
QSet<int> OpenedTopics() {
  QSet<int> topics;
  const QRegularExpression number(QStringLiteral(R"(constexpr int \w*Help\w* = (\d+);)"));
  QDirIterator it(QStringLiteral(QM_SOURCE_DATA_DIR "/../src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                  QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    auto matches = number.globalMatch(ReadAll(it.next()));
    while (matches.hasNext()) topics.insert(matches.next().captured(1).toInt());
  }
  for (int page = 0; page < 8; ++page) topics.insert(TOptionsForm::HelpContextOfPage(page));
  return topics;
}

TEST(HelpPages, EveryTopicTheProgramOpensHasAPageOfItsOwn) {
  const QSet<int> topics = OpenedTopics();
  // The dialogs known to have a Help button are among them.
  for (int known : {101, 140, 160, 183, 184, 189, 198, 199, 222, 251, 287, 336, 191, 231})
    EXPECT_TRUE(topics.contains(known)) << known;
  for (int topic : topics) {
    const QString page = kHelp + QStringLiteral("/%1.html").arg(topic);
    EXPECT_EQ(HelpTopicPath(topic), QFileInfo(page).absoluteFilePath()) << topic;
    EXPECT_TRUE(ReadAll(page).contains(QStringLiteral("<h1>"))) << topic;
  }
  // The contents for topic 0 and any topic without a page.
  EXPECT_EQ(HelpTopicPath(0), QFileInfo(kHelp + QStringLiteral("/index.html")).absoluteFilePath());
  EXPECT_EQ(HelpTopicPath(9999), QFileInfo(kHelp + QStringLiteral("/index.html")).absoluteFilePath());
}

// Every link of the pages leads to a page, and the contents reaches every page.
TEST(HelpPages, LinksLeadToPagesAndTheContentsReachesEveryPage) {
  const QStringList pages = QDir(kHelp).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
  ASSERT_GE(pages.size(), 20);
  const QRegularExpression href(QStringLiteral(R"re(href="([^"]+)")re"));
  QSet<QString> reached{QStringLiteral("index.html")};
  QStringList pending{QStringLiteral("index.html")};
  QStringList broken;
  while (!pending.isEmpty()) {
    const QString page = pending.takeFirst();
    auto matches = href.globalMatch(ReadAll(kHelp + QLatin1Char('/') + page));
    while (matches.hasNext()) {
      const QString target = matches.next().captured(1);
      if (!QFileInfo::exists(kHelp + QLatin1Char('/') + target)) broken << page + QStringLiteral(" -> ") + target;
      if (target.endsWith(QLatin1String(".html")) && !reached.contains(target)) {
        reached.insert(target);
        pending << target;
      }
    }
  }
  EXPECT_EQ(broken, QStringList());
  QStringList unreached;
  for (const QString& page : pages)
    if (!reached.contains(page)) unreached << page;
  EXPECT_EQ(unreached, QStringList());
}

// The pages a newcomer needs for a day's work: each listed in the contents
// (what F1 opens) and linked from the page of every dialog whose work it
// explains (what that dialog's Help button opens).
TEST(HelpPages, TheNewcomersPagesAreReachedFromF1AndFromTheirDialogs) {
  const struct {
    const char* Page;
    QList<int> Topics;
  } guides[] = {
      {"getting-started.html", {198, 183}},
      {"outlines.html", {189, 251, 235}},
      {"spacing-kerning.html", {212, 181, 180, 223, 340, 335}},
      {"features.html", {335, 306, 324}},
      {"masters.html", {199, 336, 220}},
      {"export.html", {199, 336}},
      {"settings-folder.html", {191, 231}},
  };
  const QString contents = ReadAll(HelpTopicPath(0));
  for (const auto& guide : guides) {
    const QString page = QString::fromLatin1(guide.Page);
    const QString link = QStringLiteral("href=\"%1\"").arg(page);
    const QString text = ReadAll(kHelp + QLatin1Char('/') + page);
    EXPECT_TRUE(text.contains(QStringLiteral("<h1>"))) << guide.Page;
    EXPECT_TRUE(contents.contains(link)) << guide.Page << " is not in the contents";
    for (int topic : guide.Topics)
      EXPECT_TRUE(ReadAll(HelpTopicPath(topic)).contains(link)) << guide.Page << " is not linked from topic " << topic;
  }
}

// Every menu path a page names (File ▸ Export ▸ Desktop Font (ttf/otf)) is
// one the main window has: its captions without their accelerator marks.
TEST(HelpPages, TheMenuPathsThePagesNameAreTheMainWindowsOwn) {
  TMainFormQuillmark form({});
  const auto caption = [](const QAction* aAction) { return QString(aAction->text()).remove(QLatin1Char('&')); };
  const auto find = [&](const QList<QAction*>& aItems, const QString& aName) -> QAction* {
    for (QAction* item : aItems)
      // Undo and Redo carry the name of their step after their own.
      if (!item->isSeparator() && (caption(item) == aName || caption(item).startsWith(aName + QLatin1Char(' '))))
        return item;
    return nullptr;
  };
  const QRegularExpression span(QStringLiteral(R"re(<span class="menu">(.*?)</span>)re"),
                                QRegularExpression::DotMatchesEverythingOption);
  QStringList missing;
  int paths = 0;
  for (const QString& page : QDir(kHelp).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name)) {
    for (auto matches = span.globalMatch(ReadAll(kHelp + QLatin1Char('/') + page)); matches.hasNext();) {
      const QString path = matches.next().captured(1).simplified();
      ++paths;
      QList<QAction*> items = form.menuBar()->actions();
      QAction* item = nullptr;
      for (const QString& name : path.split(QStringLiteral(" \u25B8 "))) {
        item = find(items, name);
        if (!item) break;
        items = item->menu() ? item->menu()->actions() : QList<QAction*>();
      }
      if (!item) missing << page + QStringLiteral(": ") + path;
    }
  }
  ASSERT_GT(paths, 0) << "no menu path found: the pages no longer mark them";
  EXPECT_EQ(missing, QStringList());
}

// The manual is the pages in one PDF, in the contents' order.
TEST(HelpPages, TheManualIsMadeFromThePages) {
  if (QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import weasyprint")}) != 0)
    GTEST_SKIP() << "weasyprint is not installed";
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("manual.pdf"));
  QProcess make;
  make.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral(QM_SOURCE_DATA_DIR "/../scripts/make_manual.py"), QStringLiteral("--output"), pdf});
  ASSERT_TRUE(make.waitForFinished(120000));
  ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.read(5), QByteArray("%PDF-"));
  QProcess text;
  text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  ASSERT_TRUE(text.waitForFinished(60000));
  const QString words = QString::fromUtf8(text.readAllStandardOutput());
  // The contents first, then the pages it links, each once.
  const QStringList headings = {"Quillmark Help", "The font window", "The glyph editor", "Localized names"};
  qsizetype at = -1;
  for (const QString& heading : headings) {
    const qsizetype next = words.indexOf(heading, at + 1);
    EXPECT_GT(next, at) << heading;
    at = std::max(at, next);
  }
  EXPECT_TRUE(words.contains(QStringLiteral("Fix Line Breaks makes every line break")));
}

}  // namespace
}  // namespace qm
