#include "framework/ui_drawing/GRFX_Images.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "framework/files/io/checked_file.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "framework/ui_drawing/GR_PlatformGraphics.h"
#include "framework/ui_drawing/GR_PlatformInput.h"
#include "framework/ui_drawing/GR_UIDrawing.h"

namespace {

// Largest side of a port bitmap; larger requests are refused.
constexpr int kMaxSide = 16384;

bool SizeOk(long long w, long long h) {
    return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide;
}

uint8_t ToByte(float v) {
    if (!(v > 0.0f))
        return 0;
    return v >= 1.0f ? 255 : uint8_t(v * 255.0f);
}

// Releases a DRAWBOT object outside the event's suite handler; never throws.
void ReleaseDrawbotObject(const SPBasicSuite* basic, DRAWBOT_ObjectRef object) {
    if (object == nullptr || basic == nullptr || basic->AcquireSuite == nullptr)
        return;
    const void* suite = nullptr;
    if (basic->AcquireSuite(kDRAWBOT_SupplierSuite, kDRAWBOT_SupplierSuite_Version1, &suite) != 0 || !suite)
        return;
    static_cast<const DRAWBOT_SupplierSuite1*>(suite)->ReleaseObject(object);
    basic->ReleaseSuite(kDRAWBOT_SupplierSuite, kDRAWBOT_SupplierSuite_Version1);
}

void FreeHandle(GR_MemoryAccessInfo& info, PF_Handle& h) {
    if (h == nullptr)
        return;
    GRFX_UnlockHandle(&info, &h);
    GRFX_DisposeHandle(&info, &h);
    h = nullptr;
}

// A, R, G, B to B, G, R, A, pixel by pixel.
void Reverse(const uint8_t* src, uint8_t* dst, std::size_t pixels) {
    for (std::size_t i = 0; i < pixels * 4; i += 4) {
        dst[i] = src[i + 3];
        dst[i + 1] = src[i + 2];
        dst[i + 2] = src[i + 1];
        dst[i + 3] = src[i];
    }
}

// Bytes per pixel of a world from its row bytes: below 8 an 8-bit world, below 16 a 16-bit one, else
// float.
int WorldDepth(const PF_LayerDef& world) {
    if (world.width <= 0)
        return 0;
    const long long bpp = world.rowbytes / world.width;
    return bpp < 4 ? 0 : bpp < 8 ? 8 : bpp < 16 ? 16 : 32;
}

// One pixel of any depth as four floats A, R, G, B (white 1).
void ReadPixel(const PF_LayerDef& world, int depth, int x, int y, float out[4]) {
    const auto* row = static_cast<const uint8_t*>(world.data) + std::size_t(y) * std::size_t(world.rowbytes);
    if (depth == 8) {
        for (int c = 0; c < 4; ++c)
            out[c] = row[x * 4 + c] / 255.0f;
    } else if (depth == 16) {
        const auto* p = reinterpret_cast<const uint16_t*>(row) + x * 4;
        for (int c = 0; c < 4; ++c)
            out[c] = p[c] / 32768.0f;
    } else {
        const auto* p = reinterpret_cast<const float*>(row) + x * 4;
        for (int c = 0; c < 4; ++c)
            out[c] = p[c];
    }
}

struct FillJob {
    GRFX_GraphicPortBitmap* bitmap;
    const PF_LayerDef* world;
    int srcX, srcY, dstX, dstY, columns;
};

} // namespace

// ---- Image files ----

bool GetPicRefFromFile(const char* path, ImageVariables* vars, std::string* error) {
    *vars = ImageVariables{};
    std::FILE* f = path != nullptr ? qrv_io::fopenForReading(path, nullptr) : nullptr;
    if (f == nullptr) {
        if (error)
            *error = std::string(path ? path : "") + ": cannot be opened";
        return false;
    }
    std::fclose(f);
    vars->image = GR_DecodeImageFile(path, error);
    if (vars->image == nullptr)
        return false;
    vars->width = vars->image->width;
    vars->height = vars->image->height;
    return true;
}

void ReleaseFilePicRef(CGImage*& image) {
    delete image;
    image = nullptr;
}

GRFX_ImageFile::GRFX_ImageFile(const char* path) {
    GetPicRefFromFile(path, &vars, &error);
}

GRFX_ImageFile::~GRFX_ImageFile() {
    ReleaseFilePicRef(vars.image);
}

// ---- Platform bitmaps ----

GRFX_PlatformBitmap::GRFX_PlatformBitmap(UIeventData& event, int width, int height)
    : memoryAccess(event.memoryAccess) {
    GR_NewPlatformBitmap(&event, width, height, memory, &context);
}

GRFX_PlatformBitmap::~GRFX_PlatformBitmap() {
    FreeHandle(memoryAccess, memory);
    std::free(buffer);
    delete context;
}

// ---- Port bitmaps ----

GRFX_GraphicPortBitmap::~GRFX_GraphicPortBitmap() {
    ReleaseDrawbotObject(memoryAccess.basicSuite, drawbotImage);
    drawbotImage = nullptr;
    FreeHandle(memoryAccess, memory);
}

bool GRFX_GraphicPortBitmap::Allocate(UIeventData* event, int w, int h) {
    if (!SizeOk(w, h) || event == nullptr)
        return false;
    ReleaseDrawbotObject(memoryAccess.basicSuite, drawbotImage);
    drawbotImage = nullptr;
    FreeHandle(memoryAccess, memory);
    pixels_ = nullptr;
    memoryAccess = event->memoryAccess;
    width = w;
    height = h;
    PF_Handle handle = nullptr;
    GRFX_AllocateHandle(&memoryAccess, std::size_t(w) * std::size_t(h) * 4, &handle);
    if (handle == nullptr)
        return false;
    pixels_ = static_cast<uint8_t*>(GRFX_LockHandle(&memoryAccess, &handle));
    if (pixels_ == nullptr) {
        GRFX_DisposeHandle(&memoryAccess, &handle);
        return false;
    }
    memory = handle;
    return true;
}

bool GRFX_GraphicPortBitmap::MakeImage(UIeventData* event) {
    if (pixels_ == nullptr || event == nullptr || event->supplierSuite == nullptr ||
        event->supplier == nullptr)
        return false;
    DRAWBOT_ImageRef made = nullptr;
    if (event->supplierSuite->NewImageFromBuffer(event->supplier, width, height, width * 4,
                                                 kDRAWBOT_PixelLayout_32BGRA_Straight, pixels_, &made) != 0)
        return false;
    drawbotImage = made;
    return true;
}

void* GRFX_GraphicPortBitmap::CreateMemOnly(UIeventData* event, int w, int h) {
    return Allocate(event, w, h) ? pixels_ : nullptr;
}

bool GRFX_GraphicPortBitmap::CopyMemToNewBitmap(UIeventData* event, int w, int h, PF_Handle source) {
    if (source == nullptr || event == nullptr)
        return false;
    GR_MemoryAccessInfo access = event->memoryAccess;
    if (GRFX_GetHandleSize(&access, &source) < std::size_t(std::max(w, 0)) * std::size_t(std::max(h, 0)) * 4)
        return false; // the source holds fewer pixels than asked for
    if (!Allocate(event, w, h))
        return false;
    const auto* src = static_cast<const uint8_t*>(GRFX_LockHandle(&access, &source));
    if (src == nullptr)
        return false;
    Reverse(src, pixels_, std::size_t(w) * std::size_t(h));
    GRFX_UnlockHandle(&access, &source);
    return MakeImage(event);
}

bool GRFX_GraphicPortBitmap::CopyImageFromGRImage(UIeventData* event, GRFX_ImageFile& file) {
    if (!file.HasImage() || event == nullptr)
        return false;
    GRFX_PlatformBitmap temp(*event, file.vars.width, file.vars.height);
    if (temp.context == nullptr)
        return false;
    // Draw the picture through the record's platform context, as the platform draws images.
    CGContextRef previous = event->platformContext;
    GR_SetDrawingContext(*event, temp.context);
    const GR_Rect whole{0, 0, file.vars.height, file.vars.width};
    GR_DrawPlatformImage(event, whole, file.vars.image, true);
    GR_SetDrawingContext(*event, previous);
    if (!Allocate(event, file.vars.width, file.vars.height))
        return false;
    Reverse(temp.context->data, pixels_, std::size_t(width) * std::size_t(height));
    return MakeImage(event);
}

bool GRFX_GraphicPortBitmap::CreateObjectWithExistingMem(UIeventData* event) {
    return MakeImage(event);
}

void GRFX_GraphicPortBitmap::ReleaseObjectAndRetainMem(UIeventData* event) {
    ReleaseDrawbotObject(event != nullptr ? event->memoryAccess.basicSuite : memoryAccess.basicSuite,
                         drawbotImage);
    drawbotImage = nullptr;
}

void GRFX_GraphicPortBitmap::ClearBuffer() {
    if (pixels_ != nullptr)
        std::memset(pixels_, 0, std::size_t(width) * std::size_t(height) * 4);
}

A_Err PortBitmapFillWithWorldLine(void* refcon, A_long, A_long row, A_long) {
    auto* job = static_cast<FillJob*>(refcon);
    const PF_LayerDef& w = *job->world;
    const auto* src =
        reinterpret_cast<const float*>(static_cast<const uint8_t*>(w.data) +
                                       std::size_t(job->srcY + row) * std::size_t(w.rowbytes / 16) * 16) +
        std::size_t(job->srcX) * 4;
    uint8_t* dst =
        job->bitmap->Pixels() +
        (std::size_t(job->dstY + row) * std::size_t(job->bitmap->width) + std::size_t(job->dstX)) * 4;
    for (int i = 0; i < job->columns; ++i, src += 4, dst += 4) {
        dst[0] = ToByte(src[3]);
        dst[1] = ToByte(src[2]);
        dst[2] = ToByte(src[1]);
        dst[3] = ToByte(src[0]);
    }
    return 0;
}

bool GRFX_GraphicPortBitmap::FillWithWorld(const PF_LayerDef& world, int x, int y) {
    if (pixels_ == nullptr || world.data == nullptr || WorldDepth(world) != 32)
        return false;
    FillJob job{this, &world, std::max(-x, 0), std::max(-y, 0), std::max(x, 0), std::max(y, 0), 0};
    job.columns = std::min(world.width - job.srcX, width - job.dstX);
    const int rows = std::min(world.height - job.srcY, height - job.dstY);
    if (job.columns <= 0 || rows <= 0)
        return true;
    AEGP_SuiteHandler suites(memoryAccess.basicSuite);
    return suites.IterateSuite1()->AEGP_IterateGeneric(rows, &job, PortBitmapFillWithWorldLine) == 0;
}

// ---- From worlds and colours ----

GRFX_GraphicPortBitmap* CreatePortImageFromWorld(UIeventData& event, PF_LayerDef* world, int width,
                                                 int height) {
    if (world == nullptr || world->data == nullptr || !SizeOk(width, height) || event.inData == nullptr)
        return nullptr;
    AEGP_SuiteHandler suites(event.memoryAccess.basicSuite);
    PF_LayerDef scaled{};
    AEGP_WorldH temp = nullptr;
    const PF_LayerDef* source = world;
    // 1. A float copy at the wanted size unless the world has it already.
    if (world->width != width || world->height != height) {
        if (suites.AEGPWorldSuite3()->AEGP_New(0, AEGP_WorldType_32, width, height, &temp) != 0)
            return nullptr;
        if (suites.AEGPWorldSuite3()->AEGP_FillOutPFEffectWorld(temp, &scaled) != 0 ||
            event.inData->utils == nullptr ||
            event.inData->utils->copy(event.inData->effect_ref, world, &scaled, nullptr, nullptr) != 0) {
            suites.AEGPWorldSuite3()->AEGP_Dispose(temp);
            return nullptr;
        }
        source = &scaled;
    }
    // 2.-4. Pixels as DRAWBOT bytes; the world is read at its own depth.
    auto* bitmap = new GRFX_GraphicPortBitmap;
    const int depth = WorldDepth(*source);
    if (depth == 0 || bitmap->CreateMemOnly(&event, width, height) == nullptr) {
        delete bitmap;
        bitmap = nullptr;
    } else {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                float p[4];
                ReadPixel(*source, depth, x, y, p);
                uint8_t* d = bitmap->Pixels() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
                d[0] = ToByte(p[3]);
                d[1] = ToByte(p[2]);
                d[2] = ToByte(p[1]);
                d[3] = ToByte(p[0]);
            }
        bitmap->CreateObjectWithExistingMem(&event);
    }
    // 5.
    if (temp != nullptr)
        suites.AEGPWorldSuite3()->AEGP_Dispose(temp);
    return bitmap;
}

GRFX_GraphicPortBitmap* CreatePortImageFromColor(UIeventData& event, const GR_RGBA& colour, int width,
                                                 int height) {
    auto* bitmap = new GRFX_GraphicPortBitmap;
    if (bitmap->CreateMemOnly(&event, width, height) == nullptr) {
        delete bitmap;
        return nullptr;
    }
    // Each channel x 255, truncated; values outside 0..1 are held at the ends.
    const uint8_t bgra[4] = {ToByte(colour.blue), ToByte(colour.green), ToByte(colour.red),
                             ToByte(colour.alpha)};
    for (std::size_t i = 0; i < std::size_t(width) * std::size_t(height); ++i)
        std::memcpy(bitmap->Pixels() + i * 4, bgra, 4);
    bitmap->CreateObjectWithExistingMem(&event);
    return bitmap;
}

void GR_CopyImageFileToHostBitmap(UIeventData* event, AEGP_WorldH* world, GR_ColorDepth depth,
                                  GRFX_ImageFile* file) {
    if (event == nullptr || world == nullptr || file == nullptr || !file->HasImage())
        return;
    const int w = file->vars.width, h = file->vars.height;
    AEGP_WorldType type = depth == GR_ColorDepth8    ? AEGP_WorldType_8
                          : depth == GR_ColorDepth16 ? AEGP_WorldType_16
                          : depth == GR_ColorDepth32 ? AEGP_WorldType_32
                                                     : AEGP_WorldType_NONE;
    if (type == AEGP_WorldType_NONE)
        return;
    // 1. The picture drawn into a bitmap context.
    GRFX_PlatformBitmap bitmap(*event, w, h);
    if (bitmap.context == nullptr)
        return;
    GR_BlitImage(*bitmap.context, *file->vars.image, CGRect{0, 0, double(w), double(h)}, false);
    // 2. A world of the depth with every byte converted.
    AEGP_SuiteHandler suites(event->memoryAccess.basicSuite);
    AEGP_WorldSuite3* ws = suites.AEGPWorldSuite3();
    if (ws->AEGP_New(0, type, w, h, world) != 0)
        return;
    A_u_long rowBytes = 0;
    ws->AEGP_GetRowBytes(*world, &rowBytes);
    const uint8_t* src = bitmap.context->data;
    for (int y = 0; y < h; ++y) {
        const uint8_t* s = src + std::size_t(y) * std::size_t(w) * 4;
        if (type == AEGP_WorldType_8) {
            PF_Pixel8* base = nullptr;
            ws->AEGP_GetBaseAddr8(*world, &base);
            std::memcpy(reinterpret_cast<uint8_t*>(base) + std::size_t(y) * rowBytes, s, std::size_t(w) * 4);
        } else if (type == AEGP_WorldType_16) {
            PF_Pixel16* base = nullptr;
            ws->AEGP_GetBaseAddr16(*world, &base);
            auto* d =
                reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(base) + std::size_t(y) * rowBytes);
            for (int i = 0; i < w * 4; ++i)
                d[i] = uint16_t((unsigned(s[i]) * 32768u + 128u) / 255u);
        } else {
            PF_PixelFloat* base = nullptr;
            ws->AEGP_GetBaseAddr32(*world, &base);
            auto* d = reinterpret_cast<float*>(reinterpret_cast<uint8_t*>(base) + std::size_t(y) * rowBytes);
            for (int i = 0; i < w * 4; ++i)
                d[i] = float(s[i]) / 255.0f;
        }
    }
}

PF_Err GR_CreateWrapAndFillAEWorld(PF_InData* in_data, int type, long width, long height,
                                   const PF_PixelFloat* colour, AEGP_WorldH& world, PF_LayerDef& def) {
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    PF_Err err = suites.AEGPWorldSuite2()->AEGP_New(0, type, A_long(width), A_long(height), &world);
    if (err == PF_Err_NONE)
        err = suites.AEGPWorldSuite2()->AEGP_FillOutPFEffectWorld(world, &def);
    if (err != PF_Err_NONE || colour == nullptr)
        return err;
    if (type == AEGP_WorldType_8) {
        const PF_Pixel8 p{ToByte(colour->alpha), ToByte(colour->red), ToByte(colour->green),
                          ToByte(colour->blue)};
        return in_data->utils != nullptr ? in_data->utils->fill(in_data->effect_ref, &p, nullptr, &def)
                                         : PF_Err_BAD_CALLBACK_PARAM;
    }
    if (type == AEGP_WorldType_16) {
        auto c16 = [](float v) { return A_u_short(std::clamp(v, 0.0f, 1.0f) * 32768.0f); };
        const PF_Pixel16 p{c16(colour->alpha), c16(colour->red), c16(colour->green), c16(colour->blue)};
        err = suites.FillMatteSuite2()->fill16(in_data->effect_ref, &p, nullptr, &def);
    } else {
        err = suites.FillMatteSuite2()->fill_float(in_data->effect_ref, colour, nullptr, &def);
    }
    return err;
}

// ---- Platform images ----

GRFX_PlatformImage::GRFX_PlatformImage(int w, int h) : width(std::max(w, 0)), height(std::max(h, 0)) {
    picture.width = width;
    picture.height = height;
    picture.argb.assign(std::size_t(width) * std::size_t(height) * 4, 0);
}

PF_Err GRFX_PlatformImage::CopyFromAEWorld(const SPBasicSuite* basic, AEGP_WorldH& world) {
    AEGP_SuiteHandler suites(basic);
    PF_LayerDef def{};
    PF_Err err = suites.AEGPWorldSuite3()->AEGP_FillOutPFEffectWorld(world, &def);
    if (err == PF_Err_NONE)
        CopyFromAEWorld(basic, def);
    return err;
}

void GRFX_PlatformImage::CopyFromAEWorld(const SPBasicSuite*, const PF_LayerDef& world) {
    const int depth = WorldDepth(world);
    if (depth == 0 || world.data == nullptr)
        return;
    // Only the part the world covers is copied.
    const int w = std::min(width, int(world.width)), h = std::min(height, int(world.height));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* d = picture.argb.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
            const auto* row =
                static_cast<const uint8_t*>(world.data) + std::size_t(y) * std::size_t(world.rowbytes);
            if (depth == 8) {
                std::memcpy(d, row + x * 4, 4);
            } else if (depth == 16) {
                const auto* p = reinterpret_cast<const uint16_t*>(row) + x * 4;
                for (int c = 0; c < 4; ++c)
                    d[c] = uint8_t((std::min<unsigned>(p[c], 32768u) * 255u + 16384u) / 32768u);
            } else {
                const auto* p = reinterpret_cast<const float*>(row) + x * 4;
                const float a = std::clamp(p[0], 0.0f, 1.0f);
                d[0] = uint8_t(a * 255.0f);
                for (int c = 1; c < 4; ++c)
                    d[c] = uint8_t(std::clamp(p[c], 0.0f, 1.0f) * a * 255.0f);
            }
        }
}

// ---- Cursor ----

void GRFX_CursorHandler::Release() {
    if (cursor == QRV_Cursor_NONE)
        return;
    if (const QRV_PlatformSuite1* suite = GR_AcquirePlatformSuite()) {
        suite->DisposeCursor(cursor);
        GR_ReleasePlatformSuite();
    }
    cursor = QRV_Cursor_NONE;
}

void GRFX_CursorHandler::Set() {
    Release();
    const QRV_PlatformSuite1* suite = GR_AcquirePlatformSuite();
    if (suite == nullptr)
        return;
    QRV_CursorID chosen = QRV_Cursor_CROSSHAIR;
    if (kind == kCustom && image != nullptr && image->width > 0 && image->height > 0 &&
        suite->NewCursor(image->width, image->height, image->picture.argb.data(), hotX, hotY, &cursor) == 0)
        chosen = cursor;
    suite->SetCurrentCursor(chosen);
    GR_ReleasePlatformSuite();
}

bool GRFX_CursorHandler::Compare() const {
    if (cursor == QRV_Cursor_NONE)
        return false;
    const QRV_PlatformSuite1* suite = GR_AcquirePlatformSuite();
    if (suite == nullptr)
        return false;
    QRV_CursorID current = QRV_Cursor_NONE;
    suite->GetCurrentCursor(&current);
    GR_ReleasePlatformSuite();
    return current == cursor;
}

void GRFX_CursorHandler::Hide() {
    if (hidden)
        return;
    if (const QRV_PlatformSuite1* suite = GR_AcquirePlatformSuite()) {
        suite->HideCursor();
        GR_ReleasePlatformSuite();
    }
    hidden = 1;
}

void GRFX_CursorHandler::Show() {
    if (const QRV_PlatformSuite1* suite = GR_AcquirePlatformSuite()) {
        suite->UnhideCursor();
        GR_ReleasePlatformSuite();
    }
    hidden = 0;
}
