// The node kinds' preset key tables: for each preset handler class, its section name and, in
// registration order, the controls parameter index written under each key with the data handler
// that converts its value (none: the plain form). The six keys every controls effect has are the
// base handler's and are not repeated here.
#pragma once

#include <span>

#include "host/include/AE_Effect.h"
#include "host/include/SPBasic.h"

class ControlsDataFunctions;
class PresetEffectHandler;

struct PresetKeyRow {
    PF_ParamIndex index;
    const char* key;
    // Makes the entry's data handler for the preset handler it is added to; null: none.
    ControlsDataFunctions* (*makeHandler)(PresetEffectHandler* owner, const SPBasicSuite* basic) = nullptr;
};

struct PresetKeyTable {
    const char* className; // the preset handler class
    const char* section;
    std::span<const PresetKeyRow> rows;
};

extern const std::span<const PresetKeyTable> kPresetKeyTables;

// The table of a preset handler class; null for a class without one.
const PresetKeyTable* FindPresetKeyTable(const char* handlerClass);

// Sets the handler's section name and adds the table's entries in order, each data handler made
// right before its entry.
void AddPresetKeys(PresetEffectHandler& handler, const PresetKeyTable& table);
