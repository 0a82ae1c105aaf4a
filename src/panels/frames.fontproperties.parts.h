#pragma once
// What the units of the Font Properties panel share (private to them): the
// field makers of its pages, head's timestamps and the error of a step.
#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cstdint>
#include <exception>
#include <limits>

class QLineEdit;
class QPushButton;
class QString;
class QTreeView;
class QWidget;

namespace qm::fontproperties {

// Qt's line edit silently keeps 32767 characters unless told otherwise.
constexpr int kUnlimited = std::numeric_limits<int>::max();

// head's created and modified times: seconds since 1904-01-01 UTC.
QDateTime FromLongDateTime(int64_t aSeconds);
int64_t ToLongDateTime(const QDate& aDate, const QTime& aTime);

void ShowActionError(const std::exception& aError, QWidget* aParent);
// The "..." button beside a name field that opens the name editor.
QPushButton* NameButton(QWidget* aParent, const QString& aObjectName);
QLineEdit* NumberBox(QWidget* aParent, const QString& aObjectName, int aMinimum, int aMaximum);
QTreeView* ListView(QWidget* aParent, const QString& aObjectName);

}  // namespace qm::fontproperties
