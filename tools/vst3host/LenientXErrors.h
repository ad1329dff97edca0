#pragma once

/** Lets the process survive the X errors a plug-in's embedded window can cause, as a DAW does
    (Linux only). */
void installLenientXErrorHandler();
