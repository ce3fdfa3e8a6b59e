/* The float trigonometry of the whole program, Bullet's own calls included: each function is the
   double-precision one rounded once to float. The C libraries of the desktop (glibc) and of the
   browser (musl) give different last bits for some float inputs, and a car that turns by a bit
   more drives another line; the double results round to the same float on both. */
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <math.h>

float sinf(float x) { return (float)sin((double)x); }
float cosf(float x) { return (float)cos((double)x); }
float tanf(float x) { return (float)tan((double)x); }
float asinf(float x) { return (float)asin((double)x); }
float acosf(float x) { return (float)acos((double)x); }
float atanf(float x) { return (float)atan((double)x); }
float atan2f(float y, float x) { return (float)atan2((double)y, (double)x); }

/* One reduction for both: glibc's and musl's sincos give the bits of their sin and cos (glibc's
   checked for every float). */
void sincosf(float x, float* s, float* c)
{
    double sd;
    double cd;
    sincos((double)x, &sd, &cd);
    *s = (float)sd;
    *c = (float)cd;
}
