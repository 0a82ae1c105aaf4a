#pragma once
// A shaping trace as one line of text, for comparing whole trees: each node
// as "name#index", its children in brackets.
#include <QLatin1Char>
#include <QString>
#include <QStringList>

#include "shaping/shaping.debug.h"

namespace shapingtest {

inline QString Tree(const qm::TOTLFDebugBase& aNode) {
  QString text = QStringLiteral("%1#%2").arg(aNode.DisplayName()).arg(aNode.InternalIndex());
  if (const auto* actions = dynamic_cast<const qm::TOTLFDebugActions*>(&aNode)) {
    QStringList children;
    for (int32_t i = 0; i < actions->Count(); ++i) children << Tree(*actions->Items(i));
    if (!children.isEmpty()) text += QLatin1Char('(') + children.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return text;
}

}  // namespace shapingtest
