/*
 * Turns a named blob held in a memory stream into its stored form and back. Writing puts a length
 * byte and a padded header before the blob; reading checks both, drops them and keeps the rest.
 * Both ReadData overloads end in the stream version, which leaves the held stream rewound.
 */
#include "fontdata/bvcresourceinline.h"

namespace qm {

TbvcResourceInline::TbvcResourceInline(const QString& aName) : fName(aName) {
  fResource.OnChange = [this] { Changed(); };
}

void TbvcResourceInline::SetResource(TbvcResource& aResource) {
  TMemoryStream& source = aResource.MemoryStream;
  const QByteArray bytes = source.Bytes();
  Stream().WriteBuffer(bytes.constData(), bytes.size());
}

void TbvcResourceInline::ReadData(TStream& aStream) {
  aStream.SetPosition(0);
  const int64_t size = aStream.Size();
  // Clearing comes before the checks, so data that is refused leaves the held stream empty, not
  // with its former contents.
  Stream().Clear();
  auto corrupt = [&](const char* aWhy) {
    RaiseError(QStringLiteral("Corrupt resource data in %1: %2.").arg(fName, QLatin1String(aWhy)));
  };
  if (size <= 0) corrupt("no data");
  uint8_t headerLength = 0;
  aStream.ReadBuffer(&headerLength, 1);
  if (size < 1 + int64_t(headerLength)) corrupt("shorter than its header");
  QByteArray header(headerLength, '\0');
  aStream.ReadBuffer(header.data(), headerLength);
  if (!header.contains("Brightvale")) corrupt("unknown header");
  const int64_t rest = size - 1 - headerLength;
  if (rest > 0) Stream().CopyFrom(aStream, rest);
  Stream().SetPosition(0);
}

void TbvcResourceInline::ReadData(const char* aData, int aSize) {
  TBytesViewStream stream(aData, aSize);
  ReadData(stream);
}

void TbvcResourceInline::WriteData(TStream& aStream) {
  // A long component name is cut, never the maker's name the reader looks for.
  const QByteArray maker = " v1.0 Brightvale";
  // The suffix takes 16 of the 63 characters, so at most 47 of the name survive; a shorter name is
  // padded with blanks.
  const QByteArray header =
      (fName.toLatin1().left(cHeaderLength - maker.size()) + maker).leftJustified(cHeaderLength, ' ');
  const uint8_t length = cHeaderLength;
  aStream.WriteBuffer(&length, 1);
  aStream.WriteBuffer(header.constData(), header.size());
  const QByteArray& bytes = Stream().Bytes();
  aStream.WriteBuffer(bytes.constData(), bytes.size());
}

}  // namespace qm
