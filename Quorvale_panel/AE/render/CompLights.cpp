// The composition's light layers.
#include "Quorvale_panel/AE/render/RenderHostCalls.h"

using namespace render_inputs;

namespace {

// One layer stream's value at a composition time; stream and value are given back on every path.
A_Err ReadLayerStream(AEGP_SuiteHandler& suites, AEGP_LayerH layer, AEGP_LayerStream which,
                      const A_Time& comp_time, AEGP_StreamVal2& out) {
    AEGP_StreamSuite7* streams = suites.StreamSuite7();
    AEGP_StreamRefH stream = nullptr;
    A_Err err = streams->AEGP_GetNewLayerStream(kPluginId, layer, which, &stream);
    if (err != PF_Err_NONE)
        return err;
    AEGP_StreamValue2 value{};
    // The false asks for the value after expressions have been applied, and comp_time is taken as
    // composition time, not layer time.
    err = streams->AEGP_GetNewStreamValue(kPluginId, stream, AEGP_LTimeMode_CompTime, &comp_time, false,
                                          &value);
    if (err == PF_Err_NONE) {
        // Copied out before the value is disposed. The streams read in this file are plain numbers
        // or a colour, held in the union itself, so the copy stays good afterwards.
        out = value.val;
        Note(err, streams->AEGP_DisposeStreamValue(&value));
    }
    // Runs whether or not the value was read, since the stream reference was obtained either way.
    Note(err, streams->AEGP_DisposeStream(stream));
    return err;
}

} // namespace

A_Err GetLightData(PF_InData* in_data, std::vector<Quorvale_Light>& list, const A_Time& time) {
    if (in_data == nullptr)
        return kBadParam;
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    AEGP_CompH comp = nullptr;
    A_long count = 0;
    A_Time compTime{};
    // Supplies both the composition and the matching composition time; when it fails, the list is
    // left untouched.
    A_Err err = EffectCompAt(suites, in_data, time, comp, count, compTime);
    if (err == PF_Err_NONE)
        err = GetLightDataGeneric(suites, comp, list, compTime);
    return err;
}

A_Err Quorvale_BuildLight_generic(AEGP_SuiteHandler& suites, AEGP_LayerH layer, Quorvale_Light& light,
                                  const A_Time& comp_time) {
    AEGP_LayerSuite5* layers = suites.LayerSuite5();
    AEGP_LayerIDVal id = 0;
    A_Err err = layers->AEGP_GetLayerID(layer, &id);
    light.layer_id = id;
    if (err == PF_Err_NONE)
        err = LayerName(suites, layer, light.name);
    AEGP_LightType type = AEGP_LightType_NONE;
    if (err == PF_Err_NONE)
        err = suites.LightSuite2()->AEGP_GetLightType(layer, &type);
    light.type = type;
    AEGP_StreamVal2 v{};
    // Does nothing once err is set, so the first failure stops all later host reads and the
    // remaining fields keep their defaults. It returns true only when v holds a fresh value.
    const auto read = [&](AEGP_LayerStream which) {
        if (err == PF_Err_NONE)
            err = ReadLayerStream(suites, layer, which, comp_time, v);
        return err == PF_Err_NONE;
    };
    // The host gives a percentage, so 150 becomes 1.5; shadow darkness is scaled the same way.
    if (read(AEGP_LayerStream_INTENSITY))
        light.intensity = v.one_d / 100.0;
    if (read(AEGP_LayerStream_COLOR))
        light.colour =
            GR_ARGB{float(v.color.alphaF), float(v.color.redF), float(v.color.greenF), float(v.color.blueF)};
    if (read(AEGP_LayerStream_CONE_ANGLE))
        light.cone_angle = v.one_d;
    if (read(AEGP_LayerStream_CONE_FEATHER))
        light.cone_feather = v.one_d;
    if (read(AEGP_LayerStream_SHADOW_DARKNESS))
        light.shadow_darkness = v.one_d / 100.0;
    // The type is tested first, so a parallel light skips the read without raising an error and
    // keeps the default diffusion.
    if (type != AEGP_LightType_PARALLEL && read(AEGP_LayerStream_SHADOW_DIFFUSION))
        light.shadow_diffusion = v.one_d;
    if (read(AEGP_LayerStream_CASTS_SHADOWS))
        light.casts_shadows = v.one_d != 0.0;
    if (read(AEGP_LayerStream_LIGHT_FALLOFF_DISTANCE))
        light.falloff_distance = v.one_d;
    if (read(AEGP_LayerStream_LIGHT_FALLOFF_RADIUS))
        light.falloff_radius = v.one_d;
    A_Boolean active = 0;
    if (err == PF_Err_NONE)
        err = layers->AEGP_IsVideoActive(layer, AEGP_LTimeMode_CompTime, &comp_time, &active);
    // Stays false when an earlier step failed, because the host is then not asked.
    light.active = active != 0;
    if (err == PF_Err_NONE)
        err = layers->AEGP_GetLayerToWorldXform(layer, &comp_time, &light.matrix);
    return err;
}

A_Err GetLightDataGeneric(AEGP_SuiteHandler& suites, AEGP_CompH comp, std::vector<Quorvale_Light>& list,
                          const A_Time& comp_time) {
    AEGP_LayerSuite5* layers = suites.LayerSuite5();
    A_long count = 0;
    A_Err err = layers->AEGP_GetCompNumLayers(comp, &count);
    // Lights are appended to whatever the list already holds. An error ends the loop, and the
    // lights added before it remain.
    for (A_long i = 0; err == PF_Err_NONE && i < count; ++i) {
        AEGP_LayerH layer = nullptr;
        AEGP_ObjectType type = AEGP_ObjectType_NONE;
        err = layers->AEGP_GetCompLayerByIndex(comp, i, &layer);
        if (err == PF_Err_NONE)
            err = layers->AEGP_GetLayerObjectType(layer, &type);
        // On an error, continue goes back to the loop condition, which then stops the loop; a
        // layer of another type just moves on to the next index.
        if (err != PF_Err_NONE || type != AEGP_ObjectType_LIGHT)
            continue;
        Quorvale_Light light;
        err = Quorvale_BuildLight_generic(suites, layer, light, comp_time);
        if (err == PF_Err_NONE)
            list.push_back(light); // a light read only in part is left out
    }
    return err;
}
