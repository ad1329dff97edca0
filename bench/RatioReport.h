#pragma once

#include <string>

/** Records each benchmark's time per iteration so the ratios can be printed after the run. */
namespace ratio_report
{
/** Runs every registered benchmark, then prints the ratios; returns the process exit code. */
int runAndReport (int argc, char** argv);

/** A ratio line: numerator over denominator, with the target it should stay under. */
void addRatio (std::string label, std::string numerator, std::string denominator, double target);
} // namespace ratio_report
