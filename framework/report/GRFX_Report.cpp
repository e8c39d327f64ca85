#include "framework/report/GRFX_Report.h"

#include <cstdio>

void GRFX_Report(std::string_view what) {
    std::fprintf(stderr, "Quorvale: %.*s\n", static_cast<int>(what.size()), what.data());
}

void GRFX_ReportWarning(std::string_view what) {
    std::fprintf(stderr, "Quorvale: warning: %.*s\n", static_cast<int>(what.size()), what.data());
}
