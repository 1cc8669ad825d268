# Installing like a Linux app: programs, desktop entry, icons, AppStream metainfo, man pages, the backend's
# systemd unit and settings file, and Debian packages (cpack -G DEB) for the app and the backend.
include(GNUInstallDirs)

set(BX_APP_ID org.brevantix.Brevantix)
# The date of the release named by project(VERSION); both go into the metainfo.
set(BX_RELEASE_DATE 2026-12-24)
set(BX_HOMEPAGE "https://brevantix.org" CACHE STRING "Project homepage named in the AppStream metainfo")
set(BX_SCREENSHOT_URL "${BX_HOMEPAGE}/screenshots/${PROJECT_VERSION}" CACHE STRING
    "Where the screenshots (installed to share/brevantix/screenshots) are published")
set(BX_PROJECT_LICENSE "" CACHE STRING "SPDX licence of the project for the metainfo (left out when empty)")
set(BX_PACKAGE_CONTACT "Brevantix developers <dev@brevantix.org>" CACHE STRING "Maintainer of the packages")

set(bx_pkg ${PROJECT_SOURCE_DIR}/packaging)
set(bx_gen ${PROJECT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${bx_gen})

# --version of every program comes from project(VERSION) through this header.
configure_file(${PROJECT_SOURCE_DIR}/cmake/Version.h.in ${PROJECT_BINARY_DIR}/generated/brevantix/Version.h @ONLY)
add_library(bx_version INTERFACE)
target_include_directories(bx_version INTERFACE ${PROJECT_BINARY_DIR}/generated)
foreach(program brevantix brevantix-play)
  if(TARGET ${program})
    target_link_libraries(${program} PRIVATE bx_version)
  endif()
endforeach()

# Programs.
install(TARGETS brevantix-play RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT app)
if(TARGET brevantix)
  install(TARGETS brevantix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT app)
  # Opened by the program at its first web view.
  install(TARGETS brevantix-webview LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/brevantix COMPONENT app)
endif()
install(TARGETS brevantix-cloud RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT cloud)

# Desktop entry, metainfo and the scalable icon.
install(FILES ${bx_pkg}/${BX_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT app)
install(FILES ${bx_pkg}/${BX_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        COMPONENT app)
if(BX_PROJECT_LICENSE)
  set(BX_PROJECT_LICENSE_ELEMENT "<project_license>${BX_PROJECT_LICENSE}</project_license>")
endif()
configure_file(${bx_pkg}/${BX_APP_ID}.metainfo.xml.in ${bx_gen}/${BX_APP_ID}.metainfo.xml @ONLY)
install(FILES ${bx_gen}/${BX_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT app)

# Build-time products: PNG icons rendered from the SVG, man pages from --help, screenshots from headless
# captures. Sanitizer builds are for tests only and skip them.
if(NOT BX_SANITIZE)
  find_program(BX_RSVG_CONVERT rsvg-convert)
  find_program(BX_HELP2MAN help2man)
  set(bx_outputs)

  if(BX_RSVG_CONVERT)
    foreach(size 16 24 32 48 64 128 256 512)
      set(png ${bx_gen}/icons/${size}x${size}/${BX_APP_ID}.png)
      add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${bx_gen}/icons/${size}x${size}
        COMMAND ${BX_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${bx_pkg}/${BX_APP_ID}.svg
        DEPENDS ${bx_pkg}/${BX_APP_ID}.svg VERBATIM)
      list(APPEND bx_outputs ${png})
      install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT app)
    endforeach()
  else()
    message(WARNING "rsvg-convert not found (Debian: librsvg2-bin): no PNG icons are installed")
  endif()

  if(BX_HELP2MAN)
    set(bx_man_brevantix "exercise games and records for Bluetooth LE training devices")
    set(bx_man_brevantix-play "run a Brevantix scene headless on a simulated clock")
    set(bx_man_brevantix-cloud "the Brevantix cloud-function backend")
    foreach(program brevantix brevantix-play brevantix-cloud)
      if(NOT TARGET ${program})
        continue()
      endif()
      set(page ${bx_gen}/man/${program}.1)
      set(component app)
      if(program STREQUAL brevantix-cloud)
        set(component cloud)
      endif()
      # The app's pages add what --help cannot say: its files, its settings with their defaults, its controls.
      set(include)
      set(include_dep)
      if(NOT program STREQUAL brevantix-cloud)
        set(include --include=${bx_pkg}/man/brevantix.h2m)
        set(include_dep ${bx_pkg}/man/brevantix.h2m)
      endif()
      add_custom_command(OUTPUT ${page}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${bx_gen}/man
        COMMAND ${BX_HELP2MAN} --no-info --no-discard-stderr --section=1 --name=${bx_man_${program}}
                ${include} --output=${page} $<TARGET_FILE:${program}>
        DEPENDS ${program} ${include_dep} VERBATIM)
      list(APPEND bx_outputs ${page})
      install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
    endforeach()
  else()
    message(WARNING "help2man not found: no man pages are installed")
  endif()

  # The metainfo's screenshots: the real start-up, game and records screens, drawn by the same renderer as the
  # window, on the simulated clock.
  set(bx_shot_env XDG_CONFIG_HOME=${bx_gen}/run/config XDG_DATA_HOME=${bx_gen}/run/data
                  XDG_STATE_HOME=${bx_gen}/run/state XDG_CACHE_HOME=${bx_gen}/run/cache)
  foreach(shot "start;1" "PlaneWar;8" "UI_Score;2")
    list(GET shot 0 scene)
    list(GET shot 1 seconds)
    set(png ${bx_gen}/screenshots/${scene}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${bx_gen}/screenshots ${bx_gen}/run
      COMMAND ${CMAKE_COMMAND} -E env ${bx_shot_env} $<TARGET_FILE:brevantix-play> --scene ${scene}
              --seconds ${seconds} --cloud-origin http://127.0.0.1:9 --static-origin http://127.0.0.1:9
              --capture ${png} > ${bx_gen}/run/${scene}.log 2>&1
      DEPENDS brevantix-play VERBATIM)
    list(APPEND bx_outputs ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/brevantix/screenshots COMPONENT app)
  endforeach()

  add_custom_target(bx_install_data ALL DEPENDS ${bx_outputs})
endif()

# The backend's service: one settings file, read by the unit.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(bx_sysconf /etc)
else()
  set(bx_sysconf ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_SYSCONFDIR})
endif()
set(BX_CLOUD_CONFIG_FULL ${bx_sysconf}/brevantix-cloud/brevantix-cloud.conf)
configure_file(${bx_pkg}/brevantix-cloud.service.in ${bx_gen}/brevantix-cloud.service @ONLY)
install(FILES ${bx_gen}/brevantix-cloud.service DESTINATION lib/systemd/system
        COMPONENT cloud)
# Decided at install time so that `cmake --install --prefix DIR` keeps it under DIR; a /usr install puts it
# in /etc (file(INSTALL) adds DESTDIR), as packages do.
install(CODE "
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    set(bx_etc \"/etc\")
  else()
    set(bx_etc \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_SYSCONFDIR}\")
  endif()
  file(INSTALL DESTINATION \"\${bx_etc}/brevantix-cloud\" TYPE FILE
       PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ FILES \"${bx_pkg}/brevantix-cloud.conf\")
" COMPONENT cloud)

# Debian packages: brevantix (the app and the headless runner) and brevantix-cloud (the backend).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brevantix)
set(CPACK_PACKAGE_VENDOR "Brevantix")
set(CPACK_PACKAGE_CONTACT "${BX_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${BX_HOMEPAGE}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL app cloud)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
# Library dependencies are read from the binaries, so they follow whatever the code links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_APP_PACKAGE_NAME brevantix)
set(CPACK_DEBIAN_APP_PACKAGE_SECTION games)
# The renderer draws Chinese texts with the system's CJK font.
set(CPACK_DEBIAN_APP_PACKAGE_DEPENDS "fonts-noto-cjk")
set(CPACK_DEBIAN_APP_PACKAGE_RECOMMENDS "bluez, gnome-keyring")
set(CPACK_COMPONENT_APP_DESCRIPTION "exercise games and records for Bluetooth LE training devices
Brevantix turns exercise on Bluetooth LE hand grips, steppers and cadence devices into play: mini games,
live cadence screens and a short-video feed, with every play uploaded to a records backend.
A simulated device lets it run without hardware. This package holds the desktop app (brevantix)
and the headless runner (brevantix-play).")

set(CPACK_DEBIAN_CLOUD_PACKAGE_NAME brevantix-cloud)
set(CPACK_DEBIAN_CLOUD_PACKAGE_SECTION net)
set(CPACK_COMPONENT_CLOUD_DESCRIPTION "cloud-function backend of the Brevantix exercise app
The accounts, password-reset and exercise-record functions the Brevantix app calls, and the static
files it reads its update manifest from, in one process on SQLite or PostgreSQL. A hardened systemd
unit (brevantix-cloud.service) runs it with its settings in /etc/brevantix-cloud/brevantix-cloud.conf.")
set(CPACK_DEBIAN_CLOUD_PACKAGE_CONTROL_EXTRA
    ${bx_pkg}/deb/cloud/postinst ${bx_pkg}/deb/cloud/prerm ${bx_pkg}/deb/cloud/postrm ${bx_pkg}/deb/cloud/conffiles)
include(CPack)
