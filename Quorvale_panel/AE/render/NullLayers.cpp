// The composition's 3D layers: its 3D null layers, and one 3D layer by id.
#include "Quorvale_panel/AE/render/RenderHostCalls.h"

using namespace render_inputs;

namespace {

// The record is built in a local and copied out only once the id, name and matrix have all been
// read, so a failure leaves `record` as the caller passed it. GetLayerGenericDataById relies on
// this, since its record brings the wanted id in.
A_Err FillLayerRecord(AEGP_SuiteHandler& suites, AEGP_LayerH layer, const A_Time& comp_time,
                      Quorvale_Layer_generic& record) {
    AEGP_LayerSuite5* layers = suites.LayerSuite5();
    AEGP_LayerIDVal id = 0;
    A_Err err = layers->AEGP_GetLayerID(layer, &id);
    Quorvale_Layer_generic made;
    made.layer_id = id;
    if (err == PF_Err_NONE)
        err = LayerName(suites, layer, made.name);
    if (err == PF_Err_NONE)
        err = layers->AEGP_GetLayerToWorldXform(layer, &comp_time, &made.matrix);
    if (err == PF_Err_NONE)
        record = made;
    return err;
}

// Layer i of the composition when it is a 3D audio/video layer (else `layer` stays null), and
// whether it is a null layer.
A_Err Layer3DAt(AEGP_LayerSuite5* layers, AEGP_CompH comp, A_long i, AEGP_LayerH& layer, bool& null) {
    AEGP_LayerH found = nullptr;
    AEGP_ObjectType type = AEGP_ObjectType_NONE;
    AEGP_LayerFlags flags = 0;
    A_Err err = layers->AEGP_GetCompLayerByIndex(comp, i, &found);
    if (err == PF_Err_NONE)
        err = layers->AEGP_GetLayerObjectType(found, &type);
    if (err == PF_Err_NONE)
        err = layers->AEGP_GetLayerFlags(found, &flags);
    // Both outputs are written only here. The callers set them to null and false before each call,
    // otherwise a skipped layer would still show the one before it.
    if (err == PF_Err_NONE && type == AEGP_ObjectType_AV && (flags & AEGP_LayerFlag_LAYER_IS_3D) != 0) {
        layer = found;
        null = (flags & AEGP_LayerFlag_NULL_LAYER) != 0;
    }
    return err;
}

} // namespace

// Appends to `list` without clearing it, and a `time` whose scale is 0 means the effect's current
// time. After an error the records already added stay in the list.
A_Err GetLayerGenericData(PF_InData* in_data, std::vector<Quorvale_Layer_generic>& list, const A_Time& time) {
    if (in_data == nullptr)
        return kBadParam;
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    AEGP_LayerSuite5* layers = suites.LayerSuite5();
    AEGP_CompH comp = nullptr;
    A_long count = 0;
    A_Time compTime{};
    A_Err err = EffectCompAt(suites, in_data, time, comp, count, compTime);
    for (A_long i = 0; err == PF_Err_NONE && i < count; ++i) {
        AEGP_LayerH layer = nullptr;
        bool null = false;
        err = Layer3DAt(layers, comp, i, layer, null);
        // A host error takes this `continue` too; the loop condition then ends the walk and the
        // error is returned.
        if (err != PF_Err_NONE || layer == nullptr || !null)
            continue;
        Quorvale_Layer_generic record;
        err = FillLayerRecord(suites, layer, compTime, record);
        if (err == PF_Err_NONE)
            list.push_back(record);
    }
    return err;
}

// `record.layer_id` is the input and the rest is the output. A null layer with that id is passed
// over. With no match the result is still PF_Err_NONE and the record is unchanged, so the error
// code alone does not tell whether the layer was found.
A_Err GetLayerGenericDataById(PF_InData* in_data, Quorvale_Layer_generic& record) {
    if (in_data == nullptr)
        return kBadParam;
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    AEGP_LayerSuite5* layers = suites.LayerSuite5();
    AEGP_CompH comp = nullptr;
    A_long count = 0;
    A_Err err = EffectComp(suites, in_data, comp, count);
    for (A_long i = 0; err == PF_Err_NONE && i < count; ++i) {
        AEGP_LayerH layer = nullptr;
        bool null = false;
        AEGP_LayerIDVal id = 0;
        err = Layer3DAt(layers, comp, i, layer, null);
        if (err != PF_Err_NONE || layer == nullptr || null)
            continue;
        err = layers->AEGP_GetLayerID(layer, &id);
        if (err != PF_Err_NONE || id != record.layer_id)
            continue;
        A_Time compTime{};
        // Scale 0 makes CompTime take the effect's current time, which is converted only once the
        // layer is found.
        err = CompTime(suites, in_data, A_Time{0, 0}, compTime);
        if (err == PF_Err_NONE)
            err = FillLayerRecord(suites, layer, compTime, record);
        break;
    }
    return err;
}
