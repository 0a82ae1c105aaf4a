#pragma once
// What the main window's preview pane chose for shaping (script, language
// and alternate), asked by the glyph windows' text lines so they shape as
// the preview does. The main window installs the answer; without one the
// script and language are automatic and the alternate is the first.
#include <QString>

#include <functional>

namespace qm {

struct TPreviewChoice {
  QString Script;    // a script's display name; empty for automatic
  QString Language;  // a language's display name; empty for automatic
  int Alternate = 0;  // zero-based
};

using TPreviewChoiceProvider = std::function<TPreviewChoice()>;
void SetPreviewChoiceProvider(TPreviewChoiceProvider aProvider);
TPreviewChoice PreviewChoice();

}  // namespace qm
