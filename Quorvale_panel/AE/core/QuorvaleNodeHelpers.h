#pragma once

// Small helpers of the node code: value converters for parameter mapping, colour records and plane
// geometry on float points.

#include "framework/matrix/GR_PointTemplate.h"

class QuorvaleGlobalData;

// ---- Value converters (value, global data) -> the value a node field receives ----
float ParamDevideBy10(float value, QuorvaleGlobalData* globalData);
// The value divided by the instance's pixel divisor (1 without global data or with a divisor of 0).
float ParamDevidePixels(float value, QuorvaleGlobalData* globalData);
// Truncated toward zero; values outside the int range saturate and NaN gives 0.
int ParamFloatToInt(float value, QuorvaleGlobalData* globalData);

// A colour of four floats: red, green, blue, alpha.
struct QuorvaleRGBA {
    float r, g, b, a;
};
QuorvaleRGBA MakeRGBA(float r, float g, float b, float a);

// ---- Plane geometry ----
using FPoint = GR_PointTemplate<float>;

float length(const FPoint& p);
// The point scaled to the length; the zero point stays zero.
FPoint normalize(const FPoint& p, float toLength);
// For y != 0 the point (1, -x/y), for y == 0 the point (0, 1).
FPoint perpendicular(const FPoint& p);
FPoint perpendicular_of_length(const FPoint& p, float toLength);
// The intersection of the lines ab and cd into `out` when they are not parallel; true when it lies
// inside both segments or on their end points.
bool segmentIntersection(const FPoint& a, const FPoint& b, const FPoint& c, const FPoint& d, FPoint& out);
// Always 0.
int parallelIntersction(const FPoint& a, const FPoint& b, const FPoint& c, const FPoint& d, FPoint& out);
