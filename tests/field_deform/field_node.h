#pragma once

// A Fields node record for the field tests, with host-free parameters. Every parameter starts at
// the value the tests take as neutral: Sphere around (0, 0, 0), size 100 on every axis, "Amount",
// "Position" and the size factor 100 %, no colour, opacity or blur change, feather 0, scale 100 %,
// "Spiral Size Amount" 100, "Axis:" Free, Near projection, Infinite twist, and a flat "Affect Over
// Life" curve of 1.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Quorvale_panel/AE/params/ExternalParam.h"
#include "Quorvale_panel/AE/params/ParamPayloads.h"
#include "Quorvale_panel/AE/records/QuorvaleNodeSimData.h"
#include "framework/arb/GRFX_ArbDataHeader.h"
#include "nodes/data_handlers/FilePathDataHandler.h"
#include "simulation/SimInfo.h"
#include "simulation/manipulators/field_deformer.h"
#include "simulation/manipulators/make_manipulators.h"
#include "tests/support/sim_params.h"

namespace field_test {

using particles::deformer_manipulator;

struct FieldNode {
    explicit FieldNode(std::int32_t type = particles::kFieldSphere) {
        record.active = 1;
        record.subKind = particles::kSubKindFields;
        Popup(&SimForceData::type, type);
        Popup(&SimForceData::originType, 1);
        Origin(0.0f, 0.0f, 0.0f);
        Number(&SimForceData::size, 100.0f);
        Number(&SimForceData::sizeY, 100.0f);
        Number(&SimForceData::sizeZ, 100.0f);
        Checkbox(&SimForceData::invert, false);
        Number(&SimForceData::amount, 100.0f);
        Number(&SimForceData::particleSizeAmount, 100.0f);
        Number(&SimForceData::particlePositionAmount, 100.0f);
        Number(&SimForceData::particleColourAmount, 0.0f);
        Number(&SimForceData::particleOpacityAmount, 0.0f);
        Number(&SimForceData::particleBlurAmount, 0.0f);
        record.particleColour = pool.Colour(1.0f, 1.0f, 1.0f, 1.0f);
        Number(&SimForceData::feather, 0.0f);
        Number(&SimForceData::scaleX, 100.0f);
        Number(&SimForceData::scaleY, 100.0f);
        Number(&SimForceData::scaleZ, 100.0f);
        Number(&SimForceData::spiralAmountBySize, 100.0f);
        Popup(&SimForceData::rotationAxisOrSpiralType, 1);
        Popup(&SimForceData::axisChoice, 4);
        Popup(&SimForceData::projectionType, 2);
        Popup(&SimForceData::affectArea, 1);
        Number(&SimForceData::modelSize, 100.0f);
        OverLife({{0.0f, 1.0f}, {1.0f, 1.0f}});
    }

    using Member = ExternalParam* SimForceData::*;
    void Number(Member m, float v) { record.*m = pool.Number(v); }
    void Popup(Member m, int v) { record.*m = pool.Popup(v); }
    void Checkbox(Member m, bool v) { record.*m = pool.Checkbox(v); }
    void Origin(float x, float y, float z) {
        record.positionXY = pool.Point(x, y);
        Number(&SimForceData::positionZ, z);
    }
    // "Particle Color" as A, R, G, B.
    void Colour(float a, float r, float g, float b) { record.particleColour = pool.Colour(r, g, b, a); }

    // The "Affect Over Life" graph, linear through the points.
    void OverLife(std::vector<GR_PointTemplate<float>> points) {
        LineGraphValue value;
        value.mode = 0;
        value.points = std::move(points);
        record.amountOverLife.param = Arb(LineGraphPayload(value));
        record.cachedParams.reset();
    }
    // The "Starting With" text.
    void Filter(const std::string& text) {
        std::vector<unsigned char> payload(text.begin(), text.end());
        payload.push_back(0);
        record.originNameFilter = SimParamTextBox{};
        record.originNameFilter.param = Arb(payload);
    }
    // The "Obj File Name" path.
    void Model(const std::string& path) {
        FilePathDataHandler handler;
        handler.filePath.path = path;
        handler.filePath.relativePath = "";
        auto param = std::make_unique<ExternalParam>(nullptr, 77);
        param->kind = kExternalArb;
        param->cache.varies = 0;
        param->arb = handler.StoredBlock(++uid);
        record.modelFile = SimParamFilePath{};
        record.modelFile.param = param.get();
        params.push_back(std::move(param));
    }

    // A 3D null or a light at a position, with a homogeneous component w in its world matrix.
    void AddNull(const char* name, float x, float y, float z, double w = 1.0) {
        Quorvale_Layer_generic layer;
        std::strncpy(layer.name, name, sizeof layer.name - 1);
        layer.matrix.mat[3][0] = x * w;
        layer.matrix.mat[3][1] = y * w;
        layer.matrix.mat[3][2] = z * w;
        layer.matrix.mat[3][3] = w;
        render.layers.push_back(layer);
    }
    void AddLight(const char* name, float x, float y, float z) {
        Quorvale_Light light;
        std::strncpy(light.name, name, sizeof light.name - 1);
        light.matrix.mat[3][0] = x;
        light.matrix.mat[3][1] = y;
        light.matrix.mat[3][2] = z;
        render.lights.push_back(light);
    }

    // The manipulator the list builder makes for the record.
    std::shared_ptr<deformer_manipulator> Make(float time = 0.0f) {
        particles::manipulator_list list;
        particles::make_manipulators(list, {&record}, render, nullptr, nullptr, nullptr, time);
        return list.size() == 1 ? std::dynamic_pointer_cast<deformer_manipulator>(list.front()) : nullptr;
    }

    ExternalParam* Arb(const std::vector<unsigned char>& payload) {
        auto param = std::make_unique<ExternalParam>(nullptr, 30);
        param->kind = kExternalArb;
        param->cache.varies = 0;
        param->arb.resize(GRFX_ArbBlockSize(payload.size()));
        GRFX_WriteArbBlock(param->arb.data(), 0, ++uid, payload.data(), payload.size());
        ExternalParam* raw = param.get();
        params.push_back(std::move(param));
        return raw;
    }

    test_support::SimParamPool pool;
    std::vector<std::unique_ptr<ExternalParam>> params;
    std::uint64_t uid = 100;
    SimForceData record;
    SimRenderData render;
};

// The particle's stream kept apart from the code under test: the state after n draws.
inline std::uint32_t StateAfter(std::uint32_t state, int draws) {
    std::uint64_t s = state;
    for (int i = 0; i < draws; ++i)
        s = s * 16807u % 2147483647u;
    return static_cast<std::uint32_t>(s);
}

// A particle at a position with a life of 1 s at age 0.5.
inline particle_info Particle(float x, float y, float z, std::uint32_t seed = 1) {
    particle_info p;
    p.random_state = seed;
    p.position = {x, y, z};
    p.size = 10.0f;
    p.colour = {1.0f, 1.0f, 1.0f, 1.0f};
    p.age = 0.5;
    p.life = 1.0;
    return p;
}

} // namespace field_test
