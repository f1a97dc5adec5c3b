# Packages: a .deb of the Linux program and a .zip of the Windows release, made by `cpack` in the
# build folder of the linux and windows-x86 presets. The programs' own install rules sit beside
# their targets; this file adds what a package carries around them.
set(CPACK_PACKAGE_NAME kestavo)
set(CPACK_PACKAGE_VENDOR "Kestavo")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "classroom roll call: draws a random student number")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(KESTAVO_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)

# Reproducible packages: CPack stamps every file in the .deb and the zip with SOURCE_DATE_EPOCH,
# the time of the last commit unless the environment names one. It is taken here and handed to
# cpack, so that `cpack` alone makes the same bytes.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(CPACK_KESTAVO_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
    execute_process(COMMAND git log -1 --format=%ct WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE CPACK_KESTAVO_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE git_status ERROR_QUIET)
    if(NOT git_status EQUAL 0)
        message(FATAL_ERROR "No SOURCE_DATE_EPOCH and no git history to take it from: "
                            "set SOURCE_DATE_EPOCH to the source's time in seconds.")
    endif()
endif()
set(CPACK_PROJECT_CONFIG_FILE ${KESTAVO_PACKAGING_DIR}/source_date_epoch.cmake)

if(KESTAVO_FRONTEND STREQUAL "qt")
    include(GNUInstallDirs)
    set(CPACK_GENERATOR DEB)
    # The Windows program is linked stripped; stripping it again would only restamp it.
    set(CPACK_STRIP_FILES ON)

    install(FILES ${KESTAVO_PACKAGING_DIR}/linux/kestavo.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    # The software centres list the program from its AppStream metainfo.
    install(FILES ${KESTAVO_PACKAGING_DIR}/linux/org.example.kestavo.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

    # The icon at the hicolor sizes, cut from the program's own .ico at build time.
    find_program(KESTAVO_CONVERT convert REQUIRED)
    set(icon ${PROJECT_SOURCE_DIR}/platform/icon/kestavo.ico)
    set(icon_pngs)
    foreach(size_index IN ITEMS "16;0" "32;1" "48;2")
        list(GET size_index 0 size)
        list(GET size_index 1 index)
        set(png ${CMAKE_BINARY_DIR}/icons/${size}x${size}/kestavo.png)
        add_custom_command(OUTPUT ${png}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
            COMMAND ${KESTAVO_CONVERT} "${icon}[${index}]" -strip PNG32:${png}
            DEPENDS ${icon} VERBATIM)
        list(APPEND icon_pngs ${png})
        install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
    add_custom_target(kestavo_icons ALL DEPENDS ${icon_pngs})

    # Debian wants the copyright and a compressed changelog beside every package.
    set(changelog ${CMAKE_BINARY_DIR}/changelog.gz)
    add_custom_command(OUTPUT ${changelog}
        COMMAND gzip -9n -c ${KESTAVO_PACKAGING_DIR}/linux/changelog > ${changelog}
        DEPENDS ${KESTAVO_PACKAGING_DIR}/linux/changelog)
    add_custom_target(kestavo_changelog ALL DEPENDS ${changelog})
    install(FILES ${KESTAVO_PACKAGING_DIR}/linux/copyright ${changelog}
            DESTINATION ${CMAKE_INSTALL_DOCDIR})

    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    # A package built for an older system sorts below the one of the same release built on
    # Debian 12 ("~deb11"), so an upgraded system takes the newer build.
    set(KESTAVO_DEB_VERSION_SUFFIX "" CACHE STRING "Appended to the .deb's version")
    set(CPACK_DEBIAN_PACKAGE_VERSION ${PROJECT_VERSION}${KESTAVO_DEB_VERSION_SUFFIX})
    if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
        set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
    endif()
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Kestavo developers <kestavo@example.org>")
    set(CPACK_DEBIAN_PACKAGE_SECTION education)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    # CPack puts the summary above this text and indents it as Debian wants.
    set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Kestavo is a small window for a classroom roll call. The teacher types the
first and the last student number of a range and, if wanted, one blocked
number; each press of the draw button shows a random number of the range.
A drawn blocked number is rejected with a request to draw again. The user
interface is in simplified Chinese.")
    # The libraries come from dpkg-shlibdeps; Qt's platform plugins are loaded at run time, so
    # Qt 6's are named here (Qt 5's come with libqt5gui5, which the program links). On a Wayland
    # session the program runs through XWayland where it answers, with the X plugin (GNOME's and
    # KDE's sessions bring XWayland themselves); Qt's Wayland plugin is recommended for a session
    # without one (sway's, for one), where the program runs on Wayland itself.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    if(KESTAVO_QT_MAJOR STREQUAL "5")
        set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
            "fonts-wqy-microhei | fonts-noto-cjk, qttranslations5-l10n, qtwayland5")
    else()
        set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
        set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
            "fonts-wqy-microhei | fonts-noto-cjk, qt6-translations-l10n, qt6-wayland")
    endif()
elseif(KESTAVO_FRONTEND STREQUAL "win32")
    # CPack stages the files; the zip itself is written by a script that leaves no builder's mark.
    set(CPACK_GENERATOR External)
    set(CPACK_EXTERNAL_ENABLE_STAGING ON)
    set(CPACK_EXTERNAL_PACKAGE_SCRIPT ${KESTAVO_PACKAGING_DIR}/windows/zip.cmake)
    if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
        set(CPACK_SYSTEM_NAME windows-x64)
    else()
        set(CPACK_SYSTEM_NAME windows-x86)
    endif()
    install(FILES ${KESTAVO_PACKAGING_DIR}/windows/readme.txt DESTINATION .)
    # The licence beside the program, followed by the notices of what is linked into it, with the
    # line ends every Windows editor shows.
    file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
    file(READ ${KESTAVO_PACKAGING_DIR}/windows/third-party-notices.txt notices)
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/LICENSE.txt CONTENT "${licence}${notices}" @ONLY
         NEWLINE_STYLE CRLF)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
        ${PROJECT_SOURCE_DIR}/LICENSE ${KESTAVO_PACKAGING_DIR}/windows/third-party-notices.txt)
    install(FILES ${CMAKE_BINARY_DIR}/LICENSE.txt DESTINATION .)
endif()

include(CPack)
