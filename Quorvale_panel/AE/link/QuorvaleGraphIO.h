#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Quorvale_panel/AE/link/QuorvaleTalkToEffect.h"
#include "host/include/AE_Effect.h"
#include "host/include/AE_GeneralPlug.h"

class BasicDataFacilities;
class BasicNodeData;
class GR_AE_EffectObj;
class GRBaseUIElement;
class KM_GlobalData;
class QuorvaleGlobalData;
class TreeHouse;

// Pieces of graph persistence that need nothing above the graph layer: the undo group of a save, the
// clearing of references into a graph about to be replaced, messages whose answer is checked, and the
// reading and writing of one controls effect's node record and box record. The save and load runs
// themselves (SerializeData, DeserializeData) are in the effect shell, which sees the editor.

// The undo group name of a save.
inline constexpr const char* kQuorvaleChangeValueUndoName = "Quorvale change value";

// Unless the instance has an undo group open, starts one in the host under `name` (an empty name for
// null) and marks it open; the group ends with CloseUndoGroup.
void OpenUndoGroup(KM_GlobalData* globalData, const char* name);

// True while a host custom-UI event of the instance is being handled (its event record holds the
// event's suites); the UI port ends any undo group left open when the event ends.
bool InUIEvent(const KM_GlobalData* globalData);

// Forgets the editor's current element, which points into the graph's boxes about to be replaced.
void ResetReferencesToOldData(KM_GlobalData* globalData);

// The host-wide graph lock (companion suite function 6) held exclusively for one save or load. The
// lock is not recursive: a save or load that starts on a thread that already holds it (a command the
// host runs while the outer one writes) takes nothing, and Held() tells it so. A missing companion
// suite throws GR_EXCEPTION 2; a lock the suite does not hand out throws that error as an integer.
class QuorvaleGraphLock {
public:
    explicit QuorvaleGraphLock(const SPBasicSuite* basic);
    ~QuorvaleGraphLock();
    QuorvaleGraphLock(const QuorvaleGraphLock&) = delete;
    QuorvaleGraphLock& operator=(const QuorvaleGraphLock&) = delete;

    // False when this thread held the lock already (a nested run).
    bool Held() const { return lock_ != nullptr; }
    // True while any run of this thread holds the lock.
    static bool HeldByThisThread();

private:
    class QuorvaleSuiteHandler* suite_ = nullptr; // owned
    struct QRV_SharedLock* lock_ = nullptr;
};

// Collects what went wrong in one save or load; the first failure decides the report.
class GraphIOReport {
public:
    void Fail(const std::string& what);
    bool Failed() const { return !first_.empty(); }
    const std::string& What() const { return first_; }

private:
    std::string first_;
};

// Sends the record and checks that a receiver answered it (marked it handled); an unanswered record
// is reported under `what`.
bool SendChecked(AEGP_EffectRefH effect, KM_GlobalData* globalData, QuorvaleTalkToEffect& record,
                 GraphIOReport& report, const char* what);

// One controls effect with the node and the box read from (or to be written into) it. The pair is
// carried as such through every step, so that an effect whose record is empty or damaged is skipped
// without handing its place to another effect's node.
struct EffectNodePair {
    GR_AE_EffectObj* effect = nullptr; // not owned
    BasicNodeData* node = nullptr;     // owned by the tree it was added to
    GRBaseUIElement* box = nullptr;    // owned by the holder it was added to; may be null
};

// The node named at the record's start (`length` bytes), added to `tree` and read from the record; a
// record of the class name alone gives an empty node of that kind. Null, with nothing kept, for an
// empty record, one that names no node class, or a damaged one.
BasicNodeData* LoadNodeRecord(QuorvaleGlobalData* globalData, TreeHouse* tree, const char* bytes,
                              std::int32_t length);

// Reads the effect's node record (messages 3 and 4) and box record (7 and 8): the node, made by class
// name, is added to `tree` and reads its record; the box, when the record is not empty (first byte
// not 0), is made and read and added to `holder`. A node record that is empty, names no node class
// or is damaged gives a pair without node and adds nothing (a box is then not read either); a damaged
// box record leaves the node without box. The tree must be the global data's current tree while
// the node reads (nodes take their global data from it).
EffectNodePair ReadEffectNode(QuorvaleGlobalData* globalData, TreeHouse* tree, BasicDataFacilities* holder,
                              GR_AE_EffectObj* effect);

// Writes the pair's node record and box record into the pair's effect as provisional records
// (messages 5 and 9, temporary), both under the node's fresh save id. False, with the cause in the
// report, when a record was not answered.
bool WriteEffectNode(QuorvaleGlobalData* globalData, const EffectNodePair& pair, GraphIOReport& report);

// Reads every effect of the list (ReadEffectNode) into the tree and the holder, in list order; the
// pairs that gave a node are returned. Runs no post-load step.
std::vector<EffectNodePair> ReadEffectNodes(QuorvaleGlobalData* globalData, TreeHouse* tree,
                                            BasicDataFacilities* holder,
                                            const std::vector<GR_AE_EffectObj*>& effects);
