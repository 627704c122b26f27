/*
 * Asks glibc to return freed heap pages to the system; on other platforms it does nothing.
 */
#include "app/memoria_livre.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void DevolverMemoriaLivre()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
