// The bundle stepping through the real plug-ins in the host layer: graphs of an emitter and a
// particle node rendered by the main effect, their particles seen after each generation run.
#include "tests/effect/render_job_fixture.h"
