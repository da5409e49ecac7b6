# The Debian package: `scripts/package` builds it, or `cpack -G DEB` in a configured build.
# Its dependencies are the packages of the libraries the programs link, found by
# dpkg-shlibdeps (the window system's and the printers' plugins come with Qt's libraries).
set(TARVELO_PACKAGE_MAINTAINER "Orvanta shipping IT <shipping-it@orvanta.example>"
  CACHE STRING "The Maintainer of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvelo)
set(CPACK_PACKAGE_VENDOR Orvanta)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "the shipping department's program for customer shipments")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Tarvelo keeps the shipping department's list of customer shipments in a shared database file: "
  "which orders ship today, which are scheduled, late, shipped or canceled; printed reports, the "
  "late-shipments workbook and box, pallet and shipment labels. tarvelo-admin makes and looks "
  "after its databases.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TARVELO_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)
