# What an installation holds besides the two programs, and the Debian package made of it with CPack
# (scripts/package.sh). Paths are relative to the prefix: /usr in the package, ~/.local or the like for a
# plain `cmake --install`.
set(packaging ${CMAKE_CURRENT_SOURCE_DIR}/packaging)
set(compressed ${CMAKE_CURRENT_BINARY_DIR}/compressed)

# Debian wants manual pages and changelogs compressed, and compressed without a time stamp (-n), so that
# the same sources give the same package.
function(copier_gzip source target)
  add_custom_command(OUTPUT ${compressed}/${target}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${compressed}
    COMMAND gzip -9nc ${source} > ${compressed}/${target}
    DEPENDS ${source} VERBATIM)
  set(compressed_files ${compressed_files} ${compressed}/${target} PARENT_SCOPE)
endfunction()

copier_gzip(${packaging}/copier.1 copier.1.gz)
copier_gzip(${packaging}/copier-cli.1 copier-cli.1.gz)
copier_gzip(${packaging}/changelog changelog.gz)
add_custom_target(copier_docs ALL DEPENDS ${compressed_files})

# The pages are Russian, as every text of the programs is; with no English page to stand beside, they
# take the place `man` looks in first whatever the locale.
install(FILES ${compressed}/copier.1.gz ${compressed}/copier-cli.1.gz DESTINATION share/man/man1)
install(FILES ${packaging}/copier.desktop DESTINATION share/applications)
install(FILES ${packaging}/copier.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${packaging}/copyright ${compressed}/changelog.gz DESTINATION share/doc/copier)

# The install step, and so CPack, takes the build as it stands: scripts/package.sh builds what the package
# holds, and a test build packaged in CI is not made to build its benchmarks first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME copier)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "copier maintainers <maintainers@users.noreply.c-seed-bf1a4239.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "copy, move or delete a folder tree, with review and a full log")
# Lines of at most 80 characters, as Debian's tools show them unwrapped.
file(READ ${packaging}/description CPACK_PACKAGE_DESCRIPTION)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the binaries link, with the versions their symbols need, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window loads Qt's own Russian texts (its standard buttons and dialogs) at run time, which no
# linked library reveals.
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-translations-l10n)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
