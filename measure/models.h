// The Velmorix models by USB product id, and the product ids the program
// treats in a special way. The one place for these numbers: the tick names
// the model from this table, the evaluation asks for the special ids, and
// quellvanz-check names what a library reports with it.
#pragma once

#include <array>

#include "common/fp.h"

namespace measure {

// Model M2 delivers readings that need no scaling; it has no use for the
// period-length edits (Panel1), and codes 1 and 3 are errors only there.
inline constexpr double kPidBareReadings = 62166;
// Not a model: with this product id channel 8 counts its reference mark as
// passed, whatever its reference status says.
inline constexpr double kPidRefAlwaysPassed = 65282;

struct Model {
    double pid;
    const char* name;         // what the header line names
    bool periodPanelVisible;  // whether Panel1 with the period-length edits shows
};

inline constexpr std::array<Model, 5> kModels{{
    {63623, "Velmorix M1", true},              // F887
    {kPidBareReadings, "Velmorix M2", false},  // F2D6
    {62170, "Velmorix M3", true},              // F2DA
    {24577, "Velmorix M4", true},              // 6001
    {62167, "Velmorix M5", true},              // F2D7
}};

// The model with this product id, or null for any other id (0 and 65282
// among them). Compares like every comparison of the program: a product id
// that is not a number raises "Ungültige Gleitkommaoperation".
inline const Model* FindModel(double pid)
{
    for (const Model& model : kModels) {
        if (common::fp::eq(pid, model.pid))
            return &model;
    }
    return nullptr;
}

}  // namespace measure
