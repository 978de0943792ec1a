#pragma once

// Algol's elements as the shipped star list gives them, the reference the
// catalogue tests read every form of Algol against.

namespace dravo {

// Algol as the shipped list gives it: 3h08m10.13s, +40 57 20.4,
// minimum at JD 2455528.105, period 2.867326 d.
constexpr double kAlgolRaHours = 3.0 + 8.0 / 60.0 + 10.13 / 3600.0;
constexpr double kAlgolDec = 40.0 + 57.0 / 60.0 + 20.4 / 3600.0;
constexpr double kAlgolEpoch = 55528.105;
constexpr double kAlgolPeriod = 2.867326;
constexpr double kAngleTolerance = 1e-7;  // well under 0.001 arc second

}  // namespace dravo
