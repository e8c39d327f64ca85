// What each node kind is made of, kept as data: the connectors a new node gets, its box (class,
// images, title, kind label), its parameter handler and the controls build that handler names, and
// its preset handler. The kinds' factory operations read their row.
#pragma once

#include <cstdint>
#include <span>

#include "Quorvale_panel/AE/core/ConnectorData.h"

struct NodeKindEntry {
    const char* className;
    std::span<const KM_ConnectorType> connectors; // in the order SetupNewNode adds them
    const char* boxClass;
    std::int32_t icon;
    std::int32_t background;
    const char* title;     // the box title, also the node's name at construction
    const char* kindLabel; // shown before the title in the status line
    const char* paramHandlerClass;
    const char* matchName;          // what that handler's GetControlsMatchName gives
    const char* presetHandlerClass; // null: the kind has none
};

extern const std::span<const NodeKindEntry> kNodeKinds;

// The row of a class; null for a class that is no node kind.
const NodeKindEntry* FindNodeKind(const char* className);
