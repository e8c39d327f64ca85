#pragma once

// What a sub-step leaves behind, released however the sub-step ends: the emitter layer's frame of the
// step, then the host frames every manipulator of the bundle's two lists holds (begin_step).

#include "simulation/manipulators/make_manipulators.h"

class generation_context;

class sub_step_exit_guard {
public:
    sub_step_exit_guard(generation_context& context, const particles::manipulator_list& first,
                        const particles::manipulator_list& second)
        : context_(context), first_(first), second_(second) {}
    sub_step_exit_guard(const sub_step_exit_guard&) = delete;
    sub_step_exit_guard& operator=(const sub_step_exit_guard&) = delete;
    // Releases again; a failure there is not reported (the sub-step is already being left).
    ~sub_step_exit_guard();

    // Releases now: the layer frame, then begin_step of the first list's manipulators and of the
    // second's, in order. The host's missing-suite error leaves as an exception.
    void release();

private:
    generation_context& context_;
    const particles::manipulator_list& first_;
    const particles::manipulator_list& second_;
};
