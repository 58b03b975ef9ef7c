# The installable package of the application: the executable (its QML and assets are compiled
# into it), the icon and the desktop entry, which also registers the application for its own link
# scheme (tavrin://invite/...) so that the desktop hands such links to it. `cmake --build <dir> --target package` writes a Debian
# package through CPack; only the application's own component goes into it.
include(GNUInstallDirs)

install(TARGETS tavrin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT application)
install(FILES ${PROJECT_SOURCE_DIR}/assets/desktop/tavrin.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT application)
install(FILES ${PROJECT_SOURCE_DIR}/assets/branding/logo_512.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/512x512/apps RENAME tavrin.png COMPONENT application)

set(CPACK_PACKAGE_NAME tavrin)
set(CPACK_PACKAGE_VENDOR Tavrin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "Tavrin <team@tavrin.invalid>")
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL application)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${TAVRIN_BUILD_NUMBER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# What the executable loads at run time without linking it: the QML modules it imports, the
# platform plugins, the media back end of dictation, the fonts and the credential store's service.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qml6-module-qtqml, qml6-module-qtqml-models, qml6-module-qtqml-workerscript, qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-templates, qml6-module-qtquick-layouts, qml6-module-qtquick-window, qml6-module-qtquick-dialogs, qml6-module-qtquick-shapes, qml6-module-qtquick-pdf, qml6-module-qtmultimedia, qml6-module-qt-labs-platform, qml6-module-qtqml-statemachine, qml6-module-qt-labs-folderlistmodel, qt6-qpa-plugins, qt6-translations-l10n, fonts-dejavu-core, fonts-material-design-icons-iconfont, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-color-emoji, gnome-keyring, xdg-utils")
include(CPack)
