#include "Quorvale_panel/AE/params/ControlsParamHandlers.h"
#include "nodes/NodeKindUIs.h"
#include "nodes/NodeKinds.h"

namespace {

constexpr PF_ParamIndex kCollapseParam = 7;
constexpr PF_ParamIndex kMembershipParam = 8;

} // namespace

UIGroupNode::UIGroupNode(GR_UIGlobalData* globalData) : UINode(globalData) {
    typeCode = kTypeCode;
    nodeSignature = kGroupSignature;
    SetNodeName("Group");
    externalControls.AddParam(kCollapseParam);
    externalControls.AddParam(kMembershipParam);
}

UIGroupNode::~UIGroupNode() = default;

void UIGroupNode::SetupNewNode() {
    NodeWithExternalControls::SetupNewNode();
    AddConnector(new ConnectorData(KM_ConnectorInput));
    AddConnector(new ConnectorData(KM_ConnectorOutput));
}

BasicDataFacilities* UIGroupNode::CreateNodeUI(GR_UIGlobalData* globalData) {
    return new UIGroupNodeUI(globalData);
}

QuorvaleNodePresetHadler* UIGroupNode::CreatePresetHandler(AEGP_EffectRefH effect,
                                                           const SPBasicSuite* basic) {
    return NodeKindCreatePresetHandler(this, effect, basic);
}

ExternalControlsParamHandler* UIGroupNode::CreateParamHandler() {
    return new UIGroupNodeParamHandler();
}
