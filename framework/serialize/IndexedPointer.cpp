#include "framework/serialize/IndexedPointer.h"

#include <algorithm>

#include "framework/serialize/BasicDataFacilities.h"
#include "framework/serialize/GRFX_RecordIO.h"

IndexedPointer::IndexedPointer(GRFX_SerializingClass* holder, BasicDataFacilities* targetObject)
    : GRFX_SerializingClass(holder) {
    SetTarget(targetObject);
}

IndexedPointer::~IndexedPointer() {
    SetTarget(nullptr);
}

void IndexedPointer::SetTarget(BasicDataFacilities* object) {
    if (object == target)
        return;
    if (target != nullptr) {
        auto& list = target->referrers_;
        if (auto it = std::find(list.begin(), list.end(), this); it != list.end())
            list.erase(it);
    }
    target = object;
    if (target != nullptr)
        target->referrers_.push_back(this);
}

char* IndexedPointer::Serialize(char* out) {
    const std::uint64_t uid = target != nullptr ? target->uid : storedUID;
    return GRFX_WriteRecord(out, uid);
}

const char* IndexedPointer::Deserialize(const char* in, const char* end) {
    return GRFX_ReadRecord(in, end, storedUID);
}

void IndexedPointer::DeserializePostOps() {
    GRFX_SerializingClass* top = this;
    while (top->parent != nullptr)
        top = top->parent;
    auto* root = dynamic_cast<BasicDataFacilities*>(top);
    SetTarget(root != nullptr ? root->FindByUID(storedUID) : nullptr);
}
