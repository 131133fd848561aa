/*
 * Checks the kit's icons, texts, labels and refresh pacing, and the handing of results between
 * threads, by looking at what comes out: pixels, shown strings and recorded calls. Icon tests
 * render a symbol into an image and compare its inks with the tint asked for and its shape with a
 * reference, taken from the icon theme or painted directly. The icon theme is state of the whole
 * process: it is installed once before the tests, and the test that needs another one swaps it
 * through a guard object that puts the old one back.
 */
#include "ShownText.h"

#include "engine/HandBack.h"
#include "kit/ElidedLabel.h"
#include "kit/Icons.h"
#include "kit/Pacer.h"
#include "kit/PaintedSymbol.h"
#include "kit/PlainText.h"
#include "kit/SymbolView.h"
#include "kit/TextStyle.h"

#include "SymbolInks.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <thread>

using namespace corvane;
using corvane::test::inkNames;
using corvane::test::inksOf;
using corvane::test::shapeOf;

namespace {

// The symbols that the windows take from the icon theme.
using kit::Symbol;
const Symbol themedSymbols[] = {
    Symbol::folder,   Symbol::folderFill,        Symbol::folderBadgeGearshape, Symbol::folderBadgeArrowUp,
    Symbol::doc,      Symbol::checklist,         Symbol::arrowClockwise,       Symbol::lockOpen,
    Symbol::lockShield, Symbol::plus,            Symbol::trash,                Symbol::sliderHorizontal3,
    Symbol::laptopcomputer, Symbol::serverRack,  Symbol::network,              Symbol::key,
    Symbol::exclamationmarkTriangle, Symbol::arrowDownDoc, Symbol::tray};

// What is wrong with the inks of a symbol's pixels that should all be
// color: empty when nothing is.
QString inkFault(const QImage &image, const QColor &color)
{
    // The result is a text rather than a bool so that a QCOMPARE with an empty QString prints the
    // inks found when it fails.
    if (test::onlyInk(image, color))
        return QString();
    return QStringLiteral("inks %1, not only %2").arg(inkNames(inksOf(image)), color.name());
}

// The theme's own pixels for a theme icon name at a size in device pixels.
QImage themePixels(const QString &name, int size)
{
    // The explicit ratio of 1.0 makes size count device pixels whatever the screen's own ratio is,
    // so callers can ask for 32 and compare with a 16 pixel symbol drawn at ratio 2.
    return QIcon::fromTheme(name).pixmap(QSize(size, size), 1.0).toImage();
}

// A painted symbol drawn straight into an image of side size.
QImage paintedPixels(Symbol symbol, const QColor &color, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents; without the fill, leftover memory would count as ink.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    kit::PaintedSymbol::paint(painter, QRectF(0, 0, size, size), symbol, color);
    return image;
}

// A theme of its own in a temporary folder, made the current one, with a
// monochrome "folder-symbolic.symbolic" and a full-colour "user-trash" but
// no "user-trash-symbolic.symbolic"; the previous theme comes back after.
class PartialTheme {
public:
    // The search paths and both theme names are saved in the initializer list, before the body
    // changes them, because the destructor has nothing else to restore from.
    PartialTheme()
        : m_paths(QIcon::themeSearchPaths()), m_name(QIcon::themeName()), m_fallback(QIcon::fallbackThemeName())
    {
        const QString theme = m_folder.filePath(QStringLiteral("Partial"));
        QDir().mkpath(theme + QStringLiteral("/16x16/places"));
        // The index makes the folder a theme: it names the one directory that is searched and
        // declares its icons as fixed at 16 pixels, which is why the tests that use this theme ask
        // for that size.
        QFile index(theme + QStringLiteral("/index.theme"));
        if (index.open(QIODevice::WriteOnly))
            index.write("[Icon Theme]\nName=Partial\nDirectories=16x16/places\n\n"
                        "[16x16/places]\nSize=16\nType=Fixed\n");
        index.close();
        QImage mono(16, 16, QImage::Format_ARGB32_Premultiplied);
        mono.fill(Qt::transparent);
        // The painter is a temporary that ends with this statement, so the drawing is finished
        // before the image is saved and measured. The rectangle covers x 2 to 13 and y 4 to 12,
        // off centre and not square, which makes its shape easy to tell from another symbol's.
        QPainter(&mono).fillRect(QRect(2, 4, 12, 9), Qt::black);
        mono.save(theme + QStringLiteral("/16x16/places/folder-symbolic.symbolic.png"));
        m_folderShape = shapeOf(mono);
        QImage colour(16, 16, QImage::Format_ARGB32_Premultiplied);
        // Two colours, neither of them the tint asked for, so that this icon showing up in place
        // of a painted symbol fails the ink check.
        colour.fill(QColor(0x4e, 0x9a, 0x06));
        QPainter(&colour).fillRect(QRect(4, 4, 8, 8), QColor(0xcc, 0x00, 0x00));
        colour.save(theme + QStringLiteral("/16x16/places/user-trash.png"));
        QIcon::setThemeSearchPaths({m_folder.path()});
        // The fallback is switched as well, so that a name missing from Partial is not looked up
        // in the fallback theme that was set before.
        QIcon::setFallbackThemeName(QStringLiteral("Partial"));
        QIcon::setThemeName(QStringLiteral("Partial"));
    }
    // Runs also when a failed QCOMPARE returns early from the test, so later tests get their theme
    // back. The temporary folder is a member and is removed after this body, once the icon
    // settings no longer point to it.
    ~PartialTheme()
    {
        QIcon::setThemeSearchPaths(m_paths);
        QIcon::setFallbackThemeName(m_fallback);
        QIcon::setThemeName(m_name);
    }
    PartialTheme(const PartialTheme &) = delete;
    PartialTheme &operator=(const PartialTheme &) = delete;

    const QList<int> &folderShape() const { return m_folderShape; }

private:
    QTemporaryDir m_folder;
    QStringList m_paths;
    QString m_name;
    QString m_fallback;
    QList<int> m_folderShape;
};

} // namespace

class KitTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this slot by its name before the first test; the theme lookups below depend on
    // it.
    void initTestCase() { kit::installIconTheme(); }

    void everySymbolOfTheWindowsHasAnIcon_data()
    {
        QTest::addColumn<Symbol>("symbol");
        // The rows come from the kit's own table, so a symbol added there is tested without a
        // change here.
        for (const kit::SymbolRow &row : kit::symbolRows())
            QTest::newRow(row.name) << row.symbol;
    }

    void everySymbolOfTheWindowsHasAnIcon()
    {
        QFETCH(Symbol, symbol);
        const QIcon icon = kit::symbolIcon(symbol);
        QVERIFY(!icon.isNull());
        // Theme icons resolve to real images, not to the painted stand-in.
        if (!kit::PaintedSymbol::paints(symbol))
            QVERIFY2(QIcon::hasThemeIcon(kit::themeIconName(symbol)), qPrintable(kit::themeIconName(symbol)));
        const QImage image = icon.pixmap(24, 24).toImage();
        bool anyInk = false;
        // An icon that is not null can still draw nothing, so the pixels are searched for one that
        // is not fully transparent. Both loop conditions test anyInk, which ends the whole search
        // at the first hit.
        for (int y = 0; y < image.height() && !anyInk; ++y)
            for (int x = 0; x < image.width() && !anyInk; ++x)
                anyInk = qAlpha(image.pixel(x, y)) > 0;
        QVERIFY(anyInk);
    }

    // Each themed symbol is the theme's monochrome form, its shape kept and
    // every pixel in the tint asked for: the palette's text colour when none
    // is asked, its disabled text colour when disabled.
    void themedSymbolsAreTheMonochromeFormInTheirTint_data()
    {
        QTest::addColumn<Symbol>("symbol");
        for (const Symbol symbol : themedSymbols)
            QTest::newRow(kit::symbolRow(symbol).name) << symbol;
    }

    void themedSymbolsAreTheMonochromeFormInTheirTint()
    {
        QFETCH(Symbol, symbol);
        const QString name = kit::themeIconName(symbol);
        QVERIFY2(name.endsWith(QLatin1String("-symbolic.symbolic")), qPrintable(name));
        QVERIFY2(QIcon::hasThemeIcon(name), qPrintable(name));
        // The reference is taken afresh at each size, so a symbol scaled from another size's form
        // would differ in shape even with the right tint.
        for (const int size : {16, 24, 32}) {
            const QImage image = kit::symbolIcon(symbol, kit::colors::teal).pixmap(QSize(size, size), 1.0).toImage();
            QCOMPARE(image.size(), QSize(size, size));
            QCOMPARE(inkFault(image, kit::colors::teal), QString());
            QCOMPARE(shapeOf(image), shapeOf(themePixels(name, size)));
        }
        const QPalette palette = QGuiApplication::palette();
        // No colour is given here, so the tint has to come from the palette, and the same icon
        // must answer with a different one in disabled mode.
        const QIcon plain = kit::symbolIcon(symbol);
        QCOMPARE(inkFault(plain.pixmap(QSize(16, 16), 1.0).toImage(), palette.color(QPalette::WindowText)), QString());
        QCOMPARE(inkFault(plain.pixmap(QSize(16, 16), 1.0, QIcon::Disabled).toImage(), palette.color(QPalette::Disabled, QPalette::WindowText)), QString());
    }

    // At a device pixel ratio of 2 a symbol is drawn at twice the pixels,
    // not an enlarged small one: the theme's own larger form, tinted, and
    // the painted form painted at that size.
    void symbolsAreSharpAtTwiceThePixels_data()
    {
        QTest::addColumn<Symbol>("symbol");
        QTest::addColumn<int>("logical");
        QTest::newRow("trash 16") << Symbol::trash << 16;
        QTest::newRow("folder 24") << Symbol::folderBadgeGearshape << 24;
        QTest::newRow("arrow.down.doc 48") << Symbol::arrowDownDoc << 48;
        QTest::newRow("play.fill 16") << Symbol::playFill << 16;
        QTest::newRow("arrow.up.circle 32") << Symbol::arrowUpCircle << 32;
        QTest::newRow("pause.fill 48") << Symbol::pauseFill << 48;
    }

    void symbolsAreSharpAtTwiceThePixels()
    {
        QFETCH(Symbol, symbol);
        QFETCH(int, logical);
        // The size is logical and the ratio multiplies it: 16 at ratio 2.0 gives a pixmap of 32 by
        // 32 pixels that still reports a ratio of 2.
        const QPixmap pixmap = kit::symbolIcon(symbol, kit::colors::orange).pixmap(QSize(logical, logical), 2.0);
        QCOMPARE(pixmap.size(), QSize(2 * logical, 2 * logical));
        QCOMPARE(pixmap.devicePixelRatio(), 2.0);
        const QImage image = pixmap.toImage();
        QCOMPARE(inkFault(image, kit::colors::orange), QString());
        // The reference is made at the full pixel count with ratio 1, for example 96 for a logical
        // 48. A 48 pixel drawing blown up to 96 would have coarser edges and not match.
        const QImage expected = kit::PaintedSymbol::paints(symbol)
                                    ? paintedPixels(symbol, kit::colors::orange, 2 * logical)
                                    : themePixels(kit::themeIconName(symbol), 2 * logical);
        QCOMPARE(shapeOf(image), shapeOf(expected));

        // Painted by a delegate onto a device of ratio 2, likewise.
        QImage canvas(2 * logical, 2 * logical, QImage::Format_ARGB32_Premultiplied);
        // Set before the painter begins, so that the painter works in logical units: the rectangle
        // of side 16 below then covers all 32 pixels of the canvas.
        canvas.setDevicePixelRatio(2.0);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        kit::symbolIcon(symbol, kit::colors::orange).paint(&painter, QRect(0, 0, logical, logical));
        painter.end();
        QCOMPARE(shapeOf(canvas), shapeOf(expected));
    }

    // Where the theme lacks a symbol's monochrome form, the painted stand-in
    // shows, never the full-colour icon that the theme would find by
    // cutting the name at its last dash; the forms it has are used.
    void aSymbolTheThemeLacksIsPainted()
    {
        // Must exist before the icons are asked for and outlive their rendering, since the lookup
        // goes through the process-wide theme settings that it changes.
        const PartialTheme theme;
        const QImage trash = kit::symbolIcon(Symbol::trash, kit::colors::orange)
                                 .pixmap(QSize(16, 16), 1.0)
                                 .toImage();
        QCOMPARE(inkFault(trash, kit::colors::orange), QString());
        QCOMPARE(shapeOf(trash), shapeOf(paintedPixels(Symbol::circleDotted, kit::colors::orange, 16)));

        const QImage folder = kit::symbolIcon(Symbol::folder, kit::colors::orange)
                                  .pixmap(QSize(16, 16), 1.0)
                                  .toImage();
        QCOMPARE(inkFault(folder, kit::colors::orange), QString());
        QCOMPARE(shapeOf(folder), theme.folderShape());

        // The marks the kit paints stay painted.
        const QImage pause = kit::symbolIcon(Symbol::pauseFill, kit::colors::teal)
                                 .pixmap(QSize(16, 16), 1.0)
                                 .toImage();
        QCOMPARE(shapeOf(pause), shapeOf(paintedPixels(Symbol::pauseFill, kit::colors::teal, 16)));
    }

    void paintedMarksTakeTheirColour()
    {
        const QImage image = kit::PaintedSymbol::icon(Symbol::circleFill, kit::colors::orange)
                                 .pixmap(16, 16)
                                 .toImage();
        // Pixel (8, 8) lies at the middle of the 16 pixel disc, far from its smoothed edge, so its
        // colour is the unblended one.
        QCOMPARE(QColor(image.pixel(8, 8)).rgb(), kit::colors::orange.rgb());
    }

    void buttonsRememberTheirSymbol()
    {
        QPushButton button;
        kit::setSymbol(&button, Symbol::arrowClockwise);
        // The name is kept as a property on the widget, where a test can read which symbol it
        // shows without comparing pixels.
        QCOMPARE(button.property(kit::symbolProperty).toString(), QStringLiteral("arrow.clockwise"));
        kit::SymbolView view(Symbol::pauseFill, 20);
        QCOMPARE(view.property(kit::symbolProperty).toString(), QStringLiteral("pause.fill"));
        QCOMPARE(view.sizeHint(), QSize(20, 20));

        // A view that has no symbol yet names none and shows nothing.
        kit::SymbolView none(std::nullopt, 16);
        QCOMPARE(none.property(kit::symbolProperty).toString(), QString());
        QCOMPARE(inksOf(none.grab().toImage()), QList<QRgb>());
    }

    // A turning symbol shows the still drawing turned about its centre,
    // also after its colour or size changed while it turned.
    void aTurningSymbolIsTheStillDrawingTurned()
    {
        const auto drawn = [](QWidget &view) {
            QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            // Empty render flags leave out the window background and the children, so the image
            // holds only what the view itself paints over transparency.
            view.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
            return image;
        };
        const auto turned = [](const QColor &color, int side, double degrees) {
            QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            // The painter applies the last transformation to the coordinates first: for a side of
            // 20 the centre (10, 10) moves to the origin, the turn happens there, and the first
            // translate moves it back.
            painter.translate(side / 2.0, side / 2.0);
            painter.rotate(degrees);
            painter.translate(-side / 2.0, -side / 2.0);
            kit::paintSymbol(painter, QRectF(0, 0, side, side), Symbol::arrowTriangle2Circlepath, color, side);
            return image;
        };
        const auto sameInk = [](const QImage &a, const QImage &b) {
            if (a.size() != b.size())
                return false;
            for (int y = 0; y < a.height(); ++y) {
                for (int x = 0; x < a.width(); ++x) {
                    const QRgb p = a.pixel(x, y);
                    const QRgb q = b.pixel(x, y);
                    // A difference of 1 per channel is let through, as the two drawings may round
                    // blended edge pixels differently.
                    if (std::abs(qRed(p) - qRed(q)) > 1 || std::abs(qGreen(p) - qGreen(q)) > 1
                        || std::abs(qBlue(p) - qBlue(q)) > 1 || std::abs(qAlpha(p) - qAlpha(q)) > 1)
                        return false;
                }
            }
            return true;
        };

        kit::SymbolView view(Symbol::arrowTriangle2Circlepath, 20);
        view.resize(20, 20);
        view.setColor(kit::colors::orange);
        // Guards the checks below: if the drawing looked alike at 0 and 40 degrees, a view that
        // never turned would pass them.
        QVERIFY(!sameInk(turned(kit::colors::orange, 20, 0), turned(kit::colors::orange, 20, 40)));
        // 400 degrees is a full turn and 40 more, and -50 turns the other way, so angles outside 0
        // to 360 are covered. The last one stays set, and the checks after the loop rely on the
        // view keeping it through a new colour and size.
        for (const double degrees : {40.0, 95.0, 400.0, -50.0}) {
            view.setAngle(degrees);
            QVERIFY2(sameInk(drawn(view), turned(kit::colors::orange, 20, degrees)), qPrintable(QString::number(degrees)));
        }
        view.setColor(kit::colors::teal);
        QVERIFY(sameInk(drawn(view), turned(kit::colors::teal, 20, -50)));
        // The symbol's size and the widget's are set separately; drawn() takes its image size from
        // the widget, and sameInk() rejects images of unequal size.
        view.setPixelSize(30);
        view.resize(30, 30);
        QVERIFY(sameInk(drawn(view), turned(kit::colors::teal, 30, -50)));
        view.setAngle(0);
        QVERIFY(sameInk(drawn(view), turned(kit::colors::teal, 30, 0)));
    }

    // Tests and item roles tell the symbols apart by name: every name is
    // another, and a role that holds a symbol reads as its name.
    void symbolsAreKnownByTheirNames()
    {
        QSet<QString> names;
        for (const kit::SymbolRow &row : kit::symbolRows()) {
            const QString name = kit::symbolName(row.symbol);
            QVERIFY2(!name.isEmpty() && !names.contains(name), row.name);
            names.insert(name);
            const QVariant role = kit::symbolVariant(row.symbol);
            QCOMPARE(role.value<Symbol>(), row.symbol);
            QCOMPARE(role.toString(), name);
        }
        // With the names proven distinct, the count shows that no symbol lacks a row: values
        // numbered from 0 to lastSymbol make lastSymbol + 1 names.
        QCOMPARE(names.size(), int(kit::lastSymbol) + 1);
    }

    void textsStayPlain()
    {
        // In button and menu texts a single ampersand marks the next character as a shortcut and
        // is not shown; a doubled one shows as one.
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
        // Control characters are replaced one for one, not as a group, so the pair leaves two
        // spaces.
        QTest::newRow("CR LF, one space each") << "Site\r\nshop" << "Site  shop";
        QTest::newRow("NEL") << QStringLiteral("Site\u0085shop") << "Site shop";
        QTest::newRow("line separator") << QStringLiteral("Site\u2028shop") << "Site shop";
        QTest::newRow("paragraph separator") << QStringLiteral("Site\u2029shop") << "Site shop";
        // Only the escape character and the delete turn into spaces; the printable rest of the
        // sequence, [1m, stays in the name.
        QTest::newRow("escape and delete") << "\x1b[1mSite\x7f" << " [1mSite ";
        QTest::newRow("other spaces stay") << QStringLiteral("Site\u00a0shop  ") << QStringLiteral("Site\u00a0shop  ");
        QTest::newRow("beyond the BMP") << QStringLiteral("Site \U0001F680") << QStringLiteral("Site \U0001F680");
    }

    void namesShowOnOneLine()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QCOMPARE(kit::oneLine(name), shown);
        // A width of 10000 pixels leaves nothing to cut, so any difference from the input comes
        // from the same replacement that oneLine() makes.
        QCOMPARE(kit::elidedLine(name, QApplication::font(), 10000), shown);
    }

    void tipsShowTheirTextLiterally()
    {
        // As rich text these would change: tags would vanish, &amp; would become an ampersand, and
        // the double space and line break would collapse.
        for (const QString &text : {QStringLiteral("<h1>Big</h1><b>bold</b>.html"), QStringLiteral("R&amp;D &lt;"),
                                    QStringLiteral("a  b\nc"), QStringLiteral("plain")})
            QCOMPARE(test::shownAsTip(kit::plainTip(text)), text);
        QCOMPARE(kit::plainTip(QString()), QString());
    }

    void aLongNameIsCutWithItsWholeNameInTheTooltip()
    {
        kit::ElidedLabel label;
        label.resize(120, 20);
        // A hidden widget gets its resize event only when it is shown. The label is shown first so
        // that the later resize() reaches it at once and the text is fitted anew.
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
        auto toAlive = handBackTo(alive.get(), [&delivered](int value) { delivered += value; });
        // The factor keeps the two receivers apart in one sum: 2 means that only the live one was
        // called, while a delivery to the other would add 300.
        auto toGone = handBackTo(gone.get(), [&delivered](int value) { delivered += 100 * value; });
        // The context dies after its callback was made but before the worker calls it, which is
        // the case under test.
        gone.reset();
        std::thread worker([&] {
            toAlive(2);
            toGone(3);
        });
        worker.join();
        QTRY_COMPARE(delivered, 2);
        // The sum is already right here; running the event loop a little longer gives a wrong late
        // delivery time to show itself.
        QTest::qWait(50);
        QCOMPARE(delivered, 2);
    }

    void aPacerRefreshesAtOnceThenOncePerInterval()
    {
        using namespace std::chrono_literals;
        int state = 0;
        QList<int> refreshes;
        // The callback records state as it is when the refresh runs, which shows whether a delayed
        // refresh uses current values or those of the request.
        kit::Pacer pacer(1s, [&] { refreshes.append(state); });
        QVERIFY(!pacer.pending());

        // The first request after a quiet interval refreshes at once; those
        // within the interval make one refresh at its end, with what is
        // current then.
        state = 1;
        pacer.request();
        QCOMPARE(refreshes, QList<int>{1});
        // Requests go out with state at 2, 3 and 4, and the loop leaves it at 5. The one delayed
        // refresh therefore records 5, a value no request was made with.
        for (state = 2; state <= 4; ++state)
            pacer.request();
        QCOMPARE(refreshes, QList<int>{1});
        QVERIFY(pacer.pending());
        QTRY_COMPARE_WITH_TIMEOUT(refreshes, (QList<int>{1, 5}), 5000);
        QVERIFY(!pacer.pending());

        // That refresh began an interval of its own: nothing is owed at its
        // end, and the next request after it refreshes at once again.
        QTest::qWait(1500);
        QCOMPARE(refreshes, (QList<int>{1, 5}));
        state = 6;
        pacer.request();
        QCOMPARE(refreshes, (QList<int>{1, 5, 6}));
    }
};

// Creates the QApplication that the widgets, fonts and pixmaps need before it runs the slots. The
// moc output is included below because a class with Q_OBJECT is declared in this source file
// itself.
QTEST_MAIN(KitTest)
#include "kit_test.moc"
