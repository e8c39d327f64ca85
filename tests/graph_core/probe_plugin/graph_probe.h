// Records shared by the graph probe effect and the tests that drive it through the host.
#pragma once

#include <cstdint>

#include "Quorvale_panel/AE/link/QuorvaleStoredRecord.h"

// The probe's instance record, inside its sequence-data handle. The probe answers messages as a
// controls effect answers them: its UID, a node record and a box record, each with a provisional
// copy, mirrored into its hidden parameters 1 to 3.
struct GraphProbeSeq {
    static constexpr std::uint32_t kMagic = 0x47505253; // 'GPRS'
    std::uint32_t magic = kMagic;
    std::uint64_t uid = 0;
    std::uint64_t tempUID = 0;
    std::uint64_t tempUIDBase = 0;
    std::uint8_t hasTempUID = 0;
    QuorvaleStoredRecord data;
    QuorvaleStoredRecord ui;
    std::int32_t commandCount = 0;
    std::int32_t commands[64] = {}; // the first 64 commands answered
};

// A request of a test: the probe sends one message with the graph library's wrappers to the effect
// at `target` on its own layer and reports the answer.
enum GraphProbeOp : std::int32_t {
    kProbeGetUID,
    kProbeSetUID,
    kProbeGetDataState,
    kProbeGetData,
    kProbeSetData,
    kProbeGetUIDataState,
    kProbeGetUIData,
    kProbeSetUIData,
    kProbeGetPFState,
    kProbeAddControls,   // data = class name, name = node name, value = UID, target = installed key
    kProbeForeignRecord, // a record with another signature, sent as it stands
    kProbeGetKnownStates,
    kProbeSetKnownStates,
    kProbeGetGeneralState,
    kProbeSetGeneralState,
    // A record of command `value`, with data, length and temporary flag as given; the answer's
    // value, size (in resultLength), handled flag and buffer come back.
    kProbeRawRecord,
    // The probe loads its own node (ControlsEffectNodeDataHandler), flips its enabled flag and stores
    // it again; resultValue = the node's UID, resultLength = 1 when a node was stored.
    kProbeNodeRoundTrip,
};

struct GraphProbeDrive {
    char signature[11] = "GraphDrive";
    std::int32_t op = 0;
    std::int32_t target = 0;
    std::uint8_t temporary = 0;
    std::uint64_t value = 0;
    std::int32_t length = 0;
    char data[256] = {};
    char name[300] = {};
    // Answer.
    std::int32_t done = 0;
    std::int32_t error = 0;
    std::uint64_t resultValue = 0;
    std::int32_t resultLength = 0;
    std::int32_t handled = 0;
    char result[256] = {};
};
