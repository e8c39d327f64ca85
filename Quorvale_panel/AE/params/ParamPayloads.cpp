/*
 * Turns graphs, link lists and texts into flat payload bytes and back, and reads them and file
 * paths out of stored blocks. Block readers first have GRFX_ReadArbBlock check the block, then
 * decode the payload with bounds taken from its length. Counts and terminators are checked before
 * the caller's value is written, so a refused read leaves that value as it was. Integers and
 * floats are copied in the machine's own byte order, so writer and reader must agree on it.
 */
#include "Quorvale_panel/AE/params/ParamPayloads.h"

#include <algorithm>
#include <cstring>

#include "Quorvale_panel/AE/params/QuorvaleFilePaths.h"
#include "framework/arb/GRFX_ArbDataHeader.h"
#include "framework/report/GRFX_Report.h"

namespace {

constexpr std::int32_t kColorGraphTag = 1;
constexpr std::size_t kLineEntry = 8;
constexpr std::size_t kColorEntry = sizeof(ColorGraphEntry);

// Copies the bytes because a payload pointer need not be aligned for an int32; a direct cast and
// read would depend on that alignment.
std::int32_t ReadInt(const unsigned char* p) {
    std::int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void WriteInt(unsigned char* p, std::int32_t v) {
    std::memcpy(p, &v, 4);
}

} // namespace

std::vector<unsigned char> LineGraphPayload(const LineGraphValue& graph) {
    const std::size_t n = graph.points.size();
    // The buffer starts zeroed, so the spare entry of an empty graph has defined bytes. Three
    // points take 8 * 3 + 8 = 32 bytes, none take 16.
    std::vector<unsigned char> payload(kLineEntry * n + 8 + (n == 0 ? 8 : 0), 0);
    WriteInt(payload.data(), graph.mode);
    WriteInt(payload.data() + 4, static_cast<std::int32_t>(n));
    for (std::size_t i = 0; i < n; ++i) {
        std::memcpy(payload.data() + 8 + kLineEntry * i, &graph.points[i].x, 4);
        std::memcpy(payload.data() + 12 + kLineEntry * i, &graph.points[i].y, 4);
    }
    return payload;
}

bool ReadLineGraphPayload(const void* payload, std::size_t length, LineGraphValue* graph) {
    const auto* p = static_cast<const unsigned char*>(payload);
    if (p == nullptr || length < 8)
        return false;
    const std::int32_t n = ReadInt(p + 4);
    // Dividing the room left avoids the overflow that multiplying an untrusted count could cause.
    // With length 31, (31 - 8) / 8 = 2, so a count of 3 is refused. The length test above keeps
    // the subtraction from wrapping.
    if (n < 0 || static_cast<std::size_t>(n) > (length - 8) / kLineEntry)
        return false;
    // From here on the graph is overwritten, so any new check belongs above this line.
    graph->mode = ReadInt(p);
    graph->points.resize(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        std::memcpy(&graph->points[i].x, p + 8 + kLineEntry * i, 4);
        std::memcpy(&graph->points[i].y, p + 12 + kLineEntry * i, 4);
    }
    return true;
}

std::vector<unsigned char> ColorGraphPayload(const ColorGraphValue& graph) {
    const std::size_t n = graph.entries.size();
    // Two entries take 20 * 2 + 20 = 60 bytes; an empty graph takes 40, its last 20 being the
    // zeroed spare entry.
    std::vector<unsigned char> payload(kColorEntry * n + 20 + (n == 0 ? 20 : 0), 0);
    WriteInt(payload.data(), kColorGraphTag);
    WriteInt(payload.data() + 4, 1);
    WriteInt(payload.data() + 8, GRFX_ARB_MAGIC);
    WriteInt(payload.data() + 12, graph.mode);
    WriteInt(payload.data() + 16, static_cast<std::int32_t>(n));
    // An empty vector may return a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (n > 0)
        std::memcpy(payload.data() + 20, graph.entries.data(), kColorEntry * n);
    return payload;
}

const unsigned char* ReadColorGraphData(ColorGraphValue* graph, const void* payload, std::size_t length) {
    const auto* p = static_cast<const unsigned char*>(payload);
    if (p == nullptr || length < 4)
        return nullptr;
    // An untagged payload with one entry also starts with 1, so the second integer and the magic
    // number must match as well. The length test comes first because the tagged header is 20 bytes
    // long.
    const bool tagged = length >= 20 && ReadInt(p) == kColorGraphTag && ReadInt(p + 4) == 1 &&
                        ReadInt(p + 8) == GRFX_ARB_MAGIC;
    const std::size_t start = tagged ? 20 : 4;
    const std::int32_t n = tagged ? ReadInt(p + 16) : ReadInt(p);
    // The subtraction cannot wrap: tagged implies at least 20 bytes, and the untagged form was
    // checked for 4.
    if (n < 0 || static_cast<std::size_t>(n) > (length - start) / kColorEntry)
        return nullptr;
    graph->mode = tagged ? ReadInt(p + 12) : 0;
    graph->entries.resize(static_cast<std::size_t>(n));
    if (n > 0)
        std::memcpy(graph->entries.data(), p + start, kColorEntry * static_cast<std::size_t>(n));
    // An empty graph is written with one spare entry's room.
    const std::size_t used = start + kColorEntry * static_cast<std::size_t>(n) + (n == 0 ? kColorEntry : 0);
    // The spare room is not always there. An untagged empty payload of 4 bytes gives used = 4 + 20
    // = 24, and the limit brings the returned position back to the payload's end.
    return p + (used < length ? used : length);
}

int SetColorGraphPoint(ColorGraphValue* graph, float position, float red, float green, float blue,
                       float alpha) {
    const ColorGraphEntry entry{position, red, green, blue, alpha};
    auto& entries = graph->entries;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].position == position) {
            entries[i] = entry;
            return static_cast<int>(i);
        }
        if (entries[i].position > position) {
            entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(i), entry);
            return static_cast<int>(i);
        }
    }
    entries.push_back(entry);
    return static_cast<int>(entries.size() - 1);
}

// Where several entries share a position, the whole later entry replaces the earlier one, so the
// last one in `added` wins.
void SetColorGraphPoints(std::vector<ColorGraphEntry>* entries, const std::vector<ColorGraphEntry>& added) {
    MergeGraphPoints(
        *entries, added, [](const ColorGraphEntry& e) { return e.position; },
        [](ColorGraphEntry& kept, const ColorGraphEntry& later) { kept = later; });
}

bool ReadTextPayload(const void* payload, std::size_t length, std::string* text) {
    if (length == 0) {
        text->clear();
        return true;
    }
    const auto* p = static_cast<const char*>(payload);
    // The search is limited to `length` bytes, so a text without its NUL is refused instead of
    // being read past the payload. Bytes after the first NUL are ignored.
    const char* nul = p != nullptr ? static_cast<const char*>(std::memchr(p, 0, length)) : nullptr;
    if (nul == nullptr)
        return false;
    text->assign(p, nul);
    return true;
}

namespace {

// The payload of a stored block; false for a damaged block. A default block gives length 0.
bool BlockPayload(const void* block, std::size_t size, const unsigned char** payload, std::size_t* length) {
    GRFX_ArbBlockView view;
    const GRFX_ArbCheck check = GRFX_ReadArbBlock(block, size, &view);
    if (check != GRFX_ArbCheck::ok) {
        // The reason is reported here, so callers just return false on this path and report only
        // their own payload errors.
        GRFX_Report(GRFX_ArbCheckText(check));
        return false;
    }
    *payload = view.payload;
    *length = view.length;
    return true;
}

} // namespace

bool ReadLineGraphBlock(const void* block, std::size_t size, LineGraphValue* graph) {
    const unsigned char* payload = nullptr;
    std::size_t length = 0;
    if (!BlockPayload(block, size, &payload, &length))
        return false;
    // A default block must be caught before the payload reader, which refuses fewer than 8 bytes
    // and would turn a valid default into an error.
    if (length == 0) {
        *graph = LineGraphValue();
        return true;
    }
    if (!ReadLineGraphPayload(payload, length, graph)) {
        GRFX_Report("a stored line graph's points run past its payload; the graph is kept");
        return false;
    }
    return true;
}

bool ReadColorGraphBlock(const void* block, std::size_t size, ColorGraphValue* graph) {
    const unsigned char* payload = nullptr;
    std::size_t length = 0;
    if (!BlockPayload(block, size, &payload, &length))
        return false;
    if (length == 0) {
        *graph = ColorGraphValue();
        return true;
    }
    // Only null or not null matters here; the end position serves callers that read on behind the
    // graph.
    if (ReadColorGraphData(graph, payload, length) == nullptr) {
        GRFX_Report("a stored colour graph's entries run past its payload; the graph is kept");
        return false;
    }
    return true;
}

bool ReadTextBlock(const void* block, std::size_t size, std::string* text) {
    const unsigned char* payload = nullptr;
    std::size_t length = 0;
    if (!BlockPayload(block, size, &payload, &length))
        return false;
    // Length 0 needs no branch of its own, since ReadTextPayload clears the text for it.
    if (!ReadTextPayload(payload, length, text)) {
        GRFX_Report("a stored text has no end inside its payload; the text is kept");
        return false;
    }
    return true;
}

std::vector<unsigned char> MapToGraphPayload(const MapToGraphValue& graph) {
    // The stored count is cut along with the links, so 150 links are written as a count of 100 and
    // the first 100 links.
    const std::size_t n = std::min(graph.links.size(), static_cast<std::size_t>(kMapToMaxLinks));
    std::vector<unsigned char> payload(4 + sizeof(MapToLink) * static_cast<std::size_t>(kMapToMaxLinks), 0);
    WriteInt(payload.data(), static_cast<std::int32_t>(n));
    for (std::size_t i = 0; i < n; ++i) {
        WriteInt(payload.data() + 4 + 8 * i, graph.links[i].source);
        WriteInt(payload.data() + 8 + 8 * i, graph.links[i].target);
    }
    return payload;
}

// Unlike the graph readers, this one shortens a count that is too large instead of refusing the
// payload, and gives an empty graph when there is no room for a count.
MapToGraphValue ReadMapToGraphPayload(const void* payload, std::size_t length) {
    MapToGraphValue graph;
    if (payload == nullptr || length < 4)
        return graph;
    const auto* bytes = static_cast<const unsigned char*>(payload);
    const std::int32_t count = ReadInt(bytes);
    // Whole links that the payload has room for: 20 bytes hold (20 - 4) / 8 = 2, so a stored count
    // of 5 reads two links.
    const std::size_t held =
        std::min((length - 4) / sizeof(MapToLink), static_cast<std::size_t>(kMapToMaxLinks));
    const std::size_t n = count > 0 ? std::min(static_cast<std::size_t>(count), held) : 0;
    graph.links.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        graph.links[i] = {ReadInt(bytes + 4 + 8 * i), ReadInt(bytes + 8 + 8 * i)};
    return graph;
}

// Fails only for a damaged block. A default block has length 0, which the payload reader turns
// into an empty graph.
bool ReadMapToGraphBlock(const void* block, std::size_t size, MapToGraphValue* graph) {
    const unsigned char* payload = nullptr;
    std::size_t length = 0;
    if (!BlockPayload(block, size, &payload, &length))
        return false;
    *graph = ReadMapToGraphPayload(payload, length);
    return true;
}

// Reads the block view directly because the content kind in its header decides the layout.
// Failures are returned without a report.
bool ReadFilePathStoredBlock(const void* bytes, std::size_t size, FilePathInfo* filePath,
                             std::int32_t* firstValue, std::int32_t* secondValue) {
    GRFX_ArbBlockView view;
    if (bytes == nullptr || GRFX_ReadArbBlock(bytes, size, &view) != GRFX_ArbCheck::ok)
        return false;
    if (view.header.kind == kTextPathBlockKind && view.length > 0) {
        // One text: the path as set.
        std::string text;
        if (!ReadTextPayload(view.payload, view.length, &text))
            return false;
        filePath->path = std::move(text);
        filePath->relativePath.clear();
        *firstValue = 0;
        *secondValue = 0;
        return true;
    }
    // A text block with no payload also lands here, because the branch above requires a length
    // above 0.
    if (view.header.kind != kFilePathBlockKind || view.length == 0) {
        filePath->path.clear();
        filePath->relativePath.clear();
        *firstValue = 0;
        *secondValue = 0;
        return true;
    }
    // Every field must lie inside the payload.
    const char* p = reinterpret_cast<const char*>(view.payload);
    const char* end = p + view.length;
    const char* nul1 = static_cast<const char*>(std::memchr(p, 0, view.length));
    if (nul1 == nullptr)
        return false;
    // If the first NUL is the payload's last byte, this equals `end`; the next search then covers
    // zero bytes, finds nothing and the block is refused.
    const char* second = nul1 + 1;
    const char* nul2 =
        static_cast<const char*>(std::memchr(second, 0, static_cast<std::size_t>(end - second)));
    // Both integers must fit behind the second NUL. Paths "a" and "b" use 4 bytes with their NULs,
    // so the payload needs at least 12.
    if (nul2 == nullptr || end - (nul2 + 1) < 8)
        return false;
    filePath->path.assign(p, nul1);
    filePath->relativePath.assign(second, nul2);
    // The integers follow texts of any length and so may be unaligned, hence memcpy.
    std::memcpy(firstValue, nul2 + 1, 4);
    std::memcpy(secondValue, nul2 + 5, 4);
    return true;
}
