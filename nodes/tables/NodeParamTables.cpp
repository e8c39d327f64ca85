#include "nodes/tables/NodeParamTables.h"

#include <iterator>

#include "nodes/tables/ClassRows.h"
namespace {

constexpr NodeParamForm P = NodeParamForm::plain;
constexpr NodeParamForm D = NodeParamForm::destination;
constexpr NodeParamForm L = NodeParamForm::linked;

// clang-format off
// 72 parameters
constexpr NodeParamEntry kEmitterNode[] = {
    {41, P}, {48, P}, {49, P}, {63, P}, {7, L}, {8, L}, {9, D}, {10, D}, {11, D}, {12, D}, {13, P}, {21, P},
    {22, P}, {23, P}, {18, P}, {19, P}, {20, P}, {28, P}, {14, P}, {16, D}, {15, P}, {17, P}, {24, P},
    {90, P}, {43, P}, {44, P}, {45, P}, {46, P}, {47, P}, {42, P}, {40, P}, {50, P}, {59, P}, {60, P},
    {61, P}, {62, P}, {69, P}, {71, D}, {72, D}, {73, D}, {74, D}, {75, D}, {76, D}, {77, D}, {79, D},
    {78, D}, {80, D}, {81, D}, {85, D}, {70, D}, {86, D}, {89, P}, {64, P}, {65, D}, {66, P}, {67, P},
    {52, P}, {68, P}, {51, P}, {54, P}, {55, P}, {56, P}, {57, P}, {58, P}, {25, P}, {26, P}, {27, P},
    {87, D}, {88, D}, {82, D}, {83, D}, {84, D},
};
// 11 parameters
constexpr NodeParamEntry kAuxilaryNode[] = {
    {29, P}, {39, P}, {33, P}, {38, P}, {30, P}, {31, P}, {32, P}, {37, P}, {34, P}, {35, P}, {36, P},
};
// 70 parameters
constexpr NodeParamEntry kParticleNode[] = {
    {10, P}, {25, P}, {26, P}, {29, P}, {30, P}, {45, P}, {46, P}, {51, P}, {52, P}, {58, P}, {59, P},
    {70, P}, {71, P}, {75, P}, {7, P}, {8, D}, {9, P}, {11, P}, {12, P}, {14, P}, {15, P}, {13, P}, {27, D},
    {16, P}, {17, P}, {28, D}, {19, P}, {20, D}, {18, P}, {22, P}, {23, P}, {31, P}, {32, P}, {33, P},
    {34, P}, {35, P}, {36, P}, {37, P}, {38, P}, {39, P}, {40, P}, {41, P}, {44, P}, {42, P}, {43, P},
    {24, P}, {47, D}, {48, P}, {49, P}, {50, P}, {68, P}, {53, P}, {54, D}, {55, P}, {56, P}, {57, P},
    {60, P}, {69, P}, {61, P}, {63, P}, {62, P}, {64, P}, {65, P}, {66, P}, {67, P}, {72, P}, {73, P},
    {74, P}, {76, P}, {77, P},
};
// 10 parameters
constexpr NodeParamEntry kForcesNode[] = {
    {7, P}, {8, P}, {10, P}, {11, P}, {12, P}, {17, P}, {13, P}, {14, P}, {9, P}, {15, P},
};
// 70 parameters
constexpr NodeParamEntry kFieldsNode[] = {
    {66, P}, {78, P}, {31, P}, {44, P}, {45, P}, {52, P}, {53, P}, {60, P}, {7, P}, {8, P}, {9, P}, {11, P},
    {12, P}, {41, P}, {32, P}, {33, P}, {34, P}, {13, P}, {47, P}, {46, P}, {48, P}, {50, P}, {51, P},
    {49, P}, {61, P}, {62, P}, {63, P}, {64, P}, {65, P}, {14, P}, {15, P}, {16, P}, {38, P}, {40, P},
    {42, P}, {39, P}, {57, P}, {58, P}, {59, P}, {54, P}, {55, P}, {56, P}, {35, P}, {36, P}, {37, P},
    {43, P}, {68, D}, {69, D}, {70, D}, {71, D}, {72, D}, {73, D}, {77, D}, {76, D}, {75, D}, {17, P},
    {30, P}, {23, P}, {24, D}, {20, D}, {21, P}, {26, P}, {27, P}, {18, P}, {25, P}, {19, P}, {28, P},
    {22, P}, {29, P}, {10, P},
};
// 103 parameters
constexpr NodeParamEntry kReplicatorEmitterNode[] = {
    {29, P}, {30, P}, {31, P}, {107, P}, {32, P}, {33, P}, {36, P}, {37, P}, {38, P}, {42, P}, {43, P},
    {44, P}, {39, P}, {40, P}, {41, P}, {52, P}, {53, P}, {55, P}, {54, P}, {60, P}, {56, P}, {57, P},
    {58, P}, {65, P}, {66, P}, {62, P}, {63, P}, {64, P}, {67, P}, {68, P}, {74, P}, {75, P}, {76, P},
    {71, P}, {72, P}, {73, P}, {77, P}, {79, P}, {87, P}, {70, P}, {78, P}, {61, P}, {69, P}, {35, P},
    {50, P}, {51, P}, {59, P}, {80, P}, {82, D}, {83, D}, {84, D}, {85, P}, {112, P}, {131, P}, {114, P},
    {109, P}, {115, P}, {46, P}, {118, P}, {116, P}, {117, P}, {119, P}, {86, P}, {110, P}, {108, P},
    {127, P}, {130, P}, {129, P}, {126, P}, {88, P}, {92, P}, {89, P}, {90, P}, {91, P}, {93, P}, {105, P},
    {94, P}, {96, P}, {95, P}, {97, P}, {98, P}, {99, P}, {101, P}, {100, P}, {102, P}, {103, P}, {104, P},
    {120, P}, {125, P}, {121, P}, {122, P}, {124, P}, {123, P}, {34, P}, {45, P}, {47, P}, {48, P}, {49, P},
    {106, P}, {111, P}, {113, P}, {128, P}, {81, P},
};
// 13 parameters
constexpr NodeParamEntry kTransformNode[] = {
    {16, P}, {17, P}, {18, P}, {19, P}, {20, P}, {24, P}, {25, P}, {26, P}, {21, P}, {22, P}, {23, P},
    {27, P}, {28, P},
};
// 24 parameters
constexpr NodeParamEntry kForcesNodeTurbulence[] = {
    {19, P}, {20, P}, {21, P}, {22, P}, {23, P}, {24, P}, {25, P}, {26, P}, {32, P}, {29, P}, {30, P},
    {33, P}, {34, P}, {35, P}, {37, P}, {27, P}, {28, P}, {38, P}, {39, P}, {40, P}, {36, P}, {31, D},
    {41, P}, {42, P},
};
// 8 parameters
constexpr NodeParamEntry kLightsNode[] = {
    {7, P}, {8, P}, {9, P}, {10, P}, {11, P}, {12, P}, {13, P}, {14, P},
};
// 28 parameters
constexpr NodeParamEntry kMotionNode[] = {
    {79, P}, {80, P}, {85, P}, {86, P}, {87, P}, {88, P}, {89, P}, {94, P}, {83, P}, {108, P}, {96, P},
    {98, P}, {99, P}, {100, P}, {97, P}, {95, P}, {101, P}, {91, P}, {92, P}, {93, P}, {82, P}, {102, P},
    {105, P}, {106, P}, {81, P}, {104, P}, {103, P}, {107, P},
};
// 53 parameters
constexpr NodeParamEntry kModelDeformNode[] = {
    {21, P}, {31, P}, {7, P}, {9, P}, {10, P}, {30, P}, {22, P}, {23, P}, {24, P}, {11, P}, {32, P}, {12, P},
    {28, P}, {29, P}, {25, P}, {26, P}, {27, P}, {13, P}, {20, P}, {15, D}, {17, P}, {18, P}, {14, P},
    {16, P}, {19, P}, {8, P}, {33, P}, {34, P}, {35, P}, {36, P}, {37, P}, {38, P}, {39, P}, {40, P}, {41, P},
    {42, P}, {44, P}, {45, P}, {46, P}, {47, P}, {43, P}, {49, P}, {50, P}, {48, P}, {51, P}, {52, P},
    {53, P}, {57, P}, {58, P}, {59, P}, {54, P}, {55, P}, {56, P},
};
// 40 parameters
constexpr NodeParamEntry kPhysicsForcesNode[] = {
    {7, P}, {19, P}, {20, P}, {21, P}, {22, P}, {23, P}, {24, P}, {13, P}, {10, P}, {11, P}, {14, P}, {15, P},
    {16, P}, {17, P}, {18, P}, {9, P}, {12, P}, {8, P}, {25, P}, {26, P}, {27, P}, {28, P}, {29, P}, {30, P},
    {31, P}, {32, P}, {33, P}, {34, P}, {35, P}, {37, P}, {38, P}, {39, P}, {40, P}, {36, P}, {41, P},
    {42, P}, {43, P}, {44, P}, {45, P}, {46, P},
};
// 11 parameters
constexpr NodeParamEntry kPhysicsParamsNode[] = {
    {7, P}, {8, P}, {9, P}, {11, P}, {13, P}, {15, P}, {12, P}, {10, P}, {17, P}, {14, P}, {16, P},
};
// 9 parameters
constexpr NodeParamEntry kReplicatorNode[] = {
    {7, P}, {8, P}, {9, P}, {10, P}, {11, P}, {12, P}, {14, P}, {13, P}, {15, P},
};
// 2 parameters
constexpr NodeParamEntry kSplitterNode[] = {
    {7, P}, {8, P},
};
// 27 parameters
constexpr NodeParamEntry kMaterialNode[] = {
    {7, D}, {33, D}, {8, P}, {15, P}, {11, D}, {9, D}, {10, D}, {14, D}, {12, D}, {13, D}, {26, D}, {16, P},
    {19, P}, {17, D}, {18, D}, {20, P}, {23, P}, {21, D}, {22, D}, {24, P}, {27, P}, {25, D}, {32, D},
    {28, P}, {31, P}, {29, D}, {30, D},
};
// 49 parameters; 25 and 38 have none. Every one the model reads goes to its record.
constexpr NodeParamEntry kModelNode[] = {
    {39, P}, {57, P}, {46, D}, {47, D}, {10, D}, {11, D}, {15, D}, {48, D}, {49, D}, {50, D}, {41, D}, {42, D},
    {43, D}, {44, D}, {45, D}, {30, D}, {33, D}, {32, D}, {29, P}, {36, D}, {35, D}, {37, D}, {34, D}, {54, D},
    {55, D}, {31, D}, {7, D}, {18, D}, {19, D}, {20, D}, {21, D}, {22, D}, {23, D}, {24, D}, {8, P}, {26, D},
    {27, D}, {17, P}, {28, P}, {12, D}, {13, D}, {9, P}, {16, P}, {51, D}, {40, D}, {14, D}, {52, D}, {53, D},
    {56, P},
};
// 25 parameters; 29 is the layer set, fed by name and never redirected.
constexpr NodeParamEntry kOverrideNode[] = {
    {8, P}, {31, P}, {7, P}, {9, P}, {10, P}, {11, P}, {12, P}, {13, P}, {14, P}, {15, P}, {16, P}, {17, P},
    {18, P}, {19, P}, {20, P}, {21, P}, {22, P}, {23, P}, {25, P}, {26, P}, {27, P}, {28, P}, {29, P},
    {24, P}, {30, P},
};
// 2 parameters
constexpr NodeParamEntry kUIGroupNode[] = {
    {7, P}, {8, P},
};
// clang-format on

constexpr NodeParamList kLists[] = {
    {"EmitterNode", kEmitterNode},
    {"AuxilaryNode", kAuxilaryNode},
    {"ParticleNode", kParticleNode},
    {"ForcesNode", kForcesNode},
    {"FieldsNode", kFieldsNode},
    {"ReplicatorEmitterNode", kReplicatorEmitterNode},
    {"TransformNode", kTransformNode},
    {"ForcesNodeTurbulence", kForcesNodeTurbulence},
    {"LightsNode", kLightsNode},
    {"MotionNode", kMotionNode},
    {"ModelDeformNode", kModelDeformNode},
    {"PhysicsForcesNode", kPhysicsForcesNode},
    {"PhysicsParamsNode", kPhysicsParamsNode},
    {"ReplicatorNode", kReplicatorNode},
    {"SplitterNode", kSplitterNode},
    {"MaterialNode", kMaterialNode},
    {"ModelNode", kModelNode},
    {"UIGroupNode", kUIGroupNode},
    {"OverrideNode", kOverrideNode},
};

} // namespace

const std::span<const NodeParamList> kNodeParamLists(kLists);

const NodeParamList* FindNodeParamList(const char* className) {
    return FindClassRow(kLists, className);
}
