#pragma once
// What the glyph edit painter draws on: a small set of primitives in device
// pixels. The Qt surface paints them anti-aliased into a device-size image;
// the recording surface keeps them, so tests can read what a frame drew and
// in which pass.
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTransform>

#include <memory>
#include <vector>

#include "fontdata/utils.colors.h"

class QPainter;

namespace qm {

class TDrawCanvas;

// A stroke: colour, thickness in device pixels, dash pattern (on, off, ...
// lengths in pixels; empty: solid). Caps are flat and joins mitred, or both
// round (the free-draw brush).
struct TPainterPen {
  TAlphaColor Color = 0xFF000000u;
  double Width = 1;
  std::vector<double> Dashes;
  bool Round = false;
  bool operator==(const TPainterPen&) const = default;
};

enum class TPaintKind : uint8_t { Clear, Line, Rect, FillRect, FillPath, StrokePath, Text, Clip, Unclip, Indicator, Image, Picture };

class IGlyphPaintSurface {
 public:
  virtual ~IGlyphPaintSurface() = default;
  // The pass that the following primitives belong to ('A' to 'E', 'R' for
  // the rulers); only the recording surface keeps it.
  virtual void BeginSection(char aSection) = 0;
  virtual void Clear(TAlphaColor aColor) = 0;
  virtual void ClipTo(const QRectF& aRect) = 0;
  virtual void Unclip() = 0;
  virtual void Line(QPointF aP1, QPointF aP2, const TPainterPen& aPen, double aOpacity) = 0;
  virtual void StrokeRect(const QRectF& aRect, const TPainterPen& aPen, double aOpacity) = 0;
  virtual void FillRect(const QRectF& aRect, TAlphaColor aColor, double aOpacity) = 0;
  virtual void FillPath(const QPainterPath& aPath, TAlphaColor aColor, double aOpacity) = 0;
  virtual void StrokePath(const QPainterPath& aPath, const TPainterPen& aPen, double aOpacity) = 0;
  // Text laid out in the rectangle: Qt alignment flags, pixel font size.
  virtual void Text(const QRectF& aRect, const QString& aText, double aPixelSize, TAlphaColor aColor, int aAlignment,
                    double aOpacity) = 0;
  // An image of device pixels drawn unscaled with its top left at aAt.
  virtual void Image(QPointF aAt, const QImage& aImage) = 0;
  // An image mapped through aTransform (image pixels to device pixels).
  virtual void Picture(const QImage& aImage, const QTransform& aTransform, double aOpacity) = 0;
  // Indicator picture aIndex (0 anchor, 1 selected anchor, 2 issue, 3
  // warning, 6-11 nodes, 17 padlock, 18 chain link) in the square of
  // aHalfSize around aCenter.
  virtual void Indicator(QPointF aCenter, int aIndex, double aHalfSize, double aOpacity) = 0;
  // The off-screen renderer's canvas for what the layers draw themselves
  // (colour glyphs); null where there is none.
  virtual TDrawCanvas* DirectCanvas() = 0;
  // Called when something drew through DirectCanvas.
  virtual void NoteDirect() {}
};

// Indicator picture aIndex (as IGlyphPaintSurface::Indicator) drawn in place
// with aPainter's render hints and opacity.
void DrawIndicatorPicture(QPainter& aPainter, QPointF aCenter, int aIndex, double aHalfSize);

// Paints into an ARGB32 premultiplied image of device size, no scale
// transform; the caller gives the image its device pixel ratio when it shows it.
class TQtPaintSurface : public IGlyphPaintSurface {
 public:
  explicit TQtPaintSurface(QImage& aImage);
  ~TQtPaintSurface() override;
  TQtPaintSurface(const TQtPaintSurface&) = delete;
  TQtPaintSurface& operator=(const TQtPaintSurface&) = delete;
  bool Active() const { return fActive; }

  void BeginSection(char) override {}
  void Clear(TAlphaColor aColor) override;
  void ClipTo(const QRectF& aRect) override;
  void Unclip() override;
  void Line(QPointF aP1, QPointF aP2, const TPainterPen& aPen, double aOpacity) override;
  void StrokeRect(const QRectF& aRect, const TPainterPen& aPen, double aOpacity) override;
  void FillRect(const QRectF& aRect, TAlphaColor aColor, double aOpacity) override;
  void FillPath(const QPainterPath& aPath, TAlphaColor aColor, double aOpacity) override;
  void StrokePath(const QPainterPath& aPath, const TPainterPen& aPen, double aOpacity) override;
  void Text(const QRectF& aRect, const QString& aText, double aPixelSize, TAlphaColor aColor, int aAlignment,
            double aOpacity) override;
  void Indicator(QPointF aCenter, int aIndex, double aHalfSize, double aOpacity) override;
  void Image(QPointF aAt, const QImage& aImage) override;
  void Picture(const QImage& aImage, const QTransform& aTransform, double aOpacity) override;
  TDrawCanvas* DirectCanvas() override;

 private:
  std::unique_ptr<TDrawCanvas> fCanvas;
  bool fActive = false;
  QImage fFillLayer;  // the picture translucent fills are made in
};

struct TPaintRecord {
  TPaintKind Kind = TPaintKind::Clear;
  char Section = 0;
  QPointF P1, P2;        // line ends; a rectangle's top left and bottom right
  QRectF Bounds;         // paths: their bounding box
  QPainterPath Path;     // paths: the path itself
  TAlphaColor Color = 0;
  TPainterPen Pen;
  double Opacity = 1;
  QString Text;
  double PixelSize = 0;
  int Alignment = 0;  // text: alignment flags; indicator: its index
};

class TRecordingPaintSurface : public IGlyphPaintSurface {
 public:
  std::vector<TPaintRecord> Records;
  char Section = 0;

  void BeginSection(char aSection) override { Section = aSection; }
  void Clear(TAlphaColor aColor) override;
  void ClipTo(const QRectF& aRect) override;
  void Unclip() override;
  void Line(QPointF aP1, QPointF aP2, const TPainterPen& aPen, double aOpacity) override;
  void StrokeRect(const QRectF& aRect, const TPainterPen& aPen, double aOpacity) override;
  void FillRect(const QRectF& aRect, TAlphaColor aColor, double aOpacity) override;
  void FillPath(const QPainterPath& aPath, TAlphaColor aColor, double aOpacity) override;
  void StrokePath(const QPainterPath& aPath, const TPainterPen& aPen, double aOpacity) override;
  void Text(const QRectF& aRect, const QString& aText, double aPixelSize, TAlphaColor aColor, int aAlignment,
            double aOpacity) override;
  void Indicator(QPointF aCenter, int aIndex, double aHalfSize, double aOpacity) override;
  void Image(QPointF aAt, const QImage& aImage) override;
  // Bounds: the mapped image; P2: the image's size.
  void Picture(const QImage& aImage, const QTransform& aTransform, double aOpacity) override;
  TDrawCanvas* DirectCanvas() override { return nullptr; }

  // The sections in the order they first drew something, each once in a row.
  QString SectionOrder() const;
  std::vector<TPaintRecord> OfKind(TPaintKind aKind) const;

 private:
  TPaintRecord& Add(TPaintKind aKind);
};

}  // namespace qm
