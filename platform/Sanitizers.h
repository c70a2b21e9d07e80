// Whether this build runs under a sanitizer, as gcc (__SANITIZE_ADDRESS__, __SANITIZE_THREAD__)
// and clang (__has_feature) each say it: code and tests that behave differently under one ask
// these, so that both compilers' sanitizer builds take the same road.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define ZENTU_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZENTU_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef ZENTU_ADDRESS_SANITIZER
#define ZENTU_ADDRESS_SANITIZER 0
#endif

#if defined(__SANITIZE_THREAD__)
#define ZENTU_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZENTU_THREAD_SANITIZER 1
#endif
#endif
#ifndef ZENTU_THREAD_SANITIZER
#define ZENTU_THREAD_SANITIZER 0
#endif
