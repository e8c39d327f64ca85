// The preset handler of the preset test build: a key for each of its parameters, with the data
// handlers a node kind gives such parameters.
#pragma once

#include "nodes/data_handlers/FilePathDataHandler.h"
#include "nodes/data_handlers/ParamDataHandlers.h"
#include "nodes/ops/NodePresetHandlers.h"
#include "tests/presets/preset_test_build.h"

// "Mode:" by name; 4 has none.
class TestModeTable : public PresetPopupParamValues {
public:
    TestModeTable() {
        AddParamData(1, "MODE_A");
        AddParamData(2, "MODE_B");
        AddParamData(3, "MODE_C");
        // Leaving 4 out gives the table a hole in the middle: of the five popup values of
        // kTestMode, the fourth has no preset name.
        AddParamData(5, "MODE_E");
    }
};

class TestBuildPresetHandler : public QuorvaleNodePresetHadler {
public:
    TestBuildPresetHandler(AEGP_EffectRefH effect, const SPBasicSuite* basic)
        : QuorvaleNodePresetHadler(effect, basic) {
        // sectionName is inherited, so it can't go in the initialiser list and is assigned once
        // the base has been built.
        sectionName = "TestNode";
        // The keys run without a gap from index 7 to 21, which makes fifteen; nullptr marks the
        // parameters that get no data handler of their own.
        AddParamData(kTestAmount, "test_amount", nullptr);
        AddParamData(kTestTint, "test_tint", nullptr);
        AddParamData(kTestOrigin, "test_origin", new OriginXYDataHandler());
        AddParamData(kTestMode, "test_mode", new TestModeTable());
        AddParamData(kTestCurve, "test_curve", new LineGraphDataHandler());
        AddParamData(kTestGradient, "test_gradient", new ColorGraphDataHandler());
        AddParamData(kTestName, "test_name", new TextDataHandler());
        AddParamData(kTestLayer, "test_layer", new LayerDataHandler());
        AddParamData(kTestGroupStart, "test_more_group_start", nullptr);
        AddParamData(kTestFlag, "test_flag", nullptr);
        AddParamData(kTestTurn, "test_turn", nullptr);
        AddParamData(kTestGroupEnd, "test_more_group_end", nullptr);
        AddParamData(kTestFixed, "test_fixed", nullptr);
        // Unlike the other data handlers here, this one takes the preset handler itself and the
        // suite pointer; by this point the base part of this already exists.
        AddParamData(kTestFile, "test_file", new FilePathDataHandler(this, basic));
        AddParamData(kTestSequence, "test_sequence", nullptr);
    }
};
