#pragma once

// A graph of real node kinds for tests: nodes made by the class registry and set up as the editor
// makes them, linked output to input, and bundled.

#include <gtest/gtest.h>

#include "Quorvale_panel/AE/core/ConnectorData.h"
#include "Quorvale_panel/AE/core/NodeBundle.h"
#include "Quorvale_panel/AE/core/TreeHouse.h"
#include "framework/serialize/GRFX_ClassRegistry.h"
#include "nodes/NodeKinds.h"

namespace test_support {

inline ConnectorData* FirstConnector(QuorvaleBasicNode* node, KM_ConnectorType type) {
    for (ConnectorData* c : node->connectors)
        if (c->type == type)
            return c;
    return nullptr;
}

class NodeGraph {
public:
    NodeGraph() { RegisterNodeKindClasses(); }

    // A new node of the kind, with its connectors, added to the tree.
    template <class T = QuorvaleBasicNode> T* Add(const char* className) {
        GRFX_SerializingClass* object = GRFX_CreateClass(nullptr, className);
        auto* node = dynamic_cast<T*>(object);
        if (node == nullptr) {
            delete object;
            ADD_FAILURE() << className << " is not made by the class registry";
            return nullptr;
        }
        node->SetupNewNode();
        tree.AddNode(node);
        return node;
    }
    // `from` feeds `to`: the first output of `from` linked to the first input of `to`.
    static void Link(QuorvaleBasicNode* from, QuorvaleBasicNode* to) {
        ConnectorData* out = FirstConnector(from, KM_ConnectorOutput);
        ConnectorData* in = FirstConnector(to, KM_ConnectorInput);
        ASSERT_TRUE(out != nullptr && in != nullptr);
        out->AddLink(in);
        in->AddLink(out);
    }
    void Build() { BundlizeNodes(&tree, &data); }

    TreeHouse tree;
    BundleData data;
};

} // namespace test_support
