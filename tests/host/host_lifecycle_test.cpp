// Command order and lifecycle through the host layer, with the host's own test effect.
#include "host_fixture.h"

#include <algorithm>
#include <cstring>
#include <functional>

using host::Value;

TEST_F(HostFixture, ApplyRunsEverySetupBeforeItReturns) {
    host::EffectInstance* e = apply();
    ASSERT_NE(e, nullptr);
    // The call log has not been cleared since the host was made, so this list covers loading as
    // well as applying: loading alone adds none of the lifecycle commands.
    EXPECT_EQ(lifecycle(),
              (std::vector<int>{PF_Cmd_GLOBAL_SETUP, PF_Cmd_PARAMS_SETUP, PF_Cmd_SEQUENCE_SETUP}));
    // Index 0, the input layer, has a stream too, so the count is the full 8 and parameter indices
    // can be used on the streams directly.
    ASSERT_EQ(e->streams.size(), size_t(P_COUNT));
    EXPECT_EQ(plugin->num_params, P_COUNT);
    EXPECT_EQ(plugin->params[P_MODE].names, "Add|Multiply|Screen");
    EXPECT_EQ(e->streams[P_AMOUNT].value.v[0], 50);
    EXPECT_EQ(e->streams[P_MODE].value.v[0], 2);
    EXPECT_EQ(e->streams[P_ENABLE].value.v[0], 1);
    EXPECT_EQ(e->streams[P_TINT].value.v, (std::array<double, 4>{1, 1, 0, 0}));
    EXPECT_EQ(e->streams[P_CENTRE].value.v[0], 32); // 50 % of the layer
    EXPECT_EQ(e->streams[P_CENTRE].value.v[1], 16);
    EXPECT_EQ(arbValue(e->streams[P_DATA].value.arb), 1.5);
    EXPECT_NE(e->streams[P_DATA].value.arb, plugin->params[P_DATA].def.u.arb_d.dephault); // copied
    EXPECT_TRUE(e->streams[P_HIDDEN].dyn_flags & AEGP_DynStreamFlag_HIDDEN);
    EXPECT_FALSE(e->streams[P_DATA].can_vary);
    EXPECT_EQ(plugin->ui.events, 7);

    // A second instance gets only its own sequence setup.
    h->calls.clear();
    apply();
    // Global and parameter setup belong to the plug-in and have been done by the first instance.
    EXPECT_EQ(lifecycle(), (std::vector<int>{PF_Cmd_SEQUENCE_SETUP}));
    EXPECT_TRUE(h->errors.empty());
}

TEST_F(HostFixture, SequenceSetupReachesTheCompanionSuite) {
    apply();
    ASSERT_EQ(h->countCalls("QRV_20"), 1u);
    auto it = std::find_if(h->calls.begin(), h->calls.end(), [](auto& c) { return c.name == "QRV_13"; });
    ASSERT_NE(it, h->calls.end());
    EXPECT_EQ(it->args, std::to_string(layer->id));
    // The search goes on from the call found before, so QRV_2 has to come after QRV_13 and not
    // just appear somewhere in the log.
    auto two = std::find_if(it, h->calls.end(), [](auto& c) { return c.name == "QRV_2"; });
    ASSERT_NE(two, h->calls.end());
    EXPECT_EQ(two->args, "1");

    // fn 6 hands out one lock for everyone; fn 7 and 8 write folders ending in '/'.
    auto* q = suite<QRV_QuorvaleSuite1>(kQuorvaleSuite, 1);
    QRV_SharedLock *a = nullptr, *b = nullptr;
    ASSERT_EQ(q->QRV_GetSharedLock(&a), 0);
    ASSERT_EQ(q->QRV_GetLockAlias(&b), 0);
    // Two different functions must return the same lock; effects that ask in different ways would
    // otherwise not exclude one another.
    EXPECT_EQ(a, b);
    a->lock(a);
    // While the lock is held exclusively, a further attempt must report failure instead of
    // waiting.
    EXPECT_FALSE(a->try_lock(a));
    a->unlock(a);
    a->lock_shared(a);
    a->unlock_shared(a);
    char folder[QRV_FOLDER_TEXT_SIZE];
    ASSERT_EQ(q->QRV_GetResourceFolder(folder), 0);
    EXPECT_EQ(folder[std::strlen(folder) - 1], '/');
    ASSERT_EQ(q->QRV_GetPresetsRoot(folder), 0);
    EXPECT_EQ(folder[std::strlen(folder) - 1], '/');
    // Starts at 1 so that the 0 checked below must have been written by the call.
    A_u_char can = 1;
    EXPECT_EQ(q->QRV_ColorGraphCanPaste(&can), 0);
    EXPECT_EQ(can, 0);
    EXPECT_EQ(q->QRV_StatusText("Quorvale: 12 Particles"), 0);
    EXPECT_EQ(h->status_texts.back(), "Quorvale: 12 Particles");
}

TEST_F(HostFixture, ExitSetsDownEveryInstanceThenThePlugInAndFreesAllMemory) {
    apply();
    apply();
    h->calls.clear();
    h->exit();
    // The plug-in's own setdown comes last, after both instances are gone, and is sent once for
    // the two of them.
    EXPECT_EQ(lifecycle(),
              (std::vector<int>{PF_Cmd_SEQUENCE_SETDOWN, PF_Cmd_SEQUENCE_SETDOWN, PF_Cmd_GLOBAL_SETDOWN}));
    // Counts the blocks still alive in the host's memory store, so parameter values and sequence
    // data must both have been given back.
    EXPECT_EQ(h->memory().liveCount(), 0u);
    h->exit(); // idempotent
    // The log was not cleared, so three entries still means that the second exit sent nothing.
    EXPECT_EQ(lifecycle().size(), 3u);
}

TEST_F(HostFixture, ParameterStateChangesWithEveryChangeAndOnlyThen) {
    host::EffectInstance* e = apply();
    // A state is an opaque stamp: the test compares its bytes for equality and reads nothing else
    // from it.
    PF_State amount = h->paramState(*e, P_AMOUNT), mode = h->paramState(*e, P_MODE);
    PF_State all = h->paramState(*e, PF_ParamIndex_CHECK_ALL_HONOR_EXCLUDE);
    PF_State again = h->paramState(*e, P_AMOUNT);
    // Asking twice with no change between must give the same bytes; otherwise an effect would take
    // each query for a change.
    EXPECT_EQ(std::memcmp(&amount, &again, sizeof amount), 0);

    Value v;
    v.v[0] = 75;
    ASSERT_EQ(h->setParam(*e, P_AMOUNT, v), PF_Err_NONE);
    PF_State amount2 = h->paramState(*e, P_AMOUNT), mode2 = h->paramState(*e, P_MODE);
    // This index asks for one state over the whole effect, so it has to move when a single
    // parameter does.
    PF_State all2 = h->paramState(*e, PF_ParamIndex_CHECK_ALL_HONOR_EXCLUDE);
    EXPECT_NE(std::memcmp(&amount, &amount2, sizeof amount), 0);
    // A change to one parameter leaves the state of its neighbour as it was.
    EXPECT_EQ(std::memcmp(&mode, &mode2, sizeof mode), 0);
    EXPECT_NE(std::memcmp(&all, &all2, sizeof all), 0);

    // An expression change counts, through the stream suite.
    auto* ss = suite<AEGP_StreamSuite7>(kAEGPStreamSuite, 9);
    AEGP_StreamRefH s = nullptr;
    ASSERT_EQ(ss->AEGP_GetNewEffectStreamByIndex(0, reinterpret_cast<AEGP_EffectRefH>(e), P_MODE, &s), 0);
    ASSERT_EQ(ss->AEGP_SetExpression(0, s, "value + 1"), 0);
    PF_State mode3 = h->paramState(*e, P_MODE);
    EXPECT_NE(std::memcmp(&mode, &mode3, sizeof mode), 0);
    A_Boolean varies = 0;
    // The stream has no keyframes; the expression alone makes it count as varying in time.
    ss->AEGP_IsStreamTimevarying(s, &varies);
    EXPECT_TRUE(varies);
    ss->AEGP_DisposeStream(s);

    // Through the param utils suite, as the effects ask.
    auto* pu = suite<PF_ParamUtilsSuite3>(kPFParamUtilsSuite, 3);
    PF_State a{}, b{};
    A_Boolean same = 0;
    ASSERT_EQ(pu->PF_GetCurrentState(host::Host::refOf(*e), PF_ParamIndex_CHECK_ALL_HONOR_EXCLUDE, nullptr,
                                     nullptr, &a),
              0);
    ASSERT_EQ(pu->PF_GetCurrentState(host::Host::refOf(*e), PF_ParamIndex_CHECK_ALL_HONOR_EXCLUDE, nullptr,
                                     nullptr, &b),
              0);
    pu->PF_AreStatesIdentical(host::Host::refOf(*e), &a, &b, &same);
    EXPECT_TRUE(same);
    // P_COUNT is one past the last parameter, the first index that must be refused.
    EXPECT_EQ(pu->PF_GetCurrentState(host::Host::refOf(*e), P_COUNT, nullptr, nullptr, &a),
              PF_Err_BAD_CALLBACK_PARAM);
}

// The host evaluates no expressions; an enabled one on an effect is taken to watch the composition's
// layers, so moving, renaming, switching, adding or removing a layer renders that effect again (a new
// revision of the stream, a new cache generation). Effects without one are left as they were.
TEST_F(HostFixture, ALayerChangeRendersAgainAnEffectWhoseExpressionWatchesLayers) {
    host::EffectInstance* watching = apply();
    // The control instance: it has no expression, so none of the changes below may touch its
    // cache.
    host::EffectInstance* plain = apply();
    host::Layer* other = h->addSolid(*comp, "Other", {1, 0, 0, 1}, 16, 16);
    auto* ss = suite<AEGP_StreamSuite7>(kAEGPStreamSuite, 7);
    auto* ls = suite<AEGP_LayerSuite5>(kAEGPLayerSuite, 5);
    AEGP_StreamRefH expr = nullptr;
    ASSERT_EQ(
        ss->AEGP_GetNewEffectStreamByIndex(0, reinterpret_cast<AEGP_EffectRefH>(watching), P_MODE, &expr), 0);
    ASSERT_EQ(ss->AEGP_SetExpression(0, expr, "thisComp.numLayers"), 0);
    ASSERT_EQ(ss->AEGP_SetExpressionState(0, expr, 1), 0);
    const auto otherH = reinterpret_cast<AEGP_LayerH>(other);

    struct Case {
        const char* change;
        std::function<A_Err()> run;
        bool renders; // the watching effect
    };
    // Filled in by the "add a layer" row and used by "delete it", so those two rows must run in
    // this order. The lambdas capture by reference and see the value at the time they run.
    AEGP_LayerH added = nullptr;
    const Case cases[] = {
        {"move a layer",
         [&] {
             AEGP_StreamRefH pos = nullptr;
             A_Err err = ss->AEGP_GetNewLayerStream(0, otherH, AEGP_LayerStream_POSITION, &pos);
             AEGP_StreamValue2 v{};
             v.streamH = pos;
             v.val.three_d = {10, 20, 0};
             if (!err)
                 err = ss->AEGP_SetStreamValue(0, pos, &v);
             // Disposed of on the failing path as well, which is why the error is kept and
             // returned afterwards.
             ss->AEGP_DisposeStream(pos);
             return err;
         },
         true},
        {"rename a layer", [&] { return ls->AEGP_SetLayerName(otherH, "Renamed"); }, true},
        {"the same name again", [&] { return ls->AEGP_SetLayerName(otherH, "Renamed"); }, false},
        {"switch its video off",
         [&] { return ls->AEGP_SetLayerFlag(otherH, AEGP_LayerFlag_VIDEO_ACTIVE, 0); }, true},
        {"add a layer",
         [&] {
             // The new layer uses the same source item as the existing one, so no further item has
             // to be made.
             return ls->AEGP_AddLayer(reinterpret_cast<AEGP_ItemH>(other->source),
                                      reinterpret_cast<AEGP_CompH>(comp), &added);
         },
         true},
        {"delete it", [&] { return ls->AEGP_DeleteLayer(added); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // Taken anew for each row, because generations keep growing from one row to the next.
        const uint64_t watched_before = h->cacheGeneration(*watching),
                       plain_before = h->cacheGeneration(*plain);
        const PF_State state_before = h->paramState(*watching, P_MODE);
        ASSERT_EQ(c.run(), 0);
        const PF_State state_after = h->paramState(*watching, P_MODE);
        // Comparing with c.renders checks both directions: a real change must raise the
        // generation, and setting the same name again must not.
        EXPECT_EQ(h->cacheGeneration(*watching) > watched_before, c.renders);
        // The parameter's state has to agree with the cache generation, as either of them can be
        // used to tell that a frame is out of date.
        EXPECT_EQ(std::memcmp(&state_before, &state_after, sizeof state_before) != 0, c.renders);
        EXPECT_EQ(h->cacheGeneration(*plain), plain_before);
    }
    // Switched off, the expression watches nothing.
    ASSERT_EQ(ss->AEGP_SetExpressionState(0, expr, 0), 0);
    // Read after the expression was switched off, so a change caused by the switch itself is not
    // counted against the rename.
    const uint64_t before = h->cacheGeneration(*watching);
    ASSERT_EQ(ls->AEGP_SetLayerName(otherH, "Again"), 0);
    EXPECT_EQ(h->cacheGeneration(*watching), before);
    ss->AEGP_DisposeStream(expr);
}

TEST_F(HostFixture, ChangingASupervisedParameterSendsUserChangedThenUpdateUI) {
    host::EffectInstance* e = apply();
    h->calls.clear();
    Value v;
    v.v[0] = 10;
    ASSERT_EQ(h->setParam(*e, P_AMOUNT, v), PF_Err_NONE);
    // The sequence data is flattened and set up again before the effect hears of the change. That
    // gives the undo step data from before the effect reacts; the counter, which goes up with
    // USER_CHANGED_PARAM, could not be put back otherwise.
    EXPECT_EQ(lifecycle(e->uid), (std::vector<int>{PF_Cmd_SEQUENCE_FLATTEN, PF_Cmd_SEQUENCE_RESETUP,
                                                   PF_Cmd_USER_CHANGED_PARAM, PF_Cmd_UPDATE_PARAMS_UI}));
    EXPECT_EQ(counter(*e), 1);
    h->calls.clear();
    v.v[0] = 3;
    ASSERT_EQ(h->setParam(*e, P_MODE, v), PF_Err_NONE); // not supervised
    std::vector<int> cmds = lifecycle(e->uid);
    // Only the last command and the absence of USER_CHANGED_PARAM matter here, so the flatten and
    // resetup pair may come first.
    EXPECT_EQ(cmds.back(), PF_Cmd_UPDATE_PARAMS_UI);
    EXPECT_EQ(std::count(cmds.begin(), cmds.end(), PF_Cmd_USER_CHANGED_PARAM), 0);
    EXPECT_EQ(h->setParam(*e, P_COUNT, v), PF_Err_BAD_CALLBACK_PARAM);
    // Index 0 is the input layer, which has a stream but cannot be set as a parameter.
    EXPECT_EQ(h->setParam(*e, P_INPUT, v), PF_Err_BAD_CALLBACK_PARAM);
}

TEST_F(HostFixture, KeyframesInterpolateLinearlyAndHoldOutside) {
    host::EffectInstance* e = apply();
    auto* ss = suite<AEGP_StreamSuite7>(kAEGPStreamSuite, 9);
    auto* ks = suite<AEGP_KeyframeSuite3>(kAEGPKeyframeSuite, 4);
    AEGP_StreamRefH s = nullptr;
    ASSERT_EQ(ss->AEGP_GetNewEffectStreamByIndex(0, reinterpret_cast<AEGP_EffectRefH>(e), P_AMOUNT, &s), 0);
    struct Key {
        A_long value;
        double v;
    } keys[] = {{100, 20}, {0, 0}, {50, 80}};
    // The keys go in out of time order, at 1 s, 0 s and 0.5 s, so the host has to sort them
    // itself.
    for (auto& k : keys) {
        A_Time t{k.value, 100};
        AEGP_KeyframeIndex i = -1;
        // The index is good only until the next insertion: the key at 1 s gets index 0 first and
        // moves up when the one at 0 s goes in before it. The value is therefore set straight
        // away.
        ASSERT_EQ(ks->AEGP_InsertKeyframe(s, AEGP_LTimeMode_LayerTime, &t, &i), 0);
        AEGP_StreamValue2 val{};
        val.val.one_d = k.v;
        ASSERT_EQ(ks->AEGP_SetKeyframeValue(s, i, &val), 0);
    }
    A_long n = 0;
    ks->AEGP_GetStreamNumKFs(s, &n);
    EXPECT_EQ(n, 3);
    A_Time t1{};
    ks->AEGP_GetKeyframeTime(s, 1, AEGP_LTimeMode_LayerTime, &t1);
    // Index 1 is the key at 0.5 s although it was inserted last.
    EXPECT_DOUBLE_EQ(host::timeOf(t1), 0.5);
    // A keyframe at an existing time is reused.
    A_Time again{50, 100};
    AEGP_KeyframeIndex i = -1;
    ks->AEGP_InsertKeyframe(s, AEGP_LTimeMode_LayerTime, &again, &i);
    // The call returns the index of the key already there, and the count below stays at 3.
    EXPECT_EQ(i, 1);
    ks->AEGP_GetStreamNumKFs(s, &n);
    EXPECT_EQ(n, 3);

    struct Case {
        A_long time;
        double expected;
    } cases[] = {{-100, 0}, {0, 0}, {25, 40}, {50, 80}, {75, 50}, {100, 20}, {300, 20}};
    // At 0.25 s the value is halfway from 0 to 80, so 40; at 0.75 s it is halfway from 80 to 20,
    // so 50. At -1 s and 3 s the nearest key's value holds, 0 and 20.
    for (auto& c : cases) {
        A_Time t{c.time, 100};
        AEGP_StreamValue2 val{};
        ASSERT_EQ(ss->AEGP_GetNewStreamValue(0, s, AEGP_LTimeMode_LayerTime, &t, 0, &val), 0);
        EXPECT_NEAR(val.val.one_d, c.expected, 1e-9) << "time " << c.time;
        ss->AEGP_DisposeStreamValue(&val);
    }
    // The arbitrary stream cannot vary: no keyframes there.
    AEGP_StreamRefH arb = nullptr;
    ss->AEGP_GetNewEffectStreamByIndex(0, reinterpret_cast<AEGP_EffectRefH>(e), P_DATA, &arb);
    A_Time t{0, 100};
    EXPECT_EQ(ks->AEGP_InsertKeyframe(arb, AEGP_LTimeMode_LayerTime, &t, &i), PF_Err_BAD_CALLBACK_PARAM);
    ss->AEGP_DisposeStream(arb);
    ss->AEGP_DisposeStream(s);
    // A second disposal must be reported as an error, so the host has to remember which references
    // are live.
    EXPECT_EQ(ss->AEGP_DisposeStream(s), PF_Err_BAD_CALLBACK_PARAM); // twice
}

TEST_F(HostFixture, UndoRestoresValuesAndResetsUpTheSequenceData) {
    host::EffectInstance* e = apply();
    Value v;
    v.v[0] = 80;
    h->startUndoGroup("Quorvale change value");
    ASSERT_EQ(h->setParam(*e, P_AMOUNT, v), PF_Err_NONE);
    v.v[0] = 3;
    ASSERT_EQ(h->setParam(*e, P_MODE, v), PF_Err_NONE);
    h->endUndoGroup();
    h->endUndoGroup(); // an extra end is harmless
    // Two changes inside the group make one undo step under the group's name.
    ASSERT_EQ(h->undoStack().size(), 1u);
    EXPECT_EQ(h->undoStack().back().name, "Quorvale change value");
    // Two parameters changed but only the amount is supervised, so the counter went up once.
    EXPECT_EQ(counter(*e), 1);

    h->calls.clear();
    ASSERT_TRUE(h->undo());
    EXPECT_EQ(e->streams[P_AMOUNT].value.v[0], 50);
    EXPECT_EQ(e->streams[P_MODE].value.v[0], 2);
    auto cmds = lifecycle(e->uid);
    ASSERT_FALSE(cmds.empty());
    // The values go back first; the sequence data is then set up from the flat copy, which the
    // counter below confirms.
    EXPECT_EQ(cmds.back(), PF_Cmd_SEQUENCE_RESETUP);
    EXPECT_EQ(counter(*e), 0); // the flat data of when the group opened

    ASSERT_TRUE(h->redo());
    EXPECT_EQ(e->streams[P_AMOUNT].value.v[0], 80);
    EXPECT_EQ(e->streams[P_MODE].value.v[0], 3);
    // Redo brings back the sequence data of the group's end, not only the parameter values.
    EXPECT_EQ(counter(*e), 1);
    // Only one step was undone, so there is nothing further to redo.
    EXPECT_FALSE(h->redo());
}

TEST_F(HostFixture, TheWorkAreaIsUndoneWithTheValuesOfItsGroup) {
    host::EffectInstance* e = apply();
    auto* cs = suite<AEGP_CompSuite14>(kAEGPCompSuite, 14);
    auto* ut = suite<AEGP_UtilitySuite6>(kAEGPUtilitySuite, 6);
    auto ch = reinterpret_cast<AEGP_CompH>(comp);
    // Written directly into the composition, which records no undo step, to give known values for
    // undo to return to.
    comp->work_start = 0;
    comp->work_duration = 2;
    ut->AEGP_StartUndoGroup("Quorvale change value");
    const A_Time start{50, 100}, first{100, 100}, second{25, 100};
    ASSERT_EQ(cs->AEGP_SetCompWorkAreaStartAndDuration(ch, &start, &first), 0);
    // The area is set twice on purpose. Undo must go back to the 0 and 2 from before the group and
    // not to the 1 s duration of the first call, and redo must end at the 0.25 s of the second.
    ASSERT_EQ(cs->AEGP_SetCompWorkAreaStartAndDuration(ch, &start, &second), 0);
    Value v;
    v.v[0] = 80;
    ASSERT_EQ(h->setParam(*e, P_AMOUNT, v), PF_Err_NONE);
    ut->AEGP_EndUndoGroup();
    A_Time t{};
    cs->AEGP_GetCompWorkAreaDuration(ch, &t);
    EXPECT_DOUBLE_EQ(double(t.value) / t.scale, 0.25);
    cs->AEGP_GetCompWorkAreaStart(ch, &t);
    EXPECT_DOUBLE_EQ(double(t.value) / t.scale, 0.5);

    ASSERT_TRUE(h->undo());
    EXPECT_EQ(comp->work_start, 0);
    EXPECT_EQ(comp->work_duration, 2);
    EXPECT_EQ(e->streams[P_AMOUNT].value.v[0], 50);
    ASSERT_TRUE(h->redo());
    // Redo restores both parts of the work area together with the parameter changed in the same
    // group.
    EXPECT_EQ(comp->work_start, 0.5);
    EXPECT_EQ(comp->work_duration, 0.25);
    EXPECT_EQ(e->streams[P_AMOUNT].value.v[0], 80);

    // Refused: a negative duration or a zero time scale; nothing changes, nothing is recorded.
    const size_t groups = h->undoStack().size();
    const A_Time negative{-1, 100}, noScale{1, 0};
    // The start is valid here and only the duration is wrong, so the whole call has to be refused
    // before either part is written.
    EXPECT_EQ(cs->AEGP_SetCompWorkAreaStartAndDuration(ch, &start, &negative), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(cs->AEGP_SetCompWorkAreaStartAndDuration(ch, &noScale, &first), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(comp->work_duration, 0.25);
    EXPECT_EQ(h->undoStack().size(), groups);
}

TEST_F(HostFixture, UndoOfAnArbitraryValueGoesThroughCopy) {
    host::EffectInstance* e = apply();
    Value v;
    v.arb = h->newPFHandle(16);
    double seven = 7.25;
    std::memcpy(&static_cast<uint8_t*>(host::fromPF(v.arb)->data)[0], "DBRA", 4);
    A_u_long magic = 0x41524244;
    std::memcpy(host::fromPF(v.arb)->data, &magic, 4);
    // The number sits 8 bytes into the 16-byte block, where arbValue reads it.
    std::memcpy(static_cast<uint8_t*>(host::fromPF(v.arb)->data) + 8, &seven, 8);
    ASSERT_EQ(h->setParam(*e, P_DATA, v), PF_Err_NONE);
    h->disposePFHandle(v.arb); // the caller keeps its own
    EXPECT_EQ(arbValue(e->streams[P_DATA].value.arb), 7.25);
    // The test's own handle is already gone, so both undo and redo must work from copies that the
    // host holds.
    ASSERT_TRUE(h->undo());
    EXPECT_EQ(arbValue(e->streams[P_DATA].value.arb), 1.5);
    ASSERT_TRUE(h->redo());
    EXPECT_EQ(arbValue(e->streams[P_DATA].value.arb), 7.25);
    h->exit();
    // The undo history owns copies of the arbitrary value too, and exit has to free those along
    // with the live ones.
    EXPECT_EQ(h->memory().liveCount(), 0u);
}

TEST_F(HostFixture, DuplicateCopiesValuesArbitraryDataAndSequenceData) {
    host::EffectInstance* e = apply();
    // A second effect behind the source shows whether the duplicate goes right after its source or
    // to the end of the list.
    host::EffectInstance* last = apply();
    Value v;
    v.v[0] = 70;
    // This also raises the source's counter to 1, which the duplicate must take over through the
    // flat sequence data.
    ASSERT_EQ(h->setParam(*e, P_AMOUNT, v), PF_Err_NONE);
    h->calls.clear();
    host::EffectInstance* d = nullptr;
    ASSERT_EQ(h->duplicateEffect(*e, &d), PF_Err_NONE);
    ASSERT_NE(d, nullptr);
    // As the real host: the arbitrary value copied first, then the source flattened (and set up
    // again), then the copy set up from the flat data.
    EXPECT_EQ(commands(), (std::vector<int>{PF_Cmd_ARBITRARY_CALLBACK, PF_Cmd_SEQUENCE_FLATTEN,
                                            PF_Cmd_SEQUENCE_RESETUP, PF_Cmd_SEQUENCE_RESETUP}));
    EXPECT_EQ(lifecycle(e->uid), (std::vector<int>{PF_Cmd_SEQUENCE_FLATTEN, PF_Cmd_SEQUENCE_RESETUP}));
    EXPECT_EQ(lifecycle(d->uid), (std::vector<int>{PF_Cmd_SEQUENCE_RESETUP}));
    ASSERT_EQ(layer->effects.size(), 3u);
    EXPECT_EQ(layer->effects[1].get(), d); // placed after its source
    EXPECT_EQ(layer->effects[2].get(), last);
    EXPECT_EQ(d->streams[P_AMOUNT].value.v[0], 70);
    // The duplicate needs a handle of its own; with a shared one, deleting either effect would
    // free the other's value.
    EXPECT_NE(d->streams[P_DATA].value.arb, e->streams[P_DATA].value.arb);
    EXPECT_EQ(arbValue(d->streams[P_DATA].value.arb), 1.5);
    EXPECT_EQ(counter(*d), 1);
    EXPECT_EQ(counter(*e), 1);

    h->calls.clear();
    ASSERT_EQ(h->deleteEffect(*d), PF_Err_NONE);
    // Deleting the duplicate sends one sequence setdown and no global one, as the plug-in still
    // has instances.
    EXPECT_EQ(lifecycle(), (std::vector<int>{PF_Cmd_SEQUENCE_SETDOWN}));
    EXPECT_EQ(layer->effects.size(), 2u);
}

TEST_F(HostFixture, AFailedDuplicateLeavesNoCopyAndTheSourceWhole) {
    host::EffectInstance* e = apply();
    Value v;
    v.v[0] = 70;
    ASSERT_EQ(h->setParam(*e, P_AMOUNT, v), PF_Err_NONE);
    // The baseline for the leak check at the end, taken after the change so that its undo data is
    // already counted.
    const size_t liveBlocks = h->memory().liveCount();
    // The arbitrary value's copy is refused: nothing flattened, no copy made.
    h->memory().failAllocations(1);
    h->calls.clear();
    // Starts as a non-null pointer that must not be used, so the null checked below shows that the
    // failing call wrote to it.
    host::EffectInstance* d = reinterpret_cast<host::EffectInstance*>(1);
    EXPECT_EQ(h->duplicateEffect(*e, &d), PF_Err_OUT_OF_MEMORY);
    EXPECT_EQ(d, nullptr);
    // The failure comes before the source is flattened, so no lifecycle command may appear.
    EXPECT_EQ(lifecycle(), std::vector<int>{});
    // The source's flat data is refused after the arbitrary value was copied: the copy is given
    // back, and the source keeps its live sequence data.
    h->memory().failAllocations(1, 1);
    h->calls.clear();
    EXPECT_EQ(h->duplicateEffect(*e, &d), PF_Err_OUT_OF_MEMORY);
    EXPECT_EQ(d, nullptr);
    // A flatten with no resetup after it: the flatten failed, so the live sequence data was not
    // replaced and does not need to be set up again.
    EXPECT_EQ(lifecycle(), std::vector<int>{PF_Cmd_SEQUENCE_FLATTEN});
    EXPECT_EQ(layer->effects.size(), 1u);
    // The same number of blocks as before means that the arbitrary value copied for the failed
    // duplicate was freed.
    EXPECT_EQ(h->memory().liveCount(), liveBlocks);
    EXPECT_EQ(counter(*e), 1);
    EXPECT_EQ(arbValue(e->streams[P_DATA].value.arb), 1.5);
    h->errors.clear();
}

TEST_F(HostFixture, EffectsAddedOrDeletedInAGroupComeBackWithUndo) {
    host::EffectInstance* e = apply(); // outside a group: no undo step
    EXPECT_TRUE(h->undoStack().empty());
    Value v;
    v.v[0] = 70;
    ASSERT_EQ(h->setParam(*e, P_AMOUNT, v), PF_Err_NONE); // e's counter becomes 1
    // The test keeps the number and not the pointer, because the instance is deleted and later
    // brought back under the same number.
    const uint64_t uid = e->uid;

    // Added and changed in one group: undo takes it out, redo brings it back changed.
    h->startUndoGroup("Quorvale change value");
    host::EffectInstance* d = apply();
    const uint64_t added = d->uid;
    v.v[0] = 30;
    ASSERT_EQ(h->setParam(*d, P_AMOUNT, v), PF_Err_NONE);
    h->endUndoGroup();
    h->calls.clear();
    ASSERT_TRUE(h->undo());
    ASSERT_EQ(layer->effects.size(), 1u);
    EXPECT_EQ(h->findInstance(added), nullptr);
    // The instance is flattened and set up again before it is set down, so flat data exists for
    // redo while the live data is freed in the normal way.
    EXPECT_EQ(lifecycle(added),
              (std::vector<int>{PF_Cmd_SEQUENCE_FLATTEN, PF_Cmd_SEQUENCE_RESETUP, PF_Cmd_SEQUENCE_FLATTEN,
                                PF_Cmd_SEQUENCE_RESETUP, PF_Cmd_SEQUENCE_SETDOWN}));
    h->calls.clear();
    ASSERT_TRUE(h->redo());
    ASSERT_EQ(layer->effects.size(), 2u);
    // Undo removed the instance, so the pointer is taken from the layer again; only the unique
    // number carries over.
    d = layer->effects[1].get();
    EXPECT_EQ(d->uid, added);
    EXPECT_EQ(d->streams[P_AMOUNT].value.v[0], 30);
    EXPECT_EQ(arbValue(d->streams[P_DATA].value.arb), 1.5);
    // The effect returns from its flat data. A sequence setup here would start it anew and lose
    // its state.
    EXPECT_EQ(lifecycle(added), (std::vector<int>{PF_Cmd_SEQUENCE_RESETUP}));

    // Deleted in a group: undo puts it back where it was, with its values and sequence data.
    h->startUndoGroup("Quorvale change value");
    ASSERT_EQ(h->deleteEffect(*e), PF_Err_NONE);
    h->endUndoGroup();
    ASSERT_EQ(layer->effects.size(), 1u);
    EXPECT_EQ(h->findInstance(uid), nullptr);
    ASSERT_TRUE(h->undo());
    ASSERT_EQ(layer->effects.size(), 2u);
    // Back at index 0, ahead of the other effect, where it was before the deletion.
    e = layer->effects[0].get();
    EXPECT_EQ(e->uid, uid);
    EXPECT_EQ(e->streams[P_AMOUNT].value.v[0], 70);
    EXPECT_EQ(arbValue(e->streams[P_DATA].value.arb), 1.5);
    // The counter was 1 when the effect was deleted, so its sequence data came back with the
    // values.
    EXPECT_EQ(counter(*e), 1);
    ASSERT_TRUE(h->redo());
    EXPECT_EQ(layer->effects.size(), 1u);
    EXPECT_EQ(h->findInstance(uid), nullptr);

    // A duplicate made in a group goes with undo as well.
    h->startUndoGroup("Quorvale change value");
    host::EffectInstance* copy = nullptr;
    ASSERT_EQ(h->duplicateEffect(*d, &copy), PF_Err_NONE);
    h->endUndoGroup();
    ASSERT_EQ(layer->effects.size(), 2u);
    const uint64_t copied = copy->uid;
    ASSERT_TRUE(h->undo());
    EXPECT_EQ(layer->effects.size(), 1u);
    ASSERT_TRUE(h->redo());
    ASSERT_EQ(layer->effects.size(), 2u);
    // Redo must bring back the duplicate under its old number instead of making another copy with
    // a new one.
    EXPECT_EQ(layer->effects[1]->uid, copied);
    EXPECT_EQ(layer->effects[1]->streams[P_AMOUNT].value.v[0], 30);

    // Outside a group a deletion is final; the held snapshots are given back at exit.
    const size_t groups = h->undoStack().size();
    // Index 0 is the effect that was added in the first group; the original one was removed by the
    // redo above.
    ASSERT_EQ(h->deleteEffect(*layer->effects[0]), PF_Err_NONE);
    EXPECT_EQ(h->undoStack().size(), groups);
    h->exit();
    EXPECT_EQ(h->memory().liveCount(), 0u);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(h->errors.empty()) << h->errors.front();
}

TEST_F(HostFixture, AGenericCallToOneselfIsNotDelivered) {
    host::EffectInstance* a = apply();
    host::EffectInstance* b = apply();
    Value v;
    v.v[0] = 1;
    h->setParam(*b, P_AMOUNT, v); // b's counter becomes 1
    TestMessage self;
    self.op = 2; // a sends op 1 to itself
    ASSERT_EQ(h->cmdCompletelyGeneral(*a, &self), PF_Err_NONE);
    // The counter of a is still 0, so -100 cannot be taken for a delivered answer.
    EXPECT_EQ(self.answer, -100);
    TestMessage other;
    other.op = 3; // a sends op 1 to b
    ASSERT_EQ(h->cmdCompletelyGeneral(*a, &other), PF_Err_NONE);
    // The counter of b is 1 and that of a is 0, so the answer shows which instance replied.
    EXPECT_EQ(other.answer, 1);

    // From outside any effect the call is delivered and answered in place.
    auto* es = suite<AEGP_EffectSuite2>(kAEGPEffectSuite, 3);
    TestMessage m;
    A_Time t{0, 100};
    ASSERT_EQ(es->AEGP_EffectCallGeneric(0, reinterpret_cast<AEGP_EffectRefH>(b), &t,
                                         PF_Cmd_COMPLETELY_GENERAL, &m),
              0);
    EXPECT_EQ(m.handled, 1);
    EXPECT_EQ(m.answer, 1);
}

TEST_F(HostFixture, TheEffectSuiteWalksTheInstalledEffects) {
    auto* es = suite<AEGP_EffectSuite2>(kAEGPEffectSuite, 3);
    A_long n = 0;
    es->AEGP_GetNumInstalledEffects(&n);
    EXPECT_EQ(n, 1);
    // NONE both starts the walk and marks its end: passing it gives the first effect, and asking
    // after the last one gives it back.
    AEGP_InstalledEffectKey key = AEGP_InstalledEffectKey_NONE, next = 0;
    ASSERT_EQ(es->AEGP_GetNextInstalledEffect(key, &next), 0);
    char match[AEGP_MAX_EFFECT_MATCH_NAME_SIZE];
    ASSERT_EQ(es->AEGP_GetEffectMatchName(next, match), 0);
    EXPECT_STREQ(match, kTestEffect);
    es->AEGP_GetNextInstalledEffect(next, &key);
    EXPECT_EQ(key, AEGP_InstalledEffectKey_NONE);

    AEGP_EffectRefH e = nullptr;
    ASSERT_EQ(es->AEGP_ApplyEffect(0, reinterpret_cast<AEGP_LayerH>(layer), next, &e), 0);
    EXPECT_EQ(lifecycle(),
              (std::vector<int>{PF_Cmd_GLOBAL_SETUP, PF_Cmd_PARAMS_SETUP, PF_Cmd_SEQUENCE_SETUP}));
    PF_ParamType type = 0;
    PF_ParamDefUnion u{};
    ASSERT_EQ(es->AEGP_GetEffectParamUnionByIndex(0, e, P_MODE, &type, &u), 0);
    EXPECT_EQ(type, PF_Param_POPUP);
    EXPECT_EQ(u.pd.value, 2);
    AEGP_EffectFlags flags = 0;
    es->AEGP_GetEffectFlags(e, &flags);
    EXPECT_EQ(flags & AEGP_EffectFlags_ACTIVE, AEGP_EffectFlags_ACTIVE);
    // The second argument says which flags to change and the third gives their new values, so this
    // clears the active flag and leaves the others.
    es->AEGP_SetEffectFlags(e, AEGP_EffectFlags_ACTIVE, 0);
    es->AEGP_GetEffectFlags(e, &flags);
    EXPECT_EQ(flags & AEGP_EffectFlags_ACTIVE, 0);
    es->AEGP_DisposeEffect(e);
}

TEST_F(HostFixture, AMissingSuiteIsRefusedAndTheEffectReports516) {
    h->setSuiteMissing(kQuorvaleSuite);
    // Starts non-null so that the null checked below must come from the refused call.
    const void* s = reinterpret_cast<const void*>(1);
    EXPECT_EQ(h->basicSuite()->AcquireSuite(kQuorvaleSuite, 1, &s), kSPSuiteNotFoundError);
    EXPECT_EQ(s, nullptr);
    host::EffectInstance* e = nullptr;
    // The plug-in is found and started, but its setup cannot get the suite, and applyEffect passes
    // the effect's error on.
    EXPECT_EQ(h->applyEffect(*layer, *plugin, &e), PF_Err_BAD_CALLBACK_PARAM);
    // Unknown versions are missing too.
    EXPECT_EQ(h->basicSuite()->AcquireSuite(kAEGPMemorySuite, 99, &s), kSPSuiteNotFoundError);
    // The second argument takes the refusal back, and the suite can be had again from the same
    // host.
    h->setSuiteMissing(kQuorvaleSuite, false);
    EXPECT_EQ(h->basicSuite()->AcquireSuite(kQuorvaleSuite, 1, &s), kSPNoError);
    EXPECT_NE(s, nullptr);
}

// A quiet AEGP block gets its pattern at its first lock: one asked for and disposed of unlocked (the
// memory probe) is never written; a resize before the lock leaves the whole block to the pattern, one
// after it keeps the contents and fills the grown part.
TEST(HandleStore, AnAegpBlockGetsItsPatternAtItsFirstLock) {
    host::HandleStore store;
    // A block of 100 MiB, big enough that filling it at allocation would be costly. The second
    // argument asks for cleared memory and is false here.
    host::Block* probe = store.allocate(size_t(100) << 20, false, true, " ");
    ASSERT_NE(probe, nullptr);
    EXPECT_TRUE(probe->pattern_pending);
    store.dispose(probe);

    host::Block* b = store.allocate(8, false, true, "x");
    ASSERT_NE(b, nullptr);
    // Grown from 8 to 64 bytes before the first lock, so all 64 must show the pattern below, not
    // just the added 56.
    ASSERT_TRUE(store.resize(b, 64));
    auto* p = static_cast<uint8_t*>(store.lock(b));
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(b->pattern_pending);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(p[i], host::kUninitialisedPattern) << i;
    p[0] = 7;
    ASSERT_TRUE(store.resize(b, 128));
    // The pointer is fetched again because a resize may move the block. Byte 0 keeps its 7, and
    // only bytes 64 to 127 are filled.
    p = static_cast<uint8_t*>(store.lock(b));
    EXPECT_EQ(p[0], 7);
    for (int i = 64; i < 128; ++i)
        ASSERT_EQ(p[i], host::kUninitialisedPattern) << i;
    store.dispose(b);
    // A disposed block gives a null pointer when locked instead of an address into freed memory.
    EXPECT_EQ(store.lock(b), nullptr);

    // Cleared blocks and PF blocks are written (or zero) from the start.
    host::Block* cleared = store.allocate(16, true, true, "c");
    ASSERT_NE(cleared, nullptr);
    EXPECT_FALSE(cleared->pattern_pending);
    EXPECT_EQ(static_cast<uint8_t*>(store.lock(cleared))[15], 0);
    store.dispose(cleared);
}

TEST_F(HostFixture, TheHostCanBeMadeToRefuseMemory) {
    auto* mem = suite<AEGP_MemorySuite1>(kAEGPMemorySuite, 1);
    AEGP_MemHandle m = nullptr;
    // New blocks carry the pattern unless cleared.
    ASSERT_EQ(mem->AEGP_NewMemHandle(0, "GR_ManagedHostMem", 8, AEGP_MemFlag_QUIET, &m), 0);
    void* p = nullptr;
    mem->AEGP_LockMemHandle(m, &p);
    EXPECT_EQ(static_cast<uint8_t*>(p)[7], host::kUninitialisedPattern);
    mem->AEGP_UnlockMemHandle(m);
    ASSERT_EQ(mem->AEGP_ResizeMemHandle("x", 4096, m), 0);
    AEGP_MemSize size = 0;
    mem->AEGP_GetMemHandleSize(m, &size);
    EXPECT_EQ(size, 4096u);
    mem->AEGP_FreeMemHandle(m);
    // The same size but with the clear flag, so the last byte reads 0 instead of the pattern.
    ASSERT_EQ(mem->AEGP_NewMemHandle(0, " ", 8, AEGP_MemFlag_CLEAR, &m), 0);
    mem->AEGP_LockMemHandle(m, &p);
    EXPECT_EQ(static_cast<uint8_t*>(p)[7], 0);
    mem->AEGP_FreeMemHandle(m);

    // A budget refuses what exceeds it; both the AEGP and the PF stores.
    h->memory().setBudget(h->memory().liveBytes() + 100);
    // The budget is set 100 bytes above what is live, so 1000 bytes do not fit while the 10 asked
    // for below do.
    EXPECT_EQ(mem->AEGP_NewMemHandle(0, "big", 1000, 0, &m), PF_Err_OUT_OF_MEMORY);
    EXPECT_EQ(m, nullptr);
    // Effect handles draw on the same budget as the memory suite.
    EXPECT_EQ(h->newPFHandle(1000), nullptr);
    ASSERT_EQ(mem->AEGP_NewMemHandle(0, "small", 10, 0, &m), 0);
    mem->AEGP_FreeMemHandle(m);
    h->memory().setBudget(std::nullopt);

    // Injected failure: the effect's sequence setup fails, and the host carries on.
    host::EffectInstance* e = nullptr;
    // Global and parameter setup are done in advance, so that their allocations do not use up the
    // failure injected next.
    ASSERT_EQ(h->ensureSetup(*plugin), PF_Err_NONE);
    h->memory().failAllocations(1, 1); // the default's copy succeeds, the effect's scratch block fails
    EXPECT_EQ(h->applyEffect(*layer, *plugin, &e), PF_Err_OUT_OF_MEMORY);
    EXPECT_EQ(e, nullptr);
    // A failed setup must leave no half-made effect on the layer.
    EXPECT_TRUE(layer->effects.empty());
    EXPECT_GT(h->memory().refusals(), 0u);
    // Only one failure was injected and it has been used, so the same call now succeeds on the
    // same host.
    EXPECT_EQ(h->applyEffect(*layer, *plugin, &e), PF_Err_NONE);
}

TEST_F(HostFixture, ScriptsAreRecognisedAnsweredOrRefused) {
    auto* ut = suite<AEGP_UtilitySuite6>(kAEGPUtilitySuite, 11);
    // Runs one script and returns its result text. The call itself reports 0 even for a script
    // that is refused, so a refusal shows only in the error text.
    auto run = [&](const char* text, std::string* err = nullptr) {
        AEGP_MemHandle r = nullptr, e = nullptr;
        EXPECT_EQ(ut->AEGP_ExecuteScript(0, text, 0, &r, &e), 0);
        std::string result = static_cast<const char*>(host::fromMem(r)->data);
        if (err)
            *err = static_cast<const char*>(host::fromMem(e)->data);
        // Both texts arrive in memory blocks that belong to the caller, so they are copied into
        // strings first and then freed.
        h->memory().dispose(host::fromMem(r));
        h->memory().dispose(host::fromMem(e));
        return result;
    };
    run("alert('Quorvale : To Simulate, Please Save The Project')");
    ASSERT_EQ(h->alerts.size(), 1u);
    EXPECT_EQ(h->alerts[0], "Quorvale : To Simulate, Please Save The Project");
    // Answers are queued before the script runs, and each prompt uses one up, so the second prompt
    // below finds none.
    h->script_answers.push_back("my text");
    EXPECT_EQ(run("prompt('Enter text:', '');"), "my text");
    EXPECT_EQ(run("prompt('Enter text:', '');"), "null"); // nothing queued: cancel
    EXPECT_EQ(run("addQuorvaleText('Hello', 36);"), "1");
    // The new text layer goes to the front of the composition's layer list.
    EXPECT_EQ(comp->layers.front()->name, "Quorvale Text");
    EXPECT_EQ(run("processLibAsset('/x.aep','x');"), "0");
    std::string err;
    EXPECT_EQ(run("var x = 1; while(true) {}", &err), "");
    EXPECT_FALSE(err.empty());
    EXPECT_EQ(run("launchMissiles();", &err), "");
    // The error text names the call that was not recognised, so a log shows what an effect tried
    // to run.
    EXPECT_NE(err.find("launchMissiles"), std::string::npos);
    // All seven scripts are recorded, including the two that were refused.
    EXPECT_EQ(h->scripts.size(), 7u);
    AEGP_PluginID id = 0;
    ut->AEGP_RegisterWithAEGP(nullptr, "Quorvale", &id);
    EXPECT_NE(id, 0);
}

TEST_F(HostFixture, AnEventsForceRerenderDropsCachedFrames) {
    host::EffectInstance* e = apply();
    // Taken before the event, since the sign of a rerender is that the generation grows.
    uint64_t before = h->cacheGeneration(*e);
    PF_EventExtra ev{};
    PF_Context ctx{};
    ctx.w_type = PF_Window_COMP;
    // The event refers to a context that lives in this test, so it has to stay alive for as long
    // as the event is used.
    ev.contextH = &ctx;
    ev.e_type = PF_Event_DO_CLICK;
    ASSERT_EQ(h->cmdEvent(*e, ev), PF_Err_NONE);
    // The effect's answer comes back in the same structure that carried the event in.
    EXPECT_EQ(ev.evt_out_flags, PF_EO_HANDLED_EVENT);
    EXPECT_GT(h->cacheGeneration(*e), before);
    // The ignored event type is never sent.
    h->calls.clear();
    ev.e_type = PF_Event_NONE;
    h->cmdEvent(*e, ev);
    // The log was cleared just before, so an empty list means that the host dropped the event
    // without calling the effect.
    EXPECT_TRUE(lifecycle().empty());
}
