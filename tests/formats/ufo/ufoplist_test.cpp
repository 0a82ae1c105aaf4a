// The plist value readers and the dict walk, element by element.
#include <gtest/gtest.h>

#include <QDomDocument>

#include <functional>

#include "formats/ufo/ufoimporter.plist.h"
#include "foundation/utils.xml.h"

using namespace qm;

namespace {

// The document is static so that the tree outlives the return. The next call replaces it, so
// finish with one element before parsing another. A text that does not parse fails the test but
// does not stop it: the function still returns whatever root there is.
QDomElement Parse(const QString& aText) {
  static QDomDocument document;
  document = NewXMLDocument();
  EXPECT_TRUE(bool(document.setContent(aText)));
  return document.documentElement();
}

// The reader's result as text, or its message.
QString Outcome(const std::function<QString()>& aRead) {
  // DescribeException needs the exception in flight, so it is called inside the handler. The "! "
  // in front keeps a message from passing for a value and makes every failure text non-empty.
  // Anything not derived from std::exception passes through.
  try {
    return aRead();
  } catch (const std::exception&) {
    return QStringLiteral("! ") + DescribeException(std::current_exception()).Message;
  }
}

// Logs the hooks that Process calls, in call order. Seen is never cleared, so each walk needs a
// fresh object.
class TPairs : public TBaseDict {
 public:
  QStringList Seen;

 protected:
  void BeginDict() override { Seen << QStringLiteral("begin"); }
  void EndDict() override { Seen << QStringLiteral("end"); }
  void ReadPair(const QDomElement& aKey, const QDomElement& aValue) override {
    // The value goes in by tag name, not by text, so an empty array still leaves a trace: b=array.
    Seen << aKey.text() + QLatin1Char('=') + aValue.tagName();
  }
};

}  // namespace

TEST(PlistReaders, ValuesAndMessages) {
  using X = TBaseXML;
  struct TCase {
    const char* Xml;
    // Gives the value as text, so that readers of different result types fit one table.
    std::function<QString(const QDomElement&)> Read;
    QString Expected;
  };
  const auto intOrReal = [](bool aNegative) {
    // aNegative is captured by value because the returned lambda outlives this call.
    return [aNegative](const QDomElement& e) { return QString::number(X::ReadIntOrReal(e, aNegative)); };
  };
  const auto numbers = [](const QVector<double>& aValues) {
    QStringList out;
    for (double v : aValues) out << QString::number(v);
    return out.join(QLatin1Char(' '));
  };
  // Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4. The sign is judged after
  // rounding, so -0.4 passes as 0 while -0.6 becomes -1 and is refused unless negatives are
  // allowed. Colours are written red, green, blue, alpha but come back with alpha on top:
  // 0,0.5,1,0.5 gives 80 00 80 ff, as 0.5 * 255 = 127.5 rounds to 0x80. A component of 2 ends as
  // 00, not cut to ff. In the bit mask 33 counts as bit 1, so bits 0 and 33 make 1 + 2 = 3.
  const TCase cases[] = {
      {"<real>2.5</real>", intOrReal(false), QStringLiteral("2")},
      {"<real>3.5</real>", intOrReal(false), QStringLiteral("4")},
      {"<real>-0.4</real>", intOrReal(false), QStringLiteral("0")},
      {"<real>-0.6</real>", intOrReal(false), QStringLiteral("! Negative integer value not allowed: real - -0.6")},
      {"<real>-0.6</real>", intOrReal(true), QStringLiteral("-1")},
      {"<string>2</string>", intOrReal(true), QStringLiteral("! Expecting an integer or real: string - 2")},
      {"<real>1.0</real>", [](const QDomElement& e) { return QString::number(X::ReadInteger(e, true)); },
       QStringLiteral("! Expecting an integer: real - 1.0")},
      {"<integer>12a</integer>", [](const QDomElement& e) { return QString::number(X::ReadInteger(e, true)); },
       QStringLiteral("! '12a' is not a valid integer value")},
      {"<integer>5</integer>", [](const QDomElement& e) { return X::ReadString(e); },
       QStringLiteral("! Expecting a string: integer - 5")},
      {"<string>  a\nb\r\nc \t</string>", [](const QDomElement& e) { return X::ReadString(e); },
       QStringLiteral("a\nb\nc")},
      {"<array><integer>1</integer><string>x</string><real>2.5</real></array>",
       [&](const QDomElement& e) { return numbers(X::ReadNumberArray(e)); }, QStringLiteral("1 2.5")},
      {"<string>1,0,0,1</string>", [](const QDomElement& e) { return QString::number(TBaseDict::ReadColor(e), 16); },
       QStringLiteral("ffff0000")},
      {"<string>2,0,0,1</string>", [](const QDomElement& e) { return QString::number(TBaseDict::ReadColor(e), 16); },
       QStringLiteral("ff000000")},
      {"<string>0,0.5,1,0.5</string>", [](const QDomElement& e) { return QString::number(TBaseDict::ReadColor(e), 16); },
       QStringLiteral("800080ff")},
      {"<string>1,0,0</string>", [](const QDomElement& e) { return QString::number(TBaseDict::ReadColor(e), 16); },
       QStringLiteral("! '' is not a valid floating point value")},
      {"<array><integer>0</integer><integer>33</integer></array>",
       [](const QDomElement& e) { return QString::number(TBaseDict::ReadBitMask(e)); }, QStringLiteral("3")},
      {"<string>0 33</string>", [](const QDomElement& e) { return QString::number(TBaseDict::ReadBitMask(e)); },
       QStringLiteral("! Expecting bit numbers: string - 0 33")},
      {"<array><integer>1</integer><integer>2</integer></array>",
       [](const QDomElement& e) {
         QVector<int32_t> list;
         // Three integers are demanded and the array holds two, so this throws and the empty
         // string below is never compared.
         X::ReadIntegerList(e, list, 3);
         return QString();
       },
       QStringLiteral("! Expecting 3 integers")},
      {"<string>2020/1/2 3:04:05</string>", [](const QDomElement& e) { return QString::number(X::ReadDate(e), 'f', 6); },
       QString::number(EncodeDateTime(2020, 1, 2, 3, 4, 5), 'f', 6)},
      {"<string>2020/02/30 00:00:00</string>", [](const QDomElement& e) { return QString::number(X::ReadDate(e)); },
       QStringLiteral("! '2020/02/30 00:00:00' is not a valid date and time")},
      {"<x>1 \"2\" 3.5</x>",
       [&](const QDomElement& e) {
         QVector<double> list;
         // Items are parted by spaces, and one in quotes is read like a bare one.
         X::ReadNumberList(e, list);
         return numbers(list);
       },
       QStringLiteral("1 2 3.5")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Xml);
    const QDomElement element = Parse(QString::fromUtf8(c.Xml));
    // The reader runs inside Outcome, so a throw becomes text for its own row and the remaining
    // rows still run.
    EXPECT_EQ(Outcome([&] { return c.Read(element); }), c.Expected);
  }
  // Takes no element, so it stands outside the table. Arguments are the value, then the lowest and
  // highest allowed.
  EXPECT_EQ(Outcome([] { return QString::number(X::CheckRange(10, 1, 9)); }), QStringLiteral("! Integer out of range: 10 [1-9]"));
}

TEST(PlistReaders, TheDictWalkCountsElementsOnly) {
  struct TCase {
    const char* Xml;
    QString Expected;
  };
  // In the first row the comment, the processing instruction and the white space are passed over,
  // leaving four elements and so two pairs. The second row has three elements, an odd number. An
  // empty dict is valid and still gets both begin and end.
  const TCase cases[] = {
      {"<dict><!-- c --><key>a</key>\n <?pi x?><string>1</string><key>b</key><array/></dict>",
       QStringLiteral("begin a=string b=array end")},
      {"<dict><key>a</key><string>1</string><key>b</key></dict>", QStringLiteral("! Not an even number of nodes in dict")},
      {"<dict><string>a</string><string>1</string></dict>", QStringLiteral("! key not found")},
      {"<array/>", QStringLiteral("! dict not found")},
      {"<dict/>", QStringLiteral("begin end")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Xml);
    const QDomElement element = Parse(QString::fromUtf8(c.Xml));
    TPairs pairs;
    const QString message = Outcome([&] {
      pairs.Process(element);
      // Empty text stands for a walk that ended without a throw.
      return QString();
    });
    // After a throw only the message is compared, so hooks called before it do not show here.
    EXPECT_EQ(message.isEmpty() ? pairs.Seen.join(QLatin1Char(' ')) : message, c.Expected);
  }
}
