// "CompositeData.xml": root "DATA", "Composites" lists, one "Composite"
// element per definition. Element names are read without ASCII case.
#include <QByteArray>
#include <QDate>
#include <QDomDocument>
#include <QDomElement>
#include <QFile>

#include "fontdata/utils.unicode.blocks.h"
#include "foundation/classes.streams.h"
#include "foundation/ravl.system.h"
#include "foundation/utils.format.h"
#include "foundation/utils.numbers.h"
#include "foundation/utils.safefile.h"
#include "foundation/utils.xml.h"
#include "glyphtools/composites/compositedefinitions.h"

namespace qm {

namespace {

bool Is(const QDomElement& aElement, const char* aName) {
  return aElement.tagName().compare(QLatin1String(aName), Qt::CaseInsensitive) == 0;
}

QString Place(const QDomNode& aNode) {
  return QStringLiteral("line %1, column %2").arg(aNode.lineNumber()).arg(aNode.columnNumber());
}

[[noreturn]] void Unknown(const QDomElement& aElement, const QString& aHolder) {
  // Inside a composite an element that is not recognised stops the whole load, so a misspelt name
  // is reported rather than silently dropped.
  throw ECompositeDataError(
      QStringLiteral("%1: Unknown attribute <%2> at <%3>").arg(Place(aElement), aElement.tagName(), aHolder));
}

// The value of the only child node; empty with none or several.
QString GetNodeText(const QDomElement& aElement) {
  // Text interrupted by an XML comment makes several child nodes and so reads as empty.
  const QDomNodeList children = aElement.childNodes();
  return children.count() == 1 ? children.item(0).nodeValue() : QString();
}

int32_t NodeInteger(const QDomElement& aElement) {
  const QString text = GetNodeText(aElement);
  int32_t value = 0;
  // Blanks around the number are allowed, and the message quotes the text as it stood in the file.
  if (!TryParseIntegerLiteral(Trim(text), value))
    throw ECompositeDataError(
        QStringLiteral("%1: '%2' is not a valid integer value in <%3>").arg(Place(aElement), text, aElement.tagName()));
  return value;
}

// The text is passed apart from the element so that a caller can first cut off a unit such as "em"
// or "%"; the element then serves just for the error message.
double NumberOf(const QDomElement& aElement, const QString& aText) {
  double value = 0;
  if (!TryStrToFloatInvariant(Trim(aText), value))
    throw ECompositeDataError(QStringLiteral("%1: '%2' is not a valid floating point value in <%3>")
                                  .arg(Place(aElement), aText, aElement.tagName()));
  return value;
}

// Other text, including "1", "yes" or "TRUE" with blanks around it, gives false without an error.
bool TextToBool(const QString& aText) { return aText.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0; }

template <class F>
void ForEachChildElement(const QDomElement& aElement, F aVisit) {
  // Comments and the white space between elements are nodes too and are skipped here, which lets
  // the reader accept the comments ToXMLString places between and inside composites.
  for (QDomNode node = aElement.firstChild(); !node.isNull(); node = node.nextSibling())
    if (node.isElement()) aVisit(node.toElement());
}

struct TPositionWord {
  const char* Word;
  TAlignmentPosition Position;
};
// Reading accepts each word, while writing takes the first row with the position. "BaseLine" must
// therefore stay ahead of "0", or base line positions would be saved as "0". A new position needs
// a row here to be read or written.
constexpr TPositionWord kPositionWords[] = {
    {"Left", TAlignmentPosition::apLeft},          {"Right", TAlignmentPosition::apRight},
    {"Center", TAlignmentPosition::apCenter},      {"Top", TAlignmentPosition::apTop},
    {"Bottom", TAlignmentPosition::apBottom},      {"Middle", TAlignmentPosition::apMiddle},
    {"BaseLine", TAlignmentPosition::apBaseLine},  {"0", TAlignmentPosition::apBaseLine},
    {"xHeight", TAlignmentPosition::apxHeight},    {"CapHeight", TAlignmentPosition::apCapHeight},
    {"WinAscent", TAlignmentPosition::apWinAscent}, {"WinDescent", TAlignmentPosition::apWinDescent},
    {"TypoAscender", TAlignmentPosition::apTypoAscender},
    {"TypoDescender", TAlignmentPosition::apTypoDescender},
};

QString AlignmentPositionToText(TAlignmentPosition aPosition) {
  for (const TPositionWord& w : kPositionWords)
    if (w.Position == aPosition) return QLatin1String(w.Word);
  // Reached for apNone, which has no word; AddToXMLString tests for it before calling.
  return QString();
}

// General format, up to 15 significant digits, "." as separator.
QString NumberText(double aValue) { return QString::number(aValue, 'g', 15); }

// The inverse of the offset parsing in ReadSideXMLProperties. Percentages are held as fractions,
// so 0.5 is written as "50%", while an em offset of 0.25 is written unscaled as "0.25em".
QString AlignmentOffsetToText(TAlignmentOffsetType aType, double aValue) {
  switch (aType) {
    case TAlignmentOffsetType::aotNone: return QString();
    case TAlignmentOffsetType::aotValue: return NumberText(aValue);
    case TAlignmentOffsetType::aotPercentage: return NumberText(aValue * 100) + QLatin1Char('%');
    case TAlignmentOffsetType::aotEm: return NumberText(aValue) + QStringLiteral("em");
  }
  return QString();
}

// Values such as glyph names may hold "<" or "&", which would break the markup if written raw.
QString Escaped(const QString& aText) { return aText.toHtmlEscaped(); }

void AppendXMLLine(QString& aText, const QString& aLine) {
  aText += aLine;
  aText += QLatin1String("\r\n");
}

void AppendValue(QString& aText, const char* aIndent, const char* aName, const QString& aValue) {
  // The three values go into a single arg call, which fills the places in one pass. With chained
  // calls a value that itself contains "%1" would be taken for a place to fill.
  AppendXMLLine(aText, QStringLiteral("%1<%2>%3</%2>").arg(QLatin1String(aIndent), QLatin1String(aName), Escaped(aValue)));
}

}  // namespace

// ---- reading

void TCommonCompositeMember::ReadXMLProperties(const QDomElement& aElement) {
  const QDomNamedNodeMap attributes = aElement.attributes();
  // The id is taken when it is the sole attribute; with a second attribute beside it the member
  // keeps an empty id and cannot be found by one.
  if (attributes.count() == 1 && attributes.item(0).nodeName().compare(QLatin1String("id"), Qt::CaseInsensitive) == 0)
    SetObjectId(attributes.item(0).nodeValue());
  // GlyphMapping and GlyphName may repeat and are collected in file order, which matters because
  // MasterCodePoint prefers the first. For the other elements a repeat replaces the earlier value.
  // XPos and YPos keep the low 16 bits of the number, so 40000 becomes -25536.
  ForEachChildElement(aElement, [this](const QDomElement& e) {
    if (Is(e, "GlyphMapping")) AddGlyphMapping(NodeInteger(e));
    else if (Is(e, "GlyphName")) GlyphNames.append(Trim(GetNodeText(e)));
    else if (Is(e, "TreatAsUppercase")) TreatAsUppercase = TextToBool(GetNodeText(e));
    else if (Is(e, "TreatAsLowercase")) TreatAsLowercase = TextToBool(GetNodeText(e));
    else if (Is(e, "Base")) SetBase(GetNodeText(e));
    else if (Is(e, "Pos")) Pos = GetNodeText(e);
    else if (Is(e, "XPos")) XPos = int16_t(uint16_t(uint32_t(NodeInteger(e))));
    else if (Is(e, "YPos")) YPos = int16_t(uint16_t(uint32_t(NodeInteger(e))));
    else if (Is(e, "XScale")) XScale = NumberOf(e, GetNodeText(e));
    else if (Is(e, "YScale")) YScale = NumberOf(e, GetNodeText(e));
    else if (Is(e, "UseMetrics")) UseMetrics = TextToBool(GetNodeText(e));
    else if (Is(e, "InheritLSB")) InheritLSB = TextToBool(GetNodeText(e));
    else if (Is(e, "InheritRSB")) InheritRSB = TextToBool(GetNodeText(e));
    else Unknown(e, GetName());
  });
}

void TCommonCompositeAlign::ReadSideXMLProperties(const QDomElement& aElement, bool aSource) {
  // The references bind to the source or the destination fields once, so both sides share one
  // parser and cannot drift apart in what they accept.
  TAlignmentMemberType& memberType = aSource ? SourceMemberType : DestMemberType;
  QString& member = aSource ? SourceMember : DestMember;
  TAlignmentPosition& position = aSource ? SourcePosition : DestPosition;
  TAlignmentOffsetType& offsetType = aSource ? SourceOffsetType : DestOffsetType;
  double& offset = aSource ? SourceOffset : DestOffset;
  ForEachChildElement(aElement, [&](const QDomElement& e) {
    if (Is(e, "Member")) {
      member = GetNodeText(e);
      // The type is what makes AddToXMLString write the member back, so it has to be set together
      // with the id.
      memberType = TAlignmentMemberType::amtCompositeGlyphMember;
    } else if (Is(e, "Position")) {
      const QString word = GetNodeText(e);
      // A word that is not in the table leaves the position unchanged, without an error, unlike an
      // unknown element. The word is not trimmed before the comparison.
      for (const TPositionWord& w : kPositionWords)
        if (word.compare(QLatin1String(w.Word), Qt::CaseInsensitive) == 0) {
          position = w.Position;
          break;
        }
    } else if (Is(e, "Offset")) {
      const QString text = GetNodeText(e);
      const qsizetype em = text.indexOf(QLatin1String("em"), 0, Qt::CaseInsensitive);
      const qsizetype percent = text.indexOf(QLatin1Char('%'));
      // A unit counts just at the very end of the text. In "0.5em" the unit starts at 3 and 3 + 2
      // equals the length 5, so 0.5 is parsed as an em offset.
      if (em >= 0 && em + 2 == text.size()) {
        offsetType = TAlignmentOffsetType::aotEm;
        offset = NumberOf(e, text.left(em));
      } else if (percent >= 0 && percent + 1 == text.size()) {
        offsetType = TAlignmentOffsetType::aotPercentage;
        // Stored as a fraction: "50%" gives 0.5, and AlignmentOffsetToText multiplies by 100 again
        // when writing.
        offset = NumberOf(e, text.left(percent)) / 100;
      } else {
        offsetType = TAlignmentOffsetType::aotValue;
        offset = NumberOf(e, text);
      }
    } else {
      Unknown(e, GetName());
    }
  });
}

void TCommonCompositeAlign::ReadXMLProperties(const QDomElement& aElement) {
  // A missing Source or Dest leaves that side at its defaults: no member, no position and no
  // offset.
  ForEachChildElement(aElement, [this](const QDomElement& e) {
    if (Is(e, "Source")) ReadSideXMLProperties(e, true);
    else if (Is(e, "Dest")) ReadSideXMLProperties(e, false);
    else Unknown(e, GetName());
  });
}

void TCommonComposite::ReadXMLProperties(const QDomElement& aElement) {
  // Elements are applied in file order, so Member elements fix the member indices. The side
  // bearing and advance elements also raise a Set flag, which tells a given 0 from an absent
  // element. InheritAdvanceWidth is an accepted second spelling of InheritAW, the one used for
  // writing.
  ForEachChildElement(aElement, [this](const QDomElement& e) {
    if (Is(e, "GlyphMapping")) CodePoint = NodeInteger(e);
    else if (Is(e, "GlyphName")) GlyphName = Trim(GetNodeText(e));
    else if (Is(e, "InheritLSB")) InheritLSB = NodeInteger(e);
    else if (Is(e, "InheritRSB")) InheritRSB = NodeInteger(e);
    else if (Is(e, "InheritSB")) InheritSB = NodeInteger(e);
    else if (Is(e, "InheritAdvanceWidth") || Is(e, "InheritAW")) InheritAW = NodeInteger(e);
    else if (Is(e, "InheritFromGlyphLSB")) InheritFromGlyphLSB = Trim(GetNodeText(e));
    else if (Is(e, "InheritFromGlyphRSB")) InheritFromGlyphRSB = Trim(GetNodeText(e));
    else if (Is(e, "InheritFromGlyphSB")) InheritFromGlyphSB = Trim(GetNodeText(e));
    else if (Is(e, "InheritFromGlyphAW")) InheritFromGlyphAW = Trim(GetNodeText(e));
    else if (Is(e, "LSB")) LSB = NodeInteger(e), SetLSB = true;
    else if (Is(e, "RSB")) RSB = NodeInteger(e), SetRSB = true;
    else if (Is(e, "SB")) SB = NodeInteger(e), SetSB = true;
    else if (Is(e, "AdvanceWidth")) AdvanceWidth = NodeInteger(e), SetAdvanceWidth = true;
    else if (Is(e, "SwapSB")) SwapSB = TextToBool(GetNodeText(e));
    else if (Is(e, "Member")) {
      auto member = std::make_unique<TCommonCompositeMember>();
      // The member is read before it is added. If reading raises, the local pointer frees it and
      // the composite does not hold a half-filled member.
      member->ReadXMLProperties(e);
      Add(std::move(member));
    } else if (Is(e, "AlignHorizontal") || Is(e, "AlignVertical")) {
      // The base class is abstract, and the derived type carries the direction: its GetName
      // supplies the element name for error messages and for writing.
      std::unique_ptr<TCommonCompositeAlign> align;
      if (Is(e, "AlignHorizontal")) align = std::make_unique<TCommonCompositeAlignHorizontal>();
      else align = std::make_unique<TCommonCompositeAlignVertical>();
      align->ReadXMLProperties(e);
      AddAlignment(std::move(align));
    } else {
      Unknown(e, GetName());
    }
  });
}

void TCommonCompositesInstance::LoadFromStream(const QByteArray& aBytes) {
  // Definitions are added one at a time, so an error in the third composite leaves the first two
  // in the store. Call Clear first to replace the contents instead of extending them.
  QDomDocument document = NewXMLDocument();
  QString message;
  int line = 0, column = 0;
  // The parser decodes by the declaration: UTF-8, or ISO-8859-1 in older files.
  if (!SetXMLContent(document, aBytes, &message, &line, &column))
    throw ECompositeDataError(QStringLiteral("line %1, column %2: %3").arg(line).arg(column).arg(message));
  const QDomElement root = document.documentElement();
  // A well-formed document with another root adds nothing and raises nothing. The two levels below
  // are equally lenient and skip unknown elements; strict checking starts inside a Composite.
  if (!Is(root, "Data")) return;
  ForEachChildElement(root, [this](const QDomElement& composites) {
    if (!Is(composites, "Composites")) return;
    ForEachChildElement(composites, [this](const QDomElement& e) {
      if (!Is(e, "Composite")) return;
      // The store passes itself as parent, a plain pointer that the composite does not own.
      auto composite = std::make_unique<TCommonComposite>(this);
      composite->ReadXMLProperties(e);
      Add(std::move(composite));
    });
  });
}

void TCommonCompositesInstance::LoadFromFile(const QString& aFileName) {
  QFile file(aFileName);
  // Raised before anything is parsed, so the store is unchanged when the file cannot be opened.
  if (!file.open(QIODevice::ReadOnly))
    throw EFileStreamError(QStringLiteral("Cannot open file \"%1\". %2").arg(aFileName, file.errorString()));
  LoadFromStream(file.readAll());
}

// ---- writing

void TCommonCompositeMember::AddToXMLString(QString& aText, int32_t aNumber) const {
  // Fields that still hold their default are left out below. Reading restores them because a new
  // member starts from the same defaults, so a changed default in the class also changes the
  // meaning of existing files.
  AppendXMLLine(aText, QStringLiteral("      <%1 id=\"%2\">").arg(GetName()).arg(aNumber));
  // Code points are written in decimal and in list order, so the first one stays first when the
  // file is read again.
  for (int32_t cp : fCodePoints) AppendValue(aText, "        ", "GlyphMapping", QString::number(cp));
  for (const QString& name : GlyphNames) AppendValue(aText, "        ", "GlyphName", name);
  if (TreatAsUppercase) AppendValue(aText, "        ", "TreatAsUppercase", QStringLiteral("TRUE"));
  if (TreatAsLowercase) AppendValue(aText, "        ", "TreatAsLowercase", QStringLiteral("TRUE"));
  if (!fBase.isEmpty()) AppendValue(aText, "        ", "Base", fBase);
  if (!Pos.isEmpty()) AppendValue(aText, "        ", "Pos", Pos);
  if (XPos != 0) AppendValue(aText, "        ", "XPos", QString::number(XPos));
  if (YPos != 0) AppendValue(aText, "        ", "YPos", QString::number(YPos));
  // The exact comparison is enough, since 1.0 is representable and is the initial value. A scale
  // of 0 differs from it and is written.
  if (XScale != 1.0) AppendValue(aText, "        ", "XScale", NumberText(XScale));
  if (YScale != 1.0) AppendValue(aText, "        ", "YScale", NumberText(YScale));
  if (UseMetrics) AppendValue(aText, "        ", "UseMetrics", QStringLiteral("TRUE"));
  if (InheritLSB) AppendValue(aText, "        ", "InheritLSB", QStringLiteral("TRUE"));
  if (InheritRSB) AppendValue(aText, "        ", "InheritRSB", QStringLiteral("TRUE"));
  AppendXMLLine(aText, QStringLiteral("      </%1>").arg(GetName()));
}

void TCommonCompositeAlign::AddToXMLString(QString& aText) const {
  // One writer for both sides, the counterpart of ReadSideXMLProperties. The Source and Dest tags
  // are written even when nothing is set inside them, and such an empty element reads back as the
  // defaults.
  auto side = [&aText](const char* aName, TAlignmentMemberType aType, const QString& aMember,
                       TAlignmentPosition aPosition, TAlignmentOffsetType aOffsetType, double aOffset) {
    AppendXMLLine(aText, QStringLiteral("        <%1>").arg(QLatin1String(aName)));
    if (aType == TAlignmentMemberType::amtCompositeGlyphMember) AppendValue(aText, "          ", "Member", aMember);
    if (aPosition != TAlignmentPosition::apNone)
      AppendValue(aText, "          ", "Position", AlignmentPositionToText(aPosition));
    // The type is tested rather than the number, so a plain offset of 0 is still written as "0"
    // and keeps its type.
    if (aOffsetType != TAlignmentOffsetType::aotNone)
      AppendValue(aText, "          ", "Offset", AlignmentOffsetToText(aOffsetType, aOffset));
    AppendXMLLine(aText, QStringLiteral("        </%1>").arg(QLatin1String(aName)));
  };
  AppendXMLLine(aText, QStringLiteral("      <%1>").arg(GetName()));
  side("Source", SourceMemberType, SourceMember, SourcePosition, SourceOffsetType, SourceOffset);
  side("Dest", DestMemberType, DestMember, DestPosition, DestOffsetType, DestOffset);
  AppendXMLLine(aText, QStringLiteral("      </%1>").arg(GetName()));
}

void TCommonComposite::AddToXMLString(QString& aText) const {
  // Writes the content alone; ToXMLString puts the Composite tags around it, because the opening
  // tag shares its line with the friendly name comment. The tests for values above 0 leave out the
  // default -1, and with it 0.
  if (CodePoint > 0) AppendValue(aText, "      ", "GlyphMapping", QString::number(CodePoint));
  if (!GlyphName.isEmpty()) AppendValue(aText, "      ", "GlyphName", GlyphName);
  if (InheritLSB > 0) AppendValue(aText, "        ", "InheritLSB", QString::number(InheritLSB));
  if (InheritRSB > 0) AppendValue(aText, "        ", "InheritRSB", QString::number(InheritRSB));
  if (InheritSB > 0) AppendValue(aText, "        ", "InheritSB", QString::number(InheritSB));
  if (InheritAW > 0) AppendValue(aText, "        ", "InheritAW", QString::number(InheritAW));
  if (!InheritFromGlyphLSB.isEmpty()) AppendValue(aText, "        ", "InheritFromGlyphLSB", InheritFromGlyphLSB);
  if (!InheritFromGlyphRSB.isEmpty()) AppendValue(aText, "        ", "InheritFromGlyphRSB", InheritFromGlyphRSB);
  if (!InheritFromGlyphSB.isEmpty()) AppendValue(aText, "        ", "InheritFromGlyphSB", InheritFromGlyphSB);
  if (!InheritFromGlyphAW.isEmpty()) AppendValue(aText, "        ", "InheritFromGlyphAW", InheritFromGlyphAW);
  if (LSB != 0) AppendValue(aText, "        ", "LSB", QString::number(LSB));
  if (RSB != 0) AppendValue(aText, "        ", "RSB", QString::number(RSB));
  if (SB != 0) AppendValue(aText, "        ", "SB", QString::number(SB));
  if (AdvanceWidth != 0) AppendValue(aText, "        ", "AdvanceWidth", QString::number(AdvanceWidth));
  if (SwapSB) AppendValue(aText, "        ", "SwapSB", QStringLiteral("TRUE"));
  // Members are numbered from 1 in index order and come before the alignments. Their order must be
  // kept, as a member's index is also that of its component.
  for (size_t i = 0; i < fMembers.size(); ++i) fMembers[i]->AddToXMLString(aText, int32_t(i + 1));
  for (const auto& align : fAlignments) align->AddToXMLString(aText);
}

QString TCommonCompositesInstance::ToXMLString() const {
  QString text;
  // The declaration names UTF-8, but the result is still a QString; whoever stores it has to
  // encode it that way, as SaveToFile does. The header includes the current date, so the same
  // store gives different text on different days.
  AppendXMLLine(text, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
  AppendXMLLine(text, QStringLiteral("  <!-- Copyright (c) 2025-%1 the Quillmark authors -->").arg(QDate::currentDate().year()));
  AppendXMLLine(text, QStringLiteral("  <!-- Composite glyph definitions for anchor based positioning -->"));
  AppendXMLLine(text, QStringLiteral("  <!-- Definitions by the Quillmark authors and the type designers who sent theirs -->"));
  AppendXMLLine(text, QStringLiteral("  <!-- Last updated %1 by %2 -->")
                          .arg(QDate::currentDate().toString(Qt::ISODate), TSystemUtils::AppNameVersion()));
  AppendXMLLine(text, QStringLiteral("  <!-- %1 Defined -->").arg(fItems.size()));
  AppendXMLLine(text, QStringLiteral("<DATA>"));
  AppendXMLLine(text, QStringLiteral("  <Composites>"));
  // Without block data the headings are left out and the definitions themselves are written the
  // same way.
  const bool blocks = UnicodeBlocks && UnicodeBlocks->Count() > 0;
  QString lastBlock;
  for (const auto& item : fItems) {
    if (blocks) {
      QString block;
      // The same limit as in AddToXMLString: a composite that writes no GlyphMapping is listed as
      // unmapped.
      if (item->CodePoint <= 0) {
        block = QStringLiteral("Unmapped Glyphs");
      } else if (const TUnicodeBlock* b = UnicodeBlocks->GetUnicodeBlock(item->CodePoint)) {
        block = b->BlockName;
      }
      // A heading appears when the block differs from that of the previous item. In a store
      // ordered by SortComposites a block's items are adjacent and share one heading; in an
      // unsorted store a heading may repeat.
      if (block != lastBlock) AppendXMLLine(text, QStringLiteral("<!-- \u00B6\u00B6 %1 -->").arg(Escaped(block)));
      lastBlock = block;
    }
    // A friendly name holding "--" would end the comment early.
    QString friendly = item->FriendlyName();
    friendly.replace(QLatin1String("--"), QLatin1String("- -"));
    // The name is an XML comment for human readers. Loading skips it, so it has no effect on the
    // definition.
    AppendXMLLine(text, QStringLiteral("    <%1><!-- %2 -->").arg(TCommonComposite::GetName(), friendly));
    item->AddToXMLString(text);
    AppendXMLLine(text, QStringLiteral("    </%1>").arg(TCommonComposite::GetName()));
  }
  AppendXMLLine(text, QStringLiteral("  </Composites>"));
  AppendXMLLine(text, QStringLiteral("</DATA>"));
  return text;
}

void TCommonCompositesInstance::SaveToFile(const QString& aFileName) const {
  // The whole text is built and encoded before saving begins, so a failure while building it
  // cannot touch the existing file. No byte order mark is added.
  const QByteArray bytes = ToXMLString().toUtf8();
  SaveFileSafely(aFileName, [&bytes](TStream& aStream) { aStream.WriteBuffer(bytes.constData(), bytes.size()); });
}

}  // namespace qm
