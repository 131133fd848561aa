// The remove confirmation when the keyring cannot be reached (the session
// bus leads nowhere): the keyring's error becomes the alert and the
// profile stays.

#include "SheetWidgets.h"
#include "SheetsTesting.h"

#include <QMessageBox>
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
        SheetScene scene({{profile.id, QStringLiteral("secret")}});
        scene.showWindow();
        AppModel &model = scene.model();
        model.save(profile, QStringLiteral("secret"));

        scene.presenter().confirmRemove(profile.id);
        QMessageBox *box = scene.presenter().removeConfirmation();
        QVERIFY(box);
        QTRY_VERIFY(box->isVisible());
        QTest::mouseClick(child<QPushButton>(box, "removeProfile"), Qt::LeftButton);

        QVERIFY(model.profile(profile.id));
        QCOMPARE(model.selection(), profile.id);
        QVERIFY(model.alert());
        QVERIFY2(model.alert()->startsWith(QStringLiteral("Keyring: ")), qPrintable(*model.alert()));
        QMessageBox *alert = scene.presenter().alertBox();
        QVERIFY(alert);
        QTRY_VERIFY(alert->isVisible());
        QCOMPARE(alert->text(), *model.alert());
        QCOMPARE(alert->parentWidget(), &scene.window());
    }
};

QTEST_MAIN(KeyringFailureTest)
#include "keyring_failure_test.moc"
