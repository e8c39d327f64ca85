/*
 * One gtest helper selects the accessor that fits the parameter's kind and compares its result
 * with the host's value, within a tolerance for numbers, points and colours and exactly otherwise.
 * The checks are non-fatal, so a mismatch does not stop the caller's later ones.
 */
#pragma once

// What a bound record member read back, against the stream value set on its controls parameter.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Quorvale_panel/AE/params/ExternalParam.h"
#include "host/src/host.h"

inline void ExpectRead(const ExternalParam& p, const host::Value& want, const char* member, float time) {
    SCOPED_TRACE(std::string(member) + " at " + std::to_string(time));
    switch (p.Kind()) {
    case kExternalCheckbox:
        EXPECT_EQ(p.Checkbox(), want.v[0] != 0);
        break;
    case kExternalNumber:
    case kExternalAngle:
        EXPECT_NEAR(p.Number(), want.v[0], 1e-4);
        break;
    case kExternalPopup:
        EXPECT_EQ(p.Popup(), std::int32_t(want.v[0]));
        break;
    case kExternalPoint2D:
        EXPECT_NEAR(p.Point()[0], want.v[0], 1e-3);
        EXPECT_NEAR(p.Point()[1], want.v[1], 1e-3);
        break;
    // The host value keeps alpha first: v[0] is compared with component 3 of the read colour, and
    // v[1] with component 0.
    case kExternalColour: // stored red, green, blue, alpha
        EXPECT_NEAR(p.Colour()[0], want.v[1], 1e-4);
        EXPECT_NEAR(p.Colour()[1], want.v[2], 1e-4);
        EXPECT_NEAR(p.Colour()[2], want.v[3], 1e-4);
        EXPECT_NEAR(p.Colour()[3], want.v[0], 1e-4);
        break;
    case kExternalLayer:
        EXPECT_EQ(p.LayerID(), want.layer_id);
        break;
    default:
        ADD_FAILURE() << "read as kind " << p.Kind();
    }
}
