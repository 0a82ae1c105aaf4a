// The help that ships with the program: a page for every help topic it
// opens, links that lead to pages, and the manual made from the same pages.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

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
