// The editor container's preset operations: applying a preset document to the graph (host layers,
// render settings, nodes, links) and writing the graph as one.
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "Quorvale_panel/AE/boxes/BasicNodeUI.h"
#include "Quorvale_panel/AE/boxes/NodeWithExternalControlsUI.h"
#include "Quorvale_panel/AE/core/BasicNodeData.h"
#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/core/NodeBundle.h"
#include "Quorvale_panel/AE/core/NodeWithExternalControls.h"
#include "Quorvale_panel/AE/core/TreeHouse.h"
#include "Quorvale_panel/AE/params/QuorvaleFilePaths.h"
#include "Quorvale_panel/AE/render/RenderInputs.h"
#include "editor/KM_MainUiContainer.h"
#include "editor/MainUiContainer.h"
#include "editor/presets/CompLayerUtilities.h"
#include "framework/files/GRFX_FileSystem.h"
#include "framework/host_objects/GR_AE_HostObjects.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "framework/json/GRFX_JsonAccess.h"
#include "framework/json/GRFX_JsonItem.h"
#include "framework/report/GRFX_Report.h"
#include "framework/serialize/GRFX_ClassRegistry.h"
#include "nodes/data_handlers/FilePathDataHandler.h"
#include "nodes/data_handlers/PresetLayerHandler.h"
#include "nodes/ops/NodePresetHandlers.h"

using namespace grfx_json;

namespace {

// The largest text size a preset's text layer is made with.
constexpr double kMaxPresetTextSize = 100000;

// ---- Reading documents ----

// A number truncated towards zero and held inside the type's range.
template <class Int> Int Truncated(double value) {
    // Both limits are tested before the cast, because converting a double that does not fit the
    // integer type is undefined. For 16 bits, -3.7 gives -3 and 40000 gives 32767.
    const double t = std::trunc(value);
    if (t <= static_cast<double>(std::numeric_limits<Int>::min()))
        return std::numeric_limits<Int>::min();
    if (t >= static_cast<double>(std::numeric_limits<Int>::max()))
        return std::numeric_limits<Int>::max();
    return static_cast<Int>(t);
}

// A preset number as the unique-number field that holds it until the post-ops translate it.
std::uint64_t PresetNumberField(double value) {
    // Written as a negated comparison so that a value that is not a number also ends up as 0,
    // together with zero and negatives.
    if (!(value > 0))
        return 0;
    // The literal rounds to 2^64 as a double, which is the first value that no longer fits.
    // Testing with >= therefore keeps the cast below in range.
    return value >= 18446744073709551615.0 ? std::numeric_limits<std::uint64_t>::max()
                                           : static_cast<std::uint64_t>(value);
}

// ---- Host ----

// The width and height of the main effect layer's source item; 0 by 0 when there is none.
void MainLayerSourceSize(const KM_GlobalData* data, std::int16_t* width, std::int16_t* height) {
    *width = 0;
    *height = 0;
    // Width and height were zeroed above, so this return and the one after the host calls both
    // leave 0 by 0.
    if (data == nullptr || data->host.pica_basicP == nullptr || data->host.layer == nullptr)
        return;
    AEGP_SuiteHandler suites(data->host.pica_basicP);
    AEGP_ItemH item = nullptr;
    A_long w = 0, h = 0;
    // The host can report success and still give no item, so the item is tested before its size is
    // asked for. The order of the conditions matters.
    if (suites.LayerSuite5()->AEGP_GetLayerSourceItem(data->host.layer, &item) != A_Err(0) ||
        item == nullptr || suites.ItemSuite7()->AEGP_GetItemDimensions(item, &w, &h) != A_Err(0))
        return;
    *width = Truncated<std::int16_t>(double(w));
    *height = Truncated<std::int16_t>(double(h));
}

// The composition of the main effect's layer, or null.
AEGP_CompH MainComp(AEGP_SuiteHandler& suites, const KM_GlobalData* data) {
    // The caller must have tested data for null. A main effect without a layer and a failed host
    // call both give a null composition.
    AEGP_CompH comp = nullptr;
    if (data->host.layer == nullptr ||
        suites.LayerSuite5()->AEGP_GetLayerParentComp(data->host.layer, &comp) != A_Err(0))
        return nullptr;
    return comp;
}

// The layer's name, or its source's name when it has none; empty when the host cannot tell.
std::string LayerName(AEGP_SuiteHandler& suites, AEGP_LayerH layer) {
    // The extra zeroed byte keeps each name terminated even at the host's full length.
    A_char name[AEGP_MAX_LAYER_NAME_SIZE + 1] = {};
    A_char source[AEGP_MAX_LAYER_NAME_SIZE + 1] = {};
    if (layer == nullptr || suites.LayerSuite5()->AEGP_GetLayerName(layer, name, source) != A_Err(0))
        return std::string();
    return name[0] != '\0' ? std::string(name) : std::string(source);
}

// The peripheral object of a referenced layer's handler: {"nodeType", the kind's own members, "uid",
// "position" [150, 350], "outputs" [], "params"}.
GRFX_JsonItem* PeripheralObject(ControlsPresetEffectLayerHandler& handler, double uid) {
    // Owned here while the members are added, so an exception frees the half-built object. The
    // release at the end hands it to the caller.
    std::unique_ptr<GRFX_JsonItem> object(NewParsed("{}"));
    object->AddPairString("nodeType", handler.sectionName.c_str());
    WritePeripheralLayerKeys(&handler, object.get());
    object->AddPairNumber("uid", uid);
    AddPairOfNumbers(object.get(), "position", 150, 350);
    object->AddPairArray("outputs");
    object->AddPairArray("params");
    // children.back() is the "params" array only because that pair was added last. A member added
    // between the two lines would send the parameters into the wrong item.
    handler.ProcessCreateParams(object->children.back());
    return object.release();
}

} // namespace

QuorvaleGlobalData* KM_MainUiContainer::GetQuorvaleGlobalData() const {
    // Null when the global data is of another class. Callers then go without the number table that
    // is kept in it.
    return dynamic_cast<QuorvaleGlobalData*>(globalData);
}

const char* ae_light_type_to_preset(AEGP_LightType type) {
    switch (type) {
    case AEGP_LightType_PARALLEL:
        return "parallel";
    case AEGP_LightType_SPOT:
        return "spot";
    case AEGP_LightType_AMBIENT:
        return "ambient";
    // Point lights and kinds not listed above are written as "point", which is also what applying
    // assumes for a missing "lightType".
    default:
        return "point";
    }
}

// ===================================================================================================
// Applying

BasicNodeData* KM_MainUiContainer::PresetsAllocateNewNode(const std::string&) {
    // The base container makes no nodes. Null tells PresetsApplyNodes to skip the element, and
    // MainUiContainer overrides this with the class table below.
    return nullptr;
}

void KM_MainUiContainer::PresetsApplyNode(const GRFX_JsonItem*, BasicNodeData*, BasicNodeUI*) {}

void KM_MainUiContainer::PresetsApplyMaster(const GRFX_JsonItem*) {}

void KM_MainUiContainer::PresetsApplyPostOps() {}

// The order of the steps matters. The two sizes come first because mask outlines and layer
// parameters are applied with them. The number table must be filled before the nodes look up their
// old unique numbers, and the peripherals must exist before the nodes, whose handlers receive the
// list of layers made.
void KM_MainUiContainer::PresetsApply(const GRFX_JsonItem* document, bool applyMaster) {
    if (ObjectOf(document) == nullptr || ObjectOf(document)->type != GRFX_JSON_OBJECT) {
        GRFX_Report("a preset that is no object is not applied");
        return;
    }
    // 1920 by 1080 for a missing or damaged "presetRes".
    presetWidth = 1920;
    presetHeight = 1080;
    if (const GRFX_JsonItem* res = Member(document, "presetRes")) {
        double w = 0, h = 0;
        // Both numbers are read into locals first, so a pair with one bad entry changes neither
        // width nor height.
        if (res->type == GRFX_JSON_ARRAY && res->children.size() >= 2 && NumberOf(res->children[0], &w) &&
            NumberOf(res->children[1], &h)) {
            presetWidth = Truncated<std::int16_t>(w);
            presetHeight = Truncated<std::int16_t>(h);
        } else {
            GRFX_Report("preset member \"presetRes\" is no pair of numbers; 1920 x 1080 is used");
        }
    }
    // Despite their names, compWidth and compHeight hold the size of the main layer's source item,
    // not that of the composition. Both are 0 when there is no such item.
    MainLayerSourceSize(GetKMGlobalData(), &compWidth, &compHeight);

    if (QuorvaleGlobalData* data = GetQuorvaleGlobalData()) {
        // Emptied even when the document has no table, so numbers of an earlier preset cannot
        // match nodes of this one.
        data->persist.presetsUIDConversion.clear();
        const GRFX_JsonItem* table = ObjectOf(Member(document, "uidConversionTable"));
        if (table != nullptr && table->type == GRFX_JSON_OBJECT) {
            // The key is the unique number as text and the value is the preset number: "900": 3
            // becomes a pair with uid 900 and presetNumber 3. PresetsCreate writes the table in
            // the same form.
            for (const GRFX_JsonItem* member : table->children) {
                PresetsNodeUIDPair pair;
                if (member == nullptr || !ParseUID(member->key, &pair.uid) ||
                    !NumberOf(member, &pair.presetNumber)) {
                    GRFX_Report(
                        "a \"uidConversionTable\" member is no unique number with a preset number; it is "
                        "skipped");
                    continue;
                }
                data->persist.presetsUIDConversion.push_back(pair);
            }
        }
    }

    if (const GRFX_JsonItem* peripherals = ArrayMember(document, "peripherals"))
        PresetsApplyPeripherals(peripherals);
    if (applyMaster)
        if (const GRFX_JsonItem* master = Member(document, "master"))
            PresetsApplyMaster(master);
    if (const GRFX_JsonItem* nodes = ArrayMember(document, "nodes"))
        PresetsApplyNodes(nodes);
}

// Makes one host layer for each usable element and records it in presetLayers, which node handlers
// later receive through PresetsApplyRecord. An element that fails is skipped and the rest go on.
void KM_MainUiContainer::PresetsApplyPeripherals(const GRFX_JsonItem* peripherals) {
    presetLayers.clear();
    KM_GlobalData* data = GetKMGlobalData();
    if (peripherals == nullptr || data == nullptr || data->host.pica_basicP == nullptr)
        return;
    AEGP_SuiteHandler suites(data->host.pica_basicP);
    const PresetShift shift = PresetSizeShift(presetWidth, presetHeight, compWidth, compHeight);
    for (const GRFX_JsonItem* element : peripherals->children) {
        if (ObjectOf(element) == nullptr || ObjectOf(element)->type != GRFX_JSON_OBJECT) {
            GRFX_Report("a preset peripheral that is no object is skipped");
            continue;
        }
        const std::string type = TextMember(element, "nodeType", "");
        const std::string name = TextMember(element, "nodeName", "Quorvale");
        AEGP_LayerH layer = nullptr;
        AEGP_LayerIDVal layerId = 0;
        bool made = false;
        if (type == "AE_Light") {
            const std::string lightType = TextMember(element, "lightType", "point");
            if (lightType != "point" && lightType != "parallel" && lightType != "spot" &&
                lightType != "ambient")
                GRFX_Report("warning: the light \"" + name + "\" has an unknown type \"" + lightType +
                            "\"; a point light is made");
            // This call gives back no layer id, unlike the calls for the other kinds, so the id is
            // asked for separately. A light without a readable id counts as not made and is not
            // recorded.
            made = createLightInComp(data, &layer, name, lightType);
            if (made && suites.LayerSuite5()->AEGP_GetLayerID(layer, &layerId) != A_Err(0))
                made = false;
            if (!made)
                GRFX_Report("warning: the light \"" + name + "\" of the preset could not be made");
        } else if (type == "AE_Text") {
            std::string text = "Quorvale";
            std::string size = QRV_DEFAULT_TEXT_SIZE;
            // For a text layer "name" holds the text itself. Without it "textSize" is not read
            // either, and both the text and the size keep their defaults.
            if (Member(element, "name") != nullptr) {
                text = TextMember(element, "name", "Quorvale");
                size = TextMember(element, "textSize", QRV_DEFAULT_TEXT_SIZE);
                double number = 0;
                // A numeric size takes the place of the text form: 24 becomes "24" and 250000 is
                // reported and becomes "100000".
                if (NumberMember(element, "textSize", &number)) {
                    if (number > kMaxPresetTextSize) {
                        GRFX_Report("warning: the text layer \"" + text + "\" has the size " +
                                    std::to_string(number) + ", more than " +
                                    std::to_string(int(kMaxPresetTextSize)) + "; it is made at " +
                                    std::to_string(int(kMaxPresetTextSize)));
                        number = kMaxPresetTextSize;
                    }
                    char digits[64];
                    // 17 significant digits are enough to get the same double back from the text,
                    // and the longest such text fits well inside 64 bytes.
                    std::snprintf(digits, sizeof digits, "%.17g", number);
                    size = digits;
                }
            }
            made = createTexttInComp(data, &layer, &layerId, text, size);
            if (!made)
                GRFX_Report("warning: the text layer \"" + text + "\" of the preset could not be made");
        } else if (type == "AE_Null") {
            double is3D = 0;
            // A null layer is made only when "is_3d" is present. Any number other than 0 makes it
            // a 3D layer.
            if (Member(element, "is_3d") != nullptr) {
                NumberMember(element, "is_3d", &is3D);
                made = CreateNullInComp(data, &layer, &layerId, is3D != 0);
            }
        } else if (type == "AE_Solid") {
            // The mere presence of "mask" chooses the call that takes outlines. If it is no array,
            // that call gets an empty list; without the member the plain solid is made.
            if (const GRFX_JsonItem* masks = Member(element, "mask")) {
                std::vector<Quorvale_path_data_per> outlines;
                if (masks->type == GRFX_JSON_ARRAY) {
                    for (const GRFX_JsonItem* mask : masks->children) {
                        Quorvale_path_data_per outline;
                        // An outline that cannot be read is dropped alone and the remaining masks
                        // are kept. The shift carries the difference between the preset's size and
                        // the current one.
                        if (PresetMaskOutline(mask, shift, &outline))
                            outlines.push_back(std::move(outline));
                    }
                } else {
                    GRFX_Report("preset member \"mask\" is no array; the solid gets no masks");
                }
                made = createSolidWithMaskInCompWithVertices(data, &layer, &layerId, outlines);
            } else {
                made = createSolidWithMaskInComp(data, &layer, &layerId);
            }
        } else if (type == "AE_Project" || type == "AE_Footage") {
            const std::string url = TextMember(element, "url", "");
            // An empty result means that there is no path to import. A path that is returned may
            // still point to a missing file, because the last folder tried is not tested for the
            // file, so the test is made here.
            const std::string path = PresetsFindResourceFile(url);
            if (!path.empty() && !GRFX_FSDoesFileExist(path))
                GRFX_Report("warning: the preset's file \"" + url + "\" was not found (looked for " + path +
                            "); its layer is not made");
            else if (!path.empty())
                made = type == "AE_Project"
                           ? ImportProjectAsset(data, &layer, &layerId, path, TextMember(element, "name", ""))
                           : importFootageIntoProjectComp(data, &layer, &layerId, path);
        }
        // An unknown "nodeType" also arrives here with made still false, and is skipped without a
        // report.
        if (!made || layer == nullptr)
            continue;
        double uid = 0;
        NumberMember(element, "uid", &uid);
        // Links the host's layer to the number the preset uses for it. A missing "uid" is recorded
        // as 0.
        presetLayers.push_back(KM_preset_layer_data{layerId, layer, Truncated<std::int32_t>(uid)});
        // The handler applies the entries while it is made.
        if (const GRFX_JsonItem* params = ArrayMember(element, "params")) {
            ControlsPresetEffectLayerHandler applied(params, layer, data->host.pica_basicP,
                                                     PresetPackSize(presetWidth, presetHeight),
                                                     PresetPackSize(compWidth, compHeight));
        }
    }
}

// Works in two passes: the first makes the nodes and their boxes, the second links them. A link
// may name a node that stands later in the array, so no link can be made before the first pass has
// ended.
void KM_MainUiContainer::PresetsApplyNodes(const GRFX_JsonItem* nodes) {
    KM_GlobalData* data = GetKMGlobalData();
    if (nodes == nullptr || data == nullptr || data->graph.treeHouse == nullptr)
        return;

    // New boxes go to the right of the existing ones.
    int offset = 0;
    for (BasicNodeUI* box : NodeBoxes())
        if (box->rect.right + 20 >= offset)
            offset = box->rect.right;

    // One record for each element, at the same index, which lets the second pass pair newNodes[i]
    // with children[i]. Skipped elements keep a record with a null node, so the indices never
    // shift.
    newNodes.assign(nodes->children.size(), newNodeTempData{});
    for (std::size_t i = 0; i < nodes->children.size(); ++i) {
        const GRFX_JsonItem* element = nodes->children[i];
        const GRFX_JsonItem* type = Member(element, "nodeType");
        if (type == nullptr || type->type != GRFX_JSON_STRING || type->text == nullptr)
            continue;
        BasicNodeData* node = PresetsAllocateNewNode(type->text);
        if (node == nullptr)
            continue;
        BasicNodeUI* box = CreateNewNodeOrPlainBox(node);
        if (box == nullptr) {
            // The node joined the graph but shows nowhere: it leaves the graph again.
            data->graph.treeHouse->RemoveNode(node);
            continue;
        }

        // The record holds three numbers for one node. With "uid" 3 in the document, "900": 3 in
        // the table and a new node that got 1200, presetUID is 3, oldUID is 900 and newUID is
        // 1200. Links are matched by presetUID, and the post-ops turn 900 into 1200.
        newNodeTempData& record = newNodes[i];
        double number = 0;
        record.presetUID = NumberMember(element, "uid", &number) ? Truncated<std::int32_t>(number) : 0;
        record.newUID = node->uid;
        if (const QuorvaleGlobalData* quorvale = GetQuorvaleGlobalData())
            if (const PresetsNodeUIDPair* pair =
                    FindPresetNumber(quorvale->persist.presetsUIDConversion, record.presetUID))
                record.oldUID = pair->uid;
        record.node = node;
        record.box = box;

        // The value stored here is the preset's number for the group, not yet a unique number of
        // this graph. If the member is missing, the box keeps the group it was made with.
        if (NumberMember(element, "uiParentGroupUID", &number))
            box->parentGroupUID = PresetNumberField(number);
        if (NumberMember(element, "switch_active", &number))
            node->enabled = number != 0;
        if (NumberMember(element, "switch_solo", &number))
            node->solo = number != 0;
        if (NumberMember(element, "switch_shy", &number))
            box->shy = number != 0 ? 1 : 0;
        if (NumberMember(element, "switch_helpers", &number))
            box->helpers = number != 0 ? 1 : 0;

        // A missing or short position counts as 0, 0, so the box lands at the offset itself. With
        // an offset of 400, a stored x of 150.9 is cut to 150 and the box is placed at 550.
        double x = 0, y = 0;
        if (const GRFX_JsonItem* position = Member(element, "position");
            position != nullptr && position->type == GRFX_JSON_ARRAY && position->children.size() >= 2) {
            NumberOf(position->children[0], &x);
            NumberOf(position->children[1], &y);
        }
        box->MoveTo(Truncated<std::int16_t>(x) + offset, Truncated<std::int16_t>(y));

        // Called only once the record, the switches and the position are set, so an override finds
        // the box complete.
        PresetsApplyNode(element, node, box);
    }

    // Links are stored on their output side.
    for (std::size_t i = 0; i < newNodes.size(); ++i) {
        // The second pass starts here. A record without a node belongs to an element that was
        // skipped above.
        const newNodeTempData& source = newNodes[i];
        if (source.node == nullptr)
            continue;
        const GRFX_JsonItem* outputs = ArrayMember(nodes->children[i], "outputs");
        if (outputs == nullptr)
            continue;
        for (const GRFX_JsonItem* output : outputs->children) {
            double outputNumber = 0;
            if (!NumberMember(output, "output", &outputNumber))
                continue;
            // "output" counts the node's outputs from 0 and is not a connector index, so it is
            // translated first. PresetsCreateNode writes the same count.
            const int outputIndex =
                source.node->FindNthOutputConnectorIndex(Truncated<std::int32_t>(outputNumber));
            const GRFX_JsonItem* links = ArrayMember(output, "links");
            if (outputIndex == -1 || links == nullptr)
                continue;
            ConnectorData* outputData = source.node->FindConnectorByIndex(outputIndex);
            for (const GRFX_JsonItem* link : links->children) {
                double uid = 0, input = 0;
                if (!NumberMember(link, "uid", &uid) || !NumberMember(link, "input", &input))
                    continue;
                const std::int32_t presetUID = Truncated<std::int32_t>(uid);
                const std::int32_t inputNumber = Truncated<std::int32_t>(input);
                // The first record that has this preset number and also the wanted input takes the
                // link, then the search ends. A record that has the number but lacks the input
                // lets the search go on.
                for (const newNodeTempData& target : newNodes) {
                    if (target.node == nullptr || target.presetUID != presetUID)
                        continue;
                    const int inputIndex = target.node->FindNthInputConnectorIndex(inputNumber);
                    if (inputIndex == -1)
                        continue;
                    ConnectorData* inputData = target.node->FindConnectorByIndex(inputIndex);
                    ConnectorUI* to = target.box->FindConnectorByData(inputData);
                    ConnectorUI* from = source.box->FindConnectorByData(outputData);
                    bool joined = false;
                    // Seen from the input, a link's target is the output at its other end. A link
                    // that already exists, for instance because the document lists it twice, is
                    // not made again.
                    if (inputData != nullptr)
                        for (const LinkData* existing : inputData->links)
                            joined = joined || (existing != nullptr && existing->target == outputData);
                    // The input side is passed first and the output side second.
                    if (!joined)
                        CreateLink(to, from, false);
                    break;
                }
            }
        }
    }

    // Runs after the last link, when each record has its final number, because the post-ops need
    // the complete list and not single nodes.
    PresetsApplyPostOps();
}

// The record borrows presetLayers by address, so it must not outlive this container. It carries no
// copy list, which is only needed when a preset is written.
PresetsPeripheralsNodeData KM_MainUiContainer::PresetsApplyRecord() {
    PresetsPeripheralsNodeData record;
    record.layers = &presetLayers;
    record.presetsRoot = presetsRootFolder;
    record.resourceFolder = resourceFolder;
    record.presetWidth = presetWidth;
    record.presetHeight = presetHeight;
    record.compWidth = compWidth;
    record.compHeight = compHeight;
    return record;
}

// Tries three places in turn. For "img/a.png", a resource folder "/r" and a presets folder "/p"
// these are "/r/img/a.png", "/r/a.png" and "/p/img/a.png". The first two are returned only if the
// file exists; the last is returned untested and the caller checks it. Empty means that nothing is
// to be imported.
std::string KM_MainUiContainer::PresetsFindResourceFile(const std::string& path) {
    // A separator is added only when neither side brings one. The joined path is accepted only
    // with respect to that same folder, and an empty result means it was refused.
    const auto inside = [&](const std::string& folder, const std::string& tail) -> std::string {
        const std::string folders[] = {folder};
        return AcceptPresetPathIn(
            folder + (tail.empty() || tail[0] == '/' || folder.ends_with('/') ? "" : "/") + tail, folders,
            false);
    };
    const auto refuse = [&](const std::string& folder) {
        GRFX_Report("warning: the preset's resource path \"" + path + "\" leads out of " + folder +
                    "; nothing is imported");
        return std::string();
    };
    if (path.empty())
        return std::string();
    if (!resourceFolder.empty()) {
        const std::string joined = inside(resourceFolder, path);
        // A path that leads out of the resource folder ends the search at once; the presets folder
        // is not tried for it.
        if (joined.empty())
            return refuse(resourceFolder);
        if (GRFX_FSDoesFileExist(joined))
            return joined;
        const std::string name = QuorvaleFileName(path, true);
        // "." and ".." name folders and not files, so they are no use for the lookup by bare file
        // name.
        if (!name.empty() && name != "." && name != "..") {
            const std::string named = inside(resourceFolder, name);
            if (!named.empty() && GRFX_FSDoesFileExist(named))
                return named;
        }
    }
    // Reached when the resource folder is unset or does not hold the file, so the presets folder
    // is the last choice.
    if (presetsRootFolder.empty()) {
        GRFX_Report("warning: the preset's resource \"" + path +
                    "\" is not in its folder and no presets folder is set");
        return std::string();
    }
    const std::string rooted = inside(presetsRootFolder, path);
    return rooted.empty() ? refuse(presetsRootFolder) : rooted;
}

// ===================================================================================================
// Creating

GRFX_JsonItem* KM_MainUiContainer::PresetsCreateMaster() {
    // Null makes PresetsCreate leave out the "master" member altogether.
    return nullptr;
}

GRFX_JsonItem* KM_MainUiContainer::PresetsCreateNodeData(BasicNodeData*, BasicNodeUI*) {
    return nullptr;
}

// Gives each unique number a small preset number, counted from 1 in the order of first use: 900
// gets 1, 950 gets 2, and 900 asked again gets 1. The stored pairs later become
// "uidConversionTable". PresetsCreate has to reset the counter and the pairs together, or new
// numbers could collide with old ones.
std::int32_t KM_MainUiContainer::PresetsGetNumFromUID(std::uint64_t uid) {
    QuorvaleGlobalData* data = GetQuorvaleGlobalData();
    if (data == nullptr)
        return 0;
    for (const PresetsNodeUIDPair& pair : data->persist.presetsUIDConversion)
        if (pair.uid == uid)
            return Truncated<std::int32_t>(pair.presetNumber);
    ++presetNumberCounter;
    data->persist.presetsUIDConversion.push_back(PresetsNodeUIDPair{uid, double(presetNumberCounter)});
    return presetNumberCounter;
}

GRFX_JsonItem* KM_MainUiContainer::PresetsCreateNode(BasicNodeData* node, BasicNodeUI* box) {
    if (node == nullptr || box == nullptr)
        return nullptr;
    // The kind's own members come first, if there are any, and the members common to all nodes are
    // added to the same object. Null from the hook is replaced by an empty object, so the node is
    // still written.
    std::unique_ptr<GRFX_JsonItem> object(PresetsCreateNodeData(node, box));
    if (object == nullptr)
        object.reset(NewParsed("{}"));
    object->AddPairNumber("uid", PresetsGetNumFromUID(node->uid));
    // A box outside every group has 0 here, and 0 is given a preset number like any other value.
    // When the preset is applied, the table leads that number back to 0, which the post-ops leave
    // out of their map.
    object->AddPairNumber("uiParentGroupUID", PresetsGetNumFromUID(box->parentGroupUID));
    object->AddPairNumber("switch_active", node->enabled ? 1 : 0);
    object->AddPairNumber("switch_solo", node->solo ? 1 : 0);
    object->AddPairNumber("switch_shy", box->shy != 0 ? 1 : 0);
    object->AddPairNumber("switch_helpers", box->helpers != 0 ? 1 : 0);
    AddPairOfNumbers(object.get(), "position", box->rect.left, box->rect.top);

    object->AddPairArray("outputs");
    // Borrowed from the object that now owns it. It is taken straight after the pair was added,
    // while that pair is still the last child.
    GRFX_JsonItem* outputs = object->children.back();
    // Goes through the outputs in order until the node has no more. An output without links is
    // still written, with an empty "links" array.
    for (int n = 0;; ++n) {
        const int index = node->FindNthOutputConnectorIndex(n);
        if (index == -1)
            break;
        std::unique_ptr<GRFX_JsonItem> output(NewParsed("{}"));
        output->AddPairNumber("output", n);
        output->AddPairArray("links");
        GRFX_JsonItem* links = output->children.back();
        if (const ConnectorData* connector = node->FindConnectorByIndex(index))
            for (const LinkData* link : connector->links) {
                // Seen from the output, the target is the input connector at the far end. A link
                // that leads to no node is left out.
                const ConnectorData* input = link != nullptr ? link->target : nullptr;
                const BasicNodeData* owner = input != nullptr ? input->ParentNode() : nullptr;
                if (owner == nullptr)
                    continue;
                std::unique_ptr<GRFX_JsonItem> entry(NewParsed("{}"));
                // The linked node may not have been written yet. It gets its number now, and
                // PresetsCreateNode finds the same one when its turn comes.
                entry->AddPairNumber("uid", PresetsGetNumFromUID(owner->uid));
                entry->AddPairNumber("input", input->GetInputIndexInParent());
                links->AddItem(entry.release());
            }
        outputs->AddItem(output.release());
    }
    return object.release();
}

GRFX_JsonItem* KM_MainUiContainer::PresetsCreateNodePeripheral(BasicNodeData* node, BasicNodeUI* box) {
    // Passes on the hook's object or an empty one, so the result is an object even for a node
    // without data of its own. The caller owns it.
    GRFX_JsonItem* item = PresetsCreateNodeData(node, box);
    return item != nullptr ? item : NewParsed("{}");
}

GRFX_JsonItem* KM_MainUiContainer::PresetsCreateNodeLights(int) {
    return NewParsed("{}");
}

void KM_MainUiContainer::PresetsCreateLights(GRFX_JsonItem* peripherals) {
    KM_GlobalData* data = GetKMGlobalData();
    if (peripherals == nullptr || data == nullptr || data->host.pica_basicP == nullptr)
        return;
    AEGP_SuiteHandler suites(data->host.pica_basicP);
    AEGP_CompH comp = MainComp(suites, data);
    std::vector<Quorvale_Light> lights;
    // Without a composition the list stays empty and the loop does not run, so comp is known to be
    // set inside it.
    if (comp != nullptr)
        GetLightDataGeneric(suites, comp, lights);
    for (std::size_t k = 0; k < lights.size(); ++k) {
        const Quorvale_Light& light = lights[k];
        AEGP_LayerH layer = nullptr;
        // A light whose layer cannot be found is still written: its handler works without a layer
        // and the name comes from the light record.
        if (suites.LayerSuite5()->AEGP_GetLayerFromLayerID(comp, light.layer_id, &layer) != A_Err(0))
            layer = nullptr;
        ControlsPresetEffectLayerHandler handler(layer, data->host.pica_basicP);
        // The record keeps a short name; the layer gives it whole.
        const std::string name = layer != nullptr ? LayerName(suites, layer) : std::string(light.name);
        std::unique_ptr<GRFX_JsonItem> object(NewParsed("{}"));
        object->AddPairString("nodeType", "AE_Light");
        object->AddPairString("nodeName", name.c_str());
        object->AddPairString("lightType", ae_light_type_to_preset(light.type));
        // Numbered by place in the list, so the first light gets 10000 and the third 10002. The
        // other peripheral layers are written under their layer id instead.
        object->AddPairNumber("uid", 10000.0 + double(k));
        AddPairOfNumbers(object.get(), "position", 150, 350);
        object->AddPairArray("outputs");
        object->AddPairArray("params");
        // Relies on "params" being the pair added last, as in PeripheralObject.
        handler.ProcessCreateParams(object->children.back());
        peripherals->AddItem(object.release());
    }
}

void KM_MainUiContainer::PresetsCreatePeripheralLayers(GRFX_JsonItem* peripherals) {
    KM_GlobalData* data = GetKMGlobalData();
    if (peripherals == nullptr || data == nullptr || data->host.pica_basicP == nullptr)
        return;
    AEGP_SuiteHandler suites(data->host.pica_basicP);
    AEGP_CompH comp = MainComp(suites, data);
    for (const KM_preset_layer_data& record : presetLayers) {
        // Each layer is looked up on its own: one the host cannot find gets a peripheral without
        // layer, and the next is written in full.
        AEGP_LayerH layer = nullptr;
        if (comp == nullptr ||
            suites.LayerSuite5()->AEGP_GetLayerFromLayerID(comp, record.layerId, &layer) != A_Err(0))
            layer = nullptr;
        ControlsPresetEffectLayerHandler handler(layer, data->host.pica_basicP);
        // Only footage that has a source path needs its file beside the preset; the other kinds
        // add nothing to the copy list.
        if (handler.peripheralKind == QRV_PERIPHERAL_FOOTAGE && !handler.sourcePath.empty())
            PresetsAddResourceToCopyList(handler.sourcePath);
        peripherals->AddItem(PeripheralObject(handler, record.layerId));
    }
}

void KM_MainUiContainer::PresetsAddResourceToCopyList(const std::string& path) {
    // A short-lived record that serves only to reach the shared adding method. The path ends up in
    // this container's copyList.
    PresetsPeripheralsNodeData record;
    record.copyList = &copyList;
    record.PresetsAddResourceToCopyList(path);
}

// Writing has a fixed order, because the nodes fill the shared lists as they are written. Their
// handlers can add to presetLayers and copyList, and numbering them fills the conversion pairs.
// The table and the layer peripherals therefore come after the nodes. The caller owns the returned
// document.
GRFX_JsonItem* KM_MainUiContainer::PresetsCreate() {
    copyList.clear();
    presetNumberCounter = 0;
    if (QuorvaleGlobalData* data = GetQuorvaleGlobalData())
        data->persist.presetsUIDConversion.clear();

    std::unique_ptr<GRFX_JsonItem> document(NewParsed("{}"));
    document->AddPairString("presetType", "general");
    std::int16_t width = 0, height = 0;
    MainLayerSourceSize(GetKMGlobalData(), &width, &height);
    AddPairOfNumbers(document.get(), "presetRes", width, height);

    // Emptied before the nodes are written, since the handlers receive this list. Layers left from
    // an earlier apply would otherwise appear in the new document.
    presetLayers.clear();
    std::unique_ptr<GRFX_JsonItem> master(PresetsCreateMaster());
    std::unique_ptr<GRFX_JsonItem> peripherals(NewParsed("[]"));
    PresetsCreateLights(peripherals.get());

    std::unique_ptr<GRFX_JsonItem> nodes(NewParsed("[]"));
    // A box without a node gives null and is left out.
    for (BasicNodeUI* box : NodeBoxes())
        if (GRFX_JsonItem* node = PresetsCreateNode(box->node, box))
            nodes->AddItem(node);

    // Built only now, when no step is left that hands out preset numbers. Made any earlier, it
    // would lack the later pairs.
    std::unique_ptr<GRFX_JsonItem> table(NewParsed("{}"));
    if (const QuorvaleGlobalData* data = GetQuorvaleGlobalData())
        for (const PresetsNodeUIDPair& pair : data->persist.presetsUIDConversion) {
            char key[32];
            // The unique number goes in as key text because a JSON number read as a double loses
            // digits above 2^53. The longest 64-bit value has 20 digits and fits the buffer with
            // its terminator.
            std::snprintf(key, sizeof key, "%" PRIu64, pair.uid);
            table->AddPairNumber(key, pair.presetNumber);
        }

    // The layers follow the lights in the same "peripherals" array.
    if (!presetLayers.empty())
        PresetsCreatePeripheralLayers(peripherals.get());

    if (master != nullptr)
        document->AddPairItem("master", master.release());
    AddKeyed(document.get(), "peripherals", peripherals.release());
    AddKeyed(document.get(), "nodes", nodes.release());
    document->AddPairItem("uidConversionTable", table.release());
    return document.release();
}

// ===================================================================================================
// MainUiContainer

namespace {

// The node class that each preset type name makes (the class registry builds it with its kind's
// set-up: an auxiliary emitter, a shape or a UI group comes out as such).
struct PresetNodeClass {
    // Compared with the document's "nodeType" as a whole and with case, so "Auxilary" must keep
    // this spelling to match.
    const char* typeName;
    const char* className;
};

// A node kind without a row here cannot be made from a preset: PresetsAllocateNewNode returns null
// for it and its element is skipped, along with the links that lead to it.
constexpr PresetNodeClass kPresetNodeClasses[] = {
    {"Emitter", "EmitterNode"},
    {"Particle", "ParticleNode"},
    {"Auxilary", "AuxilaryNode"},
    {"Fields", "FieldsNode"},
    {"Forces", "ForcesNode"},
    {"Turbulence", "ForcesNodeTurbulence"},
    {"Transform", "TransformNode"},
    {"Replicator", "ReplicatorNode"},
    {"ReplicatorEmitter", "ReplicatorEmitterNode"},
    {"Lights", "LightsNode"},
    {"Shape", "ShapeNode"},
    {"Motion", "MotionNode"},
    {"Clone", "SplitterNode"},
    {"Override", "OverrideNode"},
    {"Model", "ModelNode"},
    {"Material", "MaterialNode"},
    {"UIGroups", "UIGroupNode"},
    {"ModelDeform", "ModelDeformNode"},
    {"PhysicalForces", "PhysicsForcesNode"},
    {"Physical", "PhysicsParamsNode"},
};

// The node's preset handler for the controls effect, bound to the record, the node and its box.
std::unique_ptr<QuorvaleNodePresetHadler> NodePresetHandler(BasicNodeData* node, BasicNodeUI* box,
                                                            AEGP_EffectRefH effect, const SPBasicSuite* basic,
                                                            PresetsPeripheralsNodeData* record) {
    // Null when the node is not a QuorvaleBasicNode or when its kind makes no handler. Both
    // callers accept that.
    auto* kind = dynamic_cast<QuorvaleBasicNode*>(node);
    std::unique_ptr<QuorvaleNodePresetHadler> handler(
        kind != nullptr ? kind->CreatePresetHandler(effect, basic) : nullptr);
    if (handler == nullptr)
        return handler;
    // The handler is given the record's address, so callers declare the record before the handler
    // and it is destroyed after it.
    handler->SetPeripheralData(record);
    handler->node = node;
    handler->nodeUI = box;
    // The UI group's handler also has a box pointer of its own, which has to be set in addition to
    // nodeUI.
    if (auto* group = dynamic_cast<UIGroupNodePresetHandler*>(handler.get()))
        group->groupUI = box;
    return handler;
}

} // namespace

BasicNodeData* MainUiContainer::PresetsAllocateNewNode(const std::string& typeName) {
    for (const PresetNodeClass& row : kPresetNodeClasses)
        if (typeName == row.typeName) {
            std::unique_ptr<GRFX_SerializingClass> made(GRFX_CreateClass(globalData, row.className));
            // The release comes only after the cast has succeeded. An object of another class
            // stays with the unique_ptr, is freed at the return, and the result is null.
            auto* node = dynamic_cast<BasicNodeData*>(made.get());
            if (node != nullptr)
                made.release();
            return node;
        }
    return nullptr;
}

void MainUiContainer::PresetsApplyNode(const GRFX_JsonItem* element, BasicNodeData* node, BasicNodeUI* box) {
    // Other nodes get nothing further here; they keep the switches and the position that
    // PresetsApplyNodes has set.
    auto* controlled = dynamic_cast<NodeWithExternalControls*>(node);
    KM_GlobalData* data = GetKMGlobalData();
    if (controlled == nullptr || data == nullptr)
        return;
    const GRFX_JsonItem* name = Member(element, "nodeName");
    if (name != nullptr && name->type == GRFX_JSON_STRING && name->text != nullptr) {
        controlled->SetNodeName(name->text);
        // The title is copied from the node and not from the document, so it follows what
        // SetNodeName stored. The precision leaves room for the terminator.
        if (box != nullptr)
            std::snprintf(box->title, sizeof box->title, "%.*s", static_cast<int>(sizeof box->title - 1),
                          controlled->nodeName); // the title holds fewer characters than a node name
    }

    GR_AE_EffectObj effect(data->host.pica_basicP);
    // The effect object goes in empty and is expected back holding the new controls effect. If it
    // is still empty, there is nothing to set parameters on, but the node and its name remain.
    controlled->AddExternalControls(&effect);
    if (effect.Effect() == nullptr)
        return;

    // Must live as long as the handler below, which works through its address.
    PresetsPeripheralsNodeData record = PresetsApplyRecord();
    std::unique_ptr<QuorvaleNodePresetHadler> handler =
        NodePresetHandler(node, box, effect.Effect(), data->host.pica_basicP, &record);
    if (handler == nullptr)
        return;
    // The general part is applied before the single parameters, so the parameters have the last
    // word where both touch the same thing.
    handler->ProcessApplyGeneral(Member(element, "general"));
    if (const GRFX_JsonItem* params = ArrayMember(element, "params"))
        handler->ProcessApply(params);
}

// Works in two passes. The whole map from old to new numbers is filled before the first node or
// box is asked to translate, because a box may belong to a group that stands later in the list.
void MainUiContainer::PresetsApplyPostOps() {
    QuorvaleGlobalData* data = GetQuorvaleGlobalData();
    if (data != nullptr) {
        data->persist.uidConversion.clear();
        // A record without a stored number maps nothing: 0 stands for "no node" (a box outside
        // every group).
        for (const newNodeTempData& record : newNodes)
            if (record.oldUID != 0)
                data->persist.uidConversion.emplace_back(record.oldUID, record.newUID);
    }
    // Records of skipped elements have no node and are passed over. For the others the node goes
    // first and its box second.
    for (const newNodeTempData& record : newNodes) {
        if (record.node == nullptr)
            continue;
        record.node->PresetsApplyPostOps();
        if (record.box != nullptr)
            record.box->PresetsApplyPostOps();
    }
}

GRFX_JsonItem* MainUiContainer::PresetsCreateNodeData(BasicNodeData* node, BasicNodeUI* box) {
    KM_GlobalData* data = GetKMGlobalData();
    if (node == nullptr || data == nullptr)
        return nullptr;
    // Paired with SimulationCleanup at the end. There is no return between the two, and a new one
    // would have to run the cleanup first.
    node->SimulationSetup();
    auto* controlled = dynamic_cast<NodeWithExternalControls*>(node);
    // Unlike the record used for applying, this one collects: layers and files that the node
    // refers to are added to the container's own lists through these two addresses.
    PresetsPeripheralsNodeData record;
    record.layers = &presetLayers;
    record.copyList = &copyList;
    std::unique_ptr<QuorvaleNodePresetHadler> handler =
        controlled != nullptr && controlled->externalControls.Effect() != nullptr
            ? NodePresetHandler(node, box, controlled->externalControls.Effect(), data->host.pica_basicP,
                                &record)
            : nullptr;
    // Stays null for a node without a controls effect or without a handler, and PresetsCreateNode
    // then starts from an empty object.
    GRFX_JsonItem* object = nullptr;
    if (handler != nullptr) {
        // The title follows the controls effect's name, which the project keeps.
        if (auto* external = dynamic_cast<NodeWithExternalControlsUI*>(box))
            external->UpdateEffectName();
        // Read after the update above, so the preset gets the current name and not an older title.
        handler->nodeName = box != nullptr ? box->title : "";
        object = handler->ProcessCreateData();
        handler->ListResourcesForCollection();
        // The handler holds pointers to the node and its box, so it is destroyed before the node
        // is cleaned up.
        handler.reset();
    }
    node->SimulationCleanup();
    return object;
}
