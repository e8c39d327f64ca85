// Saved records over the real node and box classes (every node kind registered). The first byte
// picks the reader, the rest is the record:
//   0  the main effect's graph record (TreeHouse, distributed form)
//   1  the main effect's UI record (the editor's container)
//   2  one controls effect's node record and box record, as a graph load reads them: a 16-bit
//      length (little-endian), the node record of that length (LoadNodeRecord), then the box
//      record (a saved object tree) to the end
//   3  the main effect's known-states record
// Each read is followed by the post-load steps of a graph load (post-read operations, relinking,
// active states, bundles), and whatever was read is saved again into buffers of exactly the sizes
// the writers report.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Quorvale_panel/AE/boxes/NodeWithExternalControlsUI.h"
#include "Quorvale_panel/AE/core/BasicNodeData.h"
#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/core/NodeBundle.h"
#include "Quorvale_panel/AE/core/TreeHouse.h"
#include "Quorvale_panel/AE/link/LayerContolEffects.h"
#include "Quorvale_panel/AE/link/QuorvaleGraphIO.h"
#include "editor/MainUiContainer.h"
#include "framework/serialize/GRFX_ClassRegistry.h"
#include "framework/serialize/GRFX_RecordIO.h"
#include "nodes/NodeKinds.h"

namespace {

enum Reader : std::uint8_t { kGraph, kUI, kNodeAndBox, kKnownStates, kReaderCount };

// Saves the object into a buffer of exactly the size it reports.
void Save(GRFX_SerializingClass& object) {
    std::vector<char> bytes(object.SerializeGetSize());
    object.Serialize(bytes.data());
}

// One instance's graph and editor, as the main effect's session data holds them.
struct Instance {
    QuorvaleGlobalData data;
    MainUiContainer* container = nullptr;

    Instance() {
        data.graph.treeHouse = std::make_unique<TreeHouse>(&data);
        data.graph.currentTree = data.graph.treeHouse.get();
        container = new MainUiContainer(&data);
        data.mainUiContainer = container;
    }
    ~Instance() {
        delete container;
        data.mainUiContainer = nullptr;
    }
    TreeHouse& tree() { return *data.graph.treeHouse; }

    void PostLoad() {
        tree().DeserializePostOps();
        container->DeserializePostOps();
        container->RelinkData();
        tree().CheckNodesActiveState();
        BundleData built;
        BuildNodeBundles(&tree(), &built);
        if (data.persist.generalBundleData == nullptr)
            data.persist.generalBundleData = std::make_unique<GeneralBundleData>();
        ConvertBundleDataToGeneralBundleData(&built, data.persist.generalBundleData.get());
        container->CheckGroupsVisibility();
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    RegisterNodeKindClasses();
    RegisterExternalControlsUIClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const auto reader = static_cast<Reader>(data[0] % kReaderCount);
    const char* record = reinterpret_cast<const char*>(data + 1);
    const char* end = record + (size - 1);

    Instance instance;
    GRFX_ClearRecordError();
    switch (reader) {
    case kGraph:
        instance.tree().DeserializeDistributed(record, end);
        break;
    case kUI:
        instance.container->Deserialize(record, end);
        break;
    case kNodeAndBox: {
        std::size_t nodeLength = 0;
        if (end - record >= 2) {
            nodeLength = static_cast<std::size_t>(data[1]) | static_cast<std::size_t>(data[2]) << 8;
            record += 2;
        }
        const std::size_t rest = static_cast<std::size_t>(end - record);
        nodeLength = std::min(nodeLength, rest);
        if (LoadNodeRecord(&instance.data, &instance.tree(), record, static_cast<std::int32_t>(nodeLength)) ==
            nullptr)
            break;
        // An empty box record, or one whose first byte is 0, makes no box.
        if (nodeLength == rest || record[nodeLength] == 0)
            break;
        GRFX_SerializingClass* loaded =
            GRFX_LoadObjectTree(&instance.data, record + nodeLength, rest - nodeLength);
        if (auto* box = dynamic_cast<GRBaseUIElement*>(loaded))
            instance.container->NodeContainer()->AddChild(box);
        else
            delete loaded;
        break;
    }
    case kKnownStates: {
        LayerContolEffects known(nullptr, &instance.data);
        if (known.Deserialize(record, end) != nullptr)
            Save(known);
        break;
    }
    default:
        break;
    }
    instance.PostLoad();
    Save(instance.tree());
    Save(*instance.container);
    GRFX_ClearRecordError();
    return 0;
}
