/*
 * Finds the graph container by climbing parent pointers to the object that has no parent, then
 * reads the global data from it; the chain must not loop.
 */
#include "Quorvale_panel/AE/core/BaseFlowChartElement.h"

#include "Quorvale_panel/AE/core/TreeHouse.h"

TreeHouse* BaseFlowChartElement::GetTopContainer() const {
    const GRFX_SerializingClass* top = this;
    while (top->parent != nullptr)
        top = top->parent;
    return dynamic_cast<TreeHouse*>(const_cast<GRFX_SerializingClass*>(top));
}

KM_GlobalData* BaseFlowChartElement::GetGlobalDataPointer() const {
    TreeHouse* container = GetTopContainer();
    return container != nullptr ? container->globalData : nullptr;
}
