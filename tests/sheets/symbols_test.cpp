// The symbols of every window of the application, read from the pixels on
// screen: each one a flat mark in a single ink, never a full-colour theme
// icon, and the marks whose colour carries meaning in that colour.

#include "SheetWidgets.h"
#include "SheetsTesting.h"
#include "SidebarRows.h"
#include "SymbolInks.h"

#include "app/desktop/AppIcon.h"
#include "editor/widgets/ProfileEditor.h"
#include "editor/widgets/RemoteDownloadPicker.h"
#include "kit/TextStyle.h"

#include <QApplication>
#include <QComboBox>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QtTest>

#include <algorithm>

using namespace corvane;
using namespace corvane::test;

namespace {

// What a window shows: the ink of each symbol, under its name, and a line
// for each symbol that is not one flat ink, Corvane's own icon aside.
struct Look {
    QMap<QString, QRgb> inkOf;
    QStringList faults;
};

// The symbols the sidebar's rows paint: each row's folder and status dot.
QList<ShownSymbol> sidebarSymbols(const QWidget *window)
{
    QList<ShownSymbol> shown;
    QListView *list = sidebarList(window);
    if (!list || !list->isVisibleTo(window))
        return shown;
    for (const QModelIndex &row : sidebarRows(*list)) {
        const QString where = QStringLiteral("profileList row %1 ").arg(row.row());
        shown.append({where + QStringLiteral("\"folder.fill\""), paintedFolder(*list, row)});
        shown.append({where + QStringLiteral("statusDot \"circle.fill\""), paintedDot(*list, row)});
    }
    return shown;
}

Look look(const QWidget *window)
{
    Look seen;
    for (const ShownSymbol &symbol : shownSymbols(window) + sidebarSymbols(window)) {
        // Corvane's own icon keeps its colours.
        if (symbol.image == appIcon().pixmap(symbol.image.size()).toImage())
            continue;
        const QList<QRgb> inks = inksOf(symbol.image);
        if (inks.size() != 1)
            seen.faults.append(symbol.where + QStringLiteral(": inks ") + inkNames(inks));
        else
            seen.inkOf.insert(symbol.where, inks.first());
    }
    return seen;
}

// The ink of the symbols whose names end in the text, or an invalid colour
// when none matches or they differ.
QColor inkOf(const Look &seen, const QString &ending)
{
    QList<QRgb> inks;
    for (auto it = seen.inkOf.cbegin(); it != seen.inkOf.cend(); ++it) {
        if (it.key().endsWith(ending))
            inks.append(it.value());
    }
    if (inks.isEmpty() || std::any_of(inks.cbegin(), inks.cend(), [&](QRgb ink) { return !sameInk(ink, inks.first()); }))
        return QColor();
    return QColor(inks.first());
}

bool sameRgb(const QColor &shown, const QColor &expected)
{
    return shown.isValid() && sameInk(shown.rgb(), expected.rgb());
}

QColor secondary()
{
    return kit::toneColor(QApplication::palette(), kit::Tone::secondary);
}

} // namespace

class SymbolsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void everyWindowShowsFlatSymbolsInTheirTints()
    {
        AppScene scene;
        scene.show();
        MainWindow &window = scene.window();
        AppModel &model = scene.model();

        // The empty state.
        Look seen = look(&window);
        QCOMPARE(seen.faults.join(QStringLiteral("; ")), QString());
        QVERIFY(sameRgb(inkOf(seen, QStringLiteral("createFirstProfileButton \"plus\"")), Qt::white));
        QVERIFY(sameRgb(inkOf(seen, QStringLiteral("\"folder.badge.arrow.up\"")), kit::colors::teal));
        QVERIFY(sameRgb(inkOf(seen, QStringLiteral("\"network\"")), secondary()));
        QVERIFY(sameRgb(inkOf(seen, QStringLiteral("\"key\"")), secondary()));

        Profile plain = offlineProfile(scene.folder().localFolder(QStringLiteral("plain")), QStringLiteral("Plain"));
        Profile secure = offlineProfile(scene.folder().localFolder(QStringLiteral("secure")), QStringLiteral("Secure"));
        secure.transport = TransferProtocol::ftps;
        model.save(plain, QStringLiteral("secret"));
        model.save(secure, QStringLiteral("secret"));

        // The detail pane of each, toolbar and sidebar included.
        QVERIFY(scene.selectInSidebar(secure.id));
        seen = look(&window);
        QCOMPARE(seen.faults.join(QStringLiteral("; ")), QString());
        QVERIFY(seen.inkOf.size() >= 10);
        QVERIFY(sameRgb(inkOf(seen, QStringLiteral("removeProfileActionButton \"trash\"")), kit::colors::red));
        QVERIFY(sameRgb(inkOf(seen, QStringLiteral("\"laptopcomputer\"")), kit::colors::teal));
        QVERIFY(sameRgb(inkOf(seen, QStringLiteral("\"server.rack\"")), kit::colors::teal));
        QVERIFY(sameRgb(inkOf(seen, QStringLiteral("protocolSymbol \"lock.shield\"")), secondary()));
        QVERIFY(sameRgb(inkOf(seen, QStringLiteral("\"folder.fill\"")), kit::colors::teal));
        QVERIFY(scene.selectInSidebar(plain.id));
        seen = look(&window);
        QCOMPARE(seen.faults.join(QStringLiteral("; ")), QString());
        QVERIFY(sameRgb(inkOf(seen, QStringLiteral("protocolSymbol \"lock.open\"")), secondary()));

        // The editor, for a TLS profile and then for plain FTP.
        QTest::mouseClick(child<QAbstractButton>(&window, "editProfileActionButton"), Qt::LeftButton);
        QPointer<ProfileEditor> editor;
        QTRY_VERIFY((editor = window.findChild<ProfileEditor *>()) && editor->isVisible());
        auto *protocol = child<QComboBox>(editor, "editorProtocol");
        protocol->setCurrentIndex(protocol->findText(rawValue(TransferProtocol::ftps)));
        seen = look(editor);
        QCOMPARE(seen.faults.join(QStringLiteral("; ")), QString());
        QVERIFY(sameRgb(inkOf(seen, QStringLiteral("\"folder.badge.gearshape\"")), kit::colors::teal));
        QVERIFY(sameRgb(inkOf(seen, QStringLiteral("editorTransportIcon \"lock.shield\"")), secondary()));
        protocol->setCurrentIndex(protocol->findText(rawValue(TransferProtocol::ftp)));
        seen = look(editor);
        QCOMPARE(seen.faults.join(QStringLiteral("; ")), QString());
        QVERIFY(sameRgb(inkOf(seen, QStringLiteral("editorTransportIcon \"lock.open\"")), kit::colors::orange));
        QTest::mouseClick(child<QAbstractButton>(editor, "editorCancel"), Qt::LeftButton);
        QTRY_VERIFY(!editor || !editor->isVisible());

        // The picker, over a server that cannot be reached.
        QTest::mouseClick(child<QAbstractButton>(&window, "editSyncContentsButton"), Qt::LeftButton);
        QTRY_VERIFY((editor = window.findChild<ProfileEditor *>()) && editor->picker() &&
                    editor->picker()->isVisible());
        seen = look(editor->picker());
        QCOMPARE(seen.faults.join(QStringLiteral("; ")), QString());
        QVERIFY(sameRgb(inkOf(seen, QStringLiteral("\"checklist\"")), kit::colors::teal));
        QTest::keyClick(editor->picker(), Qt::Key_Escape);
        QTRY_VERIFY(!editor->picker() || !editor->picker()->isVisible());
        QTest::mouseClick(child<QAbstractButton>(editor, "editorCancel"), Qt::LeftButton);
        QTRY_VERIFY(!editor || !editor->isVisible());

        // The remove confirmation and the alert: the warning in orange.
        QTest::mouseClick(child<QAbstractButton>(&window, "removeProfileActionButton"), Qt::LeftButton);
        QPointer<QMessageBox> box = scene.app().sheets().removeConfirmation();
        QTRY_VERIFY(box && box->isVisible());
        seen = look(box);
        QCOMPARE(seen.faults.join(QStringLiteral("; ")), QString());
        QVERIFY(sameRgb(inkOf(seen, QStringLiteral("qt_msgboxex_icon_label")), kit::colors::orange));
        QTest::mouseClick(child<QAbstractButton>(box, "cancelRemove"), Qt::LeftButton);
        QTRY_VERIFY(!box || !box->isVisible());

        model.setAlert(QStringLiteral("Something went wrong."));
        box = scene.app().sheets().alertBox();
        QTRY_VERIFY(box && box->isVisible());
        seen = look(box);
        QCOMPARE(seen.faults.join(QStringLiteral("; ")), QString());
        QVERIFY(sameRgb(inkOf(seen, QStringLiteral("qt_msgboxex_icon_label")), kit::colors::orange));
        QTest::mouseClick(child<QAbstractButton>(box, "alertOk"), Qt::LeftButton);
    }
};

QTEST_MAIN(SymbolsTest)
#include "symbols_test.moc"
