// Graph presets as user actions: loading a preset chosen in the presets browser, saving the graph
// through the save dialog (with its tags, a rendered frame and, on request, copies of the files it
// uses), and the main effect's render settings in a preset. The editor's MainUiContainer carries the
// operations (MainUiContainer.h); this header holds what they share with the main effect and tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/include/AE_Effect.h"
#include "host/include/AE_GeneralPlug.h"
#include "host/include/SPBasic.h"

class GRFX_JsonItem;
class MainUiContainer;
class MaterialAssociationDataHandler;
class ModelNode;
class QuorvaleGlobalData;

// The graph store lives above the editor: the main effect registers its save and load at global
// setup. Without them a preset is neither loaded nor saved.
struct QuorvaleGraphStoreCalls {
    A_Err (*save)(QuorvaleGlobalData* globalData, std::uint64_t* generalState) = nullptr;
    void (*load)(QuorvaleGlobalData* globalData, std::uint64_t* generalState, bool flag) = nullptr;
};
void SetQuorvaleGraphStoreCalls(const QuorvaleGraphStoreCalls& calls);
const QuorvaleGraphStoreCalls& QuorvaleGraphStore();

// The script that defines save_preset_window(): the save dialog, whose answer is the text of an
// object {filePath:"…",tags:[…],collectFiles:…,exportMaster:…}, or null when it is cancelled.
const char* QuorvaleSavePresetDialogScript();
// The script that defines copyFileToFolder(sourceFile, destFolder).
const char* QuorvaleCopyFileScript();
// The call that copies one file into the folder, both as escaped script strings.
std::string QuorvaleCopyFileCall(std::string_view path, std::string_view folder);

// A preset document checked before anything is changed: the members a reader relies on have their
// types, numbers are finite, and no resource path ("url", "/All presets/…") steps out of its folder
// with "..". False with the reason for the first fault.
bool CheckGeneralPresetDocument(const GRFX_JsonItem* document, std::string* why);

// The tags of the save dialog's answer, as stored in a preset: text elements with their blanks
// trimmed, empty ones dropped.
std::vector<std::string> GeneralPresetTags(const GRFX_JsonItem* tags);

// The folder a preset's collected files lie in: the chosen file's path without its extension,
// followed by "/"; empty when the file name has no extension.
std::string GeneralPresetResourceFolder(const std::string& presetPath);

// Reports a problem of a preset action to the user (a host alert) and to the error stream.
void ReportPresetProblem(const SPBasicSuite* basic, const std::string& what);

// The frame of the composition item at its current time, rendered at the project's depth and copied,
// scaled, into a 300 by 170 world, which is then given back: the frame is not stored. Host errors
// end the steps quietly; receipt and options are released in any case. Returns the first host error.
A_Err save_preset_image(const SPBasicSuite* basic, AEGP_ItemH item, const std::string& path);
// Its steps.
A_Err p_prepareRenderOptions(const SPBasicSuite* basic, AEGP_ItemH item, AEGP_WorldType type,
                             AEGP_RenderOptionsH* options);
A_Err p_getWorldForTime(const SPBasicSuite* basic, AEGP_RenderOptionsH options, const A_Time& time,
                        AEGP_FrameReceiptH* receipt, AEGP_WorldH* world, PF_EffectWorld* pfWorld);
void p_clearRecieptOptions(const SPBasicSuite* basic, AEGP_RenderOptionsH* options);
void p_clearReciept(const SPBasicSuite* basic, AEGP_FrameReceiptH* receipt);

// Material import of an OBJ file for a model node: not part of this system; does nothing.
void Quorvale_test_load_obj_material(MaterialAssociationDataHandler* handler, const char* path,
                                     ModelNode* model, std::uint64_t uid, MainUiContainer* container,
                                     const SPBasicSuite* basic);
