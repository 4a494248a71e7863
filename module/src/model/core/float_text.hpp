#pragma once
// The text layouts of a double outside expressions. All share the shortest decimal digits that read
// back as the same double; they differ in where they switch to exponent notation and in how they
// write integral values and the non-finite ones.
#include <string>

namespace quenlith::model {

// Positional from 1e-5 up to (not including) 1e16, exponent form otherwise ("1e16", "1.5e-7");
// integral values end in ".0", zero is "0.0" / "-0.0"; NaN and the infinities are "null".
void fmt_json_double(std::string& out, double v);
// Positional from 1e-4 up to 1e16 (and for zero), exponent form otherwise; integral values end in
// ".0"; "NaN", "inf", "-inf".
void fmt_debug_double(std::string& out, double v);
// Never an exponent; integral values without a fraction ("1", "-0"); "NaN", "inf", "-inf".
void fmt_plain_double(std::string& out, double v);

}  // namespace quenlith::model
