#pragma once

#include "model/DownloadSelection.h"
#include "model/Profile.h"

#include <QString>
#include <optional>

// The profile editor's decisions that need no window: the default button's
// title, when a save rescans the local folder, which selection a picker
// starts from, and what a confirmed selection does to the draft.
namespace corvane::editor {

// Which selection a picker chooses.
enum class PickerMode { initialDownload, syncContents };

// The switches and progress that the default button's title depends on.
struct SaveButtonState {
    bool busy = false;
    bool downloadFirst = false;
    bool startOnSave = true;
    bool hasOriginal = false;
};

// The first matching rule: "Saving…" while busy; "Choose download
// contents…" while the download is asked for without a selection that
// selects anything; the two combined titles when it also starts; then
// "Create profile" or "Save changes". Button texts: "&" is written "&&".
QString saveButtonTitle(const SaveButtonState &state, const std::optional<DownloadSelection> &initialDownload);

// Whether saving must give the profile a fresh baseline: always for a new
// profile, and when the local folder, host, remote folder, port, user name
// or protocol of the validated copy differs from the stored profile (texts
// compared as Unicode text).
bool needsFreshBaseline(const std::optional<Profile> &original, const Profile &validated);

// The selection a picker starts from. Sync contents: the draft's effective
// selection, else nothing ticked for a new profile and everything for a
// stored one. Initial download: the draft's selection, which may be absent.
std::optional<DownloadSelection> pickerStartSelection(const Profile &draft, const std::optional<Profile> &original,
                                                     PickerMode mode);

// Applies a confirmed selection to the draft (both selections take it) and
// returns the new state of the download-first switch: unchanged for the
// initial download and for a sync selection equal to the stored profile's
// effective one, else whether the selection selects anything.
bool applyPickedSelection(Profile &draft, const std::optional<Profile> &original, PickerMode mode,
                          const DownloadSelection &selection, bool downloadFirst);

// The status line after a good connection test of a folder with count entries.
QString connectedMessage(int count);

} // namespace corvane::editor
