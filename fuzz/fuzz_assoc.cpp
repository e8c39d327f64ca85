// The material association's readers on any input: the first byte picks the stored-block reader (even)
// or the JSON readers (odd), the rest is the block or the text. A block that is taken is written and
// read back; one that is refused must leave three new sets. JSON that is taken is written, parsed and
// taken again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "framework/json/GRFX_JsonItem.h"
#include "nodes/data_handlers/MaterialAssociationData.h"

namespace {

void Require(bool condition) {
    if (!condition)
        std::abort();
}

bool NewSets(const MaterialAssociationDataHandler& h) {
    for (const MaterialAssociationDataSet& set : h.sets)
        if (set.defaultValues != 1 || !set.meshes.empty())
            return false;
    return h.blockUID == 0;
}

void Block(const std::uint8_t* data, std::size_t size) {
    MaterialAssociationDataHandler h;
    h.sets[0].meshes.resize(1);
    if (!h.ReadStoredBlock(data, size)) {
        Require(NewSets(h));
        return;
    }
    const std::vector<unsigned char> block = h.StoredBlock(h.blockUID);
    MaterialAssociationDataHandler again;
    Require(again.ReadStoredBlock(block.data(), block.size()));
    Require(again.Payload() == h.Payload());
}

void Json(const std::uint8_t* data, std::size_t size) {
    GRFX_JsonItem parsed;
    parsed.Parse(reinterpret_cast<const char*>(data), size);
    MaterialAssociationDataHandler h;
    for (const GRFX_JsonItem* item :
         {static_cast<const GRFX_JsonItem*>(parsed("value")), static_cast<const GRFX_JsonItem*>(&parsed)}) {
        if (!h.SetDataWithJson(item))
            continue;
        std::unique_ptr<GRFX_JsonItem> written(h.GetDataToJson());
        std::string text;
        written->Stringify(&text);
        GRFX_JsonItem reparsed;
        Require(reparsed.Parse(text));
        MaterialAssociationDataHandler back;
        Require(back.SetDataWithJson(reparsed("value")));
        Require(back.Payload() == h.Payload());
    }
    MaterialAssociationState state;
    Require(MaterialAssociationConversionFromJson(&parsed, state) == state.conversionList.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The rest in a buffer of exactly its size, so that a read past it is seen.
    std::unique_ptr<std::uint8_t[]> rest(new std::uint8_t[size - 1 > 0 ? size - 1 : 1]);
    for (std::size_t i = 1; i < size; ++i)
        rest[i - 1] = data[i];
    if ((data[0] & 1) == 0)
        Block(rest.get(), size - 1);
    else
        Json(rest.get(), size - 1);
    return 0;
}
