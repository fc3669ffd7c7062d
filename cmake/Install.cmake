# Installing the desktop program (cmake --install) and packaging it as a .deb (cpack -G DEB).
#
#   bin/QorManager, bin/qor-core                  the programs
#   lib/qormanager/libqorapp.so                   the App library, found through a relative run path
#   share/applications/qormanager.desktop         the menu entry
#   share/icons/hicolor/<size>/apps/qormanager.*  the icon, PNG at the usual sizes and SVG
#   lib/systemd/system/qor-core.service           the core as a service, disabled until enabled
#   share/doc/QorManager/                         README, control API, operations
#
# The QML, images and code samples are inside the App library's resources. provider-sim stays a
# development tool and is not installed.

include(GNUInstallDirs)

# The same drawing is the window icon (images/appIcon.svg in the App's resources).
set(QOR_ICON_SOURCE ${CMAKE_SOURCE_DIR}/app/assets/images/appIcon.svg)
set(QOR_ICON_SIZES 16 24 32 48 64 128 256)

# The App library is the program's own, so it goes in a directory of its own under lib/.
set(QOR_INSTALL_PRIVATE_LIBDIR ${CMAKE_INSTALL_LIBDIR}/qormanager)
set_target_properties(QorManager PROPERTIES INSTALL_RPATH "$ORIGIN/../${QOR_INSTALL_PRIVATE_LIBDIR}")
install(TARGETS QorManager qor-core RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS qorapp LIBRARY DESTINATION ${QOR_INSTALL_PRIVATE_LIBDIR})

# The icon drawn at each size, at build time.
find_program(QOR_RSVG_CONVERT rsvg-convert REQUIRED)
set(icon_files)
foreach(size IN LISTS QOR_ICON_SIZES)
  set(png ${CMAKE_BINARY_DIR}/icons/${size}x${size}/qormanager.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
    COMMAND ${QOR_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${QOR_ICON_SOURCE}
    DEPENDS ${QOR_ICON_SOURCE} VERBATIM)
  list(APPEND icon_files ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(qor_icons ALL DEPENDS ${icon_files})
install(FILES ${QOR_ICON_SOURCE} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME qormanager.svg)

# The menu entry names the program by its installed path, so it is written at install time,
# when the prefix is known (cmake --install --prefix, or /usr inside the package).
install(CODE "
  set(QOR_INSTALL_BINDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  configure_file(${CMAKE_SOURCE_DIR}/packaging/qormanager.desktop.in
                 ${CMAKE_BINARY_DIR}/install-desktop/qormanager.desktop @ONLY)
  file(INSTALL ${CMAKE_BINARY_DIR}/install-desktop/qormanager.desktop
       DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\")
")

# The core as a system service (disabled until enabled), and the documentation it points to.
# Like the menu entry, the unit names the installed program, so it is written at install time.
install(CODE "
  set(QOR_CORE_PATH \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/qor-core\")
  set(QOR_DOC_DIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DOCDIR}\")
  configure_file(${CMAKE_SOURCE_DIR}/packaging/systemd/qor-core.service.in
                 ${CMAKE_BINARY_DIR}/install-systemd/qor-core.service @ONLY)
  file(INSTALL ${CMAKE_BINARY_DIR}/install-systemd/qor-core.service
       DESTINATION \"\${CMAKE_INSTALL_PREFIX}/lib/systemd/system\")
")
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/docs/control-api.md
              ${CMAKE_SOURCE_DIR}/docs/operations.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The package. Library dependencies come from dpkg-shlibdeps; what is loaded by name at run time
# (QML modules, the platform and image plug-ins, fonts for Chinese text) is listed here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qormanager)
set(CPACK_PACKAGE_VENDOR "QorManager developers")
set(CPACK_PACKAGE_CONTACT "QorManager developers <dev@qormanager.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop manager for residential proxy ports")
set(CPACK_PACKAGE_DESCRIPTION
  "QorManager opens local SOCKS5 and HTTP proxy ports that are carried through a residential\n proxy provider's upstream, with per-port targeting and sessions, and a local control API.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps resolves the App library from the staging tree.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/bin)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-templates, \
qml6-module-qtquick-window, qml6-module-qtqml-workerscript, qml6-module-qtquick-layouts, qml6-module-qtcharts, \
libqt6svg6, fonts-noto-cjk, fonts-dejavu-core, libsecret-1-0")
# The keyring is used where one answers; gsettings sets GNOME's proxy.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring | kwalletmanager, libglib2.0-bin, gsettings-desktop-schemas")
include(CPack)

# Installs into a temporary prefix, runs the installed programs with the trees hidden, builds the
# package and checks it.
add_test(NAME install_and_package
  COMMAND python3 ${CMAKE_SOURCE_DIR}/packaging/tests/install_test.py ${CMAKE_BINARY_DIR}
          ${CMAKE_SOURCE_DIR})
set_tests_properties(install_and_package PROPERTIES LABELS packaging TIMEOUT 600
  RESOURCE_LOCK build_tree_install)
