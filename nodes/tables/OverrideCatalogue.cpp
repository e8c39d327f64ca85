/*
 * Holds the override node's groups, targets and parameters as constant arrays, merges them into a
 * stored OverrideDataValue and derives from that value which controls are visible.
 * OverrideFilterValue runs first: it calls Refresh when the value is empty or old, then sets the
 * group switches from the source type. Refresh walks kGroups through the Declare helpers, which
 * match by key and so keep stored switches, and then prunes. Groups refer to targets and
 * parameters by place, an index into value.targets or value.params, so those two vectors only grow
 * here. OverrideAppearance reads the value without changing it.
 */
#include "nodes/tables/OverrideCatalogue.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

using T = OverrideCatalogueTarget;
using E = OverrideCatalogueEntry;
using P = OverrideCatalogueParam;

// clang-format off
// ---- "objParams", source type 3 ----
constexpr T kObjTargets[] = {
    {"emitterObj", "Emitter / Object Properties", 1},
    {"forcesObj", "Field / Obj / Object Properties", 0},
    {"modelObj", "Model / File / Object Properties", 0},
};
// Each entry array gives the receiving keys of one parameter, one per target. DeclareEntry finds
// entries by target, so a second entry for the same target would replace the first one's name
// instead of adding a row.
constexpr E kObjFile[] = {{"emitter_obj_file_name", "emitterObj"}, {"forces_obj_file_name", "forcesObj"},
                          {"model_obj_file_name", "modelObj"}};
constexpr E kObjEmitType[] = {{"emitter_obj_emit_type", "emitterObj"}};
constexpr E kObjOriginXY[] = {{"emitter_obj_originxy", "emitterObj"}, {"forces_obj_originxy", "forcesObj"},
                              {"model_obj_originxy", "modelObj"}};
constexpr E kObjOriginZ[] = {{"emitter_obj_originz", "emitterObj"}, {"forces_obj_originz", "forcesObj"},
                             {"model_obj_originz", "modelObj"}};
constexpr E kObjAngleX[] = {{"emitter_obj_anglex", "emitterObj"}, {"forces_obj_anglex", "forcesObj"},
                            {"model_obj_anglex", "modelObj"}};
constexpr E kObjAngleY[] = {{"emitter_obj_angley", "emitterObj"}, {"forces_obj_angley", "forcesObj"},
                            {"model_obj_angley", "modelObj"}};
constexpr E kObjAngleZ[] = {{"emitter_obj_anglez", "emitterObj"}, {"forces_obj_anglez", "forcesObj"},
                            {"model_obj_anglez", "modelObj"}};
// There is no modelObj row: a target without an entry has no receiving key, so Size covers two of
// the group's three targets.
constexpr E kObjSize[] = {{"emitter_obj_size", "emitterObj"}, {"param_forces_obj_size", "forcesObj"}};
constexpr E kObjSubdivideType[] = {{"emitter_obj_subdivide_type", "emitterObj"}};
constexpr E kObjSubdivide[] = {{"emitter_obj_subdivide", "emitterObj"}};
constexpr E kObjSnapCenter[] = {{"emitter_obj_snap_center", "emitterObj"}, {"forces_obj_snap_center", "forcesObj"}};
constexpr E kObjNormalize[] = {{"emitter_obj_normalize_to_size", "emitterObj"},
                               {"forces_obj_normalize_to_size", "forcesObj"}};
constexpr E kObjSequence[] = {{"emitter_obj_sequence", "emitterObj"}};
// The third column is the control's index, here 10 to 22 without a gap. The fourth is the switch a
// newly added parameter starts with; 11, 18 and 19 start off. A parameter already stored keeps its
// own switch whatever stands here.
constexpr P kObjParams[] = {
    {"override_obj_file_name", "File Name", 10, 1, kObjFile},
    {"override_obj_emit_type", "Emit Type:", 11, 0, kObjEmitType},
    {"override_obj_originxy", "Origin XY", 12, 1, kObjOriginXY},
    {"override_obj_originz", "Origin Z", 13, 1, kObjOriginZ},
    {"override_obj_anglex", "Angle X", 14, 1, kObjAngleX},
    {"override_obj_angley", "Angle Y", 15, 1, kObjAngleY},
    {"override_obj_anglez", "Angle Z", 16, 1, kObjAngleZ},
    {"override_obj_size", "Size", 17, 1, kObjSize},
    {"override_obj_subdivie_type", "Subdivide By:", 18, 0, kObjSubdivideType},
    {"override_obj_subdivie", "Edges Subdivide", 19, 0, kObjSubdivide},
    {"override_obj_snap_center", "Center", 20, 1, kObjSnapCenter},
    {"override_obj_normalize_to_size", "Normalize Scale", 21, 1, kObjNormalize},
    {"override_obj_sequence", "Load Sequence", 22, 1, kObjSequence},
};

// ---- "colorGraph", source type 4 ----
constexpr T kColorTargets[] = {
    {"particleColorGraph", "Particle / Over Life / Color", 1},
    {"particleColorPathGraph", "Particle / Path / Color", 0},
    {"mapsColorGraph", "Field / Maps / Color", 0},
    {"replicaColorGraph", "Replica / Path / Color", 0},
};
// The second column has to repeat a key of kColorTargets exactly, as the declaring code does not
// compare the two lists.
constexpr E kColorEntries[] = {
    {"particle_color_over_life", "particleColorGraph"},
    {"particle_spline_color_over_path", "particleColorPathGraph"},
    {"maps_generic_color_over_length", "mapsColorGraph"},
    {"repeater_path_color_over_path", "replicaColorGraph"},
};
constexpr P kColorParams[] = {{"override_color_graph", "Color Graph", 24, 1, kColorEntries}};

// ---- "overLifeGraph", source type 5 ----
constexpr T kOverLifeTargets[] = {
    {"particle_size_over_life", "Particle / Over Life / Size", 1},
    {"particle_opacity_over_life", "Particle / Over Life / Opacity", 0},
    {"emitter_velocity_over_life", "Emitter / Speed Over Life", 0},
    {"forces_turbulence_over_life", "Turbulence / Over Life", 0},
};
// Name and target hold the same text in these rows but do different jobs: DeclareEntry searches by
// target and overwrites the name.
constexpr E kOverLifeEntries[] = {
    {"particle_size_over_life", "particle_size_over_life"},
    {"particle_opacity_over_life", "particle_opacity_over_life"},
    {"emitter_velocity_over_life", "emitter_velocity_over_life"},
    {"forces_turbulence_over_life", "forces_turbulence_over_life"},
};
constexpr P kOverLifeParams[] = {{"override_over_life_graph", "Over Life Amount", 23, 1, kOverLifeEntries}};

// ---- "layerParams", source type 1 ----
constexpr T kLayerTargets[] = {
    {"particle_texture_layer", "Particle / Layer Properties", 1},
    {"emitter_layer_layer", "Emitter / Layer Properties", 0},
    {"maps_source_layer", "Field / Maps Layer Properties", 0},
};
constexpr E kLayerEntries[] = {
    {"particle_texture_layer", "particle_texture_layer"},
    {"emitter_layer_layer", "emitter_layer_layer"},
    {"maps_source_layer", "maps_source_layer"},
};
constexpr P kLayerParams[] = {{"layer_generic_param", "Source Layer", 27, 1, kLayerEntries}};

// ---- "startingwithParams", source type 2 ----
constexpr T kStartingTargets[] = {
    {"emitterStartingWith", "Emitter / Starting With", 1},
    {"lightStartingWith", "Shading / Starting With", 0},
    {"rep_emitter_path_StartingWith", "Replica / Path / Starting With", 0},
    {"forces_spatial_origin_StartingWith", "Field / Origin / Starting With", 0},
    {"motion_node_StartingWith", "Motion / Starting With", 0},
    {"particle_shadow_StartingWith", "Particle / Shadow / Starting With", 0},
    {"particle_rotation_orient_StartingWith", "Particle / Orient To / Starting With", 0},
};
constexpr E kStartingEntries[] = {
    {"emitter_starting_with", "emitterStartingWith"},
    {"lights_starting_with", "lightStartingWith"},
    {"rep_emitter_path_starting", "rep_emitter_path_StartingWith"},
    {"forces_spatial_origin_start_with", "forces_spatial_origin_StartingWith"},
    {"motion_node_starting_with", "motion_node_StartingWith"},
    {"particle_shadow_starting_with", "particle_shadow_StartingWith"},
    {"particle_rotation_orient_starting_with", "particle_rotation_orient_StartingWith"},
};
constexpr P kStartingParams[] = {{"starting_with_generic_param", "Starting With", 28, 1, kStartingEntries}};

// ---- "layersetParams", source type 6 ----
constexpr T kLayerSetTargets[] = {{"particle_texture_layer_set", "Particle / Texture / Layer Set", 1}};
constexpr E kLayerSetEntries[] = {{"particle_texture_layer_set", "particle_texture_layer_set"}};
// With one target and one parameter, neither count exceeds 1, so OverrideAppearance hides both
// control 8 and control 31 while this group is on.
constexpr P kLayerSetParams[] = {{"layer_set_generic_param", "Layer_Set", 29, 1, kLayerSetEntries}};

// Row order is the order in which new groups are appended to a value. The source type is a
// separate column running 3, 4, 5, 1, 2, 6, so a group must be searched for by it, not indexed.
// The spans point at the arrays above, which live as long as the program.
constexpr OverrideCatalogueGroup kGroups[] = {
    {"objParams", "OBJ Import", 3, kObjTargets, kObjParams},
    {"colorGraph", "Color Graph", 4, kColorTargets, kColorParams},
    {"overLifeGraph", "Over Life", 5, kOverLifeTargets, kOverLifeParams},
    {"layerParams", "Layers", 1, kLayerTargets, kLayerParams},
    {"startingwithParams", "Layer(s) name filter", 2, kStartingTargets, kStartingParams},
    {"layersetParams", "Layer Set", 6, kLayerSetTargets, kLayerSetParams},
};
// clang-format on

std::string_view Field(const char (&field)[kOverrideFieldSize]) {
    // strnlen stops at the field's end, so a field filled to its last byte without a terminator
    // still reads correctly. The view has at most kOverrideFieldSize characters, so a longer
    // catalogue key could never compare equal.
    return std::string_view(field, strnlen(field, kOverrideFieldSize));
}

template <class List> bool Contains(const List& list, std::int32_t place) {
    return std::find(list.begin(), list.end(), place) != list.end();
}

// A place already listed keeps its position, so the stored order survives repeated refreshes.
template <class List> void AddUnique(List& list, std::int32_t place) {
    if (!Contains(list, place))
        list.push_back(place);
}

// ---- Declaring the catalogue into a value ----

std::size_t DeclareGroup(OverrideDataValue& value, const OverrideCatalogueGroup& declared) {
    // For a group already stored only the label and the mark change; its switch and its lists of
    // places stay for Refresh to extend and prune.
    for (std::size_t i = 0; i < value.groups.size(); ++i)
        if (Field(value.groups[i].key) == declared.key) {
            CopyOverrideField(value.groups[i].label, declared.label, "a group label");
            value.groups[i].declared = 1;
            return i;
        }
    OverrideGroupData group;
    CopyOverrideField(group.key, declared.key, "a group key");
    CopyOverrideField(group.label, declared.label, "a group label");
    group.declared = 1;
    value.groups.push_back(std::move(group));
    // An index is returned rather than a reference because a later push_back can move the groups
    // in memory.
    return value.groups.size() - 1;
}

// Targets form one list for the whole value and are matched by key alone, so the same key in two
// groups would share one target and its switch.
std::int32_t DeclareTarget(OverrideDataValue& value, const OverrideCatalogueTarget& declared) {
    for (std::size_t i = 0; i < value.targets.size(); ++i)
        if (value.targets[i].key == declared.key) {
            value.targets[i].label = declared.label;
            return static_cast<std::int32_t>(i);
        }
    // Only a new target takes the catalogue's switch; the branch above leaves a stored one alone.
    value.targets.push_back(OverrideTargetData{declared.on, declared.key, declared.label});
    return static_cast<std::int32_t>(value.targets.size() - 1);
}

// A known key gets its label and control index from the catalogue but keeps its switch. A renamed
// key counts as a new parameter: it is appended, and the old one stays in value.params without a
// group listing it after pruning.
std::int32_t DeclareParam(OverrideDataValue& value, const OverrideCatalogueParam& declared) {
    for (std::size_t i = 0; i < value.params.size(); ++i)
        if (value.params[i].key == declared.key) {
            value.params[i].label = declared.label;
            value.params[i].controlsIndex = declared.controlsIndex;
            return static_cast<std::int32_t>(i);
        }
    OverrideParamData param;
    // The size before the push equals the index returned below: with 13 parameters stored, the new
    // one gets place 13.
    param.place = static_cast<std::int32_t>(value.params.size());
    param.controlsIndex = declared.controlsIndex;
    param.key = declared.key;
    param.label = declared.label;
    param.switchedOn = declared.on;
    value.params.push_back(std::move(param));
    return static_cast<std::int32_t>(value.params.size() - 1);
}

// Also records in declaredEntries which positions of affected the catalogue still names; Refresh
// drops the rest.
void DeclareEntry(OverrideParamData& param, const OverrideCatalogueEntry& declared) {
    for (std::size_t i = 0; i < param.affected.size(); ++i)
        if (Field(param.affected[i].target) == declared.target) {
            CopyOverrideField(param.affected[i].name, declared.name, "an entry name");
            AddUnique(param.declaredEntries, static_cast<std::int32_t>(i));
            return;
        }
    OverrideAffectedParam entry;
    CopyOverrideField(entry.name, declared.name, "an entry name");
    CopyOverrideField(entry.target, declared.target, "an entry target");
    param.affected.push_back(entry);
    param.declaredEntries.push_back(static_cast<std::int32_t>(param.affected.size() - 1));
}

// The three steps depend on their order: clear the marks, declare and mark, prune what is
// unmarked. Marks left from an earlier run would keep outdated rows alive. value.version is left
// as it is.
void Refresh(OverrideDataValue& value) {
    // Forget the working state of an earlier refresh.
    for (OverrideGroupData& group : value.groups) {
        group.currentParams.clear();
        group.currentTargets.clear();
        group.declared = 0;
    }
    for (OverrideParamData& param : value.params)
        param.declaredEntries.clear();

    // Declare the catalogue in order.
    for (const OverrideCatalogueGroup& declared : kGroups) {
        const std::size_t g = DeclareGroup(value, declared);
        for (const OverrideCatalogueTarget& target : declared.targets) {
            const std::int32_t place = DeclareTarget(value, target);
            // The lasting list keeps its stored order and gains only new places, while
            // currentTargets records what this run declared, for the pruning below.
            AddUnique(value.groups[g].targets, place);
            value.groups[g].currentTargets.push_back(place);
        }
        for (const OverrideCatalogueParam& param : declared.params) {
            const std::int32_t place = DeclareParam(value, param);
            AddUnique(value.groups[g].params, place);
            AddUnique(value.groups[g].currentParams, place);
            for (const OverrideCatalogueEntry& entry : param.entries)
                DeclareEntry(value.params[static_cast<std::size_t>(place)], entry);
        }
    }

    // Prune what the catalogue no longer declares; targets and parameters stay.
    std::erase_if(value.groups, [](const OverrideGroupData& group) { return group.declared == 0; });
    // Removing groups shifts no place, since places index value.targets and value.params, and
    // neither loses an element.
    for (OverrideGroupData& group : value.groups) {
        // Stored places that point outside the vectors go too, as no declaration in this run
        // returned them.
        std::erase_if(group.params,
                      [&](std::int32_t place) { return !Contains(group.currentParams, place); });
        std::erase_if(group.targets,
                      [&](std::int32_t place) { return !Contains(group.currentTargets, place); });
    }
    for (OverrideParamData& param : value.params) {
        // declaredEntries holds positions from before this compaction. With affected A, B, C and
        // declared positions 0 and 2, kept becomes A, C and position 2 no longer exists, so the
        // list is cleared afterwards. A parameter the catalogue does not declare ends with no
        // entries.
        std::vector<OverrideAffectedParam> kept;
        for (std::size_t i = 0; i < param.affected.size(); ++i)
            if (Contains(param.declaredEntries, static_cast<std::int32_t>(i)))
                kept.push_back(param.affected[i]);
        param.affected = std::move(kept);
        param.declaredEntries.clear();
    }
}

} // namespace

// This is a view of kGroups, not a copy; the extern declaration in the header gives the const
// object external linkage.
const std::span<const OverrideCatalogueGroup> kOverrideCatalogue(kGroups);

// Has to run before OverrideAppearance, which reads the group switches set here. The test for no
// groups makes a new value fill up whatever its version says.
void OverrideFilterValue(OverrideDataValue& value, std::int32_t sourceType) {
    if (value.groups.empty() || value.version < kOverrideDataVersion)
        Refresh(value);

    // Exactly the source type's group is on.
    for (OverrideGroupData& group : value.groups)
        group.switchedOn = 0;
    // Source type 3 finds objParams and switches on the stored group with that key; 0 or 7 matches
    // no row, so every group stays off. A value that kept its stored lists and lacks the group
    // also ends with none on.
    for (const OverrideCatalogueGroup& declared : kGroups) {
        if (declared.sourceType != sourceType)
            continue;
        for (OverrideGroupData& group : value.groups)
            if (Field(group.key) == declared.key) {
                group.switchedOn = 1;
                break;
            }
    }
}

// Gives each index below 120 one state and lets later steps overwrite earlier ones: registration,
// the five fixed controls, the groups, then the three conditional controls. Only the final state
// reaches the lists.
void OverrideAppearance(const OverrideDataValue& value, std::span<const PF_ParamIndex> registered,
                        A_long* show, A_long* hide, std::size_t room, std::size_t* shown,
                        std::size_t* hidden) {
    constexpr PF_ParamIndex kIndexCount = 120;
    // unmarked must stay the zero value: the array below is zero-initialized, and unmarked indices
    // go into neither list.
    enum State : std::uint8_t { unmarked, visible, invisible };
    State state[kIndexCount] = {};
    bool known[kIndexCount] = {};
    // Control indices also come from the stored value, so the range check keeps writes inside the
    // array; an index outside 0 to 119 is dropped.
    auto mark = [&](PF_ParamIndex index, State s) {
        if (index >= 0 && index < kIndexCount)
            state[index] = s;
    };

    // Registered parameters start hidden, but for the five that start shown.
    for (PF_ParamIndex index : registered) {
        if (index < 0 || index >= kIndexCount)
            continue;
        // Kept apart from state because the marks below can make an unregistered index visible;
        // the show list tests both.
        known[index] = true;
        state[index] = invisible;
    }
    for (PF_ParamIndex index : {kOverrideSourceTypeParam, kOverrideDataParam, kOverrideShownParam,
                                kOverrideAlwaysShownParam, kOverrideGroupsButtonParam})
        mark(index, visible);

    // Each group's parameters follow its switch and theirs.
    bool anyShown = false;
    // Differs from anyShown when a group is on but all its parameters are off: control 9 is then
    // hidden, while 8 and 31 still depend on the counts.
    bool anyOn = false;
    std::size_t onParams = 0;
    std::size_t onTargets = 0;
    for (const OverrideGroupData& group : value.groups) {
        for (std::int32_t place : group.params) {
            // A stored place without a parameter is skipped here but still counts in onParams
            // below.
            if (place < 0 || static_cast<std::size_t>(place) >= value.params.size())
                continue;
            const OverrideParamData& param = value.params[static_cast<std::size_t>(place)];
            const bool on = group.switchedOn != 0 && param.switchedOn != 0;
            mark(param.controlsIndex, on ? visible : invisible);
            anyShown = anyShown || on;
        }
        if (group.switchedOn != 0) {
            anyOn = true;
            // Assigned, not summed, since OverrideFilterValue leaves at most one group on. The
            // count includes parameters that are switched off.
            onParams = group.params.size();
            onTargets = group.targets.size();
        }
    }
    if (value.groups.empty() || !anyShown)
        mark(kOverrideShownParam, invisible);
    // Both controls need more than one item. colorGraph has 1 parameter and 4 targets, so 31 is
    // hidden and 8 stays; objParams with 13 and 3 keeps both.
    if (!anyOn || onParams <= 1)
        mark(kOverrideGroupsButtonParam, invisible);
    if (!anyOn || onTargets <= 1)
        mark(kOverrideDataParam, invisible);

    // The lists, in index order.
    std::size_t s = 0;
    std::size_t h = 0;
    // The hide list takes any invisible index, 0 and unregistered ones included, while the show
    // list requires a registered index above 0. Once a list holds room entries, further indices
    // are dropped, and the counts give what was written.
    for (PF_ParamIndex index = 0; index < kIndexCount; ++index) {
        if (state[index] == invisible && h < room)
            hide[h++] = index;
        else if (state[index] == visible && index > 0 && known[index] && s < room)
            show[s++] = index;
    }
    if (shown != nullptr)
        *shown = s;
    if (hidden != nullptr)
        *hidden = h;
}
