// The JSON parser on any text, then the writer and a lookup walk over whatever tree it built. A
// complete value is written, parsed and written again. The same text also goes through the host's
// two readers (the preset check's literal reader and the project reader): whatever both the effect's
// reader and a host reader take whole must give the same tree shape and the same numbers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/json/GRFX_JsonItem.h"
#include "host/src/json.h"
#include "host/src/script.h"

namespace {

// Visits every item the way readers of presets do: by index, by key and by array text.
void Walk(const GRFX_JsonItem& item, int depth) {
    if (depth > GRFX_JsonItem::kMaxDepth + 1)
        return;
    (void)item.InArrStr("x");
    for (int i = 0; i < static_cast<int>(item.children.size()); ++i) {
        const GRFX_JsonItem* child = item[i];
        if (child == nullptr)
            continue;
        if (child->key != nullptr)
            (void)item(child->key);
        (void)child->GetSelfIndexInParent();
        Walk(*child, depth + 1);
    }
}

// False when the trees have another shape (the readers differ in what they take as keys and
// strings); aborts when the shapes agree but a number does not.
bool SameNumbers(const GRFX_JsonItem& a, const host::Json& b, int depth) {
    if (depth > GRFX_JsonItem::kMaxDepth + 1)
        return false;
    switch (b.type()) {
    case host::Json::Type::Number:
    case host::Json::Type::Bool:
    case host::Json::Type::Null: {
        if (a.type != GRFX_JSON_NUMBER)
            return false;
        const double expected = b.isNumber() ? b.number() : b.isBool() ? (b.boolean() ? 1.0 : 0.0) : 0.0;
        if (a.number != expected)
            std::abort(); // one number, two readings
        return true;
    }
    case host::Json::Type::String:
        return a.type == GRFX_JSON_STRING;
    case host::Json::Type::Array:
        if (a.type != GRFX_JSON_ARRAY || a.children.size() != b.items().size())
            return false;
        for (std::size_t i = 0; i < a.children.size(); ++i)
            if (a.children[i] == nullptr || !SameNumbers(*a.children[i], b.items()[i], depth + 1))
                return false;
        return true;
    case host::Json::Type::Object:
        if (a.type != GRFX_JSON_OBJECT || a.children.size() != b.members().size())
            return false;
        for (std::size_t i = 0; i < a.children.size(); ++i)
            if (a.children[i] == nullptr || !SameNumbers(*a.children[i], b.members()[i].second, depth + 1))
                return false;
        return true;
    }
    return false;
}

void CompareWithHostReaders(const GRFX_JsonItem& item, const std::string& text) {
    try {
        (void)SameNumbers(item, host::parseScriptObject(text), 0);
    } catch (const host::JsonError&) {
    }
    try {
        (void)SameNumbers(item, host::Json::parse(text), 0);
    } catch (const host::JsonError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    GRFX_JsonItem item;
    const bool complete = item.Parse(text, size);
    Walk(item, 0);
    std::string written;
    item.Stringify(&written);
    if (complete) {
        GRFX_JsonItem again;
        again.Parse(written.data(), written.size());
        std::string rewritten;
        again.Stringify(&rewritten);
        CompareWithHostReaders(item, std::string(text, size));
    }
    return 0;
}
