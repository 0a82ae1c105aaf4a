// The maker's web addresses: only what "Help/links.json" configures, and no
// address written anywhere else in the program.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include "foundation/utils.makerpages.h"
#include "support/makerlinks.h"
#include "support/testsupport.h"

namespace qm {
namespace {

TEST(MakerPages, ComeFromTheLinksFileWithTheQueryOnlyWhenAsked) {
  {
    qmtest::TMakerLinks none;
    EXPECT_EQ(MakerWebPageAddress(TMakerWebPage::wpHome, false), QString()) << "none configured";
    EXPECT_FALSE(OpenMakerWebPage(TMakerWebPage::wpHome, false));
  }
  qmtest::TMakerLinks links(R"({"home": "https://fonts.test/", "support": "https://forum.fonts.test/"})");
  EXPECT_EQ(MakerWebPageAddress(TMakerWebPage::wpHome, false), QStringLiteral("https://fonts.test/"));
  EXPECT_EQ(MakerWebPageAddress(TMakerWebPage::wpSupportForum, true),
            QStringLiteral("https://forum.fonts.test/?plt=other&prod=qm&ver=16.0.0.0"));
  EXPECT_EQ(MakerWebPageAddress(TMakerWebPage::wpLettercase, false), QString()) << "not in the file";
  // Only web addresses are taken; anything else is no address.
  for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "fonts.test", "https://", "not json"}) {
    ASSERT_TRUE(qmtest::TMakerLinks::Write(QByteArray(R"({"home": ")") + bad + R"("})"));
    EXPECT_EQ(MakerWebPageAddress(TMakerWebPage::wpHome, false), QString()) << bad;
    EXPECT_FALSE(OpenMakerWebPage(TMakerWebPage::wpHome, false)) << bad;
  }
  ASSERT_TRUE(qmtest::TMakerLinks::Write("{broken"));
  EXPECT_EQ(MakerWebPageAddress(TMakerWebPage::wpHome, false), QString()) << "a file that is not JSON";
}

// Every web address the program opens or offers comes from the links file:
// the sources name none of their own. Addresses that are names of formats
// (XML namespaces, document types) and the sources' credits are not pages.
TEST(MakerPages, NoSourceWritesAWebAddressOfItsOwn) {
  const QString src = QStringLiteral(QM_SOURCE_DATA_DIR "/../src");
  const QRegularExpression address(QStringLiteral(R"(https?://([A-Za-z0-9.-]+))"));
  const QStringList formatNames = {"www.w3.org",    "www.inkscape.org", "ns.adobe.com",
                                   "www.apple.com", "www.adobe.com",    "github.com"};
  QStringList found;
  int files = 0;
  QDirIterator it(src, {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.inc")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile file(it.next());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    ++files;
    int line = 0;
    for (const QByteArray& text : file.readAll().split('\n')) {
      ++line;
      auto matches = address.globalMatch(QString::fromUtf8(text));
      while (matches.hasNext()) {
        const QString host = matches.next().captured(1);
        if (!formatNames.contains(host))
          found << QStringLiteral("%1:%2: %3").arg(file.fileName().mid(src.size() + 1)).arg(line).arg(host);
      }
    }
  }
  ASSERT_GT(files, 100) << "the sources were not found at " << src.toStdString();
  EXPECT_EQ(found, QStringList());
}

}  // namespace
}  // namespace qm
