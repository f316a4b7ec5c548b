// Symbol visibility of the library's public API.
#pragma once

#if defined(_WIN32)
#  if defined(MERIVANT_OVK_BUILDING)
// Builds of the library export the API from its DLL; every other includer imports it.
#    define MERIVANT_OVK_API __declspec(dllexport)
#  else
#    define MERIVANT_OVK_API __declspec(dllimport)
#  endif
#  define MERIVANT_OVK_LOCAL
#else
#  define MERIVANT_OVK_API __attribute__((visibility("default")))
// Keeps internal symbols out of the shared object's exports.
#  define MERIVANT_OVK_LOCAL __attribute__((visibility("hidden")))
#endif
