#pragma once

#include <cstddef>

#include "framework/memory/GR_MemManagedClass.h"

// Root of every saved object. A saved record begins with the object's class name and a NUL, from
// which the class registry re-creates the object; writers return the position behind what they wrote
// and readers the position behind what they read, so records chain inside one buffer.
//
// Readers take the end of the bytes: they check every length and count against what remains and
// return null when the record is damaged or truncated (GRFX_GetRecordError tells why), never reading
// past the end.
//
// The stored name is GetClassName(): by default the most derived class's run-time type name with its
// leading length skipped, which is the plain class name for classes at namespace scope. Classes inside
// a namespace override GetClassName with the name they register.
class GRFX_SerializingClass : public GR_MemManagedClass {
public:
    explicit GRFX_SerializingClass(GRFX_SerializingClass* parentObject = nullptr) noexcept
        : parent(parentObject) {}
    GRFX_SerializingClass(const GRFX_SerializingClass&) = delete;
    GRFX_SerializingClass& operator=(const GRFX_SerializingClass&) = delete;
    virtual ~GRFX_SerializingClass() = default;

    virtual const char* GetClassName() const;
    virtual void SerializePreOps() {}
    virtual void SerializePostOps() {}
    // Bytes that Serialize writes: the class name and its NUL.
    virtual std::size_t SerializeGetSize();
    virtual char* Serialize(char* out);
    // Skips the class name after checking that the record carries this object's name.
    virtual const char* Deserialize(const char* in, const char* end);
    virtual void DeserializePostOps() {}
    virtual void SerializePostOpsDistributed() { SerializePostOps(); }
    virtual std::size_t SerializeGetSizeDistributed() { return SerializeGetSize(); }
    virtual char* SerializeDistributed(char* out) { return Serialize(out); }
    virtual const char* DeserializeDistributed(const char* in, const char* end) {
        return Deserialize(in, end);
    }
    virtual void DeserializePostOpsDistributed() { DeserializePostOps(); }
    // True for objects that store themselves elsewhere (their parent's distributed record skips them).
    virtual bool IsStoredExternally() const { return false; }
    // False for a class whose record does not begin with its class name: it is written and read only
    // inside its holder's record, and a record that names it cannot be loaded.
    virtual bool HasNamedRecord() const { return true; }

    // The owning saved object; null for a root.
    GRFX_SerializingClass* parent = nullptr;
};

// The text behind the leading decimal digits of a run-time type name; nothing is deciphered.
const char* DecryptClassName(const char* name);
