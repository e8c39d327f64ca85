// The context menu's record and its dispatch of chosen ids, and the menu of a box with a controls
// effect.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Quorvale_panel/AE/boxes/ContextMenu.h"
#include "Quorvale_panel/AE/boxes/NodeWithExternalControlsUI.h"
#include "Quorvale_panel/AE/core/KM_GlobalData.h"

namespace {

struct Log {
    std::vector<std::string> calls;
};

void Record(void* userData, int32_t id) {
    auto* entry = static_cast<std::pair<Log*, const char*>*>(userData);
    entry->first->calls.push_back(std::string(entry->second) + ":" + std::to_string(id));
}

TEST(ContextMenu, EntriesSeparatorsAndSubmenusAndTheirDispatch) {
    Log log;
    std::pair<Log*, const char*> a{&log, "a"}, b{&log, "b"}, sub{&log, "sub"};
    ContextMenu menu("Node");
    menu.AddEntry(7, "Seven", true, false, &Record, &a);
    menu.AddSeparator();
    menu.AddEntry(8, "Eight", false, true, &Record, &b);
    ContextMenuItem* plain = menu.AddEntryAction("Plain", nullptr, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->hasAction);

    ContextMenu submenu("More");
    submenu.AddEntry(20, "Twenty", false, false, &Record, &sub);
    submenu.AddEntry(21, "No callback", false, false, nullptr, nullptr);
    ContextMenuItem* subItem = menu.AddSubMenu(submenu);
    ASSERT_NE(subItem, nullptr);

    // Menu order: Seven, separator, Eight, Plain, More; the table only holds the commands.
    struct Item {
        const char* title;
        bool separator;
        bool action;
    };
    const Item items[] = {{"Seven", false, true},
                          {"", true, false},
                          {"Eight", false, true},
                          {"Plain", false, false},
                          {"More", false, false}};
    ASSERT_EQ(menu.ItemCount(), 5);
    ASSERT_EQ(menu.Native().items.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const ContextMenuItem& item = menu.Native().items[i];
        EXPECT_EQ(item.title, items[i].title);
        EXPECT_EQ(item.separator, items[i].separator);
        EXPECT_EQ(item.hasAction, items[i].action);
        EXPECT_EQ(item.action, item.hasAction ? "bounceMenuCommand:" : "");
    }
    EXPECT_EQ(menu.Native().items[4].submenu.get(), &submenu.Native());
    EXPECT_TRUE(menu.Native().items[4].enabled);
    EXPECT_EQ(menu.Native().title, "Node");

    // After the separator "Eight" sits at menu index 2 but at table position 1.
    const std::vector<int32_t> ids = {7, 8, 20, 21};
    ASSERT_EQ(menu.Entries().size(), ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(menu.Entries()[i].id, ids[i]) << i;

    // The parent dispatches the submenu's command; repeated ids run again; unknown ids and records
    // without callback run nothing.
    menu.HandleClickedID(8);
    menu.HandleClickedID(20);
    menu.HandleClickedID(8);
    menu.HandleClickedID(21);
    menu.HandleClickedID(99);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"b:8", "sub:20", "b:8"}));

    // A menu cannot open itself.
    EXPECT_EQ(menu.AddSubMenu(menu), nullptr);
    EXPECT_EQ(menu.ItemCount(), 5);
}

TEST(ContextMenu, GeneratedIdsDifferAndTitlesAreCut) {
    ContextMenu menu(nullptr);
    EXPECT_STREQ(menu.Title(), "");
    menu.AddEntry(0, "One", false, false, nullptr, nullptr);
    menu.AddEntry(0, "Two", false, false, nullptr, nullptr);
    ASSERT_EQ(menu.Entries().size(), 2u);
    EXPECT_NE(menu.Entries()[0].id, 0);
    EXPECT_NE(menu.Entries()[1].id, 0);
    EXPECT_NE(menu.Entries()[0].id, menu.Entries()[1].id);

    // 254 ASCII bytes and a two-byte character: cut before the character, not inside it.
    const std::string longTitle = std::string(254, 'x') + "\xC3\xA9" + "tail";
    ContextMenu cut(longTitle.c_str());
    EXPECT_EQ(std::string(cut.Title()), std::string(254, 'x'));
    EXPECT_EQ(cut.Native().title, std::string(254, 'x'));
}

TEST(ContextMenu, ARightClickOnAControlsBoxBuildsTheEmptySwitchesMenu) {
    QuorvaleGlobalData data;
    NodeWithExternalControlsUI box(&data);
    const std::unique_ptr<ContextMenu> menu = box.BuildContextMenu();
    ASSERT_NE(dynamic_cast<GeneralNodeContextMenu*>(menu.get()), nullptr);
    EXPECT_STREQ(menu->Title(), "Switches");
    EXPECT_EQ(menu->ItemCount(), 0);
    EXPECT_TRUE(menu->Entries().empty());

    // The click only lets go of the current element.
    data.currentElement = &box;
    const GR_Rect before = box.rect;
    box.MouseRightClick();
    EXPECT_EQ(data.currentElement, nullptr);
    EXPECT_EQ(box.rect, before);
    EXPECT_EQ(data.eventData.eventResult, 0u);
}

} // namespace
