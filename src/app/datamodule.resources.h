#pragma once
// The shared text styles of the rich-text dialogs (welcome and the like):
// seven styles by index, all in the screen's message font.
#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>

#include <array>

namespace qm {

struct TRichTextStyle {
  int Size = 10;  // points
  QColor Color = Qt::black;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  QString FontName;
};

// Style indexes the parser and dialogs use.
enum : int { cStyleBody = 0, cStyleHeading1 = 1, cStyleHeading2 = 2, cStyleLink = 4 };

class TResourceModule {
 public:
  TResourceModule();

  struct TRichViewStyle {
    QColor Background = Qt::white;
    QColor LinkHover{221, 105, 0};
    std::array<TRichTextStyle, 7> TextStyles;
  };
  TRichViewStyle rvStyleGlobal;

  // The header picture of the about and rich-text dialogs.
  static QPixmap HeaderPicture(const QSize& aSize, qreal aPixelRatio);
};

// The module made at start-up; null before and after.
TResourceModule* ResourceModule();
void SetResourceModule(TResourceModule* aModule);

}  // namespace qm
