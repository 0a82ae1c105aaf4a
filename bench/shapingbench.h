#pragma once
// The fixture of the shaping benchmarks: one font opened through the sfnt
// import (GDEF, GSUB and GPOS read into the document's feature set) and the
// same file in libharfbuzz, with lines of text both shape.
#include <benchmark/benchmark.h>
#include <hb.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

#include "benchfontmodel.h"
#include "benchtools.h"
#include "document/fontcontainer.h"
#include "layout/featureset.h"
#include "shaping/shaping.glyphrun.h"
#include "tables/opentypeimporter.h"

namespace qmbench {

class TShapingFixture {
 public:
  // Nothing is opened without lines; Valid() tells whether the font was read.
  TShapingFixture(const QString& aFont, QStringList aLines) : Lines(std::move(aLines)) {
    InitFontModel();
    if (Lines.isEmpty()) return;
    QFile file(aFont);
    if (!file.open(QIODevice::ReadOnly)) return;
    fFontBytes = file.readAll();
    Font = std::make_unique<qm::TFontContainer>();
    qm::TOpenTypeImporter importer(*Font);
    importer.ImportFromFile(aFont);
    hb_blob_t* blob = hb_blob_create(fFontBytes.constData(), unsigned(fFontBytes.size()), HB_MEMORY_MODE_READONLY,
                                     nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    fHBFont = hb_font_create(face);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    fBuffer = hb_buffer_create();
  }
  ~TShapingFixture() {
    if (fBuffer) hb_buffer_destroy(fBuffer);
    if (fHBFont) hb_font_destroy(fHBFont);
  }
  TShapingFixture(const TShapingFixture&) = delete;
  TShapingFixture& operator=(const TShapingFixture&) = delete;

  bool Valid() const { return Font && Font->Count() > 0 && !Lines.isEmpty(); }

  // Every line through a run in layout mode, each segment through the
  // feature set, as the OpenType designer's preview shapes it.
  int64_t ShapeOurs() {
    int64_t glyphs = 0;
    for (const QString& line : Lines) {
      qm::TGlyphRun run(Font.get());
      run.AddText(line, nullptr, nullptr);
      run.Prepare(0);
      for (int s = 0; s < run.Count(); ++s) {
        qm::TOpenTypeFeatureTagRecList tags;
        qm::TScriptSegment* segment = run.Items(s);
        Font->FeatureSet().ApplyToRun(segment, tags, 0, true);
        glyphs += segment->Count();
      }
    }
    return glyphs;
  }

  int64_t ShapeHarfBuzz() {
    int64_t glyphs = 0;
    for (const QString& line : Lines) {
      hb_buffer_clear_contents(fBuffer);
      hb_buffer_add_utf16(fBuffer, reinterpret_cast<const uint16_t*>(line.utf16()), int(line.size()), 0,
                          int(line.size()));
      hb_buffer_guess_segment_properties(fBuffer);
      hb_shape(fHBFont, fBuffer, nullptr, 0);
      glyphs += hb_buffer_get_length(fBuffer);
    }
    return glyphs;
  }

  QStringList Lines;
  std::unique_ptr<qm::TFontContainer> Font;

 private:
  QByteArray fFontBytes;  // libharfbuzz's blob reads it in place
  hb_font_t* fHBFont = nullptr;
  hb_buffer_t* fBuffer = nullptr;
};

}  // namespace qmbench
