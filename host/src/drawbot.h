// DRAWBOT over Cairo: the drawing the host gives a custom UI during a draw event lands on a Cairo
// ARGB32 image surface (a canvas) that tests read pixel by pixel and write as PNG. A canvas bound to
// a UI context is what PF_GetDrawingReference answers for that context. Besides the drawing, the host
// keeps the platform records of the custom UI: the current input state, the pointer cursor and pop-up
// menus.
#pragma once

#include "host/include/AE_Drawbot.h"
#include "host/include/AE_Effect.h"
#include "host/include/QRV_PlatformSuite.h"

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace host {

class Host;
struct EffectInstance;

// One drawing area. Owns its Cairo surface; its drawing reference stays valid while it lives.
class DrawbotCanvas {
public:
    DrawbotCanvas(int width, int height);
    ~DrawbotCanvas();
    DrawbotCanvas(const DrawbotCanvas&) = delete;
    DrawbotCanvas& operator=(const DrawbotCanvas&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    DRAWBOT_DrawRef ref() const;
    cairo_surface_t* surface() const { return surface_; }

    // Fills the whole area with a straight colour (0..1 each).
    void clear(float r, float g, float b, float a);
    // Copies the whole of another canvas onto this one with its top-left corner at (x, y); what falls
    // outside this canvas is cut off.
    void paste(const DrawbotCanvas& from, int x, int y);
    // Draws one line of UTF-8 text in the face the plug-ins' text gets, left edge at x, baseline at y,
    // in a straight colour (0..1 each).
    void text(double x, double baseline, const std::string& utf8, double size,
              const std::array<float, 4>& rgba, bool bold = false);
    // How far `text` reaches to the right of the x it is drawn at (its ink, not its advance).
    static double textRight(const std::string& utf8, double size, bool bold = false);
    // Pixel as straight 8-bit {r, g, b, a}; out of bounds gives zeros.
    std::array<uint8_t, 4> pixel(int x, int y) const;
    // Writes an 8-bit RGBA PNG; false with a reason on failure.
    bool writePng(const std::string& path, std::string* error = nullptr) const;

private:
    int width_, height_;
    cairo_surface_t* surface_;
    void* state_; // the drawing context and its state stack
};

// Binds a canvas to a UI context (null unbinds): PF_GetDrawingReference(context) then answers the
// canvas's drawing reference; without one it answers 516.
void bindDrawingCanvas(PF_ContextH context, DrawbotCanvas* canvas);
DrawbotCanvas* boundCanvas(PF_ContextH context);

// Sends one DRAW event to the instance with the canvas bound to the event's context for its length.
PF_Err sendDrawEvent(Host& host, EffectInstance& e, PF_EventExtra& event, DrawbotCanvas& canvas);

// DRAWBOT objects (pens, brushes, fonts, images, paths) the plug-ins made and did not release.
size_t liveDrawbotObjects();
// Frees them; returns how many there were.
size_t releaseDrawbotObjects();

// ---- Platform records ----
// A custom cursor as the plug-in made it.
struct CursorImage {
    int width = 0, height = 0, hot_x = 0, hot_y = 0;
    std::vector<uint8_t> argb;
};
struct CursorState {
    QRV_CursorID current = QRV_Cursor_ARROW;
    int hide_count = 0;
    std::map<QRV_CursorID, CursorImage> custom;
    QRV_CursorID next_id = QRV_Cursor_FIRST_CUSTOM;
    bool shown() const { return hide_count <= 0; }
};
// A pop-up menu as the plug-in opened it, and the choice it got.
struct MenuRecord {
    std::string title;
    std::vector<std::string> items;
    int chosen = -1;
};
struct MenuState {
    std::vector<MenuRecord> opened;
    std::deque<int> answers; // item indices, taken one per menu; empty = dismissed
};
// The records of the process; reset when a host is made.
QRV_InputState& inputState();
CursorState& cursorState();
MenuState& menuState();
void resetUiPlatform();
// Sets or clears one key of the input state's key map.
void setKeyDown(int key, bool down);
// Changes the input state under its lock (a plug-in's sampling thread may read it meanwhile): the
// pointer with the buttons held (buttons < 0 keeps them), or the latest click count and character.
void setInputPointer(int x, int y, int buttons = -1);
void setInputEvent(int clickCount, int character);

// Registers the platform suite over the records above and resets them.
void registerUiPlatformSuite(std::map<std::pair<std::string, int32_t>, const void*>& table);

// Registers the DRAWBOT suites, the custom-UI suite that hands out drawing references and the
// platform suite; called after the PF suites so that its custom-UI suite is the one served.
void registerDrawbotSuites(std::map<std::pair<std::string, int32_t>, const void*>& table);

} // namespace host
