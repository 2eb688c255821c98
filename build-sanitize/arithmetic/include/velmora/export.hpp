
/*
 * Sets symbol visibility and deprecation marks through GCC-style attributes; VELMORA_STATIC_DEFINE
 * empties both visibility macros, and without it a definition made before inclusion is kept.
 */
#ifndef VELMORA_EXPORT_H
#define VELMORA_EXPORT_H

#ifdef VELMORA_STATIC_DEFINE
#  define VELMORA_EXPORT
#  define VELMORA_NO_EXPORT
#else
#  ifndef VELMORA_EXPORT
#    ifdef Velmora_EXPORTS
        /* We are building this library */
#      define VELMORA_EXPORT __attribute__((visibility("default")))
#    else
        /* We are using this library */
#      define VELMORA_EXPORT __attribute__((visibility("default")))
#    endif
#  endif

#  ifndef VELMORA_NO_EXPORT
// A hidden symbol stays out of the shared library's dynamic symbol table, so code inside the
// library can link to it but other modules cannot.
#    define VELMORA_NO_EXPORT __attribute__((visibility("hidden")))
#  endif
#endif

#ifndef VELMORA_DEPRECATED
#  define VELMORA_DEPRECATED __attribute__ ((__deprecated__))
#endif

#ifndef VELMORA_DEPRECATED_EXPORT
#  define VELMORA_DEPRECATED_EXPORT VELMORA_EXPORT VELMORA_DEPRECATED
#endif

#ifndef VELMORA_DEPRECATED_NO_EXPORT
#  define VELMORA_DEPRECATED_NO_EXPORT VELMORA_NO_EXPORT VELMORA_DEPRECATED
#endif

#if 0 /* DEFINE_NO_DEPRECATED */
#  ifndef VELMORA_NO_DEPRECATED
#    define VELMORA_NO_DEPRECATED
#  endif
#endif

#endif /* VELMORA_EXPORT_H */
