/*
 * Turns artwork and pictures into contours and adds them to the active layer. SVG data arrives as
 * finished contours, EPS and PDF data both pass through ImportVectorContents, and pictures and
 * free drawings are traced by a worker that RunTrace runs; these paths end in
 * ActionOutlineAddContours. Clipboard data is first copied into a memory stream, so the clipboard
 * is already closed when parsing starts. The readers and the tracer are replaceable hooks, tested
 * for presence before they are called. ImportImage differs: it only picks a file and hands its
 * name to the outline commands.
 */
#include "fontmanager/truetypefontmanager.vectorimport.h"

#include <QFileInfo>

#include "fontmanager/truetypefontmanager.anchorcommands.h"
#include "fontmanager/truetypefontmanager.h"
#include "fontmanager/truetypefontmanager.outlinecommands.h"
#include "formats/artwork/artworkreaders.h"
#include "foundation/applicationsettings.h"
#include "foundation/classes.streams.h"
#include "foundation/utils.exceptions.h"
#include "foundation/utils.clipboardformats.h"
#include "glyphtools/tracing/bitmaptracing.h"

namespace qm {

namespace {

const QString kNoVectorData = QStringLiteral("The clipboard does not contain supported vector data.");
const QString kInvalidVectorData =
    QStringLiteral("Vector data format is either not valid or contains unsupported features.");
const QString kNoContours = QStringLiteral("No contours found in the vector data.");
const QString kImportVectorData = QStringLiteral("Import Vector Data");

// Pictures the clipboard may hold, in the order they are tried.
const QStringList& PictureFormats() {
  // Built on the first call and kept for later ones. ReadFirstFormat takes the first entry
  // present, so PNG wins when a program offers the same picture as PNG and JPEG.
  static const QStringList formats{QStringLiteral("image/png"), QStringLiteral("image/bmp"),
                                   QStringLiteral("image/jpeg"), QStringLiteral("image/gif"),
                                   QStringLiteral("image/tiff")};
  return formats;
}

}  // namespace

// One message serves several causes: an empty stream, a reader or tracer that is not installed, a
// picture that cannot be decoded, and an EPS document without a valid bounding box.
void TVectorImportCommands::NoVectorData() { fManager.UI().ShowMessage(kNoVectorData, TMsgDlgType::mtError); }

// The reader says what was wrong: its words follow the general line.
void TVectorImportCommands::InvalidVectorData(const Exception& aError) {
  fManager.UI().ShowMessage(kInvalidVectorData + QLatin1Char('\n') + aError.Message(), TMsgDlgType::mtError);
}

bool TVectorImportCommands::ClipboardHasAny(const QStringList& aFormats) {
  for (const QString& format : aFormats)
    if (fManager.UI().ClipboardHasFormat(format)) return true;
  return false;
}

// Leaves the stream as it was when none of the formats is present. The callers pass a new stream,
// so they recognise that case by a size of 0.
void TVectorImportCommands::ReadFirstFormat(const QStringList& aFormats, TMemoryStream& aStream) {
  // Holds the clipboard open for the length of this method; it is released on return, before a
  // caller starts parsing.
  TOpenClipboard open(fManager.UI());
  for (const QString& format : aFormats) {
    if (!fManager.UI().ClipboardHasFormat(format)) continue;
    fManager.UI().GetStreamFromClipboard(aStream, format);
    break;
  }
  // Reading from the clipboard may leave the position at the end of the data, and the readers
  // start at the current position.
  aStream.SetPosition(0);
}

void TVectorImportCommands::ImportGlyphOutlineFromClipBoard() {
  // The order decides the quality of the result. A drawing program often offers a PNG preview
  // beside its SVG, and testing SVG first keeps the real curves instead of a trace of the preview.
  // When none of the four kinds is present, no branch runs and no message appears.
  if (ClipboardHasAny(ClipboardSVGFormatNames()))
    ImportSVGFromClipBoard();
  else if (ClipboardHasAny(ClipboardEPSFormatNames()))
    ImportEPSFromClipBoard();
  else if (ClipboardHasAny(ClipboardPDFFormatNames()))
    ImportPDFFromClipBoard();
  else if (ClipboardHasAny(PictureFormats()))
    ImportImageFromClipBoard();
}

void TVectorImportCommands::GetSVGFromClipboard(TMemoryStream& aStream) {
  // Stops at the first format present, so the order of the names is their priority. The position
  // is not reset here; ImportSVGFromClipBoard does that after the call.
  for (const QString& format : ClipboardSVGFormatNames()) {
    if (!fManager.UI().ClipboardHasFormat(format)) continue;
    fManager.UI().GetStreamFromClipboard(aStream, format);
    return;
  }
}

void TVectorImportCommands::ImportSVGFromClipBoard() {
  // BeginUpdate needs exactly one EndUpdate on either way out. The catch block therefore ends the
  // update and passes the exception on, and the normal path ends it after the block.
  fManager.BeginUpdate();
  try {
    TMemoryStream stream;
    {
      // The inner scope closes the clipboard before the SVG is parsed, so other programs are not
      // locked out during a long import.
      TOpenClipboard open(fManager.UI());
      GetSVGFromClipboard(stream);
    }
    stream.SetPosition(0);
    ImportSVGStream(stream);
  } catch (...) {
    fManager.EndUpdate();
    throw;
  }
  fManager.EndUpdate();
}

void TVectorImportCommands::ImportSVGStream(TStream& aStream) {
  const TArtworkReaders& readers = ArtworkReaders();
  // The hook is tested before it is called, because calling an empty one would fail. The message
  // call returns nothing, which lets it stand in the return statement.
  if (aStream.Size() == 0 || !readers.MakeSVGConverter) return NoVectorData();
  std::unique_ptr<TSVGConverter> svg = readers.MakeSVGConverter();
  // An exception from the SVG reader is not caught here and reaches the caller, whereas the EPS
  // and PDF imports turn theirs into a message.
  svg->LoadFromStream(aStream);
  if (svg->fContours.IsEmpty())
    return fManager.UI().ShowMessage(kNoContours, TMsgDlgType::mtInformation);
  TOutlineCommands(fManager).ActionOutlineAddContours(kImportVectorData, svg->fContours, true, false,
                                                      TSelectionTarget::stActiveLayer);
}

void TVectorImportCommands::ImportEPSFromClipBoard() {
  TMemoryStream stream;
  ReadFirstFormat(ClipboardEPSFormatNames(), stream);
  ImportEPSStream(stream);
}

void TVectorImportCommands::ImportEPSStream(TStream& aStream) {
  const TArtworkReaders& readers = ArtworkReaders();
  aStream.SetPosition(0);
  if (aStream.Size() == 0 || !readers.MakeEPSDocument) return NoVectorData();
  std::unique_ptr<TEPSDocument> document = readers.MakeEPSDocument();
  // Data from another program: damage is a message, not a failure.
  try {
    document->LoadFromStream(aStream);
  } catch (const Exception& e) {
    return InvalidVectorData(e);
  }
  // The box is handed on to the content reader, so a document without one stops here.
  if (!document->TheBoundingBoxValid) return NoVectorData();
  // The contents stream belongs to the document, which must stay alive until this call returns.
  // The rectangle takes the lower edge second and the upper edge last. The document itself tells
  // whether its curves are relative; the PDF import passes false at this place.
  ImportVectorContents(document->ContentsStream,
                       TDoubleRect{document->TheBoundingBoxLeft, document->TheBoundingBoxBottom,
                                   document->TheBoundingBoxRight, document->TheBoundingBoxTop},
                       document->ProcessRelativeCurve);
}

void TVectorImportCommands::ImportPDFFromClipBoard() {
  TMemoryStream stream;
  ReadFirstFormat(ClipboardPDFFormatNames(), stream);
  const TArtworkReaders& readers = ArtworkReaders();
  if (stream.Size() == 0 || !readers.MakePSDocument) return NoVectorData();
  std::unique_ptr<TPSDocument> document = readers.MakePSDocument();
  try {
    document->LoadFromStream(stream);
  } catch (const Exception& e) {
    return InvalidVectorData(e);
  }
  // Loading succeeded but gave no usable box. There is no exception text to add, so the general
  // line is shown alone.
  if (!document->TheBoundingBoxValid)
    return fManager.UI().ShowMessage(kInvalidVectorData, TMsgDlgType::mtError);
  ImportVectorContents(document->ContentsStream,
                       TDoubleRect{document->TheBoundingBoxLeft, document->TheBoundingBoxBottom,
                                   document->TheBoundingBoxRight, document->TheBoundingBoxTop},
                       false);
}

// Shared end of the EPS and PDF imports: rewinds the contents, lets the hook collect contours from
// them, and adds the result as one step.
void TVectorImportCommands::ImportVectorContents(TStream& aContents, const TDoubleRect& aBoundingBox,
                                                 bool aRelativeCurves) {
  const TArtworkReaders& readers = ArtworkReaders();
  if (!readers.ContentStreamToContours) return NoVectorData();
  TOutlineContours contours(true);
  {
    TOutlineContours found(true);
    aContents.SetPosition(0);
    readers.ContentStreamToContours(aContents, found, aBoundingBox, aRelativeCurves);
    contours.AddContours(found);
  }
  // Valid contents can still hold no outline, for example only text or a picture. That is reported
  // as information, not as an error.
  if (contours.IsEmpty()) return fManager.UI().ShowMessage(kNoContours, TMsgDlgType::mtInformation);
  TOutlineCommands(fManager).ActionOutlineAddContours(kImportVectorData, contours, true, false,
                                                      TSelectionTarget::stActiveLayer);
}

void TVectorImportCommands::ImportImageFromClipBoard() {
  TMemoryStream stream;
  ReadFirstFormat(PictureFormats(), stream);
  QImage bitmap;
  // The size is tested first, so an empty stream never reaches the decoder. No format name is
  // passed, so Qt detects the format from the data itself, whichever clipboard format was read.
  if (stream.Size() == 0 || !bitmap.loadFromData(stream.Bytes())) return NoVectorData();
  TraceImportedBitmap(bitmap);
}

// Runs a worker whose bitmap and settings the caller has already filled in, then adds its contours
// under the caption. Both tracing imports end here.
bool TVectorImportCommands::RunTrace(TBitmapToContours& aThread, const QString& aCaption) {
  const TActionStatus status = fManager.UI().RunWithProgress(aThread, FontManagerText("Dialogs.GenerateContours"));
  // A run that did not succeed leaves the layer unchanged. No message is shown from here; the
  // caller only gets false.
  if (!status.IsSuccess()) return false;
  TOutlineCommands(fManager).ActionOutlineAddContours(aCaption, aThread.Contours, false, false,
                                                      TSelectionTarget::stActiveLayer);
  return true;
}

bool TVectorImportCommands::TraceImportedBitmap(const QImage& aBitmap) {
  if (!BitmapTracing().MakeBitmapToContours) {
    NoVectorData();
    return false;
  }
  std::unique_ptr<TBitmapToContours> thread = BitmapTracing().MakeBitmapToContours();
  const TAppSettings& settings = AppSettings();
  thread->ConversionBitmapOrg = aBitmap;
  TBitmapTraceSettings& s = thread->Settings;
  s.Resize = settings.ImportImageResize;
  s.Erode = settings.ImportImageErode;
  // Keeps the low eight bits, since the threshold is a byte: 192 stays 192, while 300 would become
  // 44.
  s.Threshold = uint8_t(settings.ImportImageThreshold & 0xFF);
  s.SmoothFilter = settings.ImportImageSmoothFilter;
  // Only mode 1 selects pixel tracing; any other stored value leaves it off.
  s.PixelTrace = settings.ImportImageImportMode == 1;
  s.InvertBitmap = settings.ImportImageInvertBitmap;
  s.Multiplier = settings.ImportImageMultiplier;
  s.GlyphPosition = TPoint{settings.ImportImageGlyphPositionX, settings.ImportImageGlyphPositionY};
  // The settings keep both positions as plain numbers, which are cast to the enums without a range
  // check. The stored numbers must therefore stay in step with the enum values.
  s.BitmapPositionOrigin = TBitmapPositionOrigin(settings.ImportImageBitmapPositionOrigin.fValue);
  s.BitmapPositionType = TBitmapPositionType(settings.ImportImageBitmapPositionType.fValue);
  return RunTrace(*thread, QStringLiteral("Import Image"));
}

bool TVectorImportCommands::ImportFromFreeDraw(const QImage& aBitmap, double aMultiplier, const TPoint& aPosition,
                                               const QString& aTitle) {
  // Without a tracer the free drawing is refused silently, while a pasted picture in the same
  // situation gets a message.
  if (!BitmapTracing().MakeBitmapToContours) return false;
  std::unique_ptr<TBitmapToContours> thread = BitmapTracing().MakeBitmapToContours();
  thread->ConversionBitmapOrg = aBitmap;
  TBitmapTraceSettings& s = thread->Settings;
  // Fixed values keep free drawings independent of the picture import settings, so changing those
  // does not alter how a stroke is traced. Only the multiplier, the position and the title come
  // from the caller.
  s.Resize = 1.0;
  s.Erode = 0;
  s.Threshold = 192;
  s.SmoothFilter = 0;
  s.PixelTrace = false;
  s.InvertBitmap = false;
  s.Multiplier = aMultiplier;
  s.GlyphPosition = aPosition;
  s.BitmapPositionOrigin = TBitmapPositionOrigin::bpoLeftBottom;
  s.BitmapPositionType = TBitmapPositionType::bptImage;
  return RunTrace(*thread, aTitle);
}

void TVectorImportCommands::ImportImage() {
  TFileChoice choice;
  choice.Caption = FontManagerText("Dialogs.OpenFileImage");
  choice.Filter = QStringLiteral(
      "All Image Files (*.gif *.tif *.tiff *.jpeg *.jpe *.jpg *.jfif *.bmp *.png *.glif *.eps *.ai *.ps *.pdf "
      "*.svg);;All Files (*);;Bitmap (*.bmp);;Graphics Interchange Format (*.gif);;JPEG File Format (*.jpg *.jpeg "
      "*.jfif *.jpe);;Portable Network Graphics (*.png);;Tagged Image File Format (*.tif *.tiff);;Glyph Interchange "
      "Format (*.glif);;Encapsulated PostScript (*.eps *.ai *.ps);;Portable Document File (*.pdf);;Scalable Vector "
      "Graphic (*.svg)");
  choice.InitialFolder = AppSettings().OpenDialogInitialDirImportImage;
  QString fileName;
  // Cancelling leaves both the font and the remembered folder untouched.
  if (!fManager.UI().ChooseFile(choice, fileName)) return;
  // Stores the folder without the file name, so /art/logo.svg gives /art. It is stored before the
  // import runs and so is kept even if that import fails.
  AppSettings().OpenDialogInitialDirImportImage = QFileInfo(fileName).absolutePath();
  TOutlineCommands(fManager).ActionOutlineImportFromFiles({fileName}, false, true);
}

}  // namespace qm
