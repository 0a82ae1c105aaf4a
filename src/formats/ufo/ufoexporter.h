#pragma once
// Writing one master of a document as a UFO 3 folder: metainfo, font info,
// the default glyph layer with contents.plist and one .glif per glyph, lib,
// layercontents.plist, features.fea, and for plain class kerning groups and
// kerning. The exporter fills a private copy of the document and prepares
// it for a single master (one default master, strokes expanded, masks
// flattened, unique glyph names) before anything is written.
//
// Every file is replaced safely. Of the files an older export left, those
// this export does not write again (groups, kerning, features, lib, glyph
// files no longer listed) are removed, so no reader finds stale data; every
// other file in the folder stays.
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "foundation/utils.safefolder.h"
#include "export/exportthreads.h"
#include "fontdata/fontdata.types.h"
#include "formats/ufo/ufodatatypes.h"

namespace qm {

class TBaseLayer;
class TFontContainer;
class TGlyphContainer;
class TGlyphLayerNew;
class TGPOSPairLookup;
class TMetricsInstance;
class TUFOFontInfoList;
class TUFOLibKeptLayout;

// The glyph names of a document made fit for UFO files: trimmed, unique, and
// without the characters XML cannot hold; each renaming noted in aWarnings.
// Inside an update bracket of the caller.
void PrepareUFOGlyphNames(TFontContainer& aDocument, QStringList& aWarnings);

class TUFOExporter : public TBaseExporter {
  QM_OBJECTEX(TUFOExporter, EUFOException)

 public:
  TUFOExporter();
  ~TUFOExporter() override;

  // False: glyphs without a layer of the exported master are left out (all
  // but the components the others use); the default master keeps every glyph.
  bool IncludeAll = true;
  // False: lib.plist keeps no layout beside features.fea.
  bool KeepLayout = true;

  // aLayer: a master (matched by name in the copy) or another layer of
  // aDocument. aDocument is only read, while it is copied.
  void ExportToFolder(TFontContainer& aDocument, const TBaseLayer* aLayer, const QString& aFolder);
  // The same from a private copy the exporter takes over and prepares in
  // place (a snapshot of the document, TOpenTypeExporter::Snapshot), where
  // copying it again held a second copy; aLayer is one of aCopy's masters or
  // a layer of its own.
  void ExportCopyToFolder(std::unique_ptr<TFontContainer> aCopy, const TBaseLayer* aLayer, const QString& aFolder);

  // What was clamped or dropped on the way, one line each (also logged).
  const QStringList& Warnings() const { return fWarnings; }
  // The copy, after ExportToFolder.
  TFontContainer& Copy() const { return *fCopy; }

  // The UFO 3 file-name rule's clash step: aName, or aName (cut to 235
  // characters) followed by the first free 15-digit number; names are
  // compared without case, as on the file systems UFOs travel to.
  // aTakenLower holds the names taken so far in lower case; the result is added.
  static QString MakeUniqueFileName(QSet<QString>& aTakenLower, const QString& aName);
  // "r,g,b,a", each byte / 255 in %g form.
  static QString MarkColorText(TAlphaColor aColor);
  static QString Kern1GroupName(const QString& aName);
  static QString Kern2GroupName(const QString& aName);
  // "italic", "bold", "bold italic" or "regular".
  static QString StyleMapStyleNameOf(const QString& aStyle);
  static QString CreatorId() { return QStringLiteral("com.quillmark.editor"); }

 private:
  // Everything after the copy is made; aDocument (the copy's source, or the
  // copy itself) is read only to find aLayer's master in the copy.
  void ExportCopy(TFontContainer& aDocument, const TBaseLayer* aLayer);
  void PrepareGlyphFileNames();
  void ExportMetaInfo();
  void ExportFontInfo();
  void AddStyleMap(TUFOFontInfoList& aList);
  QString fLegacySubfamily;  // set by AddStyleMap: name ID 2 when the style map cannot say it
  QVector<double> GetStemSnapValues(bool aHorizontal);
  void ExportContents();
  void ExportGlyphs();
  void ExportGlyph(TGlyphContainer& aGlyph, const QString& aFileName);
  void ExportGlyphAnchors(QStringList& aLines, TGlyphContainer& aGlyph);
  void ExportGlyphOutline(QStringList& aLines, TGlyphLayerNew& aLayer);
  void ExportGlyphLib(QStringList& aLines, TGlyphLayerNew& aLayer);
  void ExportLib();
  void ExportLayerContents();
  void ExportFeatures();
  // The layout key of lib.plist, or null for a font without lookups.
  std::unique_ptr<TUFOLibKeptLayout> KeptLayout(const QStringList& aGlyphOrder);
  void ExportGroupsAndKerning();
  // Removes a file an older export left that this export does not write.
  void RemoveStale(const QString& aPath);
  void RemoveStaleGlyphFiles();
  void Warn(const QString& aText);
  void SaveLines(const QStringList& aLines, const QString& aPath);
  // A property list in the folder: its header, aBody inside the root
  // element aRoot, its footer.
  void SavePlist(const QStringList& aBody, const QString& aName, const QString& aRoot = QStringLiteral("dict"));
  // The entries of aList, sorted, as a dict; what they cannot hold warns.
  void SavePlist(TUFOFontInfoList& aList, const QString& aName);
  QString Path(const QString& aName) const;
  QString Esc(const QString& aText) { return XmlEscaped(aText); }
  QString XmlEscaped(const QString& aText);

  std::unique_ptr<TFontContainer> fCopy;
  QString fFolder;  // where the files go: the staging folder while writing
  TSafeFolderWrite* fStaging = nullptr;
  const TBaseLayer* fLayer = nullptr;  // of the copy, or the caller's non-master layer
  std::unique_ptr<TMetricsInstance> fMetrics;
  struct TGlyphFile {
    QString FileName;  // without ".glif"
    TGlyphContainer* Glyph;
  };
  std::vector<TGlyphFile> fGlyphFiles;
  QStringList fWarnings;
  // The feature set as a project stream and its side records, before the
  // feature file's clean-up.
  QByteArray fKeptLayout, fKeptLayoutSide;
  // The anchors written, as LayoutAnchorLine.
  QStringList fAnchorLines;
  // The curve kinds of the paths written.
  bool fWroteQuadratic = false;
  bool fWroteCubic = false;
};

}  // namespace qm
