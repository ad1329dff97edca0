#pragma once

#include "pipeline/RenderBatch.h"

/**
    The run as one JSON document for scripts: an entry per file in input order (what the human
    report says, in numbers, or the error) and a summary of the batch.
*/
juce::String jsonReport (const std::vector<FileOutcome>& outcomes, bool interrupted);
