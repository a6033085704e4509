/*
 * Trims the heap through glibc's malloc_trim, asking for no spare padding on top.
 */
#include "FreedMemory.h"

#include <malloc.h>

void FreedMemory::returnToSystem()
{
    malloc_trim(0);
}
