#pragma once
// The program-wide preferences in "settings.json", with the recent projects
// and fonts. Each setting is a public field named exactly like its member in
// the file; the list below declares the field, its default and its mapping.
#include <QStringList>

#include <cstdint>
#include <memory>

#include "foundation/baseapplicationsettings.h"
#include "foundation/ravl.recentfiles.h"

namespace qm {

// Settings that hold an enumeration of the font model keep its ordinal; the
// enumeration converts to and from these types.
using TThemeOrdinal = TSettingsOrdinal<3>;           // TSupportedThemes
using TWorkingPointOrdinal = TSettingsOrdinal<11>;   // TWorkingPoint
using TGlyphCaptionOrdinal = TSettingsOrdinal<5>;    // TGlyphCaptionType
using TBitmapOriginOrdinal = TSettingsOrdinal<9>;    // TBitmapPositionOrigin
using TBitmapPositionOrdinal = TSettingsOrdinal<2>;  // TBitmapPositionType
using TGlyphDrawModeOrdinal = TSettingsOrdinal<6>;   // TGlyphDrawMode

// The ordinals of the defaults among them.
constexpr uint8_t kWorkingPointCenter = 8;             // wpCenter
constexpr uint8_t kGlyphCaptionGlyphName = 0;          // gctGlyphName
constexpr uint8_t kBitmapOriginLeftBottom = 6;         // bpoLeftBottom
constexpr uint8_t kBitmapPositionContours = 1;         // bptContours
constexpr uint8_t kGlyphDrawModeColorIfAvailable = 2;  // gdmColorIfAvailable

// X(type, name, default) for every member of TAppSettings. Types: bool,
// int32_t, double, QString, QChar (a one-character string), uint32_t (a colour
// with alpha, written as a signed number) and the ordinal types above.
#define QM_APP_SETTINGS_MEMBERS(X) \
  /* General */ \
  X(QString, Language, QString()) \
  X(TThemeOrdinal, ActiveTheme, 0) \
  X(QString, ActiveChannel, QStringLiteral("stable")) \
  X(int32_t, SessionCount, 0) \
  X(bool, OnStartupShowWelcome, true) \
  X(bool, OnStartupOpenFonts, true) \
  /* Error reports are sent only with the user's consent, to a server the user set */ \
  X(bool, ErrorReportUploadConsent, false) \
  X(QString, ErrorReportServerURL, QString()) \
  X(QString, FilesFromLastTime2, QString()) \
  X(int32_t, ThemeIndex, 3) \
  X(int32_t, ThemeMode, 0) \
  X(bool, LockToolbars, false) \
  X(bool, ShowToolbarStatus, true) \
  X(bool, AlwaysCreateBackupCopy, false) \
  X(QString, CustomColors, QString()) \
  X(int32_t, OptionsPage, 0) \
  X(int32_t, SettingsPage, 0) \
  X(int32_t, ExportSettingsPage, 0) \
  X(QString, ExternalsLocation1, QString()) \
  X(QString, ExternalsTitle1, QString()) \
  X(QString, ExternalsLocation2, QString()) \
  X(QString, ExternalsTitle2, QString()) \
  X(QString, ExternalsLocation3, QString()) \
  X(QString, ExternalsTitle3, QString()) \
  /* Fonts and export */ \
  X(bool, FontOpenFriendlyGlyphNames, true) \
  X(bool, FontExportExcludeLegacy, true) \
  X(bool, FontExportExcludeUnusedGlyphs, true) \
  X(bool, FontExportCompressOTLF, false) \
  X(bool, FontExportForceNotdef, true) \
  X(bool, FontExportFlattenComponents, false) \
  X(bool, FontExportCalcOverlap, false) \
  X(bool, InstallFontsInFontsFolder, true) \
  X(int32_t, ExchangeOutlineFormat, 1) \
  X(bool, NewFontIncludeOutlines, false) \
  X(int32_t, CompleteCompositesAction, 1) \
  X(int32_t, CodePointNotation, 1) \
  X(bool, PanoseValueHexadecimal, false) \
  X(bool, UnicodeRangesSort, false) \
  X(bool, CodePageRangesSort, false) \
  /* Previews and font test */ \
  X(bool, PreviewWritingDirectionVertical, false) \
  X(int32_t, PreviewFontSize, 24) \
  X(int32_t, PreviewFeatures, 1) \
  X(QString, PreviewFeatureTags, QString()) \
  X(int32_t, PreviewSampleFontSize, 32) \
  X(bool, PreviewSampleUseKerning, true) \
  X(bool, PreviewSampleTextFlowRTL, false) \
  X(QString, PreviewSampleText, QStringLiteral("The quick brown fox.")) \
  X(int32_t, PreviewTWFeaturesWidth, 200) \
  X(int32_t, FontTestID, 0) \
  X(bool, FontTestUnderline, false) \
  X(bool, FontTestStrikeThrough, false) \
  X(bool, FontTestRightToLeftReadingOrder, false) \
  X(int32_t, InstalledFontsPreviewHeight, -1) \
  X(QString, InstalledFontsPreviewText, QStringLiteral("The quick brown fox jumps...")) \
  X(bool, InstalledFontsShowPreview, true) \
  X(QString, InstalledFontsColumns, QString()) \
  /* Glyph editor display */ \
  X(bool, ShowRulers, true) \
  X(bool, ShowScrollbars, true) \
  X(bool, ShowConnectionsBetweenPoints, true) \
  X(bool, ShowCurvatureComb, false) \
  X(bool, ShowContourDirection, true) \
  X(bool, FilledOutline, true) \
  X(bool, GlyphFillApplyAll, false) \
  X(bool, ForceLightGlyphBackground, false) \
  X(bool, ClassicArrowKeySteps, false) \
  X(bool, ShowBackground, false) \
  X(bool, ShowBackgroundNodes, false) \
  X(bool, EditAcrossLayers, false) \
  X(bool, ShowAnchors, true) \
  X(bool, ShowAnchorCloud, true) \
  X(bool, LockAnchors, false) \
  X(bool, ShowIntersections, false) \
  X(bool, ShowWarningPoints, false) \
  X(bool, EnableGlyphProblemDetection, true) \
  X(int32_t, GlyphOutlineFillMode, 0) \
  X(int32_t, GlyphFillAlpha, 26) \
  X(TGlyphDrawModeOrdinal, GlyphDrawMode, kGlyphDrawModeColorIfAvailable) \
  X(int32_t, FreeDrawBrushWidth, 64) \
  X(int32_t, RoundCornersRadius, 20) \
  X(int32_t, RoundCornersScope, 0) \
  X(int32_t, RoundCornersMaxAngle, 170) \
  X(bool, RoundCornersAbsorb, false) \
  X(TWorkingPointOrdinal, TransformWorkingPoint, kWorkingPointCenter) \
  X(bool, TransformLockAspectRatio, true) \
  X(bool, CustomNamingShowOutputContent, false) \
  /* Overview and glyph captions */ \
  X(bool, OverviewShowSample, true) \
  X(QString, OverviewSampleFont, QStringLiteral("Arial")) \
  X(bool, OverviewSmoothGlyphs, false) \
  X(QString, OverviewColCat, QString()) \
  X(double, OverviewGridZoom, 1.0) \
  X(int32_t, OverviewFontZoom, 48) \
  X(int32_t, OverviewCategoryWidth, -250) \
  X(TGlyphCaptionOrdinal, GlyphCaptionType, kGlyphCaptionGlyphName) \
  X(bool, GlyphCaptionAuto, false) \
  X(TGlyphCaptionOrdinal, SelectCompositeGlyphCaptionType, kGlyphCaptionGlyphName) \
  X(double, SelectCompositeGridZoom, 1.0) \
  X(int32_t, SelectCompositeFontZoom, 32) \
  X(bool, GroupManagerSorted, true) \
  /* Dialog folders */ \
  X(QString, OpenDialogInitialDir, QString()) \
  X(QString, OpenDialogInitialDirTransform, QString()) \
  X(QString, OpenDialogInitialDirImportImage, QString()) \
  X(QString, OpenDialogInitialDirNamingField, QString()) \
  X(QString, OpenDialogInitialDirAutoKerning, QString()) \
  X(QString, OpenDialogInitialDirExtractFromTTC, QString()) \
  X(QString, OpenDialogInitialDirOpenTypeScripts, QString()) \
  X(QString, OpenDialogInitialDirUVS, QString()) \
  X(QString, OpenDialogInitialDirNew, QString()) \
  X(QString, SaveDialogInitialDirNew, QString()) \
  X(QString, KerningFolderImport, QString()) \
  X(QString, KerningFolderExport, QString()) \
  X(QString, AutoKerningImportFilename, QString()) \
  /* Insert glyphs and add characters */ \
  X(int32_t, InsertGlyphsPage, 0) \
  X(int32_t, InsertGlyphsCB1, 1) \
  X(int32_t, InsertGlyphsCB2, 1) \
  X(bool, InsertGlyphsRanges, false) \
  X(QString, AddCharactersSelectedFont, QString()) \
  X(int32_t, AddCharactersSelectedCharacter, 0) \
  /* Vector and bitmap import */ \
  X(double, VectorImageEPSPixelsPerEm, 512.0) \
  X(double, VectorImageEPSOriginX, 100.0) \
  X(double, VectorImageEPSOriginY, 600.0) \
  X(bool, VectorImageEPSForceRepositioning, true) \
  X(bool, VectorImageEPSReset, false) \
  X(int32_t, ImportImageErode, 0) \
  X(double, ImportImageResize, 1.0) \
  X(int32_t, ImportImageThreshold, 192) \
  X(bool, ImportImageInvertBitmap, false) \
  X(double, ImportImageMultiplier, 4.0) \
  X(int32_t, ImportImageGlyphPositionX, 0) \
  X(int32_t, ImportImageGlyphPositionY, 0) \
  X(TBitmapOriginOrdinal, ImportImageBitmapPositionOrigin, kBitmapOriginLeftBottom) \
  X(TBitmapPositionOrdinal, ImportImageBitmapPositionType, kBitmapPositionContours) \
  X(int32_t, ImportImageImportMode, 0) \
  X(int32_t, ImportImageSmoothFilter, 0) \
  X(bool, WarnImportSmallImage, true) \
  /* Auto kerning and auto metrics */ \
  X(int32_t, AutoKerningWhiteSpace, 0) \
  X(int32_t, AutoKerningMinAbsKernValue, 0) \
  X(bool, AutoKerningExcludeLowerUpper, false) \
  X(bool, AutoKerningExcludeLowerLower, false) \
  X(bool, AutoKerningUseBaseMetrics, false) \
  X(bool, AutoKerningAllowForPositiveKerningValues, false) \
  X(bool, AutoKerningReplaceKerning, false) \
  X(bool, AutoKerningReplacePercentage, false) \
  X(bool, AutoKerningBreakGroups, false) \
  X(bool, AutoKerningHarmonizeValues, false) \
  X(int32_t, AutoKerningHarmonizeValue, 0) \
  X(int32_t, AutoMetricsOpticalFactor, 0) \
  X(int32_t, AutoMetricsOpticalFigures, 0) \
  X(QString, AutoMetricsOpticalPreview, QString()) \
  X(int32_t, AutoMetricsOptionIndex, 0) \
  X(int32_t, AutoMetricsWhiteSpaceBefore, 0) \
  X(int32_t, AutoMetricsWhiteSpaceAfter, 0) \
  X(int32_t, AutoMetricsFixedAW, 0) \
  X(int32_t, AutoMetricsFixedAH, 0) \
  X(bool, AutoMetricsExcludeEmptyGlyphs, false) \
  X(bool, AutoMetricsSetLSBAtX0, false) \
  /* Paste special */ \
  X(int32_t, PasteSpecialDestination, 0) \
  X(bool, PasteSpecialGlyphName, false) \
  X(bool, PasteSpecialNoteTagExport, true) \
  X(bool, PasteSpecialGlyphOTType, true) \
  X(bool, PasteSpecialExpressions, true) \
  X(bool, PasteSpecialColorOutlines, true) \
  X(bool, PasteSpecialCodepoints, false) \
  X(int32_t, PasteSpecialCodepointsOption, 0) \
  X(bool, PasteSpecialAllLayers, true) \
  X(bool, PasteSpecialOutlineData, true) \
  X(bool, PasteSpecialOutlineDecompose, false) \
  X(bool, PasteSpecialMetrics, true) \
  X(int32_t, PasteSpecialMetricsOption, 45) \
  X(bool, PasteSpecialAnchors, true) \
  X(bool, PasteSpecialBackground, true) \
  X(bool, PasteSpecialHelperLayers, true) \
  X(bool, PasteSpecialPathDecorations, true) \
  /* Default naming of new fonts */ \
  X(bool, DefaultNamingCopyrightIncluded, false) \
  X(bool, DefaultNamingTrademarkIncluded, false) \
  X(bool, DefaultVendorIDIncluded, false) \
  X(bool, DefaultVendorIncluded, false) \
  X(bool, DefaultVendorURLIncluded, false) \
  X(bool, DefaultNamingLicenseAgreementIncluded, false) \
  X(bool, DefaultNamingLicenseAgreementLinkIncluded, false) \
  X(bool, DefaultNamingFontDesignerIncluded, false) \
  X(bool, DefaultNamingFontDesignerLinkIncluded, false) \
  X(QString, DefaultNamingCopyrightText, QStringLiteral("Typeface \u00A9 (your company). <year>. All Rights Reserved")) \
  X(QString, DefaultNamingTrademarkText, QStringLiteral("<font family>\u2122 Trademark of (your company).")) \
  X(int32_t, DefaultPersFontEmbeddingItemIndex, 1) \
  X(QString, DefaultPersVendorIDText, QStringLiteral("BV  ")) \
  X(QString, DefaultPersVendorText, QString()) \
  X(QString, DefaultPersVendorURLText, QString()) \
  X(QString, DefaultNamingLicenseAgreementText, QString()) \
  X(QString, DefaultNamingLicenseAgreementLinkText, QString()) \
  X(QString, DefaultNamingFontDesignerText, QString()) \
  X(QString, DefaultNamingFontDesignerLinkText, QString()) \
  /* Glyph names dialog */ \
  X(QString, GlyphNamesHistorySearch, QString()) \
  X(QString, GlyphNamesHistoryReplace, QString()) \
  X(bool, GlyphNamesOptionsCS, true) \
  X(bool, GlyphNamesOptionsRE, false) \
  /* Validation */ \
  X(int32_t, ValidationMaxNumberOfPoints, 1000) \
  X(int32_t, ValidationMaxNumberOfContours, 100) \
  X(int32_t, ValidationMaxNumberOfCompositeGlyphMembers, 25) \
  X(bool, LocalExtremeCoordinatesDetection, true) \
  X(bool, DiagonalRedundantOnCurvePointsDetection, false) \
  X(bool, DiagonalRedundantOffCurvePointsDetection, false) \
  X(double, MaximumRedundantOnCurvePointsDistance, 0.8) \
  X(double, MaximumRedundantOffCurvePointsDistance, 0.2) \
  X(bool, TestDuplicateComponents, true) \
  X(bool, TestEmptyComponents, true) \
  X(bool, TestScaledComponents, true) \
  X(bool, TestIntersectingComponents, false) \
  X(bool, TestDuplicateContours, true) \
  X(bool, TestContoursWithOneOrTwoPoints, true) \
  X(bool, TestOffCurveExtremeCoordinates, false) \
  X(bool, TestRedundantPoints, false) \
  X(bool, TestDuplicateKnots, false) \
  X(bool, TestIntersectingCoordinates, false) \
  X(bool, TestContoursWithIncorrectDirection, true) \
  X(bool, TestSuspiciousPoints, true) \
  X(bool, TestIncompatibleLayers, true) \
  X(bool, TestUnbalancedComponents, false) \
  X(bool, TestInterpolationKinks, false) \
  X(bool, TestFixDetectedProblems, false) \
  X(bool, TestSelectValidationIssues, true) \
  /* Warnings */ \
  X(bool, WarnWhenOpening10OrMoreFonts, false) \
  X(bool, WarnBeforeAnchorDelete, true) \
  X(bool, WarnBeforeCloseOpenTypeDesigner, true) \
  /* Glyph property export */ \
  X(int32_t, ExportGlyphPropertiesScope, 1) \
  X(int32_t, ExportGlyphPropertiesExportFormat, 0) \
  X(int32_t, ExportGlyphPropertiesOrdering, 0) \
  X(int32_t, ExportGlyphPropertiesFileFormat, 0) \
  X(int32_t, ExportGlyphPropertiesColumns, 11) \
  X(bool, ExportGlyphPropertiesIncludeColumnNames, true) \
  X(bool, ExportGlyphPropertiesExcludeUnencoded, true) \
  X(bool, ExportGlyphPropertiesExcludePUA, false) \
  X(QChar, ExportGlyphPropertiesDelimiter, QChar(u'\t')) \
  X(int32_t, ExportGlyphPropertiesEnclosure, 0) \
  /* Kerning and OpenType designer views */ \
  X(uint32_t, KerningColorGridLines, 0xFFC0C0C0u) \
  X(uint32_t, KerningColorBackground, 0xFFFFFFFFu) \
  X(uint32_t, KerningColorBaseLine, 0xFFFF0000u) \
  X(uint32_t, KerningColorAnchorCloud, 0xFF80B0F0u) \
  X(bool, KerningShowGridLines, false) \
  X(bool, KerningShowBearingLines, true) \
  X(bool, KerningShowBaseLine, true) \
  X(bool, KerningShowAnchorCloud, false) \
  X(uint32_t, OTDGlyphFillColor, 0xFF000000u) \
  X(bool, OTDFillGlyphOutlines, true) \
  X(QString, OTLFEditorSettings, QString()) \
  X(int32_t, OpenTypeDesignerTreeWidth, 320) \
  X(double, OpenTypeDesignerZoomFactor, 0.0) \
  X(QString, OpenTypeDesignerPreviewScript, QString()) \
  X(QString, OpenTypeDesignerPreviewLanguage, QString()) \
  X(QString, OpenTypeDesignerPreviewSampleText, QString()) \
  X(int32_t, OpenTypeDesignerPreviewHeight, 150) \
  X(int32_t, OpenTypeDesignerPreviewSampleFontSize, 32) \
  X(int32_t, OpenTypeDesignerPairWidth, 145) \
  X(int32_t, OpenTypeDesignerSingleWidth, 145) \
  X(int32_t, OpenTypeDesignerMarkWidth, 240) \
  X(int32_t, OpenTypeDesignerSimpleWidth, 145) \
  X(bool, OpenTypeDesignerLayoutMode, true) \
  X(int32_t, OpenTypeDesignerSingleKind, 0) \
  X(QString, OpenTypeDesignerSingleFilter, QString()) \
  X(int32_t, OpenTypeDesignerPairKindFirst, 0) \
  X(QString, OpenTypeDesignerPairFilterFirst, QString()) \
  X(int32_t, OpenTypeDesignerPairKindSecond, 0) \
  X(QString, OpenTypeDesignerPairFilterSecond, QString()) \
  X(bool, OpenTypeDesignerCollapsedScripts, false) \
  X(bool, OpenTypeDesignerCollapsedFeatures, false) \
  X(bool, OpenTypeDesignerCollapsedLookups, false) \
  X(bool, OpenTypeDesignerCollapsedVariations, false) \
  X(int32_t, OpenTypeCompilerType, 1) \
  X(bool, OpenTypeCompilerIgnoreUnknownGlyphs, true) \
  X(int32_t, OpenTypeProofingPreviewHeight, 120) \
  X(int32_t, OpenTypeProofingFontSize, 32) \
  X(bool, OpenTypeProofingSpecialFill, true) \
  X(bool, OpenTypeProofingCompact, true) \
  X(bool, OpenTypeProofingFilter, true) \
  /* Feature generation */ \
  X(bool, OpenTypeGeneratorIncludeAnchorBased, true) \
  X(bool, OpenTypeGeneratorIncludeCapitalSpacing, true) \
  X(int32_t, OpenTypeGeneratorCPSPKind, 0) \
  X(double, OpenTypeGeneratorCPSPPerc, 5.0) \
  X(bool, OpenTypeGeneratorIncludeCursive, true) \
  X(bool, OpenTypeGeneratorIncludeFractions, true) \
  X(bool, OpenTypeGeneratorIncludeFractionsAdv, false) \
  X(bool, OpenTypeGeneratorIncludeAltFractions, true) \
  X(bool, OpenTypeGeneratorIncludeLnum, true) \
  X(bool, OpenTypeGeneratorIncludeOnum, true) \
  X(bool, OpenTypeGeneratorIncludeTnum, true) \
  X(bool, OpenTypeGeneratorIncludePnum, true) \
  X(bool, OpenTypeGeneratorIncludeSinf, true) \
  X(bool, OpenTypeGeneratorIncludeZero, true) \
  X(bool, OpenTypeGeneratorIncludeLoclCommon, true) \
  X(bool, OpenTypeGeneratorIncludeLoclCustom, true) \
  X(bool, OpenTypeGeneratorIncludeAalt, true) \
  X(bool, OpenTypeGeneratorIncludeLiga, true) \
  X(bool, OpenTypeGeneratorIncludeHlig, true) \
  X(bool, OpenTypeGeneratorIncludeDlig, true) \
  X(bool, OpenTypeGeneratorIncludeSmallCapitals, true) \
  X(bool, OpenTypeGeneratorIncludePetiteCapitals, true) \
  X(bool, OpenTypeGeneratorIncludeSubs, true) \
  X(bool, OpenTypeGeneratorIncludeSups, true) \
  X(bool, OpenTypeGeneratorIncludeStylisticSets, true) \
  X(bool, OpenTypeGeneratorIncludeSalt, true) \
  X(bool, OpenTypeGeneratorIncludeCharacterVariants, true) \
  X(bool, OpenTypeGeneratorIncludeCase, true) \
  X(bool, OpenTypeGeneratorIncludeTitl, true) \
  X(bool, OpenTypeGeneratorIncludeSwsh, true) \
  X(bool, OpenTypeGeneratorIncludeOrnaments, true) \
  X(bool, OpenTypeGeneratorIncludeNalt, true) \
  X(bool, OpenTypeGeneratorIncludeOrdinals, true) \
  X(bool, OpenTypeGeneratorIncludeOrdinalsExt, true) \
  X(bool, OpenTypeGeneratorIncludeInit, true) \
  X(bool, OpenTypeGeneratorIncludeMedi, true) \
  X(bool, OpenTypeGeneratorIncludeFina, true) \
  X(bool, OpenTypeGeneratorIncludeIsol, true) \
  /* Recent files (Base64 of their stream form) */ \
  X(QString, Recents64B, QString()) \
  /* end */

class TAppSettings : public TBaseAppSettings {
  QM_OBJECTEX(TAppSettings, EAppSettingsException)

 public:
#define QM_DECLARE_SETTING(Type, Name, Default) Type Name = Default;
  QM_APP_SETTINGS_MEMBERS(QM_DECLARE_SETTING)
#undef QM_DECLARE_SETTING

  TAppSettings();
  ~TAppSettings() override;

  TRecentFiles& Recents() { return *fRecents; }
  const TRecentFiles& Recents() const { return *fRecents; }

  // Loads both recent lists from Recents64B; undecodable data empties both.
  void DecodeRecents();
  // Stores both recent lists in Recents64B.
  void EncodeRecents();

  // True when an update check is due; records the check and saves.
  bool NeedsUpdateCheck();

  // The names of every member in "settings.json".
  static QStringList MemberNames();

 protected:
  void AfterLoad() override;
  void BeforeSave() override;
  void WriteMembers(QJsonObject& aObject) const override;
  void ReadMembers(const QJsonObject& aObject) override;

 private:
  std::unique_ptr<TRecentFiles> fRecents;
};

// The program's settings, created on first use; the program entry loads them
// before the main window exists and saves them when it is destroyed.
TAppSettings& AppSettings();

}  // namespace qm
