#pragma once
// Encapsulated PostScript and Illustrator's PostScript-based data. Nothing
// is run: the structuring comments give the bounding box and the stretch of
// the file that holds the drawing, which the content interpreter reads.
#include <QByteArray>

#include "formats/artwork/artworkreaders.h"

namespace qm {

class TEPSArtworkDocument : public TEPSDocument {
 public:
  void LoadFromFile(const QString& aFileName) override;
  void LoadFromStream(TStream& aStream) override;
  void LoadFromBytes(const QByteArray& aData);

  void Clear();
  QByteArray Header;

 private:
  // Compressed Illustrator data may hold compressed data again; past this
  // depth the reader gives up.
  static constexpr int kMaxNesting = 32;
  void Load(const QByteArray& aData, int aDepth);
};

}  // namespace qm
