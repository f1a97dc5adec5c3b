# Read by cpack before it packs: every time in the packages is the source's time, not the build's.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    set(ENV{SOURCE_DATE_EPOCH} "${CPACK_KESTAVO_SOURCE_DATE_EPOCH}")
endif()
