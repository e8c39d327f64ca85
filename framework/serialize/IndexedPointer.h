#pragma once

#include <cstdint>

#include "framework/serialize/GRFX_SerializingClass.h"

class BasicDataFacilities;

// A stored reference to another object of the same tree: written as the target's 64-bit UID (no
// class name), read back as that UID and resolved by DeserializePostOps against the topmost object
// of the tree, once the whole tree has been read.
//
// The target knows every record that refers to it (SetTarget keeps its list), so that it can release
// them all when it dies, whether or not it refers back.
class IndexedPointer : public GRFX_SerializingClass {
public:
    explicit IndexedPointer(GRFX_SerializingClass* holder = nullptr,
                            BasicDataFacilities* targetObject = nullptr);
    ~IndexedPointer() override;

    // Refers to `object` (null: to nothing). The only way to change `target`.
    void SetTarget(BasicDataFacilities* object);

    std::size_t SerializeGetSize() override { return sizeof(std::uint64_t); }
    // The target's UID; the stored UID while no target is set.
    char* Serialize(char* out) override;
    const char* Deserialize(const char* in, const char* end) override;
    void DeserializePostOps() override;
    void SerializePostOps() override {}
    bool HasNamedRecord() const override { return false; }

    std::uint64_t storedUID = 0;
    BasicDataFacilities* target = nullptr; // read only: set with SetTarget
};
