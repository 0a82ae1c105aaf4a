#pragma once
// The 'SVG ' table: SVG documents, each serving a range of glyph ids, kept
// uncompressed in memory and written gzip-compressed; the extractor that
// cuts one glyph's standalone document out of a document shared by many.
// The text routines of colour documents (palette references, CSS colours)
// are fontdata/svgcolortext's.
//
// Documents are parsed with QXmlStreamReader: document type declarations
// (and with them entity declarations) are refused, and elements nest at
// most kMaxSVGNesting deep. Gzip data inflates to its declared size at
// most, and never past kMaxSVGDocumentSize.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVector>

#include <cstdint>
#include <memory>
#include <vector>

#include "fontdata/tablebase.h"
#include "fontdata/svgcolortext.h"
#include "fontdata/utils.colors.h"
#include "foundation/classes.streams.h"

namespace qm {

constexpr int kMaxSVGNesting = 256;
constexpr int64_t kMaxSVGDocumentSize = int64_t(64) << 20;

// Inflates a gzip member. More output than aLimit raises FontException
// without inflating further; aProduced (when given) receives the bytes made.
QByteArray GzipDecompress(const QByteArray& aData, int64_t aLimit, int64_t* aProduced = nullptr);
// Gzip at zlib's maximum level.
QByteArray GzipCompress(const QByteArray& aData);

struct TSVGDocument {
  uint16_t StartGlyphID = 0;
  uint16_t EndGlyphID = 0;
  QByteArray Document;  // uncompressed
  // The record whose document this one shares in the file (-1: its own).
  int32_t SharedWith = -1;
};

class TTableSVG : public TFontTable {
 public:
  explicit TTableSVG(const TTag& aTableTag = "SVG ");

  // Version 0; another raises FontException "Unknown SVG table version
  // (%d)". Records and documents must lie inside the table; a document that
  // records share is inflated once.
  void LoadFromStream(TStream& aStream) override;
  // Every document compressed, none shared.
  void SaveToStream(TStream& aStream) const override;
  bool IsEmpty() const override { return SVGDocuments.empty(); }
  void Clear() { SVGDocuments.clear(); }

  // One document for one glyph, its root's id set to "glyph<index>"; the
  // bytes unchanged when they do not parse.
  void AddDocument(int32_t aGlyphIndex, const TMemoryStream& aColorSVGDocument);

  uint16_t Version() const { return fVersion; }
  std::vector<TSVGDocument> SVGDocuments;

 private:
  mutable uint16_t fVersion = 0;
};

// A parsed document and the index of its elements.
class TSVGGlyphExtractor {
 public:
  explicit TSVGGlyphExtractor(const QByteArray& aDocument);
  ~TSVGGlyphExtractor();
  TSVGGlyphExtractor(const TSVGGlyphExtractor&) = delete;
  TSVGGlyphExtractor& operator=(const TSVGGlyphExtractor&) = delete;

  // The document parsed and has a root element.
  bool Parsed() const { return fParsed; }
  // Why the document did not parse (empty when it did).
  const QString& ParseError() const { return fParseError; }
  // The standalone document of the element "glyph<id>" with the styles and
  // the elements it references (as UTF-8, without byte-order mark); false,
  // writing nothing, when there is no such element.
  bool GlyphDocument(int32_t aGlyphID, TStream& aOutput);

  struct TNode;

 private:
  void Index(TNode* aElement);
  bool InSubtree(int32_t aElement, int32_t aRoot) const { return aRoot <= aElement && aElement <= fEnd[size_t(aRoot)]; }

  std::unique_ptr<TNode> fRoot;
  bool fParsed = false;
  QString fParseError;
  std::vector<TNode*> fElements;
  std::vector<int32_t> fEnd;
  QHash<QString, int32_t> fIds;
};

}  // namespace qm
