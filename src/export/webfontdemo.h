#pragma once
// The web font test page: an HTML template from the data folder "WOFFTest"
// filled with the font's file names, axes, named instances, features and
// flags, written beside the web fonts with the template's script and style
// sheet, then opened in the browser.
//
// Every text from the font (names, tags, preview lines) reaches the page as
// the content of a JavaScript string: backslashes, both quotes, line breaks
// and "<" are escaped, so a name cannot end its string or the script.
#include <QString>
#include <QStringList>

#include <cstdint>

#include "foundation/utils.exceptions.h"

namespace qm {

class IUIService;
class TFontContainer;

class TWebFontDemo : public TObjectEx {
  QM_OBJECTEX(TWebFontDemo, Exception)

 public:
  // The 31 features shown switched on.
  static const QStringList& DefaultOnFeatures();
  // The text as the content of a JavaScript string literal in a script.
  static QString EscapeScript(const QString& aText);
  // The axes and instances object literals of the document ("{}" without axes).
  static QString AxesText(TFontContainer& aFont);
  static QString InstancesText(TFontContainer& aFont);

  // Fills the template and writes "<font file name>.html" beside
  // aFontLocation (the .woff path), copies the script and style sheet, and
  // opens the page through aUI. Answers the page's path; empty (after a
  // message) when the template is missing.
  QString CreateDemo(IUIService& aUI, const QString& aFontLocation, const QString& aFontName, int32_t aWOFFVersions,
                     bool aIsSymbolFont, const QString& aAxes, const QString& aNamedInstances,
                     const QStringList& aFeatures, bool aColorFont);
};

}  // namespace qm
