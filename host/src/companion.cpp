// The companion suite "AEGP Quorvale Suite 1": one table shared by every plug-in, every call recorded.
#include "host/src/companion.h"
#include "host/src/host_lock.h"

#include "host/src/host.h"
#include "host/src/suite_handles.h"

#include <cstdio>
#include <cstring>
#include <random>
#include <shared_mutex>
#include <sstream>

namespace host {
namespace {

Host& H() {
    return *Host::current();
}

void sharedLockLock(QRV_SharedLock* l) {
    static_cast<std::shared_mutex*>(l->impl)->lock();
}
void sharedLockUnlock(QRV_SharedLock* l) {
    static_cast<std::shared_mutex*>(l->impl)->unlock();
}
void sharedLockShared(QRV_SharedLock* l) {
    static_cast<std::shared_mutex*>(l->impl)->lock_shared();
}
void sharedUnlockShared(QRV_SharedLock* l) {
    static_cast<std::shared_mutex*>(l->impl)->unlock_shared();
}
A_Boolean sharedTry(QRV_SharedLock* l) {
    return static_cast<std::shared_mutex*>(l->impl)->try_lock();
}

std::string ptr(const void* p) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%p", p);
    return buf;
}

A_Err rec(int fn, const std::string& args = "") {
    H().record("QRV_" + std::to_string(fn), args);
    return H().injected("QRV_" + std::to_string(fn));
}

A_Err fnLock(int fn, QRV_SharedLock** lock) {
    if (A_Err e = rec(fn))
        return e;
    if (!lock)
        return PF_Err_BAD_CALLBACK_PARAM;
    *lock = H().companion().sharedLockHandle();
    return 0;
}
A_Err f0(QRV_SharedLock** l) {
    return fnLock(0, l);
}
A_Err f1() {
    return rec(1);
}
A_Err f2(A_long what) {
    return rec(2, std::to_string(what));
}
A_Err f3() {
    return rec(3);
}
A_Err f4() {
    return rec(4);
}
A_Err f5() {
    return rec(5);
}
A_Err f6(QRV_SharedLock** l) {
    return fnLock(6, l);
}
A_Err folder(int fn, A_char* buf, const std::string& text) {
    if (A_Err e = rec(fn))
        return e;
    if (!buf)
        return PF_Err_BAD_CALLBACK_PARAM;
    std::snprintf(buf, QRV_FOLDER_TEXT_SIZE, "%s", text.c_str());
    return 0;
}
A_Err f7(A_char* b) {
    return folder(7, b, H().options().resource_folder);
}
A_Err f8(A_char* b) {
    return folder(8, b, H().options().presets_root);
}
A_Err f9(void** table) {
    if (A_Err e = rec(9, ptr(table)))
        return e;
    if (!table)
        return PF_Err_BAD_CALLBACK_PARAM;
    // A slot that already designates a table (the plug-in's own) is left as it is.
    if (*table == nullptr)
        *table = &H().companion().editor_images;
    return 0;
}
A_Err f10() {
    return rec(10);
}
void requestGroupOperation(int fn, A_u_longlong group, bool open);
// The presets button: the companion starts the presets load of the caller's main effect.
A_Err f11() {
    if (A_Err e = rec(11))
        return e;
    requestGroupOperation(11, 0, false);
    return 0;
}
A_Err f12() {
    return rec(12);
}
A_Err f13(const A_long* id) {
    return rec(13, id ? std::to_string(*id) : "null");
}
// ---- Graph copy and paste (fn 14 to 19) ----
// The controls effects keep a graph as a flat data block: a 48-byte header (int32 magic 31415926 at
// 8, uint64 unique number at 24, int32 payload length at 32, uint8 inline flag 1 at 36), then the
// payload. A line graph's payload is int32 mode, int32 n and n (x, y) floats; a colour graph's is
// int32 1, 1, magic, mode, n and n entries of five floats (or, older, int32 n and the entries). A
// value is taken for its kind only when its payload has exactly that size.
enum class GraphKind { colour, line };

constexpr size_t kBlockHeader = 48;
constexpr int32_t kBlockMagic = 31415926;
constexpr size_t kBlockUidAt = 24;

int32_t int32At(const std::vector<uint8_t>& b, size_t at) {
    int32_t v = 0;
    std::memcpy(&v, b.data() + at, sizeof v);
    return v;
}

bool isGraphBlock(GraphKind kind, const std::vector<uint8_t>& b) {
    if (b.size() < kBlockHeader || int32At(b, 8) != kBlockMagic || b[36] != 1)
        return false;
    const int64_t length = int32At(b, 32);
    if (length < 0 || kBlockHeader + uint64_t(length) > b.size())
        return false;
    auto payloadInt = [&](int64_t k) { return int64_t(int32At(b, kBlockHeader + size_t(4 * k))); };
    if (kind == GraphKind::line) {
        if (length < 8 || payloadInt(1) < 0)
            return false;
        const int64_t n = payloadInt(1);
        return length == (n == 0 ? 16 : 8 * n + 8);
    }
    if (length >= 20 && payloadInt(0) == 1 && payloadInt(1) == 1 && payloadInt(2) == kBlockMagic) {
        const int64_t n = payloadInt(4);
        return n >= 0 && length == (n == 0 ? 40 : 20 * n + 20);
    }
    if (length < 4 || payloadInt(0) < 0)
        return false;
    return length == 20 * payloadInt(0) + 4;
}

std::vector<uint8_t>& graphCopy(GraphKind kind) {
    Companion& c = H().companion();
    return kind == GraphKind::colour ? c.colour_graph_copy : c.line_graph_copy;
}

// The effect parameter behind a stream reference, or null.
suite::StreamRef* graphStream(AEGP_StreamRefH s) {
    suite::StreamRef* r = suite::ref(s);
    if (!r || r->kind != suite::StreamRef::EffectParam || !r->effect || r->index <= 0)
        return nullptr;
    Stream* st = suite::streamOf(r);
    return st && st->type == AEGP_StreamType_ARB ? r : nullptr;
}

// Keeps the stream's value at layer time 0 when it is a graph of the kind; anything else leaves the
// earlier copy as it is.
A_Err copyGraph(int fn, GraphKind kind, AEGP_StreamRefH s) {
    if (A_Err e = rec(fn, ptr(s)))
        return e;
    suite::StreamRef* r = graphStream(s);
    if (!r)
        return PF_Err_BAD_CALLBACK_PARAM;
    bool owned = false;
    Value v = H().streamValueAt(*r->effect, r->index, 0.0, &owned);
    std::vector<uint8_t> bytes = H().handleBytes(v.arb);
    if (owned)
        H().arbDispose(*r->effect->plugin, r->index, v.arb);
    if (isGraphBlock(kind, bytes))
        graphCopy(kind) = std::move(bytes);
    return 0;
}

// A random unique number: never 0, nor `avoid`.
uint64_t freshUid(uint64_t avoid = 0) {
    static std::mt19937_64 engine(std::random_device{}());
    uint64_t uid = 0;
    while (uid == 0 || uid == avoid)
        uid = engine();
    return uid;
}

// Writes the copy into the stream with a fresh unique number, as one undoable change (joining an
// undo group the caller holds open). Nothing happens without a copy of the kind.
A_Err pasteGraph(int fn, GraphKind kind, AEGP_StreamRefH s) {
    if (A_Err e = rec(fn, ptr(s)))
        return e;
    suite::StreamRef* r = graphStream(s);
    if (!r)
        return PF_Err_BAD_CALLBACK_PARAM;
    std::vector<uint8_t> bytes = graphCopy(kind);
    if (bytes.empty())
        return 0;
    uint64_t uid = 0;
    std::memcpy(&uid, bytes.data() + kBlockUidAt, sizeof uid);
    uid = freshUid(uid);
    std::memcpy(bytes.data() + kBlockUidAt, &uid, sizeof uid);
    Value v;
    v.arb = H().handleFromBytes(bytes);
    if (!v.arb)
        return PF_Err_OUT_OF_MEMORY;
    H().startUndoGroup("Paste Graph");
    const PF_Err err = H().setParam(*r->effect, r->index, v);
    H().endUndoGroup();
    H().disposePFHandle(v.arb); // the stream holds its own copy
    return err;
}

A_Err canPasteGraph(int fn, GraphKind kind, A_u_char* can) {
    if (A_Err e = rec(fn))
        return e;
    if (can)
        *can = graphCopy(kind).empty() ? 0 : 1;
    return 0;
}

A_Err f14(AEGP_StreamRefH s) {
    return copyGraph(14, GraphKind::colour, s);
}
A_Err f15(AEGP_StreamRefH s) {
    return pasteGraph(15, GraphKind::colour, s);
}
A_Err f16(A_u_char* c) {
    return canPasteGraph(16, GraphKind::colour, c);
}
A_Err f17(AEGP_StreamRefH s) {
    return copyGraph(17, GraphKind::line, s);
}
A_Err f18(AEGP_StreamRefH s) {
    return pasteGraph(18, GraphKind::line, s);
}
A_Err f19(A_u_char* c) {
    return canPasteGraph(19, GraphKind::line, c);
}
A_Err f20() {
    return rec(20);
}
A_Err f21(void* a) {
    return rec(21, ptr(a));
}
A_Err f22(void* a) {
    return rec(22, ptr(a));
}
A_Err f23(QRV_EffectIdentification id) {
    return rec(23, ptr(id));
}
A_Err f24(QRV_EffectIdentification id, double v) {
    std::ostringstream s;
    s << ptr(id) << "," << v;
    return rec(24, s.str());
}
// ---- fn 25: the chosen OBJ file goes into the model's file parameter ----

constexpr const char* kModelControlsMatch = "KM_Qorvle_cntrls_model_1";
constexpr int kModelFileParam = 10;

// The effect an identification record names, or null. The record is the plug-ins' 48-byte effect
// identification: int32 layer ID at 8, int32 composition item ID at 32, int32 effect index at 40.
EffectInstance* effectOfIdentification(QRV_EffectIdentification id) {
    if (id == nullptr)
        return nullptr;
    int32_t layerID = 0, compItemID = 0, effectIndex = 0;
    const auto* bytes = static_cast<const unsigned char*>(id);
    std::memcpy(&layerID, bytes + 8, 4);
    std::memcpy(&compItemID, bytes + 32, 4);
    std::memcpy(&effectIndex, bytes + 40, 4);
    for (const auto& item : H().project().items) {
        if (!item || item->id != compItemID || !item->comp)
            continue;
        for (const auto& layer : item->comp->layers)
            if (layer && layer->id == layerID && effectIndex >= 0 &&
                size_t(effectIndex) < layer->effects.size())
                return layer->effects[size_t(effectIndex)].get();
    }
    return nullptr;
}

// A flat data block holding one text (content kind 0, the form every file-path reader takes): the
// 48-byte header {1, 1, 31415926, 0, kind, 0, uid, length, inline 1, 0, 0, 0, no reference}, the
// text and its NUL, 8 zero bytes.
std::vector<uint8_t> textPathBlock(const std::string& path, uint64_t uid) {
    const int32_t length = int32_t(path.size() + 1);
    std::vector<uint8_t> block(kBlockHeader + size_t(length) + 8, 0);
    const int32_t head[6] = {1, 1, kBlockMagic, 0, 0, 0};
    std::memcpy(block.data(), head, sizeof head);
    std::memcpy(block.data() + kBlockUidAt, &uid, 8);
    std::memcpy(block.data() + 32, &length, 4);
    block[36] = 1;
    std::memcpy(block.data() + kBlockHeader, path.data(), path.size());
    return block;
}

A_Err f25(const A_char* path, A_Boolean mat, QRV_EffectIdentification id) {
    if (A_Err e = rec(25, std::string(path ? path : "") + "," + std::to_string(mat) + "," + ptr(id)))
        return e;
    EffectInstance* effect = effectOfIdentification(id);
    H().companion().obj_choices.push_back({path ? path : "", mat != 0, effect ? effect->uid : 0});
    if (!path || !effect || !effect->plugin || effect->plugin->match_name != kModelControlsMatch ||
        size_t(kModelFileParam) >= effect->streams.size() ||
        effect->streams[kModelFileParam].type != AEGP_StreamType_ARB)
        return PF_Err_BAD_CALLBACK_PARAM;
    PF_Handle handle = nullptr;
    if (PF_Err err =
            H().arbUnflatten(*effect->plugin, kModelFileParam, textPathBlock(path, freshUid()), &handle))
        return err;
    Value value;
    value.arb = handle;
    const PF_Err err = H().setParam(*effect, kModelFileParam, value);
    H().arbDispose(*effect->plugin, kModelFileParam, handle);
    return err;
}
A_Err f26(A_u_longlong uid, QRV_EffectIdentification id) {
    return rec(26, std::to_string(uid) + "," + ptr(id));
}
// The main effect instance a group request is for: the calling instance when it has an editor,
// else the first instance with one on the caller's layer.
EffectInstance* editorInstanceOfCaller() {
    EffectInstance* caller = CommandDispatch::callingInstance();
    if (!caller)
        return nullptr;
    if (caller->plugin && caller->plugin->editor_entry)
        return caller;
    if (caller->layer)
        for (auto& e : caller->layer->effects)
            if (e->plugin && e->plugin->editor_entry)
                return e.get();
    return nullptr;
}
void requestGroupOperation(int fn, A_u_longlong group, bool open) {
    if (EffectInstance* e = editorInstanceOfCaller())
        H().companion().group_requests.push_back({fn, e->uid, group, open, std::this_thread::get_id()});
}
A_Err f27(A_u_longlong uid) {
    if (A_Err e = rec(27, std::to_string(uid)))
        return e;
    requestGroupOperation(27, uid, false);
    return 0;
}
A_Err f28(A_u_longlong uid, A_long open) {
    if (A_Err e = rec(28, std::to_string(uid) + "," + std::to_string(open)))
        return e;
    requestGroupOperation(28, uid, open != 0);
    return 0;
}
A_Err f29() {
    return rec(29);
}
A_Err f30(A_u_longlong uid, A_long layer) {
    return rec(30, std::to_string(uid) + "," + std::to_string(layer));
}
A_Err f31(A_long one, const QRV_ShyRequest* request) {
    return rec(31,
               std::to_string(one) + "," + (request ? std::to_string(request->unique) : std::string("null")));
}
A_Err f32(A_u_longlong uid) {
    return rec(32, std::to_string(uid));
}
A_Err f33() {
    return rec(33);
}
A_Err f34(QRV_EffectIdentification id) {
    return rec(34, ptr(id));
}
A_Err f35(const A_long* id) {
    return rec(35, id ? std::to_string(*id) : "null");
}
A_Err f36() {
    return rec(36);
}
A_Err f37(const A_char* text) {
    std::string t = text ? std::string(text, strnlen(text, QRV_STATUS_TEXT_MAX)) : "";
    H().recordStatusText(t);
    return rec(37, t);
}

A_Err f38(A_u_longlong* bytes) {
    if (!bytes)
        return PF_Err_BAD_CALLBACK_PARAM;
    *bytes = A_u_longlong(H().renderer().memoryBudget());
    return rec(38, std::to_string(*bytes));
}

const QRV_QuorvaleSuite1 kSuite = {
    locked<f0>,  locked<f1>,  locked<f2>,  locked<f3>,  locked<f4>,  locked<f5>,  locked<f6>,  locked<f7>,
    locked<f8>,  locked<f9>,  locked<f10>, locked<f11>, locked<f12>, locked<f13>, locked<f14>, locked<f15>,
    locked<f16>, locked<f17>, locked<f18>, locked<f19>, locked<f20>, locked<f21>, locked<f22>, locked<f23>,
    locked<f24>, locked<f25>, locked<f26>, locked<f27>, locked<f28>, locked<f29>, locked<f30>, locked<f31>,
    locked<f32>, locked<f33>, locked<f34>, locked<f35>, locked<f36>, locked<f37>, locked<f38>};

} // namespace

Companion::Companion() {
    shared_lock_.impl = &shared_lock_mutex_;
    shared_lock_.lock = sharedLockLock;
    shared_lock_.unlock = sharedLockUnlock;
    shared_lock_.lock_shared = sharedLockShared;
    shared_lock_.unlock_shared = sharedUnlockShared;
    shared_lock_.try_lock = sharedTry;
    editor_images.count = QRV_EDITOR_IMAGE_COUNT;
}

void registerCompanionSuite(std::map<std::pair<std::string, int32_t>, const void*>& t) {
    t[{kQuorvaleSuite, kQuorvaleSuiteVersion1}] = &kSuite;
}

} // namespace host
