// Linux only: a host under Xvfb must survive the X errors a plug-in's embedded window can cause
// (BadAtom and the like), as a DAW does; Xlib's default handler would end the process. Kept
// apart from JUCE's headers, whose names clash with Xlib's macros.
#include "LenientXErrors.h"

#include <X11/Xlib.h>

namespace
{
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

void installLenientXErrorHandler()
{
    XSetErrorHandler (ignoreXError);
}
