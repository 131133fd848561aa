#include "app/sheets/SheetPresenter.h"

#include "app/sheets/RemoteChangesView.h"
#include "editor/widgets/ProfileEditor.h"
#include "editor/widgets/RemoteDownloadPicker.h"
#include "engine/AppModel.h"
#include "engine/BackgroundKeyring.h"
#include "kit/Icons.h"
#include "kit/WarningBox.h"
#include "model/Errors.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <utility>

namespace corvane {

namespace {

// Takes a presentation off the screen for good.
template <class Dialog>
void dispose(QPointer<Dialog> &dialog, QObject *presenter)
{
    if (!dialog)
        return;
    dialog->disconnect(presenter);
    dialog->hide();
    dialog->deleteLater();
    dialog = nullptr;
}

// The model's step of a removal; its failure becomes the alert.
void removeFrom(AppModel &model, QUuid id, AppModel::KeyringStep keyring)
{
    try {
        model.remove(id, keyring);
    } catch (const std::exception &error) {
        model.setAlert(localizedDescription(error));
    }
}

bool hangsFrom(const QWidget *widget, const QWidget *ancestor)
{
    for (const QWidget *parent = widget; parent; parent = parent->parentWidget()) {
        if (parent == ancestor)
            return true;
    }
    return false;
}

} // namespace

SheetPresenter::SheetPresenter(QWidget &window, AppModel &model) : m_window(window), m_model(model)
{
    m_window.installEventFilter(this);
    connect(&m_model, &AppModel::presentedReviewChanged, this, &SheetPresenter::update);
    connect(&m_model, &AppModel::alertChanged, this, &SheetPresenter::update);
    connect(&m_model, &AppModel::loadedChanged, this, [this] {
        if (m_editorAfterLoading)
            presentEditor(std::exchange(m_editorAfterLoading, nullptr));
    });
    update();
}

SheetPresenter::~SheetPresenter()
{
    m_window.removeEventFilter(this);
    dispose(m_alert, this);
    dispose(m_confirmation, this);
    dispose(m_review, this);
    dispose(m_editor, this);
}

QDialog *SheetPresenter::editor() const { return m_editor; }
RemoteChangesView *SheetPresenter::reviewSheet() const { return m_review; }
QMessageBox *SheetPresenter::alertBox() const { return m_alert; }
QMessageBox *SheetPresenter::removeConfirmation() const { return m_confirmation; }
bool SheetPresenter::removing() const { return m_confirmation != nullptr; }

bool SheetPresenter::windowVisible() const
{
    return m_window.isVisible();
}

bool SheetPresenter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_window) {
        // Shown: once the window is on screen, so that the sheets open over it.
        if (event->type() == QEvent::Show)
            QTimer::singleShot(0, this, &SheetPresenter::update);
        else if (event->type() == QEvent::Hide)
            update();
    }
    return QObject::eventFilter(watched, event);
}

void SheetPresenter::present(QDialog *dialog) const
{
    if (!dialog)
        return;
    if (!windowVisible())
        dialog->hide();
    else if (!dialog->isVisible())
        dialog->open();
}

void SheetPresenter::update()
{
    present(m_editor);
    updateReview();
    // The alert last, so that it hangs from the sheet on top.
    updateAlert();
    present(m_confirmation);
}

void SheetPresenter::releaseAlertFrom(QWidget *dialog)
{
    // The alert lives on: update() shows it again over what remains.
    if (m_alert && hangsFrom(m_alert, dialog))
        dispose(m_alert, this);
}

void SheetPresenter::updateReview()
{
    const std::optional<RemoteReview> wanted = m_editorShown ? std::nullopt : m_model.presentedReview();
    if (m_review && (!wanted || wanted->id != m_review->reviewId())) {
        releaseAlertFrom(m_review);
        dispose(m_review, this);
    }
    if (!wanted)
        return;
    if (m_review) {
        m_review->setReview(*wanted);
    } else {
        // A sheet made while the window is hidden would open over nothing.
        if (!windowVisible())
            return;
        m_review = new RemoteChangesView(m_model, *wanted, &m_window);
    }
    present(m_review);
}

void SheetPresenter::updateAlert()
{
    const std::optional<QString> &text = m_model.alert();
    if (!text) {
        dispose(m_alert, this);
        return;
    }
    if (!m_alert) {
        if (!windowVisible())
            return;
        QWidget *parent = QApplication::activeModalWidget();
        QMessageBox *box = kit::warningBox(QStringLiteral("alertBox"), parent ? parent : &m_window);
        QPushButton *ok = box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        ok->setObjectName(QStringLiteral("alertOk"));
        box->setDefaultButton(ok);
        box->setEscapeButton(ok);
        // OK, Esc and the window's close button all end here.
        connect(box, &QDialog::finished, this, [this] { m_model.setAlert(std::nullopt); });
        // Its parent sheet can go while it shows: then it returns over the window.
        connect(box, &QObject::destroyed, this, [this] { QTimer::singleShot(0, this, &SheetPresenter::update); });
        m_alert = box;
    }
    if (m_alert->text() != *text)
        m_alert->setText(*text);
    present(m_alert);
}

void SheetPresenter::openEditor(const std::optional<Profile> &editing, editor::EditorOpening opening)
{
    // By value: the maker may run later, once the saved profiles are loaded.
    // It runs only when its editor is made, so what it records is what shows.
    presentEditor([this, editing, opening](QWidget *window) -> QDialog * {
        m_editing = editing;
        m_opening = opening;
        return new ProfileEditor(m_model, editing.value_or(Profile()), editing, opening, window);
    });
}

void SheetPresenter::newProfile()
{
    openEditor(std::nullopt, editor::EditorOpening::form);
}

void SheetPresenter::editContents(QUuid id)
{
    // A null identifier is no identifier.
    if (id.isNull())
        return;
    if (const std::optional<Profile> profile = m_model.profile(id))
        openEditor(profile, editor::EditorOpening::syncContentsPicker);
}

void SheetPresenter::presentEditor(const EditorMaker &make)
{
    if (!m_model.loaded()) {
        m_editorAfterLoading = make;
        return;
    }
    if (m_editor) {
        m_editor->raise();
        m_editor->activateWindow();
        return;
    }
    m_editor = make(&m_window);
    if (!m_editor)
        return;
    connect(m_editor, &QDialog::finished, this, &SheetPresenter::editorClosed);
    connect(m_editor, &QObject::destroyed, this, &SheetPresenter::editorClosed);
    m_editorShown = true;
    Q_EMIT editorShownChanged(true);
    update();
}

void SheetPresenter::editorClosed()
{
    if (!m_editorShown)
        return;
    if (m_editor)
        releaseAlertFrom(m_editor);
    dispose(m_editor, this);
    m_editorShown = false;
    Q_EMIT editorShownChanged(false);
    update();
}

void SheetPresenter::confirmRemove(QUuid id)
{
    if (m_confirmation) {
        m_confirmation->raise();
        m_confirmation->activateWindow();
        return;
    }
    QMessageBox *box = kit::warningBox(QStringLiteral("removeConfirmation"), &m_window);
    kit::setQuestion(box, QStringLiteral("Remove this sync profile?"),
                     QStringLiteral("This removes the saved connection and its keyring password. Your local and "
                                    "remote files are kept."));
    QPushButton *remove = box->addButton(QStringLiteral("Remove profile"), QMessageBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("removeProfile"));
    kit::setSymbol(remove, kit::Symbol::trash);
    QPushButton *cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelRemove"));
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    // The identifier is the one the dialog was opened for: a review offer or
    // the tray can change the selection while it is open.
    connect(box, &QDialog::finished, this, [this, box, remove, id] {
        const bool confirmed = box->clickedButton() == remove;
        dispose(m_confirmation, this);
        Q_EMIT removeConfirmationClosed();
        if (confirmed)
            removeConfirmed(id);
    });
    m_confirmation = box;
    present(m_confirmation);
}

void SheetPresenter::removeConfirmed(QUuid id)
{
    if (!m_model.profile(id))
        return;
    if (!m_model.removeDeletesKeyring()) {
        removeFrom(m_model, id, AppModel::KeyringStep::here);
        return;
    }
    // An unlock prompt of the keyring may stand meanwhile; the window goes
    // on painting and answering.
    m_window.setCursor(Qt::BusyCursor);
    BackgroundKeyring::remove(id, this, [this, id](const std::optional<QString> &error) {
        m_window.unsetCursor();
        if (error)
            m_model.setAlert(*error);
        else if (m_model.profile(id))
            removeFrom(m_model, id, AppModel::KeyringStep::doneByCaller);
    });
}

} // namespace corvane
