#pragma once

#include "framework/serialize/GRFX_SerializingClass.h"

class KM_GlobalData;
class TreeHouse;

// Common base of nodes and connectors: both reach the instance's global data through the graph
// container at the top of their parent chain.
class BaseFlowChartElement : public GRFX_SerializingClass {
public:
    explicit BaseFlowChartElement(GRFX_SerializingClass* parentObject = nullptr) noexcept
        : GRFX_SerializingClass(parentObject) {}

    // The global data of the topmost object when that is a graph container; null otherwise.
    KM_GlobalData* GetGlobalDataPointer() const;
    // The graph container at the top of the parent chain; null when the chain ends elsewhere.
    TreeHouse* GetTopContainer() const;
};
