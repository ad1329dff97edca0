# The shipped trees build as Debian hardens its own packages: checked buffer functions where the
# size is known, and the relocation tables resolved and made read-only at load time.
# On Windows the loader's own defences are asked for instead: address randomisation (64-bit) and
# no execution from data pages.
if (NOT VELMO_SANITIZE AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    if (WIN32)
        add_link_options (LINKER:--dynamicbase LINKER:--high-entropy-va LINKER:--nxcompat)
    else()
        add_compile_options (-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2)
        add_link_options (LINKER:-z,relro LINKER:-z,now)
    endif()
endif()
