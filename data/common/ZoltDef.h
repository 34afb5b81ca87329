#pragma once
// Enumerations shared by the whole equipment model.

namespace ZoltDef
{

// Kind of an equipment item (stored as a 32-bit integer in Eqp).
enum EqpType {
    EqpNone = 0,
    EqpPassive = 1,        // surveyed passive element
    EqpLineStart = 2,      // marker in a child line where it leaves its parent
    EqpLineEnd = 3,        // marker in a child line where it joins another line
    EqpOtherLineStart = 4, // marker in a parent line where a child line starts
    EqpOtherLineEnd = 5,   // marker in a line where another line ends on it
    EqpActive = 6,         // controllable device
    EqpSectorPco = 10      // device of a vacuum sector
};

// Single bits, so that sets of types fit in an unsigned mask.
enum VacuumType {
    VacNone = 0,
    VacBeam = 1,
    VacBlueBeam = 2,
    VacRedBeam = 4,
    VacCrossBeam = 8,
    VacBeamC = 16,
    VacWev = 32,
    VacCryo = 64,
    VacTypeD = 128
};

// How a beam line is connected to another one at its start or finish.
enum ConnType {
    ConnInvalid = -1,
    ConnNone = 0,
    ConnLeftInput = 1,
    ConnLeftOutput = 2,
    ConnRightInput = 3,
    ConnRightOutput = 4
};

} // namespace ZoltDef
