# Installing the three programs as a Linux desktop and server package: the desktop entry,
# icon, AppStream data, man pages, bash completion, documents, the systemd service, and
# `cpack -G DEB`.
include(GNUInstallDirs)

# The same sources give the same binaries wherever they are checked out and built: no
# folder of this machine is written into them (__FILE__, debug information).
target_compile_options(plandora_avisos INTERFACE "-ffile-prefix-map=${CMAKE_SOURCE_DIR}/="
                       "-ffile-prefix-map=${CMAKE_BINARY_DIR}/=")

set(PLANDORA_ID br.com.vexo.Plandora)
set(PLANDORA_PACOTE plandora)
# The package maintainer; give the team's own address with -DPLANDORA_CONTATO=...
set(PLANDORA_CONTATO "Vexo Plandora developers <plandora@vexo.invalid>" CACHE STRING "Maintainer of the package")
set(CPACK_PACKAGE_CONTACT "${PLANDORA_CONTATO}")
set(pacote_dir ${CMAKE_CURRENT_LIST_DIR})
set(gerado_dir ${CMAKE_BINARY_DIR}/instalacao)
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/${PLANDORA_PACOTE})
file(MAKE_DIRECTORY ${gerado_dir})
# Dates in generated files follow SOURCE_DATE_EPOCH when it is set.
string(TIMESTAMP PLANDORA_DATA "%Y-%m-%d" UTC)
string(TIMESTAMP PLANDORA_DATA_CHANGELOG "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(PLANDORA_VERSAO_DEB ${PROJECT_VERSION}-1)

# Desktop entry, AppStream data and icon.
install(FILES ${pacote_dir}/${PLANDORA_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${pacote_dir}/${PLANDORA_ID}.metainfo.xml.in ${gerado_dir}/${PLANDORA_ID}.metainfo.xml @ONLY)
install(FILES ${gerado_dir}/${PLANDORA_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${pacote_dir}/plandora.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${PLANDORA_ID}.svg)
find_program(PLANDORA_RSVG rsvg-convert)
if(PLANDORA_RSVG)
  set(pngs)
  foreach(lado 48 256)
    set(png ${gerado_dir}/icone-${lado}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${PLANDORA_RSVG} -w ${lado} -h ${lado} -o ${png} ${pacote_dir}/plandora.svg
      DEPENDS ${pacote_dir}/plandora.svg VERBATIM)
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${lado}x${lado}/apps
            RENAME ${PLANDORA_ID}.png)
    list(APPEND pngs ${png})
  endforeach()
  add_custom_target(plandora_icones ALL DEPENDS ${pngs})
else()
  message(WARNING "rsvg-convert não encontrado (scripts/setup instala librsvg2-bin): sem ícones PNG")
endif()

# Man pages, written by hand in man/ (the date and version filled in here).
set(manuais)
foreach(programa plandora plandora-lote plandora-servidor)
  set(manual ${gerado_dir}/${programa}.1)
  configure_file(${pacote_dir}/man/${programa}.1 ${manual} @ONLY)
  add_custom_command(OUTPUT ${manual}.gz
    COMMAND gzip -n -9 -c ${manual} > ${manual}.gz
    DEPENDS ${manual})
  install(FILES ${manual}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  list(APPEND manuais ${manual}.gz)
endforeach()
add_custom_target(plandora_manuais ALL DEPENDS ${manuais})

# Bash completion.
install(FILES ${pacote_dir}/completions/plandora-lote ${pacote_dir}/completions/plandora-servidor
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

# README, licence (as a Debian copyright file too) and changelog.
file(READ ${CMAKE_SOURCE_DIR}/LICENSE licenca)
string(REGEX REPLACE "\n$" "" licenca "${licenca}")
string(REGEX REPLACE "\n\n" "\n.\n" licenca "${licenca}")
string(REGEX REPLACE "\n" "\n " licenca " ${licenca}")
set(PLANDORA_LICENCA "${licenca}")
configure_file(${pacote_dir}/copyright.in ${gerado_dir}/copyright @ONLY)
configure_file(${pacote_dir}/changelog.in ${gerado_dir}/changelog.Debian @ONLY)
add_custom_command(OUTPUT ${gerado_dir}/changelog.Debian.gz
  COMMAND gzip -n -9 -c ${gerado_dir}/changelog.Debian > ${gerado_dir}/changelog.Debian.gz
  DEPENDS ${gerado_dir}/changelog.Debian)
add_custom_target(plandora_changelog ALL DEPENDS ${gerado_dir}/changelog.Debian.gz)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE ${gerado_dir}/copyright
              ${CMAKE_SOURCE_DIR}/docs/haproxy.cfg
              ${gerado_dir}/changelog.Debian.gz
        DESTINATION ${doc_dir})

# The systemd service and its settings file. Their paths depend on the prefix the tree is
# installed to (/usr for the package: settings in /etc), known only at install time.
install(CODE "
  set(prefixo \"\${CMAKE_INSTALL_PREFIX}\")
  if(prefixo STREQUAL \"/usr\")
    set(PLANDORA_ETC /etc)
  else()
    set(PLANDORA_ETC \"\${prefixo}/etc\")
  endif()
  set(PLANDORA_BIN \"\${prefixo}/${CMAKE_INSTALL_BINDIR}\")
  configure_file(\"${pacote_dir}/plandora-servidor.service.in\"
                 \"${gerado_dir}/servico/plandora-servidor.service\" @ONLY)
  file(INSTALL \"${gerado_dir}/servico/plandora-servidor.service\"
       DESTINATION \"\${prefixo}/lib/systemd/system\")
  file(INSTALL \"${pacote_dir}/plandora-servidor.default\" DESTINATION \"\${PLANDORA_ETC}/default\"
       RENAME plandora-servidor PERMISSIONS OWNER_READ OWNER_WRITE)
")

# cpack -G DEB, from this build tree.
set(CPACK_PACKAGE_NAME ${PLANDORA_PACOTE})
set(CPACK_PACKAGE_VENDOR "Vexo Plandora developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "gerador de layouts para dados tabulares")
set(CPACK_PACKAGE_DESCRIPTION
  "O Vexo Plandora abre dados tabulares (texto delimitado, pastas de trabalho
do Excel .xls e .xlsx, INSERTs SQL, JSON ou XML), mostra os registros numa
grade e gera texto delimitado, uma pasta de trabalho .xls ou .xlsx ou INSERTs
SQL no layout descrito numa tabela de mapeamento.
.
O pacote traz a janela (plandora), a ferramenta de linha de comando
(plandora-lote) e o servidor da equipe (plandora-servidor: contas de usuário,
templates e arquivos, em SQLite ou PostgreSQL), com a sua unidade do systemd,
que a instalação não habilita.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_SET_DESTDIR ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The libraries the programs link are found by dpkg-shlibdeps and added to these; the
# Qt SQL drivers are plugins, which it cannot see: the server's store needs them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "adduser, libqt6sql6-sqlite, libqt6sql6-psql")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "postgresql")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${pacote_dir}/postinst ${pacote_dir}/prerm ${pacote_dir}/postrm ${pacote_dir}/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

# The package built from this tree, unpacked into a fresh root and checked.
if(TARGET plandora AND TARGET plandora-lote AND TARGET plandora-servidor)
  find_program(PLANDORA_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
  add_test(NAME instalacao_pacote
    COMMAND ${PLANDORA_PYTHON3} ${CMAKE_SOURCE_DIR}/tests/instalacao/teste_pacote.py -v)
  set_tests_properties(instalacao_pacote PROPERTIES TIMEOUT 300 ENVIRONMENT
    "PLANDORA_BUILD_DIR=${CMAKE_BINARY_DIR};PLANDORA_CPACK=${CMAKE_CPACK_COMMAND};PLANDORA_CMAKE=${CMAKE_COMMAND};PLANDORA_VERSAO=${PROJECT_VERSION};LC_ALL=C.UTF-8")
endif()
