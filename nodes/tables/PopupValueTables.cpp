/*
 * Fills each popup handler with its pairs of number and name when it is constructed. The rows
 * stand in constant arrays, and kTables ties each array to a class name. A handler's constructor
 * passes its own name as text to AddRows, which finds the table through FindPopupValueTable and
 * adds the rows one by one in array order. The class name is the only link between a class and its
 * rows, so the spelling in kTables and in the macro list at the end must agree.
 */
#include "nodes/tables/PopupValueTables.h"

#include "nodes/tables/ClassRows.h"

namespace {

// clang-format off
constexpr PopupValueRow kParamEmitterTypeHandler[] = {
    {1, "QUORVALE_EMITTER_TYPE_POINT"},
    {2, "QUORVALE_EMITTER_TYPE_BOX"},
    {3, "QUORVALE_EMITTER_TYPE_SPHERE"},
    {4, "QUORVALE_EMITTER_TYPE_LAYER"},
    {5, "QUORVALE_EMITTER_TYPE_LAYER_SET"},
    {6, "QUORVALE_EMITTER_TYPE_GRID"},
    {7, "QUORVALE_EMITTER_TYPE_LIGHT"},
    {8, "QUORVALE_EMITTER_TYPE_RING"},
    {9, "QUORVALE_EMITTER_TYPE_OBJ"},
    {10, "QUORVALE_EMITTER_TYPE_SPLINE"},
    {11, "QUORVALE_EMITTER_TYPE_SHAPE"},
    {12, "QUORVALE_EMITTER_TYPE_FILE"},
};
// A row's number is written out and passed on as it is, so its position in the array does not
// decide it. Reordering rows changes only the order in which they are added; changing a number
// changes which name goes with it.
constexpr PopupValueRow kParamEmittingTypeHandler[] = {
    {1, "QUORVALE_EMITTER_EMITTING_TYPE_ENDLESS"},
    {2, "QUORVALE_EMITTER_EMITTING_TYPE_ONCE"},
    {3, "QUORVALE_EMITTER_EMITTING_TYPE_SEQUENCED"},
    {4, "QUORVALE_EMITTER_EMITTING_TYPE_RANDOMIZED"},
    {5, "QUORVALE_EMITTER_EMITTING_TYPE_PATTERN"},
    {6, "QUORVALE_EMITTER_EMITTING_TYPE_REPEATED"},
};
constexpr PopupValueRow kParamEmittingDirectionHandler[] = {
    {1, "QUORVALE_EMITTER_DIRECTION_UNIFORM"},
    {2, "QUORVALE_EMITTER_DIRECTION_DIRECTIONAL"},
    {3, "QUORVALE_EMITTER_DIRECTION_BI_DIRECTIONAL"},
    {4, "QUORVALE_EMITTER_DIRECTION_OUTWARDS"},
    {5, "QUORVALE_EMITTER_DIRECTION_MASK_OUTWARD"},
};
constexpr PopupValueRow kParamLayerPathEmittTypeHandler[] = {
    {1, "QUORVALE_EMITTER_LAYER_PATH_EMIT_TYPE_VOLUME"},
    {2, "QUORVALE_EMITTER_LAYER_PATH_EMIT_TYPE_OUTLINE_RANDOM"},
    {3, "QUORVALE_EMITTER_LAYER_PATH_EMIT_TYPE_OUTLINE_ORDERED"},
};
constexpr PopupValueRow kParamObjEmittTypeHandler[] = {
    {1, "QUORVALE_EMITTER_OBJ_EMIT_TYPE_VERTICES"},
    {2, "QUORVALE_EMITTER_OBJ_EMIT_TYPE_FACE_OUTLINE"},
    {3, "QUORVALE_EMITTER_OBJ_EMIT_TYPE_VOLUME"},
    {4, "QUORVALE_EMITTER_OBJ_EMIT_TYPE_FACE"},
    {5, "QUORVALE_EMITTER_OBJ_EMIT_TYPE_SURFACE"},
};
constexpr PopupValueRow kParamParticleTypeHandler[] = {
    {1, "QUORVALE_PARTICLE_TYPE_SHAPE_CIRCLE"},
    {2, "QUORVALE_PARTICLE_TYPE_SHAPE_SHAPE"},
    {3, "QUORVALE_PARTICLE_TYPE_SHAPE_CLOUD"},
    {4, "QUORVALE_PARTICLE_TYPE_SHAPE_LAYER"},
    {5, "QUORVALE_PARTICLE_TYPE_SHAPE_OBJ_FACE"},
    {6, "QUORVALE_PARTICLE_TYPE_SHAPE_MODEL"},
};
constexpr PopupValueRow kParamParticleColorTypeHandler[] = {
    {1, "QUORVALE_PARTICLE_COLOR_GRAD_USE_SOLID"},
    {2, "QUORVALE_PARTICLE_COLOR_GRAD_USE_OVER_LIFE"},
    {3, "QUORVALE_PARTICLE_COLOR_GRAD_USE_RANDOM_FROM_GRAD"},
    {4, "QUORVALE_PARTICLE_COLOR_GRAD_USE_LOOP_FROM_GRAD"},
    {5, "QUORVALE_PARTICLE_COLOR_GRAD_USE_OVER_PATH"},
    {6, "QUORVALE_PARTICLE_COLOR_GRAD_USE_MIX_OVER_LIFE_PATH"},
};
constexpr PopupValueRow kParamParticleTransferModeHandler[] = {
    {1, "QUORVALE_PARTICLE_TRANSFER_MODE_NORMAL"},
    {2, "QUORVALE_PARTICLE_TRANSFER_MODE_ADD"},
    {3, "QUORVALE_PARTICLE_TRANSFER_MODE_SCREEN"},
    {4, "QUORVALE_PARTICLE_TRANSFER_MODE_STENCIL"},
};
constexpr PopupValueRow kParamForcesTurbulenceTypeHandler[] = {
    {1, "QUORVALE_TURBULENCE_TYPE_NORMAL"},
    {2, "QUORVALE_TURBULENCE_TYPE_RADIAL"},
    {3, "QUORVALE_TURBULENCE_TYPE_RADIAL2"},
    {4, "QUORVALE_TURBULENCE_TYPE_AXIS"},
    {5, "QUORVALE_TURBULENCE_TYPE_ONE_SIDE_AXIS"},
};
constexpr PopupValueRow kParamRepEmitterTypeHandler[] = {
    {1, "QUORVALE_REPLICATE_EMITTER_OFFSET"},
    {2, "QUORVALE_REPLICATE_EMITTER_GRID"},
    {3, "QUORVALE_REPLICATE_EMITTER_SPHERE"},
    {4, "QUORVALE_REPLICATE_EMITTER_LINEAR"},
    {5, "QUORVALE_REPLICATE_EMITTER_LINES"},
    {6, "QUORVALE_REPLICATE_EMITTER_PATH"},
    {7, "QUORVALE_REPLICATE_EMITTER_SPLINE"},
    {8, "QUORVALE_REPLICATE_EMITTER_SCATTER"},
    {9, "QUORVALE_REPLICATE_EMITTER_CURL"},
    {10, "QUORVALE_REPLICATE_EMITTER_OBJECT"},
};
constexpr PopupValueRow kParamRepEmitterCornersTypeHandler[] = {
    {1, "QUORVALE_REPLICATE_EMITTER_CORNER_TYPE_DEFAULT"},
    {2, "QUORVALE_REPLICATE_EMITTER_CORNER_TYPE_STRAIGHT_UP"},
    {3, "QUORVALE_REPLICATE_EMITTER_CORNER_TYPE_DIAGONAL"},
    {4, "QUORVALE_REPLICATE_EMITTER_CORNER_TYPE_DIAGONAL_UP"},
};
// The numbers jump from 4 to 6, so this table has no row for 5. Number minus one therefore does
// not work as an array index: 6 would give index 5, while the last of the five rows is at index 4.
constexpr PopupValueRow kParamMotionNodeTypeHandler[] = {
    {1, "QUORVALE_MOTION_NODE_TYPE_PATH"},
    {2, "QUORVALE_MOTION_NODE_TYPE_CIRCLE"},
    {3, "QUORVALE_MOTION_NODE_TYPE_SINE"},
    {4, "QUORVALE_MOTION_NODE_TYPE_BOUNCE"},
    {6, "QUORVALE_MOTION_NODE_TYPE_SPLINE"},
};
// Names go to the popup exactly as spelled here, STRECH included. As the preset value of such a
// parameter is the name, a respelled row would no longer match presets that carry the old text.
constexpr PopupValueRow kParamForcesSpatialTypeHandler[] = {
    {1, "QUORVALE_FORCES_SPATIAL_TYPE_SPHERE"},
    {2, "QUORVALE_FORCES_SPATIAL_TYPE_BOX"},
    {3, "QUORVALE_FORCES_SPATIAL_TYPE_GRAD"},
    {4, "QUORVALE_FORCES_SPATIAL_TYPE_GRAD_RADIAL"},
    {5, "QUORVALE_FORCES_SPATIAL_TYPE_BLACK_HOLE"},
    {6, "QUORVALE_FORCES_SPATIAL_TYPE_OBJ"},
    {7, "QUORVALE_FORCES_SPATIAL_TYPE_BENDER"},
    {8, "QUORVALE_FORCES_SPATIAL_TYPE_STRECH"},
    {9, "QUORVALE_FORCES_SPATIAL_TYPE_TWISTER"},
    {10, "QUORVALE_FORCES_SPATIAL_TYPE_SPIRAL"},
    {11, "QUORVALE_FORCES_SPATIAL_TYPE_MAPS"},
};
constexpr PopupValueRow kParamForcesSpatialOriginTypeHandler[] = {
    {1, "QUORVALE_FORCES_SPATIAL_ORIGIN_USE_POINT"},
    {2, "QUORVALE_FORCES_SPATIAL_ORIGIN_USE_NULLS"},
    {3, "QUORVALE_FORCES_SPATIAL_ORIGIN_USE_LIGHTS"},
    {4, "QUORVALE_FORCES_SPATIAL_ORIGIN_USE_OBJ"},
};
constexpr PopupValueRow kParamMapsUseSelectionHandler[] = {
    {1, "QUORVALE_DEFORMER_SPATIAL_MAPS_AFFECT_OPACITY"},
    {2, "QUORVALE_DEFORMER_SPATIAL_MAPS_AFFECT_SIZE"},
    {3, "QUORVALE_DEFORMER_SPATIAL_MAPS_AFFECT_COLOR"},
    {4, "QUORVALE_DEFORMER_SPATIAL_MAPS_AFFECT_POSITION"},
    {5, "QUORVALE_DEFORMER_SPATIAL_MAPS_AFFECT_ROTATION"},
    {6, "QUORVALE_DEFORMER_SPATIAL_MAPS_AFFECT_TEXTURE"},
};
// Unlike the other tables, this one starts at 0. Numbers 1 to 5 run parallel to the sourceType
// column of kGroups in OverrideCatalogue.cpp, for example 3 for the OBJ group in both, so the two
// have to be changed together. No group there has source type 0.
constexpr PopupValueRow kParamOverrideGroupSelectorDataHandler[] = {
    {0, "QUORVALE_OVERRIDE_GROUP_NONDE"},
    {1, "QUORVALE_OVERRIDE_GROUP_LAYER"},
    {2, "QUORVALE_OVERRIDE_GROUP_STARTING_WITH"},
    {3, "QUORVALE_OVERRIDE_GROUP_OBJ"},
    {4, "QUORVALE_OVERRIDE_GROUP_COLOR_GRAPH"},
    {5, "QUORVALE_OVERRIDE_GROUP_OVER_LIFE_GRAPH"},
};
// clang-format on

constexpr PopupValueTable kTables[] = {
    {"ParamEmitterTypeHandler", kParamEmitterTypeHandler},
    {"ParamEmittingTypeHandler", kParamEmittingTypeHandler},
    {"ParamEmittingDirectionHandler", kParamEmittingDirectionHandler},
    {"ParamLayerPathEmittTypeHandler", kParamLayerPathEmittTypeHandler},
    {"ParamObjEmittTypeHandler", kParamObjEmittTypeHandler},
    {"ParamParticleTypeHandler", kParamParticleTypeHandler},
    {"ParamParticleColorTypeHandler", kParamParticleColorTypeHandler},
    {"ParamParticleTransferModeHandler", kParamParticleTransferModeHandler},
    {"ParamForcesTurbulenceTypeHandler", kParamForcesTurbulenceTypeHandler},
    {"ParamRepEmitterTypeHandler", kParamRepEmitterTypeHandler},
    {"ParamRepEmitterCornersTypeHandler", kParamRepEmitterCornersTypeHandler},
    {"ParamMotionNodeTypeHandler", kParamMotionNodeTypeHandler},
    {"ParamForcesSpatialTypeHandler", kParamForcesSpatialTypeHandler},
    {"ParamForcesSpatialOriginTypeHandler", kParamForcesSpatialOriginTypeHandler},
    {"ParamMapsUseSelectionHandler", kParamMapsUseSelectionHandler},
    {"ParamOverrideGroupSelectorDataHandler", kParamOverrideGroupSelectorDataHandler},
};

// A class without a table gets a null result, which skips the loop: no rows are added and no error
// is raised. A class name that differs from its kTables row therefore shows up only as a popup
// without names.
void AddRows(PresetPopupParamValues& popup, const char* className) {
    if (const PopupValueTable* table = FindPopupValueTable(className))
        for (const PopupValueRow& row : table->rows)
            popup.AddParamData(row.value, row.name);
}

} // namespace

// The array itself has internal linkage, so other files reach the tables only through this view
// and the lookup below. It copies nothing and covers the tables in the order of kTables.
const std::span<const PopupValueTable> kPopupValueTables = kTables;

// The caller gets a pointer to constant data it does not own, and has to test it for null before
// reading rows, as AddRows does.
const PopupValueTable* FindPopupValueTable(const char* className) {
    return FindClassRow(kTables, className);
}

// The header uses a macro of the same name to declare the classes and then undefines it, which
// lets this file define it anew for the constructor bodies. #Class turns the argument into the
// text that AddRows searches for, so the name cannot drift from the class it belongs to. The base
// class is already constructed when the body runs, so *this can take rows.
#define QUORVALE_POPUP_VALUE_TABLE(Class)                                                                    \
    Class::Class() {                                                                                         \
        AddRows(*this, #Class);                                                                              \
    }
// A new popup needs a row array, a line in kTables, a line in this list and one in the header's
// list. Without the line here the declared constructor has no definition and linking fails where
// it is used; without the kTables line the program still builds, but the popup gets no rows.
QUORVALE_POPUP_VALUE_TABLE(ParamEmitterTypeHandler)
QUORVALE_POPUP_VALUE_TABLE(ParamEmittingTypeHandler)
QUORVALE_POPUP_VALUE_TABLE(ParamEmittingDirectionHandler)
QUORVALE_POPUP_VALUE_TABLE(ParamLayerPathEmittTypeHandler)
QUORVALE_POPUP_VALUE_TABLE(ParamObjEmittTypeHandler)
QUORVALE_POPUP_VALUE_TABLE(ParamParticleTypeHandler)
QUORVALE_POPUP_VALUE_TABLE(ParamParticleColorTypeHandler)
QUORVALE_POPUP_VALUE_TABLE(ParamParticleTransferModeHandler)
QUORVALE_POPUP_VALUE_TABLE(ParamForcesTurbulenceTypeHandler)
QUORVALE_POPUP_VALUE_TABLE(ParamRepEmitterTypeHandler)
QUORVALE_POPUP_VALUE_TABLE(ParamRepEmitterCornersTypeHandler)
QUORVALE_POPUP_VALUE_TABLE(ParamMotionNodeTypeHandler)
QUORVALE_POPUP_VALUE_TABLE(ParamForcesSpatialTypeHandler)
QUORVALE_POPUP_VALUE_TABLE(ParamForcesSpatialOriginTypeHandler)
QUORVALE_POPUP_VALUE_TABLE(ParamMapsUseSelectionHandler)
QUORVALE_POPUP_VALUE_TABLE(ParamOverrideGroupSelectorDataHandler)
#undef QUORVALE_POPUP_VALUE_TABLE
