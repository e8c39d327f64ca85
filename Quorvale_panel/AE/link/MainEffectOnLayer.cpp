/*
 * Walks a layer's effects in order, asking the host for each one's installed key, and returns the
 * first index whose key equals the table's main key.
 */
#include "Quorvale_panel/AE/link/MainEffectOnLayer.h"

#include "framework/host_sdk/AEGP_SuiteHandler.h"

A_long FindQuorvale_effectEffectOnLayer(AEGP_SuiteHandler& suites, const IdentityVariables& ids,
                                        AEGP_LayerH layer) {
    // Key 0 marks a kind that is not installed, so there is nothing to look for.
    if (layer == nullptr || ids.mainKey == 0) {
        return -1;
    }
    AEGP_EffectSuite2* effects = suites.EffectSuite2();
    A_long count = 0;
    if (effects->AEGP_GetLayerNumEffects(layer, &count) != A_Err(0) || count <= 0) {
        return -1;
    }
    for (A_long index = 0; index < count; ++index) {
        AEGP_EffectRefH effect = nullptr;
        if (effects->AEGP_GetLayerEffectByIndex(0, layer, index, &effect) != A_Err(0) || effect == nullptr) {
            return -1;
        }
        AEGP_InstalledEffectKey key = AEGP_InstalledEffectKey_NONE;
        const A_Err err = effects->AEGP_GetInstalledKeyFromLayerEffect(effect, &key);
        // The reference is given back before the error is looked at, so no exit keeps it.
        effects->AEGP_DisposeEffect(effect);
        if (err != A_Err(0)) {
            return -1;
        }
        if (static_cast<int32_t>(key) == ids.mainKey) {
            return index;
        }
    }
    return -1;
}
