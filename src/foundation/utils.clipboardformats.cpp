/*
 * Holds the ordered format lists for pasting SVG, EPS and PDF; each is built on the first call and
 * handed out by reference for the rest of the run.
 */
#include "foundation/utils.clipboardformats.h"

namespace qm {

// The list begins with the name copies are placed under, so the program's own SVG is found before
// the other names are tried.
const QStringList& ClipboardSVGFormatNames() {
  static const QStringList formats{kClipboardSVG, QStringLiteral("com.adobe.illustrator.svg"),
                                   QStringLiteral("Scalable Vector Graphics"), QStringLiteral("image/x-inkscape-svg")};
  return formats;
}

const QStringList& ClipboardEPSFormatNames() {
  // Illustrator's own data first: it describes the artwork best.
  static const QStringList formats{QStringLiteral("com.adobe.illustrator.aicb"),
                                   QStringLiteral("Encapsulated PostScript"), QStringLiteral("ADOBE AI3"),
                                   kClipboardEPS, QStringLiteral("image/x-eps")};
  return formats;
}

const QStringList& ClipboardPDFFormatNames() {
  static const QStringList formats{QStringLiteral("com.adobe.pdf"), QStringLiteral("Portable Document Format"),
                                   QStringLiteral("application/pdf")};
  return formats;
}

}  // namespace qm
