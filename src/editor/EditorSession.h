#pragma once

#include "editor/EditorRules.h"
#include "editor/FormFields.h"
#include "model/DownloadSelection.h"
#include "model/Profile.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace corvane {

class AppModel;
class TransferControl;

namespace editor {

// What the profile editor edits and does, without its window: the draft, the
// password, the two switches, the phase it is in, the status line's message,
// and the work behind its buttons (reading the stored password, the
// connection test, saving with its baseline scan and keyring write). The
// model is left alone until a save passes.
//
// Slow work runs on background tasks whose outcome comes back to this
// session on the main thread; a save that has begun still reaches the model
// when the session has gone meanwhile. changed() follows every change a
// window shows. Lives on the main thread.
class EditorSession final : public QObject {
    Q_OBJECT

public:
    enum class Phase {
        loading, // until the stored password has been read (load())
        idle,
        testing, // a connection test runs
        saving,  // a save runs
    };
    Q_ENUM(Phase)

    // The status line: good after a passed connection test (the green
    // tick), else a problem (the orange mark).
    struct Message {
        QString text;
        bool good = false;
        bool operator==(const Message &) const = default;
    };

    // What a picker is opened with.
    struct PickerRequest {
        PickerMode mode;
        // The draft validated, without its owed download.
        Profile profile;
        QString password;
        std::optional<DownloadSelection> selection;
    };

    // A new profile: a fresh Profile() as draft and no original. A stored
    // one: the stored profile as both.
    EditorSession(AppModel &model, Profile draft, std::optional<Profile> original, QObject *parent = nullptr);
    // Cancels a connection test that still runs.
    ~EditorSession() override;

    const Profile &draft() const { return m_draft; }
    const std::optional<Profile> &original() const { return m_original; }
    const QString &password() const { return m_password; }
    bool startOnSave() const { return m_startOnSave; }
    bool downloadFirst() const { return m_downloadFirst; }
    Phase phase() const { return m_phase; }
    const std::optional<Message> &message() const { return m_message; }

    // What may be done now: testing and saving need the session loaded and
    // nothing running; the pickers need no test or save running; Cancel
    // waits only for a save.
    bool canTestOrSave() const { return m_phase == Phase::idle; }
    bool canChoose() const { return m_phase == Phase::idle || m_phase == Phase::loading; }
    bool canCancel() const { return m_phase != Phase::saving; }
    // The default button's title ("&" written "&&").
    QString saveButtonTitle() const;
    // What a text line of the form shows of the draft (or the password).
    QString text(const FormField &field) const;

    // When the editor first appears: a stored profile's switches and its
    // password, which the session may hold already; else the keyring's is
    // read on a background task, and the phase stays loading until it has
    // come. loaded() tells the end. Does nothing and returns false when it
    // has begun before.
    bool load();

    // The edits of the form. A line's text goes into the draft as its row
    // says; a new value of a connection field drops both selections.
    void edit(const FormField &field, const QString &text);
    // Also sets the protocol's port, replacing a typed one.
    void chooseProtocol(TransferProtocol protocol);
    void setExclusions(const QString &text);
    void setStartOnSave(bool on);
    // Turned on without an initial-download selection once loaded, it asks
    // for the download picker (pickerWanted()).
    void setDownloadFirst(bool on);

    // What a picker opens with, or none after showing why the draft fails.
    std::optional<PickerRequest> browse(PickerMode mode);
    // The picker's confirmed selection: both selections of the draft take
    // it, and the download switch follows the editor's rule.
    void applyPicked(PickerMode mode, const DownloadSelection &selection);

    // "Test connection": lists the remote folder of the validated draft on
    // a background task. A test cut off by cancelTest() leaves no message.
    void testConnection();
    void cancelTest();
    // The default button: opens the download picker when the owed download
    // has no selection, else validates and saves through the model, with a
    // fresh baseline when needed and the password written to the keyring,
    // each on a background task. Has no cancellation.
    void save();

Q_SIGNALS:
    void changed();
    // load() has ended; the password is in password().
    void loaded();
    // A picker is to be opened for this mode.
    void pickerWanted(corvane::editor::PickerMode mode);
    // A connection test ended; its outcome is in message().
    void testFinished();
    // A save ended: saved, or its failure is in message().
    void saveFinished(bool saved);

private:
    struct SaveRun;

    void finishLoading(const QString &password, const std::optional<QString> &error);
    void finishSave(bool saved, const QString &error);
    void showProblem(const QString &text);
    // The copy validated, or none after showing why it fails.
    std::optional<Profile> validatedOrShowProblem(const Profile &copy);
    void dropSelections();

    AppModel &m_model;
    Profile m_draft;
    const std::optional<Profile> m_original;
    QString m_password;
    bool m_startOnSave = true;
    bool m_downloadFirst = false;
    Phase m_phase = Phase::loading;
    bool m_loadStarted = false;
    std::optional<Message> m_message;
    // The cancellation handle of the latest connection test.
    std::shared_ptr<TransferControl> m_control;
};

} // namespace editor
} // namespace corvane
