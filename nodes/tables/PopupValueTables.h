// The popup value tables: for each popup parameter whose preset value is a name, the numbers the
// popup holds and their names. Each table class is the popup's data handler in its node's preset key
// table; its constructor adds its rows.
#pragma once

#include <cstdint>
#include <span>

#include "nodes/data_handlers/ParamDataHandlers.h"

struct PopupValueRow {
    std::int32_t value;
    const char* name;
};

struct PopupValueTable {
    const char* className;
    std::span<const PopupValueRow> rows;
};

// Every table, by the class that serves it.
extern const std::span<const PopupValueTable> kPopupValueTables;
// The table of a class; null for a class without one.
const PopupValueTable* FindPopupValueTable(const char* className);

#define QUORVALE_POPUP_VALUE_TABLE(Class)                                                                    \
    class Class : public PresetPopupParamValues {                                                            \
    public:                                                                                                  \
        Class();                                                                                             \
    };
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
