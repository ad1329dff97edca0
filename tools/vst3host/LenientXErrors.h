#pragma once

namespace velmo_host_check
{
/** Lets the process survive the X errors a plug-in's embedded window can cause, as a DAW does
    (Linux only). */
void installLenientXErrorHandler();
} // namespace velmo_host_check
