# The Debian package (cpack -G DEB, run by scripts/package): everything that
# cmake --install puts in place, under /usr, with the dependencies worked out
# from the binaries' shared libraries.
set(CPACK_PACKAGE_NAME pixmarrow)
set(CPACK_PACKAGE_VENDOR "The Pixmarrow developers")
set(CPACK_PACKAGE_CONTACT "${PIXMARROW_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "find, view and save the icons of Windows files")
set(CPACK_PACKAGE_DESCRIPTION
    "Pixmarrow shows the icons and cursors inside Windows programs and
libraries (PE32, PE32+, 16-bit NE modules), icon files, cursor files and icon
libraries, and saves them as icon or cursor files, PNG pictures with
transparency, Windows bitmaps or JPEG pictures. No Windows code is ever run.
The package holds the window (pixmarrow), the command-line extractor
(pixmarrow-extract) and a thumbnailer that lets file managers show Windows
programs with their own icons.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The icon theme the window draws its folders and files with.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "adwaita-icon-theme")
include(CPack)
