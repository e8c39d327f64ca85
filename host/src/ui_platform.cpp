// The platform suite: the current input state, the pointer cursor and pop-up menus as host records.
#include "host/src/drawbot.h"
#include "host/src/host.h"
#include "host/src/host_lock.h"

#include <cstring>
#include <mutex>

namespace host {
namespace {

// Holds one shared set of input, cursor and menu state and offers it to effects as a table of
// suite functions. Those functions check their arguments, work under g_mutex and, apart from the
// two getters, note each successful call with the current host. On the host's side,
// setInputPointer, setInputEvent and setKeyDown write what plGetInput returns, and queued answers
// decide what plPopUpMenu reports. Registering the suite resets all of this state, so anything set
// up earlier is lost.
constexpr A_Err kBad = PF_Err_BAD_CALLBACK_PARAM;

// Recursive because note calls into the host while the lock is held, and the same thread may then
// enter again.
std::recursive_mutex g_mutex;
QRV_InputState g_input{};
CursorState g_cursor;
MenuState g_menus;

// Without a current host nothing is noted, but the caller's state change still stands.
void note(const std::string& name, const std::string& args = "") {
    if (Host* h = Host::current())
        h->record(name, args);
}

A_Err plGetInput(QRV_InputState* out) {
    if (!out)
        return kBad;
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    *out = g_input;
    return 0;
}

A_Err plNewCursor(A_long w, A_long h, const A_u_char* argb, A_long hx, A_long hy, QRV_CursorID* id) {
    // The size limits keep the copy below to at most 1024 * 1024 * 4 = 4194304 bytes.
    if (!id || w <= 0 || h <= 0 || w > 1024 || h > 1024 || !argb)
        return kBad;
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    CursorImage img;
    img.width = w, img.height = h, img.hot_x = hx, img.hot_y = hy;
    // Copies tightly packed rows of four bytes per pixel, so 16 by 16 reads 1024 bytes and the
    // caller may free its buffer afterwards.
    img.argb.assign(argb, argb + size_t(w) * size_t(h) * 4);
    *id = g_cursor.next_id++;
    g_cursor.custom[*id] = std::move(img);
    note("QRV_NewCursor",
         std::to_string(w) + "," + std::to_string(h) + "," + std::to_string(hx) + "," + std::to_string(hy));
    return 0;
}

A_Err plDisposeCursor(QRV_CursorID id) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    if (!g_cursor.custom.erase(id))
        return kBad;
    // Falls back to the arrow so that the current cursor does not name an erased image.
    if (g_cursor.current == id)
        g_cursor.current = QRV_Cursor_ARROW;
    note("QRV_DisposeCursor", std::to_string(id));
    return 0;
}

A_Err plSetCursor(QRV_CursorID id) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    if (id != QRV_Cursor_ARROW && id != QRV_Cursor_CROSSHAIR && !g_cursor.custom.count(id))
        return kBad;
    g_cursor.current = id;
    note("QRV_SetCursor", std::to_string(id));
    return 0;
}

A_Err plGetCursor(QRV_CursorID* id) {
    if (!id)
        return kBad;
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    *id = g_cursor.current;
    return 0;
}

A_Err plHide() {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    ++g_cursor.hide_count;
    note("QRV_HideCursor");
    return 0;
}

A_Err plUnhide() {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    // An unhide without a matching hide leaves the count at zero and still succeeds.
    if (g_cursor.hide_count > 0)
        --g_cursor.hide_count;
    note("QRV_UnhideCursor");
    return 0;
}

A_Err plPopUpMenu(const A_char* title, const A_char* const* items, A_long count, A_long* chosen) {
    if (!chosen || count < 0 || count > 256 || (count > 0 && !items))
        return kBad;
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    MenuRecord menu;
    menu.title = title ? title : "";
    for (A_long i = 0; i < count; ++i)
        menu.items.emplace_back(items[i] ? items[i] : "");
    // Each menu uses up one queued answer, even one out of range: with 3 items an answer of 5 is
    // dropped and the record keeps its default choice, as it does when the queue is empty.
    if (!g_menus.answers.empty()) {
        const int answer = g_menus.answers.front();
        g_menus.answers.pop_front();
        if (answer >= 0 && answer < count)
            menu.chosen = answer;
    }
    *chosen = menu.chosen;
    // Has to come before the move below, which empties the title.
    note("QRV_PopUpMenu", menu.title + "," + std::to_string(count) + "," + std::to_string(menu.chosen));
    g_menus.opened.push_back(std::move(menu));
    return 0;
}

// Filled by position, so the order must match the members of the suite struct.
const QRV_PlatformSuite1 kPlatform = {locked<plGetInput>,  locked<plNewCursor>, locked<plDisposeCursor>,
                                      locked<plSetCursor>, locked<plGetCursor>, locked<plHide>,
                                      locked<plUnhide>,    locked<plPopUpMenu>};

} // namespace

// Returns the live object without taking g_mutex. The reference survives resetUiPlatform, which
// assigns into the same object.
QRV_InputState& inputState() {
    return g_input;
}
CursorState& cursorState() {
    return g_cursor;
}
MenuState& menuState() {
    return g_menus;
}

void resetUiPlatform() {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    g_input = QRV_InputState{};
    g_cursor = CursorState{};
    g_menus = MenuState{};
}

void setKeyDown(int key, bool down) {
    if (key < 0 || key >= 128)
        return;
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    // One bit per key, eight keys to a byte: key 10 is bit 2 (mask 0x04) of byte 1.
    const auto bit = A_u_char(1u << (key % 8));
    if (down)
        g_input.key_map[key / 8] |= bit;
    else
        g_input.key_map[key / 8] &= A_u_char(~bit);
}

void setInputPointer(int x, int y, int buttons) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    g_input.location = PF_Point{x, y};
    if (buttons >= 0)
        g_input.buttons = buttons;
}

void setInputEvent(int clickCount, int character) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    g_input.click_count = clickCount;
    g_input.character = character;
}

void registerUiPlatformSuite(std::map<std::pair<std::string, int32_t>, const void*>& t) {
    resetUiPlatform();
    t[{kQRVPlatformSuite, kQRVPlatformSuiteVersion1}] = &kPlatform;
}

} // namespace host
