#include "fontmanager/truetypefontmanager.glyphproperties.h"

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/selectedglyphlist.h"
#include "fontdata/utils.unicode.blocks.h"
#include "fontmanager/truetypefontmanager.h"
#include "fontmanager/truetypefontmanager.requests.h"
#include "formats/glyphs/glyphproperties.h"
#include "shaping/shaping.unicodescripts.h"

namespace qm {

namespace {

bool InScope(const TExportOptions& aOptions, TTrueTypeFontManager& aManager, const TGlyphContainer& aGlyph) {
  const TGlyphExportOptions flags = aGlyph.ExportOptions();
  switch (aOptions.Scope) {
    case TExportScope::esSelection: return aManager.SelectedGlyphList().GetSelected(aGlyph.GlyphIndex());
    case TExportScope::esEntireFont: return true;
    case TExportScope::esMarkedForExportDesktop:
      return flags.Contains(TGlyphExportOption::eoAll) || flags.Contains(TGlyphExportOption::eoDesktop);
    case TExportScope::esMarkedForExportWeb:
      return flags.Contains(TGlyphExportOption::eoAll) || flags.Contains(TGlyphExportOption::eoWeb);
  }
  return false;
}

}  // namespace

bool TGlyphPropertiesCommands::ExportGlyphProperties() {
  auto* dialogs = dynamic_cast<IFontManagerDialogs*>(fManager.GivenUIService());
  TExportOptions options;
  for (int c = 0; c < EnumCount<TGlyphColumn>; ++c) options.Columns.Include(TGlyphColumn(c));
  if (!dialogs || !dialogs->ExecuteExportGlyphProperties(options)) return false;
  ExportGlyphProperties(options);
  return true;
}

QString TGlyphPropertiesCommands::ExportGlyphProperties(const TExportOptions& aOptions) {
  TGlyphPropertiesExporter exporter(aOptions);
  exporter.OnGetBlockName = [](int32_t aCodePoint) {
    const TUnicodeBlock* block = UnicodeBlocks ? UnicodeBlocks->GetUnicodeBlock(aCodePoint) : nullptr;
    return block ? block->BlockName : QString();
  };
  exporter.OnGetScriptName = [](int32_t aCodePoint) {
    QString name;
    TOpenTypeScriptTag tag;
    if (!UnicodeScripts || !UnicodeScripts->LookupScriptRange(aCodePoint, name, tag)) return QString();
    return UnicodeScriptDisplayName(name);
  };
  TFontContainer& font = fManager.FontContainer();
  for (int32_t i = 0; i < font.Count(); ++i)
    if (InScope(aOptions, fManager, *font.Items(i))) exporter.ConsiderGlyph(*font.Items(i));
  exporter.Finish(fManager.UI());
  return exporter.AsText();
}

}  // namespace qm
