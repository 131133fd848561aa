// The status symbol: which mark, colour and label a status gives, when the
// arrows turn, and the angle they have at a given time.

#include "app/detail/StatusClock.h"
#include "app/detail/StatusSymbol.h"
#include "engine/StatusTexts.h"
#include "kit/TextStyle.h"

#include <QtTest>

using namespace corvane;

namespace {

ProfileStatus status(const QString &title, bool active, bool failed)
{
    ProfileStatus status;
    status.title = title;
    status.active = active;
    status.failed = failed;
    return status;
}

using kit::Symbol;
const Symbol warning = Symbol::exclamationmarkCircle;
const Symbol arrows = Symbol::arrowTriangle2Circlepath;
const Symbol pauseMark = Symbol::pauseFill;

const QString checking = statusTitles::checkingServer;
const QString downloading = statusTitles::downloading;
const QString uploading = statusTitles::uploading;
const QString serverChanges = statusTitles::downloadingServerChanges;

} // namespace

class StatusSymbolTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { StatusClock::set({}); }

    void looksFollowTheStatus_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<bool>("running");
        QTest::addColumn<Symbol>("symbol");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("working");

        const QColor orange = kit::colors::orange;
        const QColor teal = kit::colors::teal;
        QTest::newRow("uploading") << uploading << true << false << true << arrows << teal << "Sync in progress" << true;
        QTest::newRow("checking") << checking << true << false << true << arrows << teal << "Sync in progress"
                                  << true;
        QTest::newRow("downloading") << downloading << true << false << true << arrows << teal << "Sync in progress"
                                     << true;
        QTest::newRow("server changes") << serverChanges << true << false << true << arrows << teal
                                        << "Sync in progress" << true;
        QTest::newRow("watching is still") << "Watching" << true << false << true << arrows << teal << "Watching"
                                           << false;
        QTest::newRow("inactive check is still") << checking << false << false << true << arrows << teal << checking
                                                 << false;
        QTest::newRow("failed working title") << uploading << true << true << true << warning << orange << uploading
                                              << false;
        QTest::newRow("failed without a job") << "Needs attention" << false << true << false << warning << orange
                                              << "Needs attention" << false;
        QTest::newRow("letter case differs") << uploading.toLower() << true << false << true << arrows << teal
                                             << uploading.toLower() << false;
        QTest::newRow("trailing space") << uploading + u' ' << true << false << true << arrows << teal
                                        << uploading + u' ' << false;
        QTest::newRow("default paused") << "Paused" << false << false << false << pauseMark << teal << "Paused" << false;
        // The arrows need a job, the turning does not look at it.
        QTest::newRow("working without a job") << uploading << true << false << false << pauseMark << teal
                                               << "Sync in progress" << true;
    }

    void looksFollowTheStatus()
    {
        QFETCH(QString, title);
        QFETCH(bool, active);
        QFETCH(bool, failed);
        QFETCH(bool, running);
        QFETCH(Symbol, symbol);
        QFETCH(QColor, color);
        QFETCH(QString, label);
        QFETCH(bool, working);

        const StatusSymbol::Look look = StatusSymbol::look(status(title, active, failed), running);
        QCOMPARE(look.symbol, symbol);
        QCOMPARE(look.color, color);
        QCOMPARE(look.label, label);
        QCOMPARE(look.working, working);

        // The widget shows the same, with the label as its accessible name,
        // and turns only while working.
        StatusSymbol view;
        view.setStatus(status(title, active, failed), running);
        view.show();
        QCOMPARE(view.currentLook(), look);
        QCOMPARE(view.accessibleName(), label);
        QCOMPARE(view.turning(), working);
    }

    // The titles the symbol turns for, and the word that marks an upload in
    // the activity list, read as the user sees them: the engine writes them,
    // the windows compare them, and a rewording shows here.
    void theTextsTheWindowsReactToReadAsShown()
    {
        QCOMPARE(StatusSymbol::workingTitles(),
                 (QStringList{QStringLiteral("Checking server"), QStringLiteral("Downloading"),
                              QStringLiteral("Uploading"), QStringLiteral("Downloading server changes")}));
        QCOMPARE(QString(activityTexts::uploaded), QStringLiteral("Uploaded"));
    }

    void oneTurnTakesOnePointFourSeconds_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<double>("degrees");
        QTest::newRow("0") << 0.0 << 0.0;
        QTest::newRow("0.35") << 0.35 << 90.0;
        QTest::newRow("0.7") << 0.7 << 180.0;
        QTest::newRow("1.4") << 1.4 << 0.0;
        QTest::newRow("14.7") << 14.7 << 180.0;
        QTest::newRow("a date in 2026") << 1400000000.7 << 180.0;
    }

    void oneTurnTakesOnePointFourSeconds()
    {
        QFETCH(double, seconds);
        QFETCH(double, degrees);
        const double angle = StatusSymbol::angleAt(seconds);
        // A whole turn and no turn are the same position.
        const double off = std::min(std::abs(angle - degrees), std::abs(std::abs(angle - degrees) - 360));
        QVERIFY2(off < 1e-3, qPrintable(QString::number(angle)));
    }

    void theShownSymbolReadsTheClock()
    {
        double now = 0.7;
        StatusClock::set([&] { return now; });
        StatusSymbol view;
        view.show();
        view.setStatus(status(uploading, true, false), true);
        QCOMPARE(view.angle(), 180.0);
        QVERIFY(view.turning());

        // The timer redraws from the clock.
        now = 1.05;
        QTRY_VERIFY(std::abs(view.angle() - 270.0) < 1e-6);

        // Work done: the arrows stand still at 0 and the timer stops.
        view.setStatus(status(QStringLiteral("Watching"), true, false), true);
        QCOMPARE(view.angle(), 0.0);
        QVERIFY(!view.turning());

        // Hidden, nothing redraws, even while working.
        view.setStatus(status(uploading, true, false), true);
        view.hide();
        QVERIFY(!view.turning());
        view.show();
        QVERIFY(view.turning());
    }
};

QTEST_MAIN(StatusSymbolTest)
#include "status_symbol_test.moc"
