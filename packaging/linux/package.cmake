# Installation layout of the desktop application and its Debian package (CPack, DEB).
# Only the `application` component goes into the package; the user's data are never
# part of it: they live in the user's own data folder, created at first start.
include(GNUInstallDirs)

set(MAVELO_PACKAGE mavelo-civora)
set(MAVELO_EXECUTABLE mavelo-civora)
set(MAVELO_MAINTAINER "MAVELO <support@${ID_PUBLISHER_HOST}>")
string(JSON MAVELO_RELEASE_DATE GET "${MAVELO_IDENTITY}" releaseDate)

set(packaging_src ${CMAKE_CURRENT_LIST_DIR})
set(packaging_out ${CMAKE_BINARY_DIR}/packaging)
execute_process(
  COMMAND date -u -R -d "${MAVELO_RELEASE_DATE} 12:00"
  OUTPUT_VARIABLE MAVELO_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
  COMMAND_ERROR_IS_FATAL ANY)
configure_file(${packaging_src}/com.mavelo.civora.desktop.in
  ${packaging_out}/${ID_IDENTIFIER}.desktop @ONLY)
configure_file(${packaging_src}/com.mavelo.civora.metainfo.xml.in
  ${packaging_out}/${ID_IDENTIFIER}.metainfo.xml @ONLY)
configure_file(${packaging_src}/changelog.in ${packaging_out}/changelog @ONLY)
configure_file(${packaging_src}/mavelo-civora.1.in ${packaging_out}/${MAVELO_EXECUTABLE}.1 @ONLY)
foreach(doc changelog ${MAVELO_EXECUTABLE}.1)
  execute_process(
    COMMAND gzip -9 -n -c ${packaging_out}/${doc}
    OUTPUT_FILE ${packaging_out}/${doc}.gz
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# scripts/package.sh builds first; packaging then only installs what is built (no
# rebuild of the UI and the tests behind CPack's back).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(share ${CMAKE_INSTALL_DATADIR})
install(TARGETS mavelo-civora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT application)
install(TARGETS mavelo_webkitgtk_window LIBRARY DESTINATION ${MAVELO_MODULE_DIR}
  COMPONENT application)
install(FILES ${packaging_out}/${ID_IDENTIFIER}.desktop
  DESTINATION ${share}/applications COMPONENT application)
install(FILES ${packaging_out}/${ID_IDENTIFIER}.metainfo.xml
  DESTINATION ${share}/metainfo COMPONENT application)
install(FILES ${CMAKE_SOURCE_DIR}/public/favicon.svg
  DESTINATION ${share}/icons/hicolor/scalable/apps RENAME ${ID_IDENTIFIER}.svg
  COMPONENT application)
install(FILES ${CMAKE_SOURCE_DIR}/public/medias/logos/icone-192.png
  DESTINATION ${share}/icons/hicolor/192x192/apps RENAME ${ID_IDENTIFIER}.png
  COMPONENT application)
install(FILES ${packaging_src}/copyright ${packaging_out}/changelog.gz
  DESTINATION ${share}/doc/${MAVELO_PACKAGE} COMPONENT application)
install(FILES ${packaging_out}/${MAVELO_EXECUTABLE}.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT application)

set(CPACK_GENERATOR DEB)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};application;/")
set(CPACK_PACKAGE_NAME ${MAVELO_PACKAGE})
set(CPACK_PACKAGE_VERSION ${ID_VERSION})
set(CPACK_PACKAGE_VENDOR MAVELO)
set(CPACK_PACKAGE_CONTACT ${MAVELO_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "registres du bureau du délégué de quartier, hors ligne")
set(CPACK_PACKAGE_DESCRIPTION
  "${ID_PRODUCT_NAME} tient les cinq registres du bureau du délégué de quartier
sur l'ordinateur du bureau, sans connexion Internet : actes et certificats,
doléances, travaux de proximité, hygiène et budget participatif. Documents A4
en PDF, export CSV, sauvegardes chiffrées, journal d'audit et partage sur le
Wi-Fi du bureau.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.${ID_PUBLISHER_HOST}/")
# Libraries come from the executable itself; xdg-open is started to open files and links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils")
include(CPack)
