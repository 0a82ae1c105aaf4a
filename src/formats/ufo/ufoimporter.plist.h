#pragma once
// Reading property lists and the other XML of UFO and designspace sources:
// checks on elements and attributes, typed readers of the plist value
// elements, and the walk over a plist dict pair by pair. Only element
// children count: comments, processing instructions and whitespace between
// elements are not part of a dict or an array.
#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QString>
#include <QVector>

#include <cstdint>

#include "fontdata/utils.colors.h"
#include "formats/ufo/ufodatatypes.h"
#include "foundation/utils.exceptions.h"
#include "foundation/utils.format.h"

namespace qm {

class TBaseXML : public TObjectEx {
  QM_OBJECTEX(TBaseXML, EUFOException)

 public:
  // The XML file at aPath; a file that cannot be opened or parsed raises
  // aMessage followed by the parser's line, column and reason.
  static QDomDocument LoadDocument(const QString& aPath, const QString& aMessage);
  // The element children in document order.
  static QList<QDomElement> ChildElements(const QDomElement& aNode);
  // "%s not found" unless the node exists and bears exactly that name.
  static void CheckNode(const QDomElement& aNode, const QString& aName);
  static QDomElement RequireChild(const QDomElement& aNode, const QString& aName);
  // The attribute's text; "%s not found" when it is missing.
  static QString RequireAttribute(const QDomElement& aNode, const QString& aName);
  static int64_t CheckRange(int64_t aValue, int64_t aLow, int64_t aHigh);

  static QString ReadString(const QDomElement& aNode);
  static int32_t ReadInteger(const QDomElement& aNode, bool aAllowNegative);
  // A real is rounded, halves to even; the rounded value meets the sign rule.
  static int32_t ReadIntOrReal(const QDomElement& aNode, bool aAllowNegative);
  static double ReadNumber(const QDomElement& aNode);
  static TDateTime ReadDate(const QDomElement& aNode);
  // Bit n of an array of bit numbers into word n div 32.
  static void ReadBitSet(const QDomElement& aNode, int aLow, int aHigh, uint32_t (&aWords)[4]);
  // Exactly aCount non-negative integers.
  static void ReadIntegerList(const QDomElement& aNode, QVector<int32_t>& aList, int aCount);
  // Children other than "integer" and "real" are skipped.
  static QVector<int32_t> ReadIntArray(const QDomElement& aNode);
  static QVector<double> ReadNumberArray(const QDomElement& aNode);
  // Blank-separated numbers of the element's text ("..." may hold blanks).
  static void ReadNumberList(const QDomElement& aNode, QVector<double>& aList);
  static void ReadNumberList(const QString& aText, QVector<double>& aList);
  static bool IsTrueText(const QString& aText) { return aText == QLatin1String("true"); }

  // The two placeholders of the reader messages: element name and text.
  [[noreturn]] static void RaiseElementError(const char* aFormat, const QDomElement& aNode);
  [[noreturn]] static void RaiseNotFound(const QString& aName);
};

// Walks one dict; a subclass takes the pairs and keeps what it collects
// until EndDict.
class TBaseDict : public TBaseXML {
 public:
  ~TBaseDict() override = default;
  void Process(const QDomElement& aDict);

  // Each non-negative integer n sets bit n mod 32.
  static uint32_t ReadBitMask(const QDomElement& aNode);
  // "r,g,b,a" with components from 0 to 1; any other component gives 0.
  static TAlphaColor ReadColor(const QDomElement& aNode);

 protected:
  virtual void BeginDict() {}
  virtual void EndDict() = 0;
  virtual void ReadPair(const QDomElement& aKey, const QDomElement& aValue) = 0;
};

}  // namespace qm
