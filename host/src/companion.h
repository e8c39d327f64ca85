// The companion suite's state: the shared lock fn 0 and fn 6 hand out and the editor's picture table
// fn 9 gives.
#pragma once

#include "host/include/Quorvale_Suite.h"

#include <cstdint>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

namespace host {

class Companion {
public:
    Companion();
    Companion(const Companion&) = delete;
    Companion& operator=(const Companion&) = delete;

    QRV_SharedLock* sharedLockHandle() { return &shared_lock_; }
    QRV_EditorImageTable editor_images{};

    // What the presets window answers when fn 11 ("Presets: Browse" released) opens it: a
    // presetWindowAnswer text (script.h); empty = the window is closed without a choice ("null").
    std::string presets_window_answer;

    // A group box's add-or-remove (fn 27) or open-or-close (fn 28), or the presets load of fn 11, to
    // be answered on the main effect instance after the operation that asked for it, on the thread
    // that asked.
    struct GroupRequest {
        int fn = 0;
        uint64_t instance = 0; // the main effect instance's host UID
        uint64_t group = 0;
        bool open = false;
        std::thread::id thread;
    };
    std::vector<GroupRequest> group_requests;

    // Each OBJ file chosen in a model's file panel (fn 25), in order: the path, the "Import
    // Materials" choice and the named effect instance's host UID (0 when the record names none).
    struct ObjChoice {
        std::string path;
        bool import_materials = false;
        uint64_t instance = 0;
    };
    std::vector<ObjChoice> obj_choices;
    // The graph values copied by fn 14 (colour graphs) and fn 17 (line graphs): a whole flat data
    // block each; empty until a value of the kind was copied.
    std::vector<uint8_t> colour_graph_copy;
    std::vector<uint8_t> line_graph_copy;

private:
    std::shared_mutex shared_lock_mutex_;
    QRV_SharedLock shared_lock_{};
};

} // namespace host
