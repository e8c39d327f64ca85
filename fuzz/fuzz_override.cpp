// The override node's two value readers on any input: the first byte picks the reader (0 override
// data block, 1 override data JSON, 2 layer-ID block, 3 layer-ID JSON), the rest is the input. A
// value that is taken is written and read back unchanged; one that is refused leaves the held value
// as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "framework/json/GRFX_JsonItem.h"
#include "nodes/data_handlers/OverrideData.h"

namespace {

void Require(bool condition) {
    if (!condition)
        std::abort();
}

void OverrideBlock(const std::uint8_t* data, std::size_t size) {
    OverrideDataHandler h;
    h.data.targets.resize(1);
    const OverrideDataValue before = h.data;
    if (!h.ReadBlock(data, size)) {
        Require(h.data == before);
        return;
    }
    for (std::size_t i = 0; i < h.data.params.size(); ++i)
        Require(h.data.params[i].place == static_cast<std::int32_t>(i));
    const std::vector<unsigned char> block = h.StoredBlock(1);
    OverrideDataHandler again;
    Require(again.ReadBlock(block.data(), block.size()));
    Require(again.data == h.data);
}

void OverrideJson(const std::uint8_t* data, std::size_t size) {
    GRFX_JsonItem parsed;
    parsed.Parse(reinterpret_cast<const char*>(data), size);
    OverrideDataHandler h;
    if (!h.SetDataWithJson(&parsed))
        return;
    std::unique_ptr<GRFX_JsonItem> written(h.GetDataToJson());
    std::string text;
    written->Stringify(&text);
    GRFX_JsonItem reparsed;
    Require(reparsed.Parse(text));
    OverrideDataHandler back;
    Require(back.SetDataWithJson(reparsed("value")));
    // The JSON form always says version 2.
    Require(back.data.version == 2);
    back.data.version = h.data.version;
    Require(back.data == h.data);
    const std::vector<unsigned char> block = h.StoredBlock(1);
    OverrideDataHandler stored;
    Require(stored.ReadBlock(block.data(), block.size()));
}

void LayerBlock(const std::uint8_t* data, std::size_t size) {
    LayerIDArrayDataHandler h;
    h.layerIDs = {7};
    if (!h.ReadBlock(data, size)) {
        Require(h.layerIDs == std::vector<std::int32_t>{7});
        return;
    }
    const std::vector<unsigned char> block = h.StoredBlock(1);
    LayerIDArrayDataHandler again;
    Require(again.ReadBlock(block.data(), block.size()));
    Require(again.layerIDs == h.layerIDs);
}

void LayerJson(const std::uint8_t* data, std::size_t size) {
    GRFX_JsonItem parsed;
    parsed.Parse(reinterpret_cast<const char*>(data), size);
    LayerIDArrayDataHandler h;
    if (!h.SetDataWithJson(&parsed))
        return;
    std::unique_ptr<GRFX_JsonItem> written(h.GetDataToJson());
    std::string text;
    written->Stringify(&text);
    GRFX_JsonItem reparsed;
    Require(reparsed.Parse(text));
    LayerIDArrayDataHandler back;
    Require(back.SetDataWithJson(reparsed("value")));
    Require(back.layerIDs == h.layerIDs);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The rest in a buffer of exactly its size, so that a read past it is seen.
    std::unique_ptr<std::uint8_t[]> rest(new std::uint8_t[size - 1 > 0 ? size - 1 : 1]);
    for (std::size_t i = 1; i < size; ++i)
        rest[i - 1] = data[i];
    switch (data[0] & 3) {
    case 0:
        OverrideBlock(rest.get(), size - 1);
        break;
    case 1:
        OverrideJson(rest.get(), size - 1);
        break;
    case 2:
        LayerBlock(rest.get(), size - 1);
        break;
    default:
        LayerJson(rest.get(), size - 1);
        break;
    }
    return 0;
}
