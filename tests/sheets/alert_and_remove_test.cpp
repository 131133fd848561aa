// The alert and the remove confirmation of the main window, on real
// widgets with a real Secret Service; removal from the toolbar of the whole
// application.

#include "KeyringGate.h"
#include "PaintWatch.h"
#include "SheetWidgets.h"
#include "SheetsTesting.h"

#include "model/Errors.h"
#include "model/PasswordStore.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace corvane;
using namespace corvane::test;

class AlertAndRemoveTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Test mode points the standard paths at separate test locations, away from the user's own
    // settings and data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Goes through the three ways to dismiss the box: the OK button, Escape and closing the
    // window. After each one the model's alert must be gone at once, while the box itself may be
    // deleted a little later.
    void theAlertShowsTheTextAsItIsAndEveryDismissalClearsIt()
    {
        AppScene scene;
        scene.show();
        AppModel &model = scene.model();
        // Tags, an ampersand, a percent sign and quotes would each show up changed if the text
        // were read as rich text or as a format string.
        const QString text = QStringLiteral("Keyring: <b>bold</b> & 100% \"quoted\"");
        model.setAlert(text);
        // A guarded pointer, which turns null when the box is deleted; the waits for !box below
        // depend on that.
        QPointer<QMessageBox> box = scene.presenter().alertBox();
        QVERIFY(box);
        QTRY_VERIFY(box->isVisible());
        QCOMPARE(box->windowTitle(), QStringLiteral("Corvane"));
        QCOMPARE(box->text(), text);
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QCOMPARE(labelsNotPlain(box), QStringList());
        QCOMPARE(box->buttons().size(), 1);
        QCOMPARE(box->buttons().first()->text(), QStringLiteral("OK"));
        QCOMPARE(box->windowModality(), Qt::WindowModal);
        QCOMPARE(box->parentWidget(), &scene.window());

        // A new text updates the box on screen.
        model.setAlert(QStringLiteral("Second message"));
        // The same object must still be on screen, not a second box stacked over the first.
        QCOMPARE(scene.presenter().alertBox(), box.data());
        QCOMPARE(box->text(), QStringLiteral("Second message"));

        QTest::mouseClick(child<QPushButton>(box, "alertOk"), Qt::LeftButton);
        QVERIFY(!model.alert());
        QTRY_VERIFY(!box);

        // The first box is gone by now, so the presenter has to be asked again for the new one.
        model.setAlert(QStringLiteral("Third"));
        box = scene.presenter().alertBox();
        QTRY_VERIFY(box && box->isVisible());
        QTest::keyClick(box, Qt::Key_Escape);
        QVERIFY(!model.alert());
        QTRY_VERIFY(!box);

        model.setAlert(QStringLiteral("Fourth"));
        box = scene.presenter().alertBox();
        QTRY_VERIFY(box && box->isVisible());
        box->close();
        QVERIFY(!model.alert());
    }

    // The box is a child of the sheet on top, so it goes when that sheet does. The alert lives in
    // the model, which lets the presenter show the same text again over the main window.
    void theAlertHangsFromTheSheetOnTopAndOutlivesIt()
    {
        AppScene scene;
        scene.show();
        scene.presenter().presentEditor([](QWidget *window) { return new QDialog(window); });
        QDialog *editor = scene.presenter().editor();
        QTRY_VERIFY(editor->isVisible());
        scene.model().setAlert(QStringLiteral("Over the editor"));
        QMessageBox *box = scene.presenter().alertBox();
        QVERIFY(box);
        QCOMPARE(box->parentWidget(), editor);

        editor->reject();
        // The presenter is asked anew each time, because the box fetched above belonged to the
        // editor and may already be deleted.
        QTRY_VERIFY(scene.presenter().alertBox() && scene.presenter().alertBox()->isVisible());
        QCOMPARE(scene.presenter().alertBox()->parentWidget(), &scene.window());
        QCOMPARE(scene.presenter().alertBox()->text(), QStringLiteral("Over the editor"));
    }

    void anAlertWaitsForTheHiddenWindow()
    {
        // The alert is set before the scene is first shown, and the events processed next give a
        // wrongly early box its chance to appear.
        AppScene scene;
        scene.model().setAlert(QStringLiteral("While hidden"));
        QApplication::processEvents();
        QVERIFY(!scene.presenter().alertBox());
        scene.show();
        QTRY_VERIFY(scene.presenter().alertBox() && scene.presenter().alertBox()->isVisible());
        scene.window().hide();
        QVERIFY(!scene.presenter().alertBox()->isVisible());
        // Hiding the window takes the box off the screen but does not count as a dismissal, so the
        // model keeps the text for the next show.
        QCOMPARE(scene.model().alert(), QStringLiteral("While hidden"));
        scene.show();
        QTRY_VERIFY(scene.presenter().alertBox()->isVisible());
    }

    void removeDeletesTheProfileTheDialogWasOpenedFor()
    {
        AppScene scene;
        scene.show();
        AppModel &model = scene.model();
        MainWindow &window = scene.window();
        SheetPresenter &presenter = scene.app().sheets();
        const Profile kept = offlineProfile(scene.folder().localFolder(QStringLiteral("kept")), QStringLiteral("Kept"));
        const Profile removed = offlineProfile(scene.folder().localFolder(QStringLiteral("removed")), QStringLiteral("Removed"));
        model.save(removed, QStringLiteral("removed secret"));
        model.save(kept, QStringLiteral("kept secret"));
        QVERIFY(inKeyring(removed.id));
        // The toolbar button acts on the selected profile, so the one to remove is selected first.
        QVERIFY(scene.selectInSidebar(removed.id));
        QCOMPARE(model.selection(), removed.id);
        QAbstractButton *removeButton = child<QAbstractButton>(&window, "removeProfileActionButton");
        QVERIFY(removeButton);

        // Cancel removes nothing.
        QTest::mouseClick(removeButton, Qt::LeftButton);
        // The click returns while the dialog is still open, so the test can go on to inspect it
        // and press keys.
        QVERIFY(presenter.removing());
        QPointer<QMessageBox> box = presenter.removeConfirmation();
        QVERIFY(box);
        QTRY_VERIFY(box->isVisible());
        QCOMPARE(box->text(), QStringLiteral("Remove this sync profile?"));
        QCOMPARE(box->informativeText(),
                 QStringLiteral("This removes the saved connection and its keyring password. Your local and remote files are kept."));
        // The question and the message alike, as plain text.
        QCOMPARE(labelsNotPlain(box), QStringList());
        QCOMPARE(buttonText(box, "removeProfile"), QStringLiteral("Remove profile"));
        QCOMPARE(box->buttonRole(child<QPushButton>(box, "removeProfile")), QMessageBox::DestructiveRole);
        // Created after the dialog is open and before Escape, so it counts just this one closing.
        QSignalSpy closings(&presenter, &SheetPresenter::removeConfirmationClosed);
        QTest::keyClick(box, Qt::Key_Escape);
        QTRY_VERIFY(!box);
        QCOMPARE(closings.count(), 1);
        QVERIFY(!presenter.removing());
        QCOMPARE(model.profiles().size(), 2);

        // The selection moves while the dialog is open: the profile it was
        // opened for goes, the selected one stays.
        QTest::mouseClick(removeButton, Qt::LeftButton);
        box = presenter.removeConfirmation();
        QTRY_VERIFY(box && box->isVisible());
        // From here the selection and the dialog's profile differ; code that read the selection on
        // confirming would delete the kept profile instead.
        model.setSelection(kept.id);
        QTest::mouseClick(child<QPushButton>(box, "removeProfile"), Qt::LeftButton);
        // The keyring item goes first, on a background task.
        QTRY_VERIFY(!model.profile(removed.id));
        QVERIFY(model.profile(kept.id));
        // Both the stored profile and its password must be gone, while the other profile keeps its
        // own.
        QVERIFY(!inKeyring(removed.id));
        QVERIFY(inKeyring(kept.id));
        QCOMPARE(model.selection(), kept.id);
        QVERIFY(!model.alert());
        QTRY_VERIFY(!box);
        QVERIFY(!presenter.removing());
        // The kept profile's password would otherwise stay in the keyring after the test, as
        // nothing else here removes it.
        PasswordStore::remove(kept.id);
    }

    // Holds the keyring delete halfway to show that it does not block the interface thread: a
    // blocked thread could neither repaint nor get as far as the checks made in between.
    void theWindowGoesOnPaintingWhileTheKeyringDeletes()
    {
        AppScene scene;
        scene.show();
        AppModel &model = scene.model();
        MainWindow &window = scene.window();
        const Profile profile = offlineProfile(scene.folder().localFolder(QStringLiteral("site")), QStringLiteral("Site"));
        model.save(profile, QStringLiteral("secret"));
        QVERIFY(inKeyring(profile.id));
        QVERIFY(scene.selectInSidebar(profile.id));

        // Made only after the save and the keyring lookup have gone through, so that the delete is
        // what it holds up.
        KeyringGate gate(KeyringGate::Mode::hold);
        QTest::mouseClick(child<QAbstractButton>(&window, "removeProfileActionButton"), Qt::LeftButton);
        QPointer<QMessageBox> box = scene.app().sheets().removeConfirmation();
        QTRY_VERIFY(box && box->isVisible());
        QTest::mouseClick(child<QPushButton>(box, "removeProfile"), Qt::LeftButton);

        // The delete waits at the gate, as for an unlock prompt: the profile
        // is still there, the window shows it is busy and paints.
        QTRY_VERIFY(gate.holding());
        QVERIFY(model.profile(profile.id));
        // The busy cursor is checked while the delete is held, and the arrow once it has ended, so
        // both changes of the cursor are covered.
        QCOMPARE(window.cursor().shape(), Qt::BusyCursor);
        QVERIFY(paintsAgain(&window));

        // Until the gate opens the delete cannot finish; only afterwards may the profile disappear
        // from the model.
        gate.open();
        QTRY_VERIFY(!model.profile(profile.id));
        QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
        QVERIFY(!model.alert());
        QVERIFY(!inKeyring(profile.id));
    }
};

QTEST_MAIN(AlertAndRemoveTest)
#include "alert_and_remove_test.moc"
