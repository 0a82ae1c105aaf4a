/*
 * Turns artwork files into outline contours and adds them to the layers an action visits. Prepare
 * runs first and settles the trace settings for raster files, because the later steps only look
 * them up. PerformLayerChange then gathers elements for each layer through ImportFile, which picks
 * a reader by file extension and falls back to tracing the file as a bitmap. Failures travel back
 * as a false result and set the abort flag, which the layer step checks before it adds anything.
 * Messages are deferred rather than shown on the spot.
 */
#include "actions/fontactions.imports.h"

#include <QFileInfo>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "formats/artwork/artworkreaders.h"
#include "formats/ufo/ufoimporter.h"
#include "foundation/applicationsettings.h"
#include "foundation/utils.makerpages.h"
#include "outline/glyphlayer.h"
#include "outline/outlineelements.h"

namespace qm {

namespace {

const char* const kUnsupportedVector = "Vector data format is either not valid or contains unsupported features.";

// The result is lower case with its dot, taken after the last dot only, so "Logo.Final.SVG" gives
// ".svg". A name without a suffix gives an empty string, which matches no vector type and so
// counts as a raster image.
QString Extension(const QString& aFileName) {
  const QString suffix = QFileInfo(aFileName).suffix();
  return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix.toLower();
}

// This list has to agree with the branches in ImportFile. An extension listed here but not handled
// there would reach TraceImage without settings and fail with no message.
bool IsVectorExtension(const QString& aExtension) {
  static const char* const kVector[] = {".glif", ".svg", ".ai", ".pdf", ".eps", ".ps"};
  for (const char* e : kVector)
    if (aExtension == QLatin1String(e)) return true;
  return false;
}

TDoubleRect Box(double aA, double aB, double aC, double aD) { return TDoubleRect{aA, aB, aC, aD}; }

}  // namespace

void TActionOutlineImportFromFiles::Prepare() {
  // Answers from an earlier run must go, or the count check below would skip files that need a new
  // answer.
  fTraceSettings.clear();
  const TAppSettings& settings = AppSettings();
  TBitmapTraceSettings fromSettings;
  fromSettings.Resize = settings.ImportImageResize;
  fromSettings.Erode = settings.ImportImageErode;
  fromSettings.Threshold = uint8_t(settings.ImportImageThreshold);
  fromSettings.InvertBitmap = settings.ImportImageInvertBitmap;
  fromSettings.Multiplier = settings.ImportImageMultiplier;
  fromSettings.GlyphPosition = TPoint{settings.ImportImageGlyphPositionX, settings.ImportImageGlyphPositionY};
  fromSettings.BitmapPositionOrigin = TBitmapPositionOrigin(settings.ImportImageBitmapPositionOrigin.fValue);
  fromSettings.BitmapPositionType = TBitmapPositionType(settings.ImportImageBitmapPositionType.fValue);
  fromSettings.SmoothFilter = settings.ImportImageSmoothFilter;
  fromSettings.PixelTrace = settings.ImportImageImportMode == 1;
  for (const QString& file : Files) {
    // A file listed twice is asked about once, since the first answer is already stored. If that
    // dialog was cancelled nothing is stored, so the second entry asks again.
    if (IsVectorExtension(Extension(file)) || fTraceSettings.count(file)) continue;
    if (!ShowUI) {
      fTraceSettings[file] = fromSettings;
      continue;
    }
    // The dialog opens now: no dialog opens while the undo step is written.
    TBitmapTraceSettings chosen;
    auto* dialog = dynamic_cast<IRasterImportDialog*>(UIService());
    // Without a dialog, or when it is cancelled, the file gets no entry, and TraceImage later
    // reads that absence as a refusal.
    if (dialog && dialog->ShowRasterImportDialog(file, chosen)) fTraceSettings[file] = chosen;
  }
}

// A skipped layer still uses up its file, which keeps files and layers paired: with files A, B, C
// and the second layer skipped, the third layer gets C, not B.
void TActionOutlineImportFromFiles::SkipLayer() {
  if (OnePerLayer) ++fIndex;
}

void TActionOutlineImportFromFiles::PerformLayerChange(TGlyphLayerNew* aLayer, TStream& aStream) {
  TOutlineElements elements(&aLayer->Outline());
  const int32_t glyphIndex = aLayer->Glyph() ? aLayer->Glyph()->GlyphIndex() : -1;
  if (OnePerLayer) {
    // Layers beyond the end of the list import nothing and do not abort; they go on with empty
    // elements.
    if (fIndex >= 0 && fIndex < Files.size()) {
      // After a failure the later layers still use up their files.
      fQuiet = Aborted();
      if (!ImportFile(Files[fIndex], elements, glyphIndex)) SetAborted(true);
      fQuiet = false;
    }
    ++fIndex;
  } else {
    for (const QString& file : Files) {
      // The first failure ends the loop, and contours already gathered from earlier files are
      // dropped with the local elements, so a layer gets all of the files or none.
      if (Aborted()) break;
      if (!ImportFile(file, elements, glyphIndex)) SetAborted(true);
    }
  }
  if (Aborted()) {
    // An aborted layer still writes its entry to the record, a single false.
    WriteBoolean(aStream, false);
    return;
  }
  AddElementsToLayer(aLayer, elements, aStream);
}

void TActionOutlineImportFromFiles::Unsupported() {
  if (!fQuiet) DeferMessage(QString::fromLatin1(kUnsupportedVector), TMsgDlgType::mtError);
}

void TActionOutlineImportFromFiles::AddContentStreamContours(TOutlineElements& aElements, TStream& aContents,
                                                             const TDoubleRect& aBox, bool aRelativeCurves) {
  TOutlineContours contours(true);
  // The stream has just been filled by a loader, so it is rewound to be read from its start.
  aContents.SetPosition(0);
  ArtworkReaders().ContentStreamToContours(aContents, contours, aBox, aRelativeCurves);
  FitVectorImage(contours);
  aElements.AddContours(contours);
}

bool TActionOutlineImportFromFiles::ImportFile(const QString& aFileName, TOutlineElements& aElements,
                                               int32_t aGlyphIndex) {
  const QString extension = Extension(aFileName);
  const TArtworkReaders& readers = ArtworkReaders();
  // Whatever the readers or TraceImage throw is caught below and becomes a false result, so
  // callers only have to test the return value.
  try {
    if (extension == QLatin1String(".glif")) {
      TUFOImporter importer(fFontContainer, QString());
      importer.ProcessSingleGlyph(aElements, aGlyphIndex, aFileName);
      return true;
    }
    if (extension == QLatin1String(".svg")) {
      if (!readers.MakeSVGConverter) {
        Unsupported();
        return false;
      }
      std::unique_ptr<TSVGConverter> svg = readers.MakeSVGConverter();
      svg->LoadFromFile(aFileName);
      FitVectorImage(svg->fContours);
      aElements.AddContours(svg->fContours);
      return true;
    }
    const bool pdf = extension == QLatin1String(".ai") || extension == QLatin1String(".pdf");
    const bool eps = extension == QLatin1String(".eps") || extension == QLatin1String(".ps");
    if (pdf || eps) {
      // PDF and Illustrator files need the EPS reader too, both for an embedded Illustrator stream
      // and for the fallback further down.
      if (!readers.ContentStreamToContours || !readers.MakeEPSDocument || (pdf && !readers.MakePSDocument)) {
        Unsupported();
        return false;
      }
      if (pdf) {
        std::unique_ptr<TPSDocument> document = readers.MakePSDocument();
        document->LoadFromFile(aFileName);
        if (document->TheBoundingBoxValid) {
          const TDoubleRect box = Box(document->TheBoundingBoxLeft, document->TheBoundingBoxBottom,
                                      document->TheBoundingBoxRight, document->TheBoundingBoxTop);
          // The page contents are used directly only when they are over 30 in size and the
          // Illustrator stream is under 30. With sizes 5000 and 0 the contents are read here; with
          // 5000 and 30 the Illustrator stream is parsed instead.
          if (document->ContentsStream.Size() > 30 && document->IllustratorStream.Size() < 30) {
            AddContentStreamContours(aElements, document->ContentsStream, box, false);
            return true;
          }
          std::unique_ptr<TEPSDocument> inner = readers.MakeEPSDocument();
          document->IllustratorStream.SetPosition(0);
          inner->LoadFromStream(document->IllustratorStream);
          if (inner->TheBoundingBoxValid) {
            AddContentStreamContours(aElements, inner->ContentsStream,
                                     Box(inner->TheBoundingBoxLeft, inner->TheBoundingBoxTop,
                                         inner->TheBoundingBoxRight, inner->TheBoundingBoxBottom),
                                     inner->ProcessRelativeCurve);
          } else if (!fQuiet) {
            DeferMessage(QStringLiteral("Vector data format not supported."), TMsgDlgType::mtError);
          }
          return true;
        }
      }
      // Besides EPS and PostScript, this is reached by a PDF or Illustrator file without a valid
      // bounding box, which is then loaded again as EPS.
      std::unique_ptr<TEPSDocument> document = readers.MakeEPSDocument();
      document->LoadFromFile(aFileName);
      if (!document->TheBoundingBoxValid) {
        Unsupported();
        return false;
      }
      AddContentStreamContours(aElements, document->ContentsStream,
                               Box(document->TheBoundingBoxLeft, document->TheBoundingBoxBottom,
                                   document->TheBoundingBoxRight, document->TheBoundingBoxTop),
                               document->ProcessRelativeCurve);
      return true;
    }
    bool done = false;
    // A cancelled dialog leaves done false as well, so it aborts the action just as a failed
    // import does, only without a message.
    TraceImage(aFileName, aElements, done);
    return done;
  } catch (...) {
    if (!fQuiet) {
      const QString text = QStringLiteral(
                               "Sorry for any inconvenience, but for some reason this version of Quillmark is not "
                               "able to import image %1. Please make sure you are using the latest release of "
                               "Quillmark as available on our website.")
                               .arg(aFileName);
      // The forum is offered only when its address is configured.
      const QString forum = MakerWebPageAddress(TMakerWebPage::wpSupportForum, true);
      if (forum.isEmpty())
        DeferMessage(text, TMsgDlgType::mtError);
      else
        DeferQuestion(text + QStringLiteral(" Would you like to visit our forum for more tips about importing images?"),
                      forum);
    }
    return false;
  }
}

void TActionOutlineImportFromFiles::TraceImage(const QString& aFileName, TOutlineElements& aElements, bool& aDone) {
  aDone = false;
  const auto settings = fTraceSettings.find(aFileName);
  if (settings == fTraceSettings.end()) return;  // the dialog was cancelled
  const TBitmapTracing& tracing = BitmapTracing();
  if (!tracing.LoadImageFileToBitmap || !tracing.MakeBitmapToContours) {
    Unsupported();
    return;
  }
  // A bitmap that came with the settings is used as it is; the file is read only when there is
  // none.
  QImage bitmap = settings->second.Source;
  // The exception ends in the catch block of ImportFile, which words the message for the user.
  if (bitmap.isNull() && !tracing.LoadImageFileToBitmap(aFileName, bitmap))
    throw Exception(QStringLiteral("%1 is not an image").arg(aFileName));
  std::unique_ptr<TBitmapToContours> tracer = tracing.MakeBitmapToContours();
  tracer->ConversionBitmapOrg = bitmap;
  tracer->Settings = settings->second;
  IUIService* ui = UIService();
  if (!ui) return;
  // Contours are taken over only after a successful run, so a stopped or failed trace leaves the
  // elements untouched.
  if (!ui->RunWithProgress(*tracer, QStringLiteral("Import from image")).IsSuccess()) return;
  aElements.AddContours(tracer->Contours);
  aDone = true;
}

}  // namespace qm
