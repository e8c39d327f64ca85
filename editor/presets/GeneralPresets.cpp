// Loading and saving graph presets, and the main effect's render settings in them.
#include "editor/presets/GeneralPresets.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <memory>

#include "Quorvale_panel/AE/boxes/Quorvale_panel_UI_general_functions.h"
#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/core/NodeBundle.h"
#include "Quorvale_panel/AE/core/TreeHouse.h"
#include "Quorvale_panel/AE/link/LayerContolEffects.h"
#include "Quorvale_panel/AE/link/MainEffectOnLayer.h"
#include "Quorvale_panel/AE/link/QuorvaleGraphIO.h"
#include "Quorvale_panel/AE/link/QuorvaleSuiteHandler.h"
#include "editor/MainUiContainer.h"
#include "editor/presets/MainEffectPresetHandler.h"
#include "editor/presets/PresetsWindow.h"
#include "framework/files/io/checked_file.h"
#include "framework/host_objects/GR_AE_HostObjects.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "framework/json/GRFX_JsonAccess.h"
#include "framework/json/GRFX_JsonItem.h"
#include "framework/report/GRFX_Report.h"

using namespace grfx_json;

namespace {

// Loads a chosen preset into the graph, writes the graph out as a preset, and carries the main
// effect's render settings in both directions. Loading reads the text, parses it and runs
// DocumentCheck over it before an undo group is opened or the graph is touched. Saving asks for
// options in a script dialog, builds the document, collects the files it needs and writes the
// preset file last. These registered calls are shared state: until both load and save are set,
// HandleGeneralPresets refuses a preset. The saved frame is left pending for
// TakePendingPresetFrame.
QuorvaleGraphStoreCalls gGraphStore;

constexpr const char* kGeneralPresetType = "general";
constexpr const char* kGeneralPresetFolder = "General";
constexpr const char* kPresetExtension = ".jsx";
constexpr A_long kPresetImageWidth = 300;
constexpr A_long kPresetImageHeight = 170;

// ---- Document check ----

struct MemberKind {
    const char* key;
    Kind kind;
};

// Walks a parsed preset and stops at the first problem, whose text stays in why. The checks return
// bool so that they can be chained, and a false result comes with a reason. An absent member
// passes; a present one must have the expected kind, so code that applies the document can rely on
// kinds but not on presence.
class DocumentCheck {
public:
    // Returns false so that callers can write "return Fail(...)" or "condition || Fail(...)". A
    // reason already stored is kept, which leaves the innermost and earliest one for the user.
    bool Fail(const std::string& what) {
        if (why.empty())
            why = what;
        return false;
    }

    // Every listed member that is present has its kind.
    bool Members(const GRFX_JsonItem* object, std::initializer_list<MemberKind> kinds,
                 const std::string& where) {
        if (!IsObject(object))
            return Fail(where + " is no object");
        for (const MemberKind& m : kinds) {
            // A missing key yields null and is skipped, so old or partial presets pass. Keys that
            // are not in the list are not examined here; Values still visits them later.
            const GRFX_JsonItem* item = Member(object, m.key);
            if (item != nullptr && !HasKind(item, m.kind))
                return Fail(where + ": \"" + m.key + "\" has the wrong type");
        }
        return true;
    }

    // An array whose elements all have the kind.
    bool Elements(const GRFX_JsonItem* array, Kind kind, const std::string& where) {
        // A missing array fails this test, so callers look the member up and skip the call when it
        // is absent. An empty array passes.
        if (!IsArray(array))
            return Fail(where + " is no list");
        for (const GRFX_JsonItem* element : array->children)
            if (!HasKind(element, kind))
                return Fail(where + " holds an element of the wrong type");
        return true;
    }

    // A point: an array of at least two numbers in the 32-bit range.
    bool Point(const GRFX_JsonItem* array, const std::string& where) {
        if (!Elements(array, Kind::kInt32, where))
            return false;
        // The kind check above covers the extra elements too: [10, 20, 30] passes, while [10] and
        // [10, 20, "x"] fail. The right side runs only for a short list and yields false after
        // noting the reason.
        return array->children.size() >= 2 || Fail(where + " has fewer than two numbers");
    }

    bool Params(const GRFX_JsonItem* params, const std::string& where) {
        if (!Elements(params, Kind::kObject, where))
            return false;
        for (const GRFX_JsonItem* entry : params->children) {
            // Members has to come first: it proves that "values" is an array when present, and the
            // loop below goes into its children on that basis.
            if (!Members(entry,
                         {{"param", Kind::kText}, {"values", Kind::kArray}, {"expression", Kind::kText}},
                         where))
                return false;
            if (const GRFX_JsonItem* values = Member(entry, "values"))
                for (const GRFX_JsonItem* value : values->children)
                    if (!Members(value, {{"time", Kind::kNumber}}, where + " value"))
                        return false;
        }
        return true;
    }

    // Checks the kinds of the direct members first, then descends into "params" and "mask". The
    // order matters because the nested checks assume containers of the right kind.
    bool Peripheral(const GRFX_JsonItem* element) {
        const std::string where = "a peripheral";
        if (!Members(element,
                     {{"nodeType", Kind::kText},
                      {"nodeName", Kind::kText},
                      {"lightType", Kind::kText},
                      {"name", Kind::kText},
                      {"textSize", Kind::kText},
                      {"url", Kind::kText},
                      {"is_3d", Kind::kNumber},
                      {"uid", Kind::kInt32},
                      {"mask", Kind::kArray},
                      {"params", Kind::kArray}},
                     where))
            return false;
        if (const GRFX_JsonItem* params = Member(element, "params");
            params != nullptr && !Params(params, where))
            return false;
        const GRFX_JsonItem* masks = Member(element, "mask");
        if (masks == nullptr)
            return true;
        if (!Elements(masks, Kind::kObject, "a mask list"))
            return false;
        for (const GRFX_JsonItem* mask : masks->children) {
            // The three lists are checked independently and a mask may lack any of them. Their
            // lengths are not compared, so a mask with four vertices and two in_tan points passes
            // this check; users of the document cannot assume equal lengths.
            for (const char* key : {"vertices", "in_tan", "out_tan"}) {
                const GRFX_JsonItem* points = Member(mask, key);
                if (points == nullptr)
                    continue;
                if (!Elements(points, Kind::kArray, std::string("a mask's \"") + key + "\""))
                    return false;
                for (const GRFX_JsonItem* point : points->children)
                    if (!Point(point, std::string("a mask's \"") + key + "\" point"))
                        return false;
            }
        }
        return true;
    }

    // Mirrors Peripheral for graph nodes. Link targets are checked just for being 32-bit integers;
    // whether a uid names an existing node is not decided here.
    bool Node(const GRFX_JsonItem* element) {
        const std::string where = "a node";
        if (!Members(element,
                     {{"nodeType", Kind::kText},
                      {"nodeName", Kind::kText},
                      {"general", Kind::kObject},
                      {"params", Kind::kArray},
                      {"uid", Kind::kInt32},
                      {"uiParentGroupUID", Kind::kNumber},
                      {"switch_active", Kind::kNumber},
                      {"switch_solo", Kind::kNumber},
                      {"switch_shy", Kind::kNumber},
                      {"switch_helpers", Kind::kNumber},
                      {"position", Kind::kArray},
                      {"outputs", Kind::kArray}},
                     where))
            return false;
        if (const GRFX_JsonItem* params = Member(element, "params");
            params != nullptr && !Params(params, where))
            return false;
        if (const GRFX_JsonItem* position = Member(element, "position");
            position != nullptr && !Point(position, "a node's position"))
            return false;
        const GRFX_JsonItem* outputs = Member(element, "outputs");
        if (outputs == nullptr)
            return true;
        if (!Elements(outputs, Kind::kObject, "a node's outputs"))
            return false;
        for (const GRFX_JsonItem* output : outputs->children) {
            if (!Members(output, {{"output", Kind::kInt32}, {"links", Kind::kArray}}, "an output"))
                return false;
            // An output without "links" is accepted as having no connections. With links, both the
            // uid and the input may be missing, since Members tests only what is present.
            if (const GRFX_JsonItem* links = Member(output, "links")) {
                if (!Elements(links, Kind::kObject, "an output's links"))
                    return false;
                for (const GRFX_JsonItem* link : links->children)
                    if (!Members(link, {{"uid", Kind::kInt32}, {"input", Kind::kInt32}}, "a link"))
                        return false;
            }
        }
        return true;
    }

    // Numbers are finite; resource paths do not step out of their folder.
    bool Values(const GRFX_JsonItem* item) {
        // Recurses through the whole document, including members unknown to the other checks, so
        // that a bad number or path is found wherever it sits.
        if (item == nullptr)
            return true;
        if (item->type == GRFX_JSON_NUMBER && !std::isfinite(item->number))
            return Fail("a number is not finite");
        if (IsText(item)) {
            // A text counts as a resource path when its key is "url" or when it begins with the 13
            // characters "/All presets/". Array elements can have a null key, hence the test
            // before strcmp. Other texts, such as expressions or layer text, may contain ".."
            // freely.
            const bool resource = (item->key != nullptr && std::strcmp(item->key, "url") == 0) ||
                                  std::strncmp(item->text, "/All presets/", 13) == 0;
            if (resource && StepsUp(item->text))
                return Fail(std::string("the resource path \"") + item->text + "\" leads out of its folder");
        }
        for (const GRFX_JsonItem* child : item->children)
            if (!Values(child))
                return false;
        return true;
    }

    // Splits at both separators, because a preset may come from either platform, and looks for a
    // part that is exactly "..". So "a/../b" and "a\\.." step up, while "a..b/c" and "..." do not.
    static bool StepsUp(const char* path) {
        const std::string text(path);
        std::size_t start = 0;
        // The limit is inclusive so that the part after a final separator is looked at as well.
        // Since start moves to end + 1, the loop ends once the last part has been compared.
        while (start <= text.size()) {
            std::size_t end = text.find_first_of("/\\", start);
            if (end == std::string::npos)
                end = text.size();
            if (text.compare(start, end - start, "..") == 0 && end - start == 2)
                return true;
            start = end + 1;
        }
        return false;
    }

    // Empty as long as no check has failed; CheckGeneralPresetDocument copies it out only on
    // failure.
    std::string why;
};

// ---- Host access ----

QuorvaleGlobalData* InstanceData(GR_UIGlobalData* data) {
    // Gives null both for a null pointer and for interface data of another kind, so the callers'
    // single null test covers the two cases.
    return dynamic_cast<QuorvaleGlobalData*>(data);
}

// The main effect's layer: the one the instance data names, else the calling effect's.
AEGP_LayerH EffectLayer(QuorvaleGlobalData* data) {
    // The second condition guards the call below, which needs in_data for the effect reference.
    // With neither a layer nor in_data the returned layer is null, and callers have to expect
    // that.
    if (data->host.layer != nullptr || data->host.in_data == nullptr)
        return data->host.layer;
    AEGP_SuiteHandler suites(data->host.pica_basicP);
    AEGP_LayerH layer = nullptr;
    if (suites.PFInterfaceSuite1()->AEGP_GetEffectLayer(data->host.in_data->effect_ref, &layer) != A_Err(0))
        return nullptr;
    return layer;
}

// The main effect on its layer, held by `effect`; false when it is not found.
bool FindMainEffect(QuorvaleGlobalData* data, GR_AE_EffectObj& effect) {
    AEGP_LayerH layer = EffectLayer(data);
    if (layer == nullptr)
        return false;
    AEGP_SuiteHandler suites(data->host.pica_basicP);
    const A_long index = FindQuorvale_effectEffectOnLayer(suites, data->host.identity, layer);
    // A negative index means the effect was not found. The reference obtained is held by the
    // caller's effect object, so that object has to outlive every use of effect.Effect().
    return index >= 0 && effect.GetFromLayer(layer, index) == A_Err(0) && effect.Effect() != nullptr;
}

// Deletes every controls effect on the layer, from the last effect to the first.
void DeleteControlsEffects(QuorvaleGlobalData* data, AEGP_LayerH layer) {
    AEGP_SuiteHandler suites(data->host.pica_basicP);
    AEGP_EffectSuite2* effects = suites.EffectSuite2();
    A_long count = 0;
    if (layer == nullptr || effects->AEGP_GetLayerNumEffects(layer, &count) != A_Err(0))
        return;
    // Going from the end keeps the remaining indexes valid. With effects 0, 1 and 2, deleting 1
    // moves 2 down to 1; an ascending loop would then step past it.
    for (A_long index = count - 1; index >= 0; --index) {
        AEGP_EffectRefH effect = nullptr;
        if (effects->AEGP_GetLayerEffectByIndex(0, layer, index, &effect) != A_Err(0) || effect == nullptr)
            continue;
        if (LayerContolEffects::IsControlsEffect(effect, data))
            effects->AEGP_DeleteLayerEffect(effect);
        // The reference is released for deleted and kept effects alike, because deleting the
        // effect from the layer does not free the handle to it.
        effects->AEGP_DisposeEffect(effect);
    }
}

// The companion's folder text of a function (7 or 8) into the buffer; false when the call fails.
bool CompanionFolder(QuorvaleSuiteHandler& companion, int function, char* buffer, std::size_t size) {
    // Cleared first so that a failed call leaves no text of an earlier folder behind, and
    // terminated in the last byte so that the buffer can be read as a string. Size must therefore
    // be at least 1.
    std::memset(buffer, 0, size);
    A_Err err =
        function == 8 ? companion->QRV_GetPresetsRoot(buffer) : companion->QRV_GetResourceFolder(buffer);
    buffer[size - 1] = '\0';
    return err == A_Err(0);
}

// The folder text without its trailing separators (a lone "/" stays), so that paths beginning with
// "/" can be appended.
std::string WithoutTrailingSlash(std::string folder) {
    // "/a//" becomes "/a". The size test keeps a lone "/" and also protects back() from an empty
    // text.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

void RunScript(const SPBasicSuite* basic, const std::string& script, std::string* result = nullptr,
               std::string* error = nullptr) {
    // Result and error text are copied out before the script object goes away. Either pointer may
    // be null when the caller has no use for it.
    GR_AE_Javascript run;
    const A_Err err = run.Run(script.c_str(), basic);
    if (result != nullptr)
        *result = run.Result();
    if (error != nullptr) {
        *error = run.ErrorText();
        // A run can fail without leaving an error text. The code is then put into words, so that
        // callers can treat an empty error as success.
        if (error->empty() && err != A_Err(0))
            *error = "the script could not be run (error " + std::to_string(err) + ")";
    }
}

// The dialog answers with the text of an object, or with 'null' when it was closed by anything but
// OK. Its keys are unquoted, so the parser has to accept bare names. In quoted() the backslashes
// are doubled before the quotes are escaped; the other order would double the backslashes just
// added. Tags are split at commas and trimmed, and empty pieces are dropped: "a, ,b" gives two
// tags.
constexpr const char kSaveDialogScript[] = R"(function save_preset_window() {
    var w = new Window('dialog', 'Quorvale - Export Preset ');
    w.orientation = 'column';
    w.alignChildren = 'fill';
    var filePanel = w.add('panel', undefined, 'File name');
    filePanel.orientation = 'row';
    var filen = filePanel.add('edittext', undefined, '');
    filen.characters = 60;
    filen.name = 'filen';
    var browse = filePanel.add('button', undefined, 'Browse');
    browse.onClick = function () {
        var chosen = File.saveDialog('Quorvale - Export Preset ');
        if (chosen != null) {
            filen.text = chosen.fsName;
        }
    };
    var tagRow = w.add('group');
    tagRow.orientation = 'row';
    tagRow.add('statictext', undefined, 'Tags: ');
    var tags = tagRow.add('edittext', undefined, '');
    tags.characters = 54;
    tags.name = 'tags';
    var checks = w.add('group');
    checks.orientation = 'row';
    var collect = checks.add('checkbox', undefined, 'Collect Files');
    collect.value = true;
    var master = checks.add('checkbox', undefined, 'Save Render Settings');
    master.value = false;
    var buttons = w.add('group');
    buttons.orientation = 'row';
    buttons.alignment = 'right';
    buttons.add('button', undefined, 'OK', {name: 'ok'});
    buttons.add('button', undefined, 'Cancel', {name: 'cancel'});
    var closedBy = w.show();
    if (closedBy != 1) {
        return 'null';
    }
    function quoted(text) {
        return '"' + text.replace(/\\/g, '\\\\').replace(/"/g, '\\"') + '"';
    }
    var list = [];
    if (tags.text.length > 0) {
        var pieces = tags.text.split(',');
        for (var i = 0; i < pieces.length; i++) {
            var piece = pieces[i].replace(/^\s+|\s+$/g, '');
            if (piece.length > 0) {
                list.push(quoted(piece));
            }
        }
    }
    return '{filePath:' + quoted(filen.text) + ',tags:[' + list.join(',') + '],collectFiles:' +
           (collect.value ? 'true' : 'false') + ',exportMaster:' + (master.value ? 'true' : 'false') + '}';
}
)";

// Defines the function that QuorvaleCopyFileCall calls, so it has to run first. The target folder
// is created when it is not there yet, and the copy keeps the name of its source.
constexpr const char kCopyFileScript[] =
    R"(var quorvalePathSeparator = ($.os.indexOf('Mac') >= 0) ? '/' : '\\';
function copyFileToFolder(sourceFile, destFolder) {
    var folder = new Folder(destFolder);
    folder.create();
    var source = new File(sourceFile);
    var target = folder.fullName + quorvalePathSeparator + source.name;
    source.copy(target);
    return target;
}
)";

} // namespace

// ---- Registration ----

void SetQuorvaleGraphStoreCalls(const QuorvaleGraphStoreCalls& calls) {
    // Stores a copy, so the caller's struct need not stay alive. It has to be called before a
    // preset is loaded.
    gGraphStore = calls;
}

const QuorvaleGraphStoreCalls& QuorvaleGraphStore() {
    // Refers to the stored struct itself, so a later registration is visible through a reference
    // obtained earlier.
    return gGraphStore;
}

// ---- Scripts ----

const char* QuorvaleSavePresetDialogScript() {
    return kSaveDialogScript;
}

const char* QuorvaleCopyFileScript() {
    return kCopyFileScript;
}

std::string QuorvaleCopyFileCall(std::string_view path, std::string_view folder) {
    // Both arguments become script string literals, so that separators and quotes in a path stay
    // part of the text.
    return "copyFileToFolder(" + GR_ScriptString(path) + "," + GR_ScriptString(folder) + ");";
}

void ReportPresetProblem(const SPBasicSuite* basic, const std::string& what) {
    // The report comes first and needs no host, so the problem is recorded even when basic is null
    // and the alert cannot be shown.
    GRFX_Report(what);
    if (basic != nullptr)
        RunScript(basic, "alert(" + GR_ScriptString("Quorvale: " + what) + ");");
}

// ---- Document ----

bool CheckGeneralPresetDocument(const GRFX_JsonItem* document, std::string* why) {
    DocumentCheck check;
    // Establishes the kinds of the top-level containers. The later steps go into their children on
    // the strength of this, which is why each one runs only while ok is still true.
    bool ok = check.Members(document,
                            {{"presetType", Kind::kText},
                             {"presetRes", Kind::kArray},
                             {"master", Kind::kObject},
                             {"peripherals", Kind::kArray},
                             {"nodes", Kind::kArray},
                             {"uidConversionTable", Kind::kObject},
                             {"tags", Kind::kArray}},
                            "the preset");
    if (ok)
        if (const GRFX_JsonItem* size = Member(document, "presetRes")) {
            // At least two elements are required before the loop reads indexes 0 and 1; further
            // elements are allowed but not range-checked.
            ok = check.Elements(size, Kind::kNumber, "\"presetRes\"") &&
                 (size->children.size() >= 2 || check.Fail("\"presetRes\" has fewer than two numbers"));
            // Width and height may run from 0 to 32767 inclusive. A NaN would slip through, since
            // both comparisons are false for it, and is caught by the finite test in Values.
            for (std::size_t i = 0; ok && i < 2; ++i)
                if (size->children[i]->number < 0 || size->children[i]->number > 32767)
                    ok = check.Fail("\"presetRes\" is out of range");
        }
    if (ok)
        if (const GRFX_JsonItem* table = Member(document, "uidConversionTable"))
            for (const GRFX_JsonItem* pair : ObjectOf(table)->children)
                if (!IsNumber(pair)) {
                    // The loop variable ok must be set here, as the break alone would let the
                    // following checks run and the document pass.
                    ok = check.Fail("\"uidConversionTable\" holds a value that is no number");
                    break;
                }
    if (ok)
        if (const GRFX_JsonItem* master = Member(document, "master"))
            ok =
                check.Members(master, {{"params", Kind::kArray}}, "\"master\"") &&
                (Member(master, "params") == nullptr || check.Params(Member(master, "params"), "\"master\""));
    if (ok)
        if (const GRFX_JsonItem* peripherals = Member(document, "peripherals")) {
            ok = check.Elements(peripherals, Kind::kObject, "\"peripherals\"");
            for (std::size_t i = 0; ok && i < peripherals->children.size(); ++i)
                ok = check.Peripheral(peripherals->children[i]);
        }
    if (ok)
        if (const GRFX_JsonItem* nodes = Member(document, "nodes")) {
            ok = check.Elements(nodes, Kind::kObject, "\"nodes\"");
            for (std::size_t i = 0; ok && i < nodes->children.size(); ++i)
                ok = check.Node(nodes->children[i]);
        }
    // Runs last, when the structure is known to be right, and covers the complete tree and not
    // just the members named above.
    if (ok)
        ok = check.Values(document);
    // The caller's text is written only on failure, so it can be reused across calls, and a null
    // pointer asks for the verdict alone.
    if (!ok && why != nullptr)
        *why = check.why;
    return ok;
}

std::vector<std::string> GeneralPresetTags(const GRFX_JsonItem* tags) {
    std::vector<std::string> out;
    // A missing "tags" member is treated like an empty list, so the save code can pass the lookup
    // result straight in.
    if (!IsArray(tags))
        return out;
    for (const GRFX_JsonItem* tag : tags->children) {
        if (!IsText(tag))
            continue;
        // Only spaces are trimmed, at both ends: "  a b " has first = 2 and last = 4 and becomes
        // "a b". A tag made up of spaces alone is dropped, and elements that are no text are
        // skipped.
        std::string text(tag->text);
        const std::size_t first = text.find_first_not_of(' ');
        if (first == std::string::npos)
            continue;
        const std::size_t last = text.find_last_not_of(' ');
        out.push_back(text.substr(first, last - first + 1));
    }
    return out;
}

std::string GeneralPresetResourceFolder(const std::string& presetPath) {
    const std::size_t slash = presetPath.find_last_of('/');
    const std::size_t dot = presetPath.find_last_of('.');
    // The dot must lie in the file name and not in a folder: "/p/Glow.jsx" gives "/p/Glow/", while
    // "/p.v2/Glow" has its last dot before the last slash and gives an empty text. The result
    // matches the folder into which the save step collects files, which is the preset path without
    // its extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string();
    return presetPath.substr(0, dot) + "/";
}

// ---- The rendered frame ----

A_Err p_prepareRenderOptions(const SPBasicSuite* basic, AEGP_ItemH item, AEGP_WorldType type,
                             AEGP_RenderOptionsH* options) {
    AEGP_SuiteHandler suites(basic);
    AEGP_RenderOptionsSuite4* render = suites.RenderOptionsSuite4();
    // If a later step fails, the options already exist and stay in *options. The caller has to
    // release them with p_clearRecieptOptions on failure as well as on success.
    A_Err err = render->AEGP_NewFromItem(0, item, options);
    if (err == A_Err(0))
        err = render->AEGP_SetWorldType(*options, type);
    if (err == A_Err(0))
        err = render->AEGP_SetDownsampleFactor(*options, 1, 1);
    return err;
}

A_Err p_getWorldForTime(const SPBasicSuite* basic, AEGP_RenderOptionsH options, const A_Time& time,
                        AEGP_FrameReceiptH* receipt, AEGP_WorldH* world, PF_EffectWorld* pfWorld) {
    AEGP_SuiteHandler suites(basic);
    A_Err err = suites.RenderOptionsSuite4()->AEGP_SetTime(options, time);
    // The two null arguments leave out the abort callback and its data. From here on the receipt
    // may be held even if a later step fails, so the caller checks it in either way.
    if (err == A_Err(0))
        err = suites.RenderSuite4()->AEGP_RenderAndCheckoutFrame(options, nullptr, nullptr, receipt);
    // This world belongs to the receipt: it is not to be disposed separately and must not be used
    // after the frame is checked in. The same goes for the pfWorld filled from it.
    if (err == A_Err(0))
        err = suites.RenderSuite4()->AEGP_GetReceiptWorld(*receipt, world);
    if (err == A_Err(0))
        err = suites.AEGPWorldSuite3()->AEGP_FillOutPFEffectWorld(*world, pfWorld);
    return err;
}

void p_clearRecieptOptions(const SPBasicSuite* basic, AEGP_RenderOptionsH* options) {
    // Accepts a handle that was never filled, and sets it to null after release, so a second call
    // does nothing. The pointer to the handle itself must not be null.
    if (*options == nullptr)
        return;
    AEGP_SuiteHandler suites(basic);
    suites.RenderOptionsSuite4()->AEGP_Dispose(*options);
    *options = nullptr;
}

void p_clearReciept(const SPBasicSuite* basic, AEGP_FrameReceiptH* receipt) {
    // The same rule as for the options: null is passed over and the handle is cleared, which lets
    // the cleanup run after any step of the render.
    if (*receipt == nullptr)
        return;
    AEGP_SuiteHandler suites(basic);
    suites.RenderSuite4()->AEGP_CheckinFrame(*receipt);
    *receipt = nullptr;
}

A_Err save_preset_image(const SPBasicSuite* basic, AEGP_ItemH item, const std::string& path) {
    (void)path; // the frame is not stored
    if (basic == nullptr || item == nullptr)
        return PF_Err_BAD_CALLBACK_PARAM;
    AEGP_SuiteHandler suites(basic);
    AEGP_WorldType type = AEGP_WorldType_8;
    // Depths of 32 and 16 bits get the matching world type, anything else 8. When the project or
    // its depth cannot be read, the 8-bit type set above stays.
    AEGP_ProjectH project = nullptr;
    A_long bits = 8;
    if (suites.ProjSuite9()->AEGP_GetProjectByIndex(0, &project) == A_Err(0) &&
        suites.ProjSuite9()->AEGP_GetProjectBitDepth(project, &bits) == A_Err(0))
        type = bits == 32 ? AEGP_WorldType_32 : bits == 16 ? AEGP_WorldType_16 : AEGP_WorldType_8;
    A_Time time{0, 1};
    suites.ItemSuite13()->AEGP_GetItemCurrentTime(item, &time);

    AEGP_RenderOptionsH options = nullptr;
    AEGP_FrameReceiptH receipt = nullptr;
    // Holds pointers to the two handles and not their values, because it is created while both are
    // still null. Its destructor then frees whatever was filled by the time of any return below,
    // the receipt before the options it was rendered with.
    struct Release {
        const SPBasicSuite* basic;
        AEGP_RenderOptionsH* options;
        AEGP_FrameReceiptH* receipt;
        ~Release() {
            p_clearReciept(basic, receipt);
            p_clearRecieptOptions(basic, options);
        }
    } release{basic, &options, &receipt};

    A_Err err = p_prepareRenderOptions(basic, item, type, &options);
    AEGP_WorldH frame = nullptr;
    PF_EffectWorld frameWorld{};
    if (err == A_Err(0))
        err = p_getWorldForTime(basic, options, time, &receipt, &frame, &frameWorld);
    if (err != A_Err(0))
        return err;

    AEGP_WorldSuite3* worlds = suites.AEGPWorldSuite3();
    AEGP_WorldH small = nullptr;
    // Uses the same world type as the render, so that source and target of the copy have the same
    // pixel depth. If it fails there is no world to dispose, and the return leaves the rest to
    // Release.
    err = worlds->AEGP_New(0, type, kPresetImageWidth, kPresetImageHeight, &small);
    if (err != A_Err(0))
        return err;
    PF_EffectWorld smallWorld{};
    err = worlds->AEGP_FillOutPFEffectWorld(small, &smallWorld);
    if (err == A_Err(0))
        err = suites.CompositeSuite2()->AEGP_CopyBits(&frameWorld, &smallWorld);
    worlds->AEGP_Dispose(small);
    return err;
}

void Quorvale_test_load_obj_material(MaterialAssociationDataHandler*, const char*, ModelNode*, std::uint64_t,
                                     MainUiContainer*, const SPBasicSuite*) {}

// ---- The editor's preset actions ----

void MainUiContainer::HandleImportObj(const char*, const GR_AE_EffectIdentifier*, bool) {}

// Runs in three stages: let the user choose, validate everything, then change the graph inside one
// undo group. Each return lies in the first two stages, so a refused preset leaves the graph as it
// was and no undo group open.
void MainUiContainer::HandleGeneralPresets() {
    QuorvaleGlobalData* data = InstanceData(globalData);
    if (data == nullptr || data->host.pica_basicP == nullptr)
        return;
    const SPBasicSuite* basic = data->host.pica_basicP;
    // Declared outside the block because the preset text, path, operation and options are read
    // from the window until the preset has been applied. The companion suites, in contrast, are
    // released at the end of the block.
    std::unique_ptr<PresetsWindow> window;
    {
        QuorvaleSuiteHandler companion(basic);
        if (!CompanionFolder(companion, 8, presetsFolderBuffer, sizeof presetsFolderBuffer)) {
            ReportPresetProblem(basic, "the presets folder is not known; no preset is loaded");
            return;
        }
        // The root has to be copied out now, because the same buffer is filled with the resource
        // folder two lines further on. Removing the final slash keeps the appended "/All presets/"
        // from producing a double one.
        presetsRootFolder = WithoutTrailingSlash(presetsFolderBuffer);
        const std::string browseFolder = presetsRootFolder + "/All presets/" + kGeneralPresetFolder;
        CompanionFolder(companion, 7, presetsFolderBuffer, sizeof presetsFolderBuffer);
        companion->QRV_OpenPresetsPanel();
        window = std::make_unique<PresetsWindow>(presetsFolderBuffer, browseFolder.c_str(),
                                                 kGeneralPresetType, true, true, basic);
    }
    const char* text = window->PresetText();
    if (text == nullptr)
        return; // nothing chosen: the graph stays as it is

    // The document is read and checked before anything changes.
    const std::string chosen = window->path != nullptr ? window->path : "";
    GRFX_JsonItem document;
    std::string why;
    const std::size_t size = window->PresetTextSize();
    // Looks for a zero byte within the given size, so that the user is told its place. Text after
    // it would be lost to code that treats the preset as a C string.
    if (const auto* nul = static_cast<const char*>(std::memchr(text, '\0', size))) {
        ReportPresetProblem(basic, "the preset " + chosen + " holds a NUL byte at " +
                                       GRFX_JsonItem::PlaceOf(text, nul) + "; nothing is loaded");
        return;
    }
    if (!document.Parse(text, size)) {
        ReportPresetProblem(basic, "the preset " + chosen +
                                       " cannot be read (damaged or cut short); nothing is loaded");
        return;
    }
    if (!CheckGeneralPresetDocument(&document, &why)) {
        ReportPresetProblem(basic, "the preset " + chosen + " is not loaded: " + why);
        return;
    }
    // Tested before the undo group opens: a graph that cannot be stored afterwards should not be
    // changed in the first place.
    const QuorvaleGraphStoreCalls& store = QuorvaleGraphStore();
    if (store.save == nullptr || store.load == nullptr) {
        ReportPresetProblem(basic,
                            "the graph cannot be stored here; the preset " + chosen + " is not loaded");
        return;
    }

    OpenUndoGroup(data, kQuorvaleChangeValueUndoName);
    // An instance without a graph gets an empty one before the load call receives the data.
    // currentTree is a plain pointer into treeHouse and has to be set whenever that is replaced.
    if (data->graph.treeHouse == nullptr) {
        data->graph.treeHouse = std::make_unique<TreeHouse>(data);
        data->graph.currentTree = data->graph.treeHouse.get();
    }
    // The same variable goes to the load here and to the save after the preset is applied, so the
    // two calls belong together and it must live across both.
    std::uint64_t state = 0;
    store.load(data, &state, false);

    if (window->operation == PresetsWindow::kReplace) {
        AEGP_LayerH layer = EffectLayer(data);
        DeleteControlsEffects(data, layer);
        AEGP_SuiteHandler suites(basic);
        // Deleting controls effects can move the main effect to a lower index, so it is searched
        // again and the stored index replaced. If it is not found, the old values stay.
        const A_long index = FindQuorvale_effectEffectOnLayer(suites, data->host.identity, layer);
        if (index >= 0) {
            data->host.effectIndex = index;
            data->host.effectIndexPresent = 1;
        }
        // From here the order is fixed: references, boxes and bundles that point into the old
        // graph are dropped first, because assigning the new TreeHouse destroys the old one. Any
        // of them left over would point to freed memory.
        ResetReferencesToOldData(data);
        ClearNodes(); // the boxes go before the nodes they show
        if (data->persist.generalBundleData != nullptr)
            data->persist.generalBundleData->Clear(); // the bundles point into the old graph
        data->graph.treeHouse = std::make_unique<TreeHouse>(data);
        data->graph.currentTree = data->graph.treeHouse.get();
        structureChanged = 1;
    }

    // Set before the document is applied, so that files belonging to this preset can be looked up
    // next to it. A path without an extension gives an empty folder.
    resourceFolder = GeneralPresetResourceFolder(chosen);
    const bool importGlobals = MemberSet(window->options, "importGlobals");
    PresetsApply(&document, importGlobals);

    // When storing fails, the change flags are left as they are, so a replaced graph still counts
    // as changed and the editor can write it back later.
    if (store.save(data, &state) != A_Err(0)) {
        ReportPresetProblem(basic, "the graph of the preset " + chosen + " could not be stored");
    } else {
        // Stored: the editor host has nothing left to write back for this action.
        structureChanged = 0;
        data->editor.graphChanged = 0;
    }
    // Closes the group opened before the load. No return stands between the two, and a new one
    // would have to close the group itself.
    CloseUndoGroup(data);
    AEGP_SuiteHandler suites(basic);
    suites.AppSuite6()->PF_RefreshAllWindows();
}

// Collects options, builds the document in memory, then writes to disk in an order that puts the
// preset file last. The member fields set on the way, such as savePath, collectFiles and
// exportMaster, serve the code that creates the document, so they are filled before PresetsCreate.
void MainUiContainer::HandleGeneralPresetsSave() {
    QuorvaleGlobalData* data = InstanceData(globalData);
    if (data == nullptr || data->host.pica_basicP == nullptr)
        return;
    const SPBasicSuite* basic = data->host.pica_basicP;
    data->host.timeScale = 25;

    // The first run only defines the dialog function and the second one opens it, so the
    // definition must still be there for the second script.
    RunScript(basic, kSaveDialogScript);
    std::string answer;
    RunScript(basic, "save_preset_window();", &answer);
    // An empty answer covers a script that failed, "null" a dialog that was cancelled. Both end
    // the save without a message.
    if (answer.empty() || answer == "null")
        return;
    GRFX_JsonItem choice;
    if (!choice.Parse(answer) || !IsObject(&choice)) {
        ReportPresetProblem(basic, "the save dialog gave no answer that can be read; nothing is saved");
        return;
    }
    const GRFX_JsonItem* filePath = Member(&choice, "filePath");
    if (!IsText(filePath) || filePath->text[0] == '\0')
        return; // closed without a file name
    collectFiles = MemberSet(&choice, "collectFiles");
    exportMaster = MemberSet(&choice, "exportMaster");
    // "Glow.jsx" becomes "Glow", which serves as the folder for collected files, while the preset
    // file gets the extension back. The test respects letter case and needs something before the
    // extension: a bare ".jsx" is kept and would be written as ".jsx.jsx".
    savePath = filePath->text;
    // A name typed with the extension is not given it twice.
    if (savePath.size() > std::strlen(kPresetExtension) &&
        savePath.compare(savePath.size() - std::strlen(kPresetExtension), std::string::npos,
                         kPresetExtension) == 0)
        savePath.erase(savePath.size() - std::strlen(kPresetExtension));

    // PresetsCreate hands over a raw pointer, which is owned here from now on, so the early
    // returns below free the document.
    std::unique_ptr<GRFX_JsonItem> document(PresetsCreate());
    if (document == nullptr) {
        ReportPresetProblem(basic, "the graph could not be written as a preset; nothing is saved");
        return;
    }
    const std::vector<std::string> tags = GeneralPresetTags(Member(&choice, "tags"));
    // Without tags the member is left out entirely, which CheckGeneralPresetDocument accepts. When
    // it is added, children.back() is the array just appended, so nothing may be added to the
    // document between the two lines.
    if (!tags.empty()) {
        document->AddPairArray("tags");
        GRFX_JsonItem* list = document->children.back();
        for (const std::string& tag : tags)
            list->AddPairString(nullptr, tag.c_str());
    }
    std::string text;
    document->Stringify(&text);
    const std::string file = savePath + kPresetExtension;

    // Nothing is collected for a preset file that cannot be made: its folder must be there.
    {
        std::error_code ec;
        const std::filesystem::path folder = std::filesystem::path(file).parent_path();
        // An empty parent means a bare file name in the current folder and needs no test. The
        // error_code overload turns a failed lookup into "no such folder" and throws nothing.
        if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
            ReportPresetProblem(basic, "the preset file " + file + " cannot be written (" + folder.string() +
                                           ": no such folder); nothing is saved");
            return;
        }
    }
    // The files are collected first and the preset file written last, so a save that fails leaves
    // the preset as it was. A listed file that is missing is not collected (a warning); a copy that
    // fails ends the save.
    if (collectFiles && !copyList.empty()) {
        // Sorted out before the copy script is defined, so that a missing file costs a warning and
        // not a failed copy that would end the whole save.
        std::vector<std::string> sources;
        for (const std::string& path : copyList) {
            if (qrv_io::isRegularFile(path))
                sources.push_back(path);
            else
                std::fprintf(stderr, "Quorvale: warning: the file %s is not collected: it is not a file\n",
                             path.c_str());
        }
        RunScript(basic, kCopyFileScript);
        for (const std::string& path : sources) {
            // Fresh for each file, so that an error text can belong only to the copy just tried.
            // The destination is savePath, the folder that GeneralPresetResourceFolder derives
            // again from the preset's path on loading.
            std::string error;
            RunScript(basic, QuorvaleCopyFileCall(path, savePath), nullptr, &error);
            if (!error.empty()) {
                ReportPresetProblem(basic, "the file " + path + " was not copied next to the preset: " +
                                               error + "; the preset file is not written");
                return;
            }
        }
    }
    std::string why;
    // Through a new temporary file renamed into place, never through a symbolic link.
    if (!qrv_io::writeFileAtomically(file, text, &why)) {
        ReportPresetProblem(basic, "the preset file cannot be written (" + why + "); nothing is saved");
        return;
    }

    // The composition named by the instance data comes first, then the one holding the effect's
    // layer. If neither gives an item it stays null, and no frame is pending although the preset
    // has been saved.
    AEGP_ItemH item = nullptr;
    if (data->host.comp != nullptr) {
        AEGP_SuiteHandler suites(basic);
        suites.CompSuite14()->AEGP_GetItemFromComp(data->host.comp, &item);
    } else if (AEGP_LayerH layer = EffectLayer(data)) {
        AEGP_SuiteHandler suites(basic);
        AEGP_CompH comp = nullptr;
        if (suites.LayerSuite5()->AEGP_GetLayerParentComp(layer, &comp) == A_Err(0) && comp != nullptr)
            suites.CompSuite14()->AEGP_GetItemFromComp(comp, &item);
    }
    // Rendered once the editor's host has let go of the instance, whose render this is.
    pendingPresetFrame = item;
    pendingPresetFramePath = savePath;
}

bool MainUiContainer::TakePendingPresetFrame(AEGP_ItemH* item, std::string* path) {
    // A null item means that nothing is waiting, and both outputs are then left alone. Taking the
    // frame clears it, so one save yields one frame; a second save before that replaces the first.
    if (pendingPresetFrame == nullptr)
        return false;
    *item = pendingPresetFrame;
    *path = pendingPresetFramePath;
    pendingPresetFrame = nullptr;
    pendingPresetFramePath.clear();
    return true;
}

// Null stands for "no render settings", whether they were not asked for or the effect was not
// found. Otherwise the caller owns the returned object.
GRFX_JsonItem* MainUiContainer::PresetsCreateMaster() {
    QuorvaleGlobalData* data = InstanceData(globalData);
    if (!exportMaster || data == nullptr)
        return nullptr;
    GR_AE_EffectObj effect(data->host.pica_basicP);
    if (!FindMainEffect(data, effect))
        return nullptr;
    QuorvaleMainEffectPresetHandler handler(effect.Effect(), data->host.pica_basicP);
    PresetsPeripheralsNodeData peripheral;
    // The handler works on the preset's own layer and copy lists through these pointers, so that
    // files it adds to copyList are collected by the save along with the others.
    peripheral.layers = &presetLayers;
    peripheral.copyList = &copyList;
    handler.SetPeripheralData(&peripheral);
    auto master = std::make_unique<GRFX_JsonItem>();
    // Parsing "{}" turns the fresh item into an object, so that "params" can be added as a member.
    // The handler then fills that array, which is the last child.
    master->Parse("{}");
    master->AddPairArray("params");
    handler.ProcessCreateParams(master->children.back());
    // The unique_ptr keeps the object from leaking if the handler throws; ownership is given up
    // only at this point.
    return master.release();
}

void MainUiContainer::PresetsApplyMaster(const GRFX_JsonItem* master) {
    QuorvaleGlobalData* data = InstanceData(globalData);
    // A preset without master params changes nothing, so the lookup is done before the effect is
    // searched for.
    const GRFX_JsonItem* params = Member(master, "params");
    if (data == nullptr || params == nullptr)
        return;
    GR_AE_EffectObj effect(data->host.pica_basicP);
    if (!FindMainEffect(data, effect))
        return;
    QuorvaleMainEffectPresetHandler handler(effect.Effect(), data->host.pica_basicP);
    // Kept as a named local because the handler receives its address and uses it while applying
    // the params.
    PresetsPeripheralsNodeData peripheral = PresetsApplyRecord();
    handler.SetPeripheralData(&peripheral);
    handler.ProcessApply(params);
}
