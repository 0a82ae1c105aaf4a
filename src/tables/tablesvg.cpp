/*
 * Reads and writes glyph pictures stored as SVG text, and cuts the picture of one glyph out of a
 * document that several glyphs share. Loading checks each record against the table size and keeps
 * plain bytes in SVGDocuments; saving compresses them again. The extractor parses such bytes into
 * a tree, numbers the elements in document order once, and answers later requests from those
 * numbers without parsing again. AddDocument uses the same parser and serializer to stamp the root
 * id that an extractor looks up.
 */
#include "tables/tablesvg.h"

#include <QXmlStreamReader>

#include <zlib.h>

#include <algorithm>
#include <map>

#include "fontdata/fontdata.streams.h"
#include "foundation/utils.format.h"

namespace qm {

// ---------------------------------------------------------------------------
// gzip

QByteArray GzipDecompress(const QByteArray& aData, int64_t aLimit, int64_t* aProduced) {
  // The output grows in chunks until zlib reports the end of the member, so the result never
  // depends on a size promised by the data. aProduced is also filled in when the data is damaged
  // or too long, just before the exception leaves.
  z_stream zs{};
  // Adding 16 to the window bits makes zlib expect a gzip header and trailer, so a bare zlib or
  // deflate stream fails as damaged.
  if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK) RaiseFontException(QStringLiteral("zlib could not be initialised"));
  // Releases the inflate state on every way out, including the exceptions raised inside the loop.
  struct TEnd {
    z_stream& S;
    ~TEnd() { inflateEnd(&S); }
  } end{zs};
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(aData.constData()));
  zs.avail_in = uInt(aData.size());
  QByteArray out;
  int64_t produced = 0;
  const auto report = [&] {
    if (aProduced) *aProduced = produced;
  };
  for (;;) {
    // Never more room than the limit leaves; at the limit one probe byte
    // tells whether the data wants to go on.
    constexpr int64_t kChunk = 64 * 1024;
    // With a limit of 100000 the rounds offer 65536 bytes, then 34464 if the first was filled,
    // then 0, which switches to the probe byte.
    const int64_t room = std::min<int64_t>(kChunk, aLimit - produced);
    unsigned char probe = 0;
    if (room > 0) {
      out.resize(qsizetype(produced + room));
      // The write pointer is set anew in each round because the resize may have moved the buffer.
      zs.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
      zs.avail_out = uInt(room);
    } else {
      zs.next_out = &probe;
      zs.avail_out = 1;
    }
    const uInt before = zs.avail_out;
    const int result = inflate(&zs, Z_NO_FLUSH);
    const int64_t made = int64_t(before - zs.avail_out);
    produced += made;
    // A byte landing in the probe proves there is more than aLimit. Output of exactly aLimit bytes
    // makes nothing here and lets zlib go on to check the trailer and report the end.
    if (room <= 0 && made > 0) {
      report();
      RaiseFontExceptionFmt(QStringLiteral("The gzip data inflates to more than %d bytes"), {aLimit});
    }
    if (result == Z_STREAM_END) break;
    // Input that stops early ends here too: with nothing left to read or write zlib answers
    // Z_BUF_ERROR, so the loop cannot spin.
    if (result != Z_OK) {
      report();
      RaiseFontException(QStringLiteral("The gzip data is damaged"));
    }
  }
  // Cuts off the part of the last chunk that was offered but not filled.
  out.resize(qsizetype(produced));
  report();
  return out;
}

QByteArray GzipCompress(const QByteArray& aData) {
  z_stream zs{};
  if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    RaiseFontException(QStringLiteral("zlib could not be initialised"));
  // deflateBound gives the worst case for this input, so a single deflate call with Z_FINISH can
  // complete and no output loop is needed.
  QByteArray out(qsizetype(deflateBound(&zs, uLong(aData.size())) + 32), Qt::Uninitialized);
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(aData.constData()));
  zs.avail_in = uInt(aData.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = uInt(out.size());
  const int result = deflate(&zs, Z_FINISH);
  out.resize(qsizetype(zs.total_out));
  // The state is freed before the result is tested, so the exception below does not leak it.
  deflateEnd(&zs);
  if (result != Z_STREAM_END) RaiseFontException(QStringLiteral("The SVG document could not be compressed"));
  return out;
}

// ---------------------------------------------------------------------------
// The document tree

struct TSVGGlyphExtractor::TNode {
  // Kind decides which fields count: an element uses Name, Attributes and Children, the other
  // three kinds only Text. Each node owns its children, so dropping the root frees the whole tree.
  enum class TKind : uint8_t { Element, Text, CData, Comment };
  TKind Kind = TKind::Element;
  QString Name;  // qualified, as written
  QVector<QPair<QString, QString>> Attributes;
  QString Text;
  std::vector<std::unique_ptr<TNode>> Children;

  QString Attribute(const QString& aName, bool& aFound) const {
    for (const auto& a : Attributes)
      if (a.first == aName) {
        aFound = true;
        return a.second;
      }
    aFound = false;
    return {};
  }
  void SetAttribute(const QString& aName, const QString& aValue) {
    for (auto& a : Attributes)
      if (a.first == aName) {
        a.second = aValue;
        return;
      }
    Attributes.append({aName, aValue});
  }
};

namespace {

using TNode = TSVGGlyphExtractor::TNode;

// The part after the prefix, so "xlink:href" and "href" both give "href". Prefixes are not
// resolved to namespaces.
QString LocalName(const QString& aName) {
  const qsizetype colon = aName.indexOf(QLatin1Char(':'));
  return colon < 0 ? aName : aName.mid(colon + 1);
}

QString EscapeText(const QString& aText) {
  QString s = aText;
  s.replace(QLatin1Char('&'), QLatin1String("&amp;"));
  s.replace(QLatin1Char('<'), QLatin1String("&lt;"));
  s.replace(QLatin1Char('>'), QLatin1String("&gt;"));
  return s;
}

// Values are written between double quotes, so the double quote must be escaped and a single quote
// may stay. The ampersand is replaced first; otherwise the ampersands of the new entities would be
// escaped again.
QString EscapeAttribute(const QString& aText) {
  QString s = aText;
  s.replace(QLatin1Char('&'), QLatin1String("&amp;"));
  s.replace(QLatin1Char('<'), QLatin1String("&lt;"));
  s.replace(QLatin1Char('"'), QLatin1String("&quot;"));
  return s;
}

// aSkip: an attribute name left out (exactly as written).
void Serialize(const TNode& aNode, QString& aOut, const QString& aSkip = QString()) {
  // Text is escaped again because the reader delivered it decoded; CDATA and comments go out as
  // they came, since escapes are not decoded inside them.
  switch (aNode.Kind) {
    case TNode::TKind::Text: aOut += EscapeText(aNode.Text); return;
    case TNode::TKind::CData: aOut += QLatin1String("<![CDATA[") + aNode.Text + QLatin1String("]]>"); return;
    case TNode::TKind::Comment: aOut += QLatin1String("<!--") + aNode.Text + QLatin1String("-->"); return;
    case TNode::TKind::Element: break;
  }
  aOut += QLatin1Char('<') + aNode.Name;
  for (const auto& a : aNode.Attributes)
    if (aSkip.isEmpty() || a.first != aSkip)
      aOut += QLatin1Char(' ') + a.first + QLatin1String("=\"") + EscapeAttribute(a.second) + QLatin1Char('"');
  if (aNode.Children.empty()) {
    aOut += QLatin1String("/>");
    return;
  }
  aOut += QLatin1Char('>');
  // aSkip is not handed down, so only the outermost element loses the attribute and descendants
  // keep their ids, which references may need.
  for (const auto& child : aNode.Children) Serialize(*child, aOut);
  aOut += QLatin1String("</") + aNode.Name + QLatin1Char('>');
}

// The element tree of a document; null with the reason when it does not
// parse, declares a document type or nests too deep.
std::unique_ptr<TNode> ParseSVG(const QByteArray& aBytes, QString& aError) {
  QXmlStreamReader reader(aBytes);
  // With namespace processing off, xmlns declarations arrive as ordinary attributes and survive
  // serialization, and a prefix without a declaration is no error. GlyphDocument relies on finding
  // them among the root's attributes.
  reader.setNamespaceProcessing(false);
  std::unique_ptr<TNode> root;
  std::vector<TNode*> open;
  while (!reader.atEnd()) {
    const QXmlStreamReader::TokenType token = reader.readNext();
    switch (token) {
      case QXmlStreamReader::DTD:
        aError = QStringLiteral("Document type declarations are not accepted");
        return nullptr;
      case QXmlStreamReader::EntityReference:
        aError = QStringLiteral("Entity references are not accepted");
        return nullptr;
      case QXmlStreamReader::StartElement: {
        // Level 256 is still accepted and level 257 refused. The limit also bounds the recursion
        // of Serialize, Index and the tree's destruction.
        if (int(open.size()) >= kMaxSVGNesting) {
          aError = Format(QStringLiteral("Elements nest deeper than %d"), {kMaxSVGNesting});
          return nullptr;
        }
        auto node = std::make_unique<TNode>();
        node->Name = reader.qualifiedName().toString();
        for (const QXmlStreamAttribute& a : reader.attributes())
          node->Attributes.append({a.qualifiedName().toString(), a.value().toString()});
        // The plain pointer is taken before ownership moves into the tree. It stays valid because
        // the nodes live on the heap, whatever the Children vectors do.
        TNode* raw = node.get();
        if (open.empty()) {
          if (root) {
            aError = QStringLiteral("More than one root element");
            return nullptr;
          }
          root = std::move(node);
        } else {
          open.back()->Children.push_back(std::move(node));
        }
        open.push_back(raw);
        break;
      }
      case QXmlStreamReader::EndElement:
        if (!open.empty()) open.pop_back();
        break;
      case QXmlStreamReader::Characters:
        // Text outside the root is dropped, as are comments there; the XML declaration and
        // processing instructions fall to the default case and are not kept either.
        if (!open.empty()) {
          auto node = std::make_unique<TNode>();
          node->Kind = reader.isCDATA() ? TNode::TKind::CData : TNode::TKind::Text;
          node->Text = reader.text().toString();
          open.back()->Children.push_back(std::move(node));
        }
        break;
      case QXmlStreamReader::Comment:
        if (!open.empty()) {
          auto node = std::make_unique<TNode>();
          node->Kind = TNode::TKind::Comment;
          node->Text = reader.text().toString();
          open.back()->Children.push_back(std::move(node));
        }
        break;
      default: break;
    }
  }
  // The reader also stops at an error, so a tree built up to that point is discarded instead of
  // being returned incomplete.
  if (reader.hasError()) {
    aError = reader.errorString();
    return nullptr;
  }
  if (!root) aError = QStringLiteral("No root element");
  return root;
}

// The ids an attribute value references: "#id" of an href, and every url(#id).
void CollectReferences(const QPair<QString, QString>& aAttribute, QStringList& aIds) {
  const QString& value = aAttribute.second;
  if (LocalName(aAttribute.first).compare(QLatin1String("href"), Qt::CaseInsensitive) == 0 &&
      value.startsWith(QLatin1Char('#')))
    aIds << value.mid(1);
  // For "url(#a)" the match is at 0 and the bracket at 6, so the two characters from 4 on give
  // "#a" and the id "a". Blanks and one pair of matching quotes are removed first, and a target
  // that does not start with # is passed over.
  qsizetype from = 0;
  for (;;) {
    const qsizetype at = value.indexOf(QLatin1String("url("), from, Qt::CaseInsensitive);
    if (at < 0) break;
    const qsizetype close = value.indexOf(QLatin1Char(')'), at + 4);
    if (close < 0) break;
    QString content = value.mid(at + 4, close - at - 4).trimmed();
    // The size test keeps front and back off an empty string and stops a lone quote from counting
    // as its own partner.
    if (content.size() >= 2 && (content.front() == QLatin1Char('"') || content.front() == QLatin1Char('\'')) &&
        content.back() == content.front())
      content = content.mid(1, content.size() - 2);
    if (content.startsWith(QLatin1Char('#'))) aIds << content.mid(1);
    from = close + 1;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// TSVGGlyphExtractor

TSVGGlyphExtractor::TSVGGlyphExtractor(const QByteArray& aDocument) {
  fRoot = ParseSVG(aDocument, fParseError);
  fParsed = fRoot != nullptr;
  if (fParsed) Index(fRoot.get());
}

TSVGGlyphExtractor::~TSVGGlyphExtractor() = default;

// Numbers elements in preorder, so a subtree is one unbroken run from its own number to its fEnd,
// and InSubtree needs just two comparisons. A root holding a, which holds b, followed by c, gets
// the numbers 0 to 3 and fEnd 3, 2, 2, 3.
void TSVGGlyphExtractor::Index(TNode* aElement) {
  const int32_t index = int32_t(fElements.size());
  fElements.push_back(aElement);
  fEnd.push_back(index);
  bool found = false;
  const QString id = aElement->Attribute(QStringLiteral("id"), found);
  // When an id occurs twice, the first element in document order keeps it.
  if (found && !fIds.contains(id)) fIds.insert(id, index);
  for (const auto& child : aElement->Children)
    if (child->Kind == TNode::TKind::Element) Index(child.get());
  // The entry pushed above was a placeholder; the last number of the subtree is known only after
  // the children are indexed.
  fEnd[size_t(index)] = int32_t(fElements.size()) - 1;
}

bool TSVGGlyphExtractor::GlyphDocument(int32_t aGlyphID, TStream& aOutput) {
  if (!fParsed) return false;
  const auto it = fIds.constFind(QStringLiteral("glyph") + QString::number(aGlyphID));
  if (it == fIds.constEnd()) return false;
  const int32_t g = it.value();
  const QString idName = QStringLiteral("id");
  QString text;
  // The root itself is the glyph, so the whole document is the answer, without the root's id.
  if (g == 0) {
    Serialize(*fRoot, text, idName);
  } else {
    const int32_t count = int32_t(fElements.size());
    std::vector<bool> marked(size_t(count), false);
    // Style elements outside the glyph are taken whether or not anything refers to them, since
    // their rules may apply to it. Those inside travel with the glyph.
    for (int32_t i = 1; i < count; ++i)
      if (!InSubtree(i, g) && LocalName(fElements[size_t(i)]->Name).compare(QLatin1String("style"), Qt::CaseInsensitive) == 0)
        marked[size_t(i)] = true;
    // Follows references transitively: a gradient found from the glyph is queued and its own
    // subtree scanned for further ones. Marking before queueing makes cycles end.
    std::vector<int32_t> work{g};
    while (!work.empty()) {
      const int32_t e = work.back();
      work.pop_back();
      QStringList ids;
      for (int32_t j = e; j <= fEnd[size_t(e)]; ++j)
        for (const auto& a : fElements[size_t(j)]->Attributes) CollectReferences(a, ids);
      for (const QString& id : ids) {
        const int32_t r = fIds.value(id, -1);
        // Skips unknown ids, the root, elements already marked and those inside the glyph. An
        // ancestor of the glyph is skipped as well, because copying it would bring in the glyph a
        // second time.
        if (r <= 0 || marked[size_t(r)] || InSubtree(r, g) || InSubtree(g, r)) continue;
        marked[size_t(r)] = true;
        work.push_back(r);
      }
    }
    QString defs;
    int32_t takenEnd = 0;
    for (int32_t i = 1; i < count; ++i)
      if (marked[size_t(i)] && i > takenEnd) {
        Serialize(*fElements[size_t(i)], defs);
        takenEnd = fEnd[size_t(i)];
      }
    QString body;
    if (!defs.isEmpty()) body = QLatin1String("<defs>") + defs + QLatin1String("</defs>");
    Serialize(*fElements[size_t(g)], body, idName);

    text = QLatin1Char('<') + fRoot->Name;
    bool hasXmlns = false, hasXlink = false;
    for (const auto& a : fRoot->Attributes) {
      hasXmlns = hasXmlns || a.first == QLatin1String("xmlns");
      hasXlink = hasXlink || a.first == QLatin1String("xmlns:xlink");
      if (a.first.compare(idName, Qt::CaseInsensitive) == 0) continue;
      text += QLatin1Char(' ') + a.first + QLatin1String("=\"") + EscapeAttribute(a.second) + QLatin1Char('"');
    }
    // The standalone document needs its namespaces declared on its new root. The xlink one is
    // added when the prefix occurs in the body, as its declaration may have stood on an element
    // that was not copied.
    if (!hasXmlns) text += QLatin1String(" xmlns=\"http://www.w3.org/2000/svg\"");
    if (!hasXlink && body.contains(QLatin1String("xlink:"), Qt::CaseInsensitive))
      text += QLatin1String(" xmlns:xlink=\"http://www.w3.org/1999/xlink\"");
    text += QLatin1Char('>') + body + QLatin1String("</") + fRoot->Name + QLatin1Char('>');
  }
  const QByteArray bytes = text.toUtf8();
  aOutput.WriteBuffer(bytes.constData(), bytes.size());
  return true;
}

// ---------------------------------------------------------------------------
// TTableSVG

TTableSVG::TTableSVG(const TTag& aTableTag) : TFontTable(aTableTag) { CheckTableTag("TTableSVG", aTableTag, "SVG "); }

void TTableSVG::LoadFromStream(TStream& aStream) {
  Clear();
  const int64_t start = aStream.Position();
  const int64_t size = aStream.Size() - start;
  fVersion = ReadUInt16BE(aStream);
  if (fVersion != 0) RaiseFontExceptionFmt(QStringLiteral("Unknown SVG table version (%d)"), {int32_t(fVersion)});
  const uint32_t listOffset = ReadUInt32BE(aStream);
  // Sums are made in 64 bits, so a large 32-bit offset cannot wrap round and pass the test.
  if (int64_t(listOffset) + 2 > size) RaiseFontException(QStringLiteral("The SVG document list lies outside the table"));
  aStream.SetPosition(start + listOffset);
  const uint16_t count = ReadUInt16BE(aStream);
  // A record takes 12 bytes: two 16-bit glyph ids, then a 32-bit offset and length. One record
  // with the list at 10 needs a table of at least 24 bytes.
  if (int64_t(listOffset) + 2 + 12 * int64_t(count) > size)
    RaiseFontException(QStringLiteral("The SVG document records run past the table"));
  const int64_t list = start + listOffset;
  std::map<std::pair<uint32_t, uint32_t>, int32_t> seen;
  SVGDocuments.reserve(count);
  for (int32_t i = 0; i < count; ++i) {
    aStream.SetPosition(list + 2 + 12 * int64_t(i));
    TSVGDocument document;
    document.StartGlyphID = ReadUInt16BE(aStream);
    document.EndGlyphID = ReadUInt16BE(aStream);
    const uint32_t offset = ReadUInt32BE(aStream);
    const uint32_t length = ReadUInt32BE(aStream);
    if (int64_t(listOffset) + offset + length > size)
      RaiseFontExceptionFmt(QStringLiteral("The SVG document of record %d lies outside the table"), {i});
    // Records that share one document share its inflated bytes.
    const auto shared = seen.find({offset, length});
    if (shared != seen.end()) {
      document.Document = SVGDocuments[size_t(shared->second)].Document;
      document.SharedWith = shared->second;
      SVGDocuments.push_back(std::move(document));
      continue;
    }
    // Each record adds exactly one entry, so i is also its position in SVGDocuments. Sharing needs
    // both offset and length to be equal.
    seen[{offset, length}] = i;
    aStream.SetPosition(list + offset);
    QByteArray bytes(qsizetype(length), Qt::Uninitialized);
    aStream.ReadBuffer(bytes.data(), length);
    if (bytes.size() >= 3 && uint8_t(bytes[0]) == 0x1F && uint8_t(bytes[1]) == 0x8B && uint8_t(bytes[2]) == 0x08) {
      // The size the gzip trailer declares (modulo 4 GiB), and never more than the global cap.
      int64_t declared = kMaxSVGDocumentSize;
      // A gzip member has at least 10 bytes of header and 8 of trailer; anything shorter has no
      // size to read and keeps the global cap. The size is little-endian: 00 10 00 00 means 4096.
      if (bytes.size() >= 18) {
        const auto* t = reinterpret_cast<const uint8_t*>(bytes.constData() + bytes.size() - 4);
        declared = int64_t(t[0]) | int64_t(t[1]) << 8 | int64_t(t[2]) << 16 | int64_t(t[3]) << 24;
      }
      document.Document = GzipDecompress(bytes, std::min(declared, kMaxSVGDocumentSize));
    } else {
      document.Document = bytes;
    }
    SVGDocuments.push_back(std::move(document));
  }
}

void TTableSVG::SaveToStream(TStream& aStream) const {
  fVersion = 0;
  const int64_t start = aStream.Position();
  WriteUInt16BE(aStream, 0);
  // The list follows the header directly: 2 bytes of version, 4 of this offset and 4 reserved make
  // 10.
  WriteUInt32BE(aStream, 10);
  WriteUInt32BE(aStream, 0);
  WriteUInt16BE(aStream, uint16_t(SVGDocuments.size()));
  std::vector<QByteArray> compressed;
  compressed.reserve(SVGDocuments.size());
  // All documents are compressed before the first record is written, because the records hold the
  // compressed sizes.
  for (const TSVGDocument& d : SVGDocuments) compressed.push_back(GzipCompress(d.Document));
  // Offsets count from the start of the list, as in loading. With two records the first document
  // begins at 2 + 24 = 26.
  uint32_t offset = 2 + 12 * uint32_t(SVGDocuments.size());
  for (size_t i = 0; i < SVGDocuments.size(); ++i) {
    WriteUInt16BE(aStream, SVGDocuments[i].StartGlyphID);
    WriteUInt16BE(aStream, SVGDocuments[i].EndGlyphID);
    WriteUInt32BE(aStream, offset);
    WriteUInt32BE(aStream, uint32_t(compressed[i].size()));
    offset += uint32_t(compressed[i].size());
  }
  for (const QByteArray& c : compressed) aStream.WriteBuffer(c.constData(), c.size());
  (void)start;
}

void TTableSVG::AddDocument(int32_t aGlyphIndex, const TMemoryStream& aColorSVGDocument) {
  TSVGDocument document;
  document.StartGlyphID = uint16_t(aGlyphIndex);
  document.EndGlyphID = uint16_t(aGlyphIndex);
  QString error;
  if (std::unique_ptr<TNode> root = ParseSVG(aColorSVGDocument.Bytes(), error)) {
    root->SetAttribute(QStringLiteral("id"), QStringLiteral("glyph") + QString::number(aGlyphIndex));
    QString text;
    Serialize(*root, text);
    document.Document = text.toUtf8();
  } else {
    document.Document = aColorSVGDocument.Bytes();
  }
  SVGDocuments.push_back(std::move(document));
}

}  // namespace qm
