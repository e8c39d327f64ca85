// Small helpers for reading and building preset documents, shared by the preset handlers and the
// editor's preset operations.
#pragma once

#include <cstdint>

class GRFX_JsonItem;

namespace preset_json {

// The members of an object: a built keyed member holds them in one unkeyed object, a parsed one
// holds them itself.
const GRFX_JsonItem* ObjectOf(const GRFX_JsonItem* item);
// The member with the key of an object (either form); null when absent or not an object.
const GRFX_JsonItem* Member(const GRFX_JsonItem* object, const char* key);
bool IsFiniteNumber(const GRFX_JsonItem* item);

// A new item parsed from the text (owned by the caller).
GRFX_JsonItem* NewParsed(const char* text);
GRFX_JsonItem* NewNumber(double value);
// Gives the item a key and appends it to the object, which takes it.
void AddKeyed(GRFX_JsonItem* object, const char* key, GRFX_JsonItem* item);

// A decimal unique number: digits only, within 64 bits.
bool ParseUID(const char* text, std::uint64_t* uid);

} // namespace preset_json
