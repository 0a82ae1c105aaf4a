/*
 * Turns facts about an exported font into a browser test page. AxesText and InstancesText render
 * the container's axes and instances as script object literals, and CreateDemo takes such literals
 * as finished text together with names, features and flags. It reads the template, swaps its
 * percent-delimited placeholders for the prepared values, and writes the page into the folder of
 * the font file, so the page's relative font addresses resolve. Text destined for a script string
 * goes through EscapeScript while its piece is assembled, since the final replacement inserts
 * values as they are.
 */
#include "export/webfontdemo.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QUrl>

#include <algorithm>

#include "document/fontcontainer.h"
#include "fontdata/fontdata.geometry.h"
#include "fontdata/otspec.features.h"
#include "foundation/ravl.system.h"
#include "foundation/utils.format.h"
#include "foundation/utils.safefile.h"
#include "foundation/utils.uiservice.h"
#include "variations/variations.axes.h"
#include "variations/variations.instances.h"

namespace qm {

namespace {

const QString kFolder = QStringLiteral("WOFFTest");
const QString kCRLF = QStringLiteral("\r\n");

// Formats with ten decimals and then trims, so no exponent ever appears: 0.5 goes from
// "0.5000000000" to "0.5", and 400 ends as "400". A tiny negative value that rounds to zero would
// leave "-0", which becomes "0".
QString Number(double aValue) {
  QString text = QString::number(aValue, 'f', 10);
  // Only text with a decimal point may lose zeros; otherwise a whole number such as "400" would
  // shrink to "4".
  if (text.contains(QLatin1Char('.'))) {
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  }
  return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
}

QString English(const TSingleNameList& aNames) { return aNames.DefaultName(); }

// Accepts LF and CR LF files. A file that cannot be opened gives the same empty list as an empty
// file, so callers cannot tell the two apart.
QStringList ReadLines(const QString& aPath) {
  QFile file(aPath);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QByteArray bytes = file.readAll();
  // CreateDemo puts its own byte order mark before the page; one kept from the template would end
  // up as a stray character behind it.
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
  for (QString& line : lines)
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
  // The break after the last line yields one empty element, which goes; "a", break, "b", break
  // gives two lines. Further blank lines at the end stay.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

}  // namespace

const QStringList& TWebFontDemo::DefaultOnFeatures() {
  static const QStringList tags = {"abvf", "abvm", "abvs", "blwm", "blws", "calt", "ccmp", "clig", "cpsp", "fin2", "fin3",
                                   "fina", "haln", "init", "isol", "kern", "liga", "ljmo", "locl", "mark", "med2", "medi",
                                   "mkmk", "opbd", "palt", "pres", "psts", "rlig", "size", "tjmo", "vjmo"};
  return tags;
}

// Works in a single pass over the input, so the backslashes it adds are not escaped again. "<"
// becomes a hex escape because an HTML parser looks for the closing script tag even inside a
// string literal.
QString TWebFontDemo::EscapeScript(const QString& aText) {
  QString out;
  out.reserve(aText.size());
  for (const QChar c : aText) {
    switch (c.unicode()) {
      case '\\': out += QStringLiteral("\\\\"); break;
      case '\'': out += QStringLiteral("\\'"); break;
      case '"': out += QStringLiteral("\\\""); break;
      case '<': out += QStringLiteral("\\x3C"); break;
      case '\r': out += QStringLiteral("\\r"); break;
      case '\n': out += QStringLiteral("\\n"); break;
      // Older JavaScript treats U+2028 and U+2029 as line ends, which would break a string
      // literal.
      case 0x2028: out += QStringLiteral("\\u2028"); break;
      case 0x2029: out += QStringLiteral("\\u2029"); break;
      default: out += c;
    }
  }
  return out;
}

// Keys each used axis by its tag. Unused axes are skipped, and if none is used the result is still
// a valid, empty object.
QString TWebFontDemo::AxesText(TFontContainer& aFont) {
  TVariationAxes& axes = aFont.VariationAxes();
  if (axes.Count() == 0) return QStringLiteral("{}");
  QStringList entries;
  for (int i = 0; i < axes.Count(); ++i) {
    const TVariationAxis* axis = axes[i];
    if (!axis->axisUsed) continue;
    // Passing the five strings in one arg call replaces the placeholders in one pass, so a "%4"
    // inside an axis name stays plain text.
    entries << QStringLiteral("        '%1': {name: '%2', value: %3, min: %4, max: %5}")
                   .arg(EscapeScript(TagToString(axis->AxisTag)), EscapeScript(English(axis->Names)),
                        Number(axis->defaultValue), Number(axis->minValue), Number(axis->maxValue));
  }
  return QStringLiteral("{") + kCRLF + entries.join(QStringLiteral(",") + kCRLF) + kCRLF + QStringLiteral("      }");
}

// Lists the included instances in coordinate order, converting each design coordinate to the user
// scale that the axes literal is keyed for. Sorting works on pointers, so the container keeps its
// own order.
QString TWebFontDemo::InstancesText(TFontContainer& aFont) {
  TVariationAxes& axes = aFont.VariationAxes();
  if (axes.Count() == 0) return QStringLiteral("{}");
  // Coordinates hold the used axes only: an axis reads its location slot.
  axes.RebuildIds();
  TVarInstances& instances = aFont.VarInstances();
  std::vector<TVarInstance*> sorted;
  for (int i = 0; i < instances.Count(); ++i) sorted.push_back(instances[i]);
  // Compares coordinate by coordinate: (400, 75) comes before (400, 100), and that before (700,
  // 75). If one list is a prefix of the other, the shorter goes first; equal instances keep their
  // container order.
  std::stable_sort(sorted.begin(), sorted.end(), [](const TVarInstance* a, const TVarInstance* b) {
    const int n = std::min(a->Coordinates.Count(), b->Coordinates.Count());
    for (int k = 0; k < n; ++k)
      if (a->Coordinates[k] != b->Coordinates[k]) return a->Coordinates[k] < b->Coordinates[k];
    return a->Coordinates.Count() < b->Coordinates.Count();
  });
  QStringList entries;
  for (const TVarInstance* instance : sorted) {
    if (!instance->Include()) continue;
    QStringList values;
    for (int k = 0; k < axes.Count(); ++k) {
      const TVariationAxis* axis = axes[k];
      if (!axis->axisUsed) continue;
      const int at = axis->LocationIndex();
      // An instance without a coordinate in this axis's slot takes the axis's design default.
      const double design = at >= 0 && at < instance->Coordinates.Count() ? instance->Coordinates[at]
                                                                          : axis->DesignSpaceDef();
      values << QStringLiteral("          '%1': %2")
                    .arg(EscapeScript(TagToString(axis->AxisTag)), Number(axis->DesignSpaceToUser(design)));
    }
    entries << QStringLiteral("        '%1': {").arg(EscapeScript(English(instance->StyleName))) + kCRLF +
                   values.join(QStringLiteral(",") + kCRLF) + kCRLF + QStringLiteral("        }");
  }
  return QStringLiteral("{") + kCRLF + entries.join(QStringLiteral(",") + kCRLF) + kCRLF + QStringLiteral("      }");
}

QString TWebFontDemo::CreateDemo(IUIService& aUI, const QString& aFontLocation, const QString& aFontName,
                                 int32_t aWOFFVersions, bool aIsSymbolFont, const QString& aAxes,
                                 const QString& aNamedInstances, const QStringList& aFeatures, bool aColorFont) {
  QString templatePath;
  if (!TSystemUtils::GetBestDataPath(kFolder, QStringLiteral("wofftest.html"), templatePath)) {
    aUI.ShowMessage(QStringLiteral("Failed to find web template file wofftest.html."), TMsgDlgType::mtError);
    return QString();
  }
  const QFileInfo font(aFontLocation);
  const QString folder = font.absolutePath();
  const QString base = font.completeBaseName();

  QString source;
  // Browsers take the first source they support, so with 0 (both files) the smaller woff2 form is
  // offered first. 1 and 2 name a single format; other values leave the source empty.
  switch (aWOFFVersions) {
    case 0:
      source = QStringLiteral("        src: url('%1.woff2') format('woff2'),").arg(base) + kCRLF +
               QStringLiteral("             url('%1.woff') format('woff');").arg(base);
      break;
    case 1: source = QStringLiteral("        src: url('%1.woff') format('woff');").arg(base); break;
    case 2: source = QStringLiteral("        src: url('%1.woff2') format('woff2');").arg(base); break;
    default: break;
  }

  QStringList preview;
  if (aIsSymbolFont) {
    QString line;
    // Runs through six rows of 16 characters: the first is U+F021 to U+F030, and a row ends at
    // each code divisible by 16.
    for (char16_t c = 0xF021; c <= 0xF080; ++c) {
      line += QChar(c);
      if (c % 16 == 0) line += QStringLiteral("\\r\\n");
    }
    preview << line;
  }
  QString previewPath;
  if (TSystemUtils::GetBestDataPath(kFolder, QStringLiteral("preview.txt"), previewPath))
    for (const QString& line : ReadLines(previewPath)) {
      const QString trimmed = Trim(line);
      // Blank lines and lines starting with a semicolon are not preview text.
      if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';'))) continue;
      preview << trimmed;
    }
  QString previewText = kCRLF;
  for (int i = 0; i < preview.size(); ++i) {
    // The symbol line carries its own escapes, which stay escapes.
    const QString text = aIsSymbolFont && i == 0 ? preview[i] : EscapeScript(preview[i]);
    previewText += QStringLiteral("        \"") + text + QLatin1Char('"') +
                   (i + 1 < preview.size() ? QStringLiteral(",") : QString()) + kCRLF;
  }

  QString featureText;
  for (int i = 0; i < aFeatures.size(); ++i) {
    const QString& tag = aFeatures[i];
    // Feature tags have four characters, so a shorter one is padded with spaces for the lookup;
    // the page shows it unpadded.
    const QString name =
        FeatureTagDescription(TOpenTypeFeatureTagRec::FromText(tag.leftJustified(4, QLatin1Char(' ')).toLatin1().constData()));
    featureText += kCRLF + QStringLiteral("        Array(\"%1\", \"%2\", %3)")
                               .arg(EscapeScript(tag), EscapeScript(name),
                                    DefaultOnFeatures().contains(tag) ? QStringLiteral("true") : QStringLiteral("false"));
    if (i + 1 < aFeatures.size()) featureText += QLatin1Char(',');
  }
  featureText += kCRLF;

  int major = 0, minor = 0, build = 0;
  TSystemUtils::AppVersion(major, minor, build);
  const bool rtl = QLocale().textDirection() == Qt::RightToLeft;
  const std::pair<QString, QString> replacements[] = {
      {QStringLiteral("%SYMBOLFONT%"), aIsSymbolFont ? QStringLiteral("true") : QStringLiteral("false")},
      {QStringLiteral("%COLORFONT%"), aColorFont ? QStringLiteral("true") : QStringLiteral("false")},
      {QStringLiteral("%INITIALDIR%"), rtl ? QStringLiteral("\"RTL\"") : QStringLiteral("\"LTR\"")},
      {QStringLiteral("%FONTNAME%"), EscapeScript(aFontName.isEmpty() ? base : aFontName)},
      {QStringLiteral("%FONTSOURCE%"), source},
      {QStringLiteral("%PREVIEWTEXT%"), previewText},
      {QStringLiteral("%OTFEATURES%"), featureText},
      {QStringLiteral("%AXES%"), aAxes},
      {QStringLiteral("%INSTANCES%"), aNamedInstances},
      {QStringLiteral("%VERMAJOR%"), QString::number(major)},
      {QStringLiteral("%VERMINOR%"), QString::number(minor)},
      {QStringLiteral("%DATE%"), QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
  };
  QStringList lines = ReadLines(templatePath);
  QString page = lines.join(QLatin1Char('\n'));
  for (const auto& [key, value] : replacements) page.replace(key, value, Qt::CaseSensitive);
  // Every line ends with CR LF, the last one too.
  page.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // The inserted values already contain CR LF. The step before reduces those to LF; without it
  // this line would produce CR CR LF.
  page.replace(QLatin1Char('\n'), kCRLF);
  page += kCRLF;

  const QString pagePath = folder + QLatin1Char('/') + base + QStringLiteral(".html");
  const QByteArray bytes = QByteArray("\xEF\xBB\xBF") + page.toUtf8();
  SaveFileSafely(pagePath, [&](TStream& aStream) { aStream.WriteBuffer(bytes.constData(), bytes.size()); });
  for (const QString& companion : {QStringLiteral("wofftest.js"), QStringLiteral("wofftest.css")}) {
    QString from;
    if (!TSystemUtils::GetBestDataPath(kFolder, companion, from)) continue;
    const QString to = folder + QLatin1Char('/') + companion;
    // QFile::copy refuses to overwrite, so a companion left by an earlier demo has to go first.
    QFile::remove(to);
    if (!QFile::copy(from, to)) throw EInOutError(QStringLiteral("Cannot copy %1 to %2").arg(from, to));
  }
  aUI.OpenUrl(QUrl::fromLocalFile(pagePath).toString());
  return pagePath;
}

}  // namespace qm
