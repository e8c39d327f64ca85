#include "Quorvale_panel/AE/boxes/ContextMenu.h"

#include <cstring>

#include "framework/uid/GR_UID.h"

namespace {

// The length of `text` cut to `limit` bytes without splitting a UTF-8 sequence.
std::size_t CutLength(const char* text, std::size_t limit) {
    std::size_t n = strnlen(text, limit + 1);
    if (n <= limit)
        return n;
    n = limit;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

} // namespace

ContextMenu::ContextMenu(const char* title_) : native(std::make_shared<ContextMenuNative>()) {
    const char* text = title_ != nullptr ? title_ : "";
    std::memcpy(title, text, CutLength(text, kTitleSize - 1));
    native->title = title;
}

ContextMenuItem& ContextMenu::InsertItem() {
    // Items always go in at index itemCount, which is the end of the menu.
    ContextMenuItem& item = native->items.emplace_back();
    ++itemCount;
    return item;
}

void ContextMenu::AddEntry(int32_t id, const char* text, bool, bool, ContextMenuCallback callback,
                           void* userData) {
    while (id == 0)
        id = static_cast<int32_t>(GR_GenerateUID32());
    ContextMenuItem& item = InsertItem();
    item.title = text != nullptr ? text : "";
    item.hasAction = true;
    item.action = kContextMenuCommandAction;
    entries.push_back({id, callback, userData});
}

ContextMenuItem* ContextMenu::AddEntryAction(const char* text, void*, void*) {
    ContextMenuItem& item = InsertItem();
    item.title = text != nullptr ? text : "";
    return &item;
}

ContextMenuItem* ContextMenu::AddSeparator() {
    ContextMenuItem& item = InsertItem();
    item.separator = true;
    return &item;
}

ContextMenuItem* ContextMenu::AddSubMenu(ContextMenu& submenu) {
    // A menu cannot open itself: it would own itself and never be freed.
    if (&submenu == this)
        return nullptr;
    const std::vector<ContextMenuEntryInfo>& records = submenu.entries;
    ContextMenuItem& item = InsertItem();
    item.title = submenu.title;
    item.submenu = submenu.native;
    item.enabled = true;
    entries.insert(entries.end(), records.begin(), records.end());
    return &item;
}

void ContextMenu::HandleClickedID(int32_t id) {
    for (const ContextMenuEntryInfo& entry : entries)
        if (entry.id == id) {
            // Copied: the callback may add to this menu.
            const ContextMenuEntryInfo chosen = entry;
            if (chosen.callback != nullptr)
                chosen.callback(chosen.userData, chosen.id);
            return;
        }
}
