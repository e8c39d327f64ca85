// Writes the seed corpora of the fuzz targets with the project's own writers:
//   fuzz_make_seeds <corpus folder>
// Each target's seeds go to <corpus folder>/<target>/ under fixed names. The records and the
// sequence data come from real node kinds and the effects' own flatten, the project files from
// Host::save, the footage from libpng and libjpeg.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include "Quorvale_effect/AE/main/MainEffectTreeData.h"
#include "Quorvale_effect/AE/main/QorvaleEffectSeqDataHandler.h"
#include "Quorvale_effect/AE/main/QuorvaleInstanceData.h"
#include "Quorvale_effect/AE/main/SequenceDataVars.h"
#include "Quorvale_panel/AE/boxes/NodeWithExternalControlsUI.h"
#include "Quorvale_panel/AE/core/ConnectorData.h"
#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/core/TreeHouse.h"
#include "Quorvale_panel/AE/link/LayerContolEffects.h"
#include "controls/sequence/QorvaleControlsSeqDataHandler.h"
#include "editor/MainUiContainer.h"
#include "framework/arb/GRFX_ArbDataHeader.h"
#include "framework/json/GRFX_JsonItem.h"
#include "framework/serialize/GRFX_ClassRegistry.h"
#include "host/src/host.h"
#include "models/obj/obj_writer.h"
#include "nodes/NodeKinds.h"
#include "nodes/data_handlers/MaterialAssociationData.h"
#include "nodes/data_handlers/OverrideData.h"
#include "tests/support/fake_host.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<char>;

// Builds starting inputs for the fuzz targets, so that mutation begins from data with real
// structure. main sets the shared g_root, which Folder needs, registers the node and box classes
// and then runs the seed functions one after the other. Each of these builds values in memory,
// serializes them, puts a selector or options byte in front where its target expects one, and
// writes the result under its own folder. A failure reported through Fail is an exception that
// main turns into exit status 1; seeds written before it stay on disk.
fs::path g_root;

// Never returns, so callers can use a pointer right after the test that calls this. Throwing lets
// the hosts and graphs on the stack unwind first.
[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what);
}

// Other files in the folder (inputs kept from findings) are left alone.
fs::path Folder(const char* target) {
    const fs::path dir = g_root / target;
    // An existing folder is no error, so a second run writes over the seeds of the same name.
    fs::create_directories(dir);
    return dir;
}

void WriteFile(const fs::path& path, const void* bytes, std::size_t size) {
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    // A failed open leaves the stream in a failed state, so this test catches that as well.
    if (!out)
        Fail("cannot write " + path.string());
}

void Write(const fs::path& dir, const char* name, const Bytes& bytes) {
    WriteFile(dir / name, bytes.data(), bytes.size());
}

Bytes Save(GRFX_SerializingClass& object) {
    // The reported size has to cover all that Serialize writes, since the buffer does not grow.
    // The end pointer it returns then trims the bytes to what was really written.
    Bytes bytes(object.SerializeGetSize());
    const char* end = object.Serialize(bytes.data());
    bytes.resize(static_cast<std::size_t>(end - bytes.data()));
    return bytes;
}

// ---- JSON ----

void JsonSeeds() {
    const fs::path dir = Folder("json");
    auto write = [&](const char* name, GRFX_JsonItem& root) {
        std::string text;
        root.Stringify(&text);
        Write(dir, name, Bytes(text.begin(), text.end()));
    };
    {
        GRFX_JsonItem root;
        // Parsing "{}" makes the new item an object; the pairs below are added to that object.
        root.Parse("{}");
        // The quote, the line feed and the backslash are characters the writer has to escape.
        root.AddPairString("name", "Emitter \"A\"\n\\");
        root.AddPairNumber("rate", 12.5);
        root.AddPairNumber("count", -3);
        root.AddPairArray("tags");
        // Array elements have no key, hence the null pointer.
        root("tags")->AddPairString(nullptr, "spark");
        root("tags")->AddPairNumber(nullptr, 1e-3);
        auto* inner = new GRFX_JsonItem();
        inner->Parse("{}");
        inner->AddPairNumber("x", 0.25);
        // The text has a two-byte and a three-byte UTF-8 sequence, so the corpus holds more than
        // ASCII.
        inner->AddPairString("unicode", "caf\xc3\xa9 \xe2\x80\xa8");
        // inner was made with new and is not deleted here: from this call on it belongs to the
        // tree.
        root.AddPairItem("position", inner);
        write("preset", root);
    }
    {
        GRFX_JsonItem root;
        root.Parse("{}");
        root.AddPairArray("nodes");
        for (int i = 0; i < 3; ++i) {
            auto* node = new GRFX_JsonItem();
            node->Parse("{}");
            node->AddPairNumber("id", i);
            node->AddPairString("kind", i == 0 ? "EmitterNode" : "ParticleNode");
            // Each node links to the next and the last to the first: ids 0, 1 and 2 get the links
            // 1, 2 and 0, which closes a ring.
            node->AddPairArray("links");
            (*node)("links")->AddPairNumber(nullptr, (i + 1) % 3);
            root("nodes")->AddPairItem(nullptr, node);
        }
        write("node_export", root);
    }
    {
        GRFX_JsonItem root;
        root.Parse("{}");
        root.AddPairArray("empty");
        // JSON must escape the first and the last of these characters, while 0x7f may stand as it
        // is. None of the three is zero, so c_str() passes them all.
        root.AddPairString("control", std::string("\x01\x7f\t", 3).c_str());
        write("small", root);
    }
}

// ---- OBJ ----

void ObjSeeds() {
    const fs::path dir = Folder("obj");
    const fs::path scratch = dir / "scratch";
    // Each object is written to the scratch name and then renamed, which replaces the seed of an
    // earlier run and leaves no scratch file in the corpus.
    auto write = [&](const char* name, const obj_reader::object& obj) {
        obj_reader::write_obj(obj, scratch.string());
        fs::rename(scratch, dir / name);
    };
    using render::vec2;
    using render::vec3;
    obj_reader::object tri;
    tri.positions = {vec3{0, 0, 0}, vec3{1, 0, 0}, vec3{0, 1, 0}};
    // face_starts holds the first corner of each face and, as its last entry, the end: {0, 3} is
    // one face with corners 0 to 2. material_starts does the same for faces. A -1 in a triplet
    // means that the corner has no texcoord or no normal.
    tri.face_starts = {0, 3};
    tri.triplets = {{0, -1, -1}, {1, -1, -1}, {2, -1, -1}};
    tri.material_starts = {0, 1};
    tri.materials = {"white"};
    write("triangle", tri);

    obj_reader::object quad;
    quad.positions = {vec3{-1, -1, 0}, vec3{1, -1, 0}, vec3{1, 1, 0}, vec3{-1, 1, 0}, vec3{0, 0, 1.5f}};
    quad.texcoords = {vec2{0, 0}, vec2{1, 0}, vec2{1, 1}, vec2{0, 1}};
    quad.normals = {vec3{0, 0, 1}, vec3{0, 0.6f, 0.8f}};
    // Two faces of different size: corners 0 to 3 form the quad, 4 to 6 the triangle. The quad has
    // texcoords, the triangle only normals, so both kinds of corner occur in one file.
    quad.face_starts = {0, 4, 7};
    quad.triplets = {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0}, {0, -1, 1}, {1, -1, 1}, {4, -1, 1}};
    quad.material_starts = {0, 2};
    quad.materials = {"white"};
    write("quad_and_fan", quad);

    obj_reader::object cube;
    // The bits of i are the coordinates, lowest bit first: i = 5 gives x 1, y 0, z 1.
    for (int i = 0; i < 8; ++i)
        cube.positions.push_back(vec3{float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1)});
    // Neighbouring corners in each row differ in one bit, so every step runs along a cube edge and
    // no face crosses itself.
    const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                             {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    cube.face_starts = {0};
    for (const auto& f : faces) {
        for (int c : f)
            cube.triplets.push_back({c, -1, -1});
        // Appending the end after each face gives 0, 4, 8 and so on up to 24: seven entries for
        // six faces.
        cube.face_starts.push_back(static_cast<std::int32_t>(cube.triplets.size()));
    }
    cube.material_starts = {0, 6};
    cube.materials = {"white"};
    write("cube", cube);
}

// ---- Flat data blocks ----

// Particle tables as text and gzip-compressed.
void ParticleSeeds() {
    const fs::path dir = Folder("particles");
    // A row has one number for each component, so "fire" needs 3 + 1 + 1 = 5. "mixed" brings a
    // comment line, CRLF line ends, an integer column and number forms such as "-.5" and "+2".
    // "empty" declares a column but has no rows.
    const char* const tables[][2] = {
        {"fire", "ptab 1\ncount 3\nattribute position float 3\nattribute temperature float 1\n"
                 "attribute density float 1\nend\n0.01 0 0 300 7\n0.02 0.5 -1 310 6\n-0.5 2 0.25 290 0\n"},
        {"mixed", "# a comment\r\nptab 1\r\ncount 2\r\nattribute id int 1\r\nattribute v float 4\r\nend\r\n"
                  "5 1 2 3 4\r\n-6 1e3 -.5 +2 0\r\n"},
        {"empty", "ptab 1\ncount 0\nattribute position float 3\nend\n"},
    };
    for (const auto& t : tables) {
        const std::string text = t[1];
        WriteFile(dir / (std::string(t[0]) + ".ptab"), text.data(), text.size());
        z_stream z{};
        // Adding 16 to the window bits makes zlib write a gzip header and trailer in place of its
        // own.
        if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            Fail("deflate");
        // deflateBound gives room for the whole result, so the single deflate call with Z_FINISH
        // below can complete.
        Bytes packed(deflateBound(&z, text.size()) + 64);
        // The cast is needed because next_in may be declared without const; deflate only reads
        // from it.
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
        z.avail_in = static_cast<uInt>(text.size());
        z.next_out = reinterpret_cast<Bytef*>(packed.data());
        z.avail_out = static_cast<uInt>(packed.size());
        const int r = deflate(&z, Z_FINISH);
        // The size is taken and the stream released before the result is tested, so the failure
        // path does not leak zlib's state. Only Z_STREAM_END means that the output is complete.
        packed.resize(z.total_out);
        deflateEnd(&z);
        if (r != Z_STREAM_END)
            Fail("deflate");
        Write(dir, (std::string(t[0]) + ".ptab.gz").c_str(), packed);
    }
}

// ---- Flat blocks: an options byte (how the host answers, see fuzz_arb.cpp), then the block ----

void ArbSeeds() {
    const fs::path dir = Folder("arb");
    auto block = [&](const char* name, std::uint8_t options, std::int32_t kind, std::uint64_t uid,
                     const std::string& payload) {
        // One byte more than the block needs: the options go in front and the block starts at
        // index 1.
        Bytes b(1 + GRFX_ArbBlockSize(payload.size()));
        b[0] = options;
        GRFX_WriteArbBlock(b.data() + 1, kind, uid, payload.data(), payload.size());
        Write(dir, name, b);
    };
    // The vector starts out zeroed, so the default block goes with an options byte of 0.
    Bytes def(1 + GRFX_ARB_DEFAULT_SIZE);
    GRFX_WriteDefaultArb(def.data() + 1);
    Write(dir, "default", def);
    block("short", 1, 1, 0x1234, "x"); // suite handles
    block("record", 2, 3, 0x0102030405060708ull, std::string(64, 'p') + std::string(8, '\0')); // own handler
}

// ---- Material association: a selector byte (even: stored block, odd: JSON), then the input ----

void AssocSeeds() {
    const fs::path dir = Folder("assoc");
    MaterialAssociationDataHandler h;
    auto write = [&](const char* name, std::uint8_t selector, const Bytes& input) {
        Bytes b{selector};
        b.insert(b.end(), input.begin(), input.end());
        Write(dir, name, b);
    };
    // Written while the handler is still new, so this must stay ahead of the changes to h.sets
    // below.
    write("block-empty", 0, h.StoredBlock(1));
    MeshAssociationData mesh;
    mesh.meshName = "Body";
    // The largest 64-bit value. A double cannot hold it exactly, so a JSON reader that took it
    // through a double would change it.
    mesh.materialUID = 18446744073709551615ull;
    mesh.materialNodeName = "Red";
    // The same mesh is entered twice, so duplicate names are covered. Set 2 also differs from a
    // new set in defaultValues, while set 1 stays as it was built.
    h.sets[0].meshes = {mesh, mesh};
    h.sets[2].defaultValues = 0;
    h.sets[2].meshes = {mesh};
    write("block-meshes", 0, h.StoredBlock(2));
    std::unique_ptr<GRFX_JsonItem> element(h.GetDataToJson());
    std::string text;
    element->Stringify(&text);
    // The whole element is stored, not just its "value" part: the target tries both the "value"
    // item and the root.
    write("json-meshes", 1, Bytes(text.begin(), text.end()));
    // Both sides of the mapping are strings, and the second key is again the largest 64-bit value.
    const std::string general = R"({"uidConversion": {"1": "2", "18446744073709551615": "3"}})";
    write("json-conversion", 1, Bytes(general.begin(), general.end()));
}

// ---- Override data and layer sets: a selector byte (0 override block, 1 override JSON, 2 layer-ID
// block, 3 layer-ID JSON), then the input ----

void OverrideSeeds() {
    const fs::path dir = Folder("override");
    auto write = [&](const char* name, std::uint8_t selector, const Bytes& input) {
        Bytes b{selector};
        b.insert(b.end(), input.begin(), input.end());
        Write(dir, name, b);
    };
    OverrideDataHandler h;
    // As with the association, the empty block is taken before the handler is filled.
    write("block-empty", 0, h.StoredBlock(1));
    h.data.targets.push_back({1, "emitterObj", "Emitter / Object Properties"});
    OverrideParamData param;
    param.switchedOn = 1;
    param.controlsIndex = 10;
    param.key = "override_obj_file_name";
    param.label = "File Name";
    param.affected.resize(1);
    CopyOverrideField(param.affected[0].name, "emitter_obj_file_name", "name");
    CopyOverrideField(param.affected[0].target, "emitterObj", "target");
    h.data.params.push_back(param);
    OverrideGroupData group;
    CopyOverrideField(group.key, "objParams", "key");
    CopyOverrideField(group.label, "OBJ Import", "label");
    group.params = {0};
    group.targets = {0};
    h.data.groups.push_back(group);
    write("block-catalogue", 0, h.StoredBlock(2));
    std::unique_ptr<GRFX_JsonItem> element(h.GetDataToJson());
    std::string text;
    (*element)("value")->Stringify(&text);
    // Only the "value" part is stored here, because the override target passes the parsed root
    // itself to SetDataWithJson.
    write("json-catalogue", 1, Bytes(text.begin(), text.end()));
    LayerIDArrayDataHandler layers;
    // The IDs are not in ascending order, and the target compares the lists element by element, so
    // a reader that sorted them would be noticed. The JSON text below holds the same three.
    layers.layerIDs = {3, 1, 2};
    write("block-layers", 2, layers.StoredBlock(3));
    const std::string ids = R"({"layerIDs": [3, 1, 2]})";
    write("json-layers", 3, Bytes(ids.begin(), ids.end()));
}

// ---- Records of real node kinds ----

// One instance's graph and editor with three nodes: an emitter feeding a particle, and a force.
struct Graph {
    // data is declared first and is destroyed last, after the pointer lists. nodes and boxes only
    // point at objects and delete nothing.
    QuorvaleGlobalData data;
    MainUiContainer* container = nullptr;
    std::vector<BasicNodeData*> nodes;
    std::vector<BasicNodeUI*> boxes;

    Graph() {
        data.graph.treeHouse = std::make_unique<TreeHouse>(&data);
        // The tree has to be in place before the container and the nodes are made, since both are
        // given a pointer to data.
        data.graph.currentTree = data.graph.treeHouse.get();
        container = new MainUiContainer(&data);
        data.mainUiContainer = container;
        for (const char* kind : {"EmitterNode", "ParticleNode", "ForcesNode"}) {
            // The class is looked up by name, so it must have been registered. The cast gives null
            // for a missing object as well as for one of another class, and one test covers both.
            auto* node = dynamic_cast<BasicNodeData*>(GRFX_CreateClass(&data, kind));
            if (node == nullptr)
                Fail(std::string("no node class ") + kind);
            BasicNodeUI* box = container->CreateNewNode(node);
            if (box == nullptr)
                Fail(std::string("no box for ") + kind);
            nodes.push_back(node);
            boxes.push_back(box);
        }
        ConnectorData* out = First(nodes[0], KM_ConnectorOutput);
        ConnectorData* in = First(nodes[1], KM_ConnectorInput);
        if (out == nullptr || in == nullptr)
            Fail("emitter and particle have no connectors to link");
        // A link is entered at both ends; with one call left out, only one of the connectors would
        // know of it.
        out->AddLink(in);
        in->AddLink(out);
    }
    ~Graph() {
        // The container was given &data, so it goes first: members are destroyed only after this
        // body has run.
        delete container;
        data.mainUiContainer = nullptr;
    }
    // Takes the first match in connector order, or null when the node has none of that type.
    static ConnectorData* First(BasicNodeData* node, KM_ConnectorType type) {
        for (ConnectorData* c : node->connectors)
            if (c->type == type)
                return c;
        return nullptr;
    }
    Bytes KnownStates() {
        LayerContolEffects known(nullptr, &data);
        // The second value lies between 0x1000 and 0x1006 depending on the uid: a uid of 10 gives
        // 0x1003. The third is the same for all nodes.
        for (BasicNodeData* node : nodes)
            known.knownStates.push_back({node->uid, 0x1000 + node->uid % 7, 0x2000});
        return Save(known);
    }
};

// The target takes its first byte modulo the number of readers, so 0 to 3 select a reader
// directly.
Bytes Selected(std::uint8_t reader, const Bytes& record) {
    Bytes b(1, static_cast<char>(reader));
    b.insert(b.end(), record.begin(), record.end());
    return b;
}

// A controls effect's node record (after its 16-bit length) and box record, one after the other.
Bytes NodeAndBox(const Bytes& node, const Bytes& box) {
    // The length is stored low byte first: 300 bytes give 0x2c, 0x01. A node record must therefore
    // not exceed 65535 bytes, or the length would lose its upper bits.
    Bytes b = {static_cast<char>(node.size() & 0xff), static_cast<char>(node.size() >> 8)};
    b.insert(b.end(), node.begin(), node.end());
    b.insert(b.end(), box.begin(), box.end());
    return b;
}

void RecordSeeds() {
    const fs::path dir = Folder("records");
    // One graph serves all the records below, so the node and box seeds describe the same objects
    // as the graph and UI seeds.
    Graph g;
    // The reader numbers of fuzz_records.
    Write(dir, "graph", Selected(0, Save(*g.data.graph.treeHouse)));
    Write(dir, "ui", Selected(1, Save(*g.container)));
    Write(dir, "emitter_and_box", Selected(2, NodeAndBox(Save(*g.nodes[0]), Save(*g.boxes[0]))));
    // With no box bytes the node length equals the rest of the input, and the target stops after
    // the node.
    Write(dir, "particle", Selected(2, NodeAndBox(Save(*g.nodes[1]), {})));
    const std::string newNode = "ForcesNode";
    // The record is just the class name; the + 1 takes in its terminating zero.
    Write(dir, "force_class_name_only",
          Selected(2, NodeAndBox(Bytes(newNode.c_str(), newNode.c_str() + newNode.size() + 1), {})));
    Write(dir, "known_states", Selected(3, g.KnownStates()));
}

// ---- Sequence data ----

template <class Handler> class SeqWriter {
public:
    // in_ keeps the addresses of members of this object, so a writer must stay where it was built
    // and not be copied or moved.
    SeqWriter() {
        host_.FillUtils(utils_);
        in_.utils = &utils_;
        in_.pica_basicP = const_cast<SPBasicSuite*>(host_.Basic());
    }
    // The sequence data is released here while the handler and the host still exist; they are
    // destroyed after this body.
    ~SeqWriter() {
        if (in_.sequence_data != nullptr)
            Call(PF_Cmd_SEQUENCE_SETDOWN);
    }
    // The returned in-data holds the live handle. Callers edit the session data through it, and
    // Flat then stores those edits.
    PF_InData* SetUp() {
        if (Call(PF_Cmd_SEQUENCE_SETUP) != PF_Err_NONE)
            Fail("sequence setup failed");
        return &in_;
    }
    // The flat handle's bytes (the instance stays live).
    Bytes Flat() {
        // The output starts as the live handle, so finding it unchanged after the call means that
        // the handler supplied no flat copy.
        out_.sequence_data = in_.sequence_data;
        if (handler_.AECall(PF_Cmd_GET_FLATTENED_SEQUENCE_DATA, &in_, &out_, nullptr) != PF_Err_NONE ||
            out_.sequence_data == in_.sequence_data)
            Fail("no flattened sequence data");
        PF_Handle flat = out_.sequence_data;
        // The bytes are copied out before the handle is disposed of, as p points into its memory.
        const char* p = static_cast<const char*>(utils_.host_lock_handle(flat));
        Bytes bytes(p, p + utils_.host_get_handle_size(flat));
        utils_.host_dispose_handle(flat);
        // Puts the live handle back, so that out_ does not keep one that has just been disposed
        // of.
        out_.sequence_data = in_.sequence_data;
        return bytes;
    }

private:
    // Carries the handle through a command: the current one goes in as the output's starting
    // value, and whatever the handler leaves there becomes the current one. Setup and setdown both
    // rely on this.
    PF_Err Call(PF_Cmd cmd) {
        out_.sequence_data = in_.sequence_data;
        const PF_Err err = handler_.AECall(cmd, &in_, &out_, nullptr);
        in_.sequence_data = out_.sequence_data;
        return err;
    }
    FakeHost host_;
    PF_UtilCallbacks utils_{};
    PF_InData in_{};
    PF_OutData out_{};
    Handler handler_;
};

void Assign(MainEffectTreeRun& run, std::uint64_t state, const Bytes& bytes) {
    run.state = state;
    run.Assign(bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

void SeqMainSeeds() {
    const fs::path dir = Folder("seq_main");
    {
        SeqWriter<QorvaleEffectSeqDataHandler> w;
        // Nothing is changed between setup and flattening, so this seed holds the data of a fresh
        // instance.
        w.SetUp();
        Write(dir, "new_instance", w.Flat());
    }
    {
        SeqWriter<QorvaleEffectSeqDataHandler> w;
        // vars points into the writer's live data: the fields set below change what w.Flat()
        // returns at the end of the block.
        SequenceDataVars* vars = CastSequenceData(w.SetUp());
        if (vars == nullptr || vars->treeData == nullptr)
            Fail("main effect session data missing");
        Graph g;
        vars->cachingCounter = 4;
        vars->cachingRefValue = 0.5;
        vars->cachingValuesValid = 1;
        vars->shySwitch = 1;
        vars->rememberedStates.assign(2, PF_State{});
        MainEffectTreeData& t = *vars->treeData;
        // The state numbers are mostly distinct, which makes the fields easy to find in the stored
        // bytes. generalStateAtProvisional repeats generalState.
        t.generalState = 0x1111;
        t.mainEffectUID = 0x2222;
        t.provisionalFlag = 1;
        t.provisionalGeneralState = 0x3333;
        t.generalStateAtProvisional = 0x1111;
        // The graph record holds no node kept in a controls effect: those store their own.
        TreeHouse empty(&g.data);
        Assign(t.nodeData, 0x4444, Save(empty));
        Assign(t.uiData, 0x5555, Save(*g.container));
        // Both known-states runs get the same bytes and differ only in state, which is 0 for the
        // provisional one.
        const Bytes known = g.KnownStates();
        Assign(t.knownStates, 0x6666, known);
        Assign(t.provisionalKnownStates, 0, known);
        Write(dir, "graph_and_states", w.Flat());
    }
}

void SeqControlsSeeds() {
    const fs::path dir = Folder("seq_controls");
    {
        SeqWriter<QorvaleControlsSeqDataHandler> w;
        w.SetUp();
        Write(dir, "new_instance", w.Flat());
    }
    {
        SeqWriter<QorvaleControlsSeqDataHandler> w;
        // As for the main effect, seq points into live data, and the blocks stored through it end
        // up in the flat bytes.
        ControlsEffectSequenceData* seq = CastControlsSequenceData(w.SetUp());
        if (seq == nullptr)
            Fail("controls session data missing");
        Graph g;
        const Bytes node = Save(*g.nodes[0]);
        const Bytes box = Save(*g.boxes[0]);
        // The temporary block is the particle's record while its uid is the emitter's, so the
        // temporary data differs from the committed data. newDataState, 0x11 against 0x10, differs
        // too.
        const Bytes edited = Save(*g.nodes[1]);
        seq->newContext = 1;
        seq->committed.uid = g.nodes[0]->uid;
        seq->committed.dataState = 0x10;
        seq->committed.uiState = 0x20;
        ControlsEffectSequenceData::StoreBlock(seq->committed.data, seq->committed.dataLength, node.data(),
                                               static_cast<std::int32_t>(node.size()));
        ControlsEffectSequenceData::StoreBlock(seq->committed.ui, seq->committed.uiLength, box.data(),
                                               static_cast<std::int32_t>(box.size()));
        seq->temporary.uid = seq->committed.uid;
        seq->temporary.dataState = 0x10;
        seq->temporary.newDataState = 0x11;
        ControlsEffectSequenceData::StoreBlock(seq->temporary.data, seq->temporary.dataLength, edited.data(),
                                               static_cast<std::int32_t>(edited.size()));
        Write(dir, "node_and_box", w.Flat());
    }
}

// ---- Project files ----

void ProjectSeeds(const char* pluginDir) {
    const fs::path dir = Folder("project");
    host::Host h;
    std::string error;
    // The result is a count, and 0 is treated as failure because the effects below could not be
    // applied.
    if (h.loadPlugins(pluginDir, &error) == 0)
        Fail(std::string("no plug-ins in ") + pluginDir + ": " + error);
    const fs::path file = dir / "scratch.json";
    // Saved, then the layout white space (outside strings) left out to keep seeds small.
    auto save = [&](const char* name) {
        if (h.save(file.string(), &error) != PF_Err_NONE)
            Fail("save failed: " + error);
        std::ifstream in(file, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string compact;
        // White space is dropped only outside strings, so this flag has to follow each opening and
        // closing quote exactly.
        bool inString = false;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (inString) {
                compact += c;
                // A backslash takes the next character along with it. Otherwise the quote in \"
                // would look like the end of the string, and spaces after it would be lost.
                if (c == '\\' && i + 1 < text.size())
                    compact += text[++i];
                else if (c == '"')
                    inString = false;
            } else if (c == '"') {
                inString = true;
                compact += c;
            } else if (c != ' ' && c != '\n' && c != '\r' && c != '\t') {
                compact += c;
            }
        }
        WriteFile(dir / name, compact.data(), compact.size());
        // Removed after every save, so that the uncompacted copy does not become a seed.
        fs::remove(file);
    };
    // A comp with a solid, and with it one effect each.
    auto project = [&](const char* name, const char* matchName) {
        // Closing the previous project first keeps each file to a single comp.
        h.closeProject();
        host::Comp* comp = h.newComp("Comp", 32, 24, 25, 1)->comp.get();
        host::Layer* layer = h.addSolid(*comp, "Solid", {1, 0.5, 0.25, 1}, 32, 24);
        if (matchName != nullptr) {
            host::Plugin* plugin = h.findPlugin(matchName);
            host::EffectInstance* e = nullptr;
            // The null test comes first, so *plugin is used only when a plug-in with that match
            // name was found.
            if (plugin == nullptr || h.applyEffect(*layer, *plugin, &e) != PF_Err_NONE)
                Fail(std::string("applying ") + matchName + " failed");
        }
        save(name);
    };
    project("solid", nullptr);
    project("main_effect", "KM Quorvale_effect_0_6");
    project("emitter_controls", "KM_Qorvle_cntrls_emitter_1");
    h.exit();
}

// ---- Footage ----

void PngSeeds() {
    const fs::path dir = Folder("png");
    auto image = [](int depth) {
        host::Image img;
        img.allocate(3, 2, depth);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                // Alpha comes first. Red runs 0, 0.5, 1 across the row, green is 0 in the first
                // row and 1 in the second, blue is constant, and only the left column is half
                // transparent.
                const float argb[4] = {x == 0 ? 0.5f : 1.0f, x / 2.0f, y * 1.0f, 0.25f};
                img.set(x, y, argb);
            }
        return img;
    };
    for (int depth : {8, 16}) {
        const std::string path = (dir / ("rgba" + std::to_string(depth))).string();
        // Written with the ".png" suffix and then renamed without it. The target puts its own
        // suffix on the file it decodes, so the seed needs none.
        if (!host::writePng(path + ".png", image(depth), nullptr))
            Fail("writePng failed");
        fs::rename(path + ".png", path);
    }
    // Grey and palette images through libpng's own writer.
    const std::pair<const char*, png_uint_32> formats[] = {{"grey", PNG_FORMAT_GRAY},
                                                           {"palette", PNG_FORMAT_RGB_COLORMAP}};
    for (const auto& [name, format] : formats) {
        png_image img;
        // libpng expects the structure cleared and the version set before it is used.
        std::memset(&img, 0, sizeof img);
        img.version = PNG_IMAGE_VERSION;
        img.width = 4;
        img.height = 3;
        img.format = format;
        img.colormap_entries = format == PNG_FORMAT_RGB_COLORMAP ? 4 : 0;
        std::vector<png_byte> pixels(PNG_IMAGE_SIZE(img));
        // Values stay between 0 and 3, so in the palette image each one is a valid index into the
        // four colours.
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<png_byte>(i * 37 % 4);
        // Four RGB entries make 12 bytes; the grey image has no entries and gets an empty vector.
        // Values wrap at 256: i = 5 gives 300, stored as 44.
        std::vector<png_byte> colormap(PNG_IMAGE_COLORMAP_SIZE(img));
        for (std::size_t i = 0; i < colormap.size(); ++i)
            colormap[i] = static_cast<png_byte>(i * 60);
        const fs::path path = dir / name;
        if (!png_image_write_to_file(&img, path.c_str(), 0, pixels.data(), 0,
                                     format == PNG_FORMAT_RGB_COLORMAP ? colormap.data() : nullptr))
            Fail(std::string("libpng: ") + img.message);
    }
}

void JpegSeeds() {
    const fs::path dir = Folder("jpeg");
    auto write = [&](const char* name, int components, J_COLOR_SPACE space, bool progressive, int quality) {
        const fs::path path = dir / name;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (f == nullptr)
            Fail("cannot write " + path.string());
        jpeg_compress_struct cinfo;
        jpeg_error_mgr err;
        // The error handler has to be set before jpeg_create_compress, which already reports
        // through it.
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_compress(&cinfo);
        jpeg_stdio_dest(&cinfo, f);
        cinfo.image_width = 8;
        cinfo.image_height = 4;
        cinfo.input_components = components;
        cinfo.in_color_space = space;
        // The defaults depend on the input colour space, so that is set above. Quality and
        // progression come after, since this call would reset them.
        jpeg_set_defaults(&cinfo);
        jpeg_set_quality(&cinfo, quality, TRUE);
        if (progressive)
            jpeg_simple_progression(&cinfo);
        jpeg_start_compress(&cinfo, TRUE);
        std::vector<JSAMPLE> row(cinfo.image_width * static_cast<unsigned>(components));
        // jpeg_write_scanlines advances next_scanline, which ends the loop and also shifts the
        // pattern from row to row. Sample 5 of row 3 is 145 + 213 = 358, cut to 102.
        while (cinfo.next_scanline < cinfo.image_height) {
            for (std::size_t i = 0; i < row.size(); ++i)
                row[i] = static_cast<JSAMPLE>((i * 29 + cinfo.next_scanline * 71) & 0xff);
            JSAMPROW rows[1] = {row.data()};
            jpeg_write_scanlines(&cinfo, rows, 1);
        }
        // Finishing writes the remaining data to f, so it must come before fclose.
        jpeg_finish_compress(&cinfo);
        jpeg_destroy_compress(&cinfo);
        std::fclose(f);
    };
    // Between them the three seeds cover one and three components and both baseline and
    // progressive coding.
    write("rgb", 3, JCS_RGB, false, 75);
    write("grey", 1, JCS_GRAYSCALE, false, 90);
    write("progressive", 3, JCS_RGB, true, 50);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    g_root = argv[1];
    try {
        // Graph creates its nodes by class name, so both registrations must come before the record
        // and sequence seeds.
        RegisterNodeKindClasses();
        RegisterExternalControlsUIClasses();
        JsonSeeds();
        ObjSeeds();
        ParticleSeeds();
        ArbSeeds();
        AssocSeeds();
        OverrideSeeds();
        RecordSeeds();
        SeqMainSeeds();
        SeqControlsSeeds();
        PngSeeds();
        JpegSeeds();
        ProjectSeeds(QUORVALE_PLUGIN_DIR);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fuzz_make_seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
