#pragma once

#include <string_view>

// Writes one line "Quorvale: <what>" to the log (stderr): how the layers report input they refused
// or a step they skipped, where no caller waits for an error.
void GRFX_Report(std::string_view what);
// The same line as a warning: "Quorvale: warning: <what>".
void GRFX_ReportWarning(std::string_view what);
