#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "framework/serialize/GR_UIGlobalData.h"

struct ContextMenuNative;

// One item of a native menu: a command, an action-less entry, a separator or a submenu.
struct ContextMenuItem {
    std::string title;
    bool separator = false;
    // Commands carry the action that reports their id to the menu's owner.
    bool hasAction = false;
    std::string action;
    std::string keyEquivalent;
    bool enabled = true;
    std::shared_ptr<ContextMenuNative> submenu; // shared with the submenu's own ContextMenu
};

// The native pop-up menu: its title and items in menu order.
struct ContextMenuNative {
    std::string title;
    std::deque<ContextMenuItem> items; // grows at the end only: item addresses stay valid
};

// The action every command item carries; whoever shows the menu maps it to HandleClickedID.
inline constexpr const char* kContextMenuCommandAction = "bounceMenuCommand:";

using ContextMenuCallback = void (*)(void* userData, int32_t id);

// One command of a menu: the id its item reports and what runs when it is chosen.
struct ContextMenuEntryInfo {
    int32_t id = 0;
    ContextMenuCallback callback = nullptr;
    void* userData = nullptr;
};

// A native pop-up menu with the table that maps each command's id to its callback. Showing the menu
// and reporting the chosen id are left to whoever hosts the editor; LaunchMenu does nothing.
class ContextMenu {
public:
    static constexpr std::size_t kTitleSize = 256;

    // The title is cut to 255 bytes (never inside a UTF-8 character); null is an empty title.
    explicit ContextMenu(const char* title);
    virtual ~ContextMenu() = default;
    ContextMenu(const ContextMenu&) = delete;
    ContextMenu& operator=(const ContextMenu&) = delete;

    // A command item at the end of the menu. Id 0 takes a fresh generated id (never 0). The two flags
    // have no effect.
    void AddEntry(int32_t id, const char* text, bool, bool, ContextMenuCallback callback, void* userData);
    // An item without action and without table record; the two pointers are not used.
    ContextMenuItem* AddEntryAction(const char* text, void*, void*);
    ContextMenuItem* AddSeparator();
    // An enabled item opening the submenu; the submenu's commands join this menu's table, in order, so
    // this menu dispatches them. A menu given itself adds nothing and answers null.
    ContextMenuItem* AddSubMenu(ContextMenu& submenu);

    void LaunchMenu(GR_UIGlobalData*) {}
    void LaunchMenuNil(GR_UIGlobalData*) {}

    // Runs the callback of the first record with the id; an unknown id or a record without callback
    // does nothing.
    virtual void HandleClickedID(int32_t id);

    const char* Title() const { return title; }
    int32_t ItemCount() const { return itemCount; }
    const ContextMenuNative& Native() const { return *native; }
    const std::vector<ContextMenuEntryInfo>& Entries() const { return entries; }

private:
    ContextMenuItem& InsertItem();

    std::shared_ptr<ContextMenuNative> native;
    int32_t itemCount = 0;
    char title[kTitleSize] = {};
    std::vector<ContextMenuEntryInfo> entries;
};

// The menu of a node box; it adds nothing to ContextMenu.
class GeneralNodeContextMenu : public ContextMenu {
public:
    using ContextMenu::ContextMenu;
};
