#include "simulation/emission/sub_step_guard.h"

#include "simulation/emission/emitter_generator.h"

sub_step_exit_guard::~sub_step_exit_guard() {
    // Each release on its own, so that one failure does not keep the others from running.
    try {
        release_emitter_layer_frame(context_);
    } catch (...) {
    }
    for (const particles::manipulator_list* list : {&first_, &second_})
        for (const std::shared_ptr<particles::manipulator>& m : *list) {
            try {
                m->begin_step();
            } catch (...) {
            }
        }
}

void sub_step_exit_guard::release() {
    release_emitter_layer_frame(context_);
    for (const particles::manipulator_list* list : {&first_, &second_})
        for (const std::shared_ptr<particles::manipulator>& m : *list)
            m->begin_step();
}
