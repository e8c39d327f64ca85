#include "framework/json/GRFX_JsonAccess.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include "framework/json/GRFX_JsonItem.h"

namespace grfx_json {

// ---- Objects and members ----

const GRFX_JsonItem* ObjectOf(const GRFX_JsonItem* item) {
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

const GRFX_JsonItem* ExactMember(const GRFX_JsonItem* object, const char* key) {
    if (object == nullptr)
        return nullptr;
    for (const GRFX_JsonItem* child : object->children)
        if (child != nullptr && child->key != nullptr && std::strcmp(child->key, key) == 0)
            return child;
    return nullptr;
}

// ---- Types ----

bool IsNumber(const GRFX_JsonItem* item) {
    return item != nullptr && item->type == GRFX_JSON_NUMBER;
}

bool IsFiniteNumber(const GRFX_JsonItem* item) {
    return IsNumber(item) && std::isfinite(item->number);
}

bool IsText(const GRFX_JsonItem* item) {
    return item != nullptr && item->type == GRFX_JSON_STRING && item->text != nullptr;
}

bool IsArray(const GRFX_JsonItem* item) {
    return item != nullptr && item->type == GRFX_JSON_ARRAY;
}

bool IsObject(const GRFX_JsonItem* item) {
    return item != nullptr && item->type == GRFX_JSON_OBJECT;
}

bool HasKind(const GRFX_JsonItem* item, Kind kind) {
    switch (kind) {
    case Kind::kNumber:
        return IsNumber(item);
    case Kind::kInt32:
        return IsNumber(item) && item->number >= std::numeric_limits<std::int32_t>::min() &&
               item->number <= std::numeric_limits<std::int32_t>::max();
    case Kind::kText:
        return IsText(item);
    case Kind::kArray:
        return IsArray(item);
    case Kind::kObject:
        return IsObject(item);
    }
    return false;
}

// ---- Values ----

const char* TextOf(const GRFX_JsonItem* item) {
    return item->text != nullptr ? item->text : "";
}

bool NumberOf(const GRFX_JsonItem* item, double* value) {
    if (!IsFiniteNumber(item))
        return false;
    *value = item->number;
    return true;
}

bool NumberMember(const GRFX_JsonItem* object, const char* key, double* value) {
    return NumberOf(Member(object, key), value);
}

bool MemberSet(const GRFX_JsonItem* object, const char* key) {
    const GRFX_JsonItem* item = Member(object, key);
    return IsNumber(item) && item->number != 0;
}

std::string TextMember(const GRFX_JsonItem* object, const char* key, const char* fallback) {
    const GRFX_JsonItem* item = Member(object, key);
    if (item == nullptr || item->type != GRFX_JSON_STRING)
        return fallback;
    return item->text != nullptr ? std::string(item->text) : std::string();
}

const GRFX_JsonItem* ArrayMember(const GRFX_JsonItem* object, const char* key) {
    const GRFX_JsonItem* item = Member(object, key);
    if (item != nullptr && item->type != GRFX_JSON_ARRAY) {
        std::fprintf(stderr, "Quorvale: preset member \"%s\" is no array; it is skipped\n", key);
        return nullptr;
    }
    return item;
}

bool ParseUID(const char* text, std::uint64_t* uid) {
    if (text == nullptr || *text == '\0')
        return false;
    std::uint64_t value = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9')
            return false;
        const std::uint64_t digit = static_cast<std::uint64_t>(*c - '0');
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    *uid = value;
    return true;
}

// ---- Building ----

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
    std::unique_ptr<GRFX_JsonItem> owned(item);
    GRFX_JsonItem::AllocateAndCopyStr(&owned->key, owned->keyMem, key);
    object->AddItem(owned.release());
}

void AddPairOfNumbers(GRFX_JsonItem* object, const char* key, double a, double b) {
    object->AddPairArray(key);
    GRFX_JsonItem* array = object->children.back();
    array->AddItem(NewNumber(a));
    array->AddItem(NewNumber(b));
}

} // namespace grfx_json
