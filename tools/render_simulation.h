// What `quorvale render` does for main effects that simulate rigid bodies before the first frame: the
// physics cache folder each one uses, as the effect's own controls would set it.
#pragma once

#include <string>

namespace host {
class Host;
struct Comp;
} // namespace host

namespace quorvale_cli {

// For every main effect of the composition whose "Simulation:" is not Off:
// - with `cache_folder` given, the folder is made and chosen through the effect's "Cache Folder" control
// (each
//   effect a folder "layer_<id>" of its own under it when several simulate);
// - otherwise, with "Simulation:" On, the switch is announced to the effect as a user's switch, which
//   fills an empty "Cache Folder" with a new folder under the project's "Quorvale_Cache" folder; a
//   warning line says so, since the project on disk keeps no folder and each such render simulates
//   from the start again. With Freeze and an empty folder a warning says that nothing is cached.
// Warnings are shown whatever --quiet says. The project file is not changed. Throws a one-line error
// (`what: why`) when a folder cannot be set.
void prepareSimulation(host::Host& h, host::Comp& comp, const std::string& cache_folder);

} // namespace quorvale_cli
