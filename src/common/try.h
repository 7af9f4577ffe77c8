// Propagating a failed Result: one helper instead of hand-written "if (!x) return fail(...)".
#pragma once

#include <utility>

#include "common/result.h"

// Ends the enclosing function with the error of `expr` (a Result), else binds its value to
// `name`. The enclosing function returns a Result or a Status.
#define ORVANE_TRY(name, expr)                                                   \
    auto name##_result = (expr);                                                 \
    if (!name##_result) return ::orvane::fail(std::move(name##_result).error()); \
    [[maybe_unused]] auto name = std::move(*name##_result)

// Ends the enclosing function with the error of `expr` (a Status, or a Result whose value is not
// needed). The error keeps its kind.
#define ORVANE_TRY_STATUS(expr)                                          \
    do {                                                                 \
        if (auto orvane_try_status = (expr); !orvane_try_status)         \
            return ::orvane::fail(std::move(orvane_try_status).error()); \
    } while (false)
