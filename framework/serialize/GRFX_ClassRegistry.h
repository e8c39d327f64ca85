#pragma once

#include <cstddef>
#include <string>

#include "framework/serialize/GRFX_SerializingClass.h"

class GR_UIGlobalData;

// The class registry turns a stored class name into a new object. Its table has a fixed search
// order: the saved-object classes, the UI element classes, the connector and link classes and then
// every node kind followed by its box class. The layers that define those classes fill their rows
// with GRFX_RegisterClass (before anything is loaded); names outside the fixed table are appended
// behind it in registration order.
//
// Modes of _GetClassData: 0 creates a new object of the named class with the caller's global data;
// 1 copies the stored fields of `other` into `object` (both of that class). Every other outcome,
// including an unknown name, returns the placeholder: a non-null address that is no object.

using GRFX_ClassFactory = GRFX_SerializingClass* (*)(GR_UIGlobalData* globalData);
using GRFX_ClassCopier = void (*)(GRFX_SerializingClass* object, const GRFX_SerializingClass* other);

template <class T> GRFX_SerializingClass* GRFX_MakeClass(GR_UIGlobalData* globalData) {
    return new T(globalData);
}

// Fills the row of `name` (or appends one) with its factory and optional copier. Returns false for
// an empty name.
bool GRFX_RegisterClass(const char* name, GRFX_ClassFactory factory, GRFX_ClassCopier copier = nullptr);
// Empties the row of `name` again (the fixed rows keep their place).
void GRFX_UnregisterClass(const char* name);
// Whether `name` is a row of the table that can create objects.
bool GRFX_IsClassRegistered(const char* name);

// The registry's placeholder block.
void* GRFX_ClassRegistryPlaceholder();

void* _GetClassData(GR_UIGlobalData* globalData, const char* name, int mode, GRFX_SerializingClass* object,
                    const GRFX_SerializingClass* other);
// Sets the global data's object-creation flag around the lookup when a global data is given.
void* GetClassData(GR_UIGlobalData* globalData, const char* name, int mode, GRFX_SerializingClass* object,
                   const GRFX_SerializingClass* other);
void* GetClassData(GR_UIGlobalData* globalData, const char* name, int mode);

// Mode 0 with a typed answer: the new object, or null when the name is not registered.
GRFX_SerializingClass* GRFX_CreateClass(GR_UIGlobalData* globalData, const char* name);

// Reads one object record at `in`: its class name chooses the class, the new object (parent set to
// `parent`) reads its own record. Returns the object and the position behind its record in `*next`;
// null when the name is unknown, names a class without a named record of its own (IndexedPointer),
// or the record is damaged or truncated (nothing is leaked).
GRFX_SerializingClass* GRFX_CreateFromRecord(GR_UIGlobalData* globalData, const char* in, const char* end,
                                             const char** next, GRFX_SerializingClass* parent = nullptr);

// A whole saved tree from `size` bytes: the root record is read as above and DeserializePostOps then
// resolves references across the complete tree. On failure returns null and, when `error` is given,
// a text naming the cause and its byte offset.
GRFX_SerializingClass* GRFX_LoadObjectTree(GR_UIGlobalData* globalData, const void* bytes, std::size_t size,
                                           std::size_t* consumed = nullptr, std::string* error = nullptr);
