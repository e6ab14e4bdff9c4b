#pragma once

// The calculate command behind the window's button: from the three field texts
// and the chosen method it decides the status line and the result texts. It is
// a pure function; the window gathers AimFields and applies AimOutcome. The
// texts the status line can show live here too, with the command that sets one
// of them.

#include "aim_formulas.h"

#include <QString>
#include <QStringList>

#include <optional>

struct AimFields {
    QString distanceText; // D, distance from the car to the wall, as typed
    QString heightText;   // H, headlamp height above the ground, as typed
    QString reachText;    // R, required low-beam reach, as typed (shown or not)
    AimMethod method = AimMethod::StandardSlope;
};

// Each result as the text its label shows; an absent text leaves its label
// showing what it showed before. A computed text reads back as its number
// through toNumber, in every locale.
struct AimOutcome {
    QString status;                           // status line: "请输入数据" or empty
    std::optional<QString> highBeamText;      // high-beam height on the wall, as typed
    std::optional<QString> lowBeamHeightText; // low-beam cut-off height on the wall
    std::optional<QString> lowBeamReachText;  // low-beam reach: computed, or as typed
    // The exact numbers behind the computed texts, for a label that must show
    // one in fewer digits: rounding the 6-digit text again would round twice
    // (-0.1191447 is shown as -0.119145, which would narrow to -0.11915).
    std::optional<double> lowBeamHeight; // cm, present with lowBeamHeightText
    std::optional<double> lowBeamReach;  // cm, present with a computed lowBeamReachText
    std::optional<AimFailure> failure;   // the conversion or arithmetic failure that ended it
    std::optional<AimInput> notANumber;  // the first field text that is no number

    bool failed() const { return failure.has_value(); }
};

AimOutcome calculateAim(const AimFields &fields);

// The text of one of the fields.
const QString &inputText(const AimFields &fields, AimInput input);

// What the status line says after a failed press, naming the field whose text
// is no number, in at most 7 Chinese characters (one line of the status line).
// fields are the ones the press was given.
QString failureStatus(const AimOutcome &outcome, const AimFields &fields);

// Every text the status line can show: the outcome's status for a missing
// distance or height, then each failure's.
QStringList statusTexts();
