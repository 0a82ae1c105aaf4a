#pragma once
// Pieces the application's tests share.
#include <QByteArray>
#include <QString>

#include <ostream>

#include "foundation/applicationsettings.h"

// QString values in the messages of failed expectations.
inline std::ostream& operator<<(std::ostream& aStream, const QString& aText) { return aStream << aText.toStdString(); }

namespace qmtest {

inline const QString kDejaVu = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
inline const QString kNoto = QStringLiteral("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf");

// The scale factor the test runs at, for the names of its screenshots.
inline QString ScaleName() {
  const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
  return scale.isEmpty() ? QStringLiteral("1") : QString::fromLatin1(scale);
}

// The settings the window tests change, given back when it goes: the suites
// after them in the same process read them too.
struct TSavedAppSettings {
  qm::TAppSettings& s = qm::AppSettings();
  bool FactoryDefaults = s.FactoryDefaults, OpenFonts = s.OnStartupOpenFonts, Welcome = s.OnStartupShowWelcome;
  bool Filled = s.FilledOutline, ApplyAll = s.GlyphFillApplyAll, Comb = s.ShowCurvatureComb;
  int32_t Alpha = s.GlyphFillAlpha, Complete = s.CompleteCompositesAction, Radius = s.RoundCornersRadius;
  int32_t Features = s.PreviewFeatures, FontSize = s.PreviewSampleFontSize;
  qm::TGlyphDrawModeOrdinal Mode = s.GlyphDrawMode;
  bool Anchors = s.ShowAnchors, Connections = s.ShowConnectionsBetweenPoints, Direction = s.ShowContourDirection;
  bool LockAnchors = s.LockAnchors, LockToolbars = s.LockToolbars;
  bool Rulers = s.ShowRulers, Scrollbars = s.ShowScrollbars, Background = s.ShowBackground;
  bool BackgroundNodes = s.ShowBackgroundNodes, StatusBar = s.ShowToolbarStatus;
  int32_t Theme = s.ThemeMode;
  ~TSavedAppSettings() {
    s.FactoryDefaults = FactoryDefaults;
    s.OnStartupOpenFonts = OpenFonts;
    s.OnStartupShowWelcome = Welcome;
    s.FilledOutline = Filled;
    s.GlyphFillApplyAll = ApplyAll;
    s.ShowCurvatureComb = Comb;
    s.GlyphFillAlpha = Alpha;
    s.CompleteCompositesAction = Complete;
    s.RoundCornersRadius = Radius;
    s.PreviewFeatures = Features;
    s.PreviewSampleFontSize = FontSize;
    s.GlyphDrawMode = Mode;
    s.ShowAnchors = Anchors;
    s.ShowConnectionsBetweenPoints = Connections;
    s.ShowContourDirection = Direction;
    s.LockAnchors = LockAnchors;
    s.LockToolbars = LockToolbars;
    s.ShowRulers = Rulers;
    s.ShowScrollbars = Scrollbars;
    s.ShowBackground = Background;
    s.ShowBackgroundNodes = BackgroundNodes;
    s.ShowToolbarStatus = StatusBar;
    s.ThemeMode = Theme;
  }
};

}  // namespace qmtest
