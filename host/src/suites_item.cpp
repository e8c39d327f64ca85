// AEGP item and project suites: the project walk, item names, types and folders.
#include "host/src/host.h"
#include "host/src/host_lock.h"
#include "host/src/suite_handles.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace host {
namespace {

using namespace suite;

// ---- Items ----
A_Err itFirst(AEGP_ProjectH, AEGP_ItemH* out) {
    if (!out)
        return kBad;
    // The walk begins at the second entry, and entry 0 is never returned by it. For items a, b, c
    // this gives b, then itNext gives c, then null. A list with fewer than two entries gives null
    // with success.
    auto& v = H().project().items;
    *out = v.size() > 1 ? reinterpret_cast<AEGP_ItemH>(v[1].get()) : nullptr;
    return 0;
}
A_Err itNext(AEGP_ProjectH, AEGP_ItemH h, AEGP_ItemH* out) {
    if (!out)
        return kBad;
    auto& v = H().project().items;
    // The handle is only compared with the addresses in the list and never dereferenced, so one
    // that matches no item is refused. The last item yields null with success, which tells the
    // caller to stop. Every step searches from the start, so a full walk takes quadratic time.
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i].get() == reinterpret_cast<Item*>(h)) {
            *out = i + 1 < v.size() ? reinterpret_cast<AEGP_ItemH>(v[i + 1].get()) : nullptr;
            return 0;
        }
    return kBad;
}
A_Err itActive(AEGP_ItemH* out) {
    if (!out)
        return kBad;
    *out = reinterpret_cast<AEGP_ItemH>(H().project().active);
    return 0;
}
A_Err itType(AEGP_ItemH h, AEGP_ItemType* t) {
    Item* i = itemOf(h);
    if (!i || !t)
        return kBad;
    *t = i->type;
    return 0;
}
A_Err itID(AEGP_ItemH h, AEGP_ItemID* id) {
    Item* i = itemOf(h);
    if (!i || !id)
        return kBad;
    *id = i->id;
    return 0;
}
A_Err itName(AEGP_ItemH h, A_char* n) {
    Item* i = itemOf(h);
    if (!i || !n)
        return kBad;
    // Names longer than the limit are cut and still terminated; the caller's buffer must hold the
    // full limit.
    std::snprintf(n, AEGP_MAX_ITEM_NAME_SIZE, "%s", i->name.c_str());
    return 0;
}
A_Err itSetName(AEGP_ItemH h, const A_char* n) {
    Item* i = itemOf(h);
    if (!i || !n)
        return kBad;
    i->name = n;
    return 0;
}
A_Err itDuration(AEGP_ItemH h, A_Time* t) {
    // A composition's time scale comes from its frame rate, so frame times suit it; other items
    // have no frame rate here and use hundredths of a second.
    Item* i = itemOf(h);
    if (!i || !t)
        return kBad;
    *t = toTime(i->duration, i->comp ? timeScaleOf(i->comp->fps) : 100);
    return 0;
}
A_Err itTime(AEGP_ItemH h, A_Time* t) {
    // Only compositions carry a current time. Any other item reports zero.
    Item* i = itemOf(h);
    if (!i || !t)
        return kBad;
    *t = toTime(i->comp ? i->comp->current_time : 0, i->comp ? timeScaleOf(i->comp->fps) : 100);
    return 0;
}
A_Err itDims(AEGP_ItemH h, A_long* w, A_long* ht) {
    if (A_Err injectedErr = H().injected("AEGP_GetItemDimensions"))
        return injectedErr;
    Item* i = itemOf(h);
    if (!i)
        return kBad;
    // Either output may be null when the caller wants just one dimension.
    if (w)
        *w = i->width;
    if (ht)
        *ht = i->height;
    return 0;
}
A_Err itPar(AEGP_ItemH h, A_Ratio* r) {
    // The ratio has a fixed denominator of 1000, so three decimals survive: an aspect of 1.4587
    // becomes 1459/1000. Rounding matters because a product such as 1093.9999 would otherwise be
    // truncated to 1093. Items without a composition report 1000/1000.
    Item* i = itemOf(h);
    if (!i || !r)
        return kBad;
    *r = A_Ratio{A_long(std::lround((i->comp ? i->comp->pixel_aspect : 1) * 1000)), 1000};
    return 0;
}
A_Err itParent(AEGP_ItemH h, AEGP_ItemH* p) {
    Item* i = itemOf(h);
    if (!i || !p)
        return kBad;
    *p = reinterpret_cast<AEGP_ItemH>(i->parent);
    return 0;
}
A_Err itSetParent(AEGP_ItemH h, AEGP_ItemH p) {
    Item* i = itemOf(h);
    Item* f = itemOf(p);
    if (!i || !f || f->type != AEGP_ItemType_FOLDER)
        return kBad;
    // Only the parent pointer changes. The item keeps its place in the project's list, so the
    // order seen through itFirst and itNext stays the same.
    i->parent = f;
    return 0;
}
A_Err itNewFolder(const A_char* name, AEGP_ItemH parent, AEGP_ItemH* out) {
    // A null parent means the project root, while a handle that does not resolve is refused.
    Item* p = parent ? itemOf(parent) : H().project().root();
    if (!p || !out)
        return kBad;
    auto item = std::make_unique<Item>();
    item->id = H().project().next_item_id++;
    item->type = AEGP_ItemType_FOLDER;
    // A std::string cannot be built from a null pointer, so a missing name becomes an empty one.
    item->name = name ? name : "";
    item->parent = p;
    *out = reinterpret_cast<AEGP_ItemH>(item.get());
    // The handle was taken before this move because the local pointer is empty afterwards. It
    // stays valid as the list grows, since the vector moves the owning pointers and not the items.
    // Being appended, a new folder comes last in the walk.
    H().project().items.push_back(std::move(item));
    return 0;
}
const AEGP_ItemSuite7 kItem = {locked<itFirst>,     locked<itNext>,     locked<itActive>,  locked<itType>,
                               locked<itID>,        locked<itName>,     locked<itSetName>, locked<itDuration>,
                               locked<itTime>,      locked<itDims>,     locked<itPar>,     locked<itParent>,
                               locked<itSetParent>, locked<itNewFolder>};

// ---- Project ----
AEGP_ProjectH kTheProject = reinterpret_cast<AEGP_ProjectH>(uintptr_t(1));
A_Err prNum(A_long* n) {
    if (!n)
        return kBad;
    *n = 1;
    return 0;
}
// There is one project, at index 0. Its handle is a fixed tag that the functions below compare but
// never dereference; the data comes from the host's own project.
A_Err prByIndex(A_long i, AEGP_ProjectH* p) {
    if (!p || i != 0)
        return kBad;
    *p = kTheProject;
    return 0;
}
A_Err prName(AEGP_ProjectH p, A_char* n) {
    if (p != kTheProject || !n)
        return kBad;
    const std::string& path = H().project().path;
    // Without a slash the search returns npos, and adding 1 wraps to 0, so the whole path is used.
    // For "/a/b.aep" the last slash is at 2 and the name is "b.aep", extension included.
    size_t slash = path.find_last_of('/');
    std::snprintf(n, AEGP_MAX_ITEM_NAME_SIZE, "%s",
                  path.empty() ? "Untitled" : path.substr(slash + 1).c_str());
    return 0;
}
A_Err prPath(AEGP_ProjectH p, AEGP_MemHandle* out) {
    if (p != kTheProject || !out)
        return kBad;
    *out = utf16Handle(H().project().path);
    return *out ? 0 : PF_Err_OUT_OF_MEMORY;
}
A_Err prRoot(AEGP_ProjectH p, AEGP_ItemH* out) {
    if (p != kTheProject || !out)
        return kBad;
    *out = reinterpret_cast<AEGP_ItemH>(H().project().root());
    return 0;
}
A_Err prDepth(AEGP_ProjectH p, A_long* bits) {
    if (p != kTheProject || !bits)
        return kBad;
    *bits = H().project().bit_depth;
    return 0;
}
A_Err prDirty(AEGP_ProjectH p, A_Boolean* d) {
    if (p != kTheProject || !d)
        return kBad;
    *d = H().project().dirty;
    return 0;
}
const AEGP_ProjSuite9 kProject = {locked<prNum>,  locked<prByIndex>, locked<prName>, locked<prPath>,
                                  locked<prRoot>, locked<prDepth>,   locked<prDirty>};

} // namespace

void registerItemSuites(SuiteTable& t) {
    // Versions 7 and 13 share one table, so its positional entries have to suit both.
    t[{kAEGPItemSuite, 7}] = &kItem;
    t[{kAEGPItemSuite, 13}] = &kItem;
    t[{kAEGPProjSuite, 9}] = &kProject;
}

} // namespace host
