// The error-report uploader against a local fake report server.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "app/bv.utils.exceptionuploader.h"
#include "apptest.h"

#include <signal.h>

namespace qm {
namespace {

using namespace qmtest;

// Answers every POST with the reply its handler gives for the request's JSON.
class TFakeReportServer : public QObject {
 public:
  using THandler = std::function<std::pair<int, QByteArray>(const QJsonObject& aRequest)>;

  // Port 0 lets the system pick a free port, so servers of several tests never clash; Url() reads
  // the chosen one back. All handlers run in the test's own thread, so requests are answered only
  // while the test waits in an event loop.
  explicit TFakeReportServer(THandler aHandler) : fHandler(std::move(aHandler)) {
    fServer.listen(QHostAddress::LocalHost, 0);
    connect(&fServer, &QTcpServer::newConnection, this, [this] {
      // nextPendingConnection() returns null once the queue is empty, so one signal takes in every
      // connection waiting at that moment.
      while (QTcpSocket* socket = fServer.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Serve(socket); });
        // The socket frees itself when the connection ends. deleteLater puts that off until
        // control is back in the event loop, because the signal comes from the socket itself.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }
  QString Url() const { return QStringLiteral("http://127.0.0.1:%1").arg(fServer.serverPort()); }
  const QList<QJsonObject>& Requests() const { return fRequests; }
  const QList<QByteArray>& Heads() const { return fHeads; }

 private:
  void Serve(QTcpSocket* aSocket) {
    // A request may arrive in pieces, one readyRead each, so its bytes gather here until it is
    // whole. The reference points into the hash and is dead after the remove() below; head and
    // body are copied out before that.
    QByteArray& buffer = fBuffers[aSocket];
    buffer += aSocket->readAll();
    const int end = buffer.indexOf("\r\n\r\n");
    if (end < 0) return;
    const QByteArray head = buffer.left(end);
    int length = 0;
    // Splitting at '\n' leaves a '\r' on each line, which trimmed() takes off. "content-length:"
    // has 15 characters, so "Content-Length: 42\r" gives " 42\r" and then 42. Without such a line
    // the length stays 0 and the body counts as empty.
    for (const QByteArray& line : head.split('\n'))
      if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toInt();
    // The blank line takes 4 bytes. With the head ending at 100 and a length of 42, nothing is
    // answered before 146 bytes are there.
    if (buffer.size() < end + 4 + length) return;
    const QByteArray body = buffer.mid(end + 4, length);
    fBuffers.remove(aSocket);
    // Head and request are added together, so index i in Heads() and in Requests() is the same
    // exchange. A body that is no JSON object is recorded as an empty one, and still counts.
    fHeads << head;
    const QJsonObject request = QJsonDocument::fromJson(body).object();
    fRequests << request;
    const auto [status, reply] = fHandler(request);
    // The reply gives its length and announces the close, so the client knows where the body ends.
    // The reason phrase is only a filler.
    aSocket->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/json\r\nContent-Length: " +
                   QByteArray::number(reply.size()) + "\r\nConnection: close\r\n\r\n" + reply);
    // disconnectFromHost() first sends what is still waiting to be written, so the reply is not
    // cut off; abort() would drop it.
    aSocket->disconnectFromHost();
  }

  QTcpServer fServer;
  THandler fHandler;
  QList<QJsonObject> fRequests;
  QList<QByteArray> fHeads;
  QHash<QTcpSocket*, QByteArray> fBuffers;
};

// One address serves two kinds of request: the question whether reports are wanted, told by
// accept_check, and the upload itself. Only the question is answered with a status.
std::pair<int, QByteArray> Accepting(const QJsonObject& aRequest) {
  if (aRequest.value(QStringLiteral("accept_check")).toBool())
    return {200, R"({"ok":true,"data":{"status":"Accept"}})"};
  return {200, R"({"ok":true})"};
}

void WriteReport(const QString& aFolder, const QString& aName, const QByteArray& aContent) {
  QFile file(QDir(aFolder).filePath(aName));
  // A failed ASSERT leaves this helper only. The test is marked as failed but runs on without the
  // report.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(aContent);
}

QString Marker(const QString& aFolder, const QString& aReport) {
  QFile file(TExceptionUploaderInstance::MarkerFileName(QDir(aFolder).filePath(aReport)));
  if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("<none>");
  QByteArray bytes = file.readAll();
  EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << "markers are UTF-8 with a byte-order mark";
  return QString::fromUtf8(bytes.mid(3));
}

// All pauses are zero except the one between passes. Its ten minutes are longer than the 60
// seconds RunUploader waits, so a test sees a single pass and can count its requests exactly.
TExceptionUploaderConfig Config(const QString& aFolder, const QString& aUrl) {
  TExceptionUploaderConfig config;
  config.ErrorFolder = aFolder;
  config.ServerUrl = aUrl;
  config.Consent = true;
  config.InitialDelayMs = 0;
  config.BetweenUploadsMs = 0;
  config.AfterFailureMs = 0;
  config.PassIntervalMs = 600000;
  return config;
}

// Runs an uploader until it ends by itself or aStop says so, serving the fake server meanwhile.
void RunUploader(TExceptionUploaderConfig aConfig, const std::function<bool()>& aStop = {}) {
  // The uploader lives only in this function: when RunUploader returns, it has been destroyed and
  // the caller can read folder and server undisturbed. The result of the wait is not passed on, so
  // a timeout shows only in the caller's checks.
  TExceptionUploaderInstance uploader(std::move(aConfig));
  WaitUntil([&] { return uploader.Finished() || (aStop && aStop()); }, 60000);
  // Whatever it waits for, it stops at once.
}

TEST(ExceptionUploaderTest, TwelveReportsToAnAcceptingServerUploadTenAndMarkThem) {
  QTemporaryDir folder;
  TFakeReportServer server(&Accepting);
  // Names are padded to two digits, r00 to r11, so that their alphabetical order is the numeric
  // one. The two bytes at the end of the content are a UTF-8 "ü", which must come back as one
  // character in the upload.
  for (int i = 0; i < 12; ++i)
    WriteReport(folder.path(), QStringLiteral("r%1.error").arg(i, 2, 10, QLatin1Char('0')), "Report " + QByteArray::number(i) + " \xC3\xBC");
  // Counts marker files of any text; which text they hold is checked afterwards.
  const auto markedCount = [&] {
    return static_cast<int>(QDir(folder.path()).entryList({QStringLiteral("*.prd")}, QDir::Files).size());
  };
  // After the tenth it waits for the next pass, which never sends more.
  RunUploader(Config(folder.path(), server.Url()), [&] { return markedCount() >= 10; });
  // Two separate counts: a marker with some other text raises neither, so the sums 10 and 2 also
  // prove that no third kind of marker was written.
  int uploaded = 0, unmarked = 0;
  for (int i = 0; i < 12; ++i) {
    const QString marker = Marker(folder.path(), QStringLiteral("r%1.error").arg(i, 2, 10, QLatin1Char('0')));
    if (marker == QLatin1String("Uploaded OK")) ++uploaded;
    if (marker == QLatin1String("<none>")) ++unmarked;
  }
  EXPECT_EQ(uploaded, 10);
  EXPECT_EQ(unmarked, 2) << "two remain for the next run";
  ASSERT_EQ(server.Requests().size(), 11) << "one question, ten uploads";
  const QJsonObject question = server.Requests()[0];
  // The question carries its size as the string "0", not as a number; toString() on a JSON number
  // would give an empty string and fail here.
  EXPECT_EQ(question.value(QStringLiteral("size")).toString(), QStringLiteral("0"));
  EXPECT_TRUE(question.value(QStringLiteral("accept_check")).toBool());
  // Request 0 is the question, so request 1 is the first upload. Its content shows that r00.error
  // went first.
  const QJsonObject upload = server.Requests()[1];
  EXPECT_EQ(upload.value(QStringLiteral("content")).toString(), QStringLiteral("Report 0 \u00fc"));
  EXPECT_EQ(upload.value(QStringLiteral("os")).toString(), QStringLiteral("linux"));
  EXPECT_EQ(upload.value(QStringLiteral("product")).toString(), QStringLiteral("Quillmark"));
  EXPECT_EQ(upload.value(QStringLiteral("build_target")).toString(), QStringLiteral("x64"));
  const QByteArray head = server.Heads()[1];
  EXPECT_TRUE(head.startsWith("POST /error.php HTTP/1.1")) << head.constData();
  EXPECT_TRUE(head.contains("User-Agent: Brightvale Client/1.0")) << head.constData();
}

TEST(ExceptionUploaderTest, OversizedAndEmptyReportsAreMarkedWithoutSending) {
  QTemporaryDir folder;
  TFakeReportServer server(&Accepting);
  WriteReport(folder.path(), QStringLiteral("big.error"), QByteArray(600000, 'x'));
  // The file is three bytes long but holds only the byte-order mark, so a check of the file size
  // alone would not find it empty.
  WriteReport(folder.path(), QStringLiteral("empty.error"), "\xEF\xBB\xBF");
  int pending = 2;
  RunUploader(Config(folder.path(), server.Url()), [&] {
    // Counted afresh at each poll, and zero only when both reports have a marker. The starting 2
    // never ends the wait, since the count is made before the comparison.
    pending = 0;
    for (const char* name : {"big.error", "empty.error"})
      if (Marker(folder.path(), QString::fromLatin1(name)) == QLatin1String("<none>")) ++pending;
    return pending == 0;
  });
  EXPECT_EQ(Marker(folder.path(), QStringLiteral("big.error")), QStringLiteral("Ignored - Too Large"));
  EXPECT_EQ(Marker(folder.path(), QStringLiteral("empty.error")), QStringLiteral("Ignored - Empty"));
  EXPECT_EQ(server.Requests().size(), 1) << "only the question";
}

TEST(ExceptionUploaderTest, AFailedUploadLeavesNoMarker) {
  QTemporaryDir folder;
  // The question is accepted, here in plain text, so that the run gets as far as the upload; only
  // that one fails with status 500.
  TFakeReportServer server([](const QJsonObject& aRequest) -> std::pair<int, QByteArray> {
    if (aRequest.value(QStringLiteral("accept_check")).toBool()) return {200, "ACCEPT"};
    return {500, "{}"};
  });
  WriteReport(folder.path(), QStringLiteral("a.error"), "report");
  // Without a marker to wait for, the second request is the sign that the upload was tried. The
  // check after it also shows that the report was not sent again by then.
  RunUploader(Config(folder.path(), server.Url()), [&] { return server.Requests().size() >= 2; });
  EXPECT_EQ(server.Requests().size(), 2);
  EXPECT_EQ(Marker(folder.path(), QStringLiteral("a.error")), QStringLiteral("<none>"));
}

TEST(ExceptionUploaderTest, NothingIsSentWithoutReportsConsentOrASafeAddress) {
  QTemporaryDir folder;
  TFakeReportServer server(&Accepting);
  struct TCase {
    const char* name;
    bool report;
    bool consent;
    QString url;
  };
  // Each row breaks one condition and keeps the other two, so a failure points to that condition.
  // The last address is from a range reserved for documentation; the other tests are served over
  // plain http on this machine, so it is the foreign host that matters.
  const std::vector<TCase> cases = {
      {"no reports", false, true, server.Url()},
      {"consent off", true, false, server.Url()},
      {"no server address", true, true, QString()},
      {"plain http to another machine", true, true, QStringLiteral("http://192.0.2.1:9")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir errors;
    if (c.report) WriteReport(errors.path(), QStringLiteral("a.error"), "report");
    TExceptionUploaderConfig config = Config(errors.path(), c.url);
    config.Consent = c.consent;
    // Declared after the folder and so destroyed before it: the uploader is gone by the time its
    // reports are deleted.
    TExceptionUploaderInstance uploader(config);
    // No reports: it waits for the next pass; otherwise it ends at once.
    WaitUntil([&] { return uploader.Finished(); }, c.report ? 10000 : 300);
    // The server is shared by all rows and its list is never cleared, so a request sent in one row
    // also fails the rows after it.
    EXPECT_EQ(server.Requests().size(), 0);
    EXPECT_EQ(Marker(errors.path(), QStringLiteral("a.error")), QStringLiteral("<none>"));
  }
}

TEST(ExceptionUploaderTest, AServerThatDiscardsGetsEveryReportMarkedAndNothingPosted) {
  QTemporaryDir folder;
  // The body is a JSON string and no object, so it is searched as text, where "DISCARD" is found
  // whatever its case and the words around it.
  TFakeReportServer server([](const QJsonObject&) -> std::pair<int, QByteArray> { return {200, "\"DISCARD please\""}; });
  WriteReport(folder.path(), QStringLiteral("a.error"), "one");
  WriteReport(folder.path(), QStringLiteral("b.error"), "two");
  // Waiting for b.error alone is enough because reports are taken in the order of their names, so
  // a.error has its marker by then.
  RunUploader(Config(folder.path(), server.Url()),
      [&] { return Marker(folder.path(), QStringLiteral("b.error")) != QLatin1String("<none>"); });
  EXPECT_EQ(Marker(folder.path(), QStringLiteral("a.error")), QStringLiteral("Ignored - Server Discard"));
  EXPECT_EQ(Marker(folder.path(), QStringLiteral("b.error")), QStringLiteral("Ignored - Server Discard"));
  // One answer settles all reports: the question is not repeated for b.error.
  EXPECT_EQ(server.Requests().size(), 1);
}

TEST(ExceptionUploaderTest, NotThisSessionEndsTheRunWithoutSendingAReport) {
  QTemporaryDir folder;
  TFakeReportServer server([](const QJsonObject&) -> std::pair<int, QByteArray> {
    return {200, R"({"ok":true,"data":{"status":"not_this_session"}})"};
  });
  WriteReport(folder.path(), QStringLiteral("a.error"), "one");
  // Made here instead of in RunUploader because the test must see that it ends by itself. The
  // object also still exists when the lock file is looked for, so the run has given it up and not
  // the destructor.
  TExceptionUploaderInstance uploader(Config(folder.path(), server.Url()));
  ASSERT_TRUE(WaitUntil([&] { return uploader.Finished(); }, 20000));
  EXPECT_EQ(server.Requests().size(), 1);
  EXPECT_EQ(Marker(folder.path(), QStringLiteral("a.error")), QStringLiteral("<none>"));
  EXPECT_FALSE(QFile::exists(QDir(folder.path()).filePath(QStringLiteral("error_uploader.lock"))))
      << "the lock is given up";
}

TEST(ExceptionUploaderTest, TheAcceptanceAnswerIsReadAsJsonOrAsText) {
  // Status, body, expected answer. In a JSON object only data.status counts, and ok must be the
  // boolean true: the string "true" gives unknown. Any other body is searched as text without
  // regard to case, and not_this_session wins when discard is there too. The row with status 500
  // has a body that would mean accept with 200.
  const std::vector<std::tuple<int, QString, TServerAcceptInfo>> cases = {
      {200, QStringLiteral(R"({"ok":true,"data":{"status":"Accept"}})"), TServerAcceptInfo::saiAccept},
      {200, QStringLiteral(R"({"ok":true,"data":{"status":"discard"}})"), TServerAcceptInfo::saiDiscard},
      {200, QStringLiteral(R"({"ok":true,"data":{"status":"not_this_session"}})"), TServerAcceptInfo::saiNotThisSession},
      {200, QStringLiteral(R"({"ok":true,"data":{"status":"NotThisSession"}})"), TServerAcceptInfo::saiNotThisSession},
      {200, QStringLiteral(R"({"ok":true,"data":{"status":"later"}})"), TServerAcceptInfo::saiUnknown},
      {200, QStringLiteral(R"({"ok":"true","data":{"status":"accept"}})"), TServerAcceptInfo::saiUnknown},
      {200, QStringLiteral(R"({"ok":true,"data":"accept"})"), TServerAcceptInfo::saiUnknown},
      {200, QStringLiteral("  Please ACCEPT  "), TServerAcceptInfo::saiAccept},
      {200, QStringLiteral("[\"discard\"]"), TServerAcceptInfo::saiDiscard},
      {200, QStringLiteral("not_this_session or discard"), TServerAcceptInfo::saiNotThisSession},
      {200, QStringLiteral("nothing"), TServerAcceptInfo::saiUnknown},
      {500, QStringLiteral(R"({"ok":true,"data":{"status":"accept"}})"), TServerAcceptInfo::saiUnknown},
      {0, QStringLiteral("No connection"), TServerAcceptInfo::saiUnknown},
  };
  for (const auto& [status, body, expected] : cases) {
    SCOPED_TRACE(body.toStdString());
    EXPECT_EQ(TExceptionUploaderInstance::ParseAcceptAnswer(status, body), expected);
  }
}

#ifdef QM_QUILLMARK_EXE
// Whether a thread of the process goes by that name (the system keeps 15 bytes of it).
bool HasThread(qint64 aPid, const QByteArray& aName) {
  // On Linux this folder has one entry per thread, and the comm file in it holds the thread's name
  // and a newline, which trimmed() removes. The comparison is exact, so the caller must pass a
  // longer name already cut to 15 bytes.
  const QDir tasks(QStringLiteral("/proc/%1/task").arg(aPid));
  for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
    // A thread may end between the listing and this open; it is then skipped.
    if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == aName) return true;
  }
  return false;
}

// The program itself starts the uploader from its unit initializers once the
// user has agreed, and a close during the uploader's first pause ends it.
TEST(ExceptionUploaderTest, TheProgramStartsTheUploaderWithConsentAndStopsItOnClose) {
  if (!QFileInfo::exists(kNoto)) GTEST_SKIP() << "fonts-noto-core is not installed";
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  const QString configHome = root.filePath(QStringLiteral("config")), runtime = root.filePath(QStringLiteral("run"));
  const QString settingsFolder = configHome + QStringLiteral("/Brightvale/Quillmark/16.0");
  ASSERT_TRUE(QDir().mkpath(settingsFolder) && QDir().mkpath(runtime));
  // A runtime folder has to belong to the user alone, with mode 0700; Qt complains about wider
  // rights.
  QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  {
    // The block closes the file, and so writes it out, before the program starts and reads it.
    QFile settings(settingsFolder + QStringLiteral("/settings.json"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    // An address nobody answers on: the uploader never gets past its first pause here.
    settings.write(R"({"ErrorReportUploadConsent": true, "ErrorReportServerURL": "https://127.0.0.1:9",
                       "OnStartupShowWelcome": false, "OnStartupOpenFonts": false})");
  }
  // The system's variables are kept, but home and every XDG folder point below root. The program
  // then finds only the settings written above and leaves the user's own files alone. The
  // offscreen platform needs no display.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("HOME"), root.path());
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
  environment.insert(QStringLiteral("XDG_STATE_HOME"), root.filePath(QStringLiteral("state")));
  environment.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
  environment.insert(QStringLiteral("XDG_CACHE_HOME"), root.filePath(QStringLiteral("cache")));
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  QProcess program;
  program.setProcessEnvironment(environment);
  // Both channels go into one stream, so the "Opened" line is found on whichever it is written,
  // and a failure message shows everything.
  program.setProcessChannelMode(QProcess::MergedChannels);
  program.start(QStringLiteral(QM_QUILLMARK_EXE), {kNoto});
  ASSERT_TRUE(program.waitForStarted());
  QByteArray output;
  // Once its window shows the font (SIGTERM then closes it as a session manager would).
  const bool started = WaitUntil(
      [&] {
        // Output is added up because the line may come split over two reads. A program that has
        // ended also stops the wait, instead of using up the two minutes.
        output += program.readAll();
        return program.state() != QProcess::Running || output.contains("Opened " + kNoto.toUtf8());
      },
      120000);
  // Asked again because the wait also succeeds when the program has died; started alone does not
  // prove that it runs.
  const bool running = program.state() == QProcess::Running;
  EXPECT_TRUE(started && running && HasThread(program.processId(), "TExceptionUploa"))
      << "no uploader thread in the program: " << output.right(3000).constData();
  // processId() is 0 for a program that has ended, and kill() with 0 would signal the whole
  // process group of the test, so this must stay conditional.
  if (running) ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
  ASSERT_TRUE(program.waitForFinished(60000)) << output.right(3000).constData();
  output += program.readAll();
  // A program killed by the signal itself would be reported as a crash; a normal exit with code 0
  // shows that it caught SIGTERM and closed in order.
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0) << output.right(3000).constData();
}
#endif

}  // namespace
}  // namespace qm
