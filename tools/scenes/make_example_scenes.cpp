// make_example_scenes: writes the example projects. For each scene it makes a composition with one
// solid, applies the main effect (the scene builder's own build of it, which saves projects under the
// main effect's match name), has the effect lay out the graph emitter -> Forces -> particle (and a
// shading node when the scene has one) as the editor does, adds the scene's lights, camera and
// texture layers, sets the controls effects' parameters through the host layer and saves the project.
#include "Quorvale_controls_airforce/params/AirForceControlsParamRows.h"
#include "Quorvale_controls_emitter/params/EmitterControlsParamRows.h"
#include "Quorvale_controls_particle/params/ParticleControlsParamRows.h"
#include "host/src/host.h"
#include "tools/scenes/scene_request.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

const char* kUsage =
    "usage: make_example_scenes OUT_DIR [--scene NAME] [--size W,H] [--particles N] [--plugins DIR]\n"
    "                           [--standins DIR|none]\n"
    "\n"
    "Writes OUT_DIR/NAME.json for every example scene (or the one named): fountain, reference,\n"
    "reference_plane, drift, bloom, quads, object, spline, focus, models, torus_model, text_model.\n"
    "Files a scene uses (a texture, a model) are written beside it.\n"
    "  --size W,H       composition and solid size (default 640,360); positions, speeds, sizes and\n"
    "                   forces scale with the height.\n"
    "  --particles N    the emission rate becomes N / life, so about N particles live once the\n"
    "                   first particles die.\n"
    "  --plugins DIR    the scene builder's plug-in folder (default ../scene-plugins beside the binary).\n"
    "  --standins DIR   the host layer's stand-in controls effects, which shading, model and\n"
    "                   material nodes need\n"
    "                   (default $QUORVALE_STANDIN_DIR, else ../standins beside the binary).\n";

constexpr const char* kMainMatch = "KM Quorvale_effect_0_6";
constexpr const char* kEmitterMatch = "KM_Qorvle_cntrls_emitter_1";
constexpr const char* kForcesMatch = "KM_Qorvle_cntrls_air_1";
constexpr const char* kParticleMatch = "KM_Qorvle_cntrls_particle_1";
constexpr const char* kShadingMatch = "KM_Qorvle_cntrls_lights_1";
constexpr const char* kModelMatch = "KM_Qorvle_cntrls_model_1";
constexpr const char* kMaterialMatch = "KM_Qorvle_cntrls_material_1";

struct CliError {
    std::string line;
    int code;
};

[[noreturn]] void fail(const std::string& what, const std::string& why, int code = 1) {
    throw CliError{what + ": " + why, code};
}

enum class Node { main, emitter, forces, particle, shading, model, material };

// How a number follows the composition size: as it is, a fraction of the width or height (origins),
// or pixels at a height of 360 (speeds, sizes, accelerations).
enum class Unit { plain, width, height, pixels };

// What a parameter's value is: numbers, a text (a name filter), a layer of the composition named by
// the text, or a file of the examples folder named by the text (copied beside the project, which
// names the copy).
enum class Kind { number, text, layer, file };

// One controls parameter: its node, index and name (checked against the effect), and its value.
struct Setting {
    Node node;
    int index;
    const char* name;
    std::vector<double> value; // 1D: one number; point: x, y; colour: A, R, G, B in 0..1
    Unit unit = Unit::plain;
    Unit unit_y = Unit::plain; // the second number of a point
    Kind kind = Kind::number;
    const char* text = nullptr;
};

Setting textSetting(Node node, int index, const char* name, Kind kind, const char* text) {
    return {node, index, name, {}, Unit::plain, Unit::plain, kind, text};
}

// A graph parameter: line graph points (x, y) or gradient entries (position, R, G, B, A).
struct Graph {
    Node node;
    int index;
    const char* name;
    SceneRequestOp kind;
    std::vector<std::vector<float>> points;
};

// A place in the composition: x and y fractions of its width and height, z pixels at a height of 360.
struct Place {
    double x, y, z;
};

// A light or camera stream (AEGP_LayerStream_*): colours A, R, G, B in 0..1.
struct LayerStream {
    A_long selector;
    std::vector<double> value;
    Unit unit = Unit::plain;
};

// A texture the builder draws: a square of `side` pixels, a checker of `cells` x `cells` in two
// colours inside a frame of `frame` pixels of the first colour (A, R, G, B in 0..1).
struct Texture {
    int side = 64, cells = 4, frame = 6;
    std::array<double, 4> first{}, second{};
};

enum class LayerKind { spot, point, ambient, camera, texture, text };

// A layer beside the particles' solid. Lights and cameras sit at `place` looking at `aim` (the
// camera keeps its default place when it has none); a texture layer is a footage layer of a picture
// the builder writes beside the project, and a text layer holds `text` at `text_size` pixels at a
// height of 360, both switched off so that only particles or models show them.
struct SceneLayer {
    LayerKind kind;
    const char* name;
    std::optional<Place> place = std::nullopt;
    std::optional<Place> aim = std::nullopt;
    std::vector<LayerStream> streams = {};
    Texture texture = {};
    const char* text = nullptr;
    double text_size = 0;
};

struct Scene {
    const char* name;
    std::array<double, 4> background; // the composition's, A, R, G, B
    double duration;                  // seconds, at 25 frames a second
    double life;                      // the particles' life, for --particles
    std::vector<Setting> settings;
    std::vector<Graph> graphs;
    std::vector<SceneLayer> layers = {};
    bool shading = false; // a shading node after the particle node lights the particles
    // Another graph than the chain: the node classes (NUL-separated, ended by an empty name) and
    // the links between them, each from a node's output to another's input.
    const char* classes = nullptr;
    std::vector<std::array<int, 2>> links = {};
};

// Main effect, emitter, Forces, particle and shading parameter indices of the effects and stand-ins;
// the controls builds' indices by their rows' names.
namespace main_effect {
constexpr int kQuality = 15, kOcclusion = 33, kOcclusionBlur = 37, kShadows = 48, kShading = 52,
              kDepthOfField = 53;
}
namespace emitter {
constexpr int kType = kEmitterParamType;
constexpr int kEmitting = kEmitterParamEmitting;
constexpr int kLightFilter = kEmitterParamStartingWith;
constexpr int kRate = kEmitterParamParticlesPerSecond;
constexpr int kOrigin = kEmitterParamOriginXY;
constexpr int kSpeed = kEmitterParamSpeed;
constexpr int kSpeedRandom = kEmitterParamSpeedRandom;
constexpr int kSizeX = kEmitterParamSizeX;
constexpr int kSizeY = kEmitterParamSizeY;
constexpr int kSizeZ = kEmitterParamSizeZ;
constexpr int kDirection = kEmitterParamDirection;
constexpr int kOrientZ = kEmitterParamOrientZ;
constexpr int kSpan = kEmitterParamDirectionSpan;
constexpr int kGridX = kEmitterParamGridX;
constexpr int kGridY = kEmitterParamGridY;
constexpr int kGridZ = kEmitterParamGridZ;
constexpr int kModelFile = kEmitterParamFileName;
constexpr int kModelEmitType = kEmitterParamEmitType;
constexpr int kModelAngleX = kEmitterParamObjectAngleX;
constexpr int kModelAngleZ = kEmitterParamObjectAngleZ;
constexpr int kModelSize = kEmitterParamSize;
constexpr int kEdgeSamples = kEmitterParamEdgesSubdivide;
constexpr int kModelCentre = kEmitterParamCenter;
constexpr int kNormalizeScale = kEmitterParamNormalizeScale;
constexpr double kPoint = 1, kBox = 2, kSphere = 3, kGrid = 6, kObject = 9, kSpline = 10;
constexpr double kOnce = 2, kDirectional = 2, kOutwards = 4, kFaceOutline = 1;
} // namespace emitter
namespace forces {
constexpr int kGravity = kAirForceParamGravity;
constexpr int kGravityRandom = kAirForceParamGravityRandom;
constexpr int kWindX = kAirForceParamWindX;
constexpr int kWindY = kAirForceParamWindY;
constexpr int kAirDensity = kAirForceParamAirDensity;
} // namespace forces
namespace particle {
constexpr int kShape = kParticleParamShape;
constexpr int kLife = kParticleParamLifeSeconds;
constexpr int kLifeRandom = kParticleParamLifeRandom;
constexpr int kSize = kParticleParamSizePixels;
constexpr int kSizeRandom = kParticleParamSizeRandom;
constexpr int kColorMode = kParticleParamColorType;
constexpr int kColor = kParticleParamColor;
constexpr int kGradient = kParticleParamColorGradient;
constexpr int kFeather = kParticleParamParticleFeather;
constexpr int kTransfer = kParticleParamTransferMode;
constexpr int kOpacityOverLife = kParticleParamOverLifeOpacity;
constexpr int kAngleY = kParticleParamAngleY;
constexpr int kTexture = kParticleParamLayer;
constexpr int kShadows = kParticleParamOnOff;
constexpr int kShadowSize = kParticleParamShadowSize;
constexpr int kShadowBlur = kParticleParamBlur;
constexpr int kShadowDistance = kParticleParamDistance;
constexpr int kShadowOpacity = kParticleParamShadowOpacity;
constexpr int kPreserveTransparency = kParticleParamPreserveTransparency;
constexpr int kAngleX = kParticleParamAngleX;
constexpr double kTextured = 4, kModel = 6, kColorOverLife = 2, kAdd = 2;
} // namespace particle
namespace shading {
constexpr int kSpecular = 11, kShininess = 12;
}
namespace model {
constexpr int kType = 7, kFile = 10, kPrimitiveKind = 18, kSegmentsX = 22, kSegmentsY = 23, kLayer = 30,
              kDepth = 33, kAngleX = 43, kSize = 46, kSnapToCentre = 47;
constexpr double kObjFile = 1, kPrimitive = 2, kExtrusion = 3;
constexpr double kPlane = 3; // "Primitive:"
} // namespace model
namespace material {
constexpr int kAmbient = 10, kColor = 11, kGloss = 17, kReflection = 21, kNumber = 33;
}
// The graph of the model scenes: the particles' chain, and a model node with its material feeding
// the particle node.
constexpr char kModelGraph[] = "EmitterNode\0ForcesNode\0ParticleNode\0ModelNode\0MaterialNode\0";
const std::vector<std::array<int, 2>> kModelLinks = {{0, 1}, {1, 2}, {4, 3}, {3, 2}};
// The particles' chain and a model node without a material feeding the particle node.
constexpr char kPlaneModelGraph[] = "EmitterNode\0ForcesNode\0ParticleNode\0ModelNode\0";
const std::vector<std::array<int, 2>> kPlaneModelLinks = {{0, 1}, {1, 2}, {3, 2}};

std::vector<Setting> withSettings(std::vector<Setting> settings, std::initializer_list<Setting> more) {
    settings.insert(settings.end(), more.begin(), more.end());
    return settings;
}

const std::vector<Scene>& scenes() {
    using namespace emitter;
    using namespace forces;
    using namespace particle;
    // The frame-speed reference's settings, shared by its plane-model variant.
    static const std::vector<Setting> reference = {
        {Node::emitter, kType, "Type:", {kPoint}},
        {Node::emitter, kRate, "Particles Per Second", {250000}},
        {Node::emitter, kOrigin, "Origin XY", {0.5, 0.85}, Unit::width, Unit::height},
        {Node::emitter, kSpeed, "Speed", {280}, Unit::pixels},
        {Node::emitter, kSpeedRandom, "Speed Random", {15}},
        {Node::emitter, kDirection, "Direction:", {kDirectional}},
        {Node::emitter, kOrientZ, "Orient Z", {-90}},
        {Node::emitter, kSpan, "Direction Span", {60}},
        {Node::forces, kGravity, "Gravity", {220}, Unit::pixels},
        {Node::forces, kGravityRandom, "Gravity random", {10}},
        {Node::particle, kLife, "Life (Seconds)", {100}},
        {Node::particle, kLifeRandom, "Life Random", {0}},
        {Node::particle, kSize, "Size (Pixels)", {2}},
        {Node::particle, kSizeRandom, "Size Random", {50}},
        {Node::particle, kColor, "Color", {1, 1.0, 0.72, 0.32}},
        {Node::particle, kFeather, "Particle Feather", {40}},
        {Node::particle, kTransfer, "Transfer Mode:", {kAdd}},
    };
    static const Graph referenceOpacity = {
        Node::particle, kOpacityOverLife, "Opacity", kSceneLineGraph, {{0, 1}, {0.7f, 1}, {1, 0}}};
    static const std::vector<Scene> list = {
        // A fountain: a point emitter shooting a narrow cone upwards, pulled back down by gravity.
        {"fountain",
         {1, 0.02, 0.03, 0.08},
         3.0,
         2.4,
         {
             {Node::emitter, kType, "Type:", {kPoint}},
             {Node::emitter, kRate, "Particles Per Second", {300}},
             {Node::emitter, kOrigin, "Origin XY", {0.5, 0.85}, Unit::width, Unit::height},
             {Node::emitter, kSpeed, "Speed", {280}, Unit::pixels},
             {Node::emitter, kSpeedRandom, "Speed Random", {15}},
             {Node::emitter, kDirection, "Direction:", {kDirectional}},
             {Node::emitter, kOrientZ, "Orient Z", {-90}},
             {Node::emitter, kSpan, "Direction Span", {25}},
             {Node::forces, kGravity, "Gravity", {220}, Unit::pixels},
             {Node::forces, kGravityRandom, "Gravity random", {10}},
             {Node::particle, kLife, "Life (Seconds)", {2.4}},
             {Node::particle, kLifeRandom, "Life Random", {20}},
             {Node::particle, kSize, "Size (Pixels)", {5}, Unit::pixels},
             {Node::particle, kSizeRandom, "Size Random", {50}},
             {Node::particle, kColor, "Color", {1, 1.0, 0.72, 0.32}},
             {Node::particle, kFeather, "Particle Feather", {40}},
             {Node::particle, kTransfer, "Transfer Mode:", {kAdd}},
         },
         {
             {Node::particle, kOpacityOverLife, "Opacity", kSceneLineGraph, {{0, 1}, {0.7f, 1}, {1, 0}}},
         }},
        // The frame-speed reference: the fountain at 250,000 births a second that live on (100 s, no
        // randomness), in a wider cone, as 2-pixel dots; about 1,000,000 particles at its last frame.
        {"reference", {1, 0.02, 0.03, 0.08}, 4.0, 100.0, reference, {referenceOpacity}},
        // The reference with a model node feeding the particle node: a plane primitive of one segment
        // each way (one quad), which the particles draw once their "Shape:" is "Model".
        {"reference_plane",
         {1, 0.02, 0.03, 0.08},
         4.0,
         100.0,
         withSettings(reference,
                      {
                          {Node::model, model::kType, "Model Type:", {model::kPrimitive}},
                          {Node::model, model::kPrimitiveKind, "Primitive:", {model::kPlane}},
                          {Node::model, model::kSegmentsX, "Segments X", {1}},
                          {Node::model, model::kSegmentsY, "Segments Y", {1}},
                      }),
         {referenceOpacity},
         {},
         false,
         kPlaneModelGraph,
         kPlaneModelLinks},
        // Drifting flakes: a wide, flat box across the top, blown sideways by the wind and slowed by
        // the air.
        {"drift",
         {1, 0.05, 0.07, 0.12},
         4.0,
         3.5,
         {
             {Node::emitter, kType, "Type:", {kBox}},
             {Node::emitter, kRate, "Particles Per Second", {400}},
             {Node::emitter, kOrigin, "Origin XY", {0.4, 0.08}, Unit::width, Unit::height},
             // A box spans -Size to +Size: 560 x 20 x 200 pixels.
             {Node::emitter, kSizeX, "Size X", {280}, Unit::pixels},
             {Node::emitter, kSizeY, "Size Y", {10}, Unit::pixels},
             {Node::emitter, kSizeZ, "Size Z", {100}, Unit::pixels},
             {Node::emitter, kSpeed, "Speed", {90}, Unit::pixels},
             {Node::emitter, kSpeedRandom, "Speed Random", {40}},
             {Node::emitter, kDirection, "Direction:", {kDirectional}},
             {Node::emitter, kOrientZ, "Orient Z", {90}},
             {Node::emitter, kSpan, "Direction Span", {50}},
             {Node::forces, kGravity, "Gravity", {25}, Unit::pixels},
             {Node::forces, kWindX, "Wind X", {90}, Unit::pixels},
             {Node::forces, kWindY, "Wind Y", {15}, Unit::pixels},
             {Node::forces, kAirDensity, "Air Density", {40}},
             {Node::particle, kLife, "Life (Seconds)", {3.5}},
             {Node::particle, kLifeRandom, "Life Random", {25}},
             {Node::particle, kSize, "Size (Pixels)", {4}, Unit::pixels},
             {Node::particle, kSizeRandom, "Size Random", {60}},
             {Node::particle, kColor, "Color", {1, 0.86, 0.92, 1.0}},
             {Node::particle, kFeather, "Particle Feather", {60}},
         },
         {}},
        // A bloom: particles leaving a sphere's surface outwards, their colour running through a
        // gradient over their life.
        {"bloom",
         {1, 0.02, 0.02, 0.04},
         3.0,
         2.0,
         {
             {Node::emitter, kType, "Type:", {kSphere}},
             {Node::emitter, kRate, "Particles Per Second", {500}},
             {Node::emitter, kOrigin, "Origin XY", {0.5, 0.5}, Unit::width, Unit::height},
             {Node::emitter, kSizeX, "Size X", {80}, Unit::pixels},
             {Node::emitter, kSizeY, "Size Y", {80}, Unit::pixels},
             {Node::emitter, kSizeZ, "Size Z", {80}, Unit::pixels},
             {Node::emitter, kSpeed, "Speed", {70}, Unit::pixels},
             {Node::emitter, kSpeedRandom, "Speed Random", {20}},
             {Node::emitter, kDirection, "Direction:", {kOutwards}},
             {Node::particle, kLife, "Life (Seconds)", {2.0}},
             {Node::particle, kLifeRandom, "Life Random", {10}},
             {Node::particle, kSize, "Size (Pixels)", {7}, Unit::pixels},
             {Node::particle, kSizeRandom, "Size Random", {30}},
             {Node::particle, kColorMode, "Particle Color:", {kColorOverLife}},
             {Node::particle, kFeather, "Particle Feather", {50}},
             {Node::particle, kTransfer, "Transfer Mode:", {kAdd}},
         },
         {
             {Node::particle,
              kGradient,
              "Color Gradient",
              kSceneColorGraph,
              {{0, 1.0f, 0.95f, 0.6f, 1},
               {0.35f, 1.0f, 0.55f, 0.1f, 1},
               {0.7f, 0.85f, 0.1f, 0.35f, 1},
               {1, 0.35f, 0.05f, 0.6f, 1}}},
             {Node::particle, kOpacityOverLife, "Opacity", kSceneLineGraph, {{0, 1}, {0.6f, 0.9f}, {1, 0}}},
         }},
        // Lit tiles: a grid of textured quads, born at once and held still, under a spot light from
        // the upper left, their shadows on the grey behind them; a shading node sets their shine.
        {"quads",
         {1, 0.32, 0.34, 0.38},
         3.0,
         10.0,
         {
             {Node::main, main_effect::kShading, "Shading", {1}},
             {Node::main, main_effect::kShadows, "On / Off", {1}},
             {Node::emitter, kType, "Type:", {kGrid}},
             {Node::emitter, kEmitting, "Emitting:", {kOnce}},
             {Node::emitter, kRate, "Particles Per Second", {100}},
             {Node::emitter, kOrigin, "Origin XY", {0.5, 0.5}, Unit::width, Unit::height},
             {Node::emitter, kSizeX, "Size X", {500}, Unit::pixels},
             {Node::emitter, kSizeY, "Size Y", {250}, Unit::pixels},
             {Node::emitter, kSizeZ, "Size Z", {0}},
             {Node::emitter, kGridX, "Grid X", {8}},
             {Node::emitter, kGridY, "Grid Y", {4}},
             {Node::emitter, kGridZ, "Grid Z", {1}},
             {Node::emitter, kSpeed, "Speed", {0}},
             {Node::particle, kShape, "Shape:", {kTextured}},
             textSetting(Node::particle, kTexture, "Layer", Kind::layer, "Tile"),
             {Node::particle, kLife, "Life (Seconds)", {10}},
             {Node::particle, kSize, "Size (Pixels)", {48}, Unit::pixels},
             {Node::particle, kAngleY, "Angle Y", {25}},
             {Node::particle, kShadows, "On/Off", {1}},
             {Node::particle, kShadowDistance, "Distance", {45}, Unit::pixels},
             {Node::particle, kShadowSize, "Size", {105}},
             {Node::particle, kShadowBlur, "Blur", {35}},
             {Node::particle, kShadowOpacity, "Opacity", {70}},
             // Shadows fall on the composition behind the tiles, not only on other particles.
             {Node::particle, kPreserveTransparency, "Preserve Transparency", {0}},
             {Node::shading, shading::kSpecular, "Specular (Percent)", {40}},
             {Node::shading, shading::kShininess, "Specular Shininess", {40}},
         },
         {},
         {
             {LayerKind::texture,
              "Tile",
              std::nullopt,
              std::nullopt,
              {},
              {64, 4, 6, {1, 0.95, 0.78, 0.45}, {1, 0.55, 0.2, 0.12}}},
             {LayerKind::spot,
              "Key",
              Place{0.2, 0.05, -420},
              Place{0.55, 0.6, 0},
              {{AEGP_LayerStream_INTENSITY, {140}},
               {AEGP_LayerStream_COLOR, {1, 1, 0.95, 0.85}},
               {AEGP_LayerStream_CONE_ANGLE, {75}},
               {AEGP_LayerStream_CONE_FEATHER, {40}},
               {AEGP_LayerStream_CASTS_SHADOWS, {1}}}},
         },
         true},
        // A torus drawn in light: an Object emitter over the project's own OBJ model, emitting along
        // the outlines of its faces, tilted towards the camera.
        {"object",
         {1, 0.02, 0.02, 0.05},
         3.0,
         1.2,
         {
             {Node::emitter, kType, "Type:", {kObject}},
             textSetting(Node::emitter, kModelFile, "File Name", Kind::file, "torus.obj"),
             {Node::emitter, kModelEmitType, "Emit Type:", {kFaceOutline}},
             {Node::emitter, kEdgeSamples, "Edges Subdivide", {8}},
             {Node::emitter, kNormalizeScale, "Normalize Scale", {1}},
             {Node::emitter, kModelCentre, "Center", {1}},
             {Node::emitter, kModelSize, "Size", {150}, Unit::pixels},
             {Node::emitter, kModelAngleX, "Angle X", {-35}},
             {Node::emitter, kModelAngleZ, "Angle Z", {-15}},
             {Node::emitter, kRate, "Particles Per Second", {2500}},
             {Node::emitter, kOrigin, "Origin XY", {0.5, 0.5}, Unit::width, Unit::height},
             {Node::emitter, kSpeed, "Speed", {6}, Unit::pixels},
             {Node::emitter, kSpeedRandom, "Speed Random", {50}},
             {Node::particle, kLife, "Life (Seconds)", {1.2}},
             {Node::particle, kLifeRandom, "Life Random", {30}},
             {Node::particle, kSize, "Size (Pixels)", {3}, Unit::pixels},
             {Node::particle, kSizeRandom, "Size Random", {40}},
             {Node::particle, kColorMode, "Particle Color:", {kColorOverLife}},
             {Node::particle, kFeather, "Particle Feather", {30}},
             {Node::particle, kTransfer, "Transfer Mode:", {kAdd}},
         },
         {
             {Node::particle,
              kGradient,
              "Color Gradient",
              kSceneColorGraph,
              {{0, 0.7f, 0.95f, 1.0f, 1}, {0.5f, 0.2f, 0.6f, 1.0f, 1}, {1, 0.5f, 0.15f, 0.8f, 1}}},
             {Node::particle, kOpacityOverLife, "Opacity", kSceneLineGraph, {{0, 1}, {0.5f, 0.9f}, {1, 0}}},
         }},
        // A ribbon through four coloured point lights: a Spline emitter follows the lights named
        // "Path" (intensity 300 %: each counts three times, so the curve passes through all four),
        // and the main effect's shading tints the particles by the lights nearest to them.
        {"spline",
         {1, 0.02, 0.02, 0.03},
         3.0,
         2.0,
         {
             {Node::main, main_effect::kShading, "Shading", {1}},
             {Node::emitter, kType, "Type:", {kSpline}},
             textSetting(Node::emitter, kLightFilter, "Starting With", Kind::text, "Path"),
             {Node::emitter, kRate, "Particles Per Second", {600}},
             {Node::emitter, kSpeed, "Speed", {12}, Unit::pixels},
             {Node::emitter, kSpeedRandom, "Speed Random", {60}},
             {Node::particle, kLife, "Life (Seconds)", {2.0}},
             {Node::particle, kLifeRandom, "Life Random", {25}},
             {Node::particle, kSize, "Size (Pixels)", {5}, Unit::pixels},
             {Node::particle, kSizeRandom, "Size Random", {40}},
             {Node::particle, kFeather, "Particle Feather", {50}},
         },
         {
             {Node::particle, kOpacityOverLife, "Opacity", kSceneLineGraph, {{0, 1}, {0.7f, 0.8f}, {1, 0}}},
         },
         {
             {LayerKind::point,
              "Path 1",
              Place{0.1, 0.78, 0},
              std::nullopt,
              {{AEGP_LayerStream_COLOR, {1, 1.0, 0.08, 0.04}},
               {AEGP_LayerStream_INTENSITY, {300}},
               {AEGP_LayerStream_LIGHT_FALLOFF_DISTANCE, {70}, Unit::pixels}}},
             {LayerKind::point,
              "Path 2",
              Place{0.32, 0.12, 0},
              std::nullopt,
              {{AEGP_LayerStream_COLOR, {1, 1.0, 0.6, 0.02}},
               {AEGP_LayerStream_INTENSITY, {300}},
               {AEGP_LayerStream_LIGHT_FALLOFF_DISTANCE, {70}, Unit::pixels}}},
             {LayerKind::point,
              "Path 3",
              Place{0.68, 0.88, 0},
              std::nullopt,
              {{AEGP_LayerStream_COLOR, {1, 0.1, 1.0, 0.2}},
               {AEGP_LayerStream_INTENSITY, {300}},
               {AEGP_LayerStream_LIGHT_FALLOFF_DISTANCE, {70}, Unit::pixels}}},
             {LayerKind::point,
              "Path 4",
              Place{0.9, 0.22, 0},
              std::nullopt,
              {{AEGP_LayerStream_COLOR, {1, 0.1, 0.3, 1.0}},
               {AEGP_LayerStream_INTENSITY, {300}},
               {AEGP_LayerStream_LIGHT_FALLOFF_DISTANCE, {70}, Unit::pixels}}},
         }},
        // Depth of field: a deep box of soft dots seen through a camera focused on the middle of
        // the box; dots nearer and farther turn into larger, fainter discs.
        {"focus",
         {1, 0.03, 0.02, 0.05},
         3.0,
         4.0,
         {
             {Node::main, main_effect::kDepthOfField, "Depth of Field", {1}},
             {Node::emitter, kType, "Type:", {kBox}},
             {Node::emitter, kRate, "Particles Per Second", {250}},
             {Node::emitter, kOrigin, "Origin XY", {0.5, 0.5}, Unit::width, Unit::height},
             {Node::emitter, kSizeX, "Size X", {700}, Unit::pixels},
             {Node::emitter, kSizeY, "Size Y", {380}, Unit::pixels},
             {Node::emitter, kSizeZ, "Size Z", {1000}, Unit::pixels},
             {Node::emitter, kSpeed, "Speed", {15}, Unit::pixels},
             {Node::particle, kLife, "Life (Seconds)", {4}},
             {Node::particle, kSize, "Size (Pixels)", {9}, Unit::pixels},
             {Node::particle, kColorMode, "Particle Color:", {kColorOverLife}},
             {Node::particle, kFeather, "Particle Feather", {20}},
             {Node::particle, kTransfer, "Transfer Mode:", {kAdd}},
         },
         {
             {Node::particle,
              kGradient,
              "Color Gradient",
              kSceneColorGraph,
              {{0, 1.0f, 0.9f, 0.55f, 1}, {0.5f, 1.0f, 0.55f, 0.35f, 1}, {1, 0.6f, 0.35f, 1.0f, 1}}},
             {Node::particle,
              kOpacityOverLife,
              "Opacity",
              kSceneLineGraph,
              {{0, 0}, {0.15f, 1}, {0.8f, 1}, {1, 0}}},
         },
         {
             {LayerKind::camera,
              "Camera",
              std::nullopt,
              std::nullopt,
              {{AEGP_LayerStream_DEPTH_OF_FIELD, {1}},
               {AEGP_LayerStream_FOCUS_DISTANCE, {889}, Unit::pixels},
               {AEGP_LayerStream_APERTURE, {500}, Unit::pixels},
               {AEGP_LayerStream_BLUR_LEVEL, {100}}}},
         }},
        // Models: eight boxes of the model node's primitive in its material, held still on a grid and
        // turned towards the camera, drawn by the OpenGL renderer, lit by a spot light from the upper
        // left that casts shadows, with ambient occlusion in the corners.
        {"models",
         {1, 0.30, 0.32, 0.36},
         3.0,
         10.0,
         {
             {Node::main, main_effect::kQuality, "Quality Settings:", {1}},
             {Node::main, main_effect::kShadows, "On / Off", {1}},
             {Node::main, main_effect::kOcclusion, "On / Off", {1}},
             // Unblurred, the occlusion's samples show as grain.
             {Node::main, main_effect::kOcclusionBlur, "AO Blur", {1}},
             {Node::emitter, kType, "Type:", {kGrid}},
             {Node::emitter, kEmitting, "Emitting:", {kOnce}},
             {Node::emitter, kRate, "Particles Per Second", {100}},
             {Node::emitter, kOrigin, "Origin XY", {0.5, 0.5}, Unit::width, Unit::height},
             {Node::emitter, kSizeX, "Size X", {420}, Unit::pixels},
             {Node::emitter, kSizeY, "Size Y", {170}, Unit::pixels},
             {Node::emitter, kSizeZ, "Size Z", {0}},
             {Node::emitter, kGridX, "Grid X", {4}},
             {Node::emitter, kGridY, "Grid Y", {2}},
             {Node::emitter, kGridZ, "Grid Z", {1}},
             {Node::emitter, kSpeed, "Speed", {0}},
             {Node::particle, kShape, "Shape:", {kModel}},
             {Node::particle, kLife, "Life (Seconds)", {10}},
             {Node::particle, kSize, "Size (Pixels)", {70}, Unit::pixels},
             {Node::particle, kAngleX, "Angle X", {-30}},
             {Node::particle, kAngleY, "Angle Y", {35}},
             {Node::material, material::kColor, "Diffuse Color", {1, 0.95, 0.6, 0.3}},
             {Node::material, material::kGloss, "Gloss (Percent)", {40}},
             {Node::material, material::kAmbient, "Ambient (Percent)", {50}},
             {Node::material, material::kNumber, "Material Number", {1}},
         },
         {},
         {
             {LayerKind::spot,
              "Key",
              Place{0.1, 0.05, -500},
              Place{0.5, 0.55, 0},
              {{AEGP_LayerStream_INTENSITY, {130}},
               {AEGP_LayerStream_LIGHT_FALLOFF_DISTANCE, {1500}, Unit::pixels},
               {AEGP_LayerStream_COLOR, {1, 1, 0.96, 0.9}},
               {AEGP_LayerStream_CONE_ANGLE, {80}},
               {AEGP_LayerStream_CONE_FEATHER, {30}},
               {AEGP_LayerStream_CASTS_SHADOWS, {1}}}},
             {LayerKind::ambient, "Fill", std::nullopt, std::nullopt, {{AEGP_LayerStream_INTENSITY, {60}}}},
         },
         false,
         kModelGraph,
         kModelLinks},
        // An OBJ model: the project's torus in a blue, reflective material, one still particle tilted
        // towards the camera, under the same lights.
        {"torus_model",
         {1, 0.30, 0.32, 0.36},
         3.0,
         10.0,
         {
             {Node::main, main_effect::kQuality, "Quality Settings:", {1}},
             {Node::main, main_effect::kShadows, "On / Off", {1}},
             {Node::emitter, kType, "Type:", {kGrid}},
             {Node::emitter, kEmitting, "Emitting:", {kOnce}},
             {Node::emitter, kOrigin, "Origin XY", {0.5, 0.5}, Unit::width, Unit::height},
             {Node::emitter, kSizeX, "Size X", {0}},
             {Node::emitter, kSizeY, "Size Y", {0}},
             {Node::emitter, kSizeZ, "Size Z", {0}},
             {Node::emitter, kGridX, "Grid X", {1}},
             {Node::emitter, kGridY, "Grid Y", {1}},
             {Node::emitter, kGridZ, "Grid Z", {1}},
             {Node::emitter, kSpeed, "Speed", {0}},
             {Node::particle, kShape, "Shape:", {kModel}},
             {Node::particle, kLife, "Life (Seconds)", {10}},
             {Node::particle, kSize, "Size (Pixels)", {90}, Unit::pixels},
             {Node::particle, kAngleX, "Angle X", {-55}},
             {Node::model, model::kType, "Model Type:", {model::kObjFile}},
             textSetting(Node::model, model::kFile, "File Name", Kind::file, "torus.obj"),
             {Node::material, material::kColor, "Diffuse Color", {1, 0.3, 0.55, 0.95}},
             {Node::material, material::kGloss, "Gloss (Percent)", {60}},
             {Node::material, material::kReflection, "Reflection (Percent)", {30}},
             {Node::material, material::kAmbient, "Ambient (Percent)", {50}},
             {Node::material, material::kNumber, "Material Number", {1}},
         },
         {},
         {
             {LayerKind::spot,
              "Key",
              Place{0.1, 0.05, -500},
              Place{0.5, 0.55, 0},
              {{AEGP_LayerStream_INTENSITY, {130}},
               {AEGP_LayerStream_LIGHT_FALLOFF_DISTANCE, {1500}, Unit::pixels},
               {AEGP_LayerStream_CONE_ANGLE, {80}},
               {AEGP_LayerStream_CONE_FEATHER, {30}},
               {AEGP_LayerStream_CASTS_SHADOWS, {1}}}},
             {LayerKind::ambient, "Fill", std::nullopt, std::nullopt, {{AEGP_LayerStream_INTENSITY, {60}}}},
         },
         false,
         kModelGraph,
         kModelLinks},
        // Extruded text: the text layer "Word" (switched off) extruded by the model node into a
        // solid "Q", one still particle turned to show its side, in an orange material.
        {"text_model",
         {1, 0.30, 0.32, 0.36},
         3.0,
         10.0,
         {
             {Node::main, main_effect::kQuality, "Quality Settings:", {1}},
             {Node::emitter, kType, "Type:", {kGrid}},
             {Node::emitter, kEmitting, "Emitting:", {kOnce}},
             {Node::emitter, kOrigin, "Origin XY", {0.5, 0.5}, Unit::width, Unit::height},
             {Node::emitter, kSizeX, "Size X", {0}},
             {Node::emitter, kSizeY, "Size Y", {0}},
             {Node::emitter, kSizeZ, "Size Z", {0}},
             {Node::emitter, kGridX, "Grid X", {1}},
             {Node::emitter, kGridY, "Grid Y", {1}},
             {Node::emitter, kGridZ, "Grid Z", {1}},
             {Node::emitter, kSpeed, "Speed", {0}},
             {Node::particle, kShape, "Shape:", {kModel}},
             {Node::particle, kLife, "Life (Seconds)", {10}},
             {Node::particle, kSize, "Size (Pixels)", {1}},
             {Node::particle, kAngleY, "Angle Y", {30}},
             {Node::model, model::kType, "Model Type:", {model::kExtrusion}},
             textSetting(Node::model, model::kLayer, "Layer", Kind::layer, "Word"),
             {Node::model, model::kDepth, "Depth", {40}, Unit::pixels},
             {Node::model, model::kSnapToCentre, "Snap To Center", {1}},
             {Node::material, material::kColor, "Diffuse Color", {1, 0.95, 0.5, 0.15}},
             {Node::material, material::kAmbient, "Ambient (Percent)", {50}},
             {Node::material, material::kNumber, "Material Number", {1}},
         },
         {},
         {
             {LayerKind::text, "Word", std::nullopt, std::nullopt, {}, {}, "Q", 200},
             {LayerKind::spot,
              "Key",
              Place{0.1, 0.05, -500},
              Place{0.5, 0.55, 0},
              {{AEGP_LayerStream_INTENSITY, {130}},
               {AEGP_LayerStream_LIGHT_FALLOFF_DISTANCE, {1500}, Unit::pixels},
               {AEGP_LayerStream_CONE_ANGLE, {80}},
               {AEGP_LayerStream_CONE_FEATHER, {30}}}},
             {LayerKind::ambient, "Fill", std::nullopt, std::nullopt, {{AEGP_LayerStream_INTENSITY, {60}}}},
         },
         false,
         kModelGraph,
         kModelLinks},
    };
    return list;
}

constexpr double kFps = 25;
constexpr double kReferenceHeight = 360;

struct Options {
    std::string out_dir, scene, plugins, standins;
    long width = 640, height = 360;
    long particles = 0; // 0: the scene's own rate
};

// A whole number 1 to INT_MAX in decimal digits only.
bool parseCount(const std::string& s, long& out) {
    if (s.empty() || s[0] < '0' || s[0] > '9')
        return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (errno || *end || v < 1 || v > INT_MAX)
        return false;
    out = v;
    return true;
}

// A folder beside the one of this program (`name` under the build folder).
std::string besideTools(const char* flag, const char* name) {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        fail(flag, "cannot find the folder beside the scene builder; name it");
    return (self.parent_path().parent_path() / name).string();
}

std::string pluginFolder(const std::string& flag) {
    return flag.empty() ? besideTools("--plugins", "scene-plugins") : flag;
}

// Empty for "none".
std::string standInFolder(const std::string& flag) {
    if (flag == "none")
        return {};
    if (!flag.empty())
        return flag;
    if (const char* env = std::getenv("QUORVALE_STANDIN_DIR"); env != nullptr && *env != 0)
        return env;
    return besideTools("--standins", "standins");
}

// The examples folder of the sources, which holds the files scenes use.
std::filesystem::path examplesFolder() {
    return QUORVALE_EXAMPLES_DIR;
}

// The texture's picture: a checker of two colours inside a frame of the first.
host::Image drawTexture(const Texture& t) {
    host::Image image;
    image.allocate(t.side, t.side, 8);
    const int inner = std::max(t.side - 2 * t.frame, 1);
    for (int y = 0; y < t.side; ++y)
        for (int x = 0; x < t.side; ++x) {
            const int u = x - t.frame, v = y - t.frame;
            bool first = u < 0 || v < 0 || u >= inner || v >= inner;
            if (!first)
                first = ((u * t.cells / inner) + (v * t.cells / inner)) % 2 == 0;
            const std::array<double, 4>& c = first ? t.first : t.second;
            const float argb[4] = {float(c[0]), float(c[1]), float(c[2]), float(c[3])};
            image.set(x, y, argb);
        }
    return image;
}

// The editor images sit in resources/ beside the plug-in folder of a build.
host::Host::Options hostOptions(const std::string& folder) {
    host::Host::Options o;
    std::filesystem::path plugins(folder);
    if (!plugins.has_filename())
        plugins = plugins.parent_path();
    const std::filesystem::path resources = plugins.parent_path() / "resources";
    std::error_code ec;
    if (std::filesystem::is_directory(resources, ec))
        o.resource_folder = resources.string() + "/";
    return o;
}

class Builder {
public:
    Builder(host::Host& h, const Options& o) : h_(h), o_(o) {}

    void write(const Scene& scene) {
        h_.closeProject();
        const std::string where = scene.name;
        host::Item* item = h_.newComp(scene.name, o_.width, o_.height, kFps, scene.duration);
        if (item == nullptr)
            fail(where, "cannot make the composition");
        host::Comp& comp = *item->comp;
        comp.bg = scene.background;
        // The main effect draws its particles over transparent black, not over its layer's pixels.
        host::Layer* layer = h_.addSolid(comp, "Particles", {1, 0, 0, 0}, o_.width, o_.height);
        if (layer == nullptr)
            fail(where, "cannot make the solid");
        host::Plugin* plugin = h_.findPlugin(kMainMatch);
        if (plugin == nullptr)
            fail(kMainMatch, "the scene builder's main effect is not in the plug-in folder");
        host::EffectInstance* main = nullptr;
        if (PF_Err err = h_.applyEffect(*layer, *plugin, &main))
            fail(where, "cannot apply the main effect (error " + std::to_string(err) + ")");

        if (scene.shading && h_.findPlugin(kShadingMatch) == nullptr)
            fail(where, std::string("the shading node needs the stand-in ") + kShadingMatch +
                            "; name the stand-in folder with --standins");
        if (scene.classes != nullptr)
            for (const char* match : {kModelMatch, kMaterialMatch})
                if (h_.findPlugin(match) == nullptr)
                    fail(where, std::string("the model and material nodes need the stand-in ") + match +
                                    "; name the stand-in folder with --standins");
        // The chain, each node feeding the next; the shading node acts on the particles it follows.
        static constexpr char kChain[] = "EmitterNode\0ForcesNode\0ParticleNode\0";
        static constexpr char kShadedChain[] = "EmitterNode\0ForcesNode\0ParticleNode\0LightsNode\0";
        SceneRequest graph;
        graph.op = kSceneBuildGraph;
        int nodes = scene.shading ? 4 : 3;
        if (scene.classes != nullptr) {
            // A graph of its own: the classes up to the empty name, and the links.
            std::size_t length = 0;
            nodes = 0;
            while (scene.classes[length] != 0) {
                length += std::strlen(scene.classes + length) + 1;
                ++nodes;
            }
            std::memcpy(graph.classes, scene.classes, length + 1);
            graph.link_count = static_cast<std::int32_t>(scene.links.size());
            for (std::size_t k = 0; k < scene.links.size(); ++k) {
                graph.links[k][0] = scene.links[k][0];
                graph.links[k][1] = scene.links[k][1];
            }
        } else if (scene.shading) {
            std::memcpy(graph.classes, kShadedChain, sizeof kShadedChain);
        } else {
            std::memcpy(graph.classes, kChain, sizeof kChain);
        }
        send(*main, graph, where + ": graph");
        if (graph.nodes != nodes)
            fail(where, "the graph holds " + std::to_string(graph.nodes) + " nodes instead of " +
                            std::to_string(nodes));

        const double scale = double(o_.height) / kReferenceHeight;
        for (const SceneLayer& l : scene.layers)
            addLayer(comp, scene, l, scale, where);

        std::uint64_t values = 0; // arbitrary values set so far, for their identities
        for (const Setting& s : scene.settings) {
            if (s.kind != Kind::number) {
                setText(comp, *layer, *main, s, uid(scene, values++), where);
                continue;
            }
            host::Value v;
            for (std::size_t i = 0; i < s.value.size() && i < v.v.size(); ++i)
                v.v[i] = resolve(s.value[i], i == 0 ? s.unit : s.unit_y, scale);
            if (o_.particles > 0 && s.node == Node::emitter && s.index == emitter::kRate)
                v.v[0] = double(o_.particles) / scene.life;
            set(*layer, s.node, s.index, s.name, v, where);
        }
        for (const Graph& g : scene.graphs)
            setGraph(*layer, *main, g, uid(scene, values++), where);

        const std::filesystem::path path =
            std::filesystem::path(o_.out_dir) / (std::string(scene.name) + ".json");
        std::string error;
        // Renamed into place only once it reads back, as every command that writes a project.
        if (h_.saveReadBack(path.string(), &error) != PF_Err_NONE)
            fail(path.string(), error.empty() ? "cannot save" : error);
        h_.closeProject();
    }

private:
    double resolve(double v, Unit unit, double scale) const {
        switch (unit) {
        case Unit::width:
            return v * double(o_.width);
        case Unit::height:
            return v * double(o_.height);
        case Unit::pixels:
            return v * scale;
        default:
            return v;
        }
    }

    // An arbitrary value's identity: fixed per scene and value, so the files come out the same.
    static std::uint64_t uid(const Scene& scene, std::uint64_t value) {
        std::uint64_t u = 0x5CE7E000;
        for (const char* c = scene.name; *c != 0; ++c)
            u = u * 31 + static_cast<unsigned char>(*c);
        return u * 16 + value + 1;
    }

    std::filesystem::path outFile(const std::string& name) const {
        return std::filesystem::absolute(std::filesystem::path(o_.out_dir) / name);
    }

    // Lights and cameras at their places looking at their aims; textures drawn beside the project.
    void addLayer(host::Comp& comp, const Scene& scene, const SceneLayer& l, double scale,
                  const std::string& where) {
        host::Layer* made = nullptr;
        switch (l.kind) {
        case LayerKind::spot:
        case LayerKind::point:
        case LayerKind::ambient:
            made = h_.addLayer(comp, AEGP_ObjectType_LIGHT, l.name);
            if (made != nullptr)
                made->light_type = l.kind == LayerKind::spot    ? AEGP_LightType_SPOT
                                   : l.kind == LayerKind::point ? AEGP_LightType_POINT
                                                                : AEGP_LightType_AMBIENT;
            break;
        case LayerKind::text:
            made = h_.addLayer(comp, AEGP_ObjectType_TEXT, l.name);
            if (made != nullptr) {
                made->text = l.text != nullptr ? l.text : "";
                made->text_size = l.text_size * scale;
                made->flags &= ~AEGP_LayerFlag_VIDEO_ACTIVE; // seen only as the extruded model
            }
            break;
        case LayerKind::camera:
            made = h_.addLayer(comp, AEGP_ObjectType_CAMERA, l.name);
            break;
        case LayerKind::texture: {
            const std::filesystem::path file = outFile(std::string(scene.name) + "-" + l.name + ".png");
            std::string error;
            if (!host::writePng(file.string(), drawTexture(l.texture), &error))
                fail(file.string(), error.empty() ? "cannot write the texture" : error);
            made = h_.addFootageLayer(comp, file.string(), &error);
            if (made == nullptr)
                fail(file.string(), error.empty() ? "cannot add the texture layer" : error);
            made->name = l.name;
            made->flags &= ~AEGP_LayerFlag_VIDEO_ACTIVE; // seen only on the particles
            break;
        }
        }
        if (made == nullptr)
            fail(where, std::string("cannot make the layer \"") + l.name + "\"");
        const auto place = [&](const Place& p) {
            return std::array<double, 4>{p.x * double(o_.width), p.y * double(o_.height), p.z * scale, 0};
        };
        if (l.place)
            made->stream(AEGP_LayerStream_POSITION)->value.v = place(*l.place);
        if (l.aim)
            made->stream(AEGP_LayerStream_POINT_OF_INTEREST)->value.v = place(*l.aim);
        for (const LayerStream& s : l.streams) {
            host::Stream* stream = made->stream(s.selector);
            if (stream == nullptr)
                fail(where,
                     std::string("the layer \"") + l.name + "\" has no stream " + std::to_string(s.selector));
            for (std::size_t i = 0; i < s.value.size() && i < stream->value.v.size(); ++i)
                stream->value.v[i] = resolve(s.value[i], s.unit, scale);
        }
    }

    host::EffectInstance& controls(host::Layer& layer, Node node, const std::string& where) {
        const char* match = node == Node::main       ? kMainMatch
                            : node == Node::emitter  ? kEmitterMatch
                            : node == Node::forces   ? kForcesMatch
                            : node == Node::shading  ? kShadingMatch
                            : node == Node::model    ? kModelMatch
                            : node == Node::material ? kMaterialMatch
                                                     : kParticleMatch;
        for (const auto& e : layer.effects)
            if (e->plugin != nullptr && e->plugin->match_name == match)
                return *e;
        fail(where, std::string("the graph made no ") + match + " controls effect");
    }

    host::EffectInstance& checked(host::Layer& layer, Node node, int index, const char* name,
                                  const std::string& where) {
        host::EffectInstance& e = controls(layer, node, where);
        if (index <= 0 || std::size_t(index) >= e.streams.size() ||
            e.streams[std::size_t(index)].name != name)
            fail(where,
                 e.plugin->match_name + " parameter " + std::to_string(index) + " is not \"" + name + "\"");
        return e;
    }

    void set(host::Layer& layer, Node node, int index, const char* name, host::Value v,
             const std::string& where) {
        host::EffectInstance& e = checked(layer, node, index, name, where);
        if (PF_Err err = h_.setParam(e, index, v))
            fail(where, std::string("cannot set \"") + name + "\" (error " + std::to_string(err) + ")");
    }

    void setGraph(host::Layer& layer, host::EffectInstance& main, const Graph& g, std::uint64_t id,
                  const std::string& where) {
        host::EffectInstance& e = checked(layer, g.node, g.index, g.name, where);
        SceneRequest r;
        r.op = g.kind;
        r.uid = id;
        if (g.points.size() > std::size_t(kSceneMaxPoints))
            fail(where, std::string("too many points for \"") + g.name + "\"");
        r.points = static_cast<std::int32_t>(g.points.size());
        for (std::size_t i = 0; i < g.points.size(); ++i)
            for (std::size_t k = 0; k < g.points[i].size() && k < 5; ++k)
                r.values[i][k] = g.points[i][k];
        send(main, r, where + ": " + g.name);
        setBlock(e, g.index, g.name, r, where);
    }

    // A text, a layer named by the text, or the copy of a file of the examples folder.
    void setText(host::Comp& comp, host::Layer& layer, host::EffectInstance& main, const Setting& s,
                 std::uint64_t id, const std::string& where) {
        host::EffectInstance& e = checked(layer, s.node, s.index, s.name, where);
        const std::string text = s.text != nullptr ? s.text : "";
        if (s.kind == Kind::layer) {
            host::Value v;
            for (const auto& l : comp.layers)
                if (l->name == text)
                    v.layer_id = l->id;
            if (v.layer_id == 0)
                fail(where, "no layer \"" + text + "\" for \"" + s.name + "\"");
            if (PF_Err err = h_.setParam(e, s.index, v))
                fail(where, std::string("cannot set \"") + s.name + "\" (error " + std::to_string(err) + ")");
            return;
        }
        std::string value = text;
        if (s.kind == Kind::file) {
            const std::filesystem::path to = outFile(text);
            // Copied under a name of this process's own and renamed into place: a render reading
            // the file meanwhile sees the old one or the new one, never half of it.
            const std::filesystem::path part = to.string() + ".part-" + std::to_string(getpid());
            std::error_code ec;
            std::filesystem::copy_file(examplesFolder() / text, part,
                                       std::filesystem::copy_options::overwrite_existing, ec);
            if (!ec)
                std::filesystem::rename(part, to, ec);
            if (ec) {
                const std::string why = ec.message();
                std::filesystem::remove(part, ec);
                fail((examplesFolder() / text).string(), "cannot copy beside the project: " + why);
            }
            value = to.string();
        }
        SceneRequest r;
        r.op = kSceneText;
        r.uid = id;
        if (value.size() >= sizeof r.text)
            fail(where, std::string("the text for \"") + s.name + "\" is too long");
        std::memcpy(r.text, value.data(), value.size());
        send(main, r, where + ": " + s.name);
        setBlock(e, s.index, s.name, r, where);
    }

    // The stored block the main effect answered, as the parameter's value.
    void setBlock(host::EffectInstance& e, int index, const char* name, const SceneRequest& r,
                  const std::string& where) {
        PF_Handle handle = h_.handleFromBytes(std::vector<uint8_t>(r.block, r.block + r.length));
        if (handle == nullptr)
            fail(where, std::string("no memory for the value of \"") + name + "\"");
        host::Value v;
        v.arb = handle;
        const PF_Err err = h_.setParam(e, index, v);
        h_.disposePFHandle(handle); // the stream keeps its own copy
        if (err != PF_Err_NONE)
            fail(where, std::string("cannot set \"") + name + "\" (error " + std::to_string(err) + ")");
    }

    void send(host::EffectInstance& main, SceneRequest& r, const std::string& what) {
        const PF_Err err = h_.cmdCompletelyGeneral(main, &r);
        if (err != PF_Err_NONE || r.done != 1)
            fail(what, "the scene builder's main effect did not answer; is --plugins its folder?");
        if (r.error != 0)
            fail(what, "failed in the main effect (" + std::to_string(r.error) + ")");
    }

    host::Host& h_;
    const Options& o_;
};

Options parse(const std::vector<std::string>& args) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& s = args[i];
        auto value = [&](const char* flag) {
            if (i + 1 >= args.size())
                fail(flag, "needs a value", 2);
            return args[++i];
        };
        if (s == "--scene") {
            o.scene = value("--scene");
        } else if (s == "--plugins") {
            o.plugins = value("--plugins");
        } else if (s == "--standins") {
            o.standins = value("--standins");
        } else if (s == "--size") {
            const std::string text = value("--size");
            const std::size_t comma = text.find(',');
            if (comma == std::string::npos || !parseCount(text.substr(0, comma), o.width) ||
                !parseCount(text.substr(comma + 1), o.height) || o.width > host::kMaxCompSide ||
                o.height > host::kMaxCompSide)
                fail("--size " + text,
                     "expected W,H with whole numbers from 1 to " + std::to_string(host::kMaxCompSide), 2);
        } else if (s == "--particles") {
            const std::string text = value("--particles");
            if (!parseCount(text, o.particles))
                fail("--particles " + text, "expected a whole number from 1", 2);
        } else if (s.rfind("--", 0) == 0) {
            fail(s, "unknown option", 2);
        } else if (o.out_dir.empty()) {
            o.out_dir = s;
        } else {
            fail(s, "one output folder only", 2);
        }
    }
    if (o.out_dir.empty())
        fail("OUT_DIR", "missing", 2);
    if (!o.scene.empty()) {
        bool known = false;
        for (const Scene& scene : scenes())
            known = known || o.scene == scene.name;
        if (!known) {
            std::string names;
            for (const Scene& scene : scenes())
                names += (names.empty() ? "" : ", ") + std::string(scene.name);
            fail("--scene " + o.scene, "no such scene (" + names + ")", 2);
        }
    }
    return o;
}

int run(const std::vector<std::string>& args) {
    const Options o = parse(args);
    std::error_code ec;
    std::filesystem::create_directories(o.out_dir, ec);
    if (ec || !std::filesystem::is_directory(o.out_dir))
        fail(o.out_dir, "cannot create the output folder");
    const std::string folder = pluginFolder(o.plugins);
    if (!std::filesystem::is_directory(folder))
        fail(folder, "plug-in folder not found");
    host::Host h(hostOptions(folder));
    std::string error;
    h.loadPlugins(folder, &error);
    if (!error.empty())
        fail(folder, error);
    // The stand-ins after the plug-ins, as the command-line host loads them.
    // A folder named but missing is an error; the default folder may be absent (no shading scenes).
    const std::string standins = standInFolder(o.standins);
    const bool named = !o.standins.empty() && o.standins != "none";
    if (named && !std::filesystem::is_directory(standins))
        fail(standins, "stand-in folder not found");
    if (!standins.empty() && std::filesystem::is_directory(standins)) {
        h.loadPlugins(standins, &error);
        if (!error.empty())
            fail(standins, error);
    }
    try {
        Builder builder(h, o);
        for (const Scene& scene : scenes())
            if (o.scene.empty() || o.scene == scene.name)
                builder.write(scene);
    } catch (...) {
        h.exit();
        throw;
    }
    h.exit();
    if (!h.errors.empty())
        fail("host", h.errors.front());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    for (const std::string& a : args)
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
    try {
        return run(args);
    } catch (const CliError& e) {
        std::fprintf(stderr, "make_example_scenes: %s\n", e.line.c_str());
        return e.code;
    }
}
