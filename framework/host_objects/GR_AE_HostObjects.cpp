#include "framework/host_objects/GR_AE_HostObjects.h"

#include "framework/host_sdk/AEGP_SuiteHandler.h"

namespace {

// A_Err of an operation that needs a basic suite.
inline A_Err NoSuite(const SPBasicSuite* basic) {
    return basic == nullptr ? GR_AE_ERR_NOT_FOUND : 0;
}

} // namespace

// ---- GR_AE_ValueObj ----

GR_AE_ValueObj::~GR_AE_ValueObj() {
    Release();
}

void GR_AE_ValueObj::Setup(const SPBasicSuite* basic, AEGP_StreamRefH stream) {
    Release();
    basic_ = basic;
    stream_ = stream;
}

A_Err GR_AE_ValueObj::Aquire() {
    A_Err err = Release();
    if (err) {
        return err;
    }
    if ((err = NoSuite(basic_)) != 0) {
        return err;
    }
    try {
        AEGP_SuiteHandler suites(basic_);
        // Layer time 0, expressions applied.
        const A_Time zero{0, 1};
        err = suites.StreamSuite9()->AEGP_GetNewStreamValue(0, stream_, AEGP_LTimeMode_LayerTime, &zero, 0,
                                                            &value_);
        if (!err) {
            held_ = 1;
        }
        return err;
    } catch (int e) {
        return e;
    }
}

A_Err GR_AE_ValueObj::Release() {
    if (!held_) {
        return 0;
    }
    held_ = 0;
    try {
        AEGP_SuiteHandler suites(basic_);
        return suites.StreamSuite9()->AEGP_DisposeStreamValue(&value_);
    } catch (int e) {
        return e;
    }
}

A_Err GR_AE_ValueObj::Apply() {
    if (A_Err err = NoSuite(basic_)) {
        return err;
    }
    // Nothing read since the last write: the record no longer holds a value (an arbitrary-data
    // handle in it was given back), so nothing is written.
    if (!held_) {
        return GR_AE_ERR_NOT_FOUND;
    }
    try {
        AEGP_SuiteHandler suites(basic_);
        // Written before the value record is disposed: disposing first would free an arbitrary-data
        // value before the host copies it.
        value_.streamH = stream_;
        A_Err err = suites.StreamSuite9()->AEGP_SetStreamValue(0, stream_, &value_);
        A_Err disposeErr = Release();
        return err ? err : disposeErr;
    } catch (int e) {
        return e;
    }
}

// ---- GR_AE_ParamObj ----

GR_AE_ParamObj::~GR_AE_ParamObj() {
    Release();
}

void GR_AE_ParamObj::Setup(const SPBasicSuite* basic, AEGP_EffectRefH effect, PF_ParamIndex index) {
    Release();
    basic_ = basic;
    effect_ = effect;
    index_ = index;
}

A_Err GR_AE_ParamObj::Aquire() {
    A_Err err = Release();
    if (err) {
        return err;
    }
    if ((err = NoSuite(basic_)) != 0) {
        return err;
    }
    try {
        AEGP_SuiteHandler suites(basic_);
        AEGP_StreamRefH stream = nullptr;
        err = suites.StreamSuite9()->AEGP_GetNewEffectStreamByIndex(0, effect_, index_, &stream);
        if (!err) {
            stream_ = stream;
            value_.Setup(basic_, stream_);
        }
        return err;
    } catch (int e) {
        return e;
    }
}

A_Err GR_AE_ParamObj::AquireEffectParent() {
    A_Err err = Release();
    if (err) {
        return err;
    }
    // The effect's own stream is the parent of its first parameter's stream.
    GR_AE_ParamObj first(basic_, effect_, 1);
    if ((err = first.Aquire()) != 0) {
        return err;
    }
    try {
        AEGP_SuiteHandler suites(basic_);
        AEGP_StreamRefH parent = nullptr;
        err = suites.DynamicStreamSuite5()->AEGP_GetNewParentStreamRef(0, first.Stream(), &parent);
        if (!err) {
            stream_ = parent;
            value_.Setup(basic_, stream_);
        }
    } catch (int e) {
        err = e;
    }
    A_Err releaseErr = first.Release();
    return err ? err : releaseErr;
}

A_Err GR_AE_ParamObj::Release() {
    A_Err err = value_.Release();
    if (stream_ == nullptr) {
        return err;
    }
    AEGP_StreamRefH stream = stream_;
    stream_ = nullptr;
    value_.Setup(basic_, nullptr);
    try {
        AEGP_SuiteHandler suites(basic_);
        A_Err disposeErr = suites.StreamSuite9()->AEGP_DisposeStream(stream);
        return err ? err : disposeErr;
    } catch (int e) {
        return err ? err : e;
    }
}

A_long GR_AE_ParamObj::GetNumKeyframes() {
    if (stream_ == nullptr || basic_ == nullptr) {
        return 0;
    }
    try {
        AEGP_SuiteHandler suites(basic_);
        A_long count = 0;
        if (suites.KeyframeSuite4()->AEGP_GetStreamNumKFs(stream_, &count) != 0) {
            return 0;
        }
        return count;
    } catch (int) {
        return 0;
    }
}

// ---- GR_AE_StreamListObj ----

GR_AE_StreamListObj::~GR_AE_StreamListObj() {
    Release();
}

void GR_AE_StreamListObj::Append(AEGP_StreamRefH stream, const AEGP_StreamValue2& value) {
    streams_.push_back(Entry{stream, value});
    current_ = static_cast<std::int32_t>(streams_.size()) - 1;
}

A_Err GR_AE_StreamListObj::Release() {
    std::vector<Entry> held;
    held.swap(streams_);
    current_ = -1;
    if (held.empty()) {
        return 0;
    }
    A_Err err = NoSuite(basic_);
    if (err) {
        return err;
    }
    try {
        AEGP_SuiteHandler suites(basic_);
        for (Entry& entry : held) {
            const A_Err valueErr = suites.StreamSuite9()->AEGP_DisposeStreamValue(&entry.value);
            const A_Err streamErr = suites.StreamSuite9()->AEGP_DisposeStream(entry.stream);
            if (!err) {
                err = valueErr ? valueErr : streamErr;
            }
        }
        return err;
    } catch (int e) {
        return e;
    }
}

// ---- GR_AE_EffectObj ----

GR_AE_EffectObj::~GR_AE_EffectObj() {
    Release();
}

A_Err GR_AE_EffectObj::GetFromLayer(AEGP_LayerH layer, AEGP_EffectIndex index) {
    A_Err err = Release();
    if (err || (err = NoSuite(basic_)) != 0) {
        return err;
    }
    try {
        AEGP_SuiteHandler suites(basic_);
        AEGP_EffectRefH effect = nullptr;
        err = suites.EffectSuite3()->AEGP_GetLayerEffectByIndex(0, layer, index, &effect);
        if (!err) {
            effect_ = effect;
            identifier_.layerH = layer;
            identifier_.effectIndex = index;
        }
        return err;
    } catch (int e) {
        return e;
    }
}

A_Err GR_AE_EffectObj::CreateNew(AEGP_LayerH layer, AEGP_InstalledEffectKey key) {
    A_Err err = Release();
    if (err || (err = NoSuite(basic_)) != 0) {
        return err;
    }
    try {
        AEGP_SuiteHandler suites(basic_);
        AEGP_EffectRefH effect = nullptr;
        err = suites.EffectSuite3()->AEGP_ApplyEffect(0, layer, key, &effect);
        if (effect != nullptr) {
            // Held even when the host reports an error with an instance made: it must be disposed.
            effect_ = effect;
            identifier_.layerH = layer;
        }
        return err;
    } catch (int e) {
        return e;
    }
}

A_Err GR_AE_EffectObj::GetByIdentifier() {
    A_Err err = Release();
    if (err || (err = NoSuite(basic_)) != 0) {
        return err;
    }
    A_Err lookupErr = 0;
    AEGP_LayerH layer = GR_GetLayerByIdentifier(identifier_, basic_, &lookupErr);
    if (layer == nullptr) {
        return lookupErr ? lookupErr : GR_AE_ERR_NOT_FOUND;
    }
    try {
        AEGP_SuiteHandler suites(basic_);
        A_long count = 0;
        err = suites.EffectSuite3()->AEGP_GetLayerNumEffects(layer, &count);
        if (err) {
            return err;
        }
        if (identifier_.effectIndex < 0 || identifier_.effectIndex >= count) {
            return GR_AE_ERR_INDEX;
        }
        AEGP_EffectRefH effect = nullptr;
        err = suites.EffectSuite3()->AEGP_GetLayerEffectByIndex(0, layer, identifier_.effectIndex, &effect);
        if (!err) {
            effect_ = effect;
        }
        return err;
    } catch (int e) {
        return e;
    }
}

A_Err GR_AE_EffectObj::GetCurrent(const PF_InData* in_data) {
    A_Err err = Release();
    if (err) {
        return err;
    }
    if (in_data == nullptr) {
        return GR_AE_ERR_NOT_FOUND;
    }
    if (basic_ == nullptr) {
        basic_ = in_data->pica_basicP;
    }
    try {
        AEGP_SuiteHandler suites(basic_);
        AEGP_EffectRefH effect = nullptr;
        err = suites.PFInterfaceSuite1()->AEGP_GetNewEffectForEffect(0, in_data->effect_ref, &effect);
        if (err) {
            return err;
        }
        effect_ = effect;
        AEGP_LayerH layer = nullptr;
        err = suites.PFInterfaceSuite1()->AEGP_GetEffectLayer(in_data->effect_ref, &layer);
        if (!err) {
            identifier_.layerH = layer;
        }
        return err;
    } catch (int e) {
        return e;
    }
}

A_Err GR_AE_EffectObj::Release() {
    if (effect_ == nullptr) {
        return 0;
    }
    AEGP_EffectRefH effect = effect_;
    effect_ = nullptr;
    if (basic_ == nullptr) {
        return 0;
    }
    try {
        AEGP_SuiteHandler suites(basic_);
        return suites.EffectSuite3()->AEGP_DisposeEffect(effect);
    } catch (int e) {
        return e;
    }
}

// ---- GR_AE_Javascript ----

GR_AE_Javascript::~GR_AE_Javascript() {
    Free();
}

void GR_AE_Javascript::Free() noexcept {
    if (basic_ == nullptr) {
        return;
    }
    try {
        AEGP_SuiteHandler suites(basic_);
        for (AEGP_MemHandle* h : {&resultH_, &errorH_}) {
            if (*h != nullptr) {
                suites.MemorySuite1()->AEGP_UnlockMemHandle(*h);
                suites.MemorySuite1()->AEGP_FreeMemHandle(*h);
                *h = nullptr;
            }
        }
    } catch (int) {
    }
    resultH_ = errorH_ = nullptr;
    result_ = error_ = nullptr;
}

A_Err GR_AE_Javascript::Run(const char* script, const SPBasicSuite* basic) {
    Free();
    basic_ = basic;
    if (A_Err err = NoSuite(basic_)) {
        return err;
    }
    if (script == nullptr) {
        return GR_AE_ERR_NOT_FOUND;
    }
    try {
        AEGP_SuiteHandler suites(basic_);
        // UTF-8 text, not the platform encoding.
        A_Err err = suites.UtilitySuite6()->AEGP_ExecuteScript(0, script, 0, &resultH_, &errorH_);
        void* p = nullptr;
        if (resultH_ != nullptr && suites.MemorySuite1()->AEGP_LockMemHandle(resultH_, &p) == 0) {
            result_ = static_cast<const char*>(p);
        }
        p = nullptr;
        if (errorH_ != nullptr && suites.MemorySuite1()->AEGP_LockMemHandle(errorH_, &p) == 0) {
            error_ = static_cast<const char*>(p);
        }
        return err;
    } catch (int e) {
        return e;
    }
}

std::string GR_ScriptString(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back('\'');
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\'':
            out += "\\'";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            // U+2028 and U+2029 (E2 80 A8, E2 80 A9) end a line in a script too.
            if (c == '\xE2' && i + 2 < text.size() && text[i + 1] == '\x80' &&
                (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
                out += text[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
                i += 2;
            } else {
                out.push_back(c);
            }
        }
    }
    out.push_back('\'');
    return out;
}

// ---- GR_AE_Collection ----

GR_AE_Collection::GR_AE_Collection() = default;

GR_AE_Collection::~GR_AE_Collection() {
    Dispose();
    handler_.reset();
}

A_Err GR_AE_Collection::Dispose() noexcept {
    AEGP_Collection2H c = collection_;
    collection_ = nullptr;
    if (c == nullptr || !owning_ || handler_ == nullptr) {
        return 0;
    }
    try {
        return handler_->CollectionSuite2()->AEGP_DisposeCollection(c);
    } catch (int e) {
        return e;
    }
}

A_Err GR_AE_Collection::Setup(const SPBasicSuite* basic) {
    Dispose();
    if (A_Err err = NoSuite(basic)) {
        handler_.reset();
        return err;
    }
    handler_ = std::make_unique<AEGP_SuiteHandler>(basic);
    return 0;
}

A_Err GR_AE_Collection::CreateNew() {
    A_Err err = Dispose();
    if (handler_ == nullptr) {
        return GR_AE_ERR_NOT_FOUND;
    }
    try {
        AEGP_Collection2H c = nullptr;
        err = handler_->CollectionSuite2()->AEGP_NewCollection(0, &c);
        if (!err) {
            collection_ = c;
            owning_ = 1;
        }
        return err;
    } catch (int e) {
        return e;
    }
}

A_Err GR_AE_Collection::GetCompCollection(AEGP_CompH comp) {
    A_Err err = Dispose();
    if (handler_ == nullptr) {
        return GR_AE_ERR_NOT_FOUND;
    }
    try {
        AEGP_Collection2H c = nullptr;
        err = handler_->CompSuite14()->AEGP_GetNewCollectionFromCompSelection(0, comp, &c);
        if (!err) {
            collection_ = c;
            owning_ = 1;
        }
        return err;
    } catch (int e) {
        return e;
    }
}

A_Err GR_AE_Collection::AddLayer(AEGP_LayerH layer) {
    if (handler_ == nullptr || collection_ == nullptr) {
        return GR_AE_ERR_NOT_FOUND;
    }
    try {
        AEGP_CollectionItemV2 item{};
        item.type = AEGP_CollectionItemType_LAYER;
        item.u.layer.layerH = layer;
        return handler_->CollectionSuite2()->AEGP_CollectionPushBack(collection_, &item);
    } catch (int e) {
        return e;
    }
}

A_Err GR_AE_Collection::GetLayers(std::vector<AEGP_LayerH>& layers) {
    if (handler_ == nullptr || collection_ == nullptr) {
        return GR_AE_ERR_NOT_FOUND;
    }
    try {
        auto* cs = handler_->CollectionSuite2();
        A_u_long count = 0;
        A_Err err = cs->AEGP_GetCollectionNumItems(collection_, &count);
        for (A_u_long i = 0; !err && i < count; ++i) {
            AEGP_CollectionItemV2 item{};
            err = cs->AEGP_GetCollectionItemByIndex(collection_, i, &item);
            if (!err && item.type == AEGP_CollectionItemType_LAYER) {
                layers.push_back(item.u.layer.layerH);
            }
        }
        return err;
    } catch (int e) {
        return e;
    }
}

A_Err GR_AE_Collection::Apply(AEGP_CompH comp) {
    if (handler_ == nullptr || collection_ == nullptr) {
        return GR_AE_ERR_NOT_FOUND;
    }
    try {
        A_Err err = handler_->CompSuite14()->AEGP_SetSelection(comp, collection_);
        if (!err) {
            // The host owns it now.
            owning_ = 0;
            collection_ = nullptr;
        }
        return err;
    } catch (int e) {
        return e;
    }
}
