// The remove confirmation when the keyring cannot be reached (a session bus
// without a Secret Service): the keyring's error becomes the alert, the
// profile stays, and the confirmation is over.

#include "SheetWidgets.h"
#include "SheetsTesting.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace corvane;
using namespace corvane::test;

class KeyringFailureTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void aKeyringFailureShowsTheAlertAndKeepsTheProfile()
    {
        ModelFolder local;
        const Profile profile = offlineProfile(local.localFolder(QStringLiteral("site")), QStringLiteral("Site"));
        // The session password keeps saving off the keyring; removal is not.
        AppScene scene({{profile.id, QStringLiteral("secret")}});
        scene.show();
        AppModel &model = scene.model();
        MainWindow &window = scene.window();
        model.save(profile, QStringLiteral("secret"));
        QVERIFY(scene.selectInSidebar(profile.id));

        QTest::mouseClick(child<QAbstractButton>(&window, "removeProfileActionButton"), Qt::LeftButton);
        QVERIFY(scene.app().sheets().removing());
        QPointer<QMessageBox> box = scene.app().sheets().removeConfirmation();
        QVERIFY(box);
        QTRY_VERIFY(box->isVisible());
        QTest::mouseClick(child<QPushButton>(box, "removeProfile"), Qt::LeftButton);

        // The keyring is asked on a background task.
        QTRY_VERIFY(model.alert());
        QVERIFY(model.profile(profile.id));
        QCOMPARE(model.selection(), profile.id);
        QVERIFY2(model.alert()->startsWith(QStringLiteral("Keyring: ")), qPrintable(*model.alert()));
        QTRY_VERIFY(!box);
        QVERIFY(!scene.app().sheets().removeConfirmation());
        QVERIFY(!scene.app().sheets().removing());
        QMessageBox *alert = scene.app().sheets().alertBox();
        QVERIFY(alert);
        QTRY_VERIFY(alert->isVisible());
        QCOMPARE(alert->text(), *model.alert());
        QCOMPARE(alert->parentWidget(), &window);
    }
};

QTEST_MAIN(KeyringFailureTest)
#include "keyring_failure_test.moc"
