# The Windows program's resources (icon, version information) and the script of its
# per-user installer, both filled in from identity.json. scripts/package-windows.sh runs
# makensis on the script once the program is built.
enable_language(RC)

set(packaging_src ${CMAKE_CURRENT_LIST_DIR})
set(packaging_out ${CMAKE_BINARY_DIR}/packaging)

# "2.1.0" as the four numbers of a Windows version.
string(REPLACE "." ";" MAVELO_VERSION_PARTS "${ID_VERSION}")
list(LENGTH MAVELO_VERSION_PARTS parts)
if(NOT parts EQUAL 3)
  message(FATAL_ERROR "identity.json: the version must read major.minor.patch")
endif()
list(GET MAVELO_VERSION_PARTS 0 MAVELO_VERSION_MAJOR)
list(GET MAVELO_VERSION_PARTS 1 MAVELO_VERSION_MINOR)
list(GET MAVELO_VERSION_PARTS 2 MAVELO_VERSION_PATCH)

# The icon: favicon.svg drawn at 16, 24, 32, 48, 64 and 256 pixels (see the README).
set(MAVELO_ICON ${packaging_src}/mavelo-civora.ico)
set(MAVELO_EXECUTABLE_FILE mavelo-civora.exe)
set(MAVELO_INSTALLER_FILE MAVELO-Civora-Pro-${ID_VERSION}-setup.exe)
set(MAVELO_INSTALLER_DIR ${CMAKE_BINARY_DIR}/installer)

configure_file(${packaging_src}/mavelo-civora.rc.in ${packaging_out}/mavelo-civora.rc @ONLY)
target_sources(mavelo-civora PRIVATE ${packaging_out}/mavelo-civora.rc)
set_source_files_properties(${packaging_out}/mavelo-civora.rc PROPERTIES
  OBJECT_DEPENDS ${MAVELO_ICON})

configure_file(${packaging_src}/installer.nsi.in ${packaging_out}/installer.nsi @ONLY)
