#include "ShownText.h"

#include "kit/ElidedLabel.h"
#include "kit/HandBack.h"
#include "kit/Icons.h"
#include "kit/PaintedSymbol.h"
#include "kit/PlainText.h"
#include "kit/SymbolView.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <memory>
#include <thread>

using namespace corvane;

class KitTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { kit::installIconTheme(); }

    void everySymbolOfTheWindowsHasAnIcon_data()
    {
        QTest::addColumn<QString>("symbol");
        for (const char *name : {"folder", "folder.fill", "folder.badge.gearshape", "folder.badge.arrow.up", "doc",
                                 "checklist", "arrow.clockwise", "lock.open", "lock.shield", "plus", "trash",
                                 "slider.horizontal.3", "laptopcomputer", "server.rack", "network", "key",
                                 "play.fill", "pause.fill", "exclamationmark.triangle", "arrow.down.doc", "tray",
                                 "checkmark.circle.fill", "exclamationmark.circle", "arrow.triangle.2.circlepath",
                                 "circle.fill", "circle.dotted", "arrow.up.circle", "chevron.right"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void everySymbolOfTheWindowsHasAnIcon()
    {
        QFETCH(QString, symbol);
        const QIcon icon = kit::symbolIcon(symbol);
        QVERIFY(!icon.isNull());
        // Theme icons resolve to real images, not to the painted stand-in.
        if (!kit::PaintedSymbol::paints(symbol))
            QVERIFY2(QIcon::hasThemeIcon(kit::themeIconName(symbol)), qPrintable(kit::themeIconName(symbol)));
        const QImage image = icon.pixmap(24, 24).toImage();
        bool anyInk = false;
        for (int y = 0; y < image.height() && !anyInk; ++y)
            for (int x = 0; x < image.width() && !anyInk; ++x)
                anyInk = qAlpha(image.pixel(x, y)) > 0;
        QVERIFY(anyInk);
    }

    void paintedMarksTakeTheirColour()
    {
        const QImage image = kit::PaintedSymbol::icon(QStringLiteral("circle.fill"), kit::colors::orange)
                                 .pixmap(16, 16)
                                 .toImage();
        QCOMPARE(QColor(image.pixel(8, 8)).rgb(), kit::colors::orange.rgb());
    }

    void buttonsRememberTheirSymbol()
    {
        QPushButton button;
        kit::setSymbol(&button, QStringLiteral("arrow.clockwise"));
        QCOMPARE(button.property(kit::symbolProperty).toString(), QStringLiteral("arrow.clockwise"));
        kit::SymbolView view(QStringLiteral("pause.fill"), 20);
        QCOMPARE(view.property(kit::symbolProperty).toString(), QStringLiteral("pause.fill"));
        QCOMPARE(view.sizeHint(), QSize(20, 20));
    }

    void textsStayPlain()
    {
        QCOMPARE(kit::mnemonicEscaped(QStringLiteral("Create profile & download")),
                 QStringLiteral("Create profile && download"));
        std::unique_ptr<QLabel> label(kit::plainLabel(QStringLiteral("<b>host</b>"), kit::TextStyle::callout,
                                                      kit::Tone::secondary, kit::LabelOption::selectable));
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->text(), QStringLiteral("<b>host</b>"));
        QVERIFY(label->textInteractionFlags() & Qt::TextSelectableByMouse);
        QCOMPARE(label->font().pixelSize(), 12);
        QVERIFY(label->palette().color(QPalette::WindowText).alphaF() < 0.6);
    }

    void namesShowOnOneLine_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "My website" << "My website";
        QTest::newRow("tab") << "Site\tshop" << "Site shop";
        QTest::newRow("line feed") << "Site\nshop" << "Site shop";
        QTest::newRow("CR LF, one space each") << "Site\r\nshop" << "Site  shop";
        QTest::newRow("NEL") << QStringLiteral("Site\u0085shop") << "Site shop";
        QTest::newRow("line separator") << QStringLiteral("Site\u2028shop") << "Site shop";
        QTest::newRow("paragraph separator") << QStringLiteral("Site\u2029shop") << "Site shop";
        QTest::newRow("escape and delete") << "\x1b[1mSite\x7f" << " [1mSite ";
        QTest::newRow("other spaces stay") << QStringLiteral("Site\u00a0shop  ") << QStringLiteral("Site\u00a0shop  ");
        QTest::newRow("beyond the BMP") << QStringLiteral("Site \U0001F680") << QStringLiteral("Site \U0001F680");
    }

    void namesShowOnOneLine()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QCOMPARE(kit::oneLine(name), shown);
        QCOMPARE(kit::elidedLine(name, QApplication::font(), 10000), shown);
    }

    void tipsShowTheirTextLiterally()
    {
        for (const QString &text : {QStringLiteral("<h1>Big</h1><b>bold</b>.html"), QStringLiteral("R&amp;D &lt;"),
                                    QStringLiteral("a  b\nc"), QStringLiteral("plain")})
            QCOMPARE(test::shownAsTip(kit::plainTip(text)), text);
        QCOMPARE(kit::plainTip(QString()), QString());
    }

    void aLongNameIsCutWithItsWholeNameInTheTooltip()
    {
        kit::ElidedLabel label;
        label.resize(120, 20);
        label.show();
        const QString name = QStringLiteral("<b>A</b>\tvery long profile name that never fits");
        label.setFullText(name);
        QCOMPARE(label.fullText(), name);
        QVERIFY(label.text().endsWith(QStringLiteral("…")));
        QVERIFY(label.fontMetrics().horizontalAdvance(label.text()) <= 120);
        QVERIFY(!label.text().contains(QLatin1Char('\t')));
        QCOMPARE(label.textFormat(), Qt::PlainText);
        QCOMPARE(test::shownAsTip(label.toolTip()), kit::oneLine(name));

        // Wide enough: the whole name, and no tooltip.
        label.resize(label.fontMetrics().horizontalAdvance(kit::oneLine(name)) + 10, 20);
        QCOMPARE(label.text(), kit::oneLine(name));
        QCOMPARE(label.toolTip(), QString());
    }

    void resultsReachOnlyALiveContext()
    {
        int delivered = 0;
        auto alive = std::make_unique<QObject>();
        auto gone = std::make_unique<QObject>();
        auto toAlive = kit::handBackTo(alive.get(), [&delivered](int value) { delivered += value; });
        auto toGone = kit::handBackTo(gone.get(), [&delivered](int value) { delivered += 100 * value; });
        gone.reset();
        std::thread worker([&] {
            toAlive(2);
            toGone(3);
        });
        worker.join();
        QTRY_COMPARE(delivered, 2);
        QTest::qWait(50);
        QCOMPARE(delivered, 2);
    }
};

QTEST_MAIN(KitTest)
#include "kit_test.moc"
