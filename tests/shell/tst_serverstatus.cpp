#include "FakeMessageBoxes.h"
#include "sync/SyncRunner.h"
#include "sync/ui/ServerDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// The status under "Probar" in "Servidor de calendarios" shows whole, however many lines it
// takes, at the scale the desktop runs at (CTest runs this at 1, 1.5 and 2).
class TestServerStatus : public QObject
{
    Q_OBJECT

private slots:
    void statusShowsWhole_data();
    void statusShowsWhole();
};

void TestServerStatus::statusShowsWhole_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("user");
    QTest::newRow("one line: the user is missing") << "https://casa.example/"
                                                   << "";
    QTest::newRow("two lines: not a server's address") << "https://"
                                                       << "ana";
    QTest::newRow("three lines: plain http to another machine")
        << "http://servidor-de-calendarios.casa.example:5232/"
        << "ana";
    QTest::newRow("the address carries a user") << "https://ana:clave@casa.example/"
                                                << "ana";
}

void TestServerStatus::statusShowsWhole()
{
    QFETCH(QString, address);
    QFETCH(QString, user);
    QTemporaryDir folder;
    SyncRunner runner(folder.path());
    FakeMessageBoxes boxes;
    ServerDialog dialog(runner, boxes, std::nullopt, QString());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.findChild<QLineEdit*>(QStringLiteral("txtServidor"))->setText(address);
    dialog.findChild<QLineEdit*>(QStringLiteral("txtUsuario"))->setText(user);
    dialog.findChild<QPushButton*>(QStringLiteral("cmdProbar"))->click();

    auto* status = dialog.findChild<QLabel*>(QStringLiteral("lblEstado"));
    QVERIFY(status->text() != QStringLiteral("Pulse «Probar» para buscar sus calendarios."));
    QTRY_VERIFY2(status->height() >= status->heightForWidth(status->width()),
                 qPrintable(QStringLiteral("«%1»: %2 px of the %3 its lines need")
                                .arg(status->text())
                                .arg(status->height())
                                .arg(status->heightForWidth(status->width()))));
    QVERIFY(dialog.rect().contains(QRect(status->mapTo(&dialog, QPoint()), status->size())));
}

QTEST_MAIN(TestServerStatus)
#include "tst_serverstatus.moc"
