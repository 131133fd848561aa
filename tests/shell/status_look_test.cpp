// The colours of a profile's standing in every window: the sidebar's dot,
// the status card's circle and the status symbol, decided alike.

#include "app/detail/StatusLook.h"
#include "engine/StatusTexts.h"
#include "kit/TextStyle.h"

#include <QApplication>
#include <QtTest>

using namespace corvane;
using kit::Symbol;

// Checks StatusLook::of against a table: each row gives a title, a failed flag and a running flag,
// and the dot, badge, symbol and symbol colour expected for them. A failed row expects the same
// look with or without a job, and only the other rows differ by running. Qt Test calls the _data
// method first and then runs the test once per row, fetching each column by name, so names and
// types must agree in both methods.
class StatusLookTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theFailedMarkComesFirstThenTheJob_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<bool>("running");
        QTest::addColumn<QColor>("dot");
        QTest::addColumn<QColor>("badge");
        QTest::addColumn<Symbol>("symbol");
        QTest::addColumn<QColor>("symbolColor");

        const QColor orange = kit::colors::orange;
        const QColor teal = kit::colors::teal;
        const QColor green = kit::colors::green;
        // Taken from the application's palette, not from a constant, so the expected greys follow
        // the theme the test runs under.
        QColor secondary = QApplication::palette().color(QPalette::WindowText);
        secondary.setAlphaF(0.55f);
        QColor grey = secondary;
        // setAlphaF replaces the alpha and does not multiply it, so the product is written out:
        // 0.55 * 0.4 gives about 0.22.
        grey.setAlphaF(0.55f * 0.4f);
        const QString uploading = statusTitles::uploading;

        QTest::newRow("failed with a job") << "Needs attention" << true << true << orange << orange
                                           << Symbol::exclamationmarkCircle << orange;
        QTest::newRow("failed without a job") << "Needs attention" << true << false << orange << orange
                                              << Symbol::exclamationmarkCircle << orange;
        QTest::newRow("failed during work") << uploading << true << true << orange << orange
                                            << Symbol::exclamationmarkCircle << orange;
        QTest::newRow("a job") << "Watching" << false << true << green << teal << Symbol::arrowTriangle2Circlepath
                               << teal;
        QTest::newRow("a job at work") << uploading << false << true << green << teal
                                       << Symbol::arrowTriangle2Circlepath << teal;
        QTest::newRow("no job") << "Paused" << false << false << grey << secondary << Symbol::pauseFill << teal;
        // A working title alone brings no arrows: without a job this row expects the same look as
        // "Paused".
        QTest::newRow("no job, a working title") << uploading << false << false << grey << secondary
                                                 << Symbol::pauseFill << teal;
    }

    void theFailedMarkComesFirstThenTheJob()
    {
        QFETCH(QString, title);
        QFETCH(bool, failed);
        QFETCH(bool, running);
        QFETCH(QColor, dot);
        QFETCH(QColor, badge);
        QFETCH(Symbol, symbol);
        QFETCH(QColor, symbolColor);

        ProfileStatus status;
        status.title = title;
        // The same in every row, so the table varies only title, failed and running.
        status.active = true;
        status.failed = failed;
        const StatusLook look = StatusLook::of(status, running);
        QCOMPARE(look.dot, dot);
        QCOMPARE(look.badge, badge);
        QCOMPARE(look.symbol, symbol);
        QCOMPARE(look.symbolColor, symbolColor);
    }
};

QTEST_MAIN(StatusLookTest)
#include "status_look_test.moc"
