#pragma once

// Marks a hot loop to exist twice on x86-64, for baseline x86-64 and for x86-64-v3 (AVX2); the
// loader picks the second where the CPU has it, so older machines never meet an illegal
// instruction. Both give the same bits: the build never contracts a multiply and an add
// (-ffp-contract=off), and everything else is IEEE single precision either way.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define LUMIVANE_VECTOR_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define LUMIVANE_VECTOR_CLONES
#endif
