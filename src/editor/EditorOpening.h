#pragma once

namespace corvane::editor {

// How the profile editor opens: on its form, or with its sync-contents
// picker over it as soon as it is on the screen ("Edit sync contents…").
enum class EditorOpening { form, syncContentsPicker };

} // namespace corvane::editor
