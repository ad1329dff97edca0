#pragma once

#if defined(__SSE__)
 #include <xmmintrin.h>
#endif

/** What a host does for the plug-in: no denormals while processing, for the scope's life. */
struct FlushDenormals
{
#if defined(__SSE__)
    FlushDenormals() : saved (_mm_getcsr())
    {
        _mm_setcsr (saved | 0x8040);
    }
    ~FlushDenormals() { _mm_setcsr (saved); }
    FlushDenormals (const FlushDenormals&) = delete;
    FlushDenormals& operator= (const FlushDenormals&) = delete;
    unsigned saved;
#endif
};
