#pragma once
// Owner-drawn rows of the designer's lists: one glyph, one glyph class, one
// pair of classes with its kerning, or one substitution rule per row, drawn
// at a master or location with one or two caption lines beside them. The
// list keeps only its row count: every row's data comes from the owner
// through the painter's event. Rows also give a hint and answer a typed
// letter or digit.
#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

#include <functional>
#include <memory>

#include "layout/otlf.gpos.values.h"

namespace qm {

class TBaseLayer;
class TBaseLayerInstance;
class TFontContainer;
class TGPOSPair;
class TGlyphClass;
class TGlyphClassReferenceList;
class TGlyphContainer;

class TAbstractGlyphPainter;

// The list a painter draws: a row count and the painter's rows.
class TGlyphPainterListView : public QListView {
  Q_OBJECT
 public:
  explicit TGlyphPainterListView(QWidget* aParent = nullptr);
  ~TGlyphPainterListView() override;
  void SetPainter(TAbstractGlyphPainter* aPainter);
  TAbstractGlyphPainter* Painter() const { return fPainter; }
  int Count() const;
  void SetCount(int aCount);
  int RowHeight() const { return fRowHeight; }
  void SetRowHeight(int aHeight);
  // The first row answering to the first character (a letter or digit);
  // a beep when none does.
  void keyboardSearch(const QString& aSearch) override;

 private:
  class TModel;
  class TDelegate;
  TModel* fModel;
  TDelegate* fDelegate;
  TAbstractGlyphPainter* fPainter = nullptr;
  int fRowHeight = 32;
};

class TAbstractGlyphPainter {
 public:
  TAbstractGlyphPainter(TGlyphPainterListView* aListBox, TFontContainer* aFontContainer, TBaseLayer* aLayer);
  virtual ~TAbstractGlyphPainter();

  bool ShowCaption = true;
  TGlyphPainterListView* ListBox() const { return fListBox; }
  TFontContainer* FontContainer() const { return fFontContainer; }
  TBaseLayer* Layer() const;
  void SetLayer(TBaseLayer* aLayer);
  // The master or location of aInstance, interpolated layers copied.
  void AssignLayer(const TBaseLayerInstance& aInstance);

  // One row into a device image of aLogical × aRatio pixels; aState 0 normal, 1 selected.
  QImage PaintRow(int aIndex, QSize aLogical, double aRatio, int aState);
  QString Hint(int aIndex);
  bool Matches(int aIndex, QChar aChar);

 protected:
  virtual QString GetItemHint() { return QString(); }
  // aImage: the row at aFactor device pixels per logical pixel.
  virtual void DrawItemGlyphs(QImage& aImage, int aHeight) = 0;
  virtual void DrawItemCaption(QPainter& aPainter, int aHeight) = 0;
  virtual void LoadItem(int aIndex) = 0;
  virtual bool ItemMatchesChar(QChar) { return false; }

  // Draws the glyph at the painter's layer with its origin at (aX, aY)
  // (image pixels), aScale image pixels per unit, filled with aFill.
  void DrawGlyph(QImage& aImage, TGlyphContainer* aGlyph, double aX, double aY, double aScale, const QColor& aFill);
  // The glyph centred in a square of side aHeight at the left, base line at 70 %.
  void DrawCentred(QImage& aImage, TGlyphContainer* aGlyph, int aHeight, const QColor& aFill);
  void Caption(QPainter& aPainter, const QString& aText, int aX, int aY, int aHeight, bool aColored);
  double ScaleFor(int aHeight) const;

  bool fValid = false;
  int fState = 0;
  int fFactor = 1;
  double fRatio = 1;
  QColor fItemTextColor;

 private:
  TGlyphPainterListView* fListBox;
  TFontContainer* fFontContainer;
  std::unique_ptr<TBaseLayerInstance> fLayerInstance;
};

class TListBoxGlyphPainterSingle : public TAbstractGlyphPainter {
 public:
  using TAbstractGlyphPainter::TAbstractGlyphPainter;
  // (index, glyph, value) -> found
  std::function<bool(int, TGlyphContainer*&, TOTGPOSValue&)> OnGetSingle;

 protected:
  QString GetItemHint() override;
  void DrawItemGlyphs(QImage& aImage, int aHeight) override;
  void DrawItemCaption(QPainter& aPainter, int aHeight) override;
  void LoadItem(int aIndex) override;
  bool ItemMatchesChar(QChar aChar) override;

 private:
  TGlyphContainer* fGlyph = nullptr;
  TOTGPOSValue fValue;
};

class TListBoxGlyphPainterSingleGroup : public TAbstractGlyphPainter {
 public:
  using TAbstractGlyphPainter::TAbstractGlyphPainter;
  std::function<bool(int, TGlyphClass*&)> OnGetSingleGroup;

 protected:
  QString GetItemHint() override;
  void DrawItemGlyphs(QImage& aImage, int aHeight) override;
  void DrawItemCaption(QPainter& aPainter, int aHeight) override;
  void LoadItem(int aIndex) override;
  bool ItemMatchesChar(QChar aChar) override;

 private:
  TGlyphClass* fGroup = nullptr;
};

class TListBoxGlyphPainterPairGroup : public TAbstractGlyphPainter {
 public:
  using TAbstractGlyphPainter::TAbstractGlyphPainter;
  // (index, pair, right to left) -> found
  std::function<bool(int, TGPOSPair*&, bool&)> OnGetPairGroup;
  // The accent kind of the last drawn row: 1 no kerning, 2 negative, 3 positive.
  int LastAccentKind() const { return fLastAccentKind; }

 protected:
  QString GetItemHint() override;
  void DrawItemGlyphs(QImage& aImage, int aHeight) override;
  void DrawItemCaption(QPainter& aPainter, int aHeight) override;
  void LoadItem(int aIndex) override;
  bool ItemMatchesChar(QChar aChar) override;

 private:
  TGPOSPair* fGPOSPair = nullptr;
  bool fRTL = false;
  int fLastAccentKind = 0;
};

class TListBoxGlyphPainterSubSingle : public TAbstractGlyphPainter {
 public:
  using TAbstractGlyphPainter::TAbstractGlyphPainter;
  // (index, input, output, right to left) -> found
  std::function<bool(int, TGlyphClassReferenceList*&, TGlyphClassReferenceList*&, bool&)> OnGetSubSingle;
  // The lookup kind shown, 11 to 14.
  int LookupType = 11;
  // The row's two caption lines and where they start, for the kind shown.
  QStringList CaptionLines(int aIndex, int* aX = nullptr, int aHeight = 0);

 protected:
  QString GetItemHint() override;
  void DrawItemGlyphs(QImage& aImage, int aHeight) override;
  void DrawItemCaption(QPainter& aPainter, int aHeight) override;
  void LoadItem(int aIndex) override;
  bool ItemMatchesChar(QChar aChar) override;

 private:
  TGlyphClassReferenceList* fGlyphClassRef1 = nullptr;
  TGlyphClassReferenceList* fGlyphClassRef2 = nullptr;
  bool fRightToLeft = false;
  int fOffsetX = 0;
};

}  // namespace qm
