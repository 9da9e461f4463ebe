# The Debian package of the Linux programs (cpack -G DEB): the desktop
# program, the converter and the Wine helper in /usr/bin, the menu entry and
# the icon. The libraries they link are found by dpkg-shlibdeps; what they
# load at run time is named here: the SVG plugins draw the toolbar's images,
# Qt's French texts and Carlito give the look the program was made with.
set(CPACK_PACKAGE_NAME ephemerides)
set(CPACK_PACKAGE_VENDOR "Éphémérides")
set(CPACK_PACKAGE_CONTACT "Éphémérides <ephemerides@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Tables d'éphémérides de l'IMCCE mises en données pour Mesurane")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Reconnaît la page de résultats de l'IMCCE copiée (ou un fichier .txt, .csv, .xml),\n"
       "nomme chaque colonne avec son unité, convertit dates et angles, et envoie le tableau\n"
       "à Mesurane.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# ca-certificates: the certificates the questions to the services check theirs
# against.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, ca-certificates")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, fonts-crosextra-carlito")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "wine64")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
