// The effect API headers compile together as C++ and keep the values the plug-ins rely on.
#include "host/include/AE_Drawbot.h"
#include "host/include/AE_Effect.h"
#include "host/include/AE_EffectSuites.h"
#include "host/include/AE_GeneralPlug.h"
#include "host/include/Quorvale_Suite.h"
#include "host/include/SPBasic.h"

#include <cstddef>

#include <gtest/gtest.h>

static_assert(PF_VERSION(1, 2, 0, PF_Stage_BETA, 1) == 0x90401);
static_assert((PF_OutFlag2_I_USE_3D_CAMERA | PF_OutFlag2_I_USE_3D_LIGHTS |
               PF_OutFlag2_PARAM_GROUP_START_COLLAPSED_FLAG | PF_OutFlag2_SUPPORTS_SMART_RENDER |
               PF_OutFlag2_FLOAT_COLOR_AWARE | PF_OutFlag2_I_MIX_GUID_DEPENDENCIES |
               PF_OutFlag2_AE13_5_THREADSAFE | PF_OutFlag2_SUPPORTS_GET_FLATTENED_SEQUENCE_DATA) == 0xE0140E);
static_assert((PF_OutFlag2_PARAM_GROUP_START_COLLAPSED_FLAG | PF_OutFlag2_SUPPORTS_SMART_RENDER |
               PF_OutFlag2_FLOAT_COLOR_AWARE | PF_OutFlag2_I_MIX_GUID_DEPENDENCIES |
               PF_OutFlag2_AE13_5_THREADSAFE | PF_OutFlag2_SUPPORTS_GET_FLATTENED_SEQUENCE_DATA) == 0xE01408);
static_assert((PF_OutFlag_WIDE_TIME_INPUT | PF_OutFlag_CUSTOM_UI | PF_OutFlag_I_AM_OBSOLETE |
               PF_OutFlag_DEEP_COLOR_AWARE | PF_OutFlag_SEND_UPDATE_PARAMS_UI) == 0x6208002);
static_assert(PF_Cmd_GET_FLATTENED_SEQUENCE_DATA == 28 && PF_Cmd_COMPLETELY_GENERAL == 17);
static_assert(PF_Err_BAD_CALLBACK_PARAM == 516 && PF_Interrupt_CANCEL == 517);
static_assert(sizeof(PF_State) == 16);
static_assert(sizeof(A_Time) == 8 && sizeof(A_Matrix4) == 128);
static_assert(AEGP_StreamType_MASK == 11);

// Function n of the companion suite sits at position n.
TEST(HostApi, CompanionSuiteFunctionsAreNumberedByPosition) {
    constexpr std::size_t slot = sizeof(void (*)());
    EXPECT_EQ(offsetof(QRV_QuorvaleSuite1, QRV_GetSharedLock), 6 * slot);
    EXPECT_EQ(offsetof(QRV_QuorvaleSuite1, QRV_GetResourceFolder), 7 * slot);
    EXPECT_EQ(offsetof(QRV_QuorvaleSuite1, QRV_GetPresetsRoot), 8 * slot);
    EXPECT_EQ(offsetof(QRV_QuorvaleSuite1, QRV_SmartRenderStart), 23 * slot);
    EXPECT_EQ(offsetof(QRV_QuorvaleSuite1, QRV_NewContext), 35 * slot);
    EXPECT_EQ(offsetof(QRV_QuorvaleSuite1, QRV_GetRenderMemoryBudget), 38 * slot);
    EXPECT_EQ(sizeof(QRV_QuorvaleSuite1), 39 * slot);
    EXPECT_EQ(offsetof(PF_AdvAppSuite2, PF_SetProjectDirty), 1 * slot);
    EXPECT_EQ(offsetof(PF_EffectCustomUIOverlayThemeSuite1, PF_GetPreferredForegroundColor), 1 * slot);
}
