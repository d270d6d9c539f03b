// The hand-over to the desktop, with the desktop stood in for.
#include "ClewIO.h"
#include "DesktopOpenerStandIn.h"
#include "ModalDialogs.h"
#include "QtTestMain.h"
#include "TestFiles.h"

#include <QDir>
#include <QWidget>

using namespace std::chrono_literals;

class ClewIOTest : public QObject {
  Q_OBJECT

private slots:
  void shellRun_data();
  void shellRun();
  void shellOpen_data();
  void shellOpen();
  void desktopOpener_data();
  void desktopOpener();
  void desktopOpenerStillAtWorkIsLeftRunning();

private:
  ShellHandOver StandIn(bool takesIt) {
    return [this, takesIt](const QUrl &url) {
      handedOver.append(url);
      return takesIt;
    };
  }

  QList<QUrl> handedOver;
};

void ClewIOTest::shellRun_data() {
  // <folder>: a folder holding the file "doc.html"; <deep>: another, whose name is over 1023 characters long
  QTest::addColumn<QString>("fileName");
  QTest::addColumn<QString>("params");
  QTest::addColumn<QString>("directory");
  QTest::addColumn<bool>("desktopTakesIt");
  QTest::addColumn<QString>("handedOver"); // empty: the desktop is not asked
  QTest::addColumn<bool>("succeeds");
  const QString longAddress = "https://example.org/" + QString(2000, 'a');
  QTest::newRow("web address") << "https://example.org/a b" << "" << "" << true << "https://example.org/a%20b" << true;
  QTest::newRow("the desktop has no program for it") << "https://example.org/" << "" << "" << false
                                                      << "https://example.org/" << false;
  QTest::newRow("existing file") << "<folder>doc.html" << "" << "" << true << "file://<folder>doc.html" << true;
  QTest::newRow("file named in a folder") << "doc.html" << "" << "<folder>" << true << "file://<folder>doc.html"
                                          << true;
  QTest::newRow("missing file") << "<folder>gone.html" << "" << "" << true << "" << false;
  QTest::newRow("missing file, as an address") << "file://<folder>gone.html" << "" << "" << true << "" << false;
  QTest::newRow("long address") << longAddress << "" << "" << true << longAddress << true;
  QTest::newRow("file in a folder named by over 1023 characters") << "<deep>doc.html" << "" << "" << true
                                                                  << "file://<deep>doc.html" << true;
  QTest::newRow("file named in such a folder") << "doc.html" << "" << "<deep>" << true << "file://<deep>doc.html"
                                               << true;
  QTest::newRow("text up to a NUL") << QString("https://example.org/") + QChar(0) + "rest" << "" << "" << true
                                    << "https://example.org/" << true;
  QTest::newRow("parameters") << "<folder>doc.html" << "--new-window" << "" << true << "" << false;
}

void ClewIOTest::shellRun() {
  QFETCH(QString, fileName);
  QFETCH(QString, params);
  QFETCH(QString, directory);
  QFETCH(bool, desktopTakesIt);
  QFETCH(QString, handedOver);
  QFETCH(bool, succeeds);
  TemporaryFolder folder;
  WriteFile(folder / "doc.html", "<p>doc</p>");
  const QString where = QString::fromStdString(folder.name());
  QString deep = where;
  for (int level = 0; level < 5; ++level)
    deep += QString(220, QChar('a' + level)) + '/';
  QVERIFY(QDir().mkpath(deep));
  WriteFile(deep.toStdString() + "doc.html", "<p>doc</p>");
  const auto placed = [&](QString text) { return text.replace("<folder>", where).replace("<deep>", deep); };
  this->handedOver.clear();
  const uint32_t result = ShellRun(placed(fileName).toStdString(), params.toStdString(),
                                   placed(directory).toStdString(), SW_SHOW, StandIn(desktopTakesIt));
  QCOMPARE(result > kShellLastError, succeeds);
  const QList<QUrl> expected = handedOver.isEmpty() ? QList<QUrl>{} : QList<QUrl>{QUrl(placed(handedOver))};
  QCOMPARE(this->handedOver, expected);
}

void ClewIOTest::shellOpen_data() {
  QTest::addColumn<QString>("target");
  QTest::addColumn<QString>("failText");
  QTest::addColumn<bool>("desktopTakesIt");
  QTest::addColumn<QString>("error"); // the dialog's text, empty for none
  QTest::newRow("opened") << "https://example.org/" << "Cannot to open URL" << true << "";
  QTest::newRow("failed") << "https://example.org/" << "Cannot to open URL" << false
                          << "Cannot to open URL\nhttps://example.org/";
  QTest::newRow("empty target") << "" << "Cannot to open URL" << false << "Cannot to open URL\n";
  QTest::newRow("empty failure text") << "/no/such/readme.html" << "" << true << "\n/no/such/readme.html";
}

void ClewIOTest::shellOpen() {
  QFETCH(QString, target);
  QFETCH(QString, failText);
  QFETCH(bool, desktopTakesIt);
  QFETCH(QString, error);
  MessageBoxCloser closer;
  QWidget owner;
  ShellOpen(target.toStdString(), failText.toStdString(), StandIn(desktopTakesIt), &owner);
  QCOMPARE(closer.seen().size(), error.isEmpty() ? 0 : 1);
  if (!error.isEmpty()) {
    QCOMPARE(closer.seen().constFirst().owner, &owner);
    QCOMPARE(closer.seen().constFirst().title, QStringLiteral("Error"));
    QCOMPARE(closer.seen().constFirst().icon, QMessageBox::Critical);
    QCOMPARE(closer.seen().constFirst().buttonCount, 1);
    QCOMPARE(closer.seen().constFirst().text, error);
  }
}

void ClewIOTest::desktopOpener_data() {
  QTest::addColumn<QUrl>("target");
  QTest::addColumn<std::optional<int>>("status"); // the opener's exit status; none: no opener on PATH
  QTest::addColumn<QString>("argument");          // what the opener is given
  QTest::addColumn<bool>("opened");
  const QUrl readme = QUrl::fromLocalFile("/opt/My #1 app/readme.html");
  const QUrl address("https://example.org/a b");
  QTest::newRow("file opened") << readme << std::optional<int>(0) << "/opt/My #1 app/readme.html" << true;
  QTest::newRow("address opened") << address << std::optional<int>(0) << "https://example.org/a%20b" << true;
  QTest::newRow("the opener fails") << readme << std::optional<int>(1) << "/opt/My #1 app/readme.html" << false;
  QTest::newRow("no program for the target") << address << std::optional<int>(3) << "https://example.org/a%20b"
                                              << false;
  QTest::newRow("no way to open it") << readme << std::optional<int>(4) << "/opt/My #1 app/readme.html" << false;
  QTest::newRow("no opener") << address << std::optional<int>() << "" << false;
}

void ClewIOTest::desktopOpener() {
  QFETCH(QUrl, target);
  QFETCH(std::optional<int>, status);
  QFETCH(QString, argument);
  QFETCH(bool, opened);
  DesktopOpenerStandIn opener(status);
  QCOMPARE(RunDesktopOpener(target, 10s), opened);
  QCOMPARE(opener.arguments(), argument.isEmpty() ? QStringList{} : QStringList{argument});
}

void ClewIOTest::desktopOpenerStillAtWorkIsLeftRunning() {
  DesktopOpenerStandIn opener(0, 0.5);
  QVERIFY2(RunDesktopOpener(QUrl("https://example.org/"), 100ms), "an opener still at work counts as success");
  QVERIFY(!opener.finished());
  QTRY_VERIFY2(opener.finished(), "the opener works on to its end");
}

PIXADORO_QTEST_MAIN(ClewIOTest)
#include "ClewIOTest.moc"
