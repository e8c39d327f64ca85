/*
 * Builds the records from which the bitmap tests make their model and material bundles. Each
 * constructor fills its data node with parameters drawn from the record's own pool, then points
 * its bundle at that node. A test changes a setting by assigning a new parameter from the same
 * record's pool before it builds the bitmap. The bundle holds addresses inside the record, so a
 * record has to stay in place and outlive the frame that draws it.
 */
#pragma once

// A model bundle over a parameter pool for the particle bitmap's tests: a model node of the given
// kind with the stand-in's defaults (size 100 %, single-sided, shadows cast and accepted, the
// primitive a 1 x 1 x 1 box of 5 segments a side), and material nodes with a plain white surface.

#include "Quorvale_panel/AE/records/QuorvaleNodeSimData.h"
#include "nodes/records/SimEmitterParticleData.h"
#include "nodes/records/SimMaterialData.h"
#include "simulation/SimInfo.h"
#include "tests/support/sim_params.h"

namespace bitmap_test {

struct ModelRecord {
    explicit ModelRecord(int kind) {
        // The tests pass 2 for a node that draws its primitive; 0 is a node of no kind, which
        // gives its bundle no instance.
        data.modelType = pool.Popup(kind);
        data.primitiveType = pool.Popup(1);
        data.primitiveSizeX = pool.Number(1);
        data.primitiveSizeY = pool.Number(1);
        data.primitiveSizeZ = pool.Number(1);
        data.primitiveSegmentsX = pool.Number(5);
        data.primitiveSegmentsY = pool.Number(5);
        data.primitiveSegmentsZ = pool.Number(5);
        data.primitiveBevelSize = pool.Number(0);
        data.primitiveBevelSegments = pool.Number(2);
        // At 100 % the primitive's sides are multiplied by the particle size alone: the unit box
        // drawn at size 12 is 12 wide, a 20 x 20 plane at size 1 stays 20 x 20.
        data.size = pool.Number(100);
        data.originXY = pool.Point(0, 0);
        data.originZ = pool.Number(0);
        data.angleX = pool.Number(0);
        data.angleY = pool.Number(0);
        data.angleZ = pool.Number(0);
        data.flipX = pool.Checkbox(false);
        data.flipY = pool.Checkbox(false);
        data.flipZ = pool.Checkbox(false);
        data.normalizeToSize = pool.Checkbox(false);
        data.snapToCentre = pool.Checkbox(false);
        data.doubleSided = pool.Checkbox(false);
        data.smoothNormals = pool.Checkbox(false);
        data.smoothingThreshold = pool.Number(30);
        data.uvMapType = pool.Popup(1);
        data.castShadow = pool.Checkbox(true);
        data.acceptShadow = pool.Checkbox(true);
        data.layer = pool.Layer(0);
        data.inheritMotionLayer = pool.Layer(0);
        data.sequence = pool.Checkbox(false);
        data.sequenceLoop = pool.Checkbox(false);
        data.sequenceOffset = pool.Number(0);
        // A copy of the record would still point at the original's data, so tests hand records on
        // by reference.
        bundle.model = &data;
    }

    test_support::SimParamPool pool;
    SimModelData data;
    SimModelBundleData bundle;
};

// Model bundles and mesh slots refer to a material by the address of its bundle, so one record
// listed in two model bundles counts as the same material in both.
struct MaterialRecord {
    MaterialRecord() {
        data.materialType = pool.Popup(1);
        data.diffuseAmount = pool.Number(100);
        data.furtherSetting10 = pool.Number(0); // ambient
        data.diffuseColour = pool.Colour(1, 1, 1, 1);
        data.diffuseMixAmount = pool.Number(0);
        data.diffuseMapLayer = pool.Layer(0);
        data.diffuseMapOpacity = pool.Number(100);
        data.furtherSetting17 = pool.Number(0); // gloss
        data.glossMapLayer = pool.Layer(0);
        data.furtherSetting21 = pool.Number(0); // reflection
        data.reflectionMapLayer = pool.Layer(0);
        data.furtherSetting25 = pool.Number(100); // bump
        data.bumpMapLayer = pool.Layer(0);
        data.transparentOpacity = pool.Number(100);
        data.transparentMix = pool.Number(0);
        data.textureTime = pool.Popup(1);
        // 0 claims no slot. Tests for slot numbers replace it; when two materials of a bundle both
        // ask for 2, the first listed keeps it.
        data.materialIdNumber = pool.Number(0);
        bundle.material = &data;
    }

    test_support::SimParamPool pool;
    SimMaterialData data;
    SimMaterialBundleData bundle;
};

} // namespace bitmap_test
