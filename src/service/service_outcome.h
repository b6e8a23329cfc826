#pragma once

#include "service/service_errors.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>

namespace vesko {

// What one awaited service call ended with: its value, or what it threw. A task that calls the
// service awaits `outcomeOf(call)` instead of wrapping its await in a try and a catch-all; it then
// checks its guard, hands a failure to the store and tells the user in its own words.
template<typename T> struct ServiceOutcome
{
    std::optional<T> value;
    std::exception_ptr error;

    bool failed() const { return error != nullptr; }
    // The call was cancelled; the caller ends without a word.
    bool cancelled() const { return isCancellation(error); }
};

template<> struct ServiceOutcome<void>
{
    std::exception_ptr error;

    bool failed() const { return error != nullptr; }
    bool cancelled() const { return isCancellation(error); }
};

// Awaits the call and never throws. Await the returned task through a named variable, not as a
// temporary of the co_await (the compiler would destroy that one twice).
template<typename T> QCoro::Task<ServiceOutcome<T>> outcomeOf(QCoro::Task<T> call)
{
    ServiceOutcome<T> outcome;
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(call);
        else
            outcome.value.emplace(co_await std::move(call));
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

} // namespace vesko
