/*
 * Renders one SmartFX frame of the effect: Run takes the host's worlds and the effect instance,
 * fills simInfo_ with parameters, camera, lights, layers, bundles and textures, then hands it to
 * the simulation, which draws into the world set up as output. The steps share err_, which keeps
 * the first failure, and a failed step leaves by an exception that Run turns into an error code.
 * Their order matters, since later steps read the frame rate, the layer links and the bundles that
 * earlier ones leave behind. The destructor gives everything back, however far Run got.
 */
#include "Quorvale_effect/AE/main/SmartRenderJob.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Quorvale_effect/params/QuorvaleEffectParamRows.h"
#include "Quorvale_panel/AE/core/NodeBundle.h"
#include "Quorvale_panel/AE/core/NodeWithExternalControls.h"
#include "Quorvale_panel/AE/core/TreeHouse.h"
#include "Quorvale_panel/AE/link/QuorvaleSuiteHandler.h"
#include "Quorvale_render/particles/particle_info.h"
#include "framework/host_objects/GR_AE_Camera.h"
#include "framework/memory/GR_Exception.h"
#include "nodes/NodeKinds.h"
#include "simulation/frame/frame_driver.h"
#include "simulation/manipulators/replica_limits.h"

class KM_GlobalData;
class QuorvaleGlobalData;

namespace {

// Controls parameters of the emitter and particle nodes that the job reads.
constexpr PF_ParamIndex kEmitterTypeParam = 7;
constexpr PF_ParamIndex kEmitterShapeOutTimeParam = 59;
constexpr PF_ParamIndex kEmitterLayerParam = 65;
constexpr std::int32_t kEmitterTypeSpline = 10;
constexpr std::int32_t kEmitterTypeShape = 11;

// Layer streams of a light that the emitters read.
constexpr PF_ParamIndex kLightIntensityStream = AEGP_LayerStream_INTENSITY;
// ReadLightsAndLayers adds the streams under these numbers and LinkEmitterLayers finds them again
// by the same numbers, so a stream added to one side needs its counterpart on the other.
constexpr PF_ParamIndex kLightConeAngleStream = AEGP_LayerStream_CONE_ANGLE;
constexpr PF_ParamIndex kLightColourStream = AEGP_LayerStream_COLOR;
constexpr PF_ParamIndex kLightPointOfInterestStream = AEGP_LayerStream_POINT_OF_INTEREST;

// The simulation's result for a cancelled frame.
constexpr int kSimulationCancelled = 2;

// ---- Converters from the main effect's readers into SimInfo fields. Each takes only the kinds that
// fit its field, so a parameter of another type never writes into it. ----

void ToFloat(const void* value, std::int32_t kind, void* target, KM_GlobalData*) {
    // The value arrives as untyped bytes whose layout depends on kind, hence memcpy into a local
    // of the right type. A checkbox becomes 0 or 1, and a popup choice or layer id becomes its
    // numeric value.
    float out = 0.0f;
    switch (kind) {
    case kExternalNumber:
    case kExternalAngle:
        std::memcpy(&out, value, sizeof out);
        break;
    case kExternalCheckbox:
        out = *static_cast<const std::uint8_t*>(value) != 0 ? 1.0f : 0.0f;
        break;
    case kExternalPopup:
    case kExternalLayer: {
        std::int32_t v = 0;
        std::memcpy(&v, value, sizeof v);
        out = static_cast<float>(v);
        break;
    }
    default:
        // A kind outside the list leaves the target untouched, so the field keeps what it held
        // before.
        return;
    }
    std::memcpy(target, &out, sizeof out);
}

// Writes exactly one byte, 0 or 1. A number counts as on when it differs from zero, so 0.25 gives
// 1, which a plain cast to an integer would have turned into 0.
void ToByte(const void* value, std::int32_t kind, void* target, KM_GlobalData*) {
    std::uint8_t out = 0;
    switch (kind) {
    case kExternalCheckbox:
        out = *static_cast<const std::uint8_t*>(value) != 0 ? 1 : 0;
        break;
    case kExternalNumber:
    case kExternalAngle: {
        float v = 0.0f;
        std::memcpy(&v, value, sizeof v);
        out = v != 0.0f ? 1 : 0;
        break;
    }
    default:
        return;
    }
    std::memcpy(target, &out, sizeof out);
}

void ToInt(const void* value, std::int32_t kind, void* target, KM_GlobalData*) {
    std::int32_t out = 0;
    switch (kind) {
    case kExternalPopup:
    case kExternalLayer:
        std::memcpy(&out, value, sizeof out);
        break;
    case kExternalNumber: {
        float v = 0.0f;
        std::memcpy(&v, value, sizeof v);
        // The limit lies below the 32-bit maximum of 2147483647, so the cast that follows is
        // defined; NaN, infinities and larger values leave the field as it was. The cast drops the
        // fraction: 2.7 gives 2 and -2.7 gives -2.
        if (!std::isfinite(v) || std::fabs(v) > 2.0e9f)
            return;
        out = static_cast<std::int32_t>(v);
        break;
    }
    default:
        return;
    }
    std::memcpy(target, &out, sizeof out);
}

// The reader keeps red, green, blue, alpha; the frame's colours are alpha first.
void ToARGB(const void* value, std::int32_t kind, void* target, KM_GlobalData*) {
    if (kind != kExternalColour)
        return;
    float rgba[4];
    std::memcpy(rgba, value, sizeof rgba);
    GR_ARGB out;
    out.a = rgba[3];
    out.r = rgba[0];
    out.g = rgba[1];
    out.b = rgba[2];
    std::memcpy(target, &out, sizeof out);
}

// A zero denominator counts as 1.0, the neutral factor for the downsampling and pixel aspect
// products built from it.
double Ratio(const PF_RationalScale& r) {
    return r.den != 0 ? static_cast<double>(r.num) / static_cast<double>(r.den) : 1.0;
}

// The layer's own name, else its source's, cut to the record's 32 bytes.
void CopyName(char (&out)[32], const char* layerName, const char* sourceName) {
    const char* name = layerName[0] != 0 ? layerName : sourceName;
    // Zeroing the whole record first and copying at most 31 bytes guarantees a terminator: a
    // 40-character name keeps its first 31 characters.
    std::memset(out, 0, sizeof out);
    std::memcpy(out, name, strnlen(name, sizeof out - 1));
}

// Returns 0 for a format the job can't draw into, which CheckoutWorlds turns into an error. Kinds
// 1, 2 and 3 become 8, 16 and 32 bits per channel in SetupFrame.
std::int32_t PixelKindOf(PF_PixelFormat format) {
    switch (format) {
    case PF_PixelFormat_ARGB32:
        return 1;
    case PF_PixelFormat_ARGB64:
        return 2;
    case PF_PixelFormat_ARGB128:
        return 3;
    default:
        return 0;
    }
}

} // namespace

// Construction keeps the host's pointers and creates the control set; no world is checked out and
// no instance taken until Run.
SmartRenderJob::SmartRenderJob(PF_InData* in_data, PF_OutData* out_data, PF_SmartRenderExtra* extra)
    : in_data_(in_data), out_data_(out_data), extra_(extra), suites_(in_data->pica_basicP),
      ownControls_(new ExternalControls()) {
    // The main effect's own parameters: the controls stand for the calling effect itself.
    ownControls_->standsForMain = 1;
}

SmartRenderJob::~SmartRenderJob() {
    Teardown();
}

// Records the first failure and lets later ones pass without replacing it. The return value speaks
// for this one call, so it can be true while err_ still holds an older error; steps that depend on
// all earlier ones test err_ instead.
bool SmartRenderJob::Check(A_Err result) {
    if (err_ == PF_Err_NONE)
        err_ = result;
    return result == A_Err(0);
}

// Ends the current step when any call so far has failed. The cast matters because a catch handler
// does no arithmetic conversion: the thrown type has to be int to reach the catch (int code) in
// Run.
void SmartRenderJob::ThrowIfFailed() const {
    if (err_ != PF_Err_NONE)
        throw static_cast<int>(err_);
}

// Runs the steps in order and lets no exception out to the caller. A throw skips the remaining
// steps, simulation included; cleanup is left to the destructor.
void SmartRenderJob::Run() {
    try {
        CheckoutWorlds();
        PrepareInstance();
        ReadOwnParameters();
        SetupFrame();
        ReadCamera();
        ReadLightsAndLayers();
        MakeRenderBundles();
        CacheNodeParameters();
        LinkEmitterLayers();
        CacheLayerTextures();
        Simulate();
    } catch (int code) {
        // A code thrown by ThrowIfFailed is already in err_; one thrown directly, as for an
        // unsupported format, enters it here.
        err_ = code;
    } catch (const particles::replica_budget_exceeded& e) {
        err_ = PF_Err_OUT_OF_MEMORY;
        // The exception carries the address of the node's record. Looking up the name works here
        // because the instance and its nodes stay alive until Teardown.
        const std::string name = NodeNameOf(e.record);
        ReportError(
            ((name.empty() ? std::string("a replica node ") : "replica node \"" + name + "\" ") + e.what())
                .c_str());
    } catch (const GR_EXCEPTION& e) {
        err_ =
            e.code == GR_EXCEPTION_MISSING_COMPANION_SUITE ? PF_Err_BAD_CALLBACK_PARAM : PF_Err_OUT_OF_MEMORY;
    } catch (...) {
        // Whatever else is thrown, a failed allocation included, is reported as lack of memory.
        err_ = PF_Err_OUT_OF_MEMORY;
    }
    // Cancelling wins over an error already recorded, so the host sees an interrupted frame. Other
    // nonzero results of the simulation yield to an earlier error, which is closer to the cause.
    if (simResult_ == kSimulationCancelled)
        err_ = PF_Interrupt_CANCEL;
    else if (simResult_ != 0 && err_ == PF_Err_NONE)
        err_ = simResult_; // a failure of the physics loops: the frame was not rendered
}

// Finds the node by comparing the address of its simulation record; nothing behind the given
// pointer is read. Gives an empty string without a tree or a match, and Run then words its message
// without a name.
std::string SmartRenderJob::NodeNameOf(const void* record) {
    if (TreeHouse* tree = instance_.Tree())
        for (BasicNodeData* node : tree->nodes)
            if (auto* controlled = dynamic_cast<NodeWithExternalControls*>(node))
                if (controlled->SimulationRecord() == record)
                    return controlled->NodeName();
    return {};
}

// The text goes in as an argument, not as the format, so a percent sign in a node's name is
// printed as it stands. Text longer than the host's buffer is cut and still terminated.
void SmartRenderJob::ReportError(const char* text) {
    // The host shows the effect's message with the render's error.
    std::snprintf(out_data_->return_msg, sizeof out_data_->return_msg, "%s", text);
}

// ---- 1: worlds and identification ----

void SmartRenderJob::CheckoutWorlds() {
    // Index 0 is the effect's input layer. Its world can come back null without an error, so the
    // code below and SetupFrame test it before use.
    Check(extra_->cb->checkout_layer_pixels(in_data_->effect_ref, 0, &inputWorld_));
    if (err_ == PF_Err_NONE)
        Check(extra_->cb->checkout_output(in_data_->effect_ref, &outputWorld_));
    if (err_ == PF_Err_NONE) {
        // The companion is told of the render's start once the effect and its layer have been
        // identified. A failure on the way is kept in err_ and raised by the ThrowIfFailed after
        // this block.
        GR_AE_EffectObj self(in_data_->pica_basicP);
        if (Check(self.GetCurrent(in_data_))) {
            GR_AE_EffectIdentifier& id = self.Identifier();
            if (Check(id.GetDeepIdentification(self.Effect(), id.layerH, in_data_->pica_basicP))) {
                QuorvaleSuiteHandler companion(in_data_->pica_basicP);
                companion->QRV_SmartRenderStart(&id);
            }
        }
    }
    ThrowIfFailed();
    // Without an output world nothing can be rendered.
    if (outputWorld_ == nullptr)
        throw static_cast<int>(kUnsupportedFormatError);
    // The input's format decides, with the output's as the substitute when there is no input
    // world. Testing the output first means that one of the two is present here.
    PF_PixelFormat format = PF_PixelFormat_INVALID;
    Check(suites_.WorldSuite2()->PF_GetPixelFormat(inputWorld_ != nullptr ? inputWorld_ : outputWorld_,
                                                   &format));
    ThrowIfFailed();
    keyInfo_.effect_ref = in_data_->effect_ref;
    keyInfo_.input_world = inputWorld_;
    keyInfo_.in_data = in_data_;
    keyInfo_.pixel_format = format;
    keyInfo_.pixel_kind = PixelKindOf(format);
    if (keyInfo_.pixel_kind == 0)
        throw static_cast<int>(kUnsupportedFormatError);
}

// ---- 2: effect state and parameters ----

void SmartRenderJob::PrepareInstance() {
    // Times are ticks over time_scale: 48 ticks at a scale of 24 give 2.0 seconds. A zero scale
    // gives 0, and times before zero are raised to 0, which keeps the cached spans from 0 to the
    // frame time the right way round.
    const A_u_long scale = in_data_->time_scale;
    frameTime_ = scale != 0 ? std::max(0.0f, static_cast<float>(static_cast<double>(in_data_->current_time) /
                                                                static_cast<double>(scale)))
                            : 0.0f;
    // The step can be zero or negative, as when the host renders backwards, so its magnitude
    // stands in when the local step isn't positive. The result is in ticks of time_scale and
    // becomes the frame rate's divisor in SetupFrame.
    frameDuration_ = in_data_->local_time_step > 0 ? in_data_->local_time_step
                                                   : static_cast<A_long>(std::labs(in_data_->time_step));
    RenderTiming timing;
    timing.frameDuration = frameDuration_;
    timing.timeScale = static_cast<std::int32_t>(scale);
    // Converts effect time 0, not the current time: the instance gets the composition time at
    // which the effect's own clock starts.
    Check(suites_.PFInterfaceSuite1()->AEGP_ConvertEffectToCompTime(in_data_->effect_ref, 0, scale,
                                                                    &timing.compTime));
    ThrowIfFailed();

    A_Err copyErr = A_Err(0);
    if (!instance_.Take(in_data_, timing, &copyErr))
        throw static_cast<int>(PF_Err_INTERNAL_STRUCT_DAMAGED); // the command names no live instance
    // Set before the copy's error is looked at: Take has succeeded by now, so Teardown has to call
    // Setdown even when copyErr ends the job here.
    prepared_ = true;
    Check(copyErr);
    ThrowIfFailed();
    // The control set uses the instance's data from here on, which is why Teardown shuts the
    // controls down before the instance.
    ownControls_->globalData = instance_.Data();
}

// Ties each parameter to the field it fills, without reading any values; GetAllValues and GetValue
// do the writing later through the stored addresses. The fields are members of the job or of
// simInfo_, so the addresses hold as long as the controls do.
void SmartRenderJob::BindOwnParameters() {
    SimRenderData& r = simInfo_.render_data;
    ExternalControls& c = *ownControls_;
    // The target is passed untyped, so the compiler can't check the pairing: the converter has to
    // write the field's own type, a float for ToFloat, one byte for ToByte, a 32-bit integer for
    // ToInt. The parameter's id is mapped to its index before linking.
    auto bind = [&c](A_long id, void* target, ExternalValueConverter converter) {
        c.AddAndLinkParam(target, converter, QuorvaleParamIndex(id));
    };
    // In the order of the frame record.
    bind(35, &quality_, ToInt);              // "Quality Settings:"
    bind(12, &r.motion_blur_on, ToByte);     // Motion Blur "On / Off"
    bind(15, &r.subframe_sample, ToByte);    // "Subframe Sample"
    bind(16, &r.samples_per_frame, ToFloat); // "Samples Per Frame"
    bind(13, &r.shutter_angle, ToFloat);     // "Shutter Angle"
    bind(14, &r.shutter_phase, ToFloat);     // "Shutter Phase"
    bind(17, &r.motion_blur_gain, ToFloat);  // "Gain"
    bind(41, &r.preview_on, ToByte);         // Preview "On / Off"
    bind(42, &r.particle_chance, ToFloat);   // "Particle chance"
    bind(kMainParamIdDrawHelpers, &r.draw_helpers, ToByte);
    bind(19, &r.shading, ToByte);           // "Shading"
    bind(80, &r.shadows_on, ToByte);        // Shadows "On / Off"
    bind(81, &r.shadow_threshold, ToFloat); // "Threshold"
    bind(83, &r.shadow_softness, ToFloat);  // "Softness"
    bind(23, &r.min_distance, ToFloat);     // "Min Distance"
    bind(24, &r.min_fade, ToFloat);         // "Min Fade"
    bind(25, &r.max_distance, ToFloat);     // "Max Distance"
    bind(26, &r.max_fade, ToFloat);         // "Max Fade"
    bind(8, &r.remap_time, ToFloat);        // "Time (Seconds)"
    bind(kMainParamIdTimeRemappingOn, &r.time_remapping_on, ToByte);
    bind(kMainParamIdSimulation, &r.simulation_mode, ToInt);
    bind(kMainParamIdGravity, &r.physics_gravity, ToFloat);
    bind(kMainParamIdWorldScale, &r.world_scale, ToFloat);
    bind(kMainParamIdAutoCache, &r.auto_cache, ToByte);
    bind(kMainParamIdSimulationQuality, &r.simulation_quality, ToInt);
    bind(kMainParamIdMarginThreshold, &r.margin_threshold, ToFloat);
    bind(kMainParamIdInvalidate, &r.hidden_value, ToFloat); // "Hidden"
    bind(21, &r.obstruction_layer, ToInt);                  // "Obstruction"
    bind(45, &r.zbuffer_layer, ToInt);                      // "Z buffer"
    bind(48, &r.z_map_black, ToFloat);                      // "Z map to black"
    bind(49, &r.z_map_white, ToFloat);                      // "Z map to white"
    bind(56, &r.render_output, ToInt);                      // "Render Output:"
    bind(58, &r.ao_radius, ToFloat);                        // "Radius"
    bind(59, &r.ao_intensity, ToFloat);                     // "Intensity"
    bind(60, &r.ao_gamma, ToFloat);                         // "Gamma"
    bind(75, &r.ao_on, ToByte);                             // Ambient Occlusion "On / Off"
    bind(73, &r.ao_blur, ToByte);                           // "AO Blur"
    bind(65, &r.environment_layer, ToInt);                  // "Environment Layer"
    bind(68, &r.environment_colour, ToARGB);                // "Color"
    bind(70, &r.environment_orient[0], ToFloat);            // "Orient X"
    bind(71, &r.environment_orient[1], ToFloat);            // "Orient Y"
    bind(72, &r.environment_orient[2], ToFloat);            // "Orient Z"
    bind(67, &r.lights_mix, ToFloat);                       // "Mix Lights Shading"
    bind(47, &cacheParams_, ToByte);                        // "Cache Params"
    // Read on their own: the expression value twice, the cache folder as a reference.
    linkLayersParam_ = c.AddParam(kMainParamLinkLayersExpression);
    // The frame record keeps the parameter itself instead of a value, so it may be used only while
    // ownControls_ exists.
    r.cache_folder = c.AddParam(kMainParamCacheFolder);
}

// Binding comes first, then mass access, then the read at the frame time, which fills the linked
// fields. The values derived below rely on that read.
void SmartRenderJob::ReadOwnParameters() {
    SimRenderData& r = simInfo_.render_data;
    BindOwnParameters();
    QuorvaleGlobalData* data = instance_.Data();
    Check(ownControls_->SetupMassAccess());
    ThrowIfFailed();
    ownControls_->GetAllValues(frameTime_);
    if (linkLayersParam_ != nullptr) {
        // The first number has to be stored before the parameter is read again at time 0, since
        // both reads land in the same object.
        r.layer_link_value = linkLayersParam_->Number();
        linkLayersParam_->GetValue(0.0f, data);
        r.layer_link_value_at_0 = linkLayersParam_->Number();
    }

    textureLimit_ = kTextureLimit;
    // True when time remapping and motion blur are off, parameter caching is on and time steps
    // forward. CacheNodeParameters then uses the varying cache; any one of the other states sends
    // it to the non-varying one.
    varyCache_ =
        !(r.time_remapping_on != 0 || r.motion_blur_on != 0 || cacheParams_ == 0 || in_data_->time_step <= 0);
    // Popup choices 1, 2, 3 and 4 give 1, 2, 4 and 8 samples; a value outside that range gets 2,
    // like choice 2.
    r.quality_samples = quality_ == 4 ? 8 : quality_ == 3 ? 4 : quality_ == 1 ? 1 : 2;
    // These two are fixed for this render path and aren't linked to a parameter.
    r.renderer_mode = 2;
    r.environment_intensity = 100.0f;
}

// Prepares the output's background, derives sizes and timing, caches the own parameters and picks
// the world the simulation draws into. It needs the worlds, frameTime_ and the parameter values,
// and the camera step needs the composition it finds.
void SmartRenderJob::SetupFrame() {
    SimRenderData& r = simInfo_.render_data;
    AEGP_LayerFlags flags = 0;
    Check(suites_.PFInterfaceSuite1()->AEGP_GetEffectLayer(in_data_->effect_ref, &layer_));
    if (err_ == PF_Err_NONE)
        Check(suites_.LayerSuite5()->AEGP_GetLayerFlags(layer_, &flags));
    ThrowIfFailed();
    // An adjustment layer works on what lies below; any other layer starts from transparent black.
    if (inputWorld_ != nullptr && (flags & AEGP_LayerFlag_ADJUSTMENT_LAYER) != 0)
        Check(in_data_->utils->copy(in_data_->effect_ref, inputWorld_, outputWorld_, nullptr, nullptr));
    else
        Check(in_data_->utils->fill(in_data_->effect_ref, nullptr, nullptr, outputWorld_));

    AEGP_ItemH compItem = nullptr;
    A_long compWidth = 0, compHeight = 0;
    A_Time compDuration{0, 1};
    if (err_ == PF_Err_NONE)
        Check(suites_.LayerSuite5()->AEGP_GetLayerParentComp(layer_, &comp_));
    if (err_ == PF_Err_NONE)
        Check(suites_.CompSuite14()->AEGP_GetItemFromComp(comp_, &compItem));
    if (err_ == PF_Err_NONE)
        Check(suites_.ItemSuite7()->AEGP_GetItemDimensions(compItem, &compWidth, &compHeight));
    if (err_ == PF_Err_NONE)
        Check(suites_.ItemSuite7()->AEGP_GetItemDuration(compItem, &compDuration));
    ThrowIfFailed();
    simInfo_.comp_width = static_cast<float>(compWidth);
    simInfo_.comp_height = static_cast<float>(compHeight);
    r.comp_aspect = compHeight != 0 ? static_cast<float>(compWidth) / static_cast<float>(compHeight) : 1.0f;
    // A duration is a value over a scale, so 250 over 25 gives 10 seconds; a zero scale gives 0
    // instead of a division by zero.
    r.comp_duration = compDuration.scale != 0 ? static_cast<float>(static_cast<double>(compDuration.value) /
                                                                   static_cast<double>(compDuration.scale))
                                              : 0.0f;
    r.current_time = in_data_->current_time;
    r.local_time_step = in_data_->local_time_step;
    r.time = frameTime_;
    // Ticks per second over ticks per frame: 30000 / 1001 gives about 29.97.
    r.frame_rate = frameDuration_ > 0 ? static_cast<float>(static_cast<double>(in_data_->time_scale) /
                                                           static_cast<double>(frameDuration_))
                                      : 0.0f; // the simulation cancels a frame without a rate
    r.out_width = outputWorld_->width;
    r.out_height = outputWorld_->height;

    // Motion blur samples the shutter from its phase on; the frame's own time stays unshifted.
    simulationTime_ = frameTime_;
    // The phase is an angle in which 360 degrees span one frame. At 25 frames per second a phase
    // of -90 shifts the simulation by -90 / 360 / 25 = -0.01 seconds. Testing the rate first
    // avoids dividing by zero.
    if (r.motion_blur_on != 0 && r.frame_rate > 0.0f)
        simulationTime_ = frameTime_ + r.shutter_phase / 360.0f / r.frame_rate;

    r.key_info = keyInfo_;
    // Covers the span from time 0 to this frame at one sample per frame, so frame_rate has to be
    // set before this call.
    ownControls_->CacheAllValues(0.0f, frameTime_, r.frame_rate);
    // The cache holds the span's samples; the frame record keeps the values at the frame time itself.
    QuorvaleGlobalData* data = instance_.Data();
    for (std::size_t i = 0; i < ownControls_->ParamCount(); ++i) {
        ExternalParam* p = ownControls_->Param(i);
        // These two were added without a target field, so there is nothing of theirs to restore in
        // the frame record.
        if (p != linkLayersParam_ && p != r.cache_folder)
            p->GetValue(frameTime_, data, false);
    }

    // Output target.
    r.out_data = outputWorld_->data;
    r.out_rowbytes = outputWorld_->rowbytes;
    r.out_world = outputWorld_;
    r.out_bits = keyInfo_.pixel_kind == 1 ? 8 : keyInfo_.pixel_kind == 2 ? 16 : 32;
    // The ratio of the two downsampling factors times the pixel aspect. Half resolution across,
    // full resolution down and square pixels give 0.5 / 1 * 1 = 0.5.
    const double stretch =
        Ratio(in_data_->downsample_x) / Ratio(in_data_->downsample_y) * Ratio(in_data_->pixel_aspect_ratio);
    r.stretch_factor = static_cast<float>(stretch);
    r.stretched = 0;
    // A ratio within a millionth of 1 draws straight into the output. A ratio that isn't finite,
    // as from a zero vertical factor, is ignored too.
    if (std::isfinite(stretch) && std::fabs(stretch - 1.0) >= 1e-6) {
        const double wide = std::trunc(static_cast<double>(outputWorld_->width) * stretch);
        // Clamping keeps the buffer at least one column wide and the cast within range. An output
        // 1920 wide with a stretch of 0.5 gets a buffer 960 wide, at unchanged height.
        const std::int32_t width = static_cast<std::int32_t>(std::clamp(wide, 1.0, 1.0e6));
        stretchBuffer_.Create(in_data_->pica_basicP, width, outputWorld_->height, keyInfo_.pixel_kind);
        stretchBuffer_.CleanBuffer();
        // From here on the frame record points at the buffer instead of the host's output, and its
        // width, row size and world have to change together. Simulate copies the result into the
        // real output at the end, guided by the stretched flag.
        r.out_data = stretchBuffer_.world.data;
        r.out_rowbytes = stretchBuffer_.world.rowbytes;
        r.out_world = &stretchBuffer_.world;
        r.out_width = width;
        r.stretched = 1;
    }
}

// ---- 3: camera ----

void SmartRenderJob::ReadCamera() {
    SimRenderData& r = simInfo_.render_data;
    A_Time compTime{0, 1};
    AEGP_LayerH camera = nullptr;
    Check(suites_.PFInterfaceSuite1()->AEGP_ConvertEffectToCompTime(
        in_data_->effect_ref, in_data_->current_time, in_data_->time_scale, &compTime));
    if (err_ == PF_Err_NONE)
        Check(suites_.PFInterfaceSuite1()->AEGP_GetEffectCamera(in_data_->effect_ref, &compTime, &camera));
    ThrowIfFailed();
    // The lens values start from zero so that the default camera, which returns early, leaves no
    // depth of field or blur behind.
    r.depth_of_field = 0;
    r.aperture = r.focus_distance = r.film_size = r.blur_level = 0.0f;
    r.focal_length = 0.0;
    r.camera_matrices.clear();

    if (camera == nullptr) {
        // The composition's default camera.
        const double w = simInfo_.comp_width, h = simInfo_.comp_height;
        A_FpLong d = 0;
        Check(suites_.CameraSuite2()->AEGP_GetDefaultCameraDistanceToImagePlane(comp_, &d));
        ThrowIfFailed();
        r.fov = static_cast<float>(CalcFov(d, h));
        r.camera_distance = static_cast<float>(d);
        r.plane_height = static_cast<float>(h);
        r.plane_width = static_cast<float>(w);
        r.camera_matrix = kIdentityMatrix4;
        // The fourth row holds the translation. The camera sits over the composition's centre,
        // pulled back by d, so the plane z = 0 lies at the image plane's distance: a 1920 by 1080
        // composition gives (960, 540, -d).
        r.camera_matrix.mat[3][0] = w / 2;
        r.camera_matrix.mat[3][1] = h / 2;
        r.camera_matrix.mat[3][2] = -d;
        // Even without motion blur the list holds one matrix, the one for the frame itself.
        r.camera_matrices.push_back(r.camera_matrix);
        r.camera.type = 0;
        CopyName(r.camera.name, "default", "");
        r.camera_layer = 0;
        return;
    }

    A_Matrix4 matrix = kIdentityMatrix4;
    A_FpLong distance = 0;
    A_short planeWidth = 0, planeHeight = 0;
    PF_ProgPtr effect = in_data_->effect_ref;
    AEGP_PFInterfaceSuite1* pf = suites_.PFInterfaceSuite1();
    Check(pf->AEGP_GetEffectCameraMatrix(effect, &compTime, &matrix, &distance, &planeWidth, &planeHeight));
    ThrowIfFailed();
    r.camera_matrix = matrix;
    r.camera_matrices.push_back(matrix);
    const float samples = r.samples_per_frame;
    // A NaN sample count fails the test and an infinite one would keep the loop below from ending.
    // One sample or fewer needs no more than the matrix already stored.
    if (r.motion_blur_on != 0 && std::isfinite(samples) && samples > 1.0f) {
        // The shutter's span on the composition time's scale, cut into the samples.
        const double duration = in_data_->time_scale != 0
                                    ? static_cast<double>(frameDuration_) * compTime.scale /
                                          static_cast<double>(in_data_->time_scale)
                                    : 0.0;
        // With 1000 ticks per frame, an angle of 180 and 5 samples, the step is 1000 * 180 / 360 /
        // 5 = 100 ticks. The loop starts at 1 because the matrix at offset 0 is already in the
        // list, so it adds offsets 100 to 400 and the list ends with 5.
        const double step = duration * r.shutter_angle / 360.0 / samples;
        for (int j = 1; j < samples && err_ == PF_Err_NONE; ++j) {
            A_Time t = compTime;
            t.value = static_cast<A_long>(std::trunc(static_cast<double>(compTime.value) + j * step));
            A_Matrix4 sample = kIdentityMatrix4;
            A_FpLong sampleDistance = 0;
            A_short w = 0, h = 0;
            if (Check(pf->AEGP_GetEffectCameraMatrix(effect, &t, &sample, &sampleDistance, &w, &h)))
                r.camera_matrices.push_back(sample);
        }
        ThrowIfFailed();
    }
    const double w = planeWidth, h = planeHeight;
    r.fov = static_cast<float>(CalcFov(distance, h));
    r.camera_distance = static_cast<float>(distance);
    r.plane_height = static_cast<float>(h);
    r.plane_width = static_cast<float>(w);

    // The film size, made vertical.
    AEGP_FilmSizeUnits units = AEGP_FilmSizeUnits_NONE;
    A_FpLong film = 0;
    Check(suites_.CameraSuite2()->AEGP_GetCameraFilmSize(camera, &units, &film));
    // The field of view is taken over the plane's height, so the film size has to be vertical as
    // well. On a plane of 1600 by 1200 a diagonal size of 50 becomes 50 * 1200 / 2000 = 30, and a
    // horizontal 36 becomes 27. Other units pass unchanged.
    if (units == AEGP_FilmSizeUnits_DIAGONAL && (w != 0 || h != 0))
        film = film * h / std::sqrt(w * w + h * h);
    else if (units == AEGP_FilmSizeUnits_HORIZONTAL && w != 0)
        film = film * h / w;
    r.film_size = static_cast<float>(film);

    // Reads a one-dimensional stream of the camera at the composition time. After a failure it
    // returns 0 without asking the host again, so the calls below can follow each other unchecked;
    // ThrowIfFailed at the end of the method discards such zeros.
    auto stream = [&](AEGP_LayerStream which) -> double {
        AEGP_StreamVal2 value;
        std::memset(&value, 0, sizeof value);
        AEGP_StreamType type = AEGP_StreamType_NO_DATA;
        if (err_ != PF_Err_NONE || !Check(suites_.StreamSuite7()->AEGP_GetLayerStreamValue(
                                       camera, which, AEGP_LTimeMode_CompTime, &compTime, 0, &value, &type)))
            return 0.0;
        return value.one_d;
    };
    r.aperture = static_cast<float>(stream(AEGP_LayerStream_APERTURE));
    r.focus_distance = static_cast<float>(stream(AEGP_LayerStream_FOCUS_DISTANCE));
    r.depth_of_field = stream(AEGP_LayerStream_DEPTH_OF_FIELD) != 0.0 ? 1 : 0;
    // The stream is a percentage, and the blur shrinks with the horizontal resolution: 100 percent
    // at half resolution gives 0.5.
    r.blur_level =
        static_cast<float>(stream(AEGP_LayerStream_BLUR_LEVEL) * Ratio(in_data_->downsample_x) / 100.0);
    // The pinhole relation, with the angle in radians: a film size of 24 and a right-angled view
    // give 24 / (2 * 1) = 12. A zero tangent gives 0 instead of a division by zero.
    const double halfTan = std::tan(r.fov / 2.0);
    r.focal_length = halfTan != 0.0 ? r.film_size / (2.0 * halfTan) : 0.0;

    AEGP_CameraType type = AEGP_CameraType_PERSPECTIVE;
    if (err_ == PF_Err_NONE)
        Check(suites_.CameraSuite2()->AEGP_GetCameraType(camera, &type));
    r.camera.type = static_cast<std::int32_t>(type);
    A_char layerName[256] = {}, sourceName[256] = {};
    if (err_ == PF_Err_NONE)
        Check(suites_.LayerSuite5()->AEGP_GetLayerName(camera, layerName, sourceName));
    CopyName(r.camera.name, layerName, sourceName);
    r.camera_layer = 1;
    ThrowIfFailed();
}

// ---- 4: lights and layers ----

ExternalControlsLayer* SmartRenderJob::NewLayerLink(std::vector<std::unique_ptr<ExternalControlsLayer>>& list,
                                                    std::int32_t layerID) {
    // The list owns the link through a unique_ptr, so the returned pointer stays good when the
    // list grows and ends when Teardown clears it. The caller still has to add its parameters and
    // call SetupMassAccess.
    list.push_back(std::make_unique<ExternalControlsLayer>());
    ExternalControlsLayer* link = list.back().get();
    link->globalData = instance_.Data();
    link->layerIDWanted = layerID;
    return link;
}

void SmartRenderJob::ReadLightsAndLayers() {
    SimRenderData& r = simInfo_.render_data;
    const A_Time now{0, 0}; // a zero scale: the effect's current time
    Check(GetLightData(in_data_, r.lights, now));
    ThrowIfFailed();
    // One link per light, in the order of r.lights. LinkEmitterLayers relies on that order when it
    // builds lists that are indexed by light.
    for (const Quorvale_Light& light : r.lights) {
        ExternalControlsLayer* link = NewLayerLink(lightLinks_, light.layer_id);
        link->AddParam(kLightIntensityStream);
        link->AddParam(kLightConeAngleStream);
        link->AddParam(kLightColourStream);
        link->AddParam(kLightPointOfInterestStream);
        // The matrix has no stream number of its own; LinkEmitterLayers finds it with
        // FindParam(-1).
        link->AddMatrixParam();
        Check(link->SetupMassAccess());
        // A light is read at the exact times the simulation asks for.
        link->TrackLiveValues();
    }
    ThrowIfFailed();

    Check(GetLayerGenericData(in_data_, r.layers, now));
    ThrowIfFailed();
    r.host_layers_read = 1;
    // A plain layer needs its matrix alone, and its link goes into a list apart from the lights so
    // that it doesn't disturb their order.
    for (const Quorvale_Layer_generic& generic : r.layers) {
        ExternalControlsLayer* link = NewLayerLink(layerLinks_, generic.layer_id);
        link->AddMatrixParam();
        Check(link->SetupMassAccess());
    }
    ThrowIfFailed();

    if (r.obstruction_layer != 0) {
        // A layer id of 0 means none was picked. The id is written into the record first because
        // the call that fills the record looks the layer up by it.
        r.obstruction_record.layer_id = r.obstruction_layer;
        Check(GetLayerGenericDataById(in_data_, r.obstruction_record));
    }
    if (r.zbuffer_layer != 0 && err_ == PF_Err_NONE) {
        r.zbuffer_record.layer_id = r.zbuffer_layer;
        Check(GetLayerGenericDataById(in_data_, r.zbuffer_record));
    }
    ThrowIfFailed();
}

// ---- 5: render bundles ----

void SmartRenderJob::MakeRenderBundles() {
    // Sets up every node of the tree, including those that aren't enabled; Teardown runs the
    // matching cleanup over the same list.
    TreeHouse* tree = instance_.Tree();
    if (tree == nullptr)
        return;
    for (BasicNodeData* node : tree->nodes) {
        node->SimulationSetup();
        auto* controlled = dynamic_cast<NodeWithExternalControls*>(node);
        SimParentData* record = controlled != nullptr ? controlled->SimulationRecord() : nullptr;
        std::uint8_t helpers = 0, selected = 0;
        // The flags reach the record when the node has one and BoxFlags knows its uid; otherwise
        // the record keeps its own values.
        if (record != nullptr && instance_.BoxFlags(node->uid, helpers, selected)) {
            record->showHelpers = helpers;
            record->selected = selected;
        }
    }

    BundleData bundles;
    // Runs after the loop so that each node has been set up before it is grouped. The local
    // bundles are a stepping stone: simInfo_ receives the render bundles that CacheLayerTextures
    // walks through later.
    BundlizeNodes(tree, &bundles);
    // In bundle order, each auxiliary emitter's render bundle with the render bundle that feeds it.
    ConvertBundlesToRenderBundles(bundles, simInfo_);
}

// ---- 6: node parameter caches ----

void SmartRenderJob::CacheNodeParameters() {
    // Caches the parameters of each enabled node from time 0 to the frame time, and collects the
    // emitters for LinkEmitterLayers. An emitter that is switched off gets neither a cache nor a
    // layer or light link.
    TreeHouse* tree = instance_.Tree();
    if (tree == nullptr)
        return;
    const float rate = simInfo_.render_data.frame_rate;
    for (BasicNodeData* node : tree->nodes) {
        if (!node->enabled)
            continue;
        if (varyCache_)
            node->SimulationParamsCache(0.0f, frameTime_, rate);
        else
            node->SimulationParamsCacheNonVary(0.0f, frameTime_, rate);
        // The type code is compared first, so the dynamic_cast runs for emitter nodes alone.
        if (node->typeCode == EmitterNode::kTypeCode)
            if (auto* emitter = dynamic_cast<EmitterNode*>(node))
                emitters_.push_back(emitter);
    }
}

// ---- 7: emitter layers and light lists ----

void SmartRenderJob::LinkEmitterLayers() {
    // Gives each collected emitter the motion of its layer and the parameters of every light. It
    // works on pointers into the links, so those have to outlive the simulation; they are cleared
    // in Teardown.
    SimRenderData& r = simInfo_.render_data;
    QuorvaleGlobalData* data = instance_.Data();
    for (EmitterNode* emitter : emitters_) {
        SimEmitterData& record = emitter->emitterRecord;
        ExternalControls& controls = emitter->externalControls;
        std::int32_t type = 0, layerID = 0;
        if (ExternalParam* p = controls.FindParam(kEmitterTypeParam)) {
            // Type and layer choice are read at time 0, so one value of each holds for the whole
            // span.
            p->GetValue(0.0f, data);
            type = p->Popup();
        }
        if (ExternalParam* p = controls.FindParam(kEmitterLayerParam)) {
            p->GetValue(0.0f, data);
            layerID = p->LayerID();
        }
        if (layerID != 0) {
            ExternalControlsLayer* link = NewLayerLink(emitterLayerLinks_, layerID);
            ExternalParam* matrix = link->AddMatrixParam();
            Check(link->SetupMassAccess());
            ThrowIfFailed();
            float end = frameTime_, rate = r.frame_rate;
            if (type == kEmitterTypeSpline || type == kEmitterTypeShape) {
                // A path emitter keeps its layer's motion up to the shape's out time, finely sampled.
                end = 0.0f;
                if (ExternalParam* p = controls.FindParam(kEmitterShapeOutTimeParam)) {
                    p->GetValue(0.0f, data);
                    end = p->Number();
                }
                // Ten samples per frame: at 25 frames per second the layer's matrix is stored 250
                // times per second.
                rate = 10.0f * r.frame_rate;
            }
            link->CacheAllValues(0.0f, end, rate);
            // The record points at the matrix inside the link, while the in point and source size
            // are copied out of it. They are read after SetupMassAccess has succeeded.
            record.layerMatrix = matrix;
            record.layerInPoint = link->inPoint;
            record.layerSourceWidth = static_cast<float>(link->sourceWidth);
            record.layerSourceHeight = static_cast<float>(link->sourceHeight);
        }
        // Set for 0 as well, so a record that had a layer before doesn't go on naming it.
        record.layerID = layerID;

        // The record belongs to the node and is filled by push_back, so without the clearing old
        // entries would stay in front of the new ones. Position i means the same light in all five
        // lists.
        record.lightIntensities.clear();
        record.lightConeAngles.clear();
        record.lightColours.clear();
        record.lightPositions.clear();
        record.lightMatrices.clear();
        for (const std::unique_ptr<ExternalControlsLayer>& link : lightLinks_) {
            record.lightIntensities.push_back(link->FindParam(kLightIntensityStream));
            record.lightConeAngles.push_back(link->FindParam(kLightConeAngleStream));
            SimParamARGB colour;
            colour.param = link->FindParam(kLightColourStream);
            record.lightColours.push_back(colour);
            SimParamPos3DJoined position;
            position.param = link->FindParam(kLightPointOfInterestStream);
            record.lightPositions.push_back(position);
            SimParamMatrix matrix;
            matrix.param = link->FindParam(-1);
            record.lightMatrices.push_back(matrix);
            // Overwritten on each pass, so it ends as the matrix of the last light; without lights
            // the field isn't touched.
            record.lastLightMatrix = matrix.param;
        }
    }
    // The frame record gets the same matrices in the same order, for use without going through an
    // emitter.
    r.light_matrices.clear();
    for (const std::unique_ptr<ExternalControlsLayer>& link : lightLinks_)
        r.light_matrices.push_back(link->FindParam(-1));
}

// ---- 8: layer textures ----

void SmartRenderJob::CacheLayerTextures() {
    SimRenderData& r = simInfo_.render_data;
    QuorvaleGlobalData* data = instance_.Data();
    r.layer_texture_caches.clear();
    // Entries are referred to by their position in the list, which grows.
    auto cache = [&](ExternalParam* param, MemManagedVector<std::int32_t>& indices,
                     MemManagedVector<std::int32_t>& counts) -> std::int32_t {
        // Once an error is recorded, the remaining calls return -1 at once, so no further textures
        // are loaded for a frame that will fail.
        if (param == nullptr || err_ != PF_Err_NONE)
            return -1;
        param->GetValue(0.0f, data);
        const std::int32_t layerID = param->LayerID();
        if (layerID == 0)
            return -1;
        TextureCacheData entry;
        // The entry joins the list even if this call fails, so that Teardown can release the
        // worlds it got before the failure.
        const A_Err err = cacheLayerIdTextureNew(keyInfo_, layerID, entry, 0.0f, r.frame_rate, textureLimit_);
        if (err_ == PF_Err_NONE)
            err_ = err;
        const auto at = static_cast<std::int32_t>(r.layer_texture_caches.size());
        // The count has to be taken before the entry is moved into the list, since a moved-from
        // entry can't be relied on for its times.
        counts.push_back(static_cast<std::int32_t>(entry.times.size()));
        r.layer_texture_caches.push_back(std::move(entry));
        // Indices and counts grow together, one pair per texture. With three entries already in
        // the list the new one gets index 3. There is no search for a layer already listed, so two
        // particles with the same layer get two entries.
        indices.push_back(at);
        return at;
    };
    for (const std::unique_ptr<SimBundle>& bundle : simInfo_.bundles) {
        SimParticleData* particle = bundle->particle;
        if (particle == nullptr)
            continue;
        // The particle's lists are filled anew for this frame; positions from an earlier list
        // would point into a cache that no longer exists.
        particle->textureIndices.clear();
        particle->darkSideTextureIndices.clear();
        particle->textureFrameCounts.clear();
        particle->darkSideFrameCounts.clear();
        cache(particle->textureLayer, particle->textureIndices, particle->textureFrameCounts);
        const std::int32_t darkSide = cache(particle->textureDarkSideLayer, particle->darkSideTextureIndices,
                                            particle->darkSideFrameCounts);
        if (darkSide >= 0)
            bundle->textures.push_back(darkSide);
    }
    ThrowIfFailed();
}

// ---- 9: simulation ----

void SmartRenderJob::Simulate() {
    // Carries the instance's state into the frame record, sets the replica cap and runs the
    // simulation. An exception from it goes to Run and skips the storing and copying below.
    SimRenderData& r = simInfo_.render_data;
    r.last_particle_count = instance_.lastParticleCount;
    r.studio_model = instance_.studioModelChoice;
    r.graph_state = instance_.graphState;
    r.sequence_cache = instance_.sequenceCache;
    // The replicas' cap, from the host's render memory budget.
    auto budget = std::make_shared<particles::replica_budget>();
    A_u_longlong bytes = 0;
    {
        // The inner scope ends the use of the companion suite before the simulation starts.
        QuorvaleSuiteHandler companion(in_data_->pica_basicP);
        // The default budget applies when the companion lacks this function, when the call fails
        // or when it answers 0. The pointer is tested first because the conditions are evaluated
        // from left to right.
        if (companion->QRV_GetRenderMemoryBudget == nullptr ||
            companion->QRV_GetRenderMemoryBudget(&bytes) != 0 || bytes == 0)
            bytes = particles::kDefaultReplicaMemory;
    }
    budget->memory = bytes;
    // The cap follows from the budget and the size of one particle record, so a larger
    // particle_info changes it without an edit here.
    budget->cap = particles::replica_cap(bytes, sizeof(particle_info));
    r.replica_budget = std::move(budget);
    // Uses the time shifted by the shutter phase, while the frame record's own time stays at
    // frameTime_.
    if (err_ == PF_Err_NONE)
        simResult_ = GetSimulationStateForTime(simInfo_, simulationTime_);
    // The simulation works on the record's copies of these two, so they are stored for the session
    // here, also when it returned a nonzero result.
    RenderInstanceCopy::StoreSessionCounts(in_data_, r.last_particle_count, r.studio_model);
    // Scales the buffer onto the host's world: null rectangles mean both worlds in full, so a
    // buffer 960 wide fills an output 1920 wide again.
    if (r.stretched != 0 && err_ == PF_Err_NONE)
        Check(suites_.WorldTransformSuite1()->copy_hq(in_data_->effect_ref, &stretchBuffer_.world,
                                                      outputWorld_, nullptr, nullptr));
}

// ---- Teardown ----

void SmartRenderJob::Teardown() noexcept {
    // Called from the destructor, where an escaping exception would end the process. Each part
    // tests for what it needs, so the method also works after a Run that stopped early.
    try {
        for (auto* list : {&lightLinks_, &layerLinks_, &emitterLayerLinks_}) {
            // The links give up their access before the list destroys them.
            for (const std::unique_ptr<ExternalControlsLayer>& link : *list)
                link->SetdownMassAccess();
            list->clear();
        }
        // The nodes belong to the instance's tree, so they are cleaned up before Setdown below.
        if (TreeHouse* tree = instance_.Tree())
            for (BasicNodeData* node : tree->nodes)
                node->SimulationCleanup();
        // Check only records the result, so one failed release doesn't keep the other entries from
        // being released.
        for (TextureCacheData& entry : simInfo_.render_data.layer_texture_caches)
            Check(ReleaseOwnedTextureWorlds(keyInfo_, entry));
        if (ownControls_ != nullptr) {
            ownControls_->SetdownMassAccess();
            ownControls_->ClearCacheAll();
        }
        // Pairs with a successful Take; without one there is no instance to hand back.
        if (prepared_)
            instance_.Setdown();
    } catch (...) {
        // Nothing of the teardown reaches the host.
    }
    // These lines stand outside the try block, so the containers are emptied even when something
    // above threw.
    emitters_.clear();
    simInfo_.bundles.clear();
    simInfo_.model_bundles.clear();
    simInfo_.material_bundles.clear();
    ownControls_.reset();
}
