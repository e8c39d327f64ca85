// The kinds' controls parameter handlers: every change makes the main effect render again, some
// changes alter the shown parameters, and layer-dependent settings install the layer-watching
// expression on the link-layers parameter of a real main effect in the host layer.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Quorvale_panel/AE/params/ControlsParamHandlers.h"
#include "tests/support/catalogue_fixture.h"

namespace {

// The expression as the main effect must receive it.
const std::string kExpectedExpression =
    "x=[0,0,0]; n= thisComp.numLayers; for(i=0;i<n;i++) { \tl= thisComp.layer(i+1); \tif(l.hasVideo) "
    "\t\tx+=l.toWorld([123.34,824.24,920.32],time); \t\tx[0]+= l.name.charCodeAt(); \t\tx[1]+= "
    "l.name.charCodeAt(); \t\t} seedRandom(x[0]*x[1]+x[2] * x[0]);random(x[0]+x[1]+x[2]);";

// The render hook is a plain function pointer and cannot carry state, so the count is kept here;
// each check sets it to 0 just before the change it measures.
int gRenderAgainCalls = 0;
A_Err CountRenderAgain(PF_InData*, bool) {
    ++gRenderAgainCalls;
    return A_Err(0);
}

// The two outcomes are independent: Particle parameter 31 with value 4 returns false yet installs
// the expression, while Emitter parameter 7 with value 2 returns true and installs nothing.
struct HandlerCase {
    const char* handler;
    PF_ParamIndex index;
    A_long value;
    bool result;
    bool installs;
};

// Builds a new handler on every call and hands ownership to the caller. The map is built once;
// at() throws on a name it does not hold, so a misspelt table row fails the test instead of
// running the wrong handler.
std::unique_ptr<ExternalControlsParamHandler> Make(const std::string& name) {
    static const std::map<std::string, std::function<ExternalControlsParamHandler*()>> kMake = {
        {"base", [] { return new ExternalControlsParamHandler(); }},
        {"Emitter", [] { return new EmitterNodeParamHandler(); }},
        {"Particle", [] { return new ParticleNodeParamHandler(); }},
        {"Fields", [] { return new FieldsNodeParamHandler(); }},
        {"ModelDeform", [] { return new ModelDeformNodeParamHandler(); }},
        {"ReplicatorEmitter", [] { return new ReplicatorEmitterNodeParamHandler(); }},
        {"Motion", [] { return new MotionNodeParamHandler(); }},
        {"PhysicsForces", [] { return new PhysicsForcesNodeParamHandler(); }},
        {"Transform", [] { return new TransformNodeParamHandler(); }},
        {"Material", [] { return new MaterialNodeParamHandler(); }},
        {"Lights", [] { return new LightsNodeParamHandler(); }},
        {"Air", [] { return new AirNodeParamHandler(); }},
        {"Splitter", [] { return new SplitterNodeParamHandler(); }},
        {"PhysicsParams", [] { return new PhysicsParamsNodeParamHandler(); }},
        {"Override", [] { return new OverrideNodeParamHandler(); }},
        {"UIGroup", [] { return new UIGroupNodeParamHandler(); }},
        {"Model", [] { return new ModelNodeParamHandler(); }},
    };
    return std::unique_ptr<ExternalControlsParamHandler>(kMake.at(name)());
}

class ParamHandlers : public CatalogueHost {
protected:
    void SetUp() override {
        CatalogueHost::SetUp();
        // The hook is static, shared by all handlers, so setting it once here covers every handler
        // that Make returns later.
        ExternalControlsParamHandler::SetRenderAgain(&CountRenderAgain);
    }
    void TearDown() override {
        // Cleared before the host goes down, so the counting stub does not stay installed for
        // tests outside this fixture.
        ExternalControlsParamHandler::SetRenderAgain(nullptr);
        CatalogueHost::TearDown();
    }

    // Gives a reference into the live main effect, so clearing the expression through it resets
    // the host's own state.
    host::Stream& LinkStream() { return main->streams[std::size_t(kMainParamLinkLayersExpression)]; }

    // One change of `index` to the popup value, handed to the handler as the controls effect would.
    bool Change(ExternalControlsParamHandler& handler, PF_ParamIndex index, A_long value, bool withMain) {
        // All 120 entries are zeroed, so a handler that looks at a parameter other than the
        // changed one reads 0 instead of stray memory. The index must stay below 120; the highest
        // in the table is 79.
        std::vector<PF_ParamDef> defs(120);
        std::vector<PF_ParamDef*> params(120);
        for (std::size_t i = 0; i < defs.size(); ++i) {
            std::memset(&defs[i], 0, sizeof defs[i]);
            // These pointers stay valid because defs is never resized after this.
            params[i] = &defs[i];
        }
        defs[std::size_t(index)].param_type = PF_Param_POPUP;
        defs[std::size_t(index)].u.pd.value = value;
        bool result = false;
        if (withMain) {
            // The reference is used only inside the callback, so the answer is carried out through
            // the captured result.
            WithRef(main, [&](AEGP_EffectRefH ref) {
                result =
                    handler.HandleParamChange(index, params.data(), ref, nullptr, h->basicSuite(), nullptr);
            });
        } else {
            result =
                handler.HandleParamChange(index, params.data(), nullptr, nullptr, h->basicSuite(), nullptr);
        }
        return result;
    }
};

TEST_F(ParamHandlers, ChangesRenderAgainAlterVisibilityAndInstallTheExpression) {
    // The values that install differ by handler: on parameter 7, value 6 installs for Particle but
    // not for Emitter. Fields reacts to two parameters in different ways: 8 with value 2 installs
    // and returns false, 7 with value 2 returns true and installs nothing.
    const HandlerCase cases[] = {
        {"Emitter", 7, 4, true, true},   // "Layer"
        {"Emitter", 7, 5, true, true},   // "Text / Mask"
        {"Emitter", 7, 10, true, true},  // "Spline"
        {"Emitter", 7, 11, true, true},  // "Layer Path"
        {"Emitter", 7, 2, true, false},  // "Box"
        {"Emitter", 7, 6, true, false},  // "Grid"
        {"Emitter", 8, 4, false, false}, // another parameter
        {"Particle", 7, 6, true, true},
        {"Particle", 7, 2, true, false},
        {"Particle", 31, 4, false, true},
        {"Particle", 31, 3, false, true},
        {"Particle", 31, 2, false, false},
        {"Fields", 8, 2, false, true},
        {"Fields", 8, 3, false, false},
        {"Fields", 7, 2, true, false},
        {"ModelDeform", 7, 1, true, false},
        {"ModelDeform", 8, 1, false, false},
        {"ReplicatorEmitter", 29, 1, true, false},
        {"ReplicatorEmitter", 7, 1, false, false},
        {"Motion", 79, 2, true, false},
        {"Motion", 7, 2, false, false},
        {"PhysicsForces", 7, 3, true, false},
        {"Transform", 7, 4, false, false},
        {"Material", 7, 4, false, false},
        {"Lights", 7, 4, false, false},
        {"Air", 7, 4, false, false},
        {"Splitter", 7, 4, false, false},
        {"base", 7, 4, false, false},
        {"Model", 56, 1, true, true},
        {"Model", 7, 1, true, false},
        {"Override", 7, 6, true, false},
        {"Override", 8, 1, false, false},
    };
    for (const HandlerCase& k : cases) {
        SCOPED_TRACE(std::string(k.handler) + " parameter " + std::to_string(k.index) + " value " +
                     std::to_string(k.value));
        // All rows share one main effect. Without this reset, an expression left by an earlier row
        // would satisfy a row that expects an install and fail one that expects none.
        LinkStream().expression.clear();
        LinkStream().expression_on = false;
        auto handler = Make(k.handler);
        gRenderAgainCalls = 0;
        EXPECT_EQ(Change(*handler, k.index, k.value, true), k.result);
        // Exactly one request is expected even for rows that return false and install nothing,
        // such as Transform.
        EXPECT_EQ(gRenderAgainCalls, 1);
        if (k.installs) {
            EXPECT_EQ(LinkStream().expression, kExpectedExpression);
            EXPECT_TRUE(LinkStream().expression_on);
        } else {
            EXPECT_TRUE(LinkStream().expression.empty());
        }

        // Without a main effect on the layer: the same answer, only the render request.
        gRenderAgainCalls = 0;
        // The run with a main effect may just have installed the expression, so it is emptied
        // again before checking that a null reference installs nothing.
        LinkStream().expression.clear();
        EXPECT_EQ(Change(*handler, k.index, k.value, false), k.result);
        EXPECT_EQ(gRenderAgainCalls, 1);
        EXPECT_TRUE(LinkStream().expression.empty());
    }
    // The length guards this test's own literal, tabs and joined pieces included; the next check
    // then ties the production constant to it.
    EXPECT_EQ(kExpectedExpression.size(), 260u);
    EXPECT_EQ(std::string(kQuorvaleLayerLinkExpression), kExpectedExpression);
}

TEST_F(ParamHandlers, ExpressionInstallStopsQuietlyOnAHostError) {
    // A main effect reference the host does not know: its stream cannot be had.
    int notAnEffect = 0;
    // Emitter with parameter 7 and value 4 is a combination that installs, so the handler really
    // reaches the failing host call.
    auto handler = Make("Emitter");
    PF_ParamDef def;
    std::memset(&def, 0, sizeof def);
    def.u.pd.value = 4;
    // Eight pointers to one definition make index 7 the last valid one, and whichever entry is
    // read gives value 4.
    std::vector<PF_ParamDef*> params(8, &def);
    gRenderAgainCalls = 0;
    // The reference is not null, so this differs from the case without a main effect. The handler
    // drops the install error: it still returns true and asks for one render.
    EXPECT_TRUE(handler->HandleParamChange(7, params.data(), reinterpret_cast<AEGP_EffectRefH>(&notAnEffect),
                                           nullptr, h->basicSuite(), nullptr));
    EXPECT_EQ(gRenderAgainCalls, 1);
    // Called directly, the same install does report the error that the handler keeps to itself.
    EXPECT_NE(EnableQuorvaleEffectExpression(nullptr, h->basicSuite(),
                                             reinterpret_cast<AEGP_EffectRefH>(&notAnEffect)),
              A_Err(0));
    EXPECT_TRUE(LinkStream().expression.empty());
}

TEST_F(ParamHandlers, UIUpdateParametersAndMatchNames) {
    struct Row {
        const char* handler;
        A_long uiUpdate; // 0: none
        const char* matchName;
    };
    // Match names are not unique to a handler: base shares Emitter's, ReplicatorEmitter shares
    // Transform's and Motion shares Fields'.
    const Row rows[] = {
        {"base", 0, "KM_Qorvle_cntrls_emitter_1"},
        {"Emitter", 7, "KM_Qorvle_cntrls_emitter_1"},
        {"Particle", 7, "KM_Qorvle_cntrls_particle_1"},
        {"Fields", 7, "KM_Qorvle_cntrls_space_1"},
        {"ModelDeform", 7, "KM_Qorvle_cntrls_modeldeform_1"},
        {"ReplicatorEmitter", 29, "KM_Qorvle_cntrls_transform_1"},
        {"Motion", 79, "KM_Qorvle_cntrls_space_1"},
        {"PhysicsForces", 7, "KM_Qorvle_cntrls_phys_forces_1"},
        {"Transform", 0, "KM_Qorvle_cntrls_transform_1"},
        {"Material", 0, "KM_Qorvle_cntrls_material_1"},
        {"Model", 0, "KM_Qorvle_cntrls_model_1"},
        {"Lights", 0, "KM_Qorvle_cntrls_lights_1"},
        {"Air", 0, "KM_Qorvle_cntrls_air_1"},
        {"Splitter", 0, "KM_Qorvle_cntrls_splitter_1"},
        {"PhysicsParams", 0, "KM_Qorvle_cntrls_phys_params_1"},
        {"Override", 7, "KM_Qorvle_cntrls_override_1"},
        {"UIGroup", 0, "KM_Qorvle_cntrls_uigroups_1"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.handler);
        auto handler = Make(r.handler);
        // Starts as zeros, so a handler without an update parameter can leave the list alone and
        // still match the row's 0. For the others, the 0 in the second slot shows that one index
        // was reported.
        std::vector<A_long> list(ExternalControlsParamHandler::kParamUIUpdateListSize, 0);
        EXPECT_EQ(handler->GetParamUIUpdate(list.data()), r.uiUpdate != 0);
        EXPECT_EQ(list[0], r.uiUpdate);
        EXPECT_EQ(list[1], 0);
        char name[ExternalControlsParamHandler::kMatchNameSize];
        // Filled with a character other than zero, so the string comparison passes only if the
        // handler writes its own terminator.
        std::memset(name, 'x', sizeof name);
        handler->GetControlsMatchName(name);
        EXPECT_STREQ(name, r.matchName);
    }
}

} // namespace
