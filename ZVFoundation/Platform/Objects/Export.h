#pragma once

/// Marks a class, function or constant as part of the library's interface. All else is hidden.
#define ZV_EXPORT __attribute__((visibility("default")))
