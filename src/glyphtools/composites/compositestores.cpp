/*
 * Fills the two stores of composite definitions as they are constructed, one from an XML file and
 * the other from Unicode decompositions plus two definitions added by hand. A fault while reading
 * is caught and kept as text, so construction still ends with a usable store.
 */
#include "glyphtools/composites/compositestores.h"

#include <QFileInfo>
#include <QtDebug>

#include "foundation/ravl.system.h"
#include "foundation/utils.format.h"

namespace qm {

TCommonCompositesInstance1::TCommonCompositesInstance1() {
  QString path;
  if (TSystemUtils::GetBestDataPath(QStringLiteral("Composites"), QStringLiteral("CompositeData.xml"), path))
    Load(path);
}

TCommonCompositesInstance1::TCommonCompositesInstance1(const QString& aFileName) {
  if (!aFileName.isEmpty() && QFileInfo::exists(aFileName)) Load(aFileName);
}

void TCommonCompositesInstance1::Load(const QString& aFileName) {
  fFileName = aFileName;
  try {
    LoadFromFile(aFileName);
  } catch (const std::exception& e) {
    fLoadError = QStringLiteral("The composite definitions \"%1\" could not be read whole (%2 read): %3")
                     .arg(aFileName)
                     .arg(Count())
                     .arg(QString::fromUtf8(e.what()));
    qWarning().noquote() << fLoadError;
  }
}

bool TCommonCompositesInstance1::TakeLoadError(QString& aMessage) const {
  // The exchange sets the flag and returns its old value in one step, so of several threads asking
  // at once only one gets the message.
  if (fLoadError.isEmpty() || fLoadErrorTaken.exchange(true)) return false;
  aMessage = fLoadError;
  return true;
}

TCommonCompositesInstance2::TCommonCompositesInstance2() {
  DeriveFromUnicode();
  AddSpecialComposites();
  AddNamedDerivedComposite(QStringLiteral("idotaccent"), 0x131, 0x307);
  AddNamedDerivedComposite(QStringLiteral("jdotaccent"), 0x237, 0x307);
  // Sorted last, once the derived and the added definitions are all in.
  SortComposites();
}

}  // namespace qm
