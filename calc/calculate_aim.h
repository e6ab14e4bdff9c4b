#pragma once

// The calculate command behind the window's button: from the three field texts
// and the chosen method it decides the status line and the result texts. It is
// a pure function; the window gathers AimFields and applies AimOutcome.

#include "aim_formulas.h"

#include <QString>

#include <optional>

struct AimFields {
    QString distanceText; // D, distance from the car to the wall, as typed
    QString heightText;   // H, headlamp height above the ground, as typed
    QString reachText;    // R, required low-beam reach, as typed (shown or not)
    AimMethod method = AimMethod::StandardSlope;
};

// An absent text leaves its label showing what it showed before.
struct AimOutcome {
    QString status;                           // status line: "请输入数据" or empty
    std::optional<QString> highBeamText;      // high-beam height on the wall
    std::optional<QString> lowBeamHeightText; // low-beam cut-off height on the wall
    std::optional<QString> lowBeamReachText;  // low-beam reach
    // The numbers behind the computed texts, for a window that must show one
    // in fewer digits. A reach shown as typed has no number here.
    std::optional<double> lowBeamHeight; // cm, present with a computed lowBeamHeightText
    std::optional<double> lowBeamReach;  // cm, present with a computed lowBeamReachText
    bool failed = false;                 // a conversion or arithmetic failure ended it
    std::optional<AimFailure> failure;   // which one, present exactly when failed
};

AimOutcome calculateAim(const AimFields &fields);
