// Which controls parameters a node kind shows and hides for each value of its type popup, kept as
// data. A kind's AppearenceGroup answers from its table with NodeAppearanceFill.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>

#include "host/include/AE_Effect.h"

// The index a controls effect asks with for the lists of a node's initial state.
inline constexpr A_long kNodeAppearanceBaseline = -100;
// Room of one list, the size the controls effect passes: at most 999 indices, then a closing 0.
inline constexpr std::size_t kNodeAppearanceListRoom = 1000;

// The popup values (1..31) a row answers, as a bit mask.
constexpr std::uint32_t NodeAppearanceValues(std::initializer_list<int> values) {
    std::uint32_t mask = 0;
    for (int v : values)
        mask |= std::uint32_t(1) << v;
    return mask;
}

struct NodeAppearanceRow {
    std::uint32_t values; // NodeAppearanceValues
    std::span<const A_long> show;
    std::span<const A_long> hide;
};

struct NodeAppearanceTable {
    A_long popupIndex;
    // The baseline query writes the hide list, and the show list too when `baselineWritesShow`.
    bool baselineWritesShow;
    std::span<const A_long> baselineShow;
    std::span<const A_long> baselineHide;
    std::span<const NodeAppearanceRow> rows;
};

// Fills the lists for (`index`, `value`): each list gets its indices in table order and a closing 0,
// at most `room - 1` indices. An index other than the popup's and the baseline's, or a value no row
// answers, writes nothing; false then.
bool NodeAppearanceFill(const NodeAppearanceTable& table, A_long index, A_long value, A_long* show,
                        A_long* hide, std::size_t room = kNodeAppearanceListRoom);

// The kinds' tables.
extern const NodeAppearanceTable kEmitterAppearance;
extern const NodeAppearanceTable kAuxilaryAppearance;
extern const NodeAppearanceTable kParticleAppearance;
extern const NodeAppearanceTable kFieldsAppearance;
extern const NodeAppearanceTable kMotionAppearance;
extern const NodeAppearanceTable kPhysicsForcesAppearance;
extern const NodeAppearanceTable kModelDeformAppearance;
extern const NodeAppearanceTable kReplicatorEmitterAppearance;
// The model has two popups: the model type (7, with the baseline) and the primitive type (18).
extern const NodeAppearanceTable kModelTypeAppearance;
extern const NodeAppearanceTable kModelPrimitiveAppearance;
