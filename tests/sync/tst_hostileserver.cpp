// A server that misbehaves gets a clear message naming it and changes nothing stored, whether
// it is met while setting up or while syncing.
#include "TestStore.h"
#include "store/domain/NotitaBook.h"
#include "store/domain/SyncBook.h"
#include "sync/CalendarSync.h"
#include "sync/DavClient.h"
#include "sync/SyncError.h"
#include "sync/SyncReport.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#ifndef SYNC_TEST_DIR
#error "SYNC_TEST_DIR names this folder (the hostile server's script)"
#endif

namespace {

const QDate kDay(2026, 3, 5);

DavClient::Limits tight()
{
    DavClient::Limits limits;
    limits.maxBody = 1024 * 1024;
    limits.idleMs = 1500;
    limits.wholeMs = 4000;
    return limits;
}

bool hasSyncTables(TestStore& store)
{
    Statement select = store.db().prepare(
        QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name LIKE 'Sincro%'"));
    select.step();
    return select.columnInt64(0) > 0;
}

} // namespace

class TestHostileServer : public QObject
{
    Q_OBJECT

    QProcess server;
    QString base;
    QString tlsPort; // "0" without openssl

private slots:
    void initTestCase()
    {
        server.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral(SYNC_TEST_DIR "/hostile_server.py")});
        // Both ports come on one line, once the https twin's certificate is made.
        while (!server.canReadLine())
            QVERIFY(server.waitForReadyRead(30000));
        const QStringList ports = QString::fromLatin1(server.readLine()).simplified().split(u' ');
        base = QStringLiteral("http://127.0.0.1:%1/").arg(ports.value(0));
        tlsPort = ports.value(1);
    }
    void cleanupTestCase()
    {
        server.kill();
        server.waitForFinished();
    }

    void refused_data()
    {
        QTest::addColumn<QString>("address"); // under the hostile server, or whole
        QTest::addColumn<bool>("syncing");    // met by a sync rather than the set-up
        QTest::addColumn<QString>("cause");

        for (const bool syncing : {false, true}) {
            const char* when = syncing ? "syncing: " : "setting up: ";
            const auto row = [&](const char* what) -> QTestData& {
                return QTest::newRow(qPrintable(QString::fromLatin1(when) + what));
            };
            row("garbage instead of XML") << "basura/" << syncing << "no es XML válido";
            row("a DTD with entities") << "dtd/" << syncing << "trae una DTD";
            row("XML nested thousands deep") << "profundo/" << syncing << "anida más de 32";
            row("a server busy") << "fallo/" << syncing << "está ocupado (HTTP 503)";
            row("a server that never answers") << "mudo/" << syncing << "no ha respondido en 1";
            row("a body without end") << "enorme/" << syncing << "pasa de 1 MB";
            row("a trickle without end") << "goteo/" << syncing << "no ha terminado de responder";
            row("a redirect to another host") << "remite/" << syncing << "remite a otro";
        }
        QTest::newRow("setting up: the user's calendars on a host of another domain")
            << "ajeno/" << false << "«https://calendarios.example.net/casa/», otro servidor";
        QTest::newRow("setting up: a web page, not a calendar server")
            << "html/" << false << "no es un servidor de calendarios";
        QTest::newRow("setting up: a certificate no one vouches for")
            << "https://127.0.0.1:<tls>/" << false
            << "El certificado de «127.0.0.1» no es de confianza: está firmado por él mismo.";
        QTest::newRow("setting up: plain http to another machine")
            << "http://192.0.2.1/" << false << "solo se admiten direcciones https";
        QTest::newRow("setting up: the password in the address")
            << "https://ana:secreto@192.0.2.1/" << false << "nunca va en la dirección";
    }
    void refused()
    {
        QFETCH(QString, address);
        QFETCH(bool, syncing);
        QFETCH(QString, cause);
        if (address.contains(QLatin1String("<tls>"))) {
            if (tlsPort == QLatin1String("0"))
                QSKIP("openssl is missing");
            address.replace(QLatin1String("<tls>"), tlsPort);
        }
        const QUrl url(address.contains(u':') ? address : base + address);
        TestStore store;
        store.addNote(kDay, QStringLiteral("Dentista"));
        const QVariantList before = store.dayRow(kDay);
        if (syncing) {
            SyncBook book(store.db());
            book.setSetting(QStringLiteral("servidor"), base);
            book.setSetting(QStringLiteral("calendario"), url.toString());
            book.setSetting(QStringLiteral("sync-collection"), QStringLiteral("1"));
        }
        QElapsedTimer clock;
        clock.start();
        try {
            DavClient client(url, QStringLiteral("ana"), QStringLiteral("secreto"), tight());
            if (syncing)
                CalendarSync(*store.store, client).run();
            else
                CalendarSync::setUp(*store.store, client, url, QStringLiteral("ana"));
            QFAIL("the server's answer was taken");
        } catch (const SyncError& error) {
            QVERIFY2(error.message().contains(cause), qPrintable(error.message()));
            QVERIFY2(error.message().contains(url.host()), qPrintable(error.message()));
            QVERIFY2(!error.message().contains(QStringLiteral("secreto")),
                     qPrintable(error.message()));
        }
        QVERIFY2(clock.elapsed() < 15000, "the limits did not hold");
        QCOMPARE(store.dayRow(kDay), before);
        if (syncing) {
            SyncBook book(store.db());
            QVERIFY(!book.setting(QStringLiteral("marca")));
            QCOMPARE(book.events().size(), std::size_t(0));
        } else {
            QVERIFY(!hasSyncTables(store));
        }
    }

    // A calendar that never said it keeps no journal entries, and refuses them: the days go up,
    // the notitas stay here, and no later sync offers them again.
    void journalEntriesRefused()
    {
        const QUrl url(base + QStringLiteral("sindiario/"));
        TestStore store;
        store.addNote(kDay, QStringLiteral("Dentista"));
        NotitaBook& notitas = store.store->notitas();
        notitas.saveText(notitas.add(), QStringLiteral("Comprar pan"));
        {
            SyncBook book(store.db());
            book.setSetting(QStringLiteral("servidor"), base);
            book.setSetting(QStringLiteral("calendario"), url.toString());
        }
        DavClient client(url, QStringLiteral("ana"), QStringLiteral("secreto"), tight());
        const SyncReport report = CalendarSync(*store.store, client).run();
        QCOMPARE(report.sent, 1);
        QCOMPARE(report.notitasSent, 0);
        QCOMPARE(CalendarSync::pending(*store.store), 0);
        QCOMPARE(notitas.first(10).at(0).text, QStringLiteral("Comprar pan"));
    }

    // A server that keeps the user's calendars on another host (iCloud's numbered hosts): set
    // up and synced there, the password going to it too.
    void calendarsElsewhere()
    {
        TestStore store;
        store.addNote(kDay, QStringLiteral("Dentista"));
        const QUrl url(base + QStringLiteral("lejos/"));
        {
            DavClient client(url, QStringLiteral("ana"), QStringLiteral("secreto"), tight());
            const QUrl calendar =
                CalendarSync::setUp(*store.store, client, url, QStringLiteral("ana"));
            QCOMPARE(calendar.host(), QStringLiteral("localhost"));
            QCOMPARE(calendar.path(), QStringLiteral("/casa/tarvelo/"));
        }
        DavClient client(url, QStringLiteral("ana"), QStringLiteral("secreto"), tight());
        QCOMPARE(CalendarSync(*store.store, client).run().sent, 1);
    }

    // Where the password may follow a server that names another for the user's calendars.
    void mayFollow_data()
    {
        QTest::addColumn<QString>("named");
        QTest::addColumn<QString>("other");
        QTest::addColumn<bool>("follows");
        QTest::newRow("iCloud: a numbered host of the same domain")
            << "https://caldav.icloud.com/"
            << "https://p42-caldav.icloud.com:443/1234/calendars/" << true;
        QTest::newRow("the domain itself") << "https://dav.example.org/"
                                           << "https://example.org/cal/" << true;
        QTest::newRow("another domain") << "https://caldav.icloud.com/"
                                        << "https://calendarios.example.net/" << false;
        QTest::newRow("a name that only ends like the domain")
            << "https://caldav.icloud.com/"
            << "https://evilicloud.com/" << false;
        QTest::newRow("plain http under the same domain")
            << "https://caldav.icloud.com/"
            << "http://p42-caldav.icloud.com/" << false;
        QTest::newRow("a country's shared suffix is no domain") << "https://example.co.uk/"
                                                                << "https://other.co.uk/" << false;
        QTest::newRow("under a country's shared suffix, the same domain")
            << "https://dav.example.co.uk/"
            << "https://p1.example.co.uk/" << true;
        QTest::newRow("numbers are no domain") << "https://192.0.2.1/"
                                               << "https://192.0.2.2/" << false;
        QTest::newRow("this machine to this machine by another name")
            << "http://127.0.0.1:5232/"
            << "http://localhost:5232/casa/" << true;
        QTest::newRow("this machine to another") << "http://127.0.0.1:5232/"
                                                 << "https://example.org/" << false;
        QTest::newRow("a password in the address named")
            << "https://caldav.icloud.com/"
            << "https://ana:x@p42-caldav.icloud.com/" << false;
    }
    void mayFollow()
    {
        QFETCH(QString, named);
        QFETCH(QString, other);
        QFETCH(bool, follows);
        QCOMPARE(DavClient::mayFollow(QUrl(named), QUrl(other)), follows);
    }

    // The server's address as a person types it into the set-up.
    void typedAddress_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("address");
        QTest::newRow("a name alone is https") << "casa.example"
                                               << "https://casa.example";
        QTest::newRow("a name with a port and a path") << " casa.example:5232/dav/ "
                                                       << "https://casa.example:5232/dav/";
        QTest::newRow("this machine by name is plain http") << "localhost:5232"
                                                            << "http://localhost:5232";
        QTest::newRow("this machine by number") << "127.0.0.1:5232"
                                                << "http://127.0.0.1:5232";
        QTest::newRow("this machine by its IPv6 number") << "[::1]:5232"
                                                         << "http://[::1]:5232";
        QTest::newRow("any number of the loopback network") << "127.0.0.2:5232"
                                                            << "http://127.0.0.2:5232";
        QTest::newRow("this machine's IPv4 number written as IPv6")
            << "[::ffff:127.0.0.1]:5232"
            << "http://[::ffff:127.0.0.1]:5232";
        QTest::newRow("a name that begins like this machine's number")
            << "127.0.0.1.casa.example"
            << "https://127.0.0.1.casa.example";
        QTest::newRow("a scheme given is kept, to be refused if it must") << "http://casa.example/"
                                                                          << "http://casa.example/";
    }
    void typedAddress()
    {
        QFETCH(QString, typed);
        QFETCH(QString, address);
        QCOMPARE(DavClient::addressFrom(typed).toString(), address);
    }
};

QTEST_GUILESS_MAIN(TestHostileServer)
#include "tst_hostileserver.moc"
