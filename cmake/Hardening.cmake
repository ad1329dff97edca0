# The shipped trees build as Debian hardens its own packages: checked buffer functions where the
# size is known, and the relocation tables resolved and made read-only at load time.
if (NOT VELMO_SANITIZE AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    add_compile_options (-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2)
    add_link_options (LINKER:-z,relro LINKER:-z,now)
endif()
