#pragma once
// PDF files and PDF clipboard data, read through qpdf as far as the first
// page needs: its box (inherited from the page tree when the page has none),
// its decoded contents and Illustrator's private data. Encrypted documents
// are not read.
#include <QByteArray>

#include "formats/artwork/artworkreaders.h"

namespace qm {

class TPDFArtworkDocument : public TPSDocument {
 public:
  void LoadFromFile(const QString& aFileName) override;
  void LoadFromStream(TStream& aStream) override;
  // Data without a PDF header, damaged beyond qpdf's repair, or encrypted
  // leaves the box invalid; hostile structure raises EArtworkError.
  void LoadFromBytes(const QByteArray& aData);

  void Clear();
  QByteArray Header;
};

// Every stream of the data inflated without keeping its output, layers of
// compression within compression followed: raises EArtworkError when one
// would expand beyond aCap. qpdf inflates what it needs in full, so the
// check comes first.
void CheckInflatedSizes(const QByteArray& aData, int64_t aCap);

}  // namespace qm
