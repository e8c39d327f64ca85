// Host layers made for presets in the composition of the main effect's layer, their masks, and the
// selection of layers by ID.
#include "editor/presets/CompLayerUtilities.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "Quorvale_panel/AE/boxes/Quorvale_panel_UI_general_functions.h"
#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/link/QuorvaleGraphIO.h"
#include "framework/files/GR_UTF16.h"
#include "framework/host_objects/GR_AE_HostObjects.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"

namespace {

// Builds host layers, masks and selections for presets, either through suites or, for project
// files and text, through scripts run in the host. The functions that touch the host take the
// basic suite from the global data first and return false without it, then build a suite handler
// that lives for the call. A script answers with a layer index, which LayerFromScriptResult turns
// into a handle and an ID. Masks are built in AddMask from a callback that supplies the vertices,
// and selections are collections whose ownership passes to the composition once they are set.
// Out-arguments are written after the layer exists, so a failed creation leaves them alone.
constexpr double kCircleTangent = 0.552284749831;

// Null here is the common early exit: callers test the result before they construct
// AEGP_SuiteHandler, and a non-null result also proves globalData itself non-null, which later
// code such as CompSize relies on.
const SPBasicSuite* BasicOf(const KM_GlobalData* globalData) {
    return globalData != nullptr ? globalData->host.pica_basicP : nullptr;
}

// The composition that holds the main effect's layer; null when there is none.
AEGP_CompH EffectComp(AEGP_SuiteHandler& suites, const KM_GlobalData* globalData) {
    AEGP_CompH comp = nullptr;
    // The test for a null layer comes before the suite call, so the host is not asked about a
    // layer that the global data does not name.
    if (globalData == nullptr || globalData->host.layer == nullptr ||
        suites.LayerSuite5()->AEGP_GetLayerParentComp(globalData->host.layer, &comp) != A_Err(0))
        return nullptr;
    return comp;
}

// The active item's composition; null when the active item is none.
AEGP_CompH ActiveComp(AEGP_SuiteHandler& suites) {
    AEGP_ItemH item = nullptr;
    AEGP_CompH comp = nullptr;
    // The item is checked for null as well as for an error, because the host can succeed and still
    // report that nothing is active. An active item that is no composition, such as footage, ends
    // in the same null.
    if (suites.ItemSuite7()->AEGP_GetActiveItem(&item) != A_Err(0) || item == nullptr ||
        suites.CompSuite14()->AEGP_GetCompFromItem(item, &comp) != A_Err(0))
        return nullptr;
    return comp;
}

// The composition item's duration (the default duration of new layers); zero when unknown.
A_Time CompDuration(AEGP_SuiteHandler& suites, AEGP_CompH comp) {
    AEGP_ItemH item = nullptr;
    // An A_Time is value over scale, so zero is written with scale 1 and not 0. On failure a fresh
    // zero is returned in case the call had already written part of the duration.
    A_Time duration{0, 1};
    if (suites.CompSuite14()->AEGP_GetItemFromComp(comp, &item) != A_Err(0) ||
        suites.ItemSuite7()->AEGP_GetItemDuration(item, &duration) != A_Err(0))
        return A_Time{0, 1};
    return duration;
}

// The size of the composition kept in the global data (else of the effect's composition).
bool CompSize(AEGP_SuiteHandler& suites, const KM_GlobalData* globalData, AEGP_CompH effectComp,
              A_long* width, A_long* height) {
    // Reads globalData without a test, so the caller must have passed the BasicOf check. The
    // effect's composition serves as the fallback when the global data keeps none, and width and
    // height count only when the result is true.
    AEGP_CompH comp = globalData->host.comp != nullptr ? globalData->host.comp : effectComp;
    AEGP_ItemH item = nullptr;
    return comp != nullptr && suites.CompSuite14()->AEGP_GetItemFromComp(comp, &item) == A_Err(0) &&
           suites.ItemSuite7()->AEGP_GetItemDimensions(item, width, height) == A_Err(0);
}

// Writes the layer's ID when it can be read.
void ReadLayerId(AEGP_SuiteHandler& suites, AEGP_LayerH layer, AEGP_LayerIDVal* layerId) {
    // The ID is read into a local first, so the caller's variable keeps its old value when the
    // host call fails. A null layerId means the caller does not want the ID.
    AEGP_LayerIDVal id = 0;
    if (layerId != nullptr && suites.LayerSuite5()->AEGP_GetLayerID(layer, &id) == A_Err(0))
        *layerId = id;
}

// A script's result as a decimal integer; 0 for anything else.
long ScriptNumber(const char* result) {
    // The view points into the script's result, which must stay alive during the call. Blanks are
    // cut by hand because from_chars accepts no leading white space: " 3\n" gives 3.
    std::string_view text(result != nullptr ? result : "");
    while (!text.empty() &&
           (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() &&
           (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    long n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    // The whole text must have been consumed, so "3.0" and "3 layers" give 0, as do an empty text
    // and a number too large for long. A negative number does come through, and
    // LayerFromScriptResult rejects it with its test for n <= 0.
    return error == std::errc() && end == text.data() + text.size() ? n : 0;
}

// The layer at index n - 1 of the composition, for a script result n > 0.
bool LayerFromScriptResult(AEGP_SuiteHandler& suites, AEGP_CompH comp, const char* result, AEGP_LayerH* layer,
                           AEGP_LayerIDVal* layerId) {
    // Script layer indexes start at 1 and the suite's at 0, so a result of 3 asks for index 2.
    // That leaves 0 free as the scripts' answer for "no layer made".
    const long n = ScriptNumber(result);
    AEGP_LayerH made = nullptr;
    if (n <= 0 || comp == nullptr ||
        suites.LayerSuite5()->AEGP_GetCompLayerByIndex(comp, static_cast<A_long>(n - 1), &made) != A_Err(0) ||
        made == nullptr)
        return false;
    if (layer != nullptr)
        *layer = made;
    ReadLayerId(suites, made, layerId);
    return true;
}

// A size text that is a positive decimal number, written back as one; otherwise the default.
std::string TextSizeNumber(const std::string& size) {
    // The result is pasted into a script without quotes, so it has to be a plain number. Fixed
    // format refuses exponents: "1e3" stops at the "e" and gives the default, while "72.50" is
    // accepted and comes back as "72.5". "inf" parses but fails the isfinite test, and zero or
    // negative sizes fall to the default too.
    double value = 0;
    const char* begin = size.data();
    const char* end = begin + size.size();
    const auto [stop, error] = std::from_chars(begin, end, value, std::chars_format::fixed);
    if (size.empty() || error != std::errc() || stop != end || !std::isfinite(value) || value <= 0)
        return QRV_DEFAULT_TEXT_SIZE;
    // A value with more digits than fit in 64 characters, such as a 1 followed by 70 zeros, makes
    // to_chars report an error, and the default size is used instead.
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    return written.ec == std::errc() ? std::string(text, written.ptr) : std::string(QRV_DEFAULT_TEXT_SIZE);
}

// Holder is an object so that a match found deep in the recursion reaches the outer caller. The
// importing call answers with the index of the added layer, or with 0 when no composition of that
// name was found or the active item is no composition. The text just defines functions;
// ImportProjectAsset runs the call as a second script.
constexpr const char* kLibraryAssetScript = R"(function searchLibraryForAsset(holder, folder, name) {
    for (var i = 1; i <= folder.numItems; i++) {
        var item = folder.item(i);
        if (item instanceof FolderItem) {
            searchLibraryForAsset(holder, item, name);
        } else if (item instanceof CompItem && item.name == name) {
            holder.comp = item;
            break;
        }
    }
}
function importLibraryProject(path) {
    return app.project.importFile(new ImportOptions(new File(path)));
}
function processLibAsset(projectPath, assetName) {
    var folder = importLibraryProject(projectPath);
    var holder = {comp: null};
    if (folder != null) {
        searchLibraryForAsset(holder, folder, assetName);
    }
    if (holder.comp != null && app.project.activeItem instanceof CompItem) {
        return app.project.activeItem.layers.add(holder.comp).index;
    }
    return 0;
}
)";

// The value of "Source Text" is a copy of the text document, so the size and justification take
// effect only through the setValue at the end. As in the library script, 0 means that no layer was
// made and a real index starts at 1.
constexpr const char* kTextScript = R"(function addQuorvaleText(txt, txtSize) {
    var comp = app.project.activeItem;
    if (!(comp instanceof CompItem)) {
        return 0;
    }
    var layer = comp.layers.addText(txt);
    layer.name = "Quorvale Text";
    var source = layer.property("Source Text");
    var document = source.value;
    document.fontSize = txtSize;
    document.justification = ParagraphJustification.CENTER_JUSTIFY;
    document.text = txt;
    source.setValue(document);
    return layer.index;
}
)";

// Adds a mask to the layer whose outline has `count` vertices, each first read from the outline and
// then given its values by `fill`(index, vertex). True when the mask was made and its outline written.
template <typename Fill>
bool AddMask(AEGP_SuiteHandler& suites, AEGP_LayerH layer, A_long count, bool open, Fill fill) {
    // Returning here, or when the mask cannot be created, needs no cleanup because nothing is held
    // yet. After the mask exists there is no early return: errors travel in err down to the shared
    // release code at the end.
    if (layer == nullptr)
        return false;
    AEGP_LayerMaskSuite6* masks = suites.MaskSuite6();
    AEGP_StreamSuite9* streams = suites.StreamSuite9();
    AEGP_MaskOutlineSuite3* outlines = suites.MaskOutlineSuite3();
    AEGP_MaskRefH mask = nullptr;
    A_long index = 0;
    if (masks->AEGP_CreateNewMask(layer, &mask, &index) != A_Err(0) || mask == nullptr)
        return false;
    AEGP_StreamRefH stream = nullptr;
    A_Err err = streams->AEGP_GetNewMaskStream(0, mask, AEGP_MaskStream_OUTLINE, &stream);
    // The held flag records whether the host filled this value. Without it the cleanup could not
    // tell a value that has to be disposed from the empty one left by a failed read.
    AEGP_StreamValue2 value{};
    bool held = false;
    if (!err) {
        const A_Time zero{0, 1};
        // The 1 asks for the value before expressions are applied, which is the one that can be
        // edited and written back. The outline obtained here is what the vertex calls below
        // change; the layer sees the result when the stream value is set.
        err = streams->AEGP_GetNewStreamValue(0, stream, AEGP_LTimeMode_LayerTime, &zero, 1, &value);
        held = !err;
    }
    // The vertices are all created before the first one is filled, so that indexes 0 to count - 1
    // exist in the second loop. With a count of 0 both loops are skipped and the empty outline is
    // written as it is.
    for (A_long i = 0; !err && i < count; ++i)
        err = outlines->AEGP_CreateVertex(value.val.mask, i);
    for (A_long i = 0; !err && i < count; ++i) {
        PF_PathVertex vertex{};
        // Reading the vertex first matters because a fill may set just some of its fields. The
        // circle's fill, for example, leaves one tangent axis of each vertex as the host gave it.
        err = outlines->AEGP_GetMaskOutlineVertexInfo(value.val.mask, i, &vertex);
        if (!err) {
            fill(i, vertex);
            err = outlines->AEGP_SetMaskOutlineVertexInfo(value.val.mask, i, &vertex);
        }
    }
    if (!err && open)
        err = outlines->AEGP_SetMaskOutlineOpen(value.val.mask, 1);
    // This write is what makes the edited outline take effect, so it follows the vertices and the
    // open flag. It is skipped after any earlier error.
    if (!err)
        err = streams->AEGP_SetStreamValue(0, stream, &value);
    // Release runs on success and failure alike, in the reverse order of acquisition: value,
    // stream, mask reference. Disposing the mask reference does not delete the mask from the
    // layer.
    if (held)
        streams->AEGP_DisposeStreamValue(&value);
    if (stream != nullptr)
        streams->AEGP_DisposeStream(stream);
    masks->AEGP_DisposeMask(mask);
    return !err;
}

// A new collection holding the layer becomes the composition's selection.
bool SelectOnly(AEGP_SuiteHandler& suites, AEGP_PluginID pluginID, AEGP_CompH comp, AEGP_LayerH layer) {
    AEGP_CollectionSuite2* collections = suites.CollectionSuite2();
    AEGP_Collection2H collection = nullptr;
    if (collections->AEGP_NewCollection(pluginID, &collection) != A_Err(0) || collection == nullptr)
        return false;
    AEGP_CollectionItemV2 item{};
    item.type = AEGP_CollectionItemType_LAYER;
    item.u.layer.layerH = layer;
    // The collection belongs to this function until SetSelection succeeds. If the push or the
    // selection fails it is disposed here; after success a dispose would free something the
    // composition holds.
    if (collections->AEGP_CollectionPushBack(collection, &item) != A_Err(0) ||
        suites.CompSuite14()->AEGP_SetSelection(comp, collection) != A_Err(0)) {
        collections->AEGP_DisposeCollection(collection);
        return false;
    }
    return true; // the composition owns the collection now
}

} // namespace

// Works in two script runs: the first defines the functions, the second calls processLibAsset, so
// the definitions must persist between runs. The result needs the effect's composition to become a
// layer handle, and without one the function returns false.
bool ImportProjectAsset(KM_GlobalData* globalData, AEGP_LayerH* layer, AEGP_LayerIDVal* layerId,
                        const std::string& projectPath, const std::string& compName) {
    const SPBasicSuite* basic = BasicOf(globalData);
    if (basic == nullptr)
        return false;
    AEGP_SuiteHandler suites(basic);
    const AEGP_CompH comp = EffectComp(suites, globalData);
    {
        // The outcome of defining the functions is not tested by itself. If it failed, the call
        // below would meet an undefined function and return the error that is tested.
        GR_AE_Javascript definitions;
        definitions.Run(kLibraryAssetScript, basic);
    }
    // The import is a step of its own for the host's undo.
    CloseUndoGroup(globalData);
    GR_AE_Javascript call;
    // Path and name are passed through GR_ScriptString because they become string arguments in
    // script source, where a quote or a backslash in a file name would otherwise change the
    // script's meaning.
    const std::string text =
        "processLibAsset(" + GR_ScriptString(projectPath) + ", " + GR_ScriptString(compName) + ");";
    const A_Err err = call.Run(text.c_str(), basic);
    // Reopened before the result is looked at, so that the caller has an open undo group again
    // whether or not the import worked.
    OpenUndoGroup(globalData, nullptr);
    return !err && LayerFromScriptResult(suites, comp, call.Result(), layer, layerId);
}

// Follows the same two-run pattern as ImportProjectAsset but leaves the caller's undo group open
// throughout. The text is quoted for the script, while the size goes in as a bare number, which
// TextSizeNumber guarantees.
bool createTexttInComp(KM_GlobalData* globalData, AEGP_LayerH* layer, AEGP_LayerIDVal* layerId,
                       const std::string& text, const std::string& textSize) {
    const SPBasicSuite* basic = BasicOf(globalData);
    if (basic == nullptr)
        return false;
    AEGP_SuiteHandler suites(basic);
    const AEGP_CompH comp = EffectComp(suites, globalData);
    {
        GR_AE_Javascript definitions;
        definitions.Run(kTextScript, basic);
    }
    GR_AE_Javascript call;
    const std::string script =
        "addQuorvaleText(" + GR_ScriptString(text) + ", " + TextSizeNumber(textSize) + ");";
    // The call object has to outlive this line, since its Result is read in the return statement.
    // A script error skips the lookup and leaves both out-arguments as they were.
    const A_Err err = call.Run(script.c_str(), basic);
    return !err && LayerFromScriptResult(suites, comp, call.Result(), layer, layerId);
}

bool importFootageIntoProjectComp(KM_GlobalData* globalData, AEGP_LayerH* layer, AEGP_LayerIDVal* layerId,
                                  const std::string& path) {
    const SPBasicSuite* basic = BasicOf(globalData);
    if (basic == nullptr)
        return false;
    AEGP_SuiteHandler suites(basic);
    AEGP_ProjSuite9* projects = suites.ProjSuite9();
    AEGP_FootageSuite5* footages = suites.FootageSuite5();
    AEGP_LayerSuite5* layers = suites.LayerSuite5();
    // Kept in a named variable because the host receives a pointer into it; a temporary would have
    // to survive until AEGP_NewFootage returns.
    const std::u16string path16 = GR_UTF8ToU16String(path);

    AEGP_ProjectH project = nullptr;
    AEGP_ItemH root = nullptr;
    AEGP_FootageH footage = nullptr;
    // The steps depend on each other from left to right: the project gives the root folder, and
    // the footage is created last, so a failure in the first two leaves nothing to free.
    if (projects->AEGP_GetProjectByIndex(0, &project) != A_Err(0) ||
        projects->AEGP_GetProjectRootFolder(project, &root) != A_Err(0) ||
        footages->AEGP_NewFootage(0, reinterpret_cast<const A_UTF16Char*>(path16.c_str()), nullptr, nullptr,
                                  0, nullptr, &footage) != A_Err(0) ||
        footage == nullptr)
        return false;
    AEGP_ItemH item = nullptr;
    // Ownership changes at this call. When it fails the footage is still held here and must be
    // disposed; when it succeeds the project has it and disposing it would be wrong.
    if (footages->AEGP_AddFootageToProject(footage, root, &item) != A_Err(0) || item == nullptr) {
        footages->AEGP_DisposeFootage(footage); // still ours
        return false;
    }
    // From here on the footage is the project's, whether or not it becomes a layer.
    const AEGP_CompH comp = EffectComp(suites, globalData);
    // The host reports through this flag whether the item may go into that composition, so both
    // the error code and the flag are tested before the layer is added.
    A_Boolean valid = 0;
    AEGP_LayerH made = nullptr;
    if (comp == nullptr || layers->AEGP_IsAddLayerValid(item, comp, &valid) != A_Err(0) || !valid ||
        layers->AEGP_AddLayer(item, comp, &made) != A_Err(0) || made == nullptr)
        return false;
    // The result is not tested, so a layer whose video could not be switched off is still reported
    // as made.
    layers->AEGP_SetLayerFlag(made, AEGP_LayerFlag_VIDEO_ACTIVE, 0);
    if (layer != nullptr)
        *layer = made;
    ReadLayerId(suites, made, layerId);
    return true;
}

bool createGenericMaskOnLayer(KM_GlobalData* globalData, AEGP_LayerH layer,
                              const std::vector<PF_PathVertex>& vertices, bool open) {
    const SPBasicSuite* basic = BasicOf(globalData);
    if (basic == nullptr)
        return false;
    AEGP_SuiteHandler suites(basic);
    // The callback replaces the whole vertex, tangents included, so nothing read from the new
    // outline survives. The reference capture is fine because AddMask calls it before returning.
    return AddMask(suites, layer, static_cast<A_long>(vertices.size()), open,
                   [&](A_long i, PF_PathVertex& vertex) { vertex = vertices[static_cast<std::size_t>(i)]; });
}

bool createCircleMaskonLayer(KM_GlobalData* globalData, AEGP_LayerH layer, int width, int height, int left,
                             int top) {
    const SPBasicSuite* basic = BasicOf(globalData);
    if (basic == nullptr)
        return false;
    AEGP_SuiteHandler suites(basic);
    // Integer halves: a width of 101 gives 50, so with an odd size the top and bottom vertices lie
    // half a unit left of the true centre.
    const int h = width / 2;
    const int v = height / 2;
    // Every tangent is taken from the width.
    const double t = h * kCircleTangent;
    // Runs clockwise from the top. For a 100 by 100 box at left 10 and top 20 the vertices are
    // (60, 20), (110, 70), (60, 120) and (10, 70), with tangents of about 27.61. Tangents are
    // offsets from their vertex, so the top and bottom need just an x part and the sides just a y
    // part.
    return AddMask(suites, layer, 4, false, [&](A_long i, PF_PathVertex& vertex) {
        switch (i) {
        case 0:
            vertex.x = left + h;
            vertex.y = top;
            vertex.tan_in_x = -t;
            vertex.tan_out_x = t;
            break;
        case 1:
            vertex.x = left + width;
            vertex.y = top + v;
            vertex.tan_in_y = -t;
            vertex.tan_out_y = t;
            break;
        case 2:
            vertex.x = left + h;
            vertex.y = top + height;
            vertex.tan_in_x = t;
            vertex.tan_out_x = -t;
            break;
        default:
            vertex.x = left;
            vertex.y = top + v;
            vertex.tan_in_y = t;
            vertex.tan_out_y = -t;
            break;
        }
    });
}

// Without an effect composition nothing is created. The null's duration is taken from the
// composition, and a duration that cannot be read is passed on as zero.
bool CreateNullInComp(KM_GlobalData* globalData, AEGP_LayerH* layer, AEGP_LayerIDVal* layerId, bool is3D) {
    const SPBasicSuite* basic = BasicOf(globalData);
    if (basic == nullptr)
        return false;
    AEGP_SuiteHandler suites(basic);
    const AEGP_CompH comp = EffectComp(suites, globalData);
    if (comp == nullptr)
        return false;
    const A_Time duration = CompDuration(suites, comp);
    AEGP_LayerH made = nullptr;
    if (suites.CompSuite14()->AEGP_CreateNullInComp("Quorvale Null", comp, &duration, &made) != A_Err(0) ||
        made == nullptr)
        return false;
    // The null is created first and turned 3D afterwards, since the creation call has no argument
    // for it. Failure to set the flag does not change the returned result.
    if (is3D)
        suites.LayerSuite5()->AEGP_SetLayerFlag(made, AEGP_LayerFlag_LAYER_IS_3D, 1);
    if (layer != nullptr)
        *layer = made;
    ReadLayerId(suites, made, layerId);
    return true;
}

namespace {

// A composition-sized opaque white solid "Quorvale solid" in the effect's composition.
AEGP_LayerH MakeWhiteSolid(AEGP_SuiteHandler& suites, KM_GlobalData* globalData, A_long* width,
                           A_long* height) {
    // Width and height are outputs as well as the solid's size: createSolidWithMaskInComp places
    // its circle from them. They are usable only when a solid is returned.
    const AEGP_CompH comp = EffectComp(suites, globalData);
    if (comp == nullptr || !CompSize(suites, globalData, comp, width, height))
        return nullptr;
    const PF_Pixel white{255, 255, 255, 255};
    const A_Time duration = CompDuration(suites, comp);
    AEGP_LayerH solid = nullptr;
    if (suites.CompSuite14()->AEGP_CreateSolidInComp("Quorvale solid", *width, *height, &white, comp,
                                                     &duration, &solid) != A_Err(0))
        return nullptr;
    return solid;
}

} // namespace

bool createSolidWithMaskInCompWithVertices(KM_GlobalData* globalData, AEGP_LayerH* layer,
                                           AEGP_LayerIDVal* layerId,
                                           const std::vector<Quorvale_path_data_per>& outlines) {
    const SPBasicSuite* basic = BasicOf(globalData);
    if (basic == nullptr)
        return false;
    AEGP_SuiteHandler suites(basic);
    A_long width = 0, height = 0;
    const AEGP_LayerH solid = MakeWhiteSolid(suites, globalData, &width, &height);
    if (solid == nullptr)
        return false;
    // Mask results are not collected, so the return value speaks for the solid alone. An empty
    // outline list gives a solid without masks, which shows completely.
    for (const Quorvale_path_data_per& outline : outlines)
        createGenericMaskOnLayer(globalData, solid, outline.vertices, outline.open);
    if (layer != nullptr)
        *layer = solid;
    ReadLayerId(suites, solid, layerId);
    return true;
}

bool createSolidWithMaskInComp(KM_GlobalData* globalData, AEGP_LayerH* layer, AEGP_LayerIDVal* layerId) {
    const SPBasicSuite* basic = BasicOf(globalData);
    if (basic == nullptr)
        return false;
    AEGP_SuiteHandler suites(basic);
    A_long width = 0, height = 0;
    const AEGP_LayerH solid = MakeWhiteSolid(suites, globalData, &width, &height);
    if (solid == nullptr)
        return false;
    // For 1920 by 1080 the diameter is 480, left is 3 * 1920 / 8 = 720 and top is 540 - 240 = 300,
    // which puts the centre at (960, 540). The casts drop fractions, so other sizes can be off by
    // less than a unit. A composition much wider than high gives a negative top.
    const int diameter = static_cast<int>(width / 4);
    const int left = static_cast<int>(3 * width * 0.125);
    const int top = static_cast<int>(height / 2 - width * 0.125);
    createCircleMaskonLayer(globalData, solid, diameter, diameter, left, top);
    if (layer != nullptr)
        *layer = solid;
    ReadLayerId(suites, solid, layerId);
    return true;
}

int preset_to_light_type(const std::string& type) {
    // The comparisons are exact. "point" needs no branch of its own because it shares the fallback
    // with unknown texts.
    if (type == "parallel")
        return QRV_LIGHT_PARALLEL;
    if (type == "spot")
        return QRV_LIGHT_SPOT;
    if (type == "ambient")
        return QRV_LIGHT_AMBIENT;
    return QRV_LIGHT_POINT;
}

bool createLightInComp(KM_GlobalData* globalData, AEGP_LayerH* layer, const std::string& name,
                       const std::string& type, AEGP_LayerIDVal* layerId) {
    const SPBasicSuite* basic = BasicOf(globalData);
    if (basic == nullptr)
        return false;
    AEGP_SuiteHandler suites(basic);
    // The light suite is acquired before the layer is created, so a host without it throws while
    // the composition is still unchanged.
    AEGP_LightSuite2* lights = suites.LightSuite2();
    const AEGP_CompH comp = EffectComp(suites, globalData);
    const A_FloatPoint centre{100, 100};
    AEGP_LayerH made = nullptr;
    if (comp == nullptr ||
        suites.CompSuite14()->AEGP_CreateLightInComp(name.c_str(), comp, &centre, &made) != A_Err(0) ||
        made == nullptr)
        return false;
    // The creation call takes no type, so it is set on the finished layer. Its result is not
    // tested; if it fails the light keeps the type the host gave it.
    lights->AEGP_SetLightType(made, static_cast<AEGP_LightType>(preset_to_light_type(type)));
    if (layer != nullptr)
        *layer = made;
    ReadLayerId(suites, made, layerId);
    return true;
}

bool createNullObject(KM_GlobalData* globalData) {
    const SPBasicSuite* basic = BasicOf(globalData);
    if (basic == nullptr)
        return false;
    AEGP_SuiteHandler suites(basic);
    AEGP_StreamSuite9* streams = suites.StreamSuite9();
    // The result is unused on purpose: acquiring the suite now makes a missing one throw before
    // the null exists, and not later in SelectOnly.
    suites.CollectionSuite2();
    const AEGP_CompH comp = EffectComp(suites, globalData);
    if (comp == nullptr)
        return false;
    const A_Time duration = CompDuration(suites, comp);
    AEGP_LayerH made = nullptr;
    if (suites.CompSuite14()->AEGP_CreateNullInComp("Quorvale Null", comp, &duration, &made) != A_Err(0) ||
        made == nullptr)
        return false;
    // Both start as null so that the cleanup can dispose exactly the streams that were obtained,
    // including the case where the position was and the anchor was not.
    AEGP_StreamRefH position = nullptr;
    AEGP_StreamRefH anchor = nullptr;
    if (streams->AEGP_GetNewLayerStream(0, made, AEGP_LayerStream_POSITION, &position) == A_Err(0) &&
        streams->AEGP_GetNewLayerStream(0, made, AEGP_LayerStream_ANCHORPOINT, &anchor) == A_Err(0)) {
        const A_Time zero{0, 1};
        AEGP_StreamValue2 value{};
        // The 0 asks for the value with expressions applied. The anchor then gets the same
        // coordinates: with a position of (960, 540) the anchor becomes (960, 540), so the layer's
        // own origin falls on the composition's origin.
        if (streams->AEGP_GetNewStreamValue(0, position, AEGP_LTimeMode_LayerTime, &zero, 0, &value) ==
            A_Err(0)) {
            // A separate value is needed because streamH must name the stream being written. Its
            // val is a plain copy, so only the value the host filled is disposed.
            AEGP_StreamValue2 anchorValue{};
            anchorValue.streamH = anchor;
            anchorValue.val = value.val;
            streams->AEGP_SetStreamValue(0, anchor, &anchorValue);
            streams->AEGP_DisposeStreamValue(&value);
        }
    }
    if (anchor != nullptr)
        streams->AEGP_DisposeStream(anchor);
    if (position != nullptr)
        streams->AEGP_DisposeStream(position);
    // Selection is an extra: when it fails the null stays and the function still returns true.
    SelectOnly(suites, globalData->host.pluginID, comp, made);
    return true;
}

bool selectLayerById(AEGP_LayerIDVal layerId, KM_GlobalData* globalData) {
    const SPBasicSuite* basic = BasicOf(globalData);
    if (basic == nullptr)
        return false;
    AEGP_SuiteHandler suites(basic);
    suites.CollectionSuite2();
    // Looks in the active composition, unlike the creation functions, which work in the one
    // holding the effect's layer. An ID from another composition is therefore not found here.
    const AEGP_CompH comp = ActiveComp(suites);
    AEGP_LayerH layer = nullptr;
    if (comp == nullptr ||
        suites.LayerSuite5()->AEGP_GetLayerFromLayerID(comp, layerId, &layer) != A_Err(0) || layer == nullptr)
        return false;
    return SelectOnly(suites, globalData->host.pluginID, comp, layer);
}

bool selectLayersById(const AEGP_LayerIDVal* layerIds, int count, KM_GlobalData* globalData) {
    const SPBasicSuite* basic = BasicOf(globalData);
    if (basic == nullptr || (layerIds == nullptr && count > 0))
        return false;
    AEGP_SuiteHandler suites(basic);
    AEGP_CollectionSuite2* collections = suites.CollectionSuite2();
    const AEGP_CompH comp = ActiveComp(suites);
    AEGP_Collection2H collection = nullptr;
    // Starting from a collection of the present selection is what makes this add to the selection
    // and not replace it. A count of 0 sets the same selection again and returns true.
    if (comp == nullptr ||
        suites.CompSuite14()->AEGP_GetNewCollectionFromCompSelection(0, comp, &collection) != A_Err(0) ||
        collection == nullptr)
        return false;
    bool found = true;
    for (int i = 0; found && i < count; ++i) {
        AEGP_LayerH layer = nullptr;
        AEGP_CollectionItemV2 item{};
        item.type = AEGP_CollectionItemType_LAYER;
        // The first missing layer ends the loop and skips the push, so a null handle does not
        // enter the collection. With IDs {4, 9} and no layer 9, layer 4 is already in the
        // collection, but that is disposed without being set.
        found = suites.LayerSuite5()->AEGP_GetLayerFromLayerID(comp, layerIds[i], &layer) == A_Err(0) &&
                layer != nullptr;
        item.u.layer.layerH = layer;
        found = found && collections->AEGP_CollectionPushBack(collection, &item) == A_Err(0);
    }
    if (found && suites.CompSuite14()->AEGP_SetSelection(comp, collection) == A_Err(0))
        return true; // the composition owns the collection now
    collections->AEGP_DisposeCollection(collection);
    return false;
}

bool GetMaskNameByID(AEGP_LayerIDVal layerId, int* unused, char* name, int maskIndex,
                     KM_GlobalData* globalData) {
    (void)unused;
    const SPBasicSuite* basic = BasicOf(globalData);
    if (basic == nullptr || name == nullptr)
        return false;
    AEGP_SuiteHandler suites(basic);
    AEGP_LayerMaskSuite6* masks = suites.MaskSuite6();
    const AEGP_CompH comp = EffectComp(suites, globalData);
    AEGP_LayerH layer = nullptr;
    A_long count = 0;
    // The mask count comes before the index test because it is the upper bound: a layer with two
    // masks accepts 0 and 1. Negative indexes are refused as well.
    if (comp == nullptr ||
        suites.LayerSuite5()->AEGP_GetLayerFromLayerID(comp, layerId, &layer) != A_Err(0) ||
        masks->AEGP_GetLayerNumMasks(layer, &count) != A_Err(0) || maskIndex < 0 || maskIndex >= count)
        return false;
    AEGP_MaskRefH mask = nullptr;
    if (masks->AEGP_GetLayerMaskByIndex(layer, maskIndex, &mask) != A_Err(0) || mask == nullptr)
        return false;
    // The name goes to a local buffer first, so the caller's buffer stays untouched if the call
    // fails. The copy takes strlen + 1 bytes to include the terminator, and the mask reference is
    // disposed before the outcome is tested.
    char buffer[AEGP_MAX_ITEM_NAME_SIZE + 1] = {};
    const bool named = masks->AEGP_GetMaskName(mask, buffer) == A_Err(0);
    masks->AEGP_DisposeMask(mask);
    if (named)
        std::memcpy(name, buffer, std::strlen(buffer) + 1);
    return named;
}
