#pragma once
// The program's general translatable texts, registered with the localization
// manager when the unit starts (and at the latest on first use). The texts
// are format strings that callers fill.
#include <QString>

#include <cstdint>

namespace qm {

namespace GlobalTexts {
// Plain texts.
inline constexpr char Cancelling[] = "GlobalText.Cancelling";
inline constexpr char LoadingData[] = "GlobalText.LoadingData";
inline constexpr char Done[] = "GlobalText.Done";
inline constexpr char OperationFailed[] = "GlobalText.OperationFailed";
inline constexpr char Error[] = "GlobalText.Error";
inline constexpr char Export[] = "GlobalText.Export";
inline constexpr char Multiple[] = "GlobalText.Multiple";
inline constexpr char Next[] = "GlobalText.Next";
inline constexpr char Finish[] = "GlobalText.Finish";
inline constexpr char Undo[] = "GlobalText.Undo";
inline constexpr char Redo[] = "GlobalText.Redo";
inline constexpr char ImportFromImage[] = "Import.FromImage";
inline constexpr char GeneratingMetrics[] = "Metrics.GeneratingMetrics";
inline constexpr char GeneratingKerning[] = "Metrics.GeneratingKerning";
inline constexpr char PreviewBasedOn[] = "Metrics.PreviewBasedOn";
inline constexpr char AnalyzingProgress[] = "Metrics.AnalyzingProgress";
inline constexpr char ValidationProgress[] = "Validation.Progress";
inline constexpr char ValidationNoProblems[] = "Validation.NoProblems";
inline constexpr char ValidationNotValidated[] = "Validation.NotValidated";
inline constexpr char InstallInstalling[] = "Install.Installing";
inline constexpr char InstallInstalled[] = "Install.Installed";
inline constexpr char InstallFailed[] = "Install.Failed";
inline constexpr char InstallCouldNotComplete[] = "Install.CouldNotComplete";
inline constexpr char InstallIntro[] = "Install.Intro";
inline constexpr char InstallReplaceAt[] = "Install.ReplaceAt";
inline constexpr char InstallInstalledAt[] = "Install.InstalledAt";
inline constexpr char InstallReady[] = "Install.Ready";
inline constexpr char InstallPreparing[] = "Install.Preparing";
inline constexpr char InstallChecking[] = "Install.Checking";
inline constexpr char InstallSimilarInstalled[] = "Install.SimilarInstalled";
inline constexpr char InstallInstallingNamed[] = "Install.InstallingNamed";
inline constexpr char InstallReadyNamed[] = "Install.ReadyNamed";
inline constexpr char InstallReadyNoHinting[] = "Install.ReadyNoHinting";
inline constexpr char InstallCacheNote[] = "Install.CacheNote";
inline constexpr char InstallDone[] = "Install.Done";
// Counted texts.
inline constexpr char UndoNumber[] = "GlobalText.UndoNumber";
inline constexpr char RedoNumber[] = "GlobalText.RedoNumber";
inline constexpr char GlyphsNumber[] = "GlobalText.GlyphsNumber";
inline constexpr char ItemsSelected[] = "GlobalText.ItemsSelected";
}  // namespace GlobalTexts

void RegisterGlobalTexts();

// The text of the current language, else the default.
QString GlobalText(const char* aKey);
// The counted text for aCount ("one" or "other" in English).
QString GlobalCountText(const char* aKey, int64_t aCount);

}  // namespace qm
