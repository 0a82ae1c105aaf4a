#pragma once
// The text of an SVG colour document: its bytes decoded, colours written as
// CSS and the palette references (var(--colorN)) resolved. The 'SVG ' table,
// the export and the renderer of SVG colour glyphs share them.
#include <QByteArray>
#include <QString>
#include <QVector>

#include "fontdata/utils.colors.h"

namespace qm {

// The whole stream as text: a byte-order mark chooses the encoding and is
// skipped; without one, UTF-8.
QString SVGStreamToText(const QByteArray& aBytes);
// "#rrggbb" for an opaque colour, else "rgba(r,g,b,a)" with a = alpha/255.
QString ColorToCss(TAlphaColor aColor);
bool IsAllDigits(const QString& aText);
// One var() argument: true when it names a palette entry "--colorN".
bool ResolveColorVariable(const QString& aArgument, const QVector<TAlphaColor>& aColors, QString& aResult);
// Every resolvable var() reference replaced by its colour.
QString ResolveCssVariables(const QString& aText, const QVector<TAlphaColor>& aColors);

}  // namespace qm
