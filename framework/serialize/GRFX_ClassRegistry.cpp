#include "framework/serialize/GRFX_ClassRegistry.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "framework/serialize/BasicDataFacilities.h"
#include "framework/serialize/GRFX_RecordIO.h"
#include "framework/serialize/GR_UIGlobalData.h"
#include "framework/serialize/IndexedPointer.h"

namespace {

struct ClassRow {
    std::string name;
    GRFX_ClassFactory factory = nullptr;
    GRFX_ClassCopier copier = nullptr;
};

// The fixed search order of the stored class names.
constexpr const char* kFixedNames[] = {"GRFX_SerializingClass",
                                       "IndexedPointer",
                                       "BasicDataFacilities",
                                       "DataContainer",
                                       "SimpleBox",
                                       "ConnectorData",
                                       "LinkLine",
                                       "ConnectorUI",
                                       "EmitterNode",
                                       "EmitterNodeUI",
                                       "AuxilaryNode",
                                       "AuxilaryNodeUI",
                                       "ParticleNode",
                                       "ParticleNodeUI",
                                       "ReplicatorNode",
                                       "ReplicatorNodeUI",
                                       "ReplicatorEmitterNode",
                                       "ReplicatorEmitterNodeUI",
                                       "LightsNode",
                                       "LightsNodeUI",
                                       "LayerSetNode",
                                       "LayerSetNodeUI",
                                       "ForcesNode",
                                       "ForcesNodeUI",
                                       "ForcesNodeTurbulence",
                                       "ForcesNodeTurbulenceUI",
                                       "FieldsNode",
                                       "FieldsNodeUI",
                                       "TransformNode",
                                       "TransformNodeUI",
                                       "ShapeNode",
                                       "ShapeNodeUI",
                                       "MotionNode",
                                       "MotionNodeUI",
                                       "MaterialNode",
                                       "MaterialNodeUI",
                                       "ModelNode",
                                       "ModelNodeUI",
                                       "SplitterNode",
                                       "SplitterNodeUI",
                                       "OverrideNode",
                                       "OverrideNodeUI",
                                       "UIGroupNode",
                                       "UIGroupNodeUI",
                                       "ModelDeformNode",
                                       "ModelDeformNodeUI",
                                       "PhysicsParamsNode",
                                       "PhysicsParamsNodeUI",
                                       "PhysicsForcesNode",
                                       "PhysicsForcesNodeUI"};

GRFX_SerializingClass* MakeRoot(GR_UIGlobalData*) {
    return new GRFX_SerializingClass(nullptr);
}
GRFX_SerializingClass* MakeIndexedPointer(GR_UIGlobalData*) {
    return new IndexedPointer(nullptr);
}

void CopyIndexedPointer(GRFX_SerializingClass* object, const GRFX_SerializingClass* other) {
    auto* to = dynamic_cast<IndexedPointer*>(object);
    auto* from = dynamic_cast<const IndexedPointer*>(other);
    if (to != nullptr && from != nullptr) {
        to->storedUID = from->storedUID;
        to->SetTarget(from->target);
    }
}

void CopyBasicDataFacilities(GRFX_SerializingClass* object, const GRFX_SerializingClass* other) {
    auto* to = dynamic_cast<BasicDataFacilities*>(object);
    auto* from = dynamic_cast<const BasicDataFacilities*>(other);
    if (to != nullptr && from != nullptr) {
        to->uid = from->uid;
        to->kindValue = from->kindValue;
        to->writeChildren = from->writeChildren;
        to->readChildren = from->readChildren;
        to->writeFriends = from->writeFriends;
        to->readFriends = from->readFriends;
    }
}

struct Registry {
    std::mutex mutex;
    std::vector<ClassRow> rows;

    Registry() {
        for (const char* name : kFixedNames)
            rows.push_back(ClassRow{name, nullptr, nullptr});
        rows[0].factory = &MakeRoot;
        rows[1].factory = &MakeIndexedPointer;
        rows[1].copier = &CopyIndexedPointer;
        rows[2].factory = &GRFX_MakeClass<BasicDataFacilities>;
        rows[2].copier = &CopyBasicDataFacilities;
    }

    ClassRow* Find(const char* name) {
        for (ClassRow& row : rows)
            if (row.name == name)
                return &row;
        return nullptr;
    }
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

// One static zero-filled block: not null, and no object.
alignas(16) unsigned char gPlaceholder[64] = {};

} // namespace

bool GRFX_RegisterClass(const char* name, GRFX_ClassFactory factory, GRFX_ClassCopier copier) {
    if (name == nullptr || *name == '\0')
        return false;
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    ClassRow* row = registry.Find(name);
    if (row == nullptr) {
        registry.rows.push_back(ClassRow{name, nullptr, nullptr});
        row = &registry.rows.back();
    }
    row->factory = factory;
    row->copier = copier;
    return true;
}

void GRFX_UnregisterClass(const char* name) {
    if (name == nullptr)
        return;
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    if (ClassRow* row = registry.Find(name)) {
        row->factory = nullptr;
        row->copier = nullptr;
    }
}

bool GRFX_IsClassRegistered(const char* name) {
    if (name == nullptr)
        return false;
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    const ClassRow* row = registry.Find(name);
    return row != nullptr && row->factory != nullptr;
}

void* GRFX_ClassRegistryPlaceholder() {
    return gPlaceholder;
}

void* _GetClassData(GR_UIGlobalData* globalData, const char* name, int mode, GRFX_SerializingClass* object,
                    const GRFX_SerializingClass* other) {
    if (name == nullptr)
        return gPlaceholder;
    // Every mode but 0 accepts a run-time type name with its leading length.
    if (mode != 0)
        name = DecryptClassName(name);

    GRFX_ClassFactory factory = nullptr;
    GRFX_ClassCopier copier = nullptr;
    {
        Registry& registry = TheRegistry();
        std::lock_guard<std::mutex> lock(registry.mutex);
        const ClassRow* row = registry.Find(name);
        if (row == nullptr)
            return gPlaceholder;
        factory = row->factory;
        copier = row->copier;
    }
    // The object is made outside the lock: constructors may consult the registry themselves.
    if (mode == 0)
        return factory != nullptr ? static_cast<void*>(factory(globalData)) : gPlaceholder;
    if (mode == 1 && copier != nullptr && object != nullptr && other != nullptr)
        copier(object, other);
    return gPlaceholder;
}

void* GetClassData(GR_UIGlobalData* globalData, const char* name, int mode, GRFX_SerializingClass* object,
                   const GRFX_SerializingClass* other) {
    if (globalData == nullptr)
        return _GetClassData(nullptr, name, mode, object, other);
    struct CreationFlag {
        GR_UIGlobalData* data;
        explicit CreationFlag(GR_UIGlobalData* d) : data(d) { data->creatingObjects = 1; }
        ~CreationFlag() { data->creatingObjects = 0; }
    } flag(globalData);
    return _GetClassData(globalData, name, mode, object, other);
}

void* GetClassData(GR_UIGlobalData* globalData, const char* name, int mode) {
    return GetClassData(globalData, name, mode, nullptr, nullptr);
}

GRFX_SerializingClass* GRFX_CreateClass(GR_UIGlobalData* globalData, const char* name) {
    void* created = GetClassData(globalData, name, 0);
    return created == gPlaceholder ? nullptr : static_cast<GRFX_SerializingClass*>(created);
}

GRFX_SerializingClass* GRFX_CreateFromRecord(GR_UIGlobalData* globalData, const char* in, const char* end,
                                             const char** next, GRFX_SerializingClass* parent) {
    std::size_t length = 0;
    if (GRFX_ReadRecordName(in, end, length) == nullptr)
        return nullptr;
    GRFX_SerializingClass* object = GRFX_CreateClass(globalData, in);
    if (object == nullptr) {
        GRFX_SetRecordError("unknown class", in, in);
        return nullptr;
    }
    if (!object->HasNamedRecord()) {
        GRFX_SetRecordError("class has no record of its own:", object->GetClassName(), in);
        delete object;
        return nullptr;
    }
    object->parent = parent;
    const char* behind = object->Deserialize(in, end);
    if (behind == nullptr) {
        delete object;
        return nullptr;
    }
    if (next != nullptr)
        *next = behind;
    return object;
}

GRFX_SerializingClass* GRFX_LoadObjectTree(GR_UIGlobalData* globalData, const void* bytes, std::size_t size,
                                           std::size_t* consumed, std::string* error) {
    const char* begin = static_cast<const char*>(bytes);
    GRFX_ClearRecordError();
    const char* next = nullptr;
    GRFX_SerializingClass* root = GRFX_CreateFromRecord(globalData, begin, begin + size, &next, nullptr);
    if (root == nullptr) {
        if (error != nullptr) {
            const char* at = nullptr;
            const char* what = GRFX_GetRecordError(&at);
            *error = what != nullptr ? what : "no record";
            if (at != nullptr && begin != nullptr)
                *error += " at byte " + std::to_string(at - begin);
        }
        GRFX_ClearRecordError();
        return nullptr;
    }
    root->DeserializePostOps();
    if (consumed != nullptr)
        *consumed = static_cast<std::size_t>(next - begin);
    return root;
}
