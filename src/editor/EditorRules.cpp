/*
 * Decides what the profile editor shows and does around saving: the button's wording, whether an
 * edited profile needs a new baseline, and which selection a picker starts from and leaves behind.
 * The functions keep no state, and only applyPickedSelection changes an argument, the draft.
 */
#include "editor/EditorRules.h"

namespace corvane::editor {

namespace {

// Form C makes a single é equal to an e with a combining accent, so the same name typed
// differently is no change.
bool sameText(const QString &a, const QString &b)
{
    return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

} // namespace

QString saveButtonTitle(const SaveButtonState &state, const std::optional<DownloadSelection> &initialDownload)
{
    if (state.busy)
        return QStringLiteral("Saving…");
    if (state.downloadFirst && !(initialDownload && initialDownload->hasSelection()))
        return QStringLiteral("Choose download contents…");
    // The doubled ampersand is shown as one; Qt would read a single one as a shortcut marker.
    if (state.downloadFirst && state.startOnSave)
        return state.hasOriginal ? QStringLiteral("Save && resynchronise") : QStringLiteral("Create profile && download");
    return state.hasOriginal ? QStringLiteral("Save changes") : QStringLiteral("Create profile");
}

bool needsFreshBaseline(const std::optional<Profile> &original, const Profile &validated)
{
    if (!original)
        return true;
    return !sameText(original->localFolder, validated.localFolder) || !sameText(original->host, validated.host)
        || !sameText(original->remoteFolder, validated.remoteFolder) || original->port != validated.port
        || !sameText(original->username, validated.username) || original->transport != validated.transport;
}

std::optional<DownloadSelection> pickerStartSelection(const Profile &draft, const std::optional<Profile> &original,
                                                     PickerMode mode)
{
    if (mode == PickerMode::initialDownload)
        return draft.initialDownloadSelection;
    if (const auto &effective = draft.effectiveSyncSelection())
        return effective;
    // With no selection in the draft, an existing profile opens with everything chosen and a new
    // one with nothing.
    return original ? DownloadSelection::everything() : DownloadSelection();
}

// Returns the new download-first setting. Outside the initial download, a selection equal to the
// original's leaves it as it was; otherwise it is on exactly when something is chosen.
bool applyPickedSelection(Profile &draft, const std::optional<Profile> &original, PickerMode mode,
                          const DownloadSelection &selection, bool downloadFirst)
{
    draft.initialDownloadSelection = selection;
    draft.syncSelection = selection;
    if (mode == PickerMode::initialDownload)
        return downloadFirst;
    if (original && original->effectiveSyncSelection() && *original->effectiveSyncSelection() == selection)
        return downloadFirst;
    return selection.hasSelection();
}

QString connectedMessage(int count)
{
    return QStringLiteral("Connected. The remote folder is readable (") + QString::number(count)
        + QStringLiteral(" items). Upload permission is checked when a file uploads.");
}

} // namespace corvane::editor
