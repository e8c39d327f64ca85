#pragma once

#include <memory>

namespace gypsum {
class context;
}

namespace particles {

// The process-wide renderer context, made on first use (once, also when several threads ask at
// the same time) and dropped by destroy_global_gypsum_context; a later use makes a new one.
// The main effect calls create and destroy first thing at its global setup and setdown.
void create_global_gypsum_context();
// Drops the process-wide renderer context (making it first when none was made; that makes no
// platform call). Renderers alive keep their own share of it until they end.
void destroy_global_gypsum_context();
// The process-wide pointer itself; empty until the first ensure_context.
std::shared_ptr<gypsum::context>& get_global_gypsum_context();
// A copy of the process-wide pointer, made on first use.
std::shared_ptr<gypsum::context> ensure_context();

} // namespace particles
