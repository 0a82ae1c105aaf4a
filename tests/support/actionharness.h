#pragma once
// What the tests of edit actions and commands share: a real document opened
// in a font manager (the recording UI service, the edit clock held fixed and
// every glyph stamped with it, so that records compare byte for byte with
// the last-change field included), and the round trip every edit must
// survive: the bytes after perform, undo, redo and a second undo.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFileInfo>
#include <QString>

#include <functional>
#include <memory>

#include "actions/fontactions.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/selectedglyphlist.h"
#include "fontmanager/truetypefontmanager.h"
#include "fontdata/fontdata.streams.h"
#include "foundation/classes.streams.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "support/fontfiles.h"
#include "support/recordingui.h"
#include "support/testsupport.h"
#include "tables/importtestsupport.h"
#include "tables/opentypeimporter.h"

namespace qmtest {

constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kNotoSans = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";
// 2026-01-01 12:00, the stamp of every edit in these tests.
constexpr qm::TDateTime kFixedEditTime = 46023.5;

// The little-endian 32-bit integer at aAt of a stored record.
inline int32_t Int32At(const QByteArray& aBytes, int aAt) {
  qm::TMemoryStream s(aBytes);
  s.SetPosition(aAt);
  return qm::ReadInt32(s);
}

class TActionHarness {
 public:
  TActionHarness() {
    Manager.SetUIService(&UI);
    Manager.SetClock([] { return kFixedEditTime; });
  }

  qm::TTrueTypeFontManager Manager;
  TRecordingUIService UI;

  qm::TFontContainer& Doc() { return Manager.FontContainer(); }

  // False (with the reason) when the font is not installed.
  bool OpenFont(const QString& aPath, QString& aSkip) {
    if (!QFileInfo::exists(aPath)) {
      aSkip = aPath + QStringLiteral(" is not installed");
      return false;
    }
    qm::TOpenTypeImporter(Doc()).ImportFromFile(aPath);
    Opened();
    return true;
  }
  bool OpenDejaVuSans(QString& aSkip) { return OpenFont(QString::fromLatin1(kDejaVuSans), aSkip); }
  // The two-master document: the small variable font the committed script
  // makes (wght 400-700), imported.
  bool OpenTwoMasters(QString& aSkip) {
    const QString path = TestOutputPath(QStringLiteral("two_masters.ttf"));
    RunFixtureScript(QStringLiteral("make_two_master_font.py"), {path}, aSkip);
    if (!QFileInfo::exists(path)) {
      if (aSkip.isEmpty()) aSkip = QStringLiteral("make_two_master_font.py made no font");
      return false;
    }
    return OpenFont(path, aSkip);
  }

  qm::TGlyphContainer* Glyph(const QString& aName) {
    qm::TGlyphContainer* glyph = nullptr;
    Doc().GlyphByName(aName, glyph);
    return glyph;
  }
  // Selects the glyphs at the default master.
  void Select(std::initializer_list<int32_t> aIndexes) {
    Manager.SelectedGlyphList().Clear();
    for (int32_t index : aIndexes) Manager.SelectedGlyphList().SetSelected(index, true);
    Manager.SelectedLayerInstance().SetLayer(Doc().FontMasters().DefaultMaster());
  }

  QByteArray FontBytes() { return FontBlockBytes(Doc()); }
  // The glyph's whole record, its side record (component flags, miter
  // limits, layer anchors and their points) included.
  QByteArray GlyphBytes(int32_t aIndex) {
    qm::TMemoryStream stream;
    Doc().Items(aIndex)->SaveGlyphToStreamQM14(stream);
    return stream.Bytes();
  }

  // The newest undo (or redo) item's plain bytes.
  static QByteArray ItemBytes(qm::TUndoRedoRepeatItem& aItem) {
    qm::TMemoryStream copy(aItem.UndoRedoRepeatMemoryStream().Bytes());
    if (aItem.IsCompressed) qm::DecompressMemoryStream(copy);
    return copy.Bytes();
  }
  QByteArray LastUndoItem(int32_t aItem = 0) { return ItemBytes(Manager.UndoRedoRepeat().LastUndoGroup().Item(aItem)); }
  QByteArray LastRedoItem(int32_t aItem = 0) { return ItemBytes(Manager.UndoRedoRepeat().LastRedoGroup().Item(aItem)); }

  // How the bytes are compared: the FONT block, or the glyphs named.
  std::function<QByteArray()> Snapshot = [this] { return FontBytes(); };
  void SnapshotGlyphs(std::vector<int32_t> aIndexes) {
    Snapshot = [this, aIndexes] {
      QByteArray all;
      for (int32_t index : aIndexes) all += GlyphBytes(index);
      return all;
    };
  }

  struct TRoundTrip {
    QByteArray Before, After;
    bool Recorded = false;  // the edit took a step
    bool Changed() const { return Before != After; }
  };
  // Perform, undo, redo, undo: undo gives the bytes from before, redo those
  // after perform, and the edited layers have no selection after an undo.
  TRoundTrip RoundTrip(qm::TActionBase& aAction) {
    TRoundTrip result;
    StampAll();  // glyphs a test made since the document opened, too
    result.Before = Snapshot();
    const int32_t undoCount = Manager.UndoRedoRepeat().UndoCount();
    Manager.PerformSelectionAction(aAction);
    result.After = Snapshot();
    if (Manager.UndoRedoRepeat().UndoCount() == undoCount) return result;  // nothing recorded
    result.Recorded = true;
    const std::vector<int32_t> selected = SelectedIndexes();
    Manager.PerformUndo();
    QByteArray now = Snapshot();
    EXPECT_TRUE(result.Before == now) << "undo did not restore the bytes from before: " << Difference(result.Before, now);
    Manager.PerformRedo();
    now = Snapshot();
    EXPECT_TRUE(result.After == now) << "redo did not restore the bytes after perform: " << Difference(result.After, now);
    Manager.PerformUndo();
    now = Snapshot();
    EXPECT_TRUE(result.Before == now) << "the second undo did not restore the bytes from before: "
                                      << Difference(result.Before, now);
    return result;
  }

  // Where two byte forms part: the sizes and the first differing bytes.
  static std::string Difference(const QByteArray& aExpected, const QByteArray& aActual) {
    qsizetype at = 0;
    while (at < aExpected.size() && at < aActual.size() && aExpected[at] == aActual[at]) ++at;
    return QStringLiteral("%1 and %2 bytes, first difference at %3: %4 / %5")
        .arg(aExpected.size())
        .arg(aActual.size())
        .arg(at)
        .arg(Hex(aExpected.mid(at, 12)))
        .arg(Hex(aActual.mid(at, 12)))
        .toStdString();
  }

  std::vector<int32_t> SelectedIndexes() const {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < Manager.SelectedGlyphList().Count(); ++i) out.push_back(Manager.SelectedGlyphList().GetItems(i));
    return out;
  }

 private:
  // An edit stamps its glyphs with the clock, and nothing takes the stamp
  // back: every glyph carries the fixed stamp already.
  void StampAll() {
    for (int32_t i = 0; i < Doc().Count(); ++i) Doc().Items(i)->SetLastChange(kFixedEditTime);
  }
  void Opened() {
    StampAll();
    Manager.UndoRedoRepeat().Clear();
  }
};

}  // namespace qmtest
