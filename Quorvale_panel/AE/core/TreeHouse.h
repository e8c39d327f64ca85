#pragma once

#include <cstdint>
#include <vector>

#include "framework/serialize/GRFX_SerializingClass.h"

class BasicNodeData;
class GR_UIGlobalData;
class KM_GlobalData;

// The container of every node of one effect instance (owned, in the order added).
//
// Plain record: "TreeHouse" + NUL, i32 node count, each node's record. The distributed record counts
// only the nodes that are not stored externally and writes each node with its SerializeDistributed;
// a node stored externally keeps its record in its controls effect and writes nothing here.
class TreeHouse : public GRFX_SerializingClass {
public:
    TreeHouse() noexcept = default;
    explicit TreeHouse(KM_GlobalData* data) noexcept : globalData(data) {}
    // The registry's form.
    explicit TreeHouse(GR_UIGlobalData* data) noexcept;
    ~TreeHouse() override;

    const char* GetClassName() const override { return "TreeHouse"; }

    virtual void GeneralSetup();
    virtual void GeneralSetdown();
    // Solo is in force when the solo switch is on and at least one node carries the solo flag.
    virtual void CheckNodesActiveState();

    BasicNodeData* AddNode(BasicNodeData* node);
    // Unlinks the node, and destroys it when it is in the list.
    void RemoveNode(BasicNodeData* node);
    void RemoveNode(std::uint64_t uid);
    BasicNodeData* FindNodeByUID(std::uint64_t uid) const;
    std::int32_t NodeCount() const { return static_cast<std::int32_t>(nodes.size()); }

    void SerializePreOps() override;
    void SerializePostOps() override;
    std::size_t SerializeGetSize() override;
    char* Serialize(char* out) override;
    // Appends the stored nodes to those already held; a damaged record adds none. The post-read
    // steps relink every node and then drop links that have no mirror.
    const char* Deserialize(const char* in, const char* end) override;
    void DeserializePostOps() override;
    void SerializePostOpsDistributed() override;
    std::size_t SerializeGetSizeDistributed() override;
    char* SerializeDistributed(char* out) override;
    const char* DeserializeDistributed(const char* in, const char* end) override;
    void DeserializePostOpsDistributed() override;

    KM_GlobalData* globalData = nullptr; // the instance's global data; not owned
    std::vector<BasicNodeData*> nodes;   // owned

private:
    const char* ReadNodes(const char* in, const char* end, bool distributed);
    // After relinking: a link whose far connector holds fewer links back than this connector holds
    // to it (a damaged record) is dropped, so that every link has its mirror.
    void DropUnpairedLinks();
};
