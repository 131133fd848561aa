#pragma once

namespace corvane::kit::metrics {

// The margin of a dialog's content on every side (the editor's header
// included), and the space between a sheet's sections.
constexpr int dialogMargin = 24;
constexpr int sectionSpacing = 16;

} // namespace corvane::kit::metrics
