# The one place that finds Qt. ZOLT_QT_MAJOR (5 or 6) chooses the major
# version; everything else links Qt's versionless targets (Qt::Core, ...),
# which both Qt 5.15 and Qt 6 define.
#
# Defines:
#   ZOLT_QT_MIN_VERSION   the oldest release of that major version we support
#   ZOLT_QT_SAX_COMPONENT the module that holds the SAX reader the
#                         configuration readers are built on (Xml in Qt 5,
#                         Core5Compat in Qt 6)
#   ZOLT_QT_DATA_LIBS     what ZoltData links publicly, by versioned name:
#                         they end up in the installed package, whose users
#                         may have switched the versionless names off
set(ZOLT_QT_MAJOR 5 CACHE STRING "Qt major version to build against (5 or 6)")
set_property(CACHE ZOLT_QT_MAJOR PROPERTY STRINGS 5 6)
if(ZOLT_QT_MAJOR STREQUAL "5")
  set(ZOLT_QT_MIN_VERSION 5.15)
  set(ZOLT_QT_SAX_COMPONENT Xml)
elseif(ZOLT_QT_MAJOR STREQUAL "6")
  set(ZOLT_QT_MIN_VERSION 6.4)
  set(ZOLT_QT_SAX_COMPONENT Core5Compat)
else()
  message(FATAL_ERROR "ZOLT_QT_MAJOR must be 5 or 6, not '${ZOLT_QT_MAJOR}'")
endif()

find_package(Qt${ZOLT_QT_MAJOR} ${ZOLT_QT_MIN_VERSION} REQUIRED
  COMPONENTS Core Gui Widgets Test Svg Concurrent ${ZOLT_QT_SAX_COMPONENT})
set(ZOLT_QT_DATA_LIBS Qt${ZOLT_QT_MAJOR}::Core Qt${ZOLT_QT_MAJOR}::Gui
    Qt${ZOLT_QT_MAJOR}::${ZOLT_QT_SAX_COMPONENT})
message(STATUS "Building against Qt ${Qt${ZOLT_QT_MAJOR}_VERSION}")

# The libraries keep their names in both builds: a Qt 6 build installs to a
# prefix of its own unless one is given, so the two never overwrite each other.
if(ZOLT_QT_MAJOR STREQUAL "6" AND CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}/zolt-qt6" CACHE PATH "Install prefix" FORCE)
endif()
