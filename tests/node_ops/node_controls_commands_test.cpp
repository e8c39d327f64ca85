// The controls effect's commands that ask a node kind, run for every kind whose controls build
// exists, through the host layer with the real controls plug-ins: the visibility refresh (15, 16),
// the user-changed parameter (13, with the layer-watching expression on the main effect) and the
// parameter-UI update (14). The expected visibility comes from the kind tables.
#include <set>
#include <string>
#include <vector>

#include "Quorvale_controls_emitter/params/EmitterControlsParamRows.h"
#include "Quorvale_panel/AE/boxes/BasicNodeUI.h"
#include "Quorvale_panel/AE/params/ControlsParamHandlers.h"
#include "nodes/tables/NodeAppearanceTables.h"
#include "nodes/tables/NodeKindTable.h"
#include "nodes/tables/NodeParamTables.h"
#include "tests/node_ops/node_ops_builds.h"
#include "tests/support/controls_fixture.h"

namespace {

constexpr int kSwitchesArea = 5;
constexpr int kStateArea = 4;

// The kinds applied as one of the seven controls builds.
const char* const kKindsWithBuilds[] = {
    "EmitterNode",    "AuxilaryNode",          "LayerSetNode",    "ShapeNode",         "ParticleNode",
    "ForcesNode",     "ForcesNodeTurbulence",  "FieldsNode",      "MotionNode",        "TransformNode",
    "ReplicatorNode", "ReplicatorEmitterNode", "ModelDeformNode", "PhysicsForcesNode",
};

struct KindAppearance {
    const char* className;
    const NodeAppearanceTable* table;
    A_long uiUpdate; // the parameter whose value decides the visibility at a parameter-UI update; 0: none
};

const KindAppearance kAppearances[] = {
    {"EmitterNode", &kEmitterAppearance, 7},
    {"AuxilaryNode", &kAuxilaryAppearance, 7},
    {"ParticleNode", &kParticleAppearance, 7},
    {"FieldsNode", &kFieldsAppearance, 7},
    {"MotionNode", &kMotionAppearance, 79},
    {"ReplicatorEmitterNode", &kReplicatorEmitterAppearance, 29},
    {"ModelDeformNode", &kModelDeformAppearance, 7},
    {"PhysicsForcesNode", &kPhysicsForcesAppearance, 7},
};

const KindAppearance* AppearanceOf(const char* className) {
    for (const KindAppearance& a : kAppearances)
        if (std::strcmp(a.className, className) == 0)
            return &a;
    return nullptr;
}

// The indices a kind reads: its list, after the emitter's for the auxiliary emitter.
std::set<A_long> ReadIndices(const char* className) {
    std::set<A_long> read;
    auto add = [&read](const char* cls) {
        if (const NodeParamList* list = FindNodeParamList(cls))
            for (const NodeParamEntry& e : list->entries)
                read.insert(e.index);
    };
    if (std::strcmp(className, "AuxilaryNode") == 0)
        add("EmitterNode");
    add(className);
    return read;
}

std::set<A_long> SetOf(std::span<const A_long> list) {
    return std::set<A_long>(list.begin(), list.end());
}

std::string NodeRecord(const char* className) {
    return std::string(className) + std::string(1, '\0');
}

std::string PlainBoxRecord() {
    BasicNodeUI box(nullptr);
    std::string bytes(box.SerializeGetSize(), '\0');
    box.Serialize(bytes.data());
    return bytes;
}

class NodeControlsCommands : public ControlsHostFixture {
protected:
    // The kind's controls effect on the layer, with the kind's node record stored in it.
    host::EffectInstance* ApplyKind(const char* className) {
        const NodeKindEntry* kind = FindNodeKind(className);
        EXPECT_NE(kind, nullptr) << className;
        if (kind == nullptr)
            return nullptr;
        build = BuildOfMatchName(kind->matchName);
        EXPECT_NE(build, nullptr) << kind->matchName;
        host::EffectInstance* e = Apply(kind->matchName);
        if (e != nullptr) {
            EXPECT_EQ(A_long(e->streams.size()), build->paramCount);
            SetData(*e, NodeRecord(className), 0);
        }
        return e;
    }

    void SetAllHidden(host::EffectInstance& e, bool hidden) {
        for (int i = 1; i < int(e.streams.size()); ++i)
            SetHidden(e, i, hidden);
    }

    bool GroupEnd(int index) const { return BuildParamType(*build, index) == PF_Param_GROUP_END; }

    const ControlsBuild* build = nullptr;
};

// Commands 15 and 16: a parameter ends shown exactly when the kind reads it and its baseline hide
// list does not name it; the switches row's area and the group ends keep their flags.
TEST_F(NodeControlsCommands, RefreshShowsWhatEachKindReads) {
    for (const char* cls : kKindsWithBuilds) {
        SCOPED_TRACE(cls);
        host::EffectInstance* e = ApplyKind(cls);
        ASSERT_NE(e, nullptr);
        const std::set<A_long> read = ReadIndices(cls);
        std::set<A_long> baselineHide;
        if (const KindAppearance* a = AppearanceOf(cls))
            baselineHide = SetOf(a->table->baselineHide);
        for (int command : {kTalkShowAppearanceGroup, kTalkShowAppearanceGroupAlt}) {
            for (bool before : {false, true}) {
                SetAllHidden(*e, before);
                Send(*e, command);
                for (int i = 1; i < int(e->streams.size()); ++i) {
                    const bool expected = (i == kSwitchesArea || GroupEnd(i))
                                              ? before
                                              : !(read.count(i) != 0 && baselineHide.count(i) == 0);
                    EXPECT_EQ(Hidden(*e, i), expected) << "command " << command << " index " << i;
                }
            }
        }
    }
}

// Command 13 on each row of a kind's popup: the row's show list ends shown, the rest of its hide
// list hidden, every other parameter as it was; the main effect renders again.
TEST_F(NodeControlsCommands, PopupChangeAppliesTheKindsRow) {
    for (const KindAppearance& a : kAppearances) {
        SCOPED_TRACE(a.className);
        host::EffectInstance* e = ApplyKind(a.className);
        ASSERT_NE(e, nullptr);
        for (const NodeAppearanceRow& row : a.table->rows) {
            for (A_long value = 1; value < 32; ++value) {
                if ((row.values & (std::uint32_t(1) << value)) == 0)
                    continue;
                // Start from the other value first, so that the change is one.
                SetAllHidden(*e, value % 2 == 0);
                const bool before = value % 2 == 0;
                const double invalidate = main->streams[kMainParamInvalidate].value.v[0];
                host::Value v;
                v.v[0] = value;
                ASSERT_EQ(h->setParam(*e, a.table->popupIndex, v), PF_Err_NONE);
                EXPECT_NE(main->streams[kMainParamInvalidate].value.v[0], invalidate);
                const std::set<A_long> show = SetOf(row.show), hide = SetOf(row.hide);
                for (int i = 1; i < int(e->streams.size()); ++i) {
                    bool expected = before;
                    if (i != kSwitchesArea && !GroupEnd(i)) {
                        if (show.count(i) != 0)
                            expected = false;
                        else if (hide.count(i) != 0)
                            expected = true;
                    }
                    EXPECT_EQ(Hidden(*e, i), expected) << "value " << value << " index " << i;
                }
            }
        }
    }
}

// Command 13 on the kinds whose handlers never change visibility: the main effect renders again,
// no flag moves.
TEST_F(NodeControlsCommands, OtherChangesOnlyRenderAgain) {
    struct Case {
        const char* className;
        int index; // a parameter of the build that is not the kind's popup
    };
    const Case cases[] = {{"EmitterNode", 10},          {"LayerSetNode", 10},  {"ForcesNode", 7},
                          {"ForcesNodeTurbulence", 19}, {"TransformNode", 16}, {"ReplicatorNode", 7},
                          {"MotionNode", 85},           {"ParticleNode", 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        host::EffectInstance* e = ApplyKind(c.className);
        ASSERT_NE(e, nullptr);
        SetAllHidden(*e, false);
        SetHidden(*e, 9, true);
        const double invalidate = main->streams[kMainParamInvalidate].value.v[0];
        host::Value v = e->streams[std::size_t(c.index)].value;
        v.v[0] += 1;
        ASSERT_EQ(h->setParam(*e, c.index, v), PF_Err_NONE);
        EXPECT_NE(main->streams[kMainParamInvalidate].value.v[0], invalidate);
        for (int i = 1; i < int(e->streams.size()); ++i)
            EXPECT_EQ(Hidden(*e, i), i == 9) << i;
    }
}

// Emitter types "Layer", "Text / Mask", "Spline" and "Layer Path" install the layer-watching
// expression on the main effect's link-layers parameter; the other types leave it alone.
TEST_F(NodeControlsCommands, LayerEmitterTypesInstallTheExpression) {
    for (const char* cls : {"EmitterNode", "AuxilaryNode"}) {
        host::EffectInstance* e = ApplyKind(cls);
        ASSERT_NE(e, nullptr);
        for (A_long type = 1; type <= 11; ++type) {
            host::Stream& link = main->streams[std::size_t(kMainParamLinkLayersExpression)];
            link.expression.clear();
            link.expression_on = false;
            // From another type, so that the value changes.
            host::Value other;
            other.v[0] = type == 1 ? 2 : 1;
            e->streams[kEmitterParamType].value = other;
            host::Value v;
            v.v[0] = type;
            ASSERT_EQ(h->setParam(*e, kEmitterParamType, v), PF_Err_NONE);
            const bool watches = type == 4 || type == 5 || type == 10 || type == 11;
            EXPECT_EQ(link.expression, watches ? std::string(kQuorvaleLayerLinkExpression) : std::string())
                << cls << " type " << type;
            EXPECT_EQ(link.expression_on, watches) << cls << " type " << type;
            if (watches) {
                EXPECT_EQ(link.expression.size(), 260u);
            }
        }
    }
}

// The particle's type 6 and its parameter 31 at 3 or 4, and the field's parameter 8 at 2, install
// the expression too; a change of parameter 31 or 8 alters no visibility.
TEST_F(NodeControlsCommands, OtherLayerSettingsInstallTheExpression) {
    struct Case {
        const char* className;
        int index;
        A_long value;
        bool installs;
    };
    const Case cases[] = {
        {"ParticleNode", 7, 6, true},  {"ParticleNode", 7, 2, false},  {"ParticleNode", 31, 3, true},
        {"ParticleNode", 31, 4, true}, {"ParticleNode", 31, 2, false}, {"FieldsNode", 8, 2, true},
        {"FieldsNode", 8, 1, false},   {"FieldsNode", 7, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.className << " " << c.index << " = " << c.value);
        host::EffectInstance* e = ApplyKind(c.className);
        ASSERT_NE(e, nullptr);
        host::Stream& link = main->streams[std::size_t(kMainParamLinkLayersExpression)];
        link.expression.clear();
        link.expression_on = false;
        SetAllHidden(*e, false);
        host::Value other;
        other.v[0] = c.value == 1 ? 2 : 1;
        e->streams[std::size_t(c.index)].value = other;
        host::Value v;
        v.v[0] = c.value;
        ASSERT_EQ(h->setParam(*e, c.index, v), PF_Err_NONE);
        EXPECT_EQ(link.expression, c.installs ? std::string(kQuorvaleLayerLinkExpression) : std::string());
        EXPECT_EQ(link.expression_on, c.installs);
        if (c.index != 7) {
            // No visibility change: every flag as it was.
            for (int i = 1; i < int(e->streams.size()); ++i)
                EXPECT_FALSE(Hidden(*e, i)) << i;
        }
    }
}

// Command 14 on a shown effect: what the kind does not read ends hidden unless the show list for its
// deciding popup's current value names it; what it reads, the two areas and the group ends keep
// their flags.
TEST_F(NodeControlsCommands, UpdateHidesWhatEachKindDoesNotRead) {
    for (const char* cls : kKindsWithBuilds) {
        SCOPED_TRACE(cls);
        host::EffectInstance* e = ApplyKind(cls);
        ASSERT_NE(e, nullptr);
        SetUIData(*e, PlainBoxRecord(), 0);
        const std::set<A_long> read = ReadIndices(cls);
        const KindAppearance* a = AppearanceOf(cls);
        std::vector<A_long> values = {0};
        if (a != nullptr && a->uiUpdate != 0)
            values = {1, 2, 3};
        for (A_long value : values) {
            std::set<A_long> show;
            if (value != 0) {
                e->streams[std::size_t(a->uiUpdate)].value.v[0] = value;
                std::vector<A_long> s(kNodeAppearanceListRoom, 0), hd(kNodeAppearanceListRoom, 0);
                NodeAppearanceFill(*a->table, a->uiUpdate, value, s.data(), hd.data());
                for (A_long i : s) {
                    if (i == 0)
                        break;
                    show.insert(i);
                }
            }
            SetAllHidden(*e, false);
            ASSERT_EQ(h->cmdUpdateParamsUI(*e), PF_Err_NONE);
            for (int i = 1; i < int(e->streams.size()); ++i) {
                const bool kept = i == kStateArea || i == kSwitchesArea || GroupEnd(i) || read.count(i) != 0;
                const bool expected = kept ? false : show.count(i) == 0;
                EXPECT_EQ(Hidden(*e, i), expected) << "value " << value << " index " << i;
            }
        }
    }
}

} // namespace
