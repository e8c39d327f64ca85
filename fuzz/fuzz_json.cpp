// The JSON parser on any text, then the writer and a lookup walk over whatever tree it built. A
// complete value is written, parsed and written again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/json/GRFX_JsonItem.h"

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
    }
    return 0;
}
