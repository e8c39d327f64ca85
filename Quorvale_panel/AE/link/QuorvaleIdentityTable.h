#pragma once

#include <cstdint>

// Installed keys of the main effect and of the fourteen controls kinds, found once at global setup
// by walking the host's installed effects (GetKey, in the effect shell). A kind that is not installed
// keeps key 0. The graph layer reads the table through the instance's global data.
inline constexpr int kIdentityControlsKinds = 14;
inline constexpr int kIdentityMatchNameSize = 100;

struct IdentityControlsEntry {
    char matchName[kIdentityMatchNameSize];
    int32_t installedKey;
};

struct IdentityVariables {
    uint8_t foundAll;
    int32_t mainKey;
    IdentityControlsEntry controls[kIdentityControlsKinds];
};

// Indices of the controls kinds in IdentityVariables::controls.
enum IdentityControlsKind : int {
    kIdentityEmitter = 0,
    kIdentityParticle,
    kIdentityAir,
    kIdentitySpace,
    kIdentityTransform,
    kIdentityLights,
    kIdentityModel,
    kIdentityMaterial,
    kIdentitySplitter,
    kIdentityOverride,
    kIdentityUIGroups,
    kIdentityModelDeform,
    kIdentityPhysParams,
    kIdentityPhysForces
};

inline constexpr const char* kQuorvaleMainMatchName = "KM Quorvale_effect_0_6";
