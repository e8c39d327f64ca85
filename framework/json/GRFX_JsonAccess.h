// Reading and building JSON documents (presets, node data): members of either object form, values
// by type, and new items keyed into objects. One set, used by every reader of such documents.
#pragma once

#include <cstdint>
#include <string>

class GRFX_JsonItem;

namespace grfx_json {

// ---- Objects and members ----

// The members of an object: a built keyed member holds them in one unkeyed object, a parsed one
// holds them itself.
const GRFX_JsonItem* ObjectOf(const GRFX_JsonItem* item);
// The member with the key of an object (either form); null when absent or not an object.
const GRFX_JsonItem* Member(const GRFX_JsonItem* object, const char* key);
// The first child with exactly the key (no path walking: keys may hold dots); null when none.
const GRFX_JsonItem* ExactMember(const GRFX_JsonItem* object, const char* key);

// ---- Types ----

bool IsNumber(const GRFX_JsonItem* item);
bool IsFiniteNumber(const GRFX_JsonItem* item);
// A string with its text.
bool IsText(const GRFX_JsonItem* item);
bool IsArray(const GRFX_JsonItem* item);
bool IsObject(const GRFX_JsonItem* item);

// What a document check asks of a value. kInt32: a number in the 32-bit signed range.
enum class Kind { kNumber, kInt32, kText, kArray, kObject };
bool HasKind(const GRFX_JsonItem* item, Kind kind);

// ---- Values ----

// The item's text; "" when it has none.
const char* TextOf(const GRFX_JsonItem* item);
// A finite number into `value`; false (and `value` untouched) for anything else.
bool NumberOf(const GRFX_JsonItem* item, double* value);
bool NumberMember(const GRFX_JsonItem* object, const char* key, double* value);
// A number member present and not 0.
bool MemberSet(const GRFX_JsonItem* object, const char* key);
// The member's text; `fallback` when it is missing or no string (a string without text gives "").
std::string TextMember(const GRFX_JsonItem* object, const char* key, const char* fallback);
// The member when it is an array; one of another type is reported on stderr and read as missing.
const GRFX_JsonItem* ArrayMember(const GRFX_JsonItem* object, const char* key);

// A decimal unique number: digits only, within 64 bits.
bool ParseUID(const char* text, std::uint64_t* uid);

// ---- Building ----

// A new item parsed from the text (owned by the caller).
GRFX_JsonItem* NewParsed(const char* text);
GRFX_JsonItem* NewNumber(double value);
// Gives the item a key and appends it to the object, which takes it.
void AddKeyed(GRFX_JsonItem* object, const char* key, GRFX_JsonItem* item);
// Appends the array [a, b] under the key.
void AddPairOfNumbers(GRFX_JsonItem* object, const char* key, double a, double b);

} // namespace grfx_json
