// The override ("Source") node's catalogue: its six groups, one per source type, each with the
// targets (parameter sets of other node kinds) it can feed and the node's own parameters that carry
// the values, with the receiving parameters' preset keys. Kept as data; OverrideFilterValue brings a
// stored OverrideDataValue up to it, and OverrideAppearance gives the controls' visibility from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "host/include/AE_Effect.h"
#include "nodes/data_handlers/OverrideData.h"

struct OverrideCatalogueTarget {
    const char* key;
    const char* label;
    std::uint8_t on;
};

struct OverrideCatalogueEntry {
    const char* name;   // the parameter key in the receiving node's preset table
    const char* target; // a target key of the group
};

struct OverrideCatalogueParam {
    const char* key;
    const char* label;
    PF_ParamIndex controlsIndex;
    std::uint8_t on;
    std::span<const OverrideCatalogueEntry> entries;
};

struct OverrideCatalogueGroup {
    const char* key;
    const char* label;
    std::int32_t sourceType; // the value of parameter 7 that selects the group
    std::span<const OverrideCatalogueTarget> targets;
    std::span<const OverrideCatalogueParam> params;
};

// The groups in declaration order.
extern const std::span<const OverrideCatalogueGroup> kOverrideCatalogue;

// The override node's controls parameters that the code names.
inline constexpr PF_ParamIndex kOverrideSourceTypeParam = 7;
inline constexpr PF_ParamIndex kOverrideDataParam = 8;
inline constexpr PF_ParamIndex kOverrideShownParam = 9;
inline constexpr PF_ParamIndex kOverrideLayerSetParam = 29;
inline constexpr PF_ParamIndex kOverrideAlwaysShownParam = 30;
inline constexpr PF_ParamIndex kOverrideGroupsButtonParam = 31;
inline constexpr std::int32_t kOverrideLayerSetSourceType = 6;

// Refreshes the value's lists from the catalogue when it has no group or its version is below 2 (a
// value with groups and version 2 or more keeps its lists as stored), then switches on exactly the
// group of the source type (none for a type outside 1 to 6).
void OverrideFilterValue(OverrideDataValue& value, std::int32_t sourceType);

// The controls parameters to show and to hide for a filtered value: `registered` are the node's
// registered indices; each list gets its indices in increasing order (at most `room`; never ended
// here). Returns the counts written through `shown` and `hidden`.
void OverrideAppearance(const OverrideDataValue& value, std::span<const PF_ParamIndex> registered,
                        A_long* show, A_long* hide, std::size_t room, std::size_t* shown,
                        std::size_t* hidden);
