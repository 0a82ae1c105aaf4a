/*
 * Prepares the process for each fuzz input, ends it on a fault the target reports, and cuts the
 * input into blocks and glyphs behind a read position that moves only forward.
 */
#include "fuzzsupport.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/unitwarningcollector.h"
#include "fontmanager/fontmodel.install.h"
#include "geometry/outlinecontours.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/outlinemetrics.h"
#include "variations/variations.masters.h"

namespace qmfuzz {

void Begin() {
  // QCoreApplication keeps references to argc and argv, so both must outlive it; statics do.
  static int argc = 1;
  static char name[] = "fuzz";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);  // lives as long as the process
  qm::InstallFontModel();  // once: later calls return at once
  qm::TWarningCollector::Clear();
}

void Fail(const char* aWhat) {
  std::fprintf(stderr, "fuzz target fault: %s\n", aWhat);
  std::fflush(stderr);
  std::abort();
}

QByteArray Input::Block(size_t aMax) {
  // The braced list is evaluated left to right, so Word() takes the two length bytes before Left()
  // is measured. A length of 10 with 4 bytes after it gives a block of 4.
  const size_t length = std::min<size_t>({Word(), aMax, Left()});
  QByteArray block(reinterpret_cast<const char*>(fData + fPos), qsizetype(length));
  fPos += length;
  return block;
}

QByteArray Input::Rest() {
  QByteArray rest(reinterpret_cast<const char*>(fData + fPos), qsizetype(Left()));
  fPos = fSize;
  return rest;
}

void MakeGlyphs(qm::TFontContainer& aFont, Input& aInput) {
  aFont.GlobalMetrics().fUnitsPerEm = 1000;
  qm::TFontMaster* master = aFont.FontMasters().AddDefault();
  // Gives 1 to 64 glyphs. A used-up input reads as zeros: one glyph, advance 0, no contour.
  const int count = 1 + aInput.Byte() % 64;
  aFont.BeginUpdate();
  for (int i = 0; i < count; ++i) aFont.AddGlyph()->SetName(QStringLiteral("g%1").arg(i));
  aFont.EndUpdate();
  for (int i = 0; i < count; ++i) {
    qm::TGlyphLayerMaster* layer = aFont.Items(i)->Layers().ForceMaster(master, false);
    const int points = aInput.Byte() % 16;
    layer->Metrics().InitAW(aInput.Word() % 4096);
    if (points == 0) continue;
    auto contour = std::make_unique<qm::TContour>(qm::TBezierCurve::bcQuadraticTTF);
    for (int p = 0; p < points; ++p) {
      const int16_t x = int16_t(aInput.Word()), y = int16_t(aInput.Word());
      // The low bit of the x word is the point's flag and the rest its coordinate: 7 gives x 3 and
      // false, 8 gives x 4 and true.
      contour->AddNewPointDouble(x >> 1, y, (x & 1) == 0);
    }
    contour->SetClosed(true);
    layer->Outline().Elements().AddPath(std::move(contour));
  }
}

}  // namespace qmfuzz
