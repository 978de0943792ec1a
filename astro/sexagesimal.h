#pragma once

namespace dravo {

// DmsToDecimal: decodes a packed sexagesimal angle DDD.MMSSsss (degrees or
// hours: the routine never looks at the unit) into its decimal value.
//   value    in/out: the packed angle, sign in front of the whole number. It is
//            worked on as |value| and handed back as sign * |value|, i.e.
//            unchanged for the caller.
//   decimal  out: the signed decimal value.
//   degrees  out: whole degrees D (>= 0).
//   minutes  out: whole minutes M (>= 0, not limited to 59).
//   seconds  out: seconds S, unrounded, may carry tiny noise around 0.
// Intermediates are carried in long double and rounded to double at each store.
void DmsToDecimal(double& value, double& decimal, double& degrees, double& minutes,
                  double& seconds);

// Convenience form: only the decimal result.
double DmsToDecimal(double value);

}  // namespace dravo
