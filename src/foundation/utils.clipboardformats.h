#pragma once
// The names of the clipboard formats the program writes and reads, for the
// model (which reaches the clipboard through the UI service) and for the
// clipboard routines of the widget half alike.
#include <QString>
#include <QStringList>

namespace qm {

// The program's own data, little-endian, each beginning with its version.
inline const QString kClipboardFontIdentification = QStringLiteral("application/x-quillmark-font-identification");
inline const QString kClipboardSelection = QStringLiteral("application/x-quillmark-selection");
inline const QString kClipboardGlyphData = QStringLiteral("application/x-quillmark-glyph-data");
inline const QString kClipboardContourData = QStringLiteral("application/x-quillmark-contour-data");
// What copies place for drawing programs.
inline const QString kClipboardSVG = QStringLiteral("image/svg+xml");
inline const QString kClipboardEPS = QStringLiteral("application/postscript");

// The formats a paste reads, in the order it looks for them: the first one
// present is read.
const QStringList& ClipboardSVGFormatNames();
const QStringList& ClipboardEPSFormatNames();
const QStringList& ClipboardPDFFormatNames();

}  // namespace qm
