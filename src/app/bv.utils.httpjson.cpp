/*
 * Turns JSON values into compact ASCII text and posts such text over HTTP, blocking the caller
 * until the request ends. Append walks a value recursively and serves both JsonAsciiText and
 * JsonAsciiObject, leaving strings and keys to JsonAsciiString. The PostJson overload for a value
 * makes the text and hands it to the overload for bytes, which does the sending. Status, reason
 * phrase and retry delay stay in the client until the next PostJson resets them, so read them
 * before posting again.
 */
#include "app/bv.utils.httpjson.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <cmath>

#include "app/bv.utils.processlock.h"

namespace qm {

namespace {

void Append(QByteArray& aOut, const QJsonValue& aValue) {
  switch (aValue.type()) {
    case QJsonValue::Null:
    // An undefined value also becomes null, because its key or comma is already written and a gap
    // would break the JSON.
    case QJsonValue::Undefined:
      aOut += "null";
      break;
    case QJsonValue::Bool:
      aOut += aValue.toBool() ? "true" : "false";
      break;
    case QJsonValue::Double: {
      const double d = aValue.toDouble();
      if (d == static_cast<double>(static_cast<int64_t>(d)) && std::abs(d) < 9.0e15)
        aOut += QByteArray::number(static_cast<qint64>(d));
      else
        aOut += QByteArray::number(d, 'g', 17);
      break;
    }
    case QJsonValue::String:
      aOut += JsonAsciiString(aValue.toString());
      break;
    case QJsonValue::Array: {
      aOut += '[';
      const QJsonArray array = aValue.toArray();
      for (qsizetype i = 0; i < array.size(); ++i) {
        if (i) aOut += ',';
        Append(aOut, array.at(i));
      }
      aOut += ']';
      break;
    }
    case QJsonValue::Object: {
      // Keys in the object's order (QJsonObject keeps them sorted).
      aOut += '{';
      const QJsonObject object = aValue.toObject();
      bool first = true;
      for (auto it = object.begin(); it != object.end(); ++it) {
        if (!first) aOut += ',';
        first = false;
        aOut += JsonAsciiString(it.key());
        aOut += ':';
        Append(aOut, it.value());
      }
      aOut += '}';
      break;
    }
  }
}

}  // namespace

QByteArray JsonAsciiText(const QJsonValue& aValue) {
  QByteArray out;
  Append(out, aValue);
  return out;
}

// Writes the members in list order, where a QJsonObject would sort them by key; a name listed
// twice is written twice.
QByteArray JsonAsciiObject(const TJsonMembers& aMembers) {
  QByteArray out("{");
  for (qsizetype i = 0; i < aMembers.size(); ++i) {
    if (i) out += ',';
    out += JsonAsciiString(aMembers[i].first);
    out += ':';
    Append(out, aMembers[i].second);
  }
  out += '}';
  return out;
}

THttpJsonClient::THttpJsonClient(const QString& ABaseUrl) : FBaseUrl(ABaseUrl) {
  while (FBaseUrl.endsWith(QLatin1Char('/'))) FBaseUrl.chop(1);
}

int THttpJsonClient::PostJson(const QString& APath, const QJsonValue& APayload, QString& AResponseText) {
  return PostJson(APath, JsonAsciiText(APayload), AResponseText);
}

int THttpJsonClient::PostJson(const QString& APath, const QByteArray& APayloadText, QString& AResponseText) {
  // Reset before the address check, so a refused address can't leave the previous call's answer
  // behind.
  AResponseText.clear();
  FStatusCode = 0;
  FStatusText.clear();
  FRetryAfter = 0;
  const QString address = FBaseUrl + (APath.startsWith(QLatin1Char('/')) ? APath : QLatin1Char('/') + APath);
  const QUrl url(address, QUrl::StrictMode);
  if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) return 0;

  // A manager belongs to the thread that made it, so making one per call lets PostJson run on
  // whichever thread calls it.
  QNetworkAccessManager manager;
  QNetworkRequest request(url);
  request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromLatin1(cUserAgent));
  request.setRawHeader("Accept", "application/json");
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
  request.setRawHeader("Cache-Control", "no-cache");
  request.setRawHeader("Pragma", "no-cache");
  request.setTransferTimeout(ResponseTimeoutMs);
  // Redirects could take the report elsewhere: none are followed.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

  QEventLoop loop;
  QNetworkReply* reply = manager.post(request, APayloadText);
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  // No answer at all within the connection and response time-outs.
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, reply, &QNetworkReply::abort);
  // The transfer time-out starts again when data moves; this timer caps the whole exchange, by
  // default at 10000 + 20000 = 30000 ms. Aborting emits finished, which ends the loop.
  limit.start(ConnectionTimeoutMs + ResponseTimeoutMs);
  // A reply that has already finished emits no further signal to end the loop, so the wait is
  // skipped.
  if (!reply->isFinished()) loop.exec();

  FStatusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  FStatusText = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
  bool ok = false;
  // Just the form in seconds is read: "120" gives 120, while an HTTP date fails to convert and
  // gives 0, the same as no header.
  const int retry = reply->rawHeader("Retry-After").trimmed().toInt(&ok);
  FRetryAfter = ok ? retry : 0;
  if (FStatusCode != 0) AResponseText = QString::fromUtf8(reply->readAll());
  delete reply;
  return FStatusCode;
}

}  // namespace qm
