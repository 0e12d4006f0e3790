# Installation and the Debian package. Everything the programs need at run
# time is compiled in (DDL, pictures) or installed here; nothing is read from
# the source tree.
include(GNUInstallDirs)

# The four numbers every program shows with --version.
set(SAGRES_PACKAGE_VERSION ${PROJECT_VERSION})
string(REPLACE "." ";" _parts "${PROJECT_VERSION}")
list(LENGTH _parts _count)
while(_count LESS 4)
  string(APPEND SAGRES_PACKAGE_VERSION ".0")
  math(EXPR _count "${_count} + 1")
endwhile()

set(SAGRES_PROGRAMS sagres-export sagres-diff sagres-validate sagres-demo)
if(TARGET sagres-rr2014)
  list(PREPEND SAGRES_PROGRAMS sagres-rr2014)
endif()
install(TARGETS ${SAGRES_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages are made from each program's own --help and --version, so they
# cannot drift from what the program says.
find_program(HELP2MAN_EXECUTABLE help2man)
if(NOT HELP2MAN_EXECUTABLE)
  message(FATAL_ERROR "help2man is needed for the manual pages: run scripts/install-deps.sh")
endif()
set(_man_names
  "sagres-rr2014=módulo TCE-RR (SAGRES 2014) do sistema ZELT"
  "sagres-export=gera os arquivos do SAGRES 2014 (TCE-RR) sem janela"
  "sagres-diff=compara duas exportações de um mês do SAGRES 2014 (TCE-RR)"
  "sagres-validate=confere os arquivos do SAGRES 2014 (TCE-RR) de uma pasta de mês"
  "sagres-demo=creates a demo municipality for the SAGRES 2014 module")
set(_man_pages)
foreach(entry IN LISTS _man_names)
  string(REGEX MATCH "^[^=]+" program "${entry}")
  string(REGEX REPLACE "^[^=]+=" "" summary "${entry}")
  if(NOT TARGET ${program})
    continue()
  endif()
  # help2man takes the name line from a file: given as an argument, accented
  # letters would come out encoded twice.
  set(extra ${CMAKE_BINARY_DIR}/man/${program}.h2m)
  file(WRITE ${extra} "[NAME]\n${program} \\- ${summary}\n[SEE ALSO]\n")
  set(others ${SAGRES_PROGRAMS})
  list(REMOVE_ITEM others ${program})
  list(TRANSFORM others APPEND " (1)")
  list(JOIN others ",\n.BR " see_also)
  file(APPEND ${extra} ".BR ${see_also}\n")
  set(page ${CMAKE_BINARY_DIR}/man/${program}.1)
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
            ${HELP2MAN_EXECUTABLE} --no-info --locale=C.UTF-8 --section=1 --include=${extra} --output=${page}
            $<TARGET_FILE:${program}>
    COMMAND gzip -9nf ${page}
    DEPENDS ${program} ${extra}
    COMMENT "Manual page of ${program}"
    VERBATIM)
  list(APPEND _man_pages ${page}.gz)
endforeach()
add_custom_target(man_pages ALL DEPENDS ${_man_pages})
install(FILES ${_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

if(TARGET sagres-rr2014)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/sagres-rr2014.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/sagres-rr2014.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  foreach(size 16 32 48 64 128 256)
    install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/sagres-rr2014-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME sagres-rr2014.png)
  endforeach()
endif()

set(SAGRES_PACKAGE_MAINTAINER "SAGRES RR 2014 module team <sagres-rr2014@localhost>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_PACKAGE_NAME sagres-rr2014)
set(CPACK_PACKAGE_VERSION ${SAGRES_PACKAGE_VERSION})
set(CPACK_PACKAGE_CONTACT "${SAGRES_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "SAGRES 2014 export module of the ZELT suite (TCE-RR)")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Renders a municipality's monthly accounts to the Roraima State Audit Court:
reads the ZELT suite's Firebird database and writes CadastrosAuxiliares.xml,
LancamentosContabeis.xml and EmpenhoseRP.xml, logging every inconsistency
with its fix. Contains the window module started by the suite
(sagres-rr2014), the headless export (sagres-export), the comparison of two
exports of a month (sagres-diff) and a demo database generator (sagres-demo).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Libraries the programs link come from dpkg-shlibdeps. What is loaded or run
# behind its back is named here: the QIBASE driver plugin QtSql opens, the
# embedded engine the Firebird client opens for a local database file, and
# isql-fb, which sagres-demo runs to create databases, and Qt's own
# Portuguese translations, which the window program loads for Qt's standard
# dialogs and buttons. The platform plugins ship in libqt6gui6, which the
# programs link.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-ibase, firebird3.0-server-core, firebird3.0-utils, qt6-translations-l10n")
include(CPack)

if(SAGRES_BUILD_TESTS)
  add_test(NAME package_install
           COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/package-check.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(package_install PROPERTIES TIMEOUT 900)
endif()
