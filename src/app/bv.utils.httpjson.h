#pragma once
// One JSON-over-HTTP client: posts a JSON value and answers the status and
// the body. It runs its own event loop, so it works on any thread (the
// error-report uploader's among them); one client per thread.
#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

#include <cstdint>

namespace qm {

// Compact JSON text with characters below 32 and above 127 as \u escapes.
QByteArray JsonAsciiText(const QJsonValue& aValue);
// An object of members in the given order, in the same compact form.
using TJsonMembers = QList<QPair<QString, QJsonValue>>;
QByteArray JsonAsciiObject(const TJsonMembers& aMembers);

class THttpJsonClient {
 public:
  explicit THttpJsonClient(const QString& ABaseUrl);

  // Posts the payload to the base address joined with aPath by exactly one
  // "/". Answers the status code (0 when no answer came: no connection, a
  // time-out, a refused address) and the body as UTF-8 text.
  int PostJson(const QString& APath, const QJsonValue& APayload, QString& AResponseText);
  // The same with the payload's JSON text already made (members in order).
  int PostJson(const QString& APath, const QByteArray& APayloadText, QString& AResponseText);

  const QString& BaseUrl() const { return FBaseUrl; }
  int StatusCode() const { return FStatusCode; }
  const QString& StatusText() const { return FStatusText; }
  int RetryAfter() const { return FRetryAfter; }

  int ConnectionTimeoutMs = 10000;
  int ResponseTimeoutMs = 20000;
  static constexpr const char* cUserAgent = "Brightvale Client/1.0";

 private:
  QString FBaseUrl;
  int FStatusCode = 0;
  QString FStatusText;
  int FRetryAfter = 0;
};

}  // namespace qm
