/*
 * Reads and builds preset JSON items and parses decimal ids. Member lookups pass through ObjectOf
 * first, so a caller can treat a parsed and a built member alike. New items start from parsed text
 * and belong to the caller until AddKeyed hands them to an object.
 */
#include "nodes/data_handlers/PresetJson.h"

#include <cmath>
#include <limits>
#include <memory>

#include "framework/json/GRFX_JsonItem.h"

namespace preset_json {

const GRFX_JsonItem* ObjectOf(const GRFX_JsonItem* item) {
    // Members of a parsed object carry keys, so a single unkeyed object child marks the built
    // form; anything else, null included, comes back unchanged.
    if (item != nullptr && item->type == GRFX_JSON_OBJECT && item->key != nullptr &&
        item->children.size() == 1 && item->children[0] != nullptr && item->children[0]->key == nullptr &&
        item->children[0]->type == GRFX_JSON_OBJECT)
        return item->children[0];
    return item;
}

const GRFX_JsonItem* Member(const GRFX_JsonItem* object, const char* key) {
    object = ObjectOf(object);
    return object != nullptr && object->type == GRFX_JSON_OBJECT ? (*object)(key) : nullptr;
}

bool IsFiniteNumber(const GRFX_JsonItem* item) {
    return item != nullptr && item->type == GRFX_JSON_NUMBER && std::isfinite(item->number);
}

GRFX_JsonItem* NewParsed(const char* text) {
    auto item = std::make_unique<GRFX_JsonItem>();
    item->Parse(text);
    return item.release();
}

GRFX_JsonItem* NewNumber(double value) {
    GRFX_JsonItem* item = NewParsed("0");
    item->number = value;
    return item;
}

void AddKeyed(GRFX_JsonItem* object, const char* key, GRFX_JsonItem* item) {
    // Holds the item so that an exception during the key copy frees it.
    std::unique_ptr<GRFX_JsonItem> owned(item);
    GRFX_JsonItem::AllocateAndCopyStr(&owned->key, owned->keyMem, key);
    object->AddItem(owned.release());
}

bool ParseUID(const char* text, std::uint64_t* uid) {
    if (text == nullptr || *text == '\0')
        return false;
    std::uint64_t value = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9')
            return false;
        const std::uint64_t digit = static_cast<std::uint64_t>(*c - '0');
        // Tested before multiplying, so nothing wraps: after 1844674407370955161 a 5 still fits
        // and a 6 is refused.
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    *uid = value;
    return true;
}

} // namespace preset_json
